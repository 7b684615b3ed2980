// Recording a take on the three recorder screens: where it goes, in which format, how
// its length reaches the record, how a take ends (stop, limit, lost input, closing,
// the program ending) and what a "&Start" that cannot record does.
#include <sndfile.h>

#include <QDir>

#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "RecorderFixture.h"
#include "ScriptedCapture.h"
#include "platform/fs/Fs.h"
#include "records/Numbers.h"

using namespace rectest;
using testsupport::ScriptedCapture;
using platform::audio::WaveRecorder;

namespace {

const QString kFileSaved =
    "File Saved: Click 'Exit' for New File, 'Start' to Re-Record, 'Audition' to Listen.";

QStringList spotHandOff(const QString& requestedLength) {
  return {"[New]", "S12", "C", "Acme Motors", "Spring Sale", "06-15-01", "07-01-01", "A", "J", requestedLength};
}

}  // namespace

// ---- A take and its length, per kind ------------------------------------------------

struct TakeCase {
  Kind kind;
  QStringList handOff;
  QList<int> format;  // stored rate, bits, channels; empty: the design format
  long long ms;
  QStringList recordLines;  // the record after the stop
  QString wavPath;
  int wavFormat;
};

TEST_F(RecorderTest, TakeIsRecordedIntoItsDriveAndItsMeasuredLengthRewritesTheRecord) {
  const QList<TakeCase> cases = {
      // A spot: ten lines, the empty RequestedLength a quoted empty text; the design format.
      {Kind::Spot, spotHandOff(""), {}, 30049,
       quoted({"30.0", "S12", "C", "Acme Motors", "Spring Sale", "06-15-01", "07-01-01", "A", "J", ""}),
       "C:\\ZDWAVE\\S12.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      // A song from an eight-line hand-over: ten lines, the last two empty; a stored format.
      {Kind::Music, {"[New]", "M12", "C", "The Artist", "The Song", "B", "06-15-01", "1999"}, {22050, 16, 1}, 45678,
       quoted({"45.7", "M12", "C", "The Artist", "The Song", "B", "06-15-01", "1999"}) << "" << "",
       "C:\\ZDWAVE\\M12.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      // A legal id on drive D: eleven lines ending in two empty ones and the null.
      {Kind::Liner, {"[New]", "LL7", "D", "Station ID", "K", "2", "06-15-01", ""}, {8000, 8, 1}, 30049,
       quoted({"30.0", "LL7", "D", "Station ID", "K", "2", "06-15-01", ""}) << "" << "" << "#NULL#",
       "D:\\ZDWAVE\\LL7.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
  };
  makeDrive('D');
  platform::fs::MkDir("D:\\ZDWAVE");
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(kindName(c.kind));
    if (c.format.isEmpty()) {
      platform::settings::removeValue(platform::settings::Hive::CurrentUser, RecorderScreen::formatKey(),
                                      RecorderScreen::formatValue());
    } else {
      storeFormat(c.format[0], c.format[1], c.format[2]);
    }
    const QString id = c.handOff[1];
    handOff(c.handOff);
    // An imported .MP3 of the same record would be played instead of the new take.
    const QString mp3 = c.wavPath.left(c.wavPath.size() - 4) + ".mp3";
    testsupport::writeHostFile(mp3, "ID3");

    RecorderScreen& s = open(c.kind);
    EXPECT_EQ(s.Text4.Text(), "[New]");
    press(s.RecordBtn);
    EXPECT_EQ(s.Text6.Text(), "Currently Recording " + id + ".WAV");
    EXPECT_FALSE(s.RecordBtn.Enabled()) << "OnStart";
    EXPECT_TRUE(s.StopBtn.Enabled());
    EXPECT_FALSE(s.NowExit.Enabled());
    EXPECT_FALSE(s.CancelButton.Enabled());
    EXPECT_FALSE(s.changesettingsButton.Enabled());
    EXPECT_TRUE(s.SaveSettingsButton.Enabled());

    EXPECT_EQ(record(c.ms), c.ms);
    EXPECT_EQ(s.Text1.Text(), records::CStr(c.ms / 1000.0)) << "seconds recorded so far";
    EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT")[0], "\"[New]\"") << "nothing is written while recording";

    press(s.StopBtn);
    EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT"), c.recordLines);
    EXPECT_EQ(s.Text4.Text(), "[New]") << "the length box keeps the handed-over value";
    EXPECT_EQ(s.Text6.Text(), kFileSaved);
    for (auto* b : {&s.NowExit, &s.Command1, &s.changesettingsButton, &s.CancelButton}) EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(s.RecordBtn.Enabled()) << "OnStop";
    EXPECT_FALSE(s.StopBtn.Enabled());
    EXPECT_FALSE(exists(mp3)) << "the older .MP3 is gone";

    const Wave w = readWave(c.wavPath);
    ASSERT_TRUE(w.opened);
    const int rate = c.format.isEmpty() ? 44100 : c.format[0];
    EXPECT_EQ(w.rate, rate);
    EXPECT_EQ(w.channels, c.format.isEmpty() ? 2 : c.format[2]);
    EXPECT_EQ(w.format, c.wavFormat);
    EXPECT_EQ(w.frames, (c.ms * rate + 999) / 1000);
    event([&] { s.unload(); });
  }
  EXPECT_EQ(platform::fs::currentDrive(), QChar('D')) << "the last take's drive stays current";
  EXPECT_EQ(platform::fs::CurDir(), "D:\\ZDWAVE");
}

TEST_F(RecorderTest, ASecondTakeReplacesTheFirstAndItsLength) {
  storeFormat(8000, 16, 1);
  handOff({"[New]", "M12", "C", "A", "T", "B", "06-15-01", "1999"});
  RecorderScreen& s = open(Kind::Music);
  press(s.RecordBtn);
  record(2000);
  press(s.StopBtn);
  EXPECT_EQ(lines("C:\\ZDDATA\\M12.DAT")[0], "\"2.0\"");
  press(s.RecordBtn);
  record(1500);
  press(s.StopBtn);
  EXPECT_EQ(lines("C:\\ZDDATA\\M12.DAT")[0], "\"1.5\"");
  EXPECT_EQ(readWave("C:\\ZDWAVE\\M12.WAV").frames, 12000);

  // A take stopped at once is saved with what was measured: no check holds it back.
  press(s.RecordBtn);
  press(s.StopBtn);
  EXPECT_EQ(lines("C:\\ZDDATA\\M12.DAT")[0], "\"0.0\"");
  const Wave empty = readWave("C:\\ZDWAVE\\M12.WAV");
  EXPECT_TRUE(empty.opened) << "an empty take is still a valid file";
  EXPECT_EQ(empty.frames, 0);
}

TEST_F(RecorderTest, StopWithoutATakeLeavesTheRecordAsHandedOverAndOpensTheWayOut) {
  handOff(spotHandOff("30"));
  writeOldWav("C:\\ZDWAVE\\S12.WAV");
  testsupport::writeHostFile("C:\\ZDWAVE\\S12.MP3", "ID3");
  const QByteArray before = testsupport::readHostFile("C:\\ZDDATA\\S12.DAT");

  RecorderScreen& s = open(Kind::Spot);
  EXPECT_TRUE(s.StopBtn.Enabled()) << "usable from the start";
  press(s.StopBtn);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\S12.DAT"), before);
  EXPECT_TRUE(exists("C:\\ZDWAVE\\S12.MP3")) << "no take was saved";
  EXPECT_TRUE(readWave("C:\\ZDWAVE\\S12.WAV").opened);
  for (auto* b : {&s.NowExit, &s.Command1, &s.changesettingsButton, &s.CancelButton}) EXPECT_TRUE(b->Enabled());

  press(s.NowExit);
  EXPECT_FALSE(s.isLoaded());
  EXPECT_TRUE(forms::get<RecordSpot>().isVisible()) << "the entry screen is back";
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\S12.DAT"), before) << "nothing is handed back";
}

// ---- The spot's limit ----------------------------------------------------------------

TEST_F(RecorderTest, SpotLimitFollowsTheRequestedLength) {
  struct Case {
    QString requested;
    qint64 limit;
    QString label;
  };
  const QList<Case> cases = {
      {"30", 30000, "out of 30 Secs."},
      {"60", 60000, "out of 60 Secs."},
      {"90", 90000, "out of 90 Secs."},
      {"", 10000000, ""},
      {"45", 45000, "out of 45 Secs."},
      {"10000", 10000000, "out of 10000 Secs."},
      // Not a number of seconds from 1 to 10000: recorded until stopped.
      {"0", 10000000, ""},
      {"10001", 10000000, ""},
      {"99999999999999999999", 10000000, ""},
      {"4x", 10000000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested.toStdString());
    handOff(spotHandOff(c.requested));
    RecorderScreen& s = open(Kind::Spot);
    EXPECT_EQ(s.Label17.Caption(), "") << "empty at open";
    press(s.RecordBtn);
    EXPECT_EQ(s.WaveRecorder.MaxRecordTime(), c.limit);
    EXPECT_EQ(s.Label17.Caption(), c.label);
    press(s.StopBtn);
    event([&] { s.unload(); });
  }
}

TEST_F(RecorderTest, SpotStopsByItselfAtItsLimitAndIsSavedOnce) {
  storeFormat(8000, 16, 1);
  handOff(spotHandOff("45"));
  RecorderScreen& s = open(Kind::Spot);
  press(s.RecordBtn);
  EXPECT_EQ(record(50000), 45000) << "the input closes at the limit";
  advance(1000);
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT")[0], "\"45.0\"") << "saved within a second";
  EXPECT_EQ(s.Text6.Text(), kFileSaved);
  EXPECT_TRUE(s.RecordBtn.Enabled());
  EXPECT_FALSE(s.StopBtn.Enabled());
  EXPECT_TRUE(s.NowExit.Enabled());
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S12.WAV").frames, 45 * 8000);

  // Saved once: nothing writes the record again.
  platform::fs::Kill("C:\\ZDDATA\\S12.DAT");
  advance(3000);
  EXPECT_FALSE(exists("C:\\ZDDATA\\S12.DAT"));
}

