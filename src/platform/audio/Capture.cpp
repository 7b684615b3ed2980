#include "platform/audio/Capture.h"

#include <SDL.h>

#include "platform/audio/AudioOutput.h"

namespace platform::audio {
namespace {

class SdlCapture : public CaptureSource {
 public:
  ~SdlCapture() override { stop(); }

  bool start(int deviceId, int rate, int channels, Sink sink, QString* why) override {
    stop();
    if (!acquireSdlAudio(why)) return false;
    const char* name = nullptr;
    if (deviceId >= 0) {
      name = SDL_GetAudioDeviceName(deviceId, 1);
      if (!name) {
        if (why) *why = QStringLiteral("no input device %1").arg(deviceId);
        releaseSdlAudio();
        return false;
      }
    }
    sink_ = std::move(sink);
    channels_ = channels;
    device_ = openSdlDevice(name, true, rate, channels, &SdlCapture::callback, this, why);
    return device_ != 0;
  }

  void stop() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    releaseSdlAudio();
  }

  bool lost() override { return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

 private:
  static void callback(void* self, Uint8* stream, int len) {
    auto* c = static_cast<SdlCapture*>(self);
    c->sink_(reinterpret_cast<const float*>(stream), len / static_cast<int>(sizeof(float) * c->channels_));
  }

  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
  Sink sink_;
};

}  // namespace

std::unique_ptr<CaptureSource> makeSdlCapture() { return std::make_unique<SdlCapture>(); }

}  // namespace platform::audio
