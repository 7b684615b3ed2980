// Opening damaged and disguised files, and the exact-length cache.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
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

QByteArray randomBytes(qsizetype n, unsigned seed) {
  std::mt19937 rng(seed);
  QByteArray b(n, '\0');
  for (qsizetype i = 0; i < n; ++i) b[i] = static_cast<char>(rng());
  return b;
}

// A sound file in another format, written by libsndfile.
QByteArray soundFile(int format, double seconds) {
  const QString path = QDir::temp().filePath("zedra-decoder-test.snd");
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

class DecoderTest : public AudioTest {
 protected:
  // "Open" of a file holding `bytes`: the player's error and message.
  std::pair<int, QString> openBytes(const QString& winPath, const QByteArray& bytes) {
    testsupport::writeHostFile(winPath, bytes);
    MediaPlayer p;
    p.setFileName(winPath);
    p.setCommand("Open");
    return {p.Error(), p.ErrorMessage()};
  }
  static std::filesystem::path host(const QString& winPath) { return platform::fs::resolve(winPath); }
};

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

TEST_F(DecoderTest, SecondOpenOfAnMp3DoesNoScan) {
  const QString path = mp3("C:\\ZDWAVE\\VBR.MP3", 44100, 2, 6.0, tone(440, 0.4, 44100), {.vbr = true, .xingTag = false});
  auto open = [&] {
    MediaPlayer p;
    p.setFileName(path);
    p.setCommand("Open");
    EXPECT_EQ(p.Error(), 0);
    return p.ExactLength();
  };
  const long before = platform::audio::mpg123Scans();
  const qint64 length = open();
  EXPECT_NEAR(length, 6000, 60);
  EXPECT_EQ(platform::audio::mpg123Scans(), before + 1);
  LengthCache::instance().flush();
  EXPECT_TRUE(std::filesystem::exists(LengthCache::filePath()));

  LengthCache::instance().reload();  // as a new run finds it
  EXPECT_EQ(open(), length);
  EXPECT_EQ(platform::audio::mpg123Scans(), before + 1) << "no scan";

  // It plays exactly that length.
  MediaPlayer p;
  p.setFileName(path);
  p.setCommand("Open");
  p.setCommand("Play");
  EXPECT_NEAR(renderUntilStopped(p) * 1000.0 / 44100, length, 30);
  EXPECT_EQ(p.Position(), length);
  p.setCommand("Close");
  platform::audio::LengthMeasurement::settle();

  // A new version (other contents, other size) is scanned again.
  mp3("C:\\ZDWAVE\\VBR.MP3", 44100, 2, 3.0, tone(440, 0.4, 44100), {.vbr = true, .xingTag = false});
  EXPECT_NEAR(open(), 3000, 60);
  EXPECT_EQ(platform::audio::mpg123Scans(), before + 2);
  EXPECT_EQ(LengthCache::instance().size(), 1) << "one entry per file";
}

// A copy measured under its staging name and then renamed into place (the importers):
// the file holds only the measurement under the file's own name, and opening it there
// does no scan. A file that changed on the way is not given the old measurement.
TEST_F(DecoderTest, AMeasurementFollowsAStagedCopyToItsName) {
  const QString staged = "C:\\ZDWAVE\\" + platform::fs::stagingName("M1.MP3");
  mp3(staged, 44100, 2, 2.0, tone(440, 0.4, 44100));
  const long scans = platform::audio::mpg123Scans();
  ASSERT_TRUE(openDecoder(host(staged)).decoder);
  const std::filesystem::path stagedHost = host(staged);
  platform::fs::Name(staged, "C:\\ZDWAVE\\M1.MP3");
  LengthCache::instance().renamed(stagedHost, host("C:\\ZDWAVE\\M1.MP3"));
  LengthCache::instance().flush();
  QFile file(LengthCache::filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray lines = file.readAll();
  EXPECT_EQ(lines.count('\n'), 2) << "the header and the file's own line";
  EXPECT_FALSE(lines.contains(".~zedra-")) << lines.constData();
  LengthCache::instance().reload();  // as the next run finds it
  ASSERT_TRUE(openDecoder(host("C:\\ZDWAVE\\M1.MP3")).decoder);
  EXPECT_EQ(platform::audio::mpg123Scans(), scans + 1) << "measured once, on the staging name";

  const QString other = "C:\\ZDWAVE\\" + platform::fs::stagingName("M2.MP3");
  mp3(other, 44100, 2, 2.0, tone(440, 0.4, 44100));
  ASSERT_TRUE(openDecoder(host(other)).decoder);
  const std::filesystem::path otherHost = host(other);
  mp3(other, 44100, 2, 1.0, tone(440, 0.4, 44100));  // changed before it was put in place
  platform::fs::Name(other, "C:\\ZDWAVE\\M2.MP3");
  LengthCache::instance().renamed(otherHost, host("C:\\ZDWAVE\\M2.MP3"));
  const auto opened = openDecoder(host("C:\\ZDWAVE\\M2.MP3"));
  ASSERT_TRUE(opened.decoder);
  EXPECT_NEAR(opened.decoder->frames(), 44100, 44100 / 10);
}

// The cache only ever saves work: a damaged file or line is passed over (the file is
// measured again and the cache made whole), and it keeps a bounded number of files.
TEST_F(DecoderTest, LengthCacheSurvivesDamageAndStaysBounded) {
  const QString path = mp3("C:\\ZDWAVE\\M1.MP3", 44100, 2, 2.0, tone(440, 0.4, 44100));
  const auto dec = openDecoder(host(path));
  ASSERT_TRUE(dec.decoder);
  const qint64 frames = dec.decoder->frames();
  LengthCache::instance().flush();
  QFile file(LengthCache::filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();

  struct Case {
    const char* what;
    QByteArray contents;
  };
  QByteArray wrongFrames = written;
  wrongFrames.replace(QByteArray::number(frames), QByteArray::number(frames / 2));
  const std::vector<Case> cases = {
      {"random bytes", randomBytes(3000, 5)},
      {"a line whose checksum fails", wrongFrames},
      {"a torn last line", written.left(written.size() - 20)},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.contents);
    file.close();
    LengthCache::instance().reload();
    const long scans = platform::audio::mpg123Scans();
    const auto again = openDecoder(host(path));
    ASSERT_TRUE(again.decoder);
    EXPECT_EQ(again.decoder->frames(), frames);
    EXPECT_EQ(platform::audio::mpg123Scans(), scans + 1) << "measured again";
    LengthCache::instance().reload();
    EXPECT_EQ(LengthCache::instance().size(), 1) << "and remembered again";
  }

  LengthCache small(5);
  for (int i = 0; i < 12; ++i)
    small.remember({"/music/" + std::to_string(i) + " x.mp3", 1000 + i, i}, MeasuredLength{44100 + i, 44100, 2, "mpg123"});
  EXPECT_EQ(small.size(), 5);
  small.reload();
  EXPECT_EQ(small.size(), 5);
  EXPECT_FALSE(small.find({"/music/6 x.mp3", 1006, 6}));
  ASSERT_TRUE(small.find({"/music/11 x.mp3", 1011, 11}));
  EXPECT_EQ(small.find({"/music/11 x.mp3", 1011, 11})->frames, 44111);
  EXPECT_FALSE(small.find({"/music/11 x.mp3", 1011, 12})) << "another modification time";
  EXPECT_FALSE(small.find({"/music/11 x.mp3", 1012, 11})) << "another size";
}
