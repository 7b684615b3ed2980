#include <SDL.h>
#include <sndfile.h>

#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QComboBox>
#include <QFile>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "AudioTestFixture.h"
#include "ScriptedCapture.h"
#include "platform/audio/WaveFormatDialog.h"
#include <QFontMetrics>
#include "platform/audio/WaveLevel.h"
#include "platform/audio/WaveRecorder.h"
#include "platform/fs/Fs.h"
#include "platform/settings/Registry.h"
#include "platform/ui/EndProgram.h"

using namespace audiotest;
using testsupport::ScriptedCapture;
using platform::audio::WaveFormat;
using platform::audio::WaveLevel;
using platform::audio::WaveRecorder;
using platform::settings::Hive;

namespace {

const QString kKey = "Software\\SwiftSoft";
const QString kValue = "WaveRecorderFormat";

struct Wave {
  SF_INFO info{};
  std::vector<float> data;
};

Wave readWave(const QString& winPath) {
  Wave w;
  SNDFILE* sf = sf_open(testsupport::hostPath(winPath).toLocal8Bit().constData(), SFM_READ, &w.info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  if (!sf) return w;
  w.data.resize(static_cast<size_t>(w.info.frames) * w.info.channels);
  sf_readf_float(sf, w.data.data(), w.info.frames);
  sf_close(sf);
  return w;
}

// Left: a 440 Hz tone at half scale; right: 660 Hz at a quarter.
const Signal kStereo = [](long i, int ch) {
  return static_cast<float>(ch == 0 ? 0.5 * std::sin(2 * M_PI * 440 * i / 44100) : 0.25 * std::sin(2 * M_PI * 660 * i / 44100));
};

}  // namespace

class RecorderTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    WaveRecorder::setCaptureFactory([] { return std::make_unique<ScriptedCapture>(); });
    platform::fs::MkDir("C:\\ZDWAVE");
    platform::fs::ChDrive("C");
    platform::fs::ChDir("C:\\ZDWAVE");
  }
  void TearDown() override {
    WaveRecorder::setCaptureFactory(nullptr);
    WaveRecorder::setFormatChooser(nullptr);
    AudioTest::TearDown();
  }

  // Feeds `seconds` of the signal in device-sized buffers; the recorder writes them on
  // its timer as the window thread's clock moves on. Returns the frames fed.
  long feed(double seconds, const Signal& signal, int rate = 44100, int channels = 2, bool drainLast = true,
            bool keepUp = true) {
    const long total = static_cast<long>(seconds * rate + 0.5);
    long fed = 0;
    while (fed < total && ScriptedCapture::active()) {
      const long n = std::min<long>(1024, total - fed);
      std::vector<float> block(static_cast<size_t>(n) * channels);
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) block[static_cast<size_t>(i) * channels + c] = signal(fed + i, c);
      ScriptedCapture::active()->feed(block);
      fed += n;
      if (keepUp) WaveRecorder::waitAllWritten();  // a disk that keeps up
      if (drainLast || fed < total) clock.advance(WaveRecorder::kDrainMs / 2);
    }
    return fed;
  }

  struct Events {
    int start = 0, data = 0, stop = 0, fault = 0;
  };
  void watch(WaveRecorder& r, Events& e) {
    QObject::connect(&r, &WaveRecorder::OnStart, &r, [&e] { ++e.start; });
    QObject::connect(&r, &WaveRecorder::OnData, &r, [&e] { ++e.data; });
    QObject::connect(&r, &WaveRecorder::OnStop, &r, [&e] { ++e.stop; });
    QObject::connect(&r, &WaveRecorder::fault, &r, [&e] { ++e.fault; });
  }
};

