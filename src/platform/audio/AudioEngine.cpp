#include "platform/audio/AudioEngine.h"

#include <soxr.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/Resampler.h"
#include "platform/time/Clock.h"
#include "platform/ui/EndProgram.h"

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

// ---- Voice: the reader thread's side ---------------------------------------------

namespace {

constexpr int kStepFrames = 16384;           // engine frames converted per reader step
constexpr qint64 kOwnPiece = 1024;           // source frames our converter takes at once
constexpr auto kReaderPollMs = std::chrono::milliseconds(20);
constexpr auto kAwaitLimit = std::chrono::seconds(20);
// What a voice has buffered before the mixer starts it: more than a device's block.
constexpr qint64 kFirstFrames = 2048;
constexpr qint64 kFirstStepFrames = 2 * kFirstFrames;

// A sample made finite and kept within full scale: one bad file must not spoil the
// mix of the others (a NaN would silence the whole sum).
inline float tame(float v) {
  if (v != v) return 0.0f;
  return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

// tame() over `count` samples, written to `out` (which may be `in`). Without branches, so
// that the processor does several samples at a time.
inline void tameInto(const float* in, qint64 count, float* out) {
  qint64 i = 0;
#if defined(__SSE2__)
  // Four instructions for four samples: the minimum and maximum give the bound itself for
  // a NaN, which the mask of the ordered ones then makes 0 (as tame() does, -0 included).
  const __m128 high = _mm_set1_ps(1.0f);
  const __m128 low = _mm_set1_ps(-1.0f);
  for (; i + 4 <= count; i += 4) {
    const __m128 v = _mm_loadu_ps(in + i);
    _mm_storeu_ps(out + i, _mm_and_ps(_mm_max_ps(_mm_min_ps(v, high), low), _mm_cmpord_ps(v, v)));
  }
#endif
  for (; i < count; ++i) {
    const float v = in[i];
    const float high = v > 1.0f ? 1.0f : v;
    const float within = high < -1.0f ? -1.0f : high;
    out[i] = v == v ? within : 0.0f;
  }
}

// A 16-bit sample as a float (sample / 32768, as a float read of the file gives).
inline float floatOf(std::int16_t v) { return static_cast<float>(v) * (1.0f / 32768); }

inline void floatsOf(const std::int16_t* in, qint64 count, float* out) {
  for (qint64 i = 0; i < count; ++i) out[i] = floatOf(in[i]);
}

// A ring's sample as the mixer adds it.
inline float sampleOf(float v) { return v; }
inline float sampleOf(std::int16_t v) { return floatOf(v); }

// The sum of one stretch of a block over up to four rings, in one pass over `out`:
// with `first`, sources[0] is written in place of what is there and the others are added
// to it, else all are added to what is there, each in the voices' order (so the sum is
// the same, bit for bit, as one pass a voice would give).
template <bool First, typename First0, typename... Sources>
void sumPass(float* out, qint64 count, const First0* first, const Sources*... sources) {
  for (qint64 i = 0; i < count; ++i) {
    float acc = First ? sampleOf(first[i]) : out[i] + sampleOf(first[i]);
    ((acc += sampleOf(sources[i])), ...);
    out[i] = acc;
  }
}

// One source of a stretch: a voice's float or 16-bit ring, at the stretch's first sample.
struct MixSource {
  const float* floats = nullptr;
  const std::int16_t* shorts = nullptr;
};

// Calls sumPass with the sources' types as the processor needs them (each float or
// 16-bit), up to four at a time.
template <bool First, typename... Known>
void sumSources(float* out, qint64 count, const MixSource* sources, int left, const Known*... known) {
  if constexpr (sizeof...(Known) < 4) {
    if (left > 0) {
      if (sources->floats)
        sumSources<First>(out, count, sources + 1, left - 1, known..., sources->floats);
      else
        sumSources<First>(out, count, sources + 1, left - 1, known..., sources->shorts);
      return;
    }
  }
  if constexpr (sizeof...(Known) > 0) sumPass<First>(out, count, known...);
  if (left > 0) sumSources<false>(out, count, sources, left);  // the next four, added
}

// Engine frames of `frames` source frames at `rate`, rounded to the nearest.
qint64 converted(qint64 frames, int rate) {
  return (frames * AudioEngine::kRate + rate / 2) / rate;
}

// Engine frames of the parts of a file, each converted from its own rate.
qint64 engineFrames(const std::vector<Decoder::Part>& parts) {
  qint64 total = 0;
  for (const Decoder::Part& p : parts) total += p.rate > 0 ? converted(p.frames, p.rate) : 0;
  return total;
}

}  // namespace

// The file, the rate converter and the scratch buffers: touched only by the reader
// thread once it runs.
struct Voice::Reader {
  std::unique_ptr<Decoder> decoder;
  // The part's rate converter: our own for the common ratios, libsoxr for the rest.
  std::unique_ptr<Resampler> own;
  soxr_t soxr = nullptr;
  int rate = 0;          // of the part being converted
  qint64 partIn = 0;     // its source frames given so far
  qint64 partOut = 0;    // its engine frames put in the ring so far
  bool eof = false;
  std::vector<float> decoded;
  std::vector<std::int16_t> decoded16;
  std::vector<float> stereo;
  std::vector<float> conv;

