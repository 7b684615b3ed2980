// Command buttons (and how they wrap a caption), check boxes and option buttons.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/ui/ControlSupport.h"

namespace platform::ui {

using detail::invalidValue;
using detail::listen;

namespace {

// A check box whose click goes 0 -> 1 -> 0 (grayed only from code).
class TwoStateClickBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// CommandButton

// A caption as shown: "&x" shows x, "&&" shows one "&".
QString captionShown(const QString& caption) {
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (++i == caption.size()) break;
    }
    shown += caption[i];
  }
  return shown;
}

namespace {

// The length of the character at i with its access-key marker ("&x" is one).
qsizetype captionUnit(const QString& text, qsizetype i) { return text[i] == '&' && i + 1 < text.size() ? 2 : 1; }

// A push button that wraps a caption too wide for one line; a caption that fits is drawn
// by the push button itself, as before.
class WrappingCaptionButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const ButtonCaptionLayout layout = buttonCaptionLayout(this);
    // A button one line high keeps its one centred line, which shows more of the caption
    // than the first line of a wrap would.
    if (layout.room < 2 || layout.lines.size() < 2) {
      QPushButton::paintEvent(e);
      return;
    }
    QStringList lines = layout.lines;
    if (lines.size() > layout.room) lines.resize(layout.room);
    opt.text = lines.join('\n');
    QStylePainter p(this);
    p.drawControl(QStyle::CE_PushButton, opt);
  }
};

}  // namespace

QStringList captionParts(const QString& caption) {
  static const QRegularExpression lineEnd(QStringLiteral(" {3,}"));
  QStringList parts = caption.trimmed().split(lineEnd, Qt::SkipEmptyParts);
  if (parts.isEmpty()) parts << QString();
  return parts;
}

QStringList buttonCaptionLines(const QString& caption, const QFontMetrics& metrics, int width, int room) {
  if (room >= 2) {
    if (const QStringList parts = captionParts(caption); parts.size() > 1) {
      QStringList lines;
      for (const QString& part : parts) lines += buttonCaptionLines(part, metrics, width);
      return lines;
    }
  }
  auto fits = [&](const QString& text) { return metrics.horizontalAdvance(captionShown(text)) <= width; };
  if (fits(caption)) return {caption};
  QStringList lines;
  QString line;
  qsizetype i = 0;
  while (i < caption.size()) {
    const qsizetype gapStart = i;
    while (i < caption.size() && caption[i] == ' ') ++i;
    const QString gap = caption.mid(gapStart, i - gapStart);
    const qsizetype wordStart = i;
    while (i < caption.size() && caption[i] != ' ') i += captionUnit(caption, i);
    QString word = caption.mid(wordStart, i - wordStart);
    if (word.isEmpty()) break;  // spaces at the end
    if (!line.isEmpty() && fits(line + gap + word)) {
      line += gap + word;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    // A word wider than the line: as many characters as fit on each line, at least one.
    while (!fits(word)) {
      qsizetype end = captionUnit(word, 0);
      while (end < word.size()) {
        const qsizetype next = end + captionUnit(word, end);
        if (!fits(word.left(next))) break;
        end = next;
      }
      if (end >= word.size()) break;
      lines << word.left(end);
      word = word.mid(end);
    }
    line = word;
  }
  if (!line.isEmpty() || lines.isEmpty()) lines << line;
  return lines;
}

ButtonCaptionLayout buttonCaptionLayout(QAbstractButton* button) {
  QStyleOptionButton opt;
  opt.initFrom(button);
  opt.text = button->text();
  const QFontMetrics fm = button->fontMetrics();
  ButtonCaptionLayout layout;
  // Lines that fit the height inside the frame.
  layout.room = (button->height() - 2 + fm.leading()) / fm.lineSpacing();
  layout.area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
  layout.lines = buttonCaptionLines(button->text(), fm, layout.area.width(), layout.room);
  return layout;
}

void CommandButton::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* b = new WrappingCaptionButton(caption, parent.containerWidget());
  b->setAutoDefault(false);
  attach(parent, b, left, top, width, height);
  listen(this, b, &QPushButton::clicked, [this] { fire(onClick); });
}
QString CommandButton::Caption() { return as<QPushButton>()->text(); }
void CommandButton::setCaption(const QString& caption) { as<QPushButton>()->setText(caption); }
void CommandButton::click() {
  w();
  fire(onClick);
}
QPixmap CommandButton::Picture() {
  auto* b = as<QPushButton>();
  return b->icon().isNull() ? QPixmap() : b->icon().pixmap(b->iconSize());
}
void CommandButton::setPicture(const QPixmap& picture) {
  auto* b = as<QPushButton>();
  b->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
  if (!picture.isNull()) b->setIconSize(picture.size());
}
bool CommandButton::widgetEvent(QObject* watched, QEvent* e) {
  if (watched != widget() || e->type() != QEvent::KeyPress) return false;
  const auto* k = static_cast<QKeyEvent*>(e);
  if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
      (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  auto* b = as<QPushButton>();
  if (b->isEnabled()) b->click();
  return true;
}
int CommandButton::backRole() const { return QPalette::Button; }
int CommandButton::foreRole() const { return QPalette::ButtonText; }

// ---------------------------------------------------------------------------------------
// CheckBox, OptionButton

void CheckBox::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* c = new TwoStateClickBox(caption, parent.containerWidget());
  c->setTristate(true);
  attach(parent, c, left, top, width, height);
  listen(this, c, &QCheckBox::stateChanged, [this] { fire(onClick); });
}
QString CheckBox::Caption() { return as<QCheckBox>()->text(); }
void CheckBox::setCaption(const QString& caption) { as<QCheckBox>()->setText(caption); }
int CheckBox::Value() {
  switch (as<QCheckBox>()->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}
void CheckBox::setValue(int value) {
  if (value < 0 || value > 2) invalidValue();
  as<QCheckBox>()->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void OptionButton::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* r = new QRadioButton(caption, parent.containerWidget());
  attach(parent, r, left, top, width, height);
  QRadioButton* self = r;
  listen(this, r, &QRadioButton::toggled, [this, self] {
    if (self->isChecked()) fire(onClick);
  });
}
QString OptionButton::Caption() { return as<QRadioButton>()->text(); }
void OptionButton::setCaption(const QString& caption) { as<QRadioButton>()->setText(caption); }
bool OptionButton::Value() { return as<QRadioButton>()->isChecked(); }
void OptionButton::setValue(bool on) {
  auto* r = as<QRadioButton>();
  if (on == r->isChecked()) return;
  if (on) {
    r->setChecked(true);
    return;
  }
  // An exclusive group will not let its checked button go; step out of it for a moment.
  r->setAutoExclusive(false);
  r->setChecked(false);
  r->setAutoExclusive(true);
}

}  // namespace platform::ui