TEST_F(RecorderTest, RecordsAKnownSignalIntoAPcmWaveAndFeedsTheMeters) {
  WaveRecorder r;
  Events e;
  watch(r, e);
  WaveLevel left;
  WaveLevel right;
  left.setRecorder(&r, WaveLevel::Left);
  right.setRecorder(&r, WaveLevel::Right);
  EXPECT_EQ(r.State(), WaveRecorder::StateClosed);
  EXPECT_EQ(r.InputFormat(), "PCM 44100 Hz, 16 Bit, Stereo") << "the design default";

  r.setDeviceID(-1);
  r.setFileName("S1234.WAV");
  r.Recording();
  EXPECT_EQ(r.State(), WaveRecorder::StateRecording);
  ASSERT_NE(ScriptedCapture::active(), nullptr);
  EXPECT_EQ(ScriptedCapture::active()->deviceId(), -1);
  EXPECT_EQ(ScriptedCapture::active()->rate(), 44100);
  EXPECT_EQ(ScriptedCapture::active()->channels(), 2);
  EXPECT_EQ(e.start, 0) << "events come through the window thread's queue";
  deliverEvents();
  EXPECT_EQ(e.start, 1);

  const long fed = feed(0.5, kStereo);
  deliverEvents();
  EXPECT_GT(e.data, 5);
  EXPECT_NEAR(r.Position(), 500, 1);
  EXPECT_NEAR(left.Level(), 0.5f, 0.01f);
  EXPECT_NEAR(right.Level(), 0.25f, 0.01f);
  left.resize(12, 80);
  EXPECT_FALSE(left.grab().isNull());  // the bar paints

  r.Stop();
  EXPECT_EQ(r.State(), WaveRecorder::StateClosed);
  EXPECT_EQ(ScriptedCapture::active(), nullptr) << "the input is released";
  deliverEvents();
  EXPECT_EQ(e.stop, 1);
  EXPECT_EQ(left.Level(), 0.0f);
  EXPECT_EQ(r.FileLength(), 500);
  r.Stop();
  deliverEvents();
  EXPECT_EQ(e.stop, 1) << "Stop with nothing recording is harmless";

  const Wave w = readWave("C:\\ZDWAVE\\S1234.WAV");
  EXPECT_EQ(w.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(w.info.samplerate, 44100);
  EXPECT_EQ(w.info.channels, 2);
  ASSERT_EQ(w.info.frames, fed);
  for (long i = 0; i < fed; i += 97) {
    ASSERT_NEAR(w.data[2 * i], kStereo(i, 0), 1.0 / 32768 + 1e-6) << i;
    ASSERT_NEAR(w.data[2 * i + 1], kStereo(i, 1), 1.0 / 32768 + 1e-6) << i;
  }
}

// While a take runs, the earlier file of that name stays as it was and the take is a
// complete WAVE beside it: a crash leaves both playable.
TEST_F(RecorderTest, TakeInProgressIsAValidWaveBesideTheEarlierFile) {
  testsupport::writeHostFile("C:\\ZDWAVE\\S1.WAV", "earlier take");
  WaveRecorder r;
  r.setFileName("S1.WAV");
  r.Recording();
  const long fed = feed(1.0, kStereo);
  ASSERT_TRUE(r.isRecording());
  ASSERT_TRUE(r.waitWritten());
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\S1.WAV"), "earlier take");

  const QByteArray bytes = testsupport::readHostFile("C:\\ZDWAVE\\S1.WAV.~take");
  ASSERT_GT(bytes.size(), 44);
  EXPECT_EQ(bytes.left(4), "RIFF");
  EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), static_cast<quint32>(bytes.size() - 8));
  const int data = bytes.indexOf("data");
  ASSERT_GT(data, 0);
  EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + data + 4), static_cast<quint32>(fed * 4));
  EXPECT_EQ(bytes.size() - (data + 8), fed * 4);

  platform::audio::MediaPlayer p;  // and the players take it as it is
  p.setFileName("C:\\ZDWAVE\\S1.WAV.~take");
  p.setCommand("Open");
  EXPECT_EQ(p.Error(), 0);
  EXPECT_EQ(p.Length(), 1000);
  p.setCommand("Close");

  r.Stop();
  EXPECT_TRUE(r.takeSaved());
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S1.WAV").info.frames, fed) << "saved over the earlier file";
  EXPECT_FALSE(platform::fs::fileExists("C:\\ZDWAVE\\S1.WAV.~take"));
}

