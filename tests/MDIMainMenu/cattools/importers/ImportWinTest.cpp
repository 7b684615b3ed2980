// The one-file importer: its set-up with and without a preset record, choosing a record and
// the remembered folder, the import with its rewrite by kind, and every way it fails.
#include <chrono>
#include <filesystem>

#include "ImportFixture.h"
#include "ScopedHook.h"
#include "platform/audio/MediaPlayer.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"

namespace importtest {
namespace {

class ImportWinTest : public ImportTest {
 protected:
  ImportWin& w() { return forms::get<ImportWin>(); }
  // Opens the window and lets its lists arrive.
  ImportWin& open() {
    w().show();
    ui::test::finishLoads();
    return w();
  }
  // Chooses a record in the list as the operator does (no preset), once the list is there.
  void chooseRecord(const QString& dataFile) {
    ui::test::finishLoads();
    for (int i = 0; i < w().File1.ListCount(); ++i)
      if (w().File1.List(i) == dataFile) w().File1.setListIndex(i);
    ASSERT_EQ(w().File1.FileName(), dataFile);
    event([&] { w().File1_DblClick(); });
  }
  void chooseSource(const QString& folder, const QString& file) {
    event([&] { w().Dir1.setPath(folder); });
    ui::test::finishLoads();  // the folder's files are listed beside the window thread
    // Chosen by its row: a name holding a backslash would be taken for a path.
    for (int i = 0; i < w().File2.ListCount(); ++i)
      if (w().File2.List(i) == file) w().File2.setListIndex(i);
    ASSERT_EQ(w().File2.FileName(), file);
  }
  // "&Import Now" answered OK, then the length box.
  void importNow() {
    boxes().expectMsgBox(vbOK);
    boxes().expectMsgBox(vbOK);
    event([&] { w().Command1_Click(); });
  }
  static void spot(const QString& id, const QString& drive) {
    writeRecord(id, {"[New]", id, drive, "ACCOUNT", "TITLE", "01-01-26", "", "P", "A", "30"});
  }
};

TEST_F(ImportWinTest, MeasuredLengthsUseTheOneDecimalPicture) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{185.123, "185.1"}, {0.999, "1.0"}, {0.0, "0.0"}, {2.25, "2.3"}};
  for (const auto& c : cases) EXPECT_EQ(records::measuredLengthText(c.seconds), c.text) << c.seconds;
}

TEST_F(ImportWinTest, SourcePathAndSameFileRules) {
  EXPECT_EQ(cattools::sourcePath("C:\\", "Take1.wav"), "C:\\Take1.wav");
  EXPECT_EQ(cattools::sourcePath("D:\\MUSIC", "Take1.wav"), "D:\\MUSIC\\Take1.wav");
  EXPECT_TRUE(cattools::isSameFile("d", "S1", "D:\\zdwave", "s1.WAV"));
  EXPECT_FALSE(cattools::isSameFile("D", "S1", "D:\\ZDWAVE\\OLD", "S1.WAV"));
  EXPECT_FALSE(cattools::isSameFile("D", "S1", "D:\\ZDWAVE", "S12.WAV"));
  for (const char* bad : {"", "a\\b", "a/b", "a:b", "a\"b", "a*", "a?", "a\tb"})
    EXPECT_FALSE(cattools::isUsableName(QString::fromLatin1(bad))) << bad;
  EXPECT_TRUE(cattools::isUsableName("Mab.1"));
  EXPECT_TRUE(cattools::isUsableName("M b"));
}

TEST_F(ImportWinTest, WithoutPresetTheRecordListWaitsAndTheSourceListsAreOff) {
  spot("S1", "D");
  open();
  EXPECT_EQ(w().Caption(), "Import Recording");
  EXPECT_TRUE(w().File1.Enabled());
  EXPECT_FALSE(w().Drive1.Enabled());
  EXPECT_FALSE(w().Dir1.Enabled());
  EXPECT_FALSE(w().File2.Enabled());
  EXPECT_TRUE(w().Picture1[0].Visible());
  EXPECT_FALSE(w().Picture1[1].Visible());
  EXPECT_EQ(w().Text1.Text(), "Select the DATA file in which to Import a recording...");
  EXPECT_EQ(w().Text1.ForeColor(), QColor(18, 11, 0));
  EXPECT_EQ(w().File1.List(0), "S1.DAT");
  // Import Now with no record chosen and no source does nothing and writes nothing.
  event([&] { w().Command1_Click(); });
  EXPECT_FALSE(exists(records::paths::ImPathDta()));
}

