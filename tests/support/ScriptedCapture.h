#pragma once
// The recorder's input in tests: the test feeds the signal; the sink is called on the
// test's thread. Installed with
//   WaveRecorder::setCaptureFactory([] { return std::make_unique<testsupport::ScriptedCapture>(); });
#include <QString>
#include <vector>

#include "platform/audio/Capture.h"

namespace testsupport {

class ScriptedCapture : public platform::audio::CaptureSource {
 public:
  ScriptedCapture();
  ~ScriptedCapture() override;
  bool start(int deviceId, int rate, int channels, Sink sink, QString* why) override;
  void stop() override;
  bool lost() override { return lost_; }

  void feed(const std::vector<float>& interleaved);
  bool running() const { return running_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  int deviceId() const { return deviceId_; }
  void setLost(bool lost) { lost_ = lost; }
  // When set, start() fails with this reason.
  QString failWith;

  // The scripted capture started most recently and still running, or nullptr.
  static ScriptedCapture* active();

 private:
  Sink sink_;
  bool running_ = false;
  bool lost_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int deviceId_ = 0;
};

}  // namespace testsupport
