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

unsigned openSdlDevice(const char* name, bool capture, int rate, int channels,
                       void (*callback)(void*, unsigned char*, int), void* userdata, QString* why) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 1024;
  want.callback = callback;
  want.userdata = userdata;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to what we asked.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, capture ? 1 : 0, &want, &have, 0);
  if (device == 0) {
    if (why) *why = QString::fromUtf8(SDL_GetError());
    releaseSdlAudio();
    return 0;
  }
  SDL_PauseAudioDevice(device, 0);
  return device;
}

namespace {

class SdlOutput : public AudioOutput {
 public:
  ~SdlOutput() override { close(); }

  bool open(int rate, int channels, Pull pull, QString* why) override {
    close();
    if (!acquireSdlAudio(why)) return false;
    pull_ = std::move(pull);
    channels_ = channels;
    device_ = openSdlDevice(nullptr, false, rate, channels, &SdlOutput::callback, this, why);
    return device_ != 0;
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