// The lists are read beside the window thread as the window opens: until the records are
// there nothing here acts; then the lists hold what the folders hold, in their order (the
// source lists the current folder's, which on air is the audio folder of the item playing),
// the preset record is chosen, and an import works at once. A restart meanwhile drops the
// lists read for the window before.
TEST_F(ImportWinTest, TheListsArriveAfterOpeningWithThePresetChosen) {
  spot("S2", "D");
  spot("s10", "D");
  writeRecord("M1", {"1.0", "M1", "C"});
  onAirFolders();
  writeWav("D:\\MUSIC\\NEW.WAV", 1500);
  records::writeImportRequest({"S2", "D", "1"});
  const QStringList records{"M1.DAT", "s10.DAT", "S2.DAT"};
  ASSERT_EQ(fs::listFiles("C:\\ZDDATA", "*.DAT"), records);

  w().show();
  EXPECT_TRUE(w().File1.Listing());
  EXPECT_EQ(w().File1.ListCount(), 0);
  EXPECT_EQ(w().File2.ListCount(), 0);
  EXPECT_FALSE(w().File2.Enabled());
  EXPECT_FALSE(w().Dir1.Enabled());
  EXPECT_EQ(w().Label5.Caption(), "");
  event([&] { w().File1_DblClick(); });
  event([&] { w().Command1_Click(); });
  EXPECT_TRUE(boxes().transcript().empty());
  EXPECT_FALSE(exists(records::paths::ImPathDta()));
  ui::test::takeLoadRows(0);  // read for this window, not yet handed over
  event([&] { w().Command3_Click(); });

  ui::test::finishLoads();
  EXPECT_EQ(items(w().File1), records);
  EXPECT_EQ(w().File1.FileName(), "S2.DAT");
  EXPECT_FALSE(w().File1.Enabled());
  EXPECT_EQ(w().Label5.Caption(), "File will be imported to S2.DAT on Drive D...");
  EXPECT_EQ(w().Text1.Text(), "Now, choose the file to import by double clicking or pressing <enter>...");
  EXPECT_TRUE(w().File2.Enabled());
  EXPECT_TRUE(w().Dir1.Enabled());
  EXPECT_EQ(w().File2.Path(), "C:\\ZDWAVE");
  EXPECT_EQ(items(w().File2), (QStringList{"A.mp3", "b.WAV"}));
  EXPECT_EQ(w().Dir1.Path(), "C:\\ZDWAVE");
  EXPECT_EQ(w().Dir1.ListCount(), 1);

  chooseSource("D:\\MUSIC", "NEW.WAV");
  importNow();
  EXPECT_EQ(lastBox().title, "Updating Data File");
  EXPECT_EQ(recordValues("S2").value(0), "1.5");
  EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"S2.WAV"});
}

TEST_F(ImportWinTest, PresetRecordIgnoresTheRememberedFolderAChosenRecordTakesIt) {
  spot("S1", "D");
  records::writeImportPath("D:\\MUSIC");
  records::writeImportRequest({"S1", "D", "1"});
  fs::ChDrive("C");
  fs::ChDir("C:\\ZEDRA");
  open();
  EXPECT_EQ(w().PresetId, "S1");
  EXPECT_EQ(w().ImportKindCode, "1");
  EXPECT_EQ(w().File1.FileName(), "S1.DAT");
  EXPECT_FALSE(w().File1.Enabled());
  EXPECT_TRUE(w().File2.Enabled());
  EXPECT_FALSE(w().Picture1[0].Visible());
  EXPECT_TRUE(w().Picture1[1].Visible());
  EXPECT_EQ(w().Label5.Caption(), "File will be imported to S1.DAT on Drive D...");
  EXPECT_EQ(w().Text1.Text(), "Now, choose the file to import by double clicking or pressing <enter>...");
  EXPECT_EQ(w().Dir1.Path(), "C:\\ZEDRA");

  // Restart without the hand-over: the record is chosen and the folder remembered applies.
  fs::Kill(records::paths::ImportDat());
  event([&] { w().Command3_Click(); });  // rewrites IMPATH.DTA with C:\ZEDRA
  records::writeImportPath("D:\\MUSIC");
  EXPECT_TRUE(w().isVisible());
  EXPECT_TRUE(w().PresetId.isEmpty());
  chooseRecord("S1.DAT");
  EXPECT_EQ(w().TargetDrive, "D");
  EXPECT_EQ(w().Label5.Caption(), "File will be imported to S1.DAT on Drive D");
  EXPECT_EQ(w().Dir1.Path(), "D:\\MUSIC");
  EXPECT_EQ(fs::currentDrive(), QChar('D'));
  EXPECT_EQ(fs::CurDir('D'), "D:\\MUSIC");
  EXPECT_TRUE(w().Drive1.Enabled());
  EXPECT_TRUE(w().Picture1[1].Visible());
}

TEST_F(ImportWinTest, Mp3ReplacesTheOldWavAndOnlyTheLengthChanges) {
  spot("S123", "D");
  const QStringList before = recordValues("S123");
  writeWav("D:\\ZDWAVE\\S123.WAV", 500);
  writeMp3("D:\\MUSIC\\SONG.MP3", 100);
  records::writeImportRequest({"S123", "D", "1"});
  open();
  chooseSource("D:\\MUSIC", "SONG.MP3");
  importNow();
  const auto& t = boxes().transcript();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].title, "About to Create S123 From SONG.MP3");
  EXPECT_EQ(t[0].text, "Continuing will Overwrite any existing file named S123 on D:\\ZDWAVE");
  EXPECT_EQ(t[0].style, platform::vbOKCancel + platform::vbExclamation);
  EXPECT_EQ(t[1].title, "Updating Data File");
  EXPECT_EQ(t[1].text, "New File Length is: 2.6 Seconds");  // 100 frames of 1152 samples
  EXPECT_EQ(filesIn("D:\\ZDWAVE"), QStringList{"S123.MP3"});
  EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"S123.MP3"});  // no staging file left
  QStringList after = recordValues("S123");
  ASSERT_EQ(after.size(), 10);
  EXPECT_EQ(after[0], "2.6");
  after[0] = before[0];
  EXPECT_EQ(after, before);
  EXPECT_EQ(lines(records::paths::ImPathDta()), QStringList{"\"D:\\MUSIC\""});
  // Done: the importer closed and the spot screen is back, owned by the main window.
  EXPECT_FALSE(w().isLoaded());
  EXPECT_FALSE(w().SetUpDone);
  EXPECT_TRUE(forms::get<RecordSpot>().isVisible());
}