  ~Reader() {
    if (soxr) soxr_delete(soxr);
  }
};

Voice::Voice(AudioEngine* engine, std::unique_ptr<Decoder> decoder)
    : engine_(engine),
      rate_(decoder->rate()),
      channels_(decoder->channels()),
      lengthMs_(decoder->lengthMs()),
      totalFrames_(engineFrames(decoder->parts())),
      measurement_(decoder->measurement()),
      reader_(std::make_unique<Reader>()),
      capacity_(AudioEngine::kBufferFrames),
      pcm16_(decoder->hasPcm16() && decoder->rate() == AudioEngine::kRate &&
             (decoder->channels() == 1 || decoder->channels() == 2)) {
  // Not zeroed: the reader writes before the mixer reads, and the pages are touched on
  // the reader thread rather than during "Open".
  const size_t samples = static_cast<size_t>(capacity_) * 2;
  if (pcm16_)
    ring16_.reset(new std::int16_t[samples]);
  else
    ring_.reset(new float[samples]);
  reader_->decoder = std::move(decoder);
}

Voice::~Voice() = default;

namespace {

// The threads the voices' readers run on, kept: "Open" hands its voice to one that is parked
// instead of starting a thread on the window thread. Starting one there (its stack mapped while
// the readers of the voices before fault their rings in) cost tens to hundreds of milliseconds
// of an "Open" on a loaded machine. A thread that takes a voice and leaves none parked starts
// the next one itself; the window thread starts one only when there is none at all.
class VoiceReaders {
 public:
  static VoiceReaders& instance() {
    static auto* readers = new VoiceReaders;  // never destroyed: parked threads wait on it
    return *readers;
  }

  // Runs `read` on a reader thread; `read` must not wait for the caller.
  void start(std::function<void()> read) {
    std::unique_lock lock(mutex_);
    waiting_.push_back(std::move(read));
    if (idle_ > 0) {
      lock.unlock();
      wake_.notify_one();
      return;
    }
    if (threads_ > 0) return;  // one is being started, or the next one free takes it
    ++startedByCaller_;
    spawnLocked(lock);
  }

  // Threads start() itself started on its caller's thread.
  long startedByCaller() {
    std::lock_guard lock(mutex_);
    return startedByCaller_;
  }

 private:
  // Starts a thread, `lock` held on entry and on return. With none to be had the work waits
  // for a thread that ends its voice, or runs here when there is no thread at all.
  void spawnLocked(std::unique_lock<std::mutex>& lock) {
    ++threads_;
    spawning_ = true;
    lock.unlock();
    try {
      std::thread([this] { loop(); }).detach();
      lock.lock();
      return;
    } catch (...) {
    }
    lock.lock();
    --threads_;
    spawning_ = false;
    if (threads_ > 0 || waiting_.empty()) return;
    std::function<void()> read = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    read();
    lock.lock();
  }

  void loop() {
    std::unique_lock lock(mutex_);
    spawning_ = false;
    for (;;) {
      ++idle_;
      const bool got = wake_.wait_for(lock, kIdleEnd, [this] { return !waiting_.empty(); });
      --idle_;
      if (!got) {
        if (idle_ >= 1) {  // another stays parked for the next "Open"
          --threads_;
          return;
        }
        continue;
      }
      std::function<void()> read = std::move(waiting_.front());
      waiting_.pop_front();
      if (idle_ == 0 && !spawning_) spawnLocked(lock);  // the next "Open" finds one parked
      lock.unlock();
      read();
      read = nullptr;
      lock.lock();
    }
  }

