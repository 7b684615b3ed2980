#pragma once
// The one audio engine of the process: one output device (44.1 kHz, float, stereo)
// and a mixer over any number of voices (both players' channels, auditions).
//
// Each voice has a reader thread of its own that reads, decodes, converts (rate by our
// own polyphase filter for the common ratios and libsoxr for the rare ones, channels,
// a bad sample made finite and clamped) and buffers about two
// seconds ahead in a lock-free ring. The device callback only mixes what is buffered:
// it takes no lock, reads no file, allocates nothing and posts nothing. A voice whose
// reader falls behind (a stalled disk) plays silence and counts an underrun while the
// others go on; one played before its first frames are read starts once they are.
// Positions come from the frames actually mixed, never from wall time.
//
// The sum goes through a look-ahead peak limiter (PeakLimiter.h): what is heard comes out
// PeakLimiter::kLookAhead frames after the frames that positions count.
//
// Without a sound card (none present, or lost while playing) the engine keeps time
// on a silent clock driven by the program clock, reports the fault once through
// outputFault(), retries the default device every few seconds and reports
// outputRestored() when one opens. Tests use manual rendering: no device, and
// render() pulls the mix as a device would.
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/PeakLimiter.h"

class QTimer;

namespace platform::audio {

class AudioEngine;

// Reader threads that "Open" started on its own thread: the voices' readers run on threads
// that are kept, so that "Open" hands its voice to a parked one and starts one only when
// there is none at all (the first "Open" of the program).
long readerThreadsStartedByOpen();

// One file playing through the engine. Commands come from the window thread and
// reach the mixer through atomics; the file is read on the voice's reader thread.
class Voice {
 public:
  enum class State { Stopped, Playing, Paused, Ended };
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // The file's length: for an MP3 still being measured (Measure::Beside), the length it
  // states until the measurement is in, the exact one from then on.
  qint64 lengthMs() const;
  bool lengthExact() const { return !measurement_ || measurement_->ready(); }
  // Waits (any thread but the mixer's) until the length is exact.
  void waitForExactLength() const {
    if (measurement_) measurement_->wait();
  }
  // Milliseconds of the file mixed so far; the length once the file has ended.
  qint64 positionMs() const;
  // Engine frames mixed since the start of the file.
  qint64 framesPlayed() const;
  // Engine frames of the whole file: each part converted to the engine rate.
  qint64 totalFrames() const;
  State state() const { return state_.load(); }
  int sourceRate() const { return rate_; }
  int sourceChannels() const { return channels_; }
  // Times the mixer found this voice playing with nothing buffered.
  qint64 underruns() const { return underruns_.load(); }
  // Engine frames buffered ahead of the mixer.
  qint64 buffered() const;

  // From the current position; from the start once the file has ended. Returns at once:
  // the mixer starts the voice at the first block whose frames its reader has buffered
  // (until then it is silent, counts no underrun and its position stays where it was).
  void play();
  void pause();   // only while playing
  void stop();    // playing or paused -> stopped, position kept
  void rewind();  // back to the start, state kept (an ended file becomes stopped)
  // Takes the voice off the mixer; it plays no more. Done by its owner on close.
  void release();

  // Called on the window thread when the voice reaches the end of its file.
  std::function<void()> onEnd;

  // Whether the voice plays but the mixer has not started it yet: its reader has not yet
  // buffered the frames it starts with.
  bool startPending() const { return state() == State::Playing && starting_.load(); }

 private:
  friend class AudioEngine;
  struct Reader;
  Voice(AudioEngine* engine, std::unique_ptr<Decoder> decoder);
  void startReader();
  void readerLoop();
  void wakeReader();
  // Mixer side (the device thread, or the window thread when rendering by hand).
  void followSeek();
  // Where this voice's next frames of a block lie in its ring: `n` frames (at most the
  // block), the first `before` of them from ring frame `at`, the rest from its start.
  struct Take {
    qint64 n = 0;
    qint64 at = 0;
    qint64 before = 0;
    qint64 end = -1;  // endAt_ as it was when taken
    qint64 from = 0;  // consumed_ then
  };
  // The frames of the next block of `frames` this voice gives; false when it gives none
  // (a rewind under way: an underrun). The mixer reads them, then calls tookFrom().
  bool takeFor(int frames, Take& take);
  // The frames of `take` are mixed: the reader may write over them, and the voice ends
  // or counts an underrun when it had fewer than the block's `frames`.
  void tookFrom(const Take& take, int frames);
  // Waits (bounded) until the reader has what a block of `frames` needs.
  void awaitData(int frames);
  // Whether a rewind is done and `frames` frames from where the voice starts are buffered,
  // or the file ends before them.
  bool firstFramesReady(qint64 frames) const;
  // Wakes a sleeping reader once its ring has room for a step, so that it reads on while
  // the mixer takes what is buffered instead of after (manual rendering, which may lock).
  void wakeIfRoom();

  AudioEngine* engine_;
  int rate_;
  int channels_;
  qint64 lengthMs_;     // as stated at open
  qint64 totalFrames_;  // as stated at open
  std::shared_ptr<const LengthMeasurement> measurement_;  // null: exact at open
  std::unique_ptr<Reader> reader_;  // the reader thread's side: decoder, converter