TEST_F(RecorderTest, ATakeEndedByItsInputIsSavedOnTheMusicScreenToo) {
  storeFormat(8000, 16, 1);
  handOff({"[New]", "M12", "C", "A", "T", "B", "06-15-01", "1999"});
  RecorderScreen& s = open(Kind::Music);
  press(s.RecordBtn);
  record(2000);
  boxes().expectMsgBox(platform::vbOK);
  ScriptedCapture::active()->setLost(true);
  advance(1100);
  EXPECT_EQ(boxes().transcript().back().title, "Zedra Recorder");
  EXPECT_EQ(lines("C:\\ZDDATA\\M12.DAT")[0], "\"2.0\"");
  EXPECT_TRUE(s.NowExit.Enabled());
}

// ---- Closing and ending during a take ---------------------------------------------

TEST_F(RecorderTest, ClosingDuringATakeStopsItAndWritesNothing) {
  storeFormat(8000, 16, 1);
  handOff(spotHandOff(""));
  RecorderScreen& s = open(Kind::Spot);
  press(s.RecordBtn);
  record(1000);
  event([&] { s.unload(platform::ui::vbFormControlMenu); });
  deliver();
  EXPECT_EQ(s.WaveRecorder.State(), WaveRecorder::StateClosed);
  EXPECT_EQ(ScriptedCapture::active(), nullptr);
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT")[0], "\"[New]\"");
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S12.WAV").frames, 8000);
  EXPECT_FALSE(forms::get<RecordSpot>().isLoaded()) << "the close box opens no entry screen";
}