  static constexpr auto kIdleEnd = std::chrono::seconds(60);
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  int threads_ = 0;  // parked or reading
  int idle_ = 0;     // of them, parked
  bool spawning_ = false;
  long startedByCaller_ = 0;
};

}  // namespace

long readerThreadsStartedByOpen() { return VoiceReaders::instance().startedByCaller(); }

void Voice::startReader() {
  // Closing a voice whose disk is stalled never waits for the read in progress: the
  // engine keeps the voice until its reader has finished, and drops it then.
  VoiceReaders::instance().start([this] {
    readerLoop();
    readerDone_.store(true, std::memory_order_release);  // the thread's last touch of the voice
  });
}

void Voice::wakeReader() {
  { std::lock_guard lock(wakeMutex_); }
  wake_.notify_all();
}

void Voice::readerLoop() {
  Reader& r = *reader_;
  std::uint32_t handled = 0;
  auto space = [this] { return capacity_ - (written_.load(std::memory_order_relaxed) - consumed_.load(std::memory_order_acquire)); };
  auto abandoned = [&] { return stopReader_.load() || seekWanted_.load(std::memory_order_acquire) != handled; };
  // Wakes a mixer that waits for the frames written so far (always: at the end of the
  // file or a rewind).
  auto announce = [this](bool always = false) {
    const qint64 goal = awaited_.load();
    if (!always && (goal < 0 || written_.load(std::memory_order_relaxed) < goal)) return;
    { std::lock_guard lock(wakeMutex_); }
    filled_.notify_all();
  };
  // Puts `frames` converted frames in the ring, waiting for room: `write(at, from, n)`
  // writes frames from..from+n of them at frame `at` of the ring, so that a conversion
  // writes straight into it. False when the voice was closed or rewound meanwhile.
  auto pushWith = [&](qint64 frames, const auto& write) {
    for (qint64 from = 0; from < frames;) {
      const qint64 room = space();
      if (room <= 0) {
        if (abandoned()) return false;
        std::unique_lock lock(wakeMutex_);
        readerAsleep_.store(true);
        wake_.wait_for(lock, kReaderPollMs, [&] { return space() >= kStepFrames || abandoned(); });
        readerAsleep_.store(false);
        continue;
      }
      const qint64 n = std::min(room, frames - from);
      const qint64 w = written_.load(std::memory_order_relaxed);
      const qint64 at = w % capacity_;
      const qint64 first = std::min(n, capacity_ - at);
      write(at, from, first);
      if (n > first) write(0, from + first, n - first);
      written_.store(w + n, std::memory_order_release);
      from += n;
      announce();
    }
    return true;
  };
  auto push = [&](const float* data, qint64 frames) {
    return pushWith(frames, [&](qint64 at, qint64 from, qint64 n) { std::copy_n(data + from * 2, n * 2, ringAt(at)); });
  };
  auto startPart = [&](int rate) {
    if (r.soxr) soxr_delete(r.soxr);
    r.soxr = nullptr;
    r.own.reset();
    r.rate = rate;
    r.partIn = 0;
    r.partOut = 0;
    if (rate > 0) r.own = Resampler::create(rate, AudioEngine::kRate);
    if (!r.own && rate != AudioEngine::kRate && rate > 0) {
      const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
      const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
      soxr_error_t err = nullptr;
      r.soxr = soxr_create(rate, AudioEngine::kRate, 2, &err, &io, &quality, &runtime);
      if (err) r.soxr = nullptr;
    }
  };
  // Puts frames in the ring, never past `limit` frames of the part. The converter's
  // output is made safe in place (its filter can overshoot full scale); samples that
  // come `tamed` already go in as they are.
  auto putOut = [&](const float* data, qint64 frames, qint64 limit, bool tamed) {
    frames = std::min(frames, limit - r.partOut);
    if (frames <= 0) return true;
    r.partOut += frames;
    if (tamed) return push(data, frames);
    return pushWith(frames, [&](qint64 at, qint64 from, qint64 n) { tameInto(data + from * 2, n * 2, ringAt(at)); });
  };
  // Puts what our own converter has ready in the ring, up to `limit` frames of the part:
  // it converts straight into the ring (its frames come made safe already).
  auto drain = [&](qint64 limit) {
    const qint64 n = std::min<qint64>(r.own->ready(), limit - r.partOut);
    if (n <= 0) return true;
    r.partOut += n;
    return pushWith(n, [&](qint64 at, qint64, qint64 count) { r.own->pull(ringAt(at), static_cast<long>(count)); });
  };
  // Runs `frames` source frames through our own converter, up to `limit` frames of the
  // part; `give(at, n)` pushes source frames at..at+n. In small pieces, so that the
  // converter reads its source while it is still in cache.
  auto convertOwn = [&](qint64 frames, qint64 limit, const auto& give) {
    for (qint64 at = 0; at < frames; at += kOwnPiece) {
      give(at, static_cast<long>(std::min(kOwnPiece, frames - at)));
      if (!drain(limit)) return false;
    }
    return true;
  };
  // Converts `frames` 16-bit frames of `ch` (1 or 2) channels through our own converter.
  auto feed16 = [&](const std::int16_t* in, qint64 frames, int ch) {
    r.partIn += frames;
    return convertOwn(frames, converted(r.partIn, r.rate), [&](qint64 at, long n) { r.own->push(in + at * ch, n, ch); });
  };
  // Converts `frames` stereo source frames of the current part; made safe here unless
  // `tamed` already.
  auto feed = [&](float* in, qint64 frames, bool tamed) {
    r.partIn += frames;
    const qint64 limit = converted(r.partIn, r.rate);
    // At the engine's rate they are made safe on their way into the ring.
    if (!r.own && !r.soxr) return putOut(in, frames, r.partIn, tamed);
    if (!tamed) tameInto(in, frames * 2, in);
    if (r.own) return convertOwn(frames, limit, [&](qint64 at, long n) { r.own->push(in + at * 2, n); });
    std::vector<float>& conv = r.conv;
    conv.resize(std::max(conv.size(), static_cast<size_t>(kStepFrames) * 2 * 2));
    while (frames > 0) {
      size_t used = 0;
      size_t made = 0;
      soxr_process(r.soxr, in, static_cast<size_t>(frames), &used, conv.data(), conv.size() / 2, &made);
      if (!putOut(conv.data(), static_cast<qint64>(made), limit, false)) return false;
      in += used * 2;
      frames -= static_cast<qint64>(used);
      if (used == 0 && made == 0) break;
    }
    return true;
  };
  // Ends the current part with exactly its converted length: the converter's tail,
  // cut or padded with silence.
  auto finishPart = [&] {
    if (r.rate <= 0) return true;
    const qint64 target = converted(r.partIn, r.rate);
    if (r.own) {
      r.own->flush();
      if (!drain(target)) return false;
    }
    if (r.soxr) {
      std::vector<float>& conv = r.conv;
      conv.resize(static_cast<size_t>(kStepFrames) * 2 * 2);
      for (;;) {
        size_t made = 0;
        soxr_process(r.soxr, nullptr, 0, nullptr, conv.data(), conv.size() / 2, &made);
        if (made == 0 || r.partOut >= target) break;
        if (!putOut(conv.data(), static_cast<qint64>(made), target, false)) return false;
      }
    }
    while (r.partOut < target) {
      const qint64 n = std::min<qint64>(kStepFrames, target - r.partOut);
      r.partOut += n;
      const bool pushed = pushWith(n, [&](qint64 at, qint64, qint64 count) {
        if (pcm16_)
          std::fill_n(ring16_.get() + at * 2, count * 2, std::int16_t{0});
        else
          std::fill_n(ringAt(at), count * 2, 0.0f);
      });
      if (!pushed) return false;
    }
    return true;
  };
  // One step: read, follow a change of format, convert, buffer.
  auto step = [&] {
    Decoder& d = *r.decoder;
    const int rate = std::max(1, d.rate());
    // The first step from the start (an open, a rewind) is a short one: a voice played
    // meanwhile starts once it is there.
    const bool first = written_.load(std::memory_order_relaxed) == seekStart_.load(std::memory_order_relaxed);
    const qint64 stepFrames = first ? kFirstStepFrames : kStepFrames;
    const long want = std::clamp<long>(static_cast<long>(stepFrames * rate / AudioEngine::kRate), 256, 16384);
    // A 16-bit file that our converter takes goes to it as it is: 16-bit samples are
    // finite and within full scale, and a float round trip would cost more than the
    // conversion itself. (Such a file never changes format.)
    const bool whole16 =
        (r.own || d.rate() == AudioEngine::kRate) && d.hasPcm16() && (d.channels() == 1 || d.channels() == 2);
    // One at the engine's rate keeps its samples as they are in the ring (the mixer makes
    // them floats as it adds them); were its format to change after all, the rest of the
    // file would not fit the ring, and ends it.
    const bool fits = !pcm16_ || (whole16 && d.rate() == AudioEngine::kRate);
    long n = 0;
    // Frames read straight into the ring go where they fit without wrapping.
    const qint64 w = written_.load(std::memory_order_relaxed);
    const qint64 at = w % capacity_;
    const long fit = static_cast<long>(std::min({qint64{want}, space(), capacity_ - at}));
    auto publish = [&](long frames) {
      r.partIn += frames;
      r.partOut += frames;
      written_.store(w + frames, std::memory_order_release);
      announce();
    };
    const auto stereoAtOurRate = [&] { return d.rate() == AudioEngine::kRate && d.channels() == 2; };
    if (!fits) {
      n = 0;
    } else if (pcm16_ && d.channels() == 2) {
      n = d.read16(ring16_.get() + at * 2, fit);
      if (n > 0) {
        publish(n);
        return;
      }
    } else if (!pcm16_ && r.rate == AudioEngine::kRate && stereoAtOurRate()) {
      // Float frames that need no conversion are made safe in the ring itself.
      float* to = ringAt(at);
      n = d.read(to, fit);
      if (n > 0 && stereoAtOurRate()) {
        tameInto(to, n * 2, to);
        publish(n);
        return;
      }
      // The file changed format with this read: its frames go the general way.
      if (n > 0) r.decoded.assign(to, to + static_cast<size_t>(n) * std::max(1, d.channels()));
    } else if (whole16) {
      r.decoded16.resize(static_cast<size_t>(want) * d.channels());
      n = d.read16(r.decoded16.data(), want);
    } else {
      r.decoded.resize(static_cast<size_t>(want) * std::max(1, d.channels()));
      n = d.read(r.decoded.data(), want);
    }
    if (n <= 0) {
      if (!finishPart()) return;
      r.eof = true;
      endAt_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
      announce(true);
      return;
    }
    if (d.rate() != r.rate) {
      // The file changes format (files joined end to end): close the part before.
      if (!finishPart()) return;
      startPart(d.rate());
    }
    const int ch = d.channels();
    if (whole16) {
      if (r.own) {
        feed16(r.decoded16.data(), n, ch);
        return;
      }
      if (pcm16_) {
        // One channel: the ring's two sides each get it.
        const std::int16_t* in = r.decoded16.data();
        r.partIn += n;
        r.partOut += n;
        pushWith(n, [&](qint64 at, qint64 from, qint64 count) {
          std::int16_t* to = ring16_.get() + at * 2;
          for (qint64 i = 0; i < count; ++i) to[2 * i] = to[2 * i + 1] = in[from + i];
        });
        return;
      }
      // The format changed after all: the float way.
      r.decoded.resize(static_cast<size_t>(n) * ch);
      floatsOf(r.decoded16.data(), n * ch, r.decoded.data());
    }
    if (ch == 2) {
      // Already stereo: made safe and converted, or made safe on its way into the ring.
      feed(r.decoded.data(), n, false);
      return;
    }
    r.stereo.resize(static_cast<size_t>(n) * 2);
    const float* src = r.decoded.data();
    float* dst = r.stereo.data();
    if (ch == 1) {
      for (long i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = tame(src[i]);
    } else {
      // More than two channels: the first two are left and right.
      for (long i = 0; i < n; ++i) {
        dst[2 * i] = tame(src[static_cast<size_t>(i) * ch]);
        dst[2 * i + 1] = tame(src[static_cast<size_t>(i) * ch + 1]);
      }
    }
    feed(dst, n, true);
  };

  startPart(r.decoder->rate());
  while (!stopReader_.load()) {
    const std::uint32_t wanted = seekWanted_.load(std::memory_order_acquire);
    if (wanted != handled) {
      r.decoder->rewind();
      startPart(r.decoder->rate());
      r.eof = false;
      endAt_.store(-1, std::memory_order_relaxed);
      seekStart_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed);
      seekDone_.store(wanted, std::memory_order_release);
      handled = wanted;
      announce(true);
      continue;
    }
    if (!r.eof && space() >= kStepFrames) {
      step();
      continue;
    }
    std::unique_lock lock(wakeMutex_);
    readerAsleep_.store(true);
    wake_.wait_for(lock, kReaderPollMs, [&] {
      return stopReader_.load() || seekWanted_.load() != handled || (!r.eof && space() >= kStepFrames);
    });
    readerAsleep_.store(false);
  }
}

// ---- Voice: commands (window thread) ----------------------------------------------

qint64 Voice::framesPlayed() const {
  if (seekWanted_.load() != seekMixedSeen_.load()) return 0;  // a rewind not yet heard
  return framesMixed_.load();
}

qint64 Voice::lengthMs() const { return measurement_ && measurement_->ready() ? measurement_->lengthMs() : lengthMs_; }

qint64 Voice::totalFrames() const {
  return measurement_ && measurement_->ready() ? engineFrames(measurement_->parts()) : totalFrames_;
}

qint64 Voice::positionMs() const {
  const qint64 length = lengthMs();
  if (state_.load() == State::Ended) return length;
  return std::min(framesPlayed() * 1000 / AudioEngine::kRate, length);
}

qint64 Voice::buffered() const { return written_.load() - std::max(consumed_.load(), seekStart_.load()); }

// A voice is played a moment after its open (or its rewind), while its reader is still
// reading its first frames. Were the mixer to take it before they are there, the block it
// mixes meanwhile would hold none of it: the item a block late (the silence between two
// items one block longer) with an underrun counted, or a hole. So the mixer starts it at
// the first block whose frames are there, and play() never waits for the reader on the
// window thread: a stalled disk delays that item's start, never the window.
void Voice::play() {
  if (slot_ < 0) return;
  const State s = state_.load();
  if (s == State::Playing) return;
  if (s == State::Ended) {
    seekWanted_.fetch_add(1);
    endNotice_ = false;
    wakeReader();
  }
  starting_.store(true);  // before the state: a mixer that sees it playing sees this
  state_ = State::Playing;
}

bool Voice::firstFramesReady(qint64 frames) const {
  if (seekDone_.load(std::memory_order_acquire) != seekWanted_.load(std::memory_order_acquire)) return false;
  return endAt_.load(std::memory_order_acquire) >= 0 || buffered() >= frames;
}

void Voice::pause() {
  State playing = State::Playing;
  state_.compare_exchange_strong(playing, State::Paused);
}

void Voice::stop() {
  State s = state_.load();
  while ((s == State::Playing || s == State::Paused) && !state_.compare_exchange_weak(s, State::Stopped)) {
  }
}

void Voice::rewind() {
  if (slot_ < 0) return;
  State s = state_.load();
  seekWanted_.fetch_add(1);
  endNotice_ = false;
  if (s == State::Ended) state_.compare_exchange_strong(s, State::Stopped);
  wakeReader();
}

void Voice::release() { engine_->remove(this); }

// ---- Voice: the mixer's side ---------------------------------------------------

void Voice::followSeek() {
  const std::uint32_t done = seekDone_.load(std::memory_order_acquire);
  if (done == seekMixed_) return;
  consumed_.store(std::max(consumed_.load(std::memory_order_relaxed), seekStart_.load(std::memory_order_relaxed)),
                  std::memory_order_release);
  framesMixed_.store(0);
  seekMixed_ = done;
  seekMixedSeen_.store(done);
}

void Voice::wakeIfRoom() {
  // Woken once per sleep: the flag is taken by whoever wakes it.
  if (!readerAsleep_.load()) return;
  const qint64 room = capacity_ - (written_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_relaxed));
  if (room >= capacity_ / 2 && readerAsleep_.exchange(false)) wakeReader();
}