  // The ring of converted stereo frames: written by the reader, read by the mixer. A
  // 16-bit file at the engine's rate keeps its samples in it as they are (ring16_), every
  // other file as floats.
  const qint64 capacity_;
  const bool pcm16_;
  std::unique_ptr<float[]> ring_;
  std::unique_ptr<std::int16_t[]> ring16_;
  float* ringAt(qint64 frame) { return ring_.get() + frame * 2; }
  std::atomic<qint64> written_{0};   // frames ever written (reader)
  std::atomic<qint64> consumed_{0};  // frames ever taken (mixer)
  // A rewind: requested by the window thread, carried out by the reader (which puts
  // the start of the file at `seekStart_`), then followed by the mixer.
  std::atomic<std::uint32_t> seekWanted_{0};
  std::atomic<std::uint32_t> seekDone_{0};
  std::atomic<qint64> seekStart_{0};
  std::uint32_t seekMixed_ = 0;       // mixer only
  std::atomic<std::uint32_t> seekMixedSeen_{0};  // its copy for the other threads
  std::atomic<qint64> endAt_{-1};    // ring frame count where the file ends, once read
  std::atomic<qint64> framesMixed_{0};
  std::atomic<State> state_{State::Stopped};
  std::atomic<bool> endNotice_{false};
  std::atomic<qint64> underruns_{0};
  std::atomic<bool> stopReader_{false};
  std::atomic<bool> readerDone_{false};
  std::atomic<bool> readerAsleep_{false};  // the reader waits for room or a command
  std::atomic<qint64> awaited_{-1};  // the frames written that a waiting mixer wants, or -1
  std::atomic<bool> starting_{false};  // played, not yet started by the mixer
  std::mutex wakeMutex_;  // only the reader, the window thread and the test renderer
  std::condition_variable wake_;
  std::condition_variable filled_;
  int slot_ = -1;  // window thread
};

class AudioEngine : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kMaxVoices = 32;
  // Frames each voice buffers ahead of the mixer.
  static constexpr qint64 kBufferFrames = 2 * kRate;

  // Created on first use, on the window thread; lives until the program ends.
  static AudioEngine& instance();

  // Test mode: no device and no silent clock; render() alone moves the voices, and
  // it waits for the readers (see setWaitForReaders).
  void useManualRendering();
  // Device mode with this output (nullptr: the SDL device). The device opens when
  // the first voice is created.
  void useOutput(std::unique_ptr<AudioOutput> output = nullptr);
  bool manualRendering() const { return manual_; }
  // Tests only: each mixed block first waits (bounded) until every playing voice's
  // reader has what the block needs, so that rendering is deterministic. On in
  // manual rendering; a device never waits.
  void setWaitForReaders(bool on) { waitForReaders_ = on; }

  // Opens a host file as a new voice, stopped at its start. Never throws: a file that
  // cannot be played gives nullptr with the fault and a message. An MP3 the length cache
  // does not know is measured beside its use (Measure::Beside): the open does no scan.
  std::shared_ptr<Voice> open(const std::filesystem::path& hostPath, OpenFault* fault = nullptr,
                              QString* message = nullptr);
  // The same for a decoder already open.
  std::shared_ptr<Voice> open(std::unique_ptr<Decoder> decoder, OpenFault* fault = nullptr,
                              QString* message = nullptr);

  // Pulls `frames` frames of the mix (interleaved stereo) as a device would. Only in
  // manual rendering; otherwise it writes silence and moves nothing.
  void render(float* out, int frames);
  std::vector<float> render(int frames);

  bool outputOpen() const { return outputOpen_; }
  // The message of the last device fault; empty while the device works.
  QString lastFault() const { return lastFault_; }
  int voiceCount() const { return static_cast<int>(voices_.size()); }
  // Underruns of every voice since the program started.
  qint64 underruns() const { return underruns_.load(); }
  // Blocks mixed (device callbacks, silent clock steps or renders) since the program started.
  std::uint64_t mixCount() const { return mixes_.load(); }

  // Closes the device and stops the engine's timers (program end, tests).
  void shutdown();
  // Takes every voice off the mixer, as each voice's release() does (tests: what a failed
  // test left playing must not hold up the tests after it).
  void releaseAll();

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
  // Writes the sum of the `count` voices' frames of the block (`takes`) to `out`, in
  // the voices' order, silence where none has frames.
  static void sum(float* out, int frames, Voice* const* voices, const Voice::Take* takes, int count);
  void ensureOutput();
  bool tryOpenOutput(QString* why);
  void fault(const QString& message);
  void startTimer();
  void stopTimer();
  void tick();
  void tickClock();
  void deliverEnds();
  void postEndsIfAny();
  void remove(Voice* v);
  void reclaim();

  // The mixer's view of the voices: slots it reads without a lock.
  std::atomic<Voice*> slots_[kMaxVoices] = {};
  std::atomic<bool> mixing_{false};
  std::atomic<std::uint64_t> mixes_{0};
  std::atomic<bool> endsPending_{false};
  std::atomic<qint64> underruns_{0};
  std::atomic<bool> waitForReaders_{false};
  PeakLimiter limiter_;  // the mixer's only (reset while nothing mixes)

  // Window thread only:
  std::vector<std::shared_ptr<Voice>> voices_;
  // Voices taken off the mixer, kept until the mixer has finished the block it may
  // have been in and their reader thread has ended.
  std::vector<std::pair<std::shared_ptr<Voice>, std::uint64_t>> retired_;
  bool endsPosted_ = false;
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
  std::vector<float> scratch_;
  QTimer* endPoll_ = nullptr;
  static constexpr int kEndPollMs = 10;
};

}  // namespace platform::audio