TEST_F(ImportWinTest, RecordsAreRewrittenByTheirFirstLetter) {
  const struct {
    const char* file;
    int linesBefore;
    int linesAfter;
  } cases[] = {{"S7.DAT", 10, 10}, {"L7.DAT", 11, 8}, {"m7.DAT", 10, 8}, {"TEMP.DAT", 10, 10}};
  writeWav("D:\\MUSIC\\Take1.wav", 1500);
  for (const auto& c : cases) {
    const QString file = QString::fromLatin1(c.file);
    const QString id = file.left(file.size() - 4);
    QStringList values{"[New]", id, "D"};
    while (values.size() < c.linesBefore) values << QStringLiteral("v%1").arg(values.size() + 1);
    writeRecord(id, values);
    open();
    chooseRecord(file);
    chooseSource("D:\\MUSIC", "Take1.wav");
    importNow();
    const QStringList after = recordValues(id);
    EXPECT_EQ(after.size(), c.linesAfter) << c.file;
    EXPECT_EQ(after.value(0), file == "TEMP.DAT" ? "[New]" : "1.5") << c.file;
    EXPECT_EQ(after.mid(1), values.mid(1, c.linesAfter - 1)) << c.file;
    // The destination keeps the source's extension as the list shows it.
    EXPECT_TRUE(filesIn("D:\\ZDWAVE").contains(id + ".wav")) << c.file;
    EXPECT_EQ(boxes().transcript().back().title, "Updating Data File");
    boxes().clear();
  }
}

TEST_F(ImportWinTest, ASourceAtADriveRootIsNamedWithoutADoubledSeparator) {
  spot("S1", "C");
  writeWav("D:\\ROOT.WAV", 1000);
  open();
  chooseRecord("S1.DAT");
  chooseSource("D:\\", "ROOT.WAV");
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK, [&] { EXPECT_EQ(w().Label5.Caption(), "Copying D:\\ROOT.WAV  to  C:\\ZDWAVE\\S1.WAV"); });
  event([&] { w().Command1_Click(); });
  EXPECT_TRUE(exists("C:\\ZDWAVE\\S1.WAV"));
  EXPECT_EQ(recordValues("S1").value(0), "1.0");
}

TEST_F(ImportWinTest, CancelAndTheSameFileLeaveEverythingAndReturnToTheSourceLists) {
  spot("S1", "D");
  writeWav("D:\\ZDWAVE\\S1.WAV", 1000);
  const QByteArray audio = testsupport::readHostFile("D:\\ZDWAVE\\S1.WAV");
  const QStringList record = recordValues("S1");
  open();
  chooseRecord("S1.DAT");
  chooseSource("D:\\ZDWAVE", "S1.WAV");

  boxes().expectMsgBox(vbCancel);
  event([&] { w().Command1_Click(); });
  EXPECT_EQ(lines(records::paths::ImPathDta()), QStringList{"\"D:\\ZDWAVE\""});  // written all the same
  EXPECT_TRUE(w().File2.Enabled());
  EXPECT_TRUE(w().Drive1.Enabled());

  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  event([&] { w().Command1_Click(); });
  const auto& box = boxes().transcript().back();
  EXPECT_EQ(box.title, "Cannot Copy File Onto Itself");
  EXPECT_EQ(box.text, "You are trying to copy the same file over itself. \nI think we can both agree that really "
                      "doesn't\nmake a lot of sense. We'll excuse you this time.");
  EXPECT_EQ(box.style, platform::vbCritical);
  EXPECT_EQ(w().Text1.Text(), "S1.WAV S1.WAV  D  :\\ZDWAVE  D:\\ZDWAVE");
  EXPECT_TRUE(w().isVisible());
  EXPECT_TRUE(w().File2.Enabled());
  EXPECT_EQ(testsupport::readHostFile("D:\\ZDWAVE\\S1.WAV"), audio);
  EXPECT_EQ(recordValues("S1"), record);
}

TEST_F(ImportWinTest, ARecordNameThatCannotNameAFileIsRefused) {
  writeOddFile("C:\\ZDDATA", "S*.DAT", "\"[New]\"\r\n\"S*\"\r\n\"D\"\r\n");
  writeWav("D:\\ZDWAVE\\S1.WAV", 1000);
  writeWav("D:\\MUSIC\\A.WAV", 1000);
  open();
  chooseRecord("S*.DAT");
  chooseSource("D:\\MUSIC", "A.WAV");
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  event([&] { w().Command1_Click(); });
  EXPECT_EQ(boxes().transcript().back().title, "Invalid File Name");
  EXPECT_EQ(boxes().transcript().back().text, "S* cannot be used as a record name.");
  EXPECT_TRUE(exists("D:\\ZDWAVE\\S1.WAV"));
  EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"S1.WAV"});
}

