// Opening a file for decoding: the decoder is chosen by what the file holds.
#include "platform/audio/Decoder.h"

#include "platform/audio/DecoderInternal.h"
#include "platform/audio/LengthCache.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::audio {

namespace {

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

qint64 lengthMsOf(const std::vector<Decoder::Part>& parts) {
  double ms = 0;
  for (const Decoder::Part& p : parts) ms += p.rate > 0 ? p.frames * 1000.0 / p.rate : 0;
  return static_cast<qint64>(ms);
}

qint64 Decoder::lengthMs() const { return lengthMsOf(parts()); }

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
    if (measure == Measure::Now) return openMpg123(fd, LengthCache::versionOf(fd, path), &why);
    // The audio's size for an estimate: the file less its ID3 tags (an ID3v1 tag is the last 128 bytes).
    qint64 audioBytes = static_cast<qint64>(st.st_size) - audioStart;
    char tail[3] = {};
    if (st.st_size >= 128 && ::pread(fd, tail, 3, st.st_size - 128) == 3 && std::memcmp(tail, "TAG", 3) == 0)
      audioBytes -= 128;
    return openMpg123(fd, LengthCache::versionOf(fd, path), &why, &audio, audioBytes);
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
      dec = sndfileDecoder(sf, info, std::move(view));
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
