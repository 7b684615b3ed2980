#include <QFile>
#include <QToolButton>
#include <cmath>

#include "AudioTestFixture.h"
#include "platform/fs/Fs.h"

using namespace audiotest;
using platform::audio::MediaPlayer;
using platform::audio::MediaTransport;

namespace {

constexpr int kBlock = 256;  // render block of the precise measurements

// Frames rendered until the player leaves "playing", counted to the block.
qint64 playedFrames(MediaPlayer& p) {
  qint64 frames = 0;
  while (p.Mode() == MediaPlayer::ModePlaying && frames < 60 * 44100) {
    platform::audio::AudioEngine::instance().render(kBlock);
    frames += kBlock;
  }
  return frames;
}

float noise(long i) {
  const unsigned x = static_cast<unsigned>(i) * 1103515245u + 12345u;
  return ((x >> 16) & 0x7fff) / 32768.0f - 0.5f;
}

float peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

}  // namespace

class MediaPlayerTest : public AudioTest {
 protected:
  QString openedWav(MediaPlayer& p, double seconds = 1.0) {
    const QString path = wav("C:\\ZDWAVE\\M1.WAV", 44100, 2, seconds, tone(440, 0.3, 44100));
    p.setFileName(path);
    p.setCommand("Open");
    EXPECT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
    return path;
  }
};

// Length is valid right after "Open", within 30 ms of the file's true length, and the
// file plays to that length, whatever the container says about itself.
TEST_F(MediaPlayerTest, LengthRightAfterOpenMatchesWhatPlays) {
  // One second of silence, then noise: a VBR encoder gives tiny frames first, so a
  // length estimated from the first frames (no Xing header) would be far too long.
  const Signal silenceThenNoise = [](long i, int) { return i < 44100 ? 0.0f : noise(i); };
  const Signal sine = tone(440, 0.4, 44100);
  struct Case {
    const char* what;
    QString path;
    double seconds;
    int toleranceMs;
  };
  Mp3Options vbrNoXing;
  vbrNoXing.vbr = true;
  vbrNoXing.xingTag = false;
  Mp3Options vbrXing;
  vbrXing.vbr = true;
  const std::vector<Case> cases = {
      {"16-bit stereo WAV", wav("C:\\ZDWAVE\\W1.WAV", 44100, 2, 2.0, sine), 2.0, 30},
      {"22050 Hz mono WAV", wav("C:\\ZDWAVE\\W2.WAV", 22050, 1, 1.0, tone(440, 0.4, 22050)), 1.0, 30},
      {"48 kHz float WAV", wav("C:\\ZDWAVE\\W3.WAV", 48000, 2, 1.5, tone(440, 0.4, 48000), true), 1.5, 30},
      {"CBR MP3", mp3("C:\\ZDWAVE\\M1.MP3", 44100, 2, 2.0, sine), 2.0, 30},
      {"VBR MP3 with Xing header", mp3("C:\\ZDWAVE\\M2.MP3", 44100, 2, 3.0, silenceThenNoise, vbrXing), 3.0, 30},
      // Without the Xing/LAME header nothing tells the decoder to drop the encoder's
      // delay and padding: they are real samples of the file (up to two frames).
      {"VBR MP3 without Xing header", mp3("C:\\ZDWAVE\\M3.MP3", 44100, 2, 3.0, silenceThenNoise, vbrNoXing), 3.0, 60},
      {"MP3 behind a 20 kB ID3v2 tag", mp3("C:\\ZDWAVE\\M4.MP3", 44100, 2, 2.0, sine, {}, id3v2Tag("Title", 20000)), 2.0, 30},
      {"22050 Hz mono MP3", mp3("C:\\ZDWAVE\\M5.MP3", 22050, 1, 1.0, tone(440, 0.4, 22050)), 1.0, 30},
      {"MP3 named .wav", mp3("C:\\ZDWAVE\\M6.wav", 44100, 2, 1.0, sine), 1.0, 30},
      {"WAV named .mp3", wav("C:\\ZDWAVE\\W4.mp3", 44100, 2, 1.0, sine), 1.0, 30},
      {"WAV with no extension", wav("C:\\ZDWAVE\\W5", 44100, 2, 1.0, sine), 1.0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaPlayer p;
    p.setDeviceType("WaveAudio");
    p.setFileName(c.path);
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
    EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
    EXPECT_EQ(p.Position(), 0);
    EXPECT_NEAR(p.Length(), c.seconds * 1000, c.toleranceMs);
    p.setCommand("Play");
    const double playedMs = playedFrames(p) * 1000.0 / 44100;
    EXPECT_NEAR(playedMs, p.Length(), 30) << "plays to its real end";
    EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
    EXPECT_EQ(p.Position(), p.Length());
  }
}

TEST_F(MediaPlayerTest, ModeSequenceThroughPauseToTheEnd) {
  MediaPlayer p;
  p.setNotify(true);
  std::vector<int> done;
  int clicks = 0;
  QObject::connect(&p, &MediaPlayer::Done, [&](int code) { done.push_back(code); });
  QObject::connect(&p, &MediaPlayer::PlayClick, [&] { ++clicks; });
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeNotOpen);
  openedWav(p, 1.0);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(p.Length(), 1000);

  p.setCommand("Play");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  renderMs(300);
  EXPECT_NEAR(p.Position(), 300, 25);

  p.setCommand("Pause");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePaused);
  const qint64 held = p.Position();
  const auto silence = renderMs(500);
  EXPECT_EQ(p.Position(), held) << "a paused player does not move";
  EXPECT_EQ(peak(silence, 2 * kDelay), 0.0f) << "silent once what was mixed before the pause is out";
  p.setCommand("Pause");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePaused) << "a second Pause changes nothing";

  p.setCommand("Play");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  renderMs(800);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(p.Position(), p.Length());

  EXPECT_TRUE(done.empty()) << "events arrive through the window thread's queue";
  deliverEvents();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], MediaPlayer::NotifySuccessful);
  EXPECT_EQ(clicks, 0) << "commands from code are no clicks";

  // Play at the end starts the file again.
  p.setCommand("Play");
  renderMs(100);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  EXPECT_NEAR(p.Position(), 100, 25);
}