// Each failure leaves the old audio and the record as they were, and no mark for the next
// start to mend. A failure that ends nothing says what happened.
TEST_F(ImportWinTest, FailuresKeepOldAudioAndRecordAndCloseAsTheKindSays) {
  const QString nameRule = " cannot be used: a file name may not hold \\ / : \" * ? < > | or control characters.";
  const struct {
    const char* name;
    const char* kindCode;
    QString source;  // in D:\MUSIC
    const char* faultPath;  // or "gone": the source is deleted once chosen
    int fault;
    const char* title;
    QString text;  // empty: not checked
    const char* openAfter;  // "spot", "importer" or "" (nothing)
  } cases[] = {
      {"path not found, spot", "1", "NEW.WAV", "D:\\ZDWAVE", 76, "Path Not Found",
       "The destination drive may be unavailable.  Check your\nhardware.  If drive D is no longer available, "
       "delete the\ndata file S5.DAT and re-enter using a valid drive.",
       "spot"},
      {"path not found, menu", "", "NEW.WAV", "D:\\ZDWAVE", 76, "Path Not Found", "", "importer"},
      {"source unreadable", "1", "NEW.WAV", "D:\\MUSIC\\NEW.WAV", 70, "An Error Has Occurred: Err = 70",
       "D:\\MUSIC\\NEW.WAV cannot be read: access to it is denied.\nNothing was changed.", ""},
      {"audio folder read-only", "", "NEW.WAV", "D:\\ZDWAVE", 70, "An Error Has Occurred: Err = 70",
       "D:\\ZDWAVE cannot be written to: the folder is read-only, or this user may not write there.\n"
       "Nothing was changed.",
       ""},
      {"disk full", "2", "NEW.WAV", "D:\\ZDWAVE", 61, "An Error Has Occurred: Err = 61",
       "Drive D is full. Free some space on it and import NEW.WAV again.\nNothing was changed.", ""},
      {"a quote in the source name", "", "say \"hi\".wav", nullptr, 0, "An Error Has Occurred: Err = 52",
       "The name say \"hi\".wav" + nameRule + "\nNothing was changed.", ""},
      {"source gone", "1", "NEW.WAV", "gone", 0, "An Error Has Occurred: Err = 53",
       "D:\\MUSIC\\NEW.WAV is no longer there: it was moved, renamed or deleted.\nNothing was changed.", ""},
      // A source's own failure is named as the source's, whatever its number: never as the
      // destination drive's "Path Not Found".
      {"source's path not found", "1", "NEW.WAV", "D:\\MUSIC\\NEW.WAV", 76, "An Error Has Occurred: Err = 76",
       "D:\\MUSIC\\NEW.WAV is no longer there: it was moved, renamed or deleted.\nNothing was changed.", ""},
      {"source's disk not ready", "1", "NEW.WAV", "D:\\MUSIC\\NEW.WAV", 71, "An Error Has Occurred: Err = 71",
       "D:\\MUSIC\\NEW.WAV cannot be read: Disk not ready.\nNothing was changed.", ""},
      {"a backslash in the source name", "", "A\\B.WAV", nullptr, 0, "An Error Has Occurred: Err = 52",
       "The name A\\B.WAV" + nameRule + "\nNothing was changed.", ""},
      {"another error", "1", "NEW.WAV", "D:\\ZDWAVE", 75, "An Error Has Occurred: Err = 75",
       "An abnormal error has occured.  This program will terminate.\nNote that the file may NOT have been imported.",
       ""},
      {"not audio", "1", "JUNK.WAV", nullptr, 0, "Import Failed",
       "JUNK.WAV could not be read as audio: the file is damaged or is not a sound file.\nNothing was changed.", ""},
      {"an empty MP3", "1", "EMPTY.MP3", nullptr, 0, "Import Failed",
       "EMPTY.MP3 could not be read as audio: empty file.\nNothing was changed.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forms::get<RecordSpot>().unload();
    spot("S5", "d");
    writeWav("D:\\ZDWAVE\\S5.MP3", 700);
    writeWav("D:\\MUSIC\\NEW.WAV", 2000);
    writeOddFile("D:\\MUSIC", "say \"hi\".wav", testsupport::readHostFile("D:\\MUSIC\\NEW.WAV"));
    testsupport::writeHostFile("D:\\MUSIC\\JUNK.WAV", QByteArray(5000, 'x'));
    testsupport::writeHostFile("D:\\MUSIC\\EMPTY.MP3", {});
    writeOddFile("D:\\MUSIC", "A\\B.WAV", testsupport::readHostFile("D:\\MUSIC\\NEW.WAV"));
    const QByteArray audio = testsupport::readHostFile("D:\\ZDWAVE\\S5.MP3");
    const QStringList record = recordValues("S5");
    if (*c.kindCode) records::writeImportRequest({"S5", "d", c.kindCode});
    else removeFile(records::paths::ImportDat());
    open();
    if (!*c.kindCode) chooseRecord("S5.DAT");
    chooseSource("D:\\MUSIC", c.source);
    if (c.faultPath && QLatin1String(c.faultPath) == QLatin1String("gone")) removeFile("D:\\MUSIC\\" + c.source);
    else if (c.faultPath) fs::injectFault(c.faultPath, c.fault);
    boxes().expectMsgBox(vbOK);
    boxes().expectMsgBox(vbOK);
    event([&] { w().Command1_Click(); });
    fs::clearFaults();
    const auto& box = boxes().transcript().back();
    EXPECT_EQ(box.title, c.title);
    if (!c.text.isEmpty()) {
      EXPECT_EQ(box.text, c.text);
    }
    EXPECT_EQ(box.style, platform::vbCritical);
    EXPECT_EQ(testsupport::readHostFile("D:\\ZDWAVE\\S5.MP3"), audio);
    EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"S5.MP3"});
    EXPECT_EQ(recordValues("S5"), record);
    EXPECT_EQ(allHostNames("C:\\ZEDRA").filter(".zedra-import"), QStringList{});
    const std::string after = c.openAfter;
    EXPECT_EQ(forms::get<RecordSpot>().isVisible(), after == "spot");
    EXPECT_EQ(w().isVisible(), after == "importer");
    if (after == "importer") {
      EXPECT_TRUE(w().SetUpDone);  // a fresh window, set up again
    }
    w().unload();
    boxes().clear();
  }
}

