#pragma once
// The one audio engine of the process: one output device (44.1 kHz, float, stereo)
// and a mixer over any number of voices (both players' channels, auditions). Each
// voice converts its file's rate and channel count. Positions come from the frames
// actually mixed, never from wall time.
//
// Without a sound card (none present, or lost while playing) the engine keeps time
// on a silent clock driven by the program clock, reports the fault once through
// outputFault(), retries the default device every few seconds and reports
// outputRestored() when one opens. Tests use manual rendering: no device, and
// render() pulls the mix as a device would.
#include <QObject>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Decoder.h"

struct _SDL_AudioStream;

namespace platform::audio {

class AudioEngine;

// One file playing through the engine. Commands may come from the window thread
// while the mixer runs on the device thread; they take the engine's lock.
class Voice {
 public:
  enum class State { Stopped, Playing, Paused, Ended };
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  qint64 lengthMs() const { return lengthMs_; }
  // Milliseconds of the file mixed so far; the length once the file has ended.
  qint64 positionMs() const;
  State state() const { return state_.load(); }
  int sourceRate() const { return rate_; }
  int sourceChannels() const { return channels_; }

  void play();    // from the current position; from the start once the file has ended
  void pause();   // only while playing
  void stop();    // playing or paused -> stopped, position kept
  void rewind();  // back to the start, state kept (an ended file becomes stopped)
  // Takes the voice off the mixer; it plays no more. Done by its owner on close.
  void release();

  // Called on the window thread when the voice reaches the end of its file.
  std::function<void()> onEnd;

 private:
  friend class AudioEngine;
  Voice(AudioEngine* engine, std::unique_ptr<Decoder> decoder);
  // Adds up to `frames` output frames into `out`; called with the engine locked.
  int mixInto(float* out, int frames);
  // Produces up to `frames` stereo frames at the engine rate into `dst`; 0 at the end.
  int pull(float* dst, int frames);
  int readStereo(float* dst, int frames);
  void rewindLocked();

  AudioEngine* engine_;
  std::unique_ptr<Decoder> decoder_;
  int rate_;
  int channels_;
  qint64 lengthMs_;
  _SDL_AudioStream* converter_ = nullptr;  // only when the rate differs
  bool flushed_ = false;
  qint64 convertedIn_ = 0;   // source frames given to the converter
  qint64 convertedOut_ = 0;  // engine frames taken from it
  qint64 expectedOut_ = 0;   // engine frames of the whole file, known at its end
  std::vector<float> decodeBuf_;
  std::vector<float> stereoBuf_;
  std::vector<float> mixBuf_;
  std::atomic<State> state_{State::Stopped};
  std::atomic<qint64> framesMixed_{0};
  std::atomic<bool> endNotice_{false};
  bool listed_ = false;  // guarded by the engine lock
};

class AudioEngine : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // Created on first use, on the window thread; lives until the program ends.
  static AudioEngine& instance();

  // Test mode: no device and no silent clock; render() alone moves the voices.
  void useManualRendering();
  // Device mode with this output (nullptr: the SDL device). The device opens when
  // the first voice is created.
  void useOutput(std::unique_ptr<AudioOutput> output = nullptr);
  bool manualRendering() const { return manual_; }

  // Opens a host file as a new voice, stopped at its start. Never throws: a file that
  // cannot be played gives nullptr with the fault and a message.
  std::shared_ptr<Voice> open(const std::filesystem::path& hostPath, OpenFault* fault = nullptr,
                              QString* message = nullptr);

  // Pulls `frames` frames of the mix (interleaved stereo) as a device would. Only in
  // manual rendering; otherwise it writes silence and moves nothing.
  void render(float* out, int frames);
  std::vector<float> render(int frames);

  bool outputOpen() const { return outputOpen_; }
  // The message of the last device fault; empty while the device works.
  QString lastFault() const { return lastFault_; }
  int voiceCount() const;

  // Closes the device and stops the engine's timers (program end, tests).
  void shutdown();

  // How often a missing device is tried again, and the silent clock's step.
  static constexpr int kRetryMs = 2000;
  static constexpr int kTickMs = 20;

 signals:
  // The sound card failed (none, or lost while playing); reported once per fault.
  void outputFault(const QString& message);
  // A device is open again after a fault.
  void outputRestored();

 private:
  friend class Voice;
  AudioEngine();
  void mix(float* out, int frames);  // the device callback; any thread
  void ensureOutput();
  bool tryOpenOutput(QString* why);
  void fault(const QString& message);
  void startTimer();
  void stopTimer();
  void tick();
  void deliverEnds();
  void postEnds();
  void remove(Voice* v);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Voice>> voices_;  // guarded by mutex_
  std::atomic<bool> endsPosted_{false};

  // Window thread only:
  bool manual_ = false;
  std::unique_ptr<AudioOutput> output_;
  bool outputWanted_ = false;
  bool outputOpen_ = false;
  bool faultReported_ = false;
  QString lastFault_;
  int timerId_ = 0;
  void* timerClock_ = nullptr;
  qint64 silentStartMs_ = -1;     // clock reading when the silent clock began
  qint64 silentFrames_ = 0;       // frames mixed by it since then
  qint64 lastRetryMs_ = 0;
  qint64 lastCheckMs_ = 0;
};

}  // namespace platform::audio
