#include "platform/audio/Decoder.h"

#include "platform/audio/LengthCache.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <optional>
#include <vector>

namespace platform::audio {
namespace {

// ---- MPEG audio frame headers, for detection by content -------------------------

struct MpegHeader {
  int version;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
  int layer;    // 1..3
  int rate;
  int length;   // bytes of the whole frame
};

bool parseMpegHeader(const unsigned char* h, MpegHeader* out) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int version = (h[1] >> 3) & 3;
  const int layerBits = (h[1] >> 1) & 3;
  const int bitrateIndex = (h[2] >> 4) & 15;
  const int rateIndex = (h[2] >> 2) & 3;
  const int padding = (h[2] >> 1) & 1;
  // Reserved values, and free-format frames (bitrate index 0), whose length the
  // header does not give.
  if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  static const int kBitrates[5][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2/2.5 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2/2.5 layer II, III
  };
  static const int kRates[3] = {44100, 48000, 32000};
  const int layer = 4 - layerBits;
  const bool mpeg1 = version == 3;
  const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
  const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  const int bitrate = kBitrates[table][bitrateIndex] * 1000;
  int length = 0;
  if (layer == 1) {
    length = (12 * bitrate / rate + padding) * 4;
  } else if (layer == 2 || mpeg1) {
    length = 144 * bitrate / rate + padding;
  } else {
    length = 72 * bitrate / rate + padding;
  }
  if (length < 4) return false;
  *out = {version, layer, rate, length};
  return true;
}

bool consistent(const MpegHeader& a, const MpegHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

// The encoder's tag frame at the start of a part ("Xing"/"Info" in place of the first
// frame's audio, with the LAME extension giving the encoder delay and padding).
struct EncoderTag {
  bool present = false;
  qint64 frames = -1;  // the frames it states, when it does
  int delay = 0;
  int padding = 0;
};
EncoderTag encoderTag(const unsigned char* frame, size_t size, const MpegHeader& h, int channels) {
  EncoderTag tag;
  const bool mpeg1 = h.version == 3;
  if (h.layer != 3) return tag;
  const size_t sideInfo = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
  size_t at = 4 + sideInfo;
  if (at + 8 > size || (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0)) return tag;
  tag.present = true;
  const quint32 flags = quint32(frame[at + 4]) << 24 | quint32(frame[at + 5]) << 16 | quint32(frame[at + 6]) << 8 | frame[at + 7];
  at += 8;
  if ((flags & 1) && at + 4 <= size)
    tag.frames = qint64(frame[at]) << 24 | qint64(frame[at + 1]) << 16 | qint64(frame[at + 2]) << 8 | frame[at + 3];
  if (flags & 1) at += 4;    // frame count
  if (flags & 2) at += 4;    // byte count
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;    // quality
  // The extension: 9 bytes naming the encoder, then 12 bytes, then delay and padding (12 bits each).
  if (at + 24 <= size && (std::memcmp(frame + at, "LAME", 4) == 0 || std::memcmp(frame + at, "Lavc", 4) == 0 ||
                          std::memcmp(frame + at, "Lavf", 4) == 0)) {
    const unsigned char* p = frame + at + 21;
    tag.delay = p[0] << 4 | p[1] >> 4;
    tag.padding = (p[1] & 0x0F) << 8 | p[2];
  }
  return tag;
}

// The formats of an MPEG audio file in order, found by walking its frame headers:
// one part unless the format changes mid-file (files joined end to end). Frames
// are counted in samples per channel; damage between frames is passed over.
// A part as the walk finds it: all its frames, the samples of one frame and the encoder
// tag its first frame may be.
struct MpegPart {
  int rate;
  int channels;
  qint64 samples;  // every frame's, the tag frame's included
  int frameSamples;
  EncoderTag tag;
};
std::vector<MpegPart> mpegParts(int fd) {
  struct Run {
    int rate;
    int channels;
    qint64 samples;
    int count;
    off_t end;  // file offset just past its last frame
    int frameSamples;
    EncoderTag tag;  // of its first frame
  };
  std::vector<Run> runs;
  std::vector<MpegPart> parts;
  std::vector<unsigned char> buf(1 << 20);
  off_t base = 0;      // file offset of buf[0]
  size_t have = 0;     // bytes in buf
  size_t pos = 0;      // walk position in buf
  bool eof = false;
  auto fill = [&](size_t need) {
    // Keeps at least `need` bytes from `pos` in the buffer while the file has them.
    if (pos + need <= have || eof) return pos + need <= have;
    std::memmove(buf.data(), buf.data() + pos, have - pos);
    base += static_cast<off_t>(pos);
    have -= pos;
    pos = 0;
    while (have < buf.size()) {
      const ssize_t n = ::pread(fd, buf.data() + have, buf.size() - have, base + static_cast<off_t>(have));
      if (n <= 0) {
        eof = true;
        break;
      }
      have += static_cast<size_t>(n);
    }
    return pos + need <= have;
  };
  if (fill(10)) {
    const size_t skip = id3v2Length(buf.data(), have);
    if (skip > 0 && fill(std::min(skip, buf.size() / 2))) pos = std::min(skip, have);
  }
  while (fill(4)) {
    MpegHeader h{};
    if (!parseMpegHeader(buf.data() + pos, &h)) {
      ++pos;
      continue;
    }
    // A frame counts when the next one follows it (or the file ends there).
    MpegHeader next{};
    // fill() may move the window of the file that buf holds: the frame's end is taken after it.
    const bool nextInBuffer = fill(static_cast<size_t>(h.length) + 4);
    const size_t end = pos + static_cast<size_t>(h.length);
    if (nextInBuffer && !parseMpegHeader(buf.data() + end, &next) &&
        std::memcmp(buf.data() + end, "TAG", 3) != 0) {
      ++pos;
      continue;
    }
    const int channels = (buf[pos + 3] >> 6) == 3 ? 1 : 2;
    const int samples = h.layer == 1 ? 384 : (h.layer == 2 || h.version == 3) ? 1152 : 576;
    const bool follows = !runs.empty() && runs.back().end == base + static_cast<off_t>(pos);
    if (!follows || runs.back().rate != h.rate || runs.back().channels != channels) {
      runs.push_back({h.rate, channels, 0, 0, 0, samples, encoderTag(buf.data() + pos, std::min(have - pos, static_cast<size_t>(h.length)), h, channels)});
    }
    runs.back().samples += samples;
    ++runs.back().count;
    runs.back().end = base + static_cast<off_t>(end);
    pos = std::min(end, have);
  }
  // A format that holds for only a few frames is damage that happens to look like
  // frames, not a new part.
  constexpr int kMinPartFrames = 8;
  for (const Run& r : runs) {
    const bool same = !parts.empty() && parts.back().rate == r.rate && parts.back().channels == r.channels;
    if (same) {
      parts.back().samples += r.samples;
    } else if (r.count >= kMinPartFrames) {
      parts.push_back({r.rate, r.channels, r.samples, r.frameSamples, r.tag});
    }
  }
  return parts;
}

// What the first frames of an MP3 say of its length, without a scan.
struct StatedLength {
  bool tagged = false;  // a Xing or Info frame states the frame count: the library's length is exact
  qint64 samples = 0;   // otherwise: from a VBRI frame, or estimated from the frames' mean size
};
// `data` holds the file's first bytes from where its audio starts; `audioBytes` is the size of
// the audio (the file less its tags).
StatedLength statedLength(const unsigned char* data, size_t size, qint64 audioBytes) {
  StatedLength stated;
  MpegHeader h{};
  MpegHeader next{};
  size_t first = 0;
  while (first + 4 <= size) {
    if (parseMpegHeader(data + first, &h)) {
      const size_t q = first + static_cast<size_t>(h.length);
      if (q + 4 > size || (parseMpegHeader(data + q, &next) && consistent(h, next))) break;
    }
    ++first;
  }
  if (first + 4 > size) return stated;
  const int channels = (data[first + 3] >> 6) == 3 ? 1 : 2;
  const int frameSamples = h.layer == 1 ? 384 : (h.layer == 2 || h.version == 3) ? 1152 : 576;
  const size_t frameBytes = std::min(size - first, static_cast<size_t>(h.length));
  if (encoderTag(data + first, frameBytes, h, channels).frames > 0) {
    stated.tagged = true;
    return stated;
  }
  // The encoder's VBRI frame (32 bytes after the header): version, delay, quality, bytes, frames.
  constexpr size_t kVbri = 4 + 32;
  if (frameBytes >= kVbri + 18 && std::memcmp(data + first + kVbri, "VBRI", 4) == 0) {
    const unsigned char* f = data + first + kVbri + 14;
    const qint64 frames = qint64(f[0]) << 24 | qint64(f[1]) << 16 | qint64(f[2]) << 8 | f[3];
    if (frames > 0) {
      stated.samples = (frames + 1) * frameSamples;  // the VBRI frame decodes as one more
      return stated;
    }
  }
  // The mean size of the frames at hand, over the rest of the audio.
  qint64 bytes = 0;
  qint64 count = 0;
  for (size_t at = first; at + 4 <= size && parseMpegHeader(data + at, &next) && consistent(h, next); at += next.length) {
    bytes += next.length;
    ++count;
  }
  if (count == 0) return stated;
  const qint64 audio = std::max<qint64>(audioBytes - static_cast<qint64>(first), 0);
  stated.samples = std::max<qint64>((audio * count + bytes / 2) / bytes, 1) * frameSamples;
  return stated;
}

// ---- libsndfile -----------------------------------------------------------------

// A read-only view of a file descriptor in which a few 32-bit header fields read
// otherwise: lets libsndfile read a WAV whose crashed writer left its sizes at 0.
struct PatchedFile {
  int fd = -1;
  sf_count_t size = 0;
  sf_count_t pos = 0;
  std::vector<std::pair<sf_count_t, std::array<unsigned char, 4>>> patches;

  void patch(sf_count_t offset, quint32 value) {
    patches.push_back({offset, {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)}});
  }

  static SF_VIRTUAL_IO io() {
    SF_VIRTUAL_IO v{};
    v.get_filelen = [](void* u) { return static_cast<PatchedFile*>(u)->size; };
    v.seek = [](sf_count_t offset, int whence, void* u) {
      auto* f = static_cast<PatchedFile*>(u);
      const sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
      if (base + offset >= 0) f->pos = base + offset;
      return f->pos;
    };
    v.read = [](void* ptr, sf_count_t count, void* u) -> sf_count_t {
      auto* f = static_cast<PatchedFile*>(u);
      const ssize_t n = ::pread(f->fd, ptr, static_cast<size_t>(count), f->pos);
      if (n <= 0) return 0;
      auto* bytes = static_cast<unsigned char*>(ptr);
      for (const auto& [at, value] : f->patches)
        for (sf_count_t i = 0; i < 4; ++i)
          if (at + i >= f->pos && at + i < f->pos + n) bytes[at + i - f->pos] = value[static_cast<size_t>(i)];
      f->pos += n;
      return n;
    };
    v.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    v.tell = [](void* u) { return static_cast<PatchedFile*>(u)->pos; };
    return v;
  }
};

quint32 le32(const unsigned char* p) {
  return static_cast<quint32>(p[0]) | static_cast<quint32>(p[1]) << 8 | static_cast<quint32>(p[2]) << 16 |
         static_cast<quint32>(p[3]) << 24;
}

// A RIFF WAVE whose data chunk says 0 bytes while bytes follow it: the view that
// gives the RIFF and data chunks the sizes the file really has, else nullptr.
std::unique_ptr<PatchedFile> unsizedWave(const std::vector<unsigned char>& head, int fd, sf_count_t fileSize) {
  if (head.size() < 20 || std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return nullptr;
  size_t at = 12;
  while (at + 8 <= head.size()) {
    const quint32 length = le32(head.data() + at + 4);
    if (std::memcmp(head.data() + at, "data", 4) == 0) {
      const sf_count_t start = static_cast<sf_count_t>(at) + 8;
      if (length != 0 || fileSize <= start) return nullptr;
      auto view = std::make_unique<PatchedFile>();
      view->fd = fd;
      view->size = fileSize;
      view->patch(4, static_cast<quint32>(std::min<sf_count_t>(fileSize - 8, 0xFFFFFFFFLL)));
      view->patch(static_cast<sf_count_t>(at) + 4, static_cast<quint32>(std::min<sf_count_t>(fileSize - start, 0xFFFFFFFFLL)));
      return view;
    }
    at += 8 + static_cast<size_t>(length) + (length & 1);
  }
  return nullptr;
}

class SndfileDecoder : public Decoder {
 public:
  SndfileDecoder(SNDFILE* sf, const SF_INFO& info, std::unique_ptr<PatchedFile> view = nullptr)
      : sf_(sf), view_(std::move(view)), pcm16_((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
    rate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
  }
  ~SndfileDecoder() override { sf_close(sf_); }
  long read(float* out, long frames) override {
    const sf_count_t n = sf_readf_float(sf_, out, frames);
    return n > 0 ? static_cast<long>(n) : 0;
  }
  bool hasPcm16() const override { return pcm16_; }
  long read16(std::int16_t* out, long frames) override {
    const sf_count_t n = sf_readf_short(sf_, out, frames);
    return n > 0 ? static_cast<long>(n) : 0;
  }
  bool rewind() override { return sf_seek(sf_, 0, SEEK_SET) == 0; }
  const char* kind() const override { return "sndfile"; }

 private:
  SNDFILE* sf_;
  std::unique_ptr<PatchedFile> view_;  // outlives sf_, which reads through it
  bool pcm16_;
};

// ---- libmpg123 ------------------------------------------------------------------

std::atomic<long> g_scans{0};

// The samples a decoder holds back at the start of a layer III stream.
constexpr int kDecoderDelay = 529;

// Of each part of a joined file: the frames to leave out at its start, then the frames to play.
struct Trim {
  qint64 skip = 0;
  qint64 keep = 0;
};

// What the measuring thread found: the exact parts and, for a file of several, how each
// is trimmed (empty: the file is one part, trimmed by the library).
struct Mp3Measurement : LengthMeasurement {
  qint64 frames = 0;
  std::vector<Trim> trims;
  bool measured = false;  // false: the file could not be measured; the stated length stands
  void done(std::vector<Decoder::Part> parts) { finish(std::move(parts)); }
};

// Runs the measurements of MP3s opened with Measure::Beside: newest first (the item just
// started is the one on air), on up to two threads that live as long as the program.
class MeasuringThreads {
 public:
  static MeasuringThreads& instance() {
    static auto* threads = new MeasuringThreads();  // never destroyed: a scan may be running at exit
    return *threads;
  }
  void add(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    ++unfinished_;
    jobs_.push_front(std::move(job));
    if (idle_ == 0 && running_ < kThreads) {
      ++running_;
      std::thread([this] { loop(); }).detach();
    }
    wake_.notify_one();
  }
  // Both return at once, touching no lock, when there is nothing to do (the usual case).
  void hold(bool held) {
    if (held_.load() == held) return;
    std::lock_guard lock(mutex_);
    held_ = held;
    wake_.notify_all();
  }
  void settle() {
    if (unfinished_.load() == 0) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_.load() == 0; });
  }

 private:
  static constexpr int kThreads = 2;
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return !held_ && !jobs_.empty(); });
      --idle_;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
      if (--unfinished_ == 0) done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<int> unfinished_{0};
  int running_ = 0;
  int idle_ = 0;
  std::atomic<bool> held_{false};
};