// The new audio is renamed over the old one before the old one of the other extension is
// deleted: whichever step fails, the record's item has audio that plays, also when a crash
// left the measured copy short of its rename (the next start puts it in place).
TEST_F(ImportWinTest, TheItemKeepsPlayableAudioWhicheverStepFails) {
  auto plays = [](const QString& winPath) {
    platform::audio::MediaPlayer player;
    player.setFileName(winPath);
    player.setCommand("Open");
    const bool ok = player.Error() == 0 && player.Length() > 0;
    player.setCommand("Close");
    return ok;
  };
  const struct {
    const char* name;
    const char* faultPath;
    const char* title;  // the last box
    QStringList audioAfter;
    const char* lengthAfter;  // the record's, that of the audio the item plays
  } cases[] = {
      {"the rename into place", "D:\\ZDWAVE\\S1.mp3", "An Error Has Occurred: Err = 70", {"S1.WAV"}, "[New]"},
      {"the deletion of the other extension", "D:\\ZDWAVE\\S1.WAV", "Updating Data File", {"S1.mp3", "S1.WAV"},
       "2.6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spot("S1", "D");
    for (const QString& f : allHostNames("D:\\ZDWAVE")) removeFile("D:\\ZDWAVE\\" + f);
    writeWav("D:\\ZDWAVE\\S1.WAV", 700);
    writeMp3("D:\\MUSIC\\song.mp3", 100);
    records::writeImportRequest({"S1", "D", ""});
    open();
    chooseSource("D:\\MUSIC", "song.mp3");
    fs::injectFault(c.faultPath, fs::PermissionDenied);
    importNow();
    fs::clearFaults();
    EXPECT_EQ(lastBox().title, c.title);
    EXPECT_EQ(allHostNames("D:\\ZDWAVE"), c.audioAfter);
    for (const QString& f : c.audioAfter) EXPECT_TRUE(plays("D:\\ZDWAVE\\" + f)) << f.toStdString();
    EXPECT_EQ(recordValues("S1").value(0), c.lengthAfter);
    EXPECT_FALSE(records::leftoverImportMark().has_value());
    w().unload();
    boxes().clear();
  }

  // A crash between the measurement and the rename, into an item without audio.
  for (const QString& f : allHostNames("D:\\ZDWAVE")) removeFile("D:\\ZDWAVE\\" + f);
  writeWav(QStringLiteral("C:\\ZDWAVE\\.~zedra-S2.wav-%1-4-0").arg(testsupport::deadProcessId()), 900);
  fs::initialise();  // the next start
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), QStringList{"S2.wav"});
  EXPECT_TRUE(plays("C:\\ZDWAVE\\S2.wav"));
}

