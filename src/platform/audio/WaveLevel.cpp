#include "platform/audio/WaveLevel.h"

#include <QPainter>
#include <algorithm>

#include "platform/audio/WaveRecorder.h"

namespace platform::audio {

WaveLevel::WaveLevel(QWidget* parent) : QWidget(parent) { setMinimumSize(8, 20); }

void WaveLevel::setRecorder(WaveRecorder* recorder, int channel) {
  disconnect(link_);
  recorder_ = recorder;
  if (recorder) {
    link_ = connect(recorder, &WaveRecorder::levels, this,
                    [this, channel](float left, float right) { setLevel(channel == Right ? right : left); });
  }
  setLevel(0);
}

void WaveLevel::setLevel(float level) {
  level = std::clamp(level, 0.0f, 1.0f);
  if (level == level_) return;
  level_ = level;
  update();
}

void WaveLevel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, Qt::black);
  // Vertical bar in a tall meter, horizontal in a wide one.
  const bool vertical = r.height() >= r.width();
  const int span = vertical ? r.height() : r.width();
  const int filled = static_cast<int>(level_ * span + 0.5f);
  const QColor colour = level_ >= 0.9f ? QColor(255, 0, 0) : level_ >= 0.7f ? QColor(255, 255, 0) : QColor(0, 200, 0);
  if (vertical) {
    p.fillRect(QRect(r.left(), r.bottom() - filled + 1, r.width(), filled), colour);
  } else {
    p.fillRect(QRect(r.left(), r.top(), filled, r.height()), colour);
  }
}

}  // namespace platform::audio
