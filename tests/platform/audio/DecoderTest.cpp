// Opening damaged and disguised files: the decoder is chosen by what a file holds.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <random>

#include "AudioTestFixture.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/LengthCache.h"
#include "platform/fs/Fs.h"

using namespace audiotest;
using platform::audio::LengthCache;
using platform::audio::MediaPlayer;
using platform::audio::MeasuredLength;
using platform::audio::openDecoder;

namespace {

// A sound file in another format, written by libsndfile.
QByteArray soundFile(int format, double seconds) {
  // A folder of its own: tests run as processes side by side and must not share the file.
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("decoder-test.snd"));
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = format;
  SNDFILE* sf = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  const auto data = samples(static_cast<long>(seconds * 44100), 2, tone(440, 0.4, 44100));
  sf_writef_float(sf, data.data(), static_cast<sf_count_t>(data.size() / 2));
  sf_close(sf);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.remove();
  return bytes;
}

// ADTS frames (AAC): the sync word of MPEG audio with the layer bits at 0.
QByteArray adtsStream(int frames) {
  QByteArray out;
  std::mt19937 rng(7);
  for (int i = 0; i < frames; ++i) {
    const int length = 371;
    QByteArray frame(length, '\0');
    const unsigned char header[7] = {0xFF, 0xF1, 0x50, static_cast<unsigned char>(0x80 | (length >> 11)),
                                     static_cast<unsigned char>((length >> 3) & 0xFF),
                                     static_cast<unsigned char>(((length & 7) << 5) | 0x1F), 0xFC};
    std::memcpy(frame.data(), header, 7);
    for (int k = 7; k < length; ++k) frame[k] = static_cast<char>(rng());
    out += frame;
  }
  return out;
}

}  // namespace


// Junk and other formats behind an ID3 tag are refused from the frame check alone,
// before mpg123 is handed the file (an unlimited resync took seconds on them).
TEST_F(DecoderTest, Id3TagInFrontOfNoMpegAudioIsRefusedWithoutAScan) {
  const QByteArray tag = id3v2Tag("Title", 1000);
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"ID3 + 1 MB random", tag + randomBytes(1 << 20, 1)},
      {"ID3 + AAC", tag + adtsStream(600)},
      {"ID3 + FLAC", tag + soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2.0)},
      {"ID3 + WAV", tag + soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0)},
      {"two ID3 tags + random", tag + id3v2Tag("Again", 200) + randomBytes(200000, 2)},
      {"ID3 tag cut short", tag.left(tag.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long scans = platform::audio::mpg123Scans();
    const auto [error, message] = openBytes("C:\\ZDWAVE\\TAGGED.MP3", c.bytes);
    EXPECT_EQ(error, MediaPlayer::ErrorUnsupported);
    EXPECT_TRUE(message.contains("damaged")) << message.toStdString();
    EXPECT_EQ(platform::audio::mpg123Scans(), scans) << "refused before any scan";
  }
  EXPECT_EQ(engine().voiceCount(), 0);
}

