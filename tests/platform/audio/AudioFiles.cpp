#include "AudioFiles.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <random>

namespace audiotest {

std::vector<float> samples(long frames, int channels, const Signal& signal) {
  std::vector<float> out(static_cast<size_t>(frames) * channels);
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = signal(i, c);
  return out;
}

void writeWav(const QString& hostPath, int rate, int channels, const std::vector<float>& interleaved,
              bool floatSamples) {
  QDir().mkpath(QFileInfo(hostPath).absolutePath());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (floatSamples ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
  SNDFILE* sf = sf_open(hostPath.toLocal8Bit().constData(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
  EXPECT_EQ(sf_writef_float(sf, interleaved.data(), frames), frames);
  sf_close(sf);
}

std::vector<float> readWav(const QString& hostPath) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(hostPath.toLocal8Bit().constData(), SFM_READ, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  if (!sf) return {};
  std::vector<float> out(static_cast<size_t>(info.frames) * info.channels);
  EXPECT_EQ(sf_readf_float(sf, out.data(), info.frames), info.frames);
  sf_close(sf);
  return out;
}

QByteArray encodeMp3(int rate, int channels, const std::vector<float>& interleaved, const Mp3Options& options) {
  lame_global_flags* gf = lame_init();
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_num_channels(gf, channels);
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_quality(gf, 7);
  if (options.vbr) {
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, 4);
  } else {
    lame_set_brate(gf, options.bitrateKbps);
  }
  lame_set_bWriteVbrTag(gf, options.xingTag ? 1 : 0);
  EXPECT_GE(lame_init_params(gf), 0);

  const int frames = static_cast<int>(interleaved.size()) / channels;
  std::vector<float> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = interleaved[static_cast<size_t>(i) * channels];
    right[i] = interleaved[static_cast<size_t>(i) * channels + (channels - 1)];
  }
  std::vector<unsigned char> buf(static_cast<size_t>(1.25 * frames + 7200) + 16384);
  QByteArray out;
  int n = lame_encode_buffer_ieee_float(gf, left.data(), right.data(), frames, buf.data(), static_cast<int>(buf.size()));
  EXPECT_GE(n, 0);
  out.append(reinterpret_cast<const char*>(buf.data()), n);
  n = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  EXPECT_GE(n, 0);
  out.append(reinterpret_cast<const char*>(buf.data()), n);
  if (options.xingTag) {
    // The encoder left room for the tag in the first frame; it is final only now.
    const size_t tagSize = lame_get_lametag_frame(gf, buf.data(), buf.size());
    if (tagSize > 0 && tagSize <= static_cast<size_t>(out.size()))
      out.replace(0, static_cast<qsizetype>(tagSize), QByteArrayView(reinterpret_cast<const char*>(buf.data()), static_cast<qsizetype>(tagSize)));
  }
  lame_close(gf);
  return out;
}

QByteArray id3v2Tag(const QString& title, int padding) {
  QByteArray frame;
  const QByteArray text = QByteArray(1, '\0') + title.toLatin1();  // encoding byte 0: Latin-1
  frame.append("TIT2");
  const quint32 n = static_cast<quint32>(text.size());
  frame.append(static_cast<char>(n >> 24)).append(static_cast<char>(n >> 16));
  frame.append(static_cast<char>(n >> 8)).append(static_cast<char>(n));
  frame.append(2, '\0');  // flags
  frame.append(text);
  frame.append(padding, '\0');
  const quint32 size = static_cast<quint32>(frame.size());
  QByteArray tag("ID3\x03\x00\x00", 6);
  for (int shift : {21, 14, 7, 0}) tag.append(static_cast<char>((size >> shift) & 0x7F));  // sync-safe
  return tag + frame;
}

void writeBytes(const QString& hostPath, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(hostPath).absolutePath());
  QFile f(hostPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

Signal tone(double hz, double amplitude, int rate) {
  return [=](long i, int) { return static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate)); };
}

Signal constant(float left, float right) {
  return [=](long, int ch) { return ch == 0 ? left : right; };
}

QByteArray randomBytes(qsizetype n, unsigned seed) {
  std::mt19937 rng(seed);
  QByteArray b(n, '\0');
  for (qsizetype i = 0; i < n; ++i) b[i] = static_cast<char>(rng());
  return b;
}

}  // namespace audiotest