void Voice::awaitData(int frames) {
  std::optional<std::chrono::steady_clock::time_point> deadline;  // once it waits
  // Once it has to wait, the mixer waits for half a ring rather than one block, so that
  // it sleeps and wakes once for many blocks while a slower reader catches up.
  qint64 goal = -1;
  // Whether the block can be mixed: its frames are there (and, once waiting, the goal),
  // or the file ends before them.
  auto ready = [&] {
    followSeek();
    if (seekWanted_.load() != seekMixed_ || seekDone_.load() != seekMixed_) return false;
    const qint64 end = endAt_.load(std::memory_order_acquire);
    const qint64 w = written_.load(std::memory_order_acquire);
    const qint64 c = consumed_.load(std::memory_order_relaxed);
    if (end >= 0 || (w - c >= frames && w >= goal)) return true;
    if (goal < 0) {
      goal = c + std::max<qint64>(frames, capacity_ / 2);
      awaited_.store(goal);
    }
    return false;
  };
  while (!ready()) {
    const auto now = std::chrono::steady_clock::now();
    if (!deadline) deadline = now + kAwaitLimit;
    if (now > *deadline) break;
    wakeReader();
    std::unique_lock lock(wakeMutex_);
    filled_.wait_for(lock, std::chrono::milliseconds(2), [&] {
      const qint64 goalNow = awaited_.load();
      return endAt_.load() >= 0 || seekDone_.load() != seekMixed_ || (goalNow >= 0 && written_.load() >= goalNow);
    });
  }
  if (goal >= 0) awaited_.store(-1);
}

