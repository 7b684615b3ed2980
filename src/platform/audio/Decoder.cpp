#include "platform/audio/Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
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

// ---- libsndfile -----------------------------------------------------------------

class SndfileDecoder : public Decoder {
 public:
  SndfileDecoder(SNDFILE* sf, const SF_INFO& info) : sf_(sf) {
    rate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
  }
  ~SndfileDecoder() override { sf_close(sf_); }
  long read(float* out, long frames) override {
    const sf_count_t n = sf_readf_float(sf_, out, frames);
    return n > 0 ? static_cast<long>(n) : 0;
  }
  bool rewind() override { return sf_seek(sf_, 0, SEEK_SET) == 0; }
  const char* kind() const override { return "sndfile"; }

 private:
  SNDFILE* sf_;
};

// ---- libmpg123 ------------------------------------------------------------------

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

  // Opens, scans every frame header (exact length, seek index) and reads the format.
  static std::unique_ptr<Mpg123Decoder> open(int fd, QString* why) {
    initMpg123();
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
      *why = QString::fromUtf8(mpg123_plain_strerror(err));
      return nullptr;
    }
    auto dec = std::make_unique<Mpg123Decoder>(mh);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Look past damaged stretches of any size for the next frame (the default gives up
    // after 1 kB and would end the file, and its length, at the first damage).
    mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0.0);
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

    if (mpg123_open_fd(mh, fd) != MPG123_OK || mpg123_scan(mh) != MPG123_OK) {
      *why = QString::fromUtf8(mpg123_strerror(mh));
      return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int enc = 0;
    if (mpg123_getformat(mh, &rate, &channels, &enc) != MPG123_OK || rate <= 0 || channels <= 0) {
      *why = QStringLiteral("no MPEG audio frames");
      return nullptr;
    }
    const off_t length = mpg123_length(mh);
    if (length <= 0) {
      *why = QStringLiteral("no MPEG audio frames");
      return nullptr;
    }
    dec->rate_ = static_cast<int>(rate);
    dec->channels_ = channels;
    dec->frames_ = static_cast<qint64>(length);
    return dec;
  }

  long read(float* out, long frames) override {
    if (ended_) return 0;
    const size_t frameBytes = static_cast<size_t>(channels_) * (float_ ? sizeof(float) : sizeof(short));
    unsigned char* target = reinterpret_cast<unsigned char*>(out);
    if (!float_) {
      shorts_.resize(static_cast<size_t>(frames) * channels_);
      target = reinterpret_cast<unsigned char*>(shorts_.data());
    }
    long total = 0;
    int idle = 0;
    while (total < frames) {
      size_t done = 0;
      const int r = mpg123_read(mh_, target + total * frameBytes, (frames - total) * frameBytes, &done);
      total += static_cast<long>(done / frameBytes);
      if (r == MPG123_NEW_FORMAT || (r == MPG123_OK && done > 0)) {
        idle = 0;
        continue;
      }
      if (r == MPG123_OK && ++idle < 4) continue;
      if (r != MPG123_OK) ended_ = true;  // MPG123_DONE, or a fault that ends the file
      break;
    }
    if (!float_) {
      for (long i = 0; i < total * channels_; ++i) out[i] = shorts_[i] / 32768.0f;
    }
    return total;
  }

  bool rewind() override {
    ended_ = false;
    return mpg123_seek(mh_, 0, SEEK_SET) >= 0;
  }
  const char* kind() const override { return "mpg123"; }

 private:
  mpg123_handle* mh_;
  bool float_ = true;
  bool ended_ = false;
  std::vector<short> shorts_;
};

// Keeps the file descriptor open for the life of the decoder (libsndfile and
// mpg123 are given the descriptor without ownership).
class OwningDecoder : public Decoder {
 public:
  OwningDecoder(std::unique_ptr<Decoder> inner, int fd) : inner_(std::move(inner)), fd_(fd) {
    rate_ = inner_->rate();
    channels_ = inner_->channels();
    frames_ = inner_->frames();
  }
  ~OwningDecoder() override {
    inner_.reset();
    ::close(fd_);
  }
  long read(float* out, long frames) override { return inner_->read(out, frames); }
  bool rewind() override { return inner_->rewind(); }
  const char* kind() const override { return inner_->kind(); }

 private:
  std::unique_ptr<Decoder> inner_;
  int fd_;
};

OpenResult fail(OpenFault fault, const QString& message) {
  OpenResult r;
  r.fault = fault;
  r.message = message;
  return r;
}

}  // namespace

bool looksLikeMpegAudio(const unsigned char* data, size_t size) {
  if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
    // An ID3v2 tag is only ever put in front of MPEG audio.
    return true;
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

OpenResult openDecoder(const std::filesystem::path& path) {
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

  std::vector<unsigned char> head(64 * 1024);
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  if (got < 0) {
    ::close(fd);
    return fail(OpenFault::Unreadable, QString::fromLocal8Bit(std::strerror(errno)));
  }
  head.resize(static_cast<size_t>(got));

  QString why;
  auto tryMpeg = [&]() -> std::unique_ptr<Decoder> {
    if (::lseek(fd, 0, SEEK_SET) != 0) return nullptr;
    return Mpg123Decoder::open(fd, &why);
  };

  std::unique_ptr<Decoder> dec;
  if (looksLikeMpegAudio(head.data(), head.size())) {
    dec = tryMpeg();
  } else {
    SF_INFO info{};
    SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (sf && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
      // A bare MPEG stream that the sniffing missed: libsndfile would estimate its
      // length from the size, so it goes to mpg123, which scans it.
      sf_close(sf);
      dec = tryMpeg();
    } else if (sf && info.channels > 0 && info.samplerate > 0 && info.frames > 0) {
      dec = std::make_unique<SndfileDecoder>(sf, info);
    } else if (sf && info.frames == 0) {
      why = QStringLiteral("no sound in the file");
      sf_close(sf);
    } else {
      why = QString::fromUtf8(sf_strerror(sf));
      if (sf) sf_close(sf);
    }
  }
  if (!dec) {
    ::close(fd);
    return fail(OpenFault::Unsupported, why.isEmpty() ? QStringLiteral("unknown audio format") : why);
  }
  OpenResult r;
  r.decoder = std::make_unique<OwningDecoder>(std::move(dec), fd);
  return r;
}

}  // namespace platform::audio