TEST_F(MediaPlayerTest, DoneOnlyWhenNotifyIsOn) {
  MediaPlayer p;
  int done = 0;
  QObject::connect(&p, &MediaPlayer::Done, [&] { ++done; });
  openedWav(p, 0.2);
  p.setCommand("Play");
  renderMs(400);
  deliverEvents();
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(done, 0);
}

TEST_F(MediaPlayerTest, StopKeepsThePositionAndPlayResumes) {
  MediaPlayer p;
  openedWav(p, 1.0);
  p.setCommand("Play");
  renderMs(400);
  p.setCommand("Stop");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  const qint64 at = p.Position();
  EXPECT_NEAR(at, 400, 25);
  renderMs(200);
  EXPECT_EQ(p.Position(), at);
  p.setCommand("Play");
  renderMs(200);
  EXPECT_NEAR(p.Position(), at + 200, 25);
}

// "Prev" returns to the start and keeps the player's state: playing goes on from the
// start, paused waits at the start for "Play", stopped (also at the end) stays stopped.
TEST_F(MediaPlayerTest, PrevReturnsToTheStartKeepingTheState) {
  struct Case {
    const char* what;
    std::vector<const char*> before;
    qint64 renderBeforeMs;
    int modeAfter;
  };
  const std::vector<Case> cases = {
      {"playing", {"Play"}, 500, MediaPlayer::ModePlaying},
      {"paused", {"Play", "Pause"}, 500, MediaPlayer::ModePaused},
      {"stopped", {"Play", "Stop"}, 500, MediaPlayer::ModeStopped},
      {"at the end", {"Play"}, 1200, MediaPlayer::ModeStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaPlayer p;
    openedWav(p, 1.0);
    p.setCommand(c.before[0]);
    renderMs(c.renderBeforeMs);
    for (size_t i = 1; i < c.before.size(); ++i) p.setCommand(c.before[i]);
    EXPECT_GT(p.Position(), 400);

    p.setCommand("Prev");
    EXPECT_EQ(p.Mode(), c.modeAfter);
    EXPECT_EQ(p.Position(), 0);
    renderMs(200);
    EXPECT_NEAR(p.Position(), c.modeAfter == MediaPlayer::ModePlaying ? 200 : 0, 25);
  }

  // The paused case resumes from the start on "Play" (the re-queue of the players).
  MediaPlayer p;
  openedWav(p, 1.0);
  p.setCommand("Play");
  renderMs(600);
  p.setCommand("Prev");
  p.setCommand("Pause");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePaused);
  EXPECT_EQ(p.Position(), 0);
  p.setCommand("Play");
  renderMs(1100);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped) << "the whole file played again";
}