void initMpg123() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

class Mpg123Decoder : public Decoder {
 public:
  explicit Mpg123Decoder(mpg123_handle* mh) : mh_(mh) {}
  ~Mpg123Decoder() override {
    mpg123_close(mh_);
    mpg123_delete(mh_);
  }

  // Opens and reads the format; the exact length comes from the length cache when it
  // knows this version of the file, else from a scan of every frame header (which also
  // builds the seek index), which is then remembered. With `beside` (the first bytes of
  // the audio given), a file the cache does not know is measured on a measuring thread
  // instead, and opens with its stated length.
  static std::unique_ptr<Mpg123Decoder> open(int fd, const std::optional<FileVersion>& version, QString* why,
                                             const std::vector<unsigned char>* beside = nullptr,
                                             qint64 audioBytes = 0) {
    initMpg123();
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
      *why = QString::fromUtf8(mpg123_plain_strerror(err));
      return nullptr;
    }
    auto dec = std::make_unique<Mpg123Decoder>(mh);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Look past damaged stretches of a real file for the next frame, but not for ever:
    // an unlimited search reads a file of junk to its end, a frame at a time.
    mpg123_param(mh, MPG123_RESYNC_LIMIT, kMp3ResyncLimit, 0.0);
    // Float output when the library offers it; 16-bit otherwise.
    const int* encodings = nullptr;
    size_t encodingCount = 0;
    mpg123_encodings(&encodings, &encodingCount);
    dec->float_ = std::find(encodings, encodings + encodingCount, MPG123_ENC_FLOAT_32) != encodings + encodingCount;
    const int encoding = dec->float_ ? MPG123_ENC_FLOAT_32 : MPG123_ENC_SIGNED_16;
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, encoding);

    const QString damaged = QStringLiteral("the file is damaged: it holds no MPEG audio that can be read");
    std::optional<MeasuredLength> known;
    if (version) known = LengthCache::instance().find(*version);
    if (known && known->kind != "mpg123") known.reset();
    if (!known && beside) return openBeside(std::move(dec), fd, version, *beside, audioBytes, why);
    // Files joined end to end: the library trims only the first file's encoder delay and
    // padding, and plays the tag frame and the delay of every later one. Each part is
    // trimmed here instead, as it would be on its own.
    std::vector<MpegPart> layout;
    if (!known) layout = mpegParts(fd);
    if (layout.size() > 1) mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    if (mpg123_open_fd(mh, fd) != MPG123_OK) {
      *why = damaged;
      return nullptr;
    }
    if (!known) {
      g_scans.fetch_add(1, std::memory_order_relaxed);
      if (mpg123_scan(mh) != MPG123_OK) {
        *why = damaged;
        return nullptr;
      }
    }
    long rate = 0;
    int channels = 0;
    int enc = 0;
    if (mpg123_getformat(mh, &rate, &channels, &enc) != MPG123_OK || rate <= 0 || channels <= 0) {
      *why = damaged;
      return nullptr;
    }
    if (known && (known->rate != rate || known->channels != channels)) {
      // Not what was remembered after all: measure it.
      g_scans.fetch_add(1, std::memory_order_relaxed);
      known.reset();
      if (mpg123_scan(mh) != MPG123_OK) {
        *why = damaged;
        return nullptr;
      }
    }
    const qint64 length = known ? known->frames : static_cast<qint64>(mpg123_length(mh));
    if (length <= 0) {
      *why = damaged;
      return nullptr;
    }
    dec->rate_ = static_cast<int>(rate);
    dec->channels_ = channels;
    dec->frames_ = length;
    if (layout.size() > 1) {
      // The cache keeps one format per file: a file of several is measured at each open.
      dec->frames_ = 0;
      for (size_t i = 0; i < layout.size(); ++i) {
        const MpegPart& m = layout[i];
        Trim t;
        qint64 frames = m.samples;
        if (m.tag.present) {
          frames -= m.frameSamples;
          // The library passes over the tag frame at the start of the stream only.
          if (i > 0) t.skip += m.frameSamples;
        }
        if (m.tag.delay > 0 || m.tag.padding > 0) {
          frames -= m.tag.delay + m.tag.padding;
          t.skip += m.tag.delay + kDecoderDelay;
        }
        t.keep = std::max<qint64>(frames, 0);
        dec->trims_.push_back(t);
        dec->parts_.push_back({m.rate, m.channels, t.keep});
        dec->frames_ += t.keep;
      }
      dec->startPart(0);
    } else if (!known && version) {
      LengthCache::instance().remember(*version, {length, dec->rate_, channels, "mpg123"});
    }
    return dec;
  }

  long read(float* out, long frames) override {
    if (!measurement_ || taken_) return readTrimmed(out, frames);
    // `out` holds `frames` frames of the format this call starts in.
    const int channels = channels_;
    const auto room = [&] { return frames * channels / std::max(channels_, 1); };
    if (measurement_->ready()) take();
    const long n = readTrimmed(out, room());
    if (taken_) return n;
    if (n > 0) {
      produced_ += n;
      return n;
    }
    // The end as the first frames told it, or a change of format: the file may be several
    // joined end to end, which only the measurement tells.
    measurement_->wait();
    take();
    if (!restarted_ && !stalled_) return 0;
    stalled_ = false;
    restarted_ = false;
    return readTrimmed(out, room());
  }

  bool lengthExact() override {
    if (measurement_ && !taken_ && measurement_->ready()) take();
    return !measurement_ || taken_;
  }
  void waitForExactLength() override {
    if (!measurement_ || taken_) return;
    measurement_->wait();
    take();
  }
  std::shared_ptr<const LengthMeasurement> measurement() const override { return measurement_; }

  long readTrimmed(float* out, long frames) {
    if (trims_.empty()) return readFrames(out, frames);
    for (;;) {
      const long n = readFrames(out, frames);
      if (partChanged_) {
        partChanged_ = false;
        startPart(part_ + 1);
      }
      if (n <= 0) return n;
      // What the encoder put before and after the part's own sound is left out.
      const long skipped = static_cast<long>(std::min<qint64>(n, skip_));
      const long kept = static_cast<long>(std::min<qint64>(n - skipped, keep_));
      skip_ -= skipped;
      keep_ -= kept;
      if (kept > 0) {
        if (skipped > 0)
          std::memmove(out, out + static_cast<size_t>(skipped) * channels_, static_cast<size_t>(kept) * channels_ * sizeof(float));
        return kept;
      }
    }
  }

  // The frames as the library gives them.
  long readFrames(float* out, long frames) {
    if (ended_ || stalled_) return 0;
    if (pendingRate_ > 0) {
      // The format change met at the end of the last read takes effect now.
      rate_ = pendingRate_;
      channels_ = pendingChannels_;
      pendingRate_ = 0;
      partChanged_ = true;
    }
    const size_t sampleBytes = float_ ? sizeof(float) : sizeof(short);
    // `out` holds this many samples whatever the channel count turns out to be.
    const size_t capacity = static_cast<size_t>(frames) * channels_;
    unsigned char* target = reinterpret_cast<unsigned char*>(out);
    if (!float_) {
      shorts_.resize(capacity);
      target = reinterpret_cast<unsigned char*>(shorts_.data());
    }
    size_t wanted = capacity / channels_ * channels_ * sampleBytes;
    size_t doneBytes = 0;
    int idle = 0;
    while (doneBytes < wanted) {
      size_t done = 0;
      const int r = mpg123_read(mh_, target + doneBytes, wanted - doneBytes, &done);
      doneBytes += done;
      if (r == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int enc = 0;
        if (mpg123_getformat(mh_, &rate, &channels, &enc) != MPG123_OK || rate <= 0 || channels <= 0) {
          ended_ = true;
          break;
        }
        if (rate == rate_ && channels == channels_) continue;
        if (measurement_ && !taken_) {
          // Not measured yet: whether this is a new part or damage waits for the measurement.
          stalled_ = true;
          break;
        }
        // Only a file measured as several parts changes format: elsewhere it is damage
        // that happens to look like a frame, played in the file's own format.
        if (parts_.size() < 2) continue;
        if (doneBytes > 0) {
          // Files joined end to end: what was read so far is of the old format; the
          // caller learns the new one with the next read.
          pendingRate_ = static_cast<int>(rate);
          pendingChannels_ = channels;
          break;
        }
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        partChanged_ = true;
        wanted = capacity / channels_ * channels_ * sampleBytes;
        idle = 0;
        continue;
      }
      if (r == MPG123_OK && done > 0) {
        idle = 0;
        continue;
      }
      if (r == MPG123_OK && ++idle < 4) continue;
      if (r != MPG123_OK) ended_ = true;  // MPG123_DONE, or a fault that ends the file
      break;
    }
    const long total = static_cast<long>(doneBytes / (sampleBytes * channels_));
    if (!float_) {
      for (long i = 0; i < total * channels_; ++i) out[i] = shorts_[i] / 32768.0f;
    }
    return total;
  }

  bool rewind() override {
    ended_ = false;
    stalled_ = false;
    produced_ = 0;
    pendingRate_ = 0;
    partChanged_ = false;
    const Part first = parts().front();
    rate_ = first.rate;
    channels_ = first.channels;
    if (!trims_.empty()) startPart(0);
    return mpg123_seek(mh_, 0, SEEK_SET) >= 0;
  }
  const char* kind() const override { return "mpg123"; }

 private:
  // Opens with the stated length; the measuring thread scans a second view of the file.
  static std::unique_ptr<Mpg123Decoder> openBeside(std::unique_ptr<Mpg123Decoder> dec, int fd,
                                                   const std::optional<FileVersion>& version,
                                                   const std::vector<unsigned char>& head, qint64 audioBytes,
                                                   QString* why) {
    // A description of its own (its own offset), of this very file even if it is renamed.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    mpg123_handle* mh = dec->mh_;
    long rate = 0;
    int channels = 0;
    int enc = 0;
    if (own < 0 || mpg123_open_fd(mh, fd) != MPG123_OK || mpg123_getformat(mh, &rate, &channels, &enc) != MPG123_OK ||
        rate <= 0 || channels <= 0) {
      if (own >= 0) ::close(own);
      // Measured here, as without `beside`: the scan tells a damaged file.
      if (::lseek(fd, 0, SEEK_SET) != 0) return nullptr;
      return open(fd, version, why);
    }
    const StatedLength stated = statedLength(head.data(), head.size(), audioBytes);
    const qint64 length = stated.tagged ? static_cast<qint64>(mpg123_length(mh)) : stated.samples;
    dec->rate_ = static_cast<int>(rate);
    dec->channels_ = channels;
    dec->frames_ = std::max<qint64>(length, 1);
    dec->fd_ = fd;
    dec->tagged_ = stated.tagged;
    auto m = std::make_shared<Mp3Measurement>();
    dec->measurement_ = m;
    const std::vector<Part> statedParts = dec->parts();
    MeasuringThreads::instance().add([m, own, version, statedParts] {
      QString ignored;
      std::unique_ptr<Mpg123Decoder> exact = open(own, version, &ignored);
      if (exact) {
        m->frames = exact->frames_;
        m->trims = exact->trims_;
        m->measured = true;
        m->done(exact->parts());
      } else {
        m->done(statedParts);
      }
      exact.reset();
      ::close(own);
    });
    return dec;
  }

  // Takes the measurement (on the decoder's own thread). A file of several parts is opened
  // again as such, and one whose tag frame told a length other than its real one (damage,
  // frames added) is opened again and scanned, as the library trims such a file otherwise
  // once it has scanned it; either is read on from the same frame.
  void take() {
    taken_ = true;
    if (!measurement_->measured) return;
    const bool misstated = tagged_ && frames_ != measurement_->frames;
    frames_ = measurement_->frames;
    const bool joined = measurement_->trims.size() >= 2;
    if (!joined && !misstated) return;
    if (joined) {
      parts_ = measurement_->parts();
      trims_ = measurement_->trims;
      mpg123_param(mh_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    }
    restarted_ = true;
    stalled_ = false;
    ended_ = false;
    pendingRate_ = 0;
    partChanged_ = false;
    const Part first = parts().front();
    rate_ = first.rate;
    channels_ = first.channels;
    if (joined) startPart(0);
    if (::lseek(fd_, 0, SEEK_SET) != 0 || mpg123_open_fd(mh_, fd_) != MPG123_OK ||
        (!joined && mpg123_scan(mh_) != MPG123_OK)) {
      ended_ = true;
      return;
    }
    std::vector<float> scratch(4096 * 2);
    for (qint64 left = produced_; left > 0;) {
      const long n = readTrimmed(scratch.data(), static_cast<long>(std::min<qint64>(left, 4096)));
      if (n <= 0) break;
      left -= n;
    }
  }

  void startPart(size_t index) {
    part_ = std::min(index, trims_.size() - 1);
    // A part the walk did not see (damage that looks like a new format) plays untrimmed.
    const bool known = index < trims_.size();
    skip_ = known ? trims_[part_].skip : 0;
    keep_ = known ? trims_[part_].keep : std::numeric_limits<qint64>::max();
  }

  mpg123_handle* mh_;
  int fd_ = -1;
  // Opened with Measure::Beside: the measurement, whether it was taken, the frames read
  // before it was, and a change of format met before it (stalled_: nothing is read until
  // it is taken).
  std::shared_ptr<Mp3Measurement> measurement_;
  bool taken_ = false;
  bool tagged_ = false;  // the length at open was the one its tag frame states
  bool restarted_ = false;
  bool stalled_ = false;
  qint64 produced_ = 0;
  std::vector<Trim> trims_;  // empty: a file of one part, trimmed by the library
  size_t part_ = 0;
  qint64 skip_ = 0;
  qint64 keep_ = 0;
  bool partChanged_ = false;
  bool float_ = true;
  bool ended_ = false;
  int pendingRate_ = 0;  // a format change met mid-read, applied at the next read
  int pendingChannels_ = 0;
  std::vector<short> shorts_;
};

