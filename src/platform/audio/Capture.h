#pragma once
// Sound input for the recorder. Production captures from an SDL input device (also
// SDL's "disk" driver, which reads a file as a microphone); tests install a scripted
// input of their own through WaveRecorder::setCaptureFactory.
#include <QString>
#include <functional>
#include <memory>

namespace platform::audio {

class CaptureSource {
 public:
  // Receives interleaved float frames; called on the source's own thread (a sound-card
  // callback: it must not block, lock or allocate).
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

}  // namespace platform::audio
