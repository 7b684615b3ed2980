#include "platform/audio/AudioOutput.h"

#include <SDL.h>

namespace platform::audio {

bool acquireSdlAudio(QString* why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (why) *why = QString::fromUtf8(SDL_GetError());
    return false;
  }
  return true;
}

void releaseSdlAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

namespace {

class SdlOutput : public AudioOutput {
 public:
  ~SdlOutput() override { close(); }

  bool open(int rate, int channels, Pull pull, QString* why) override {
    close();
    if (!acquireSdlAudio(why)) return false;
    pull_ = std::move(pull);
    channels_ = channels;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = &SdlOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      if (why) *why = QString::fromUtf8(SDL_GetError());
      releaseSdlAudio();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    device_ = 0;
    releaseSdlAudio();
  }

  bool lost() override { return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

 private:
  static void callback(void* self, Uint8* stream, int len) {
    auto* o = static_cast<SdlOutput*>(self);
    const int frames = len / static_cast<int>(sizeof(float) * o->channels_);
    o->pull_(reinterpret_cast<float*>(stream), frames);
  }

  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
  Pull pull_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::audio
