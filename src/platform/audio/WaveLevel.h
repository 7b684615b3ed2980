#pragma once
// A level meter of the recorder: a bar showing the peak of one channel, fed by the
// recorder it is linked to.
#include <QPointer>
#include <QWidget>

namespace platform::audio {

class WaveRecorder;

class WaveLevel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int Left = 0;
  static constexpr int Right = 1;

  explicit WaveLevel(QWidget* parent = nullptr);
  // Links the meter to a recorder's left or right channel (nullptr unlinks).
  void setRecorder(WaveRecorder* recorder, int channel);
  // Shown level, 0..1.
  float Level() const { return level_; }
  void setLevel(float level);

  QSize sizeHint() const override { return {16, 100}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPointer<WaveRecorder> recorder_;
  QMetaObject::Connection link_;
  float level_ = 0;
};

}  // namespace platform::audio