// The input's callback only fills the ring: while the writer cannot write (a stalled
// disk) the take stays whole up to the ring's size; past it the loss is reported once
// and the take goes on.
TEST_F(RecorderTest, StalledWriterKeepsTheTakeWholeUpToTheBuffer) {
  const int rate = 8000;
  const Signal ramp = [](long i, int) { return static_cast<float>((i % 2000) - 1000) / 2000.0f; };
  WaveRecorder r;
  Events e;
  watch(r, e);
  r.setFormat({rate, 16, 1});
  r.setFileName("S7.WAV");

  r.Recording();
  WaveRecorder::holdWriter(true);
  long fed = feed(WaveRecorder::kBufferSeconds, ramp, rate, 1, true, false);
  deliverEvents();
  EXPECT_EQ(r.framesLost(), 0);
  EXPECT_EQ(e.fault, 0);
  EXPECT_NEAR(r.Position(), WaveRecorder::kBufferSeconds * 1000, 1) << "recorded, though not yet written";
  WaveRecorder::holdWriter(false);
  r.Stop();
  Wave w = readWave("C:\\ZDWAVE\\S7.WAV");
  ASSERT_EQ(w.info.frames, fed);
  for (long i = 0; i < fed; i += 7) ASSERT_NEAR(w.data[i], ramp(i, 0), 1.0 / 32768 + 1e-6) << i;

  // One second more than the ring holds.
  r.Recording();
  WaveRecorder::holdWriter(true);
  fed = feed(WaveRecorder::kBufferSeconds + 1, ramp, rate, 1, true, false);
  deliverEvents();
  EXPECT_EQ(r.framesLost(), rate);
  EXPECT_EQ(e.fault, 1);
  EXPECT_TRUE(r.lastError().contains("could not keep up")) << r.lastError().toStdString();
  EXPECT_TRUE(r.isRecording()) << "the take goes on";
  WaveRecorder::holdWriter(false);
  ASSERT_TRUE(r.waitWritten());
  feed(0.5, ramp, rate, 1);
  r.Stop();
  deliverEvents();
  EXPECT_EQ(e.fault, 1) << "reported once";
  w = readWave("C:\\ZDWAVE\\S7.WAV");
  ASSERT_EQ(w.info.frames, WaveRecorder::kBufferSeconds * rate + rate / 2);
  for (long i = 0; i < WaveRecorder::kBufferSeconds * rate; i += 7) ASSERT_NEAR(w.data[i], ramp(i, 0), 1.0 / 32768 + 1e-6) << i;
}

// A take whose file cannot be written (here: past the process's file-size limit, as a
// full disk) is reported, never saved, and the earlier file stays.
TEST_F(RecorderTest, FailedTakeIsReportedAndKeepsTheEarlierFile) {
  wav("C:\\ZDWAVE\\S6.WAV", 44100, 2, 0.2, kStereo);
  const QByteArray earlier = testsupport::readHostFile("C:\\ZDWAVE\\S6.WAV");
  WaveRecorder r;
  Events e;
  watch(r, e);
  r.setFileName("S6.WAV");
  r.Recording();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  feed(2.0, kStereo);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(r.isRecording()) << "the take ended by itself";
  r.Stop();
  deliverEvents();
  EXPECT_FALSE(r.takeSaved());
  EXPECT_GE(e.fault, 1);
  EXPECT_TRUE(r.lastError().contains("not saved")) << r.lastError().toStdString();
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\S6.WAV"), earlier);
  EXPECT_FALSE(platform::fs::fileExists("C:\\ZDWAVE\\S6.WAV.~take"));
}

// Killed during a take (a second process, ended with SIGKILL): the item's WAV and MP3
// are as they were and play; the partial take beside them is a WAVE that plays.
TEST_F(RecorderTest, TakeKilledMidWayLeavesTheOldAudio) {
  const QString wavPath = wav("C:\\ZDWAVE\\M5.WAV", 44100, 2, 1.5, kStereo);
  const QString mp3Path = mp3("C:\\ZDWAVE\\M5.MP3", 44100, 2, 2.0, kStereo);
  const QByteArray oldWav = testsupport::readHostFile(wavPath);
  const QByteArray oldMp3 = testsupport::readHostFile(mp3Path);

  testsupport::ChildProcess child(
      {QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
       "--gtest_filter=RecorderTest.DISABLED_ChildRecordsUntilKilled"},
      {"ZEDRA_TAKE_CHILD=" + dataHome->path()});
  ASSERT_TRUE(child.started());
  const QByteArray said = child.readUntil("TAKE READY");
  ASSERT_TRUE(said.contains("TAKE READY")) << said.toStdString();
  child.kill(SIGKILL);
  const int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  EXPECT_EQ(testsupport::readHostFile(wavPath), oldWav);
  EXPECT_EQ(testsupport::readHostFile(mp3Path), oldMp3);
  for (const auto& [path, lengthMs] : {std::pair{wavPath, 1500}, std::pair{mp3Path, 2000},
                                       std::pair{QString("C:\\ZDWAVE\\M5.WAV.~take"), 1000}}) {
    SCOPED_TRACE(path.toStdString());
    platform::audio::MediaPlayer p;
    p.setFileName(path);
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
    EXPECT_NEAR(p.Length(), lengthMs, 60);
    p.setCommand("Play");
    renderMs(lengthMs + 100);
    EXPECT_EQ(p.Mode(), platform::audio::MediaPlayer::ModeStopped);
    EXPECT_EQ(p.Position(), p.Length());
  }
}

