#pragma once
// Private to the decoders: what their files share. Callers use Decoder.h.
#include "platform/audio/Decoder.h"
#include "platform/audio/LengthCache.h"

#include <sndfile.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::audio::detail {

// MpegFrames.cpp: MPEG audio frame headers, for detection by content

struct MpegHeader {
  int version;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
  int layer;    // 1..3
  int rate;
  int length;   // bytes of the whole frame
};

bool parseMpegHeader(const unsigned char* h, MpegHeader* out);
bool consistent(const MpegHeader& a, const MpegHeader& b);

// The encoder's tag frame at the start of a part ("Xing"/"Info" in place of the first
// frame's audio, with the LAME extension giving the encoder delay and padding).
struct EncoderTag {
  bool present = false;
  qint64 frames = -1;  // the frames it states, when it does
  int delay = 0;
  int padding = 0;
};

EncoderTag encoderTag(const unsigned char* frame, size_t size, const MpegHeader& h, int channels);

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

std::vector<MpegPart> mpegParts(int fd);

// What the first frames of an MP3 say of its length, without a scan.
struct StatedLength {
  bool tagged = false;  // a Xing or Info frame states the frame count: the library's length is exact
  qint64 samples = 0;   // otherwise: from a VBRI frame, or estimated from the frames' mean size
};

StatedLength statedLength(const unsigned char* data, size_t size, qint64 audioBytes);

// SndfileDecoder.cpp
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

// The view of a WAV whose writer crashed before it wrote its sizes, else nullptr.
std::unique_ptr<PatchedFile> unsizedWave(const std::vector<unsigned char>& head, int fd, sf_count_t fileSize);
// The decoder of a file libsndfile opened (through `view`, when given).
std::unique_ptr<Decoder> sndfileDecoder(SNDFILE* sf, const SF_INFO& info, std::unique_ptr<PatchedFile> view = nullptr);

// Mpg123Decoder.cpp
// Opens an MP3 (the descriptor at its start); with `beside` (the first bytes of its audio), one
// the length cache does not know opens with its stated length and is measured beside.
std::unique_ptr<Decoder> openMpg123(int fd, const std::optional<FileVersion>& version, QString* why,
                                    const std::vector<unsigned char>* beside = nullptr, qint64 audioBytes = 0);

// MeasuringThreads.cpp
// Runs a measurement beside the caller, on a kept background thread: newest first.
void measureBeside(std::function<void()> job);

}  // namespace platform::audio::detail

namespace platform::audio {
using namespace detail;
}  // namespace platform::audio
