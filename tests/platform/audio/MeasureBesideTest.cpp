// A player's "Open" of an MP3 never measured before: no scan before it returns, the length
// the file states at once, the exact one from the measurement beside it, and the same sound.
#include <QFile>

#include "AudioTestFixture.h"
#include "platform/audio/Decoder.h"
#include "platform/fs/Fs.h"

using namespace audiotest;
using platform::audio::Decoder;
using platform::audio::LengthMeasurement;
using platform::audio::MediaPlayer;
using platform::audio::Measure;
using platform::audio::openDecoder;

namespace {

std::filesystem::path host(const QString& winPath) { return platform::fs::resolve(winPath); }

// Every sample the decoder gives, in the formats it gives them.
std::vector<float> decodeAll(Decoder& d) {
  std::vector<float> all;
  std::vector<float> buf(4096 * 2);
  for (long n; (n = d.read(buf.data(), 4096)) > 0;)
    all.insert(all.end(), buf.begin(), buf.begin() + n * d.channels());
  return all;
}

qint64 framesOf(const std::vector<Decoder::Part>& parts) {
  qint64 n = 0;
  for (const auto& p : parts) n += p.frames;
  return n;
}

// The exact measure and sound of the same bytes under a name never opened before.
struct Exact {
  std::vector<Decoder::Part> parts;
  std::vector<float> sound;
};
Exact measuredNow(const QString& winPath) {
  const QString copy = winPath + "X";
  testsupport::writeHostFile(copy, testsupport::readHostFile(winPath));
  auto opened = openDecoder(host(copy), Measure::Now);
  EXPECT_TRUE(opened.decoder);
  if (!opened.decoder) return {};
  Exact e{opened.decoder->parts(), {}};
  e.sound = decodeAll(*opened.decoder);
  return e;
}

}  // namespace

class MeasureBesideTest : public AudioTest {
 protected:
  void TearDown() override {
    LengthMeasurement::hold(false);
    AudioTest::TearDown();
  }
};