// The second process of the test above (run only by it): records a second of M5.WAV into
// the data root it is given, says so, and waits to be killed.
TEST_F(RecorderTest, DISABLED_ChildRecordsUntilKilled) {
  const QByteArray root = qgetenv("ZEDRA_TAKE_CHILD");
  ASSERT_FALSE(root.isEmpty());
  dataHome.reset();
  qputenv("XDG_DATA_HOME", root);
  platform::fs::resetForTests();
  platform::fs::ChDrive("C");
  platform::fs::ChDir("C:\\ZDWAVE");
  WaveRecorder r;
  r.setFileName("M5.WAV");
  r.Recording();
  feed(1.0, kStereo);
  ASSERT_TRUE(r.waitWritten());
  std::printf("TAKE READY\n");
  std::fflush(stdout);
  char c = 0;
  while (::read(0, &c, 1) != 0) {
  }
}

TEST_F(RecorderTest, MaxRecordTimeEndsTheTakeByItself) {
  WaveRecorder r;
  Events e;
  watch(r, e);
  r.setFileName("S2.WAV");
  r.setMaxRecordTime(300);
  r.Recording();
  feed(0.5, kStereo);
  EXPECT_EQ(r.State(), WaveRecorder::StateClosed) << "closed by itself";
  EXPECT_EQ(ScriptedCapture::active(), nullptr);
  EXPECT_EQ(r.FileLength(), 300);
  deliverEvents();
  EXPECT_EQ(e.start, 1);
  EXPECT_EQ(e.stop, 1);
  r.Stop();  // the screen's stop action comes after
  deliverEvents();
  EXPECT_EQ(e.stop, 1);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S2.WAV").info.frames, 300 * 44100 / 1000);
}

TEST_F(RecorderTest, ASecondTakeReplacesTheFirst) {
  WaveRecorder r;
  r.setFileName("M7.WAV");
  r.Recording();
  feed(1.0, kStereo);
  r.Stop();
  r.Recording();
  feed(0.2, kStereo);
  r.Stop();
  EXPECT_EQ(r.FileLength(), 200);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\M7.WAV").info.frames, 8820);
}

// A held take waits beside the file until its owner decides: saved it replaces the file,
// dropped it leaves the file as it was; a fault the file layer sets meanwhile fails it.
TEST_F(RecorderTest, AHeldTakeReplacesTheFileOnlyWhenSaved) {
  const QString earlierPath = wav("C:\\ZDWAVE\\M8.WAV", 44100, 2, 0.2, kStereo);
  const QByteArray earlier = testsupport::readHostFile(earlierPath);
  WaveRecorder r;
  Events e;
  watch(r, e);
  r.setHoldTake(true);
  r.setFileName("M8.WAV");

  r.Recording();
  feed(0.5, kStereo);
  r.Stop();
  EXPECT_TRUE(r.takeHeld());
  EXPECT_FALSE(r.takeSaved());
  EXPECT_EQ(testsupport::readHostFile(earlierPath), earlier);
  r.discardTake();
  EXPECT_FALSE(r.takeHeld());
  EXPECT_FALSE(platform::fs::fileExists("C:\\ZDWAVE\\M8.WAV.~take"));
  EXPECT_EQ(testsupport::readHostFile(earlierPath), earlier);

  r.Recording();
  feed(0.3, kStereo);
  r.Stop();
  ASSERT_TRUE(r.saveTake());
  EXPECT_TRUE(r.takeSaved());
  EXPECT_FALSE(r.takeHeld());
  EXPECT_EQ(readWave(earlierPath).info.frames, 13230);
  EXPECT_FALSE(r.saveTake()) << "nothing held any more";

  // The disk fills up during a take: it ends by itself, reported, nothing held or saved.
  const QByteArray saved = testsupport::readHostFile(earlierPath);
  r.Recording();
  feed(0.2, kStereo);
  platform::fs::injectFault("C:\\ZDWAVE", platform::fs::DiskFull);
  feed(0.3, kStereo);
  platform::fs::clearFaults();
  EXPECT_FALSE(r.isRecording());
  deliverEvents();
  EXPECT_FALSE(r.takeHeld());
  EXPECT_FALSE(r.takeSaved());
  EXPECT_TRUE(r.lastError().contains("Disk full")) << r.lastError().toStdString();
  EXPECT_EQ(e.fault, 1);
  EXPECT_EQ(testsupport::readHostFile(earlierPath), saved);
  EXPECT_FALSE(platform::fs::fileExists("C:\\ZDWAVE\\M8.WAV.~take"));
}