// A crash at each step of an import (what the files are at that moment), then the next
// start with the same process id and its names counted from 0 again: the record's length is
// that of the audio the item has (the old with the old, the new with the new), nothing the
// crash left is in the way, and the next import into the record works.
TEST_F(ImportWinTest, ACrashAtAnyStepLeavesTheLengthOfTheAudioInPlace) {
  namespace stdfs = std::filesystem;
  const stdfs::path drives = fs::dataRoot() / "drives";
  const stdfs::path saved = fs::dataRoot() / "at-crash";
  const auto lengthOf = [](const QString& winPath) {
    platform::audio::MediaPlayer player;
    player.setFileName(winPath);
    player.setCommand("Open");
    const QString text = records::measuredLengthText(static_cast<double>(player.ExactLength()) / 1000.0);
    player.setCommand("Close");
    return text;
  };
  for (const char* step :
       {"marked", "copying", "staged", "measured", "length written", "in place", "other extension gone"}) {
    SCOPED_TRACE(step);
    writeRecord("S1", {"0.7", "S1", "D", "ACCOUNT", "TITLE", "01-01-26", "", "P", "A", "30"});
    for (const QString& f : allHostNames("D:\\ZDWAVE")) stdfs::remove(testsupport::hostPath("D:\\ZDWAVE\\" + f).toStdString());
    writeWav("D:\\ZDWAVE\\S1.WAV", 700);
    writeMp3("D:\\MUSIC\\song.mp3", 100);
    records::writeImportRequest({"S1", "D", ""});
    bool crashed = false;
    testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* now) {
      if (crashed || QLatin1String(now) != QLatin1String(step)) return;
      crashed = true;
      stdfs::remove_all(saved);
      stdfs::copy(drives, saved, stdfs::copy_options::recursive);
    });
    open();
    chooseSource("D:\\MUSIC", "song.mp3");
    importNow();
    steps.end();
    ASSERT_TRUE(crashed);
    boxes().clear();

    // The next start, on what the crash left (written before it began).
    stdfs::remove_all(drives);
    stdfs::copy(saved, drives, stdfs::copy_options::recursive);
    const auto before = stdfs::file_time_type::clock::now() - std::chrono::seconds(10);
    for (const auto& e : stdfs::recursive_directory_iterator(drives)) stdfs::last_write_time(e.path(), before);
    fs::resetForTests();
    cattools::repairInterruptedImport();
    const QStringList audio = allHostNames("D:\\ZDWAVE");
    ASSERT_EQ(audio.size(), 1) << audio.join(", ").toStdString();
    EXPECT_EQ(recordValues("S1").value(0), lengthOf("D:\\ZDWAVE\\" + audio[0]));
    EXPECT_EQ(recordValues("S1").size(), 10);
    EXPECT_FALSE(records::leftoverImportMark().has_value());

    writeWav("D:\\MUSIC\\again.wav", 1300);
    open();
    chooseSource("D:\\MUSIC", "again.wav");
    importNow();
    EXPECT_EQ(lastBox().title, "Updating Data File");
    const QStringList now = allHostNames("D:\\ZDWAVE");
    ASSERT_EQ(now.size(), 1) << now.join(", ").toStdString();
    EXPECT_EQ(now[0].toLower(), "s1.wav");
    EXPECT_EQ(recordValues("S1").value(0), "1.3");
    boxes().clear();
  }
}

// File > Exit while the copy is measured: the program ends at the length box, and the
// record gets the length of the audio now in place all the same.
TEST_F(ImportWinTest, ExitDuringTheImportStillWritesTheLength) {
  platform::setEndProgramThrows(false);  // the program's own ending
  struct Restore {
    ~Restore() { platform::setEndProgramThrows(true); }
  } restore;
  spot("S1", "D");
  writeWav("D:\\ZDWAVE\\S1.WAV", 700);
  writeWav("D:\\MUSIC\\NEW.WAV", 2000);
  records::writeImportRequest({"S1", "D", "1"});
  open();
  chooseSource("D:\\MUSIC", "NEW.WAV");
  auto& other = forms::get<ActingForm>();
  other.act = [] {
    boxes().expectMsgBox(vbOK);  // "Are you sure you want to exit?"
    forms::get<MDIFormMainMenu>().Exit_Click();
  };
  other.showFree();
  boxes().expectMsgBox(vbOK);  // "About to Create"
  event([&] { w().Command1_Click(); });
  EXPECT_TRUE(platform::programEnding());
  EXPECT_EQ(lastBox().text, "Are you sure you want to exit?");
  EXPECT_EQ(recordValues("S1").value(0), "2.0");
  EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"S1.WAV"});
  EXPECT_EQ(readWave("D:\\ZDWAVE\\S1.WAV").frames, 16000);
}

TEST_F(ImportWinTest, AGoneDriveShowsItsBoxAndTheListGoesBackToC) {
  spot("S1", "C");
  makeDrive('E');
  open();
  chooseRecord("S1.DAT");
  int row = -1;
  for (int i = 0; i < w().Drive1.ListCount(); ++i)
    if (w().Drive1.List(i).startsWith("e:")) row = i;
  ASSERT_GE(row, 0);
  QDir(QString::fromStdString(fs::driveFolder('E').string())).removeRecursively();
  boxes().expectMsgBox(vbOK);
  event([&] { w().Drive1.setListIndex(row); });
  const auto& box = boxes().transcript().back();
  EXPECT_EQ(box.title, "Drive e: not available");
  EXPECT_EQ(box.text, "This Drive is unavailable, try again...");
  EXPECT_EQ(box.style, platform::vbCritical);
  EXPECT_TRUE(w().Drive1.Drive().startsWith("c:"));
  EXPECT_TRUE(w().Dir1.Path().startsWith("C:\\"));
}

TEST_F(ImportWinTest, QuitReopensTheEntryScreenOfTheHandOverAndTheCloseBoxOnlyCloses) {
  writeRecord("M9", {"[New]", "M9", "C", "A", "T", "", "01-01-26", "1999"});
  records::writeImportRequest({"M9", "C", "2"});
  open();
  event([&] { w().Command2_Click(); });
  EXPECT_FALSE(w().isLoaded());
  EXPECT_TRUE(forms::get<RecordASong>().isVisible());
  EXPECT_TRUE(exists(records::paths::ImPathDta()));
  forms::get<RecordASong>().unload();
  open();
  EXPECT_TRUE(w().SetUpDone);
  w().unload(ui::vbFormControlMenu);
  EXPECT_FALSE(w().SetUpDone);
  EXPECT_FALSE(forms::get<RecordASong>().isLoaded());
}

