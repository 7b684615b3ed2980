// Recording a take on the three recorder screens: where it goes, in which format, how
// its length reaches the record, how a take ends (stop, limit, lost input, closing,
// the program ending) and what a "&Start" that cannot record does.
#include <sndfile.h>

#include <QDir>

#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "RecorderFixture.h"
#include "ScriptedCapture.h"
#include "platform/fs/Fs.h"
#include "records/Numbers.h"
#include "records/Paths.h"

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

// A window closed is not a save: the close box stops the take and drops it, so the item's
// record and audio stay as they were (a new item stays without audio), and a box says so.
TEST_F(RecorderTest, ClosingDuringATakeDropsItAndLeavesRecordAndAudioAsTheyWere) {
  struct Case {
    const char* name;
    Kind kind;
    QStringList handOff;
    int oldAudioMs;      // 0: the item has no audio
    bool takeFirst;      // a take stopped and saved before the one closed
  };
  const QStringList song{"5", "M1", "C", "The Artist", "The Song", "B", "06-15-01", "1999"};
  const Case cases[] = {
      {"re-record of a song with audio", Kind::Music, song, 5000, false},
      {"a new spot", Kind::Spot, spotHandOff(""), 0, false},
      {"a second take after a saved one", Kind::Music, song, 5000, true},
  };
  storeFormat(8000, 16, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes().clear();
    const QString id = c.handOff[1];
    const QString wav = "C:\\ZDWAVE\\" + id + ".WAV";
    const QString dat = "C:\\ZDDATA\\" + id + ".DAT";
    if (exists(wav)) platform::fs::Kill(wav);
    if (c.oldAudioMs > 0) writeWav(wav, c.oldAudioMs);
    handOff(c.handOff);
    RecorderScreen& s = open(c.kind);
    if (c.takeFirst) {
      press(s.RecordBtn);
      record(2000);
      press(s.StopBtn);
    }
    const QByteArray recordBefore = testsupport::readHostFile(dat);
    const QByteArray audioBefore = exists(wav) ? testsupport::readHostFile(wav) : QByteArray();

    press(s.RecordBtn);
    record(3000);
    // While the box is up the window's timers and the recorder's events go on.
    QString statusUnderTheBox;
    boxes().expectMsgBox(platform::vbOK, [&] {
      advance(2000);
      statusUnderTheBox = s.Text6.Text();
    });
    event([&] { s.unload(platform::ui::vbFormControlMenu); });
    deliver();
    EXPECT_NE(statusUnderTheBox, kFileSaved);
    EXPECT_EQ(s.WaveRecorder.State(), WaveRecorder::StateClosed);
    EXPECT_EQ(ScriptedCapture::active(), nullptr);
    ASSERT_EQ(boxes().transcript().size(), 1u);
    EXPECT_EQ(lastBox().title, "Zedra Recorder");
    EXPECT_EQ(lastBox().text, "The take was not kept: the recorder was closed before it was saved.\n" + id +
                                  " stays as it was before the take.");
    EXPECT_EQ(testsupport::readHostFile(dat), recordBefore);
    EXPECT_EQ(exists(wav) ? testsupport::readHostFile(wav) : QByteArray(), audioBefore);
    EXPECT_FALSE(exists(wav + ".~take")) << "nothing is left beside the audio";
    if (c.takeFirst) {
      EXPECT_EQ(lines(dat)[0], "\"2.0\"");
      EXPECT_EQ(readWave(wav).frames, 16000) << "the saved take and its length";
    }
    EXPECT_FALSE(forms::get<RecordSpot>().isLoaded()) << "the close box opens no entry screen";
  }
}

// The program ending during a take (File > Exit) drops it as the close box does.
TEST_F(RecorderTest, TheProgramEndingDuringATakeDropsIt) {
  storeFormat(8000, 16, 2);
  writeWav("C:\\ZDWAVE\\M1.WAV", 5000);
  handOff({"5", "M1", "C", "The Artist", "The Song", "B", "06-15-01", "1999"});
  const QByteArray recordBefore = testsupport::readHostFile("C:\\ZDDATA\\M1.DAT");
  const QByteArray audioBefore = testsupport::readHostFile("C:\\ZDWAVE\\M1.WAV");
  RecorderScreen& s = open(Kind::Music);
  press(s.RecordBtn);
  record(1500);
  EXPECT_THROW(platform::endProgram(), platform::ProgramEnded);
  EXPECT_EQ(s.WaveRecorder.State(), WaveRecorder::StateClosed);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\M1.DAT"), recordBefore);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\M1.WAV"), audioBefore);
  EXPECT_FALSE(exists("C:\\ZDWAVE\\M1.WAV.~take"));
}

// A take a crash cut short (kill -9, a power cut) is left beside the audio it would have
// replaced, which is whole: drive C's are removed at the next start, and an item's on any
// drive at its next opening in a recorder. A take under way is never one of them.
TEST_F(RecorderTest, TakesACrashLeftAreRemovedAtStartAndAtTheItemsOpening) {
  makeDrive('D');
  platform::fs::MkDir("D:\\ZDWAVE");
  makeDir("C:\\ZDTIME");
  writeWav("C:\\ZDWAVE\\M1.WAV", 500);
  const QByteArray audio = testsupport::readHostFile("C:\\ZDWAVE\\M1.WAV");
  for (const char* left : {"C:\\ZDWAVE\\M1.WAV.~take", "C:\\ZDWAVE\\m2.wav.~take", "C:\\ZDTIME\\T0130.WAV.~take",
                           "D:\\ZDWAVE\\M7.WAV.~take"})
    writeWav(left, 300);

  testsupport::writeHostFile(records::paths::RegOcxDta(), "1\r\n");
  forms::get<MDIFormMainMenu>().show();
  EXPECT_TRUE(boxes().transcript().empty());
  for (const char* gone : {"C:\\ZDWAVE\\M1.WAV.~take", "C:\\ZDWAVE\\m2.wav.~take", "C:\\ZDTIME\\T0130.WAV.~take"})
    EXPECT_FALSE(exists(gone)) << gone;
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\M1.WAV"), audio);
  EXPECT_TRUE(exists("D:\\ZDWAVE\\M7.WAV.~take")) << "other drives are not walked at start";

  // The item's opening; then a take of its own under way stays while another screen opens.
  storeFormat(8000, 16, 1);
  handOff({"[New]", "M7", "D", "A", "T", "B", "06-15-01", "1999"});
  RecorderScreen& music = open(Kind::Music);
  EXPECT_FALSE(exists("D:\\ZDWAVE\\M7.WAV.~take"));
  press(music.RecordBtn);
  record(500);
  ASSERT_TRUE(exists("D:\\ZDWAVE\\M7.WAV.~take"));
  handOff({"[New]", "M7", "D", "A", "T", "", "06-15-01", "", "J", ""}, /*alsoRecord=*/false);
  RecorderScreen& spot = open(Kind::Spot);
  event([&] { platform::audio::WaveRecorder::removeLeftoverTakes("D:\\ZDWAVE"); });
  EXPECT_TRUE(exists("D:\\ZDWAVE\\M7.WAV.~take")) << "the take under way stays";
  press(music.StopBtn);
  EXPECT_EQ(readWave("D:\\ZDWAVE\\M7.WAV").frames, 4000);
  event([&] { spot.unload(); });
  event([&] { music.unload(); });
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
