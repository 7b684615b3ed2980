#pragma once
// Audio file decoders, chosen by the file's content, never by its extension:
// MPEG audio through libmpg123 (always fully scanned, so that a VBR file without
// a Xing header reports its real length), everything else through libsndfile.
// Opening reads the header (and, for MP3, scans the frame headers); samples are
// decoded as they are read.
#include <QString>
#include <filesystem>
#include <memory>

namespace platform::audio {

class Decoder {
 public:
  virtual ~Decoder() = default;
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Total frames as measured when the file was opened.
  qint64 frames() const { return frames_; }
  // Reads up to `frames` interleaved float frames; returns the frames read, 0 at the
  // end of the file (a read fault also ends the file: a damaged tail is not played).
  virtual long read(float* out, long frames) = 0;
  // Back to the first frame; false when the file cannot seek.
  virtual bool rewind() = 0;
  virtual const char* kind() const = 0;

 protected:
  int rate_ = 0;
  int channels_ = 0;
  qint64 frames_ = 0;
};

enum class OpenFault { None, NotFound, Unreadable, Unsupported };

struct OpenResult {
  std::unique_ptr<Decoder> decoder;
  OpenFault fault = OpenFault::None;
  QString message;
};

// Opens a host file for decoding. The file descriptor stays open for the life of
// the decoder, so a file deleted while open still plays what was opened.
OpenResult openDecoder(const std::filesystem::path& path);

// True when the bytes hold MPEG audio frames (after an optional ID3v2 tag).
bool looksLikeMpegAudio(const unsigned char* data, size_t size);

}  // namespace platform::audio
