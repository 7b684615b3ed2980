#pragma once
// Audio file decoders, chosen by the file's content, never by its extension:
// MPEG audio through libmpg123 (fully scanned, so that a VBR file without a Xing
// header reports its real length), everything else through libsndfile. Opening
// reads the header (and, for MP3, scans the frame headers); samples are decoded as
// they are read.
//
// Exact lengths: the first open of an MP3 scans it and remembers its length and
// format in the length cache (LengthCache.h), keyed by path, size and modification
// time; a later open of the same file version takes them from there and does no scan.
// Whatever measures a file (a player's "Open", an entry screen, a recorder, an
// importer, a benchmark) goes through openDecoder and so fills the cache. Code that
// wants a file measured ahead of its use (a reader thread, a benchmark) calls
// openDecoder once; LengthCache::instance() can be asked directly whether a version
// is known. mpg123Scans() counts the full scans this process has made.
//
// A player cannot wait for a scan (a one-hour VBR file takes most of a second): opened
// with Measure::Beside, an MP3 the cache does not know opens at once with the length
// its Xing, Info or VBRI frame states (exact for an intact file) or an estimate from its
// first frames, and is scanned on a measuring thread; the measurement (measurement())
// makes the length exact when it is in, and fills the cache as above. Whatever stores a
// length waits for it (waitForExactLength()).
//
// Damage: an MP3 is passed over damaged stretches of up to kMp3ResyncLimit bytes
// (the rest plays); a file that has no run of consecutive MPEG frame headers at its
// start (after any ID3v2 tags) is not taken as MP3, and one whose only MPEG sign is an
// ID3 tag is refused. WAV headers that cannot be true (a rate below kMinRate, a length
// over kMaxSeconds) are refused as damaged; a WAV whose RIFF and data sizes are 0 (a
// recorder that crashed before it wrote them) plays the samples that follow.
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

class LengthMeasurement;

class Decoder {
 public:
  // A stretch of the file in one format. Most files are one part; an MP3 made of
  // files joined end to end has one part per format, each trimmed of its encoder's tag
  // frame, delay and padding as that file would be on its own.
  struct Part {
    int rate;
    int channels;
    qint64 frames;
  };

  virtual ~Decoder() = default;
  // The format of the frames the last read() returned (before any read: the first
  // part's). It changes only between reads, at a part boundary.
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Total frames of the whole file, as measured when it was opened.
  qint64 frames() const { return frames_; }
  // The parts in order, as measured when the file was opened (never empty).
  std::vector<Part> parts() const {
    return parts_.empty() ? std::vector<Part>{{rate_, channels_, frames_}} : parts_;
  }
  // Milliseconds of the whole file: each part at its own rate.
  qint64 lengthMs() const;
  // Reads up to `frames` interleaved float frames; returns the frames read, 0 at the
  // end of the file (a read fault also ends the file: a damaged tail is not played).
  // `out` holds `frames` frames of the format current when the call starts; one call
  // never returns frames of two formats. (A read of a single mono frame cannot take a
  // stereo one: at such a change of format it returns 0.)
  virtual long read(float* out, long frames) = 0;
  // Whether the file's samples are 16-bit integers that read16() hands over as they
  // are (a rate converter that works in integers then needs no float round trip). Such
  // a file is one part, in one format.
  virtual bool hasPcm16() const { return false; }
  // As read(), in 16-bit samples; only where hasPcm16().
  virtual long read16(std::int16_t* out, long frames) {
    (void)out;
    (void)frames;
    return 0;
  }
  // Back to the first frame; false when the file cannot seek.
  virtual bool rewind() = 0;
  virtual const char* kind() const = 0;

  // Whether frames() and parts() are the file's exact measure. Only an MP3 opened with
  // Measure::Beside is not, until its measurement is in and taken here or by
  // waitForExactLength() (on the thread that reads the decoder; reads take it too, but
  // only these two make frames() and parts() exact).
  virtual bool lengthExact() { return true; }
  // Waits until the measurement is in and takes it: frames() and parts() are exact.
  virtual void waitForExactLength() {}
  // The measurement made beside this decoder; nullptr when the length was exact at open.
  virtual std::shared_ptr<const LengthMeasurement> measurement() const { return nullptr; }

 protected:
  int rate_ = 0;
  int channels_ = 0;
  qint64 frames_ = 0;
  std::vector<Part> parts_;  // empty: one part of rate_, channels_ and frames_
};

// Milliseconds of these parts, each at its own rate.
qint64 lengthMsOf(const std::vector<Decoder::Part>& parts);

// The exact measure of an MP3 opened with Measure::Beside, made on a measuring thread.
// Safe to use from any thread.
class LengthMeasurement {
 public:
  virtual ~LengthMeasurement() = default;
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  void wait() const;
  // Once ready: the file's parts, exact (those stated at open when the file could not be
  // measured after all).
  const std::vector<Decoder::Part>& parts() const { return parts_; }
  qint64 lengthMs() const { return lengthMsOf(parts_); }
  // Tests: while held, no measurement starts (one under way finishes).
  static void hold(bool held);
  // Tests: waits until every measurement asked for has finished (none may be held).
  static void settle();

 protected:
  void finish(std::vector<Decoder::Part> parts);

 private:
  std::vector<Decoder::Part> parts_;
  std::atomic<bool> ready_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
};

enum class OpenFault { None, NotFound, Unreadable, Unsupported };

// How an MP3 the length cache does not know is measured: Now, by a scan before openDecoder
// returns; Beside, on a measuring thread while it is used.
enum class Measure { Now, Beside };

struct OpenResult {
  std::unique_ptr<Decoder> decoder;
  OpenFault fault = OpenFault::None;
  QString message;
};

// Opens a host file for decoding. The file descriptor stays open for the life of
// the decoder, so a file deleted while open still plays what was opened.
OpenResult openDecoder(const std::filesystem::path& path, Measure measure = Measure::Now);

// True when the bytes hold a run of consecutive MPEG audio frames (after any ID3v2
// tags, which must end within the bytes).
bool looksLikeMpegAudio(const unsigned char* data, size_t size);

// Bytes of the ID3v2 tag at the start of the bytes (header, body and footer), 0 when
// they do not start with one.
size_t id3v2Length(const unsigned char* data, size_t size);

// Bytes of damage an MP3 may hold in one stretch and still play on after it.
constexpr long kMp3ResyncLimit = 256 * 1024;
// Headers outside these bounds are damage, not sound.
constexpr int kMinRate = 4000;
constexpr qint64 kMaxSeconds = 24 * 3600;

// Full MP3 scans made by this process (a cached open makes none).
long mpg123Scans();

}  // namespace platform::audio
