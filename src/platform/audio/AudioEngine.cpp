#include "platform/audio/AudioEngine.h"

#include <SDL.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <algorithm>
#include <cstdlib>

#include "platform/time/Clock.h"

namespace platform::audio {
namespace {

constexpr int kChunk = 1024;                       // frames decoded or mixed per step
constexpr qint64 kMaxCatchUpMs = 10000;            // the silent clock never jumps further
constexpr qint64 kLostCheckMs = 250;

// Milliseconds for the silent clock: monotonic under the system clock (a wall-clock
// step must not skip audio), the program clock otherwise (tests advance it).
qint64 nowMs() {
  auto& c = platform::time::clock();
  if (dynamic_cast<platform::time::SystemClock*>(&c)) {
    static QElapsedTimer monotonic = [] {
      QElapsedTimer t;
      t.start();
      return t;
    }();
    return monotonic.elapsed();
  }
  return c.now().toMSecsSinceEpoch();
}

}  // namespace

// ---- Voice ----------------------------------------------------------------------

Voice::Voice(AudioEngine* engine, std::unique_ptr<Decoder> decoder)
    : engine_(engine),
      decoder_(std::move(decoder)),
      rate_(decoder_->rate()),
      channels_(decoder_->channels()),
      lengthMs_(decoder_->frames() * 1000 / std::max(1, decoder_->rate())) {
  decodeBuf_.resize(static_cast<size_t>(kChunk) * channels_);
  stereoBuf_.resize(static_cast<size_t>(kChunk) * 2);
  mixBuf_.resize(static_cast<size_t>(kChunk) * 2);
  if (rate_ != AudioEngine::kRate) {
    converter_ = SDL_NewAudioStream(AUDIO_F32SYS, 2, rate_, AUDIO_F32SYS, 2, AudioEngine::kRate);
  }
}

Voice::~Voice() {
  if (converter_) SDL_FreeAudioStream(converter_);
}

qint64 Voice::positionMs() const {
  if (state_.load() == State::Ended) return lengthMs_;
  return std::min(framesMixed_.load() * 1000 / AudioEngine::kRate, lengthMs_);
}

void Voice::play() {
  std::lock_guard lock(engine_->mutex_);
  if (!listed_) return;
  if (state_ == State::Ended) rewindLocked();
  state_ = State::Playing;
}

void Voice::pause() {
  std::lock_guard lock(engine_->mutex_);
  if (state_ == State::Playing) state_ = State::Paused;
}

void Voice::stop() {
  std::lock_guard lock(engine_->mutex_);
  if (state_ == State::Playing || state_ == State::Paused) state_ = State::Stopped;
}

void Voice::rewind() {
  std::lock_guard lock(engine_->mutex_);
  if (!listed_) return;
  const State s = state_.load();
  rewindLocked();
  state_ = s == State::Ended ? State::Stopped : s;
}

void Voice::rewindLocked() {
  decoder_->rewind();
  if (converter_) SDL_AudioStreamClear(converter_);
  flushed_ = false;
  convertedIn_ = 0;
  convertedOut_ = 0;
  framesMixed_ = 0;
  endNotice_ = false;
}

void Voice::release() { engine_->remove(this); }

int Voice::readStereo(float* dst, int frames) {
  if (channels_ == 2) return static_cast<int>(decoder_->read(dst, frames));
  const int n = static_cast<int>(decoder_->read(decodeBuf_.data(), frames));
  const float* src = decodeBuf_.data();
  if (channels_ == 1) {
    for (int i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
  } else {
    // More than two channels: the first two are left and right.
    for (int i = 0; i < n; ++i) {
      dst[2 * i] = src[i * channels_];
      dst[2 * i + 1] = src[i * channels_ + 1];
    }
  }
  return n;
}

int Voice::pull(float* dst, int frames) {
  if (!converter_) return readStereo(dst, frames);
  constexpr int kFrameBytes = 2 * sizeof(float);
  for (;;) {
    const int avail = SDL_AudioStreamAvailable(converter_) / kFrameBytes;
    if (avail > 0) {
      qint64 want = std::min(avail, frames);
      if (flushed_) want = std::min(want, expectedOut_ - convertedOut_);
      if (want <= 0) return 0;
      const int got = SDL_AudioStreamGet(converter_, dst, static_cast<int>(want) * kFrameBytes);
      if (got <= 0) return 0;
      convertedOut_ += got / kFrameBytes;
      return got / kFrameBytes;
    }
    if (flushed_) return 0;
    const int n = readStereo(stereoBuf_.data(), kChunk);
    if (n > 0 && SDL_AudioStreamPut(converter_, stereoBuf_.data(), n * kFrameBytes) == 0) {
      convertedIn_ += n;
      continue;
    }
    // End of the file. The resampler holds back the tail of what it was given until
    // more comes: feed it silence, then keep exactly the converted length of the
    // file, so that it plays for its true duration.
    std::fill(stereoBuf_.begin(), stereoBuf_.end(), 0.0f);
    for (int i = 0; i < 4; ++i) SDL_AudioStreamPut(converter_, stereoBuf_.data(), kChunk * kFrameBytes);
    SDL_AudioStreamFlush(converter_);
    flushed_ = true;
    expectedOut_ = (convertedIn_ * AudioEngine::kRate + rate_ / 2) / rate_;
  }
}

int Voice::mixInto(float* out, int frames) {
  if (state_.load() != State::Playing) return 0;
  int done = 0;
  while (done < frames) {
    const int n = pull(mixBuf_.data(), std::min(frames - done, kChunk));
    if (n <= 0) {
      state_ = State::Ended;
      endNotice_ = true;
      break;
    }
    float* o = out + static_cast<ptrdiff_t>(done) * 2;
    const float* s = mixBuf_.data();
    for (int i = 0; i < n * 2; ++i) o[i] += s[i];
    done += n;
  }
  framesMixed_ += done;
  return done;
}

// ---- AudioEngine ----------------------------------------------------------------

AudioEngine::AudioEngine() = default;

AudioEngine& AudioEngine::instance() {
  // Never destroyed: players of windows that outlive main() may still refer to it.
  static AudioEngine* engine = [] {
    auto* e = new AudioEngine();
    qAddPostRoutine([] { AudioEngine::instance().shutdown(); });
    std::atexit([] { AudioEngine::instance().shutdown(); });
    return e;
  }();
  return *engine;
}

void AudioEngine::useManualRendering() {
  shutdown();
  manual_ = true;
  outputWanted_ = false;
  faultReported_ = false;
  lastFault_.clear();
}

void AudioEngine::useOutput(std::unique_ptr<AudioOutput> output) {
  shutdown();
  manual_ = false;
  output_ = output ? std::move(output) : makeSdlOutput();
  outputWanted_ = false;
  faultReported_ = false;
  lastFault_.clear();
  if (voiceCount() > 0) ensureOutput();
}

void AudioEngine::shutdown() {
  stopTimer();
  if (output_ && outputOpen_) output_->close();
  outputOpen_ = false;
  silentStartMs_ = -1;
}

int AudioEngine::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

std::shared_ptr<Voice> AudioEngine::open(const std::filesystem::path& hostPath, OpenFault* fault, QString* message) {
  OpenResult r = openDecoder(hostPath);
  if (!r.decoder) {
    if (fault) *fault = r.fault;
    if (message) *message = r.message;
    return nullptr;
  }
  std::shared_ptr<Voice> v(new Voice(this, std::move(r.decoder)));
  if (v->rate_ != kRate && !v->converter_) {
    if (fault) *fault = OpenFault::Unsupported;
    if (message) *message = QStringLiteral("sample rate %1 cannot be converted").arg(v->rate_);
    return nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    voices_.push_back(v);
    v->listed_ = true;
  }
  if (fault) *fault = OpenFault::None;
  if (!manual_) ensureOutput();
  return v;
}

void AudioEngine::remove(Voice* v) {
  std::shared_ptr<Voice> keep;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(), [v](const auto& p) { return p.get() == v; });
  if (it == voices_.end()) return;
  keep = *it;
  voices_.erase(it);
  v->listed_ = false;
  v->state_ = Voice::State::Stopped;
}

void AudioEngine::mix(float* out, int frames) {
  std::fill(out, out + static_cast<ptrdiff_t>(frames) * kChannels, 0.0f);
  bool ended = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& v : voices_) {
      if (v->state_.load() != Voice::State::Playing) continue;
      v->mixInto(out, frames);
      ended = ended || v->endNotice_.load();
    }
  }
  for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  if (ended) postEnds();
}