TEST_F(RecorderTest, FormatIsKeptInTheSettingsAndUsedForTheTake) {
  WaveRecorder a;
  EXPECT_FALSE(a.LoadFormatFromRegistry(Hive::CurrentUser, kKey, kValue)) << "nothing stored yet";
  EXPECT_EQ(a.InputFormat(), "PCM 44100 Hz, 16 Bit, Stereo");

  WaveRecorder::setFormatChooser([](const WaveFormat&) { return WaveFormat{22050, 8, 1}; });
  a.SelectFormat();
  EXPECT_EQ(a.InputFormat(), "PCM 22050 Hz, 8 Bit, Mono");
  WaveRecorder::setFormatChooser([](const WaveFormat&) { return std::nullopt; });  // Cancel
  a.SelectFormat();
  EXPECT_EQ(a.InputFormat(), "PCM 22050 Hz, 8 Bit, Mono");
  a.SaveFormatInRegistry(Hive::CurrentUser, kKey, kValue);

  WaveRecorder b;
  ASSERT_TRUE(b.LoadFormatFromRegistry(Hive::CurrentUser, kKey, kValue));
  EXPECT_EQ(b.format(), (WaveFormat{22050, 8, 1}));
  b.setFileName("L5.WAV");
  b.Recording();
  ASSERT_NE(ScriptedCapture::active(), nullptr);
  EXPECT_EQ(ScriptedCapture::active()->rate(), 22050);
  EXPECT_EQ(ScriptedCapture::active()->channels(), 1);
  feed(0.2, tone(440, 0.5, 22050), 22050, 1);
  b.Stop();
  const Wave w = readWave("C:\\ZDWAVE\\L5.WAV");
  EXPECT_EQ(w.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
  EXPECT_EQ(w.info.samplerate, 22050);
  EXPECT_EQ(w.info.channels, 1);
  EXPECT_EQ(w.info.frames, 4410);
  EXPECT_EQ(b.FileLength(), 200);

  // A stored value that is not a format is passed over.
  platform::settings::setValue(Hive::CurrentUser, kKey, kValue, "PCM, lots of Hz");
  WaveRecorder c;
  EXPECT_FALSE(c.LoadFormatFromRegistry(Hive::CurrentUser, kKey, kValue));
  EXPECT_EQ(c.format(), WaveFormat{});
}

TEST_F(RecorderTest, FormatDialogShowsAndReturnsTheChoice) {
  platform::audio::WaveFormatDialog d(WaveFormat{48000, 24, 2});
  EXPECT_EQ(d.format(), (WaveFormat{48000, 24, 2}));
  EXPECT_GT(d.minimumWidth(), QFontMetrics(d.font()).horizontalAdvance(d.windowTitle()) + 100)
      << "room for the whole title beside the title bar's icon and buttons";
  d.rateBox()->setCurrentIndex(d.rateBox()->findData(11025));
  d.channelsBox()->setCurrentIndex(d.channelsBox()->findData(1));
  EXPECT_EQ(d.format(), (WaveFormat{11025, 24, 1}));
}

// A take that cannot start says why, raises no OnStart, leaves the recorder closed and
// the earlier take of that name as it was.
TEST_F(RecorderTest, TakeThatCannotStartRaisesAFault) {
  testsupport::writeHostFile("C:\\ZDWAVE\\S9.WAV", "earlier take");
  platform::fs::injectFault("C:\\ZDWAVE\\S8.WAV", platform::fs::PermissionDenied);
  struct Case {
    const char* what;
    QString fileName;
    bool inputFails;
  };
  const std::vector<Case> cases = {
      {"no input device", "S9.WAV", true},
      {"absent drive", "Q:\\ZDWAVE\\S9.WAV", false},
      {"missing folder", "C:\\NOWHERE\\S9.WAV", false},
      {"permission denied", "S8.WAV", false},
      {"no file name", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveRecorder::setCaptureFactory([fail = c.inputFails] {
      auto capture = std::make_unique<ScriptedCapture>();
      if (fail) capture->failWith = "no capture device";
      return capture;
    });
    WaveRecorder r;
    Events e;
    watch(r, e);
    r.setFileName(c.fileName);
    r.Recording();
    EXPECT_EQ(r.State(), WaveRecorder::StateClosed);
    EXPECT_EQ(ScriptedCapture::active(), nullptr);
    EXPECT_FALSE(r.lastError().isEmpty());
    deliverEvents();
    EXPECT_EQ(e.fault, 1);
    EXPECT_EQ(e.start, 0);
    EXPECT_EQ(r.FileLength(), 0);
    r.Stop();
  }
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\S9.WAV"), "earlier take");
}

TEST_F(RecorderTest, InputLostMidTakeKeepsWhatWasRecorded) {
  WaveRecorder r;
  Events e;
  watch(r, e);
  r.setFileName("S3.WAV");
  r.Recording();
  const long fed = feed(0.3, kStereo);
  ScriptedCapture::active()->setLost(true);
  clock.advance(WaveRecorder::kDrainMs);
  EXPECT_EQ(r.State(), WaveRecorder::StateClosed);
  deliverEvents();
  EXPECT_EQ(e.fault, 1);
  EXPECT_EQ(e.stop, 1);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S3.WAV").info.frames, fed);
}

// At the program's end (or when the recorder goes with its window) the take is closed
// with everything captured so far, including what was not yet written.
TEST_F(RecorderTest, TakesAreClosedAtTheEnd) {
  WaveRecorder r;
  r.setFileName("S4.WAV");
  r.Recording();
  const long fed = feed(0.4, kStereo, 44100, 2, /*drainLast=*/false);
  platform::setEndProgramThrows(true);
  EXPECT_THROW(platform::endProgram(), platform::ProgramEnded);
  EXPECT_EQ(r.State(), WaveRecorder::StateClosed);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S4.WAV").info.frames, fed);

  r.Recording();
  const long again = feed(0.1, kStereo, 44100, 2, false);
  WaveRecorder::finaliseAll();
  EXPECT_EQ(r.State(), WaveRecorder::StateClosed);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S4.WAV").info.frames, again);

  long fed2 = 0;
  {
    WaveRecorder gone;
    gone.setFileName("S5.WAV");
    gone.Recording();
    fed2 = feed(0.25, kStereo, 44100, 2, false);
  }
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S5.WAV").info.frames, fed2);
}

// SDL's "disk" driver reads a raw file as the microphone (float samples, as opened).
TEST_F(RecorderTest, RecordsFromSdlDiskDriver) {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio is in use with another driver";
  const long frames = 22050;
  const auto signal = samples(frames, 2, kStereo);
  const QString raw = dataHome->path() + "/mic.raw";
  {
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(signal.data()), static_cast<qint64>(signal.size() * sizeof(float)));
  }
  const QByteArray oldDriver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILEIN", raw.toLocal8Bit());
  qputenv("SDL_DISKAUDIODELAY", "2");  // ms per buffer: faster than real time
  WaveRecorder::setCaptureFactory(nullptr);

  WaveRecorder r;
  r.setFileName("D1.WAV");
  r.Recording();
  QElapsedTimer elapsed;
  elapsed.start();
  while (r.isRecording() && r.Position() < 800 && elapsed.elapsed() < 5000) {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
    clock.advance(WaveRecorder::kDrainMs);
  }
  r.Stop();
  qputenv("SDL_AUDIODRIVER", oldDriver);
  qunsetenv("SDL_DISKAUDIOFILEIN");
  qunsetenv("SDL_DISKAUDIODELAY");
  ASSERT_TRUE(r.lastError().isEmpty()) << r.lastError().toStdString();

  const Wave w = readWave("C:\\ZDWAVE\\D1.WAV");
  ASSERT_GE(w.info.frames, frames);
  for (long i = 0; i < frames; i += 101) {
    ASSERT_NEAR(w.data[2 * i], signal[2 * i], 1.0 / 32768 + 1e-6) << i;
    ASSERT_NEAR(w.data[2 * i + 1], signal[2 * i + 1], 1.0 / 32768 + 1e-6) << i;
  }
}