// Opened beside its measurement, each kind of MP3 opens without a scan, with the length its
// tag frame states (exact for an intact file) or an estimate; once measured it has the
// length a scan gives, and it sounds exactly as when it was scanned first.
TEST_F(MeasureBesideTest, EachKindOpensAtOnceAndEndsExact) {
  Mp3Options untagged;
  untagged.xingTag = false;
  Mp3Options vbr;
  vbr.vbr = true;
  Mp3Options vbrUntagged = vbr;
  vbrUntagged.xingTag = false;
  const Signal a = tone(440, 0.4, 44100);
  // A VBRI frame in the first frame of an untagged file, stating 200 frames more than it holds.
  auto withVbri = [](QByteArray bytes) {
    const qint64 frames = bytes.size() / 417 + 200;  // 128 kbit/s at 44.1 kHz: 417 or 418 bytes a frame
    QByteArray vbri("VBRI\0\1\0\0\0\0\0\0\0\0", 14);
    for (int shift : {24, 16, 8, 0}) vbri.append(static_cast<char>((frames >> shift) & 0xFF));
    bytes.replace(36, vbri.size(), vbri);
    return std::pair{bytes, frames};
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    double statedMs;  // < 0: what the tag says is exact; else the stated length, within 3%
    bool sameSound;
  };
  const QByteArray cbr = encodeMp3(44100, 2, samples(3 * 44100, 2, a), {});
  const QByteArray plain = encodeMp3(44100, 2, samples(3 * 44100, 2, a), untagged);
  const auto [vbriBytes, vbriFrames] = withVbri(plain);
  const QByteArray joined = cbr + encodeMp3(22050, 1, samples(22050, 1, tone(1000, 0.4, 22050)), {});
  QByteArray damaged = encodeMp3(44100, 2, samples(8 * 44100, 2, a), {});
  for (int i = 0; i < 40000; ++i) damaged[damaged.size() / 2 + i] = static_cast<char>((i * 7919) >> 3);
  const std::vector<Case> cases = {
      {"CBR with its Info frame", cbr, -1, true},
      {"VBR with its Xing frame", encodeMp3(44100, 2, samples(3 * 44100, 2, a), vbr), -1, true},
      {"CBR without a tag frame", plain, 3000, true},
      {"VBR without a tag frame, behind an ID3 tag",
       id3v2Tag("Song", 5000) + encodeMp3(44100, 2, samples(3 * 44100, 2, a), vbrUntagged), 3000, true},
      {"a VBRI frame", vbriBytes, (vbriFrames + 1) * 1152 * 1000.0 / 44100, true},
      {"two files joined end to end", joined, 3000, true},
      {"damage where its tag frame counted frames", damaged, 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = "C:\\ZDWAVE\\" + QString::fromLatin1(c.what).left(3).toUpper() + ".MP3";
    testsupport::writeHostFile(path, c.bytes);
    LengthMeasurement::hold(true);
    const long scans = platform::audio::mpg123Scans();
    auto opened = openDecoder(host(path), Measure::Beside);
    ASSERT_TRUE(opened.decoder) << opened.message.toStdString();
    Decoder& d = *opened.decoder;
    EXPECT_EQ(platform::audio::mpg123Scans(), scans) << "no scan before the open returns";
    EXPECT_FALSE(d.lengthExact());
    ASSERT_TRUE(d.measurement());
    const qint64 stated = d.lengthMs();
    LengthMeasurement::hold(false);

    const Exact exact = measuredNow(path);
    if (c.statedMs < 0) {
      EXPECT_EQ(stated, platform::audio::lengthMsOf(exact.parts)) << "the tag frame's length is the exact one";
    } else {
      EXPECT_NEAR(stated, c.statedMs, c.statedMs * 0.03);
    }

    const std::vector<float> sound = decodeAll(d);
    d.waitForExactLength();
    EXPECT_TRUE(d.lengthExact());
    EXPECT_EQ(d.lengthMs(), platform::audio::lengthMsOf(exact.parts));
    EXPECT_EQ(d.parts().size(), exact.parts.size());
    EXPECT_EQ(d.measurement()->lengthMs(), d.lengthMs());
    const qint64 channels = d.parts().front().channels;
    if (exact.parts.size() == 1 && c.sameSound) {
      EXPECT_EQ(static_cast<qint64>(sound.size()), framesOf(exact.parts) * channels);
    }
    // A damaged file plays what a scanned open of it plays, give or take a frame or two.
    EXPECT_NEAR(static_cast<double>(sound.size()), static_cast<double>(exact.sound.size()), 2 * 1152 * channels);
    if (c.sameSound) {
      EXPECT_TRUE(sound == exact.sound) << sound.size() << " samples against " << exact.sound.size();
    }
  }
}

// A player opens an item of more than 10 s that was copied in by hand (VBR, no tag frame):
// "Open" waits for no scan, the item plays while it is measured, and from then on the
// monitor's end rule (Position reaching Length) holds only at the item's real end. The
// measurement is remembered: the next "Open" has the exact length at once.
TEST_F(MeasureBesideTest, APlayerOpensWithoutAScanAndEndsOnTheExactLength) {
  Mp3Options vbrUntagged;
  vbrUntagged.vbr = true;
  vbrUntagged.xingTag = false;
  // Silence first, loud and busy later: the first frames' sizes mislead the estimate.
  const Signal quietThenLoud = [](long i, int ch) {
    if (i < 6 * 44100) return 0.0f;
    const unsigned noise = static_cast<unsigned>(i * 2654435761u + ch * 40503u) >> 20;
    return static_cast<float>(0.5 * std::sin(i * 0.05) + 0.3 * (noise / 4096.0 - 0.5));
  };
  const QString path = mp3("C:\\ZDWAVE\\HAND.MP3", 44100, 2, 12.0, quietThenLoud, vbrUntagged);
  const qint64 exact = platform::audio::lengthMsOf(measuredNow(path).parts);

  LengthMeasurement::hold(true);
  const long scans = platform::audio::mpg123Scans();
  MediaPlayer p;
  p.setFileName(path);
  p.setCommand("Open");  // returns although the measuring threads are held
  ASSERT_EQ(p.Error(), 0);
  EXPECT_EQ(platform::audio::mpg123Scans(), scans);
  EXPECT_FALSE(p.LengthExact());
  EXPECT_NE(p.Length(), exact) << "an estimate";
  EXPECT_GT(p.Length(), 0);
  p.setCommand("Play");
  renderMs(1000);
  EXPECT_NEAR(p.Position(), 1000, 25) << "it plays while it is measured";

  LengthMeasurement::hold(false);
  EXPECT_EQ(p.ExactLength(), exact);
  while (p.Mode() == MediaPlayer::ModePlaying) {
    ASSERT_LT(p.Position(), p.Length()) << "the end rule holds before the end";
    renderMs(50);
  }
  EXPECT_EQ(p.Position(), exact);
  EXPECT_EQ(p.Length(), exact);
  LengthMeasurement::settle();

  MediaPlayer again;
  again.setFileName(path);
  again.setCommand("Open");
  EXPECT_TRUE(again.LengthExact()) << "remembered in the length cache";
  EXPECT_EQ(again.Length(), exact);
  EXPECT_EQ(platform::audio::mpg123Scans(), scans + 1) << "one scan, beside the player";
}