// Keeps the file descriptor open for the life of the decoder (libsndfile and
// mpg123 are given the descriptor without ownership).
class OwningDecoder : public Decoder {
 public:
  OwningDecoder(std::unique_ptr<Decoder> inner, int fd) : inner_(std::move(inner)), fd_(fd) {
    follow();
    frames_ = inner_->frames();
    parts_ = inner_->parts();
    settled_ = inner_->lengthExact();
  }
  ~OwningDecoder() override {
    inner_.reset();
    ::close(fd_);
  }
  long read(float* out, long frames) override {
    const long n = inner_->read(out, frames);
    follow();
    return n;
  }
  bool lengthExact() override {
    if (!settled_ && inner_->lengthExact()) {
      settled_ = true;
      follow();  // a file opened again as several parts starts over in its first format
      frames_ = inner_->frames();
      parts_ = inner_->parts();
    }
    return settled_;
  }
  void waitForExactLength() override {
    inner_->waitForExactLength();
    lengthExact();
  }
  std::shared_ptr<const LengthMeasurement> measurement() const override { return inner_->measurement(); }
  bool hasPcm16() const override { return inner_->hasPcm16(); }
  long read16(std::int16_t* out, long frames) override { return inner_->read16(out, frames); }
  bool rewind() override {
    const bool ok = inner_->rewind();
    follow();
    return ok;
  }
  const char* kind() const override { return inner_->kind(); }

