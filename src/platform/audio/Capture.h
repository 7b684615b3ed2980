#pragma once
// Sound input for the recorder. Production captures from an SDL input device (also
// SDL's "disk" driver, which reads a file as a microphone); tests install
// ScriptedCapture and feed a known signal.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform::audio {

class CaptureSource {
 public:
  // Receives interleaved float frames; called on the source's own thread.
  using Sink = std::function<void(const float* interleaved, int frames)>;
  virtual ~CaptureSource() = default;
  // deviceId -1 is the default input. False with a reason when the input cannot open.
  virtual bool start(int deviceId, int rate, int channels, Sink sink, QString* why) = 0;
  // After it returns the sink is not called again. Harmless when not started.
  virtual void stop() = 0;
  // True once a started input has gone away.
  virtual bool lost() = 0;
};

std::unique_ptr<CaptureSource> makeSdlCapture();

// Test double: the test feeds the signal; the sink is called on the test's thread.
class ScriptedCapture : public CaptureSource {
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

}  // namespace platform::audio
