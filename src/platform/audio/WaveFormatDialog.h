#pragma once
// The recorder's own format dialog: sample rate, bits and channels of PCM takes.
#include <QDialog>

#include "platform/audio/WaveRecorder.h"

class QComboBox;

namespace platform::audio {

class WaveFormatDialog : public QDialog {
  Q_OBJECT
 public:
  explicit WaveFormatDialog(const WaveFormat& current, QWidget* parent = nullptr);
  WaveFormat format() const;
  void setFormat(const WaveFormat& f);

  QComboBox* rateBox() const { return rate_; }
  QComboBox* bitsBox() const { return bits_; }
  QComboBox* channelsBox() const { return channels_; }

 private:
  QComboBox* rate_;
  QComboBox* bits_;
  QComboBox* channels_;
};

}  // namespace platform::audio