 private:
  void follow() {
    rate_ = inner_->rate();
    channels_ = inner_->channels();
  }
  std::unique_ptr<Decoder> inner_;
  int fd_;
  bool settled_ = false;
};

OpenResult fail(OpenFault fault, const QString& message) {
  OpenResult r;
  r.fault = fault;
  r.message = message;
  return r;
}

}  // namespace

size_t id3v2Length(const unsigned char* data, size_t size) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0 || data[3] == 0xFF || data[4] == 0xFF) return 0;
  if ((data[6] | data[7] | data[8] | data[9]) & 0x80) return 0;
  const size_t body = static_cast<size_t>(data[6]) << 21 | static_cast<size_t>(data[7]) << 14 |
                      static_cast<size_t>(data[8]) << 7 | static_cast<size_t>(data[9]);
  const bool footer = (data[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

long mpg123Scans() { return g_scans.load(std::memory_order_relaxed); }

qint64 lengthMsOf(const std::vector<Decoder::Part>& parts) {
  double ms = 0;
  for (const Decoder::Part& p : parts) ms += p.rate > 0 ? p.frames * 1000.0 / p.rate : 0;
  return static_cast<qint64>(ms);
}

qint64 Decoder::lengthMs() const { return lengthMsOf(parts()); }

void LengthMeasurement::wait() const {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return ready(); });
}