TEST_F(RecorderTest, TakeInProgressIsAValidWaveWhenTheProgramEnds) {
  storeFormat(8000, 16, 2);
  handOff(spotHandOff(""));
  RecorderScreen& s = open(Kind::Spot);
  press(s.RecordBtn);
  record(1500);
  EXPECT_THROW(platform::endProgram(), platform::ProgramEnded);
  EXPECT_EQ(s.WaveRecorder.State(), WaveRecorder::StateClosed);
  const Wave w = readWave("C:\\ZDWAVE\\S12.WAV");
  ASSERT_TRUE(w.opened);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.frames, 12000);
}

// ---- "&Start" that cannot record --------------------------------------------------

TEST_F(RecorderTest, StartWithAnAbsentDriveRecordsNothingAndSaysSo) {
  // A drive never there, and one removed after the screen opened: no take anywhere, the
  // record as it was, the drive box.
  for (const char* drive : {"Q", "D"}) {
    SCOPED_TRACE(drive);
    makeDrive('D');
    platform::fs::MkDir("D:\\ZDWAVE");
    handOff({"[New]", "M12", drive, "A", "T", "B", "06-15-01", "1999"});
    const QByteArray before = testsupport::readHostFile("C:\\ZDDATA\\M12.DAT");
    RecorderScreen& s = open(Kind::Music);
    ASSERT_TRUE(QDir(QString::fromStdString(platform::fs::driveFolder('D').string())).removeRecursively());
    boxes().expectMsgBox(platform::vbOK);
    press(s.RecordBtn);
    EXPECT_EQ(boxes().transcript().back().title, "An Error Has Occurred: Err = 68");
    EXPECT_EQ(boxes().transcript().back().text,
              QStringLiteral("Make sure the %1 Drive is ready, and try again.\n"
                             "Otherwise, select a different recording drive.").arg(drive));
    EXPECT_EQ(ScriptedCapture::active(), nullptr);
    EXPECT_TRUE(s.Text6.Text().startsWith(QStringLiteral("The audio folder %1:\\ZDWAVE cannot be used").arg(drive)));
    for (auto* b : {&s.NowExit, &s.Command1, &s.changesettingsButton, &s.CancelButton}) EXPECT_TRUE(b->Enabled());
    advance(2000);
    press(s.StopBtn);
    EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\M12.DAT"), before);
    EXPECT_EQ(platform::fs::listFiles("C:\\ZDWAVE", "*"), QStringList{});
    s.unload();
  }
}