// Remembering the folder is a convenience: an IMPATH.DTA that cannot be written is logged,
// never told, and "&Restart", "&Import Now" and "&Quit" do what they say.
TEST_F(ImportWinTest, RestartImportNowAndQuitGoOnWhenTheFolderCannotBeRemembered) {
  writeRecord("M8", {"[New]", "M8", "C", "A", "T", "", "01-01-26", "1999"});
  writeRecord("M9", {"[New]", "M9", "C", "A", "T", "", "01-01-26", "1999"});
  writeWav("D:\\MUSIC\\one.wav", 500);
  records::writeImportRequest({"M9", "C", "2"});
  open();
  fs::injectFault(records::paths::ImPathDta(), fs::PermissionDenied);
  // A restart opens the window afresh: it reads the hand-over again.
  records::writeImportRequest({"M8", "C", "2"});
  event([&] { w().Command3_Click(); });
  ui::test::finishLoads();
  EXPECT_TRUE(w().isVisible());
  EXPECT_EQ(w().PresetId, "M8");
  EXPECT_EQ(w().File1.FileName(), "M8.DAT");

  // Import Now goes on to its question (answered Cancel here).
  chooseSource("D:\\MUSIC", "one.wav");
  boxes().expectMsgBox(vbCancel);
  event([&] { w().Command1_Click(); });
  ASSERT_EQ(boxes().transcript().size(), 1u);
  EXPECT_EQ(boxes().transcript()[0].title, "About to Create M8 From one.wav");

  event([&] { w().Command2_Click(); });
  EXPECT_FALSE(w().isLoaded());
  EXPECT_TRUE(forms::get<RecordASong>().isVisible());
  EXPECT_EQ(boxes().transcript().size(), 1u);
  fs::clearFaults();
  EXPECT_FALSE(exists(records::paths::ImPathDta()));
  const QStringList log = lines(records::paths::ZdErrorLog());
  ASSERT_EQ(log.size(), 3);
  for (const QString& line : log) {
    EXPECT_TRUE(line.startsWith("\"Z ")) << line.toStdString();
    EXPECT_TRUE(line.contains(" C:\\ZEDRA\\IMPATH.DTA Not Written: ")) << line.toStdString();
    EXPECT_TRUE(line.contains("(70): the import folder ")) << line.toStdString();
  }
  EXPECT_TRUE(log[1].contains("the import folder D:\\MUSIC is not remembered")) << log[1].toStdString();
  forms::get<RecordASong>().unload();
}

// C:\ZDDATA read-only or full, or C:\ZEDRA (where the crash mark goes) read-only: the record
// or the mark cannot be written, so nothing is imported. The "Not Saved" box names the folder,
// the item keeps its old audio with its old record, and Import Now pressed again once the
// folder can be written to imports the file.
TEST_F(ImportWinTest, AFolderThatCannotBeWrittenImportsNothingAndSaysWhich) {
  const QString readOnly = " cannot be written to: the folder is read-only, or this user may not write there.\n";
  const QString rest =
      "Nothing was imported: M11 keeps its audio and its record as they were.  Press 'Import Now' again once that "
      "is put right.";
  const struct {
    const char* name;
    const char* folder;
    int fault;
    QString text;
  } cases[] = {
      {"read-only catalogue", "C:\\ZDDATA", fs::PermissionDenied, "C:\\ZDDATA" + readOnly + rest},
      {"full catalogue", "C:\\ZDDATA", fs::DiskFull,
       "C:\\ZDDATA cannot be written to: drive C is full. Free some space on it.\n" + rest},
      {"read-only C:\\ZEDRA", "C:\\ZEDRA", fs::PermissionDenied, "C:\\ZEDRA" + readOnly + rest},
  };
  writeMp3("D:\\MUSIC\\TEN.MP3", 383);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeRecord("M11", {"1.5", "M11", "D", "Artist", "Title", "", "01-01-26", "1999"});
    for (const QString& f : allHostNames("D:\\ZDWAVE")) removeFile("D:\\ZDWAVE\\" + f);
    writeWav("D:\\ZDWAVE\\M11.WAV", 1500);
    const QByteArray audio = testsupport::readHostFile("D:\\ZDWAVE\\M11.WAV");
    const QByteArray record = testsupport::readHostFile("C:\\ZDDATA\\M11.DAT");
    records::writeImportRequest({"M11", "D", "2"});
    open();
    chooseSource("D:\\MUSIC", "TEN.MP3");
    fs::injectCommitFault(c.folder, c.fault);
    boxes().expectMsgBox(vbOK);
    boxes().expectMsgBox(vbOK);
    event([&] { w().Command1_Click(); });
    fs::clearFaults();

    const auto& t = boxes().transcript();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].title, "Not Saved");
    EXPECT_EQ(t[1].text, c.text);
    EXPECT_EQ(t[1].style, platform::vbOKOnly + platform::vbExclamation);
    EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"M11.WAV"});
    EXPECT_EQ(testsupport::readHostFile("D:\\ZDWAVE\\M11.WAV"), audio);
    EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\M11.DAT"), record);
    EXPECT_FALSE(records::leftoverImportMark().has_value());
    // The window stays with the file chosen, and tells why on its status line.
    ASSERT_TRUE(w().isVisible());
    EXPECT_EQ(w().Text1.Text(), c.text.section('\n', 0, 0));
    EXPECT_TRUE(w().File2.Enabled());
    EXPECT_EQ(w().File2.FileName(), "TEN.MP3");
    EXPECT_FALSE(forms::get<RecordASong>().isVisible());

    boxes().clear();
    importNow();
    EXPECT_EQ(lastBox().text, "New File Length is: 10.0 Seconds");
    EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"M11.MP3"});
    EXPECT_EQ(recordValues("M11").value(0), "10.0");
    EXPECT_TRUE(forms::get<RecordASong>().isVisible());
    forms::get<RecordASong>().unload();
    boxes().clear();
  }
}