void LengthMeasurement::finish(std::vector<Decoder::Part> parts) {
  std::lock_guard lock(mutex_);
  parts_ = std::move(parts);
  ready_.store(true, std::memory_order_release);
  done_.notify_all();
}

void LengthMeasurement::hold(bool held) { MeasuringThreads::instance().hold(held); }

void LengthMeasurement::settle() { MeasuringThreads::instance().settle(); }

bool looksLikeMpegAudio(const unsigned char* data, size_t size) {
  // An ID3 tag says nothing of what follows it (AAC, FLAC and WAV files carry them
  // too): the frames behind it are what count.
  for (size_t tag = id3v2Length(data, size); tag > 0; tag = id3v2Length(data, size)) {
    if (tag >= size) return false;
    data += tag;
    size -= tag;
  }
  MpegHeader first{};
  MpegHeader next{};
  // A valid header at the very start, or two consecutive frames further in (some
  // files carry a little junk before the first frame).
  if (size >= 4 && parseMpegHeader(data, &first)) {
    if (static_cast<size_t>(first.length) + 4 > size) return true;
    if (parseMpegHeader(data + first.length, &next) && consistent(first, next)) return true;
  }
  for (size_t p = 0; p + 4 <= size; ++p) {
    if (!parseMpegHeader(data + p, &first)) continue;
    const size_t q = p + first.length;
    if (q + 4 > size) break;
    if (!parseMpegHeader(data + q, &next) || !consistent(first, next)) continue;
    const size_t r = q + next.length;
    MpegHeader third{};
    if (r + 4 > size || (parseMpegHeader(data + r, &third) && consistent(next, third))) return true;
  }
  return false;
}