void AudioEngine::render(float* out, int frames) {
  if (!manual_) {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * kChannels, 0.0f);
    return;
  }
  mix(out, frames);
}

std::vector<float> AudioEngine::render(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * kChannels);
  render(out.data(), frames);
  return out;
}

void AudioEngine::postEnds() {
  if (endsPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(this, [this] { deliverEnds(); }, Qt::QueuedConnection);
}

void AudioEngine::deliverEnds() {
  endsPosted_ = false;
  std::vector<std::shared_ptr<Voice>> ended;
  {
    std::lock_guard lock(mutex_);
    for (const auto& v : voices_) {
      if (v->endNotice_.exchange(false)) ended.push_back(v);
    }
  }
  for (const auto& v : ended) {
    if (v->onEnd && v->listed_) v->onEnd();
  }
}

// ---- device, faults and the silent clock ---------------------------------------

void AudioEngine::ensureOutput() {
  outputWanted_ = true;
  if (!output_) output_ = makeSdlOutput();
  if (!outputOpen_) {
    QString why;
    if (!tryOpenOutput(&why)) {
      fault(QStringLiteral("No sound output device: %1").arg(why));
      if (silentStartMs_ < 0) {
        silentStartMs_ = nowMs();  // time runs from now, not from the first tick
        silentFrames_ = 0;
      }
      lastRetryMs_ = nowMs();
    }
  }
  startTimer();
}

bool AudioEngine::tryOpenOutput(QString* why) {
  if (!output_->open(kRate, kChannels, [this](float* out, int frames) { mix(out, frames); }, why)) return false;
  outputOpen_ = true;
  silentStartMs_ = -1;
  lastCheckMs_ = nowMs();
  if (faultReported_) {
    faultReported_ = false;
    lastFault_.clear();
    QMetaObject::invokeMethod(this, [this] { emit outputRestored(); }, Qt::QueuedConnection);
  }
  return true;
}

void AudioEngine::fault(const QString& message) {
  lastFault_ = message;
  if (faultReported_) return;
  faultReported_ = true;
  QMetaObject::invokeMethod(this, [this, message] { emit outputFault(message); }, Qt::QueuedConnection);
}

void AudioEngine::startTimer() {
  if (timerId_ != 0) return;
  auto& c = platform::time::clock();
  timerClock_ = &c;
  timerId_ = c.startTimer(kTickMs, [this] { tick(); });
}

void AudioEngine::stopTimer() {
  if (timerId_ == 0) return;
  // A clock that has been replaced since (a finished test's clock) is gone with its timers.
  if (timerClock_ == &platform::time::clock()) platform::time::clock().stopTimer(timerId_);
  timerId_ = 0;
  timerClock_ = nullptr;
}

void AudioEngine::tick() {
  if (timerClock_ != &platform::time::clock()) {
    // The program clock was replaced while this timer ran on the old one, which is
    // still alive (it is ticking us): move over.
    static_cast<platform::time::Clock*>(timerClock_)->stopTimer(timerId_);
    timerId_ = 0;
    startTimer();
    silentStartMs_ = -1;
    return;
  }
  const qint64 now = nowMs();
  if (outputOpen_) {
    if (now - lastCheckMs_ < kLostCheckMs) return;
    lastCheckMs_ = now;
    if (!output_->lost()) return;
    output_->close();
    outputOpen_ = false;
    fault(QStringLiteral("The sound output device was lost"));
    lastRetryMs_ = now;
    silentStartMs_ = now;
    silentFrames_ = 0;
  }

  // Silent clock: move every playing voice on at real-time rate.
  if (silentStartMs_ < 0) {
    silentStartMs_ = now;
    silentFrames_ = 0;
  }
  const qint64 elapsed = now - silentStartMs_;
  qint64 todo = elapsed * kRate / 1000 - silentFrames_;
  if (elapsed < 0 || todo > kMaxCatchUpMs * kRate / 1000) {
    // The clock jumped: start counting again from now.
    silentStartMs_ = now;
    silentFrames_ = 0;
    todo = 0;
  }
  if (todo > 0) {
    std::vector<float> scratch(static_cast<size_t>(kChunk) * kChannels);
    for (qint64 left = todo; left > 0;) {
      const int n = static_cast<int>(std::min<qint64>(left, kChunk));
      mix(scratch.data(), n);
      left -= n;
    }
    silentFrames_ += todo;
  }

  if (outputWanted_ && now - lastRetryMs_ >= kRetryMs) {
    lastRetryMs_ = now;
    QString why;
    if (!tryOpenOutput(&why)) lastFault_ = QStringLiteral("No sound output device: %1").arg(why);
  }
}

}  // namespace platform::audio
