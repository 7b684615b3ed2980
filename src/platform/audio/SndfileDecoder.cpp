// Everything that is not MPEG audio, decoded through libsndfile.
#include "platform/audio/DecoderInternal.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::audio {

namespace {

quint32 le32(const unsigned char* p) {
  return static_cast<quint32>(p[0]) | static_cast<quint32>(p[1]) << 8 | static_cast<quint32>(p[2]) << 16 |
         static_cast<quint32>(p[3]) << 24;
}

}  // namespace

namespace detail {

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

}  // namespace detail

namespace {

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

}  // namespace

namespace detail {

std::unique_ptr<Decoder> sndfileDecoder(SNDFILE* sf, const SF_INFO& info, std::unique_ptr<PatchedFile> view) {
  return std::make_unique<SndfileDecoder>(sf, info, std::move(view));
}

}  // namespace detail

}  // namespace platform::audio