OpenResult openDecoder(const std::filesystem::path& path, Measure measure) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return fail(OpenFault::NotFound, QStringLiteral("file not found"));
    return fail(OpenFault::Unreadable, QString::fromLocal8Bit(std::strerror(e)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(OpenFault::Unreadable, QStringLiteral("not a file"));
  }
  if (st.st_size == 0) {
    ::close(fd);
    return fail(OpenFault::Unsupported, QStringLiteral("empty file"));
  }

  auto readAt = [fd](off_t offset, std::vector<unsigned char>& into) {
    into.resize(64 * 1024);
    const ssize_t got = ::pread(fd, into.data(), into.size(), offset);
    into.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return got >= 0;
  };
  std::vector<unsigned char> head;
  if (!readAt(0, head)) {
    const int e = errno;
    ::close(fd);
    return fail(OpenFault::Unreadable, QString::fromLocal8Bit(std::strerror(e)));
  }
  // ID3v2 tags (with pictures, often larger than the bytes read) are passed over: the
  // frames behind them decide.
  off_t audioStart = 0;
  std::vector<unsigned char> atAudio;
  for (int tags = 0; tags < 16; ++tags) {
    unsigned char header[10];
    if (::pread(fd, header, sizeof header, audioStart) != static_cast<ssize_t>(sizeof header)) break;
    const size_t tag = id3v2Length(header, sizeof header);
    if (tag == 0) break;
    audioStart += static_cast<off_t>(tag);
  }
  if (audioStart > 0 && !readAt(audioStart, atAudio)) atAudio.clear();
  const std::vector<unsigned char>& audio = audioStart > 0 ? atAudio : head;
  const QString damaged = QStringLiteral("the file is damaged or is not a sound file");

  QString why;
  auto tryMpeg = [&]() -> std::unique_ptr<Decoder> {
    if (::lseek(fd, 0, SEEK_SET) != 0) return nullptr;
    if (measure == Measure::Now) return Mpg123Decoder::open(fd, LengthCache::versionOf(fd, path), &why);
    // The audio's size for an estimate: the file less its ID3 tags (an ID3v1 tag is the last 128 bytes).
    qint64 audioBytes = static_cast<qint64>(st.st_size) - audioStart;
    char tail[3] = {};
    if (st.st_size >= 128 && ::pread(fd, tail, 3, st.st_size - 128) == 3 && std::memcmp(tail, "TAG", 3) == 0)
      audioBytes -= 128;
    return Mpg123Decoder::open(fd, LengthCache::versionOf(fd, path), &why, &audio, audioBytes);
  };

  std::unique_ptr<Decoder> dec;
  if (looksLikeMpegAudio(audio.data(), audio.size())) {
    dec = tryMpeg();
  } else if (audioStart > 0) {
    why = QStringLiteral("the file is damaged: an ID3 tag with no MPEG audio behind it");
  } else {
    SF_INFO info{};
    std::unique_ptr<PatchedFile> view = unsizedWave(head, fd, st.st_size);
    SF_VIRTUAL_IO io = PatchedFile::io();
    SNDFILE* sf = view ? sf_open_virtual(&io, SFM_READ, &info, view.get()) : sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (sf && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
      // A bare MPEG stream that the sniffing missed: libsndfile would estimate its
      // length from the size, so it goes to mpg123, which scans it.
      sf_close(sf);
      dec = tryMpeg();
    } else if (sf && (info.samplerate < kMinRate || info.channels <= 0 ||
                      info.frames / std::max(info.samplerate, 1) > kMaxSeconds)) {
      why = QStringLiteral("the file is damaged: its header gives %1 Hz and %2 frames")
                .arg(info.samplerate)
                .arg(static_cast<qint64>(info.frames));
      sf_close(sf);
    } else if (sf && info.frames > 0) {
      dec = std::make_unique<SndfileDecoder>(sf, info, std::move(view));
    } else if (sf) {
      why = QStringLiteral("no sound in the file");
      sf_close(sf);
    } else {
      // libsndfile's own texts name the wrong fault for a damaged file ("File does not
      // exist or is not a regular file" for an MP3 whose frames it could not follow).
      why = damaged;
    }
  }
  if (!dec) {
    ::close(fd);
    return fail(OpenFault::Unsupported, why.isEmpty() ? damaged : why);
  }
  OpenResult r;
  r.decoder = std::make_unique<OwningDecoder>(std::move(dec), fd);
  return r;
}

}  // namespace platform::audio
