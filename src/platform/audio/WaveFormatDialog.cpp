#include "platform/audio/WaveFormatDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

namespace platform::audio {

WaveFormatDialog::WaveFormatDialog(const WaveFormat& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Recording Format"));
  auto* form = new QFormLayout(this);
  rate_ = new QComboBox(this);
  for (int r : {8000, 11025, 16000, 22050, 32000, 44100, 48000}) rate_->addItem(QStringLiteral("%1 Hz").arg(r), r);
  bits_ = new QComboBox(this);
  for (int b : {8, 16, 24, 32}) bits_->addItem(QStringLiteral("%1 Bit").arg(b), b);
  channels_ = new QComboBox(this);
  channels_->addItem(QStringLiteral("Mono"), 1);
  channels_->addItem(QStringLiteral("Stereo"), 2);
  form->addRow(QStringLiteral("Sample rate:"), rate_);
  form->addRow(QStringLiteral("Resolution:"), bits_);
  form->addRow(QStringLiteral("Channels:"), channels_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  setFormat(current);
  // Wide enough for its title beside the title bar's icon and buttons: a window manager cuts a
  // title longer than its window ("Recor... ormat").
  const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle());
  setMinimumWidth(std::max(sizeHint().width(), titleWidth * 3 / 2 + 140));
}

void WaveFormatDialog::setFormat(const WaveFormat& f) {
  auto select = [](QComboBox* box, int value) {
    const int i = box->findData(value);
    if (i >= 0) box->setCurrentIndex(i);
  };
  select(rate_, f.rate);
  select(bits_, f.bits);
  select(channels_, f.channels);
}

WaveFormat WaveFormatDialog::format() const {
  return WaveFormat{rate_->currentData().toInt(), bits_->currentData().toInt(), channels_->currentData().toInt()};
}

}  // namespace platform::audio