// The audio cannot be put in place once the record holds the new length, and the record
// cannot be given its old length back: the box says what each holds, and the mark stays, so
// the next start gives the record the length of the audio the item still plays.
TEST_F(ImportWinTest, ARecordLeftWithTheNewLengthIsToldAndMendedAtTheNextStart) {
  spot("S1", "D");
  writeWav("D:\\ZDWAVE\\S1.WAV", 700);
  writeMp3("D:\\MUSIC\\song.mp3", 100);
  records::writeImportRequest({"S1", "D", ""});
  open();
  chooseSource("D:\\MUSIC", "song.mp3");
  fs::injectFault("D:\\ZDWAVE\\S1.mp3", fs::PermissionDenied);
  testsupport::ScopedHook steps(&cattools::setImportStepHook, [](const char* step) {
    if (QLatin1String(step) == QLatin1String("length written")) fs::injectCommitFault("C:\\ZDDATA", fs::DiskFull);
  });
  importNow();
  steps.end();
  fs::clearFaults();
  EXPECT_EQ(lastBox().title, "An Error Has Occurred: Err = 70");
  EXPECT_EQ(lastBox().text,
            "D:\\ZDWAVE cannot be written to: the folder is read-only, or this user may not write there.\n"
            "song.mp3 was not imported: S1 keeps its old audio, but S1.DAT holds the new length (2.6 seconds) until "
            "the next start of the program puts it right.");
  EXPECT_EQ(allHostNames("D:\\ZDWAVE"), QStringList{"S1.WAV"});
  EXPECT_EQ(recordValues("S1").value(0), "2.6");
  EXPECT_TRUE(records::leftoverImportMark().has_value());

  EXPECT_EQ(cattools::repairInterruptedImport(), std::nullopt);
  EXPECT_EQ(recordValues("S1").value(0), "0.7");
  EXPECT_FALSE(records::leftoverImportMark().has_value());
}

// The start-up's repair of an interrupted import with the catalogue's disk still full: it
// keeps its mark, logs what failed and the start-up shows it; once the disk has room, the
// next start gives the record the length of its audio.
TEST_F(ImportWinTest, ARepairThatFailsKeepsItsMarkIsToldAndIsDoneOnceTheDiskHasRoom) {
  writeRecord("M1", {"1.2", "M1", "D", "Artist", "Title", "", "01-01-26", "1999"});
  writeMp3("D:\\ZDWAVE\\M1.MP3", 383);
  records::writeImportMark({"M1.DAT", "D", ".MP3"});
  const QString told =
      "An import into M1 was cut short, and M1.DAT could not be given the length of its audio:\n"
      "C:\\ZDDATA cannot be written to: drive C is full. Free some space on it.\n"
      "Until then the players time M1 on the length its record holds. The next start tries again.";

  fs::injectCommitFault("C:\\ZDDATA", fs::DiskFull);
  EXPECT_EQ(cattools::repairInterruptedImport(), std::optional<QString>(told));
  EXPECT_EQ(recordValues("M1").value(0), "1.2");
  ASSERT_TRUE(records::leftoverImportMark().has_value());
  const QStringList log = lines(records::paths::ZdErrorLog());
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.back().startsWith("\"Z ")) << log.back().toStdString();
  EXPECT_TRUE(log.back().endsWith(" " + QString(told).replace('\n', ' ') + "\"")) << log.back().toStdString();

  // The start-up shows it (and resumes nothing here: no run was on air).
  testsupport::writeHostFile(records::paths::RegOcxDta(), "1\r\n");
  boxes().expectMsgBox(vbOK);
  forms::get<MDIFormMainMenu>().show();
  fs::clearFaults();
  ASSERT_FALSE(boxes().transcript().empty());
  EXPECT_EQ(boxes().transcript()[0].title, "Import Not Repaired");
  EXPECT_EQ(boxes().transcript()[0].text, told);
  EXPECT_EQ(boxes().transcript()[0].style, platform::vbOKOnly + platform::vbExclamation);
  EXPECT_EQ(recordValues("M1").value(0), "1.2");
  EXPECT_TRUE(records::leftoverImportMark().has_value());

  // The disk has room again: the next start repairs and says nothing.
  EXPECT_EQ(cattools::repairInterruptedImport(), std::nullopt);
  EXPECT_EQ(recordValues("M1").value(0), "10.0");
  EXPECT_FALSE(records::leftoverImportMark().has_value());
}

}  // namespace
}  // namespace importtest