bool Voice::takeFor(int frames, Take& take) {
  // A rewind the reader has not carried out yet: nothing of the old place plays.
  const bool rewinding = seekWanted_.load(std::memory_order_acquire) != seekMixed_;
  // Loaded in this order, the end and the frame count belong to the place the mixer
  // follows whenever the reader's rewind count still matches it.
  take.end = endAt_.load(std::memory_order_acquire);
  const qint64 w = written_.load(std::memory_order_acquire);
  if (rewinding || seekDone_.load(std::memory_order_acquire) != seekMixed_) {
    underruns_.fetch_add(1, std::memory_order_relaxed);
    engine_->underruns_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  take.from = consumed_.load(std::memory_order_relaxed);
  take.n = std::min<qint64>(w - take.from, frames);
  take.at = take.from % capacity_;
  take.before = std::min(take.n, capacity_ - take.at);  // frames before the ring wraps
  return true;
}

void Voice::tookFrom(const Take& take, int frames) {
  const qint64 c = take.from;
  const qint64 n = take.n;
  consumed_.store(c + n, std::memory_order_release);
  framesMixed_.fetch_add(n, std::memory_order_relaxed);
  if (n == frames) return;
  if (take.end >= 0 && c + n >= take.end) {
    State playing = State::Playing;
    if (state_.compare_exchange_strong(playing, State::Ended)) {
      endNotice_ = true;
      engine_->endsPending_ = true;
    }
    return;
  }
  // The reader is behind (a slow or stalled disk): this voice is silent for the rest
  // of the block, the others play on.
  underruns_.fetch_add(1, std::memory_order_relaxed);
  engine_->underruns_.fetch_add(1, std::memory_order_relaxed);
}

// ---- AudioEngine ----------------------------------------------------------------

AudioEngine::AudioEngine() = default;

AudioEngine& AudioEngine::instance() {
  // Never destroyed: players of windows that outlive main() may still refer to it.
  static AudioEngine* engine = [] {
    auto* e = new AudioEngine();
    platform::atProgramExit([] { AudioEngine::instance().shutdown(); });  // once, however the program ends
    return e;
  }();
  return *engine;
}

void AudioEngine::useManualRendering() {
  shutdown();
  manual_ = true;
  waitForReaders_ = true;
  outputWanted_ = false;
  faultReported_ = false;
  lastFault_.clear();
}

void AudioEngine::useOutput(std::unique_ptr<AudioOutput> output) {
  shutdown();
  manual_ = false;
  waitForReaders_ = false;
  output_ = output ? std::move(output) : makeSdlOutput();
  outputWanted_ = false;
  faultReported_ = false;
  lastFault_.clear();
  if (voiceCount() > 0) ensureOutput();
}

void AudioEngine::shutdown() {
  stopTimer();
  if (endPoll_) endPoll_->stop();
  if (output_ && outputOpen_) output_->close();
  outputOpen_ = false;
  limiter_.reset();
  silentStartMs_ = -1;
  reclaim();
}

std::shared_ptr<Voice> AudioEngine::open(const std::filesystem::path& hostPath, OpenFault* fault, QString* message) {
  OpenResult r = openDecoder(hostPath, Measure::Beside);
  if (!r.decoder) {
    if (fault) *fault = r.fault;
    if (message) *message = r.message;
    return nullptr;
  }
  return open(std::move(r.decoder), fault, message);
}

std::shared_ptr<Voice> AudioEngine::open(std::unique_ptr<Decoder> decoder, OpenFault* fault, QString* message) {
  reclaim();
  int slot = 0;
  while (slot < kMaxVoices && slots_[slot].load() != nullptr) ++slot;
  if (slot == kMaxVoices) {
    if (fault) *fault = OpenFault::Unsupported;
    if (message) *message = QStringLiteral("too many files open at once (%1)").arg(kMaxVoices);
    return nullptr;
  }
  std::shared_ptr<Voice> v(new Voice(this, std::move(decoder)));
  v->startReader();
  v->slot_ = slot;
  voices_.push_back(v);
  slots_[slot].store(v.get());
  if (fault) *fault = OpenFault::None;
  if (!manual_) ensureOutput();
  return v;
}

void AudioEngine::remove(Voice* v) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [v](const auto& p) { return p.get() == v; });
  if (it == voices_.end()) return;
  std::shared_ptr<Voice> keep = *it;
  voices_.erase(it);
  slots_[v->slot_].store(nullptr);
  v->slot_ = -1;
  v->state_ = Voice::State::Stopped;
  v->stopReader_ = true;
  v->wakeReader();
  retired_.emplace_back(std::move(keep), mixes_.load());
  reclaim();
}

