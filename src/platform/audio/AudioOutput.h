#pragma once
// The sound card behind the engine: something that pulls the mix at real-time rate.
// Production uses the SDL output device; tests can install their own.
#include <QString>
#include <functional>
#include <memory>

namespace platform::audio {

class AudioOutput {
 public:
  // Fills `frames` interleaved float frames; called on the output's own thread.
  using Pull = std::function<void(float* out, int frames)>;
  virtual ~AudioOutput() = default;
  // Opens the default device and starts pulling; false with a reason when there is none.
  virtual bool open(int rate, int channels, Pull pull, QString* why) = 0;
  // Stops pulling; after it returns `pull` is not called again. Harmless when closed.
  virtual void close() = 0;
  // True once an open device has gone away (unplugged, sound server ended).
  virtual bool lost() = 0;
};

// SDL2 output: the default device, float samples, our rate and channels (SDL converts).
std::unique_ptr<AudioOutput> makeSdlOutput();

// SDL's audio subsystem, counted: each successful acquire is matched by a release.
// Signal handlers of SDL are never installed (the program handles its own).
bool acquireSdlAudio(QString* why);
void releaseSdlAudio();
// Opens and starts an SDL float device (output, or capture when `capture`) after
// acquireSdlAudio(); returns its id, or 0 with the reason and the subsystem released.
// The callback is SDL's audio callback (void(void*, Uint8*, int)).
unsigned openSdlDevice(const char* name, bool capture, int rate, int channels,
                       void (*callback)(void*, unsigned char*, int), void* userdata, QString* why);

}  // namespace platform::audio
