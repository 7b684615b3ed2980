// MPEG audio decoded through libmpg123: exact lengths (scanned now, remembered, or measured
// beside the player), and files joined end to end trimmed part by part.
#include "platform/audio/DecoderInternal.h"
#include "platform/audio/LengthCache.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::audio {

namespace {

std::atomic<long> g_scans{0};

// The samples a decoder holds back at the start of a layer III stream.
constexpr int kDecoderDelay = 529;

// Bytes of the largest frame the library decodes: 1152 samples of two channels, as floats.
constexpr size_t kMaxFrameBytes = 1152 * 2 * sizeof(float);

// The file as the library reads it: through a buffer of our own, so that its many small
// reads (each frame's header, then its body, or a byte at a time through damage) cost no
// system call each. Read with pread: the descriptor's own offset is left alone.
class BufferedFile {
 public:
  void reset(int fd) {
    fd_ = fd;
    start_ = 0;
    at_ = 0;
    fill_ = 0;
  }

  static mpg123_ssize_t read(void* self, void* out, size_t n) {
    auto& f = *static_cast<BufferedFile*>(self);
    auto* to = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < n) {
      if (f.at_ < f.fill_) {
        const size_t k = std::min(n - done, f.fill_ - f.at_);
        std::memcpy(to + done, f.buf_.data() + f.at_, k);
        f.at_ += k;
        done += k;
        continue;
      }
      if (f.buf_.empty()) f.buf_.resize(kBufferBytes);
      f.start_ += static_cast<off_t>(f.fill_);
      f.at_ = 0;
      f.fill_ = 0;
      const ssize_t got = ::pread(f.fd_, f.buf_.data(), f.buf_.size(), f.start_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
      if (got == 0) break;
      f.fill_ = static_cast<size_t>(got);
    }
    return static_cast<mpg123_ssize_t>(done);
  }

  static off_t seek(void* self, off_t offset, int whence) {
    auto& f = *static_cast<BufferedFile*>(self);
    off_t base = 0;
    if (whence == SEEK_CUR) {
      base = f.start_ + static_cast<off_t>(f.at_);
    } else if (whence == SEEK_END) {
      struct stat st {};
      if (::fstat(f.fd_, &st) != 0) return -1;
      base = st.st_size;
    } else if (whence != SEEK_SET) {
      errno = EINVAL;
      return -1;
    }
    const off_t to = base + offset;
    if (to < 0) {
      errno = EINVAL;
      return -1;
    }
    if (to >= f.start_ && to <= f.start_ + static_cast<off_t>(f.fill_)) {
      f.at_ = static_cast<size_t>(to - f.start_);  // within what is buffered: kept
    } else {
      f.start_ = to;
      f.at_ = 0;
      f.fill_ = 0;
    }
    return to;
  }