void AudioEngine::releaseAll() {
  while (!voices_.empty()) remove(voices_.back().get());
}

// Drops the voices taken off the mixer once neither the mixer nor their reader can
// touch them any more. They are destroyed here, on the window thread.
void AudioEngine::reclaim() {
  const bool idle = !mixing_.load();
  const std::uint64_t done = mixes_.load();
  std::erase_if(retired_, [&](const auto& r) {
    return (idle || done > r.second) && r.first->readerDone_.load(std::memory_order_acquire);
  });
}

void AudioEngine::mix(float* out, int frames) {
  mixing_.store(true);
  const bool wait = waitForReaders_;
  // The playing voices, and those of them that give frames with where those lie.
  Voice* playing[kMaxVoices];
  int playingCount = 0;
  Voice* giving[kMaxVoices];
  Voice::Take takes[kMaxVoices];
  int givingCount = 0;
  for (auto& slot : slots_) {
    Voice* v = slot.load();
    if (!v) continue;
    v->followSeek();
    if (v->state_.load() != Voice::State::Playing) continue;
    if (v->starting_.load()) {
      // Played, not started yet: it starts with this block once its first frames are
      // there (more than the block, so that the next finds frames too); until then it is
      // silent, counts no underrun and its position stays.
      const qint64 needs = std::max<qint64>(frames, kFirstFrames);
      if (wait) v->awaitData(static_cast<int>(needs));
      if (!v->firstFramesReady(needs)) continue;
      v->starting_.store(false);
    } else if (wait) {
      v->awaitData(frames);
    }
    playing[playingCount++] = v;
    if (v->takeFor(frames, takes[givingCount])) giving[givingCount++] = v;
  }
  sum(out, frames, giving, takes, givingCount);
  for (int i = 0; i < givingCount; ++i) giving[i]->tookFrom(takes[i], frames);
  if (wait)
    for (int i = 0; i < playingCount; ++i) playing[i]->wakeIfRoom();
  // Overlapped items may sum past full scale: limited, never clipped.
  limiter_.process(out, frames);
  mixes_.fetch_add(1);
  mixing_.store(false);
}