TEST_F(RecorderTest, StartCreatesTheAudioFolderOfADriveThatLacksIt) {
  makeDrive('E');
  storeFormat(8000, 16, 1);
  handOff({"[New]", "L5", "E", "Liner", "K", "1", "", ""});
  RecorderScreen& s = open(Kind::Liner);
  press(s.RecordBtn);
  record(500);
  press(s.StopBtn);
  EXPECT_EQ(readWave("E:\\ZDWAVE\\L5.WAV").frames, 4000);
  EXPECT_EQ(lines("C:\\ZDDATA\\L5.DAT")[0], "\"0.5\"");
}

TEST_F(RecorderTest, AHandOverNamingNoDriveRecordsOnTheCurrentDrive) {
  makeDrive('D');
  platform::fs::MkDir("D:\\ZDWAVE");
  platform::fs::ChDrive("D");
  storeFormat(8000, 16, 1);
  handOff({"[New]", "L5", "", "Liner", "K", "1", "", ""});
  testsupport::writeHostFile("D:\\ZDWAVE\\L5.MP3", "ID3");
  RecorderScreen& s = open(Kind::Liner);
  press(s.RecordBtn);
  record(500);
  press(s.StopBtn);
  EXPECT_EQ(readWave("D:\\ZDWAVE\\L5.WAV").frames, 4000);
  EXPECT_FALSE(exists("C:\\ZDWAVE\\L5.WAV"));
  EXPECT_FALSE(exists("D:\\ZDWAVE\\L5.MP3")) << "the older .MP3 beside the take is gone";
  EXPECT_EQ(lines("C:\\ZDDATA\\L5.DAT"),
            quoted({"0.5", "L5", "", "Liner", "K", "1", "", ""}) << "" << "" << "#NULL#")
      << "the drive line stays empty, as handed over";
}

TEST_F(RecorderTest, AnInputThatCannotOpenLeavesTheEarlierTakeAndTheRecord) {
  storeFormat(8000, 16, 1);
  handOff(spotHandOff(""));
  RecorderScreen& s = open(Kind::Spot);
  press(s.RecordBtn);
  record(1000);
  press(s.StopBtn);
  const QByteArray saved = testsupport::readHostFile("C:\\ZDDATA\\S12.DAT");
  ASSERT_EQ(lines("C:\\ZDDATA\\S12.DAT")[0], "\"1.0\"");

  WaveRecorder::setCaptureFactory([] {
    auto c = std::make_unique<ScriptedCapture>();
    c->failWith = "no microphone";
    return c;
  });
  boxes().expectMsgBox(platform::vbOK);
  press(s.RecordBtn);
  EXPECT_TRUE(boxes().transcript().back().text.contains("no microphone"));
  EXPECT_TRUE(s.Text6.Text().contains("no microphone"));
  EXPECT_TRUE(s.NowExit.Enabled());
  advance(3000);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\S12.DAT"), saved);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S12.WAV").frames, 8000);
}

TEST_F(RecorderTest, ARecordThatCannotBeWrittenKeepsTheTakeAndStopTriesAgain) {
  storeFormat(8000, 16, 1);
  handOff(spotHandOff(""));
  RecorderScreen& s = open(Kind::Spot);
  press(s.RecordBtn);
  record(1000);
  // The disk is full: the record still reads, its new version cannot be written.
  platform::fs::injectCommitFault("C:\\ZDDATA\\S12.DAT", platform::fs::DiskFull);
  boxes().expectMsgBox(platform::vbOK);
  press(s.StopBtn);
  EXPECT_EQ(boxes().transcript().back().style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_NE(s.Text6.Text(), kFileSaved);
  EXPECT_EQ(readWave("C:\\ZDWAVE\\S12.WAV").frames, 8000);

  platform::fs::clearFaults();
  press(s.StopBtn);
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT")[0], "\"1.0\"");
  EXPECT_EQ(s.Text6.Text(), kFileSaved);
}