 private:
  static constexpr size_t kBufferBytes = 64 * 1024;
  int fd_ = -1;
  off_t start_ = 0;  // file offset of buf_[0]
  size_t at_ = 0;    // read position in buf_
  size_t fill_ = 0;  // bytes in buf_
  std::vector<unsigned char> buf_;
};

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
    mpg123_replace_reader_handle(mh, BufferedFile::read, BufferedFile::seek, nullptr);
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
    if (!dec->openFile(fd)) {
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
    // `out` holds `frames` frames of the format this call starts in, whatever format the
    // frames it gets turn out to be in.
    const size_t room = static_cast<size_t>(std::max(frames, 0L)) * static_cast<size_t>(channels_);
    if (!measurement_ || taken_) return readTrimmed(out, room);
    if (measurement_->ready()) take();
    const long n = readTrimmed(out, room);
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
    return readTrimmed(out, room);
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

  // Reads into `out`, which holds `room` samples.
  long readTrimmed(float* out, size_t room) {
    if (trims_.empty()) return readFrames(out, room);
    for (;;) {
      const long n = readFrames(out, room);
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

  // The frames as the library gives them. Each frame is decoded straight into `out` (the
  // library's own buffer would cost a copy of every sample); only a frame that does not
  // fit whole goes to `spare_`, and what of it is left over opens the next read. `out`
  // holds `room` samples: a change to more channels may leave fewer frames room.
  long readFrames(float* out, size_t room) {
    if (ended_ || stalled_) return 0;
    if (pendingRate_ > 0) {
      // The format change met at the end of the last read takes effect now.
      rate_ = pendingRate_;
      channels_ = pendingChannels_;
      pendingRate_ = 0;
      partChanged_ = true;
    }
    const size_t sampleBytes = float_ ? sizeof(float) : sizeof(short);
    unsigned char* target = reinterpret_cast<unsigned char*>(out);
    if (!float_) {
      shorts_.resize(room);
      target = reinterpret_cast<unsigned char*>(shorts_.data());
    }
    size_t frameBytes = sampleBytes * channels_;
    size_t wanted = room / channels_ * frameBytes;
    size_t doneBytes = takeLeftover(target, wanted);
    while (doneBytes < wanted) {
      // The library wants room for the largest frame it may give, whatever the format.
      const size_t block = std::max(kMaxFrameBytes, mpg123_outblock(mh_));
      const bool direct = wanted - doneBytes >= block;
      if (!direct && spare_.size() < block) spare_.resize(block);
      unsigned char* into = direct ? target + doneBytes : spare_.data();
      mpg123_replace_buffer(mh_, into, direct ? wanted - doneBytes : spare_.size());
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      const int r = mpg123_decode_frame(mh_, &num, &audio, &bytes);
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
        frameBytes = sampleBytes * channels_;
        wanted = room / channels_ * frameBytes;
        continue;
      }
      if (r != MPG123_OK) {
        ended_ = true;  // MPG123_DONE, or a fault that ends the file
        break;
      }
      if (!direct) {
        leftover_.assign(audio, audio + bytes);
        doneBytes += takeLeftover(target + doneBytes, wanted - doneBytes);
        continue;
      }
      if (audio != into) std::memmove(into, audio, bytes);
      // Whole frames only: damage in another format may give a part of one.
      doneBytes += bytes - bytes % frameBytes;
    }
    // Between reads the library holds no pointer into the caller's memory.
    if (spare_.size() < kMaxFrameBytes) spare_.resize(kMaxFrameBytes);
    mpg123_replace_buffer(mh_, spare_.data(), spare_.size());
    const long total = static_cast<long>(doneBytes / frameBytes);
    if (!float_) {
      for (long i = 0; i < total * channels_; ++i) out[i] = shorts_[i] / 32768.0f;
    }
    return total;
  }

  // Moves up to `room` bytes (whole frames) of the frame decoded last into `to`; what does
  // not fit stays for the next read.
  size_t takeLeftover(unsigned char* to, size_t room) {
    const size_t frameBytes = (float_ ? sizeof(float) : sizeof(short)) * static_cast<size_t>(channels_);
    const size_t left = leftover_.size() - leftoverAt_;
    size_t n = std::min(left, room);
    n -= n % frameBytes;
    if (n > 0) std::memcpy(to, leftover_.data() + leftoverAt_, n);
    leftoverAt_ += n;
    if (left - n < frameBytes) dropLeftover();
    return n;
  }
  void dropLeftover() {
    leftover_.clear();
    leftoverAt_ = 0;
  }

  bool rewind() override {
    ended_ = false;
    stalled_ = false;
    produced_ = 0;
    pendingRate_ = 0;
    partChanged_ = false;
    dropLeftover();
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
    if (own < 0 || !dec->openFile(fd) || mpg123_getformat(mh, &rate, &channels, &enc) != MPG123_OK ||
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
    measureBeside([m, own, version, statedParts] {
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
    if (!openFile(fd_) || (!joined && mpg123_scan(mh_) != MPG123_OK)) {
      ended_ = true;
      return;
    }
    std::vector<float> scratch(4096 * 2);
    for (qint64 left = produced_; left > 0;) {
      const long n = readTrimmed(scratch.data(), static_cast<size_t>(std::min<qint64>(left, 4096) * channels_));
      if (n <= 0) break;
      left -= n;
    }
  }

  // Opens the file from its start for the library.
  bool openFile(int fd) {
    file_.reset(fd);
    dropLeftover();
    return mpg123_open_handle(mh_, &file_) == MPG123_OK;
  }

  void startPart(size_t index) {
    part_ = std::min(index, trims_.size() - 1);
    // A part the walk did not see (damage that looks like a new format) plays untrimmed.
    const bool known = index < trims_.size();
    skip_ = known ? trims_[part_].skip : 0;
    keep_ = known ? trims_[part_].keep : std::numeric_limits<qint64>::max();
  }

  mpg123_handle* mh_;
  BufferedFile file_;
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
  // A frame decoded whole where the caller's room was short: what of it the caller has not
  // taken yet.
  std::vector<unsigned char> leftover_;
  size_t leftoverAt_ = 0;
  std::vector<unsigned char> spare_;  // the library's buffer for such a frame, and between reads
};

}  // namespace

long mpg123Scans() { return g_scans.load(std::memory_order_relaxed); }

namespace detail {

std::unique_ptr<Decoder> openMpg123(int fd, const std::optional<FileVersion>& version, QString* why,
                                    const std::vector<unsigned char>* beside, qint64 audioBytes) {
  return Mpg123Decoder::open(fd, version, why, beside, audioBytes);
}

}  // namespace detail

}  // namespace platform::audio