void AudioEngine::sum(float* out, int frames, Voice* const* voices, const Voice::Take* takes, int count) {
  // The block in stretches where each voice's frames come from one piece of its ring (or
  // it has none left): at most one place where its ring wraps and one where its frames
  // end. Most blocks are one stretch.
  qint64 edges[2 * kMaxVoices + 2];
  int edgeCount = 0;
  edges[edgeCount++] = 0;
  edges[edgeCount++] = frames;
  for (int i = 0; i < count; ++i) {
    edges[edgeCount++] = takes[i].before;
    edges[edgeCount++] = takes[i].n;
  }
  std::sort(edges, edges + edgeCount);
  MixSource sources[kMaxVoices];
  for (int e = 0; e + 1 < edgeCount; ++e) {
    const qint64 from = edges[e];
    const qint64 to = edges[e + 1];
    if (to <= from) continue;
    // The sources of the stretch in the voices' order; the first voice, where it has
    // frames, is written in place of what is there, and where it has none the others
    // are added to silence (as one pass a voice would).
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const Voice::Take& t = takes[i];
      if (t.n <= from) continue;
      const qint64 frame = from < t.before ? t.at + from : from - t.before;
      const Voice& v = *voices[i];
      if (v.pcm16_)
        sources[n++] = MixSource{nullptr, v.ring16_.get() + frame * 2};
      else
        sources[n++] = MixSource{v.ring_.get() + frame * 2, nullptr};
    }
    float* at = out + from * 2;
    const qint64 samples = (to - from) * 2;
    if (count > 0 && takes[0].n > from) {
      sumSources<true>(at, samples, sources, n);
      continue;
    }
    std::fill_n(at, samples, 0.0f);
    if (n > 0) sumSources<false>(at, samples, sources, n);
  }
}