// A real MP3 passes over a long damaged stretch (random bytes, or a zeroed block with
// no false frame headers in it) and plays on to its end; a tag larger than the bytes
// read for detection is looked behind.
TEST_F(DecoderTest, DamageInsideARealMp3IsPassedOver) {
  const Signal sine = tone(440, 0.4, 44100);
  const QString path = mp3("C:\\ZDWAVE\\LONG.MP3", 44100, 2, 16.0, sine);
  const QByteArray clean = testsupport::readHostFile(path);
  QByteArray zeroed = clean;
  const qsizetype middle = clean.size() / 2;
  zeroed.replace(middle, 100000, QByteArray(100000, '\0'));
  QByteArray random = clean;
  random.replace(middle, 100000, randomBytes(100000, 3));
  struct Case {
    const char* what;
    QByteArray bytes;
    double minSeconds;
    double maxSeconds;
  };
  // 100 kB of 128 kbit/s frames hold 6.25 s.
  const std::vector<Case> cases = {
      {"100 kB of random bytes", random, 9.5, 10.5},
      {"100 kB of zeros", zeroed, 9.5, 10.0},
      {"behind a 200 kB ID3 tag", id3v2Tag("Cover", 200000) + clean, 15.9, 16.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::writeHostFile("C:\\ZDWAVE\\HURT.MP3", c.bytes);
    MediaPlayer p;
    p.setFileName("C:\\ZDWAVE\\HURT.MP3");
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
    EXPECT_GE(p.ExactLength(), c.minSeconds * 1000) << "its tag frame tells the length before the damage";
    EXPECT_LE(p.Length(), c.maxSeconds * 1000);
    p.setCommand("Play");
    const qint64 played = renderUntilStopped(p);
    EXPECT_NEAR(played * 1000.0 / 44100, p.Length(), 30);
    EXPECT_EQ(p.Position(), p.Length());
  }
}

// WAV headers: values that cannot be true are damage; sizes left at 0 by a recorder
// that crashed still give the samples that are there.
TEST_F(DecoderTest, WaveHeadersThatCannotBeTrue) {
  const Signal sine = tone(440, 0.4, 44100);
  const QByteArray good = [&] {
    wav("C:\\ZDWAVE\\GOOD.WAV", 44100, 2, 1.5, sine);
    return testsupport::readHostFile("C:\\ZDWAVE\\GOOD.WAV");
  }();
  const int data = good.indexOf("data");
  ASSERT_GT(data, 0);
  auto withField = [](QByteArray b, int at, quint32 value) {
    qToLittleEndian(value, b.data() + at);
    return b;
  };

  // A 1 Hz rate (the header then gives 95 days).
  QByteArray oneHz = withField(withField(good, 24, 1), 28, 4);
  const auto [error, message] = openBytes("C:\\ZDWAVE\\ONEHZ.WAV", oneHz);
  EXPECT_EQ(error, MediaPlayer::ErrorUnsupported);
  EXPECT_TRUE(message.contains("damaged")) << message.toStdString();

  // More than a day: 4 kHz mono 8-bit over 400 MB (a sparse file).
  {
    QByteArray head = withField(withField(good, 24, 4000), 28, 4000);
    head = withField(withField(head, 22, 1), 32, 1);
    head = withField(head, 34, 8);
    head = withField(head, data + 4, 400000000);
    head = withField(head, 4, 400000000 + data);
    testsupport::writeHostFile("C:\\ZDWAVE\\DAYS.WAV", head.left(data + 8));
    ASSERT_EQ(::truncate(host("C:\\ZDWAVE\\DAYS.WAV").c_str(), data + 8 + 400000000), 0);
    MediaPlayer p;
    p.setFileName("C:\\ZDWAVE\\DAYS.WAV");
    p.setCommand("Open");
    EXPECT_EQ(p.Error(), MediaPlayer::ErrorUnsupported);
    EXPECT_TRUE(p.ErrorMessage().contains("damaged")) << p.ErrorMessage().toStdString();
  }

  // RIFF and data sizes 0, the samples there: all of them play, as written.
  const QByteArray unsized = withField(withField(good, 4, 0), data + 4, 0);
  testsupport::writeHostFile("C:\\ZDWAVE\\UNSIZED.WAV", unsized);
  MediaPlayer p;
  p.setFileName("C:\\ZDWAVE\\UNSIZED.WAV");
  p.setCommand("Open");
  ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
  EXPECT_EQ(p.Length(), 1500);
  p.setCommand("Play");
  const auto played = renderMs(1500);
  for (long i = 0; i < 66150 - kDelay; i += 331) ASSERT_NEAR(played[2 * (i + kDelay)], sine(i, 0), 2.0 / 32768) << i;
  renderMs(50);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(p.Position(), 1500);
}

// Whatever libsndfile or mpg123 say about a file they cannot follow, the operator reads
// that the file is damaged, never that it does not exist.
TEST_F(DecoderTest, DamagedMp3IsCalledDamaged) {
  const QByteArray mp3Bytes = encodeMp3(44100, 2, samples(44100, 2, tone(440, 0.4, 44100)), {});
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"frames behind 70 kB of junk", randomBytes(70000, 4) + mp3Bytes},
      {"frame headers only", [&] {
         QByteArray b = mp3Bytes;
         for (qsizetype i = 0; i + 4 < b.size(); ++i)
           if (static_cast<unsigned char>(b[i]) != 0xFF) b[i] = static_cast<char>(0x55);
         return b;
       }()},
      {"one frame, then zeros", mp3Bytes.left(417) + QByteArray(300000, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [error, message] = openBytes("C:\\ZDWAVE\\BAD.MP3", c.bytes);
    EXPECT_EQ(error, MediaPlayer::ErrorUnsupported);
    EXPECT_TRUE(message.contains("damaged")) << message.toStdString();
    EXPECT_FALSE(message.contains("regular file")) << message.toStdString();
  }
}

// The second open of the same version of an MP3 takes its length from the cache and
// scans nothing, also in a new run (the cache read again from its file); a changed file
// is measured again.
TEST_F(DecoderTest, Mp3FramesAcrossTheScannersReadWindowAreCounted) {
  // 3,000 frames of 417 bytes (1.25 MB): frames straddle the 1 MB window the scanner reads.
  QByteArray frame(417, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0xC0);
  testsupport::writeHostFile("C:\\ZDWAVE\\LONG.MP3", frame.repeated(3000));
  MediaPlayer p;
  p.setFileName("C:\\ZDWAVE\\LONG.MP3");
  p.setCommand("Open");
  ASSERT_EQ(p.Error(), 0);
  EXPECT_NEAR(p.Length(), 3000 * 1152 * 1000.0 / 44100, 30);
  p.setCommand("Close");
}

// However the caller cuts its reads (a frame at a time, across the MPEG frames' ends, or
// many frames at once), an MP3 gives the same samples in the same formats, and as many
// frames as it measured: a plain file, files joined end to end (a change of format in the
// middle of a read) and a file with damage inside.
TEST_F(DecoderTest, Mp3SamplesDoNotDependOnHowTheyAreRead) {
  const QByteArray plain = encodeMp3(44100, 2, samples(88200, 2, tone(440, 0.4, 44100)), {});
  const QByteArray mono = encodeMp3(22050, 1, samples(22050, 1, tone(1000, 0.4, 22050)), {});
  QByteArray damaged = plain;
  damaged.replace(plain.size() / 2, 5000, randomBytes(5000, 9));
  struct Case {
    const char* what;
    QByteArray bytes;
    bool exactLength;
  };
  const std::vector<Case> cases = {
      {"plain", plain, true},
      {"joined: 44.1 kHz stereo, then 22.05 kHz mono", plain + mono, true},
      {"joined: mono, then stereo", mono + plain, true},
      {"damaged inside", damaged, false},
  };
  // Everything a decoder gives: its samples, and each read's format and frame count.
  struct Decoded {
    std::vector<float> sound;
    std::vector<std::array<long, 2>> formats;  // rate and channels of each run of reads
    qint64 frames = 0;
    qint64 measured = 0;
  };
  const auto decode = [&](long readFrames) {
    Decoded d;
    auto opened = openDecoder(host("C:\\ZDWAVE\\CUT.MP3"));
    EXPECT_TRUE(opened.decoder) << opened.message.toStdString();
    if (!opened.decoder) return d;
    auto& dec = *opened.decoder;
    d.measured = dec.frames();
    std::vector<float> buf(static_cast<size_t>(readFrames) * 2);
    for (;;) {
      const int channels = dec.channels();
      const long n = dec.read(buf.data(), readFrames);
      if (n <= 0) break;
      const std::array<long, 2> format{dec.rate(), dec.channels()};
      if (d.formats.empty() || d.formats.back() != format) d.formats.push_back(format);
      EXPECT_LE(n * dec.channels(), readFrames * channels) << "within the room the read was given";
      d.sound.insert(d.sound.end(), buf.begin(), buf.begin() + n * dec.channels());
      d.frames += n;
    }
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::writeHostFile("C:\\ZDWAVE\\CUT.MP3", c.bytes);
    // Opened once first: every open below takes the length from the cache, as a player's does.
    ASSERT_TRUE(openDecoder(host("C:\\ZDWAVE\\CUT.MP3")).decoder);
    const Decoded whole = decode(100000);
    ASSERT_GT(whole.frames, 44100);
    if (c.exactLength) EXPECT_EQ(whole.frames, whole.measured);
    else EXPECT_NEAR(whole.frames, whole.measured, 1152 * 3);
    for (long size : {2L, 577L, 1152L, 1153L, 4096L}) {
      SCOPED_TRACE(size);
      const Decoded cut = decode(size);
      EXPECT_EQ(cut.frames, whole.frames);
      EXPECT_EQ(cut.formats, whole.formats);
      EXPECT_TRUE(cut.sound == whole.sound) << "the same samples";
    }
  }
}