TEST_F(MediaPlayerTest, CommandsInAnyLetterCaseAndTheLastOneReadsBack) {
  MediaPlayer p;
  openedWav(p);
  p.setCommand("PLAY");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  p.setCommand("pause");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePaused);
  p.setCommand("stop");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(p.Command(), "stop");
  p.setCommand("Eject");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped) << "an unknown command is ignored";
  EXPECT_EQ(p.Command(), "Eject");
  p.setCommand("close");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.Length(), 0);
  EXPECT_EQ(engine().voiceCount(), 0) << "Close releases the file";
}

TEST_F(MediaPlayerTest, TwoOverlappingChannelsMixAsTheSum) {
  // 16-bit values that are exact: 0.25 and 0.125 left, -0.0625 and 0.5 right.
  MediaPlayer one;
  MediaPlayer two;
  one.setFileName(wav("C:\\ZDWAVE\\A.WAV", 44100, 2, 1.0, constant(0.25f, -0.0625f)));
  two.setFileName(wav("C:\\ZDWAVE\\B.WAV", 44100, 2, 1.0, constant(0.125f, 0.5f)));
  one.setCommand("Open");
  two.setCommand("Open");
  one.setCommand("Play");
  auto first = renderMs(500);
  EXPECT_FLOAT_EQ(first[1000], 0.25f);
  EXPECT_FLOAT_EQ(first[1001], -0.0625f);

  two.setCommand("Play");  // the overlap starts while the first plays on
  auto both = renderMs(400);
  for (size_t i : {size_t{2 * kDelay}, size_t{2000}, both.size() - 2}) {
    EXPECT_FLOAT_EQ(both[i], 0.375f);
    EXPECT_FLOAT_EQ(both[i + 1], 0.4375f);
  }
  EXPECT_EQ(one.Mode(), MediaPlayer::ModePlaying);

  auto tail = renderMs(400);  // the first ends 100 ms in
  EXPECT_EQ(one.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(two.Mode(), MediaPlayer::ModePlaying);
  EXPECT_FLOAT_EQ(tail[tail.size() - 2], 0.125f);
  EXPECT_FLOAT_EQ(tail[tail.size() - 1], 0.5f);
  EXPECT_NEAR(two.Position(), 800, 25);
}

// A 22050 Hz mono file is converted to the engine's 44.1 kHz stereo: it plays for its
// true duration, its pitch is kept and both sides carry it.
TEST_F(MediaPlayerTest, RateAndChannelConversion) {
  MediaPlayer p;
  p.setFileName(wav("C:\\ZDWAVE\\MONO.WAV", 22050, 1, 1.0, tone(1000, 0.5, 22050)));
  p.setCommand("Open");
  ASSERT_EQ(p.Error(), 0);
  EXPECT_EQ(p.Length(), 1000);
  p.setCommand("Play");
  const auto half = renderMs(500);
  EXPECT_NEAR(p.Position(), 500, 25);

  // A 1 kHz tone crosses zero upwards 1000 times a second: 500 in this half.
  int crossings = 0;
  for (size_t i = 2; i < half.size(); i += 2) {
    if (half[i - 2] < 0 && half[i] >= 0) ++crossings;
    EXPECT_FLOAT_EQ(half[i], half[i + 1]) << "mono goes to both sides";
    if (half[i] != half[i + 1]) break;
  }
  EXPECT_NEAR(crossings, 500, 3);
  EXPECT_NEAR(peak(half, 4000), 0.5f, 0.03f);

  const double restMs = playedFrames(p) * 1000.0 / 44100;
  EXPECT_NEAR(500 + restMs, 1000, 6);
  EXPECT_EQ(p.Position(), 1000);
}

// Files that cannot be played leave the player not open with length 0 and an error,
// and no command on it does anything or throws.
TEST_F(MediaPlayerTest, UnplayableFilesLeaveThePlayerNotOpen) {
  testsupport::writeHostFile("C:\\ZDWAVE\\EMPTY.WAV", {});
  testsupport::writeHostFile("C:\\ZDWAVE\\TEXT.WAV", "Hello, this is not a sound file at all.\r\n");
  QByteArray junk(50000, '\0');
  for (int i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(noise(i) * 255);
  testsupport::writeHostFile("C:\\ZDWAVE\\JUNK.MP3", junk);
  const QByteArray wavBytes = [&] {
    wav("C:\\ZDWAVE\\GOOD.WAV", 44100, 2, 0.5, tone(440, 0.3, 44100));
    return testsupport::readHostFile("C:\\ZDWAVE\\GOOD.WAV");
  }();
  testsupport::writeHostFile("C:\\ZDWAVE\\HEAD.WAV", wavBytes.left(20));  // header cut short
  wav("C:\\ZDWAVE\\NOSOUND.WAV", 44100, 2, 0.0, tone(440, 0.3, 44100));  // a header and no samples
  platform::fs::MkDir("C:\\ZDWAVE\\FOLDER.WAV");
  platform::fs::injectFault("C:\\ZDWAVE\\GOOD.WAV", platform::fs::DiskNotReady);

  struct Case {
    const char* what;
    QString fileName;
    QString deviceType;
    int error;
  };
  const std::vector<Case> cases = {
      {"missing file", "C:\\ZDWAVE\\NONE.WAV", "WaveAudio", MediaPlayer::ErrorFileNotFound},
      {"missing folder", "C:\\NOWHERE\\NONE.MP3", "", MediaPlayer::ErrorFileNotFound},
      {"absent drive", "Q:\\ZDWAVE\\X.WAV", "WaveAudio", 0},
      {"empty file", "C:\\ZDWAVE\\EMPTY.WAV", "WaveAudio", MediaPlayer::ErrorUnsupported},
      {"text", "C:\\ZDWAVE\\TEXT.WAV", "", MediaPlayer::ErrorUnsupported},
      {"random bytes", "C:\\ZDWAVE\\JUNK.MP3", "", MediaPlayer::ErrorUnsupported},
      {"header cut short", "C:\\ZDWAVE\\HEAD.WAV", "", MediaPlayer::ErrorUnsupported},
      {"no samples", "C:\\ZDWAVE\\NOSOUND.WAV", "", MediaPlayer::ErrorUnsupported},
      {"a folder", "C:\\ZDWAVE\\FOLDER.WAV", "", MediaPlayer::ErrorUnreadable},
      {"drive not ready", "C:\\ZDWAVE\\GOOD.WAV", "", MediaPlayer::ErrorUnreadable},
      {"no file name", "", "WaveAudio", MediaPlayer::ErrorNoFileName},
      {"other device type", "C:\\ZDWAVE\\HEAD.WAV", "CDAudio", MediaPlayer::ErrorDeviceType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaPlayer p;
    p.setDeviceType(c.deviceType);
    p.setFileName(c.fileName);
    p.setCommand("Open");
    EXPECT_GT(p.Error(), 0);
    if (c.error != 0) {
      EXPECT_EQ(p.Error(), c.error) << p.ErrorMessage().toStdString();
    }
    EXPECT_FALSE(p.ErrorMessage().isEmpty());
    EXPECT_EQ(p.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_EQ(p.Length(), 0);
    for (const char* command : {"Play", "Pause", "Prev", "Stop", "Close", "close"}) {
      p.setCommand(command);
      EXPECT_EQ(p.Mode(), MediaPlayer::ModeNotOpen);
      EXPECT_EQ(p.Position(), 0);
    }
  }
  EXPECT_EQ(engine().voiceCount(), 0);
}

TEST_F(MediaPlayerTest, CloseWhenNothingIsOpenIsHarmless) {
  MediaPlayer p;
  p.setCommand("Close");
  p.setCommand("close");
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(p.Error(), 0);

  // A failed "Open" closes what was open before.
  openedWav(p);
  p.setCommand("Play");
  p.setFileName("C:\\ZDWAVE\\NONE.WAV");
  p.setCommand("Open");
  EXPECT_GT(p.Error(), 0);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(engine().voiceCount(), 0);
}

TEST_F(MediaPlayerTest, FileDeletedWhileOpenPlaysWhatWasOpened) {
  for (const bool asMp3 : {false, true}) {
    SCOPED_TRACE(asMp3 ? "MP3" : "WAV");
    MediaPlayer p;
    const QString path = asMp3 ? mp3("C:\\ZDWAVE\\GONE.MP3", 44100, 2, 1.0, tone(440, 0.4, 44100))
                               : wav("C:\\ZDWAVE\\GONE.WAV", 44100, 2, 1.0, tone(440, 0.4, 44100));
    p.setFileName(path);
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0);
    p.setCommand("Play");
    renderMs(200);
    platform::fs::Kill(path);
    ASSERT_FALSE(platform::fs::fileExists(path));
    const auto rest = renderMs(500);
    EXPECT_GT(peak(rest), 0.3f) << "still sounding";
    renderMs(400);
    EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
    EXPECT_EQ(p.Position(), p.Length());
    p.setCommand("Prev");  // back over the deleted file's start
    p.setCommand("Play");
    renderMs(100);
    EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  }
}

// Damaged files play what they hold to their end: an MP3 with a stretch of garbage in
// the middle (skipped), a WAV cut off half-way (a copy that did not finish).
TEST_F(MediaPlayerTest, DamagedFilesPlayToTheirEnd) {
  const QString hurt = mp3("C:\\ZDWAVE\\HURT.MP3", 44100, 2, 2.0, tone(440, 0.4, 44100));
  QByteArray bytes = testsupport::readHostFile(hurt);
  for (int i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i) bytes[i] = static_cast<char>(noise(i) * 255);
  testsupport::writeHostFile(hurt, bytes);
  const QString cut = wav("C:\\ZDWAVE\\CUT.WAV", 44100, 2, 2.0, tone(440, 0.4, 44100));
  bytes = testsupport::readHostFile(cut);
  testsupport::writeHostFile(cut, bytes.left(44 + 44100 * 4));

  // 3000 bytes of 128 kbit/s frames are gone: about 190 ms.
  for (const auto& [path, lengthMs] : {std::pair{hurt, 1810}, std::pair{cut, 1000}}) {
    SCOPED_TRACE(path.toStdString());
    MediaPlayer p;
    p.setFileName(path);
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0);
    EXPECT_NEAR(p.ExactLength(), lengthMs, 60);
    p.setCommand("Play");
    EXPECT_NEAR(playedFrames(p) * 1000.0 / 44100, p.Length(), 30);
    EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
    EXPECT_EQ(p.Position(), p.Length());
  }
}

// "Open" hands its voice to a reader thread kept for the voices, never starting one on the
// window thread once there is one: item after item on one channel, and five channels opened
// at once, each voice read and played by the thread it was handed to.
TEST_F(MediaPlayerTest, OpensHandTheirVoicesToKeptReaderThreads) {
  const QString path = wav("C:\\ZDWAVE\\M1.WAV", 44100, 2, 0.5, tone(440, 0.3, 44100));
  const QString mp3Path = mp3("C:\\ZDWAVE\\M2.MP3", 44100, 2, 0.5, tone(440, 0.3, 44100));
  MediaPlayer warm;
  warm.setFileName(path);
  warm.setCommand("Open");  // the program's first "Open" may start one
  warm.setCommand("Close");
  const long before = platform::audio::readerThreadsStartedByOpen();
  MediaPlayer p;
  for (int item = 0; item < 20; ++item) {
    SCOPED_TRACE(item);
    p.setFileName(item % 2 ? mp3Path : path);
    p.setCommand("Open");
    p.setCommand("Play");
    renderMs(100);
    EXPECT_GT(p.Position(), 50);
    p.setCommand("Close");
  }
  MediaPlayer channels[5];
  for (MediaPlayer& c : channels) {
    c.setFileName(path);
    c.setCommand("Open");
    c.setCommand("Play");
  }
  renderMs(100);
  for (MediaPlayer& c : channels) EXPECT_GT(c.Position(), 50);
  EXPECT_EQ(platform::audio::readerThreadsStartedByOpen(), before);
}

TEST_F(MediaPlayerTest, BareNameResolvesAgainstTheCurrentDirectoryAtOpen) {
  wav("C:\\ZDTIME\\T0122.WAV", 44100, 2, 0.5, tone(440, 0.3, 44100));
  MediaPlayer p;
  p.setFileName("t0122.wav");  // kept exactly as set; found ignoring case
  platform::fs::ChDrive("C");
  platform::fs::ChDir("C:\\ZDTIME");
  p.setCommand("Open");
  EXPECT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
  EXPECT_EQ(p.Length(), 500);
  EXPECT_EQ(p.FileName(), "t0122.wav");
}

TEST_F(MediaPlayerTest, TransportButtonsDriveThePlayer) {
  MediaPlayer p;
  p.setVisible(false);  // set before the window shows the control
  int clicks = 0;
  QObject::connect(&p, &MediaPlayer::PlayClick, [&] { ++clicks; });
  MediaTransport t(&p);
  EXPECT_TRUE(t.isHidden());
  EXPECT_EQ(p.transport(), &t);
  EXPECT_FALSE(t.playButton()->isEnabled()) << "nothing open";
  EXPECT_FALSE(t.backButton()->isEnabled());

  openedWav(p, 1.0);
  EXPECT_TRUE(t.playButton()->isEnabled());
  EXPECT_FALSE(t.pauseButton()->isEnabled());
  t.playButton()->click();
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(clicks, 0) << "through the window thread's queue";
  deliverEvents();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(t.pauseButton()->isEnabled());
  EXPECT_FALSE(t.playButton()->isEnabled());
  renderMs(300);
  t.pauseButton()->click();
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePaused);
  t.backButton()->click();
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePaused);
  t.stopButton()->click();
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);

  p.setEnabled(false);
  EXPECT_FALSE(t.isEnabled());
  p.setEnabled(true);
  p.setVisible(true);
  EXPECT_FALSE(t.isHidden());
  p.setAutoEnable(false);
  EXPECT_TRUE(t.pauseButton()->isEnabled()) << "without AutoEnable every button is enabled";

  // The end of the file reaches the buttons through the window thread.
  p.setAutoEnable(true);
  t.playButton()->click();
  renderMs(1200);
  deliverEvents();
  EXPECT_TRUE(t.playButton()->isEnabled());
  EXPECT_FALSE(t.pauseButton()->isEnabled());
}