void AudioEngine::render(float* out, int frames) {
  if (!manual_) {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * kChannels, 0.0f);
    return;
  }
  mix(out, frames);
  postEndsIfAny();
}

std::vector<float> AudioEngine::render(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * kChannels);
  render(out.data(), frames);
  return out;
}

// On the window thread: the mixer only raises a flag when a voice ends.
void AudioEngine::postEndsIfAny() {
  if (!endsPending_.exchange(false) || endsPosted_) return;
  endsPosted_ = true;
  QMetaObject::invokeMethod(this, [this] { deliverEnds(); }, Qt::QueuedConnection);
}

void AudioEngine::deliverEnds() {
  endsPosted_ = false;
  std::vector<std::shared_ptr<Voice>> ended;
  for (const auto& v : voices_) {
    if (v->endNotice_.exchange(false)) ended.push_back(v);
  }
  for (const auto& v : ended) {
    if (v->onEnd && v->slot_ >= 0) v->onEnd();
  }
}

// ---- device, faults and the silent clock ---------------------------------------

void AudioEngine::ensureOutput() {
  outputWanted_ = true;
  if (!endPoll_) {
    // The device thread only raises a flag at the end of a voice; the window thread
    // looks for it at real-time pace, whatever the program clock does.
    endPoll_ = new QTimer(this);
    endPoll_->setInterval(kEndPollMs);
    connect(endPoll_, &QTimer::timeout, this, [this] {
      reclaim();
      postEndsIfAny();
    });
  }
  if (!endPoll_->isActive()) endPoll_->start();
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
  reclaim();
  tickClock();
  postEndsIfAny();
}

void AudioEngine::tickClock() {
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
    scratch_.resize(static_cast<size_t>(kChunk) * kChannels);
    for (qint64 left = todo; left > 0;) {
      const int n = static_cast<int>(std::min<qint64>(left, kChunk));
      mix(scratch_.data(), n);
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
