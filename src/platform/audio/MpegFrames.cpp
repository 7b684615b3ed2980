// MPEG audio frame headers read by content: detection, the parts of joined files, the
// encoder tag frame and the length the first frames state.
#include "platform/audio/DecoderInternal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::audio {

namespace detail {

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

}  // namespace detail

size_t id3v2Length(const unsigned char* data, size_t size) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0 || data[3] == 0xFF || data[4] == 0xFF) return 0;
  if ((data[6] | data[7] | data[8] | data[9]) & 0x80) return 0;
  const size_t body = static_cast<size_t>(data[6]) << 21 | static_cast<size_t>(data[7]) << 14 |
                      static_cast<size_t>(data[8]) << 7 | static_cast<size_t>(data[9]);
  const bool footer = (data[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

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

}  // namespace platform::audio
