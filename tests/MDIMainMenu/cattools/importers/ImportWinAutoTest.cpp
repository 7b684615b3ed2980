// The fast song importer: its settings file, the id series, runs with and without asking,
// the names it refuses, its failures, and the program going on while it copies and waits.
#include <QFile>
#include <filesystem>
#include <mutex>

#include "ImportFixture.h"
#include "ScopedHook.h"
#include "MDIMainMenu/cattools/ImportWinAuto.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/MediaPlayer.h"
#include "records/ImportFiles.h"

namespace importtest {
namespace {

// Another window with a 190 ms timer, as a player's monitor has.
class TickingForm : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};
  int ticks = 0;

 protected:
  void build() override {
    setCaption("Ticking");
    Timer1.create(190, true);
    Timer1.onTimer = [this] { ++ticks; };
  }
};

class ImportWinAutoTest : public ImportTest {
 protected:
  ImportWinAuto& w() { return forms::get<ImportWinAuto>(); }
  // Opens the window and lets its lists arrive.
  ImportWinAuto& open() {
    w().showFree();
    ui::test::finishLoads();
    return w();
  }
  // Opens with the source folder D:\MUSIC and the naming and ask mode given.
  void openOn(bool alphabetic, bool ask) {
    records::writeFastImportSettings({"c:", "D:\\MUSIC", "d:", ask ? "1" : "0", alphabetic ? "1" : ""});
    open();
    event([&] { w().Dir1.setPath("D:\\MUSIC"); });
    ui::test::finishLoads();  // the folder's files are listed beside the window thread
    ASSERT_EQ(w().File2.Path(), "D:\\MUSIC");
  }
  // Selects files of the source list once it is there.
  void select(std::initializer_list<const char*> names) {
    ui::test::finishLoads();
    for (const char* n : names) {
      int row = -1;
      for (int i = 0; i < w().File2.ListCount(); ++i)
        if (w().File2.List(i) == QString::fromUtf8(n)) row = i;
      ASSERT_GE(row, 0) << n;
      if (w().File2.ListIndex() < 0) w().File2.setListIndex(row);
      w().File2.setSelected(row, true);
    }
  }
  void run() { event([&] { w().Command1_Click(); }); }
  // `act` runs once, 1.5 s into the run (in the first file's waits).
  static void during(std::function<void()> act) {
    auto& other = forms::get<ActingForm>();
    other.act = std::move(act);
    other.showFree();
  }
  static void takeIds(std::initializer_list<const char*> ids) {
    for (const char* id : ids) writeRecord(QString::fromLatin1(id), {"1.0", id, "C"});
  }
  // Many empty record files, made on the host at once.
  static void takeSeries(const QString& prefix, int last) {
    const QString dir = testsupport::hostPath("C:\\ZDDATA");
    for (int n = 1; n <= last; ++n) {
      QFile f(dir + QLatin1Char('/') + prefix + QString::number(n) + ".DAT");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
};

TEST_F(ImportWinAutoTest, FirstUseIsNumericWithoutAskingAndSettingsComeBack) {
  open();
  EXPECT_EQ(w().Caption(), "Fast Song Importer ");
  EXPECT_TRUE(w().Option2.Value());
  EXPECT_FALSE(w().Option1.Value());
  EXPECT_EQ(w().Check1.Value(), 0);
  EXPECT_EQ(w().TargetDrive, "C");
  EXPECT_EQ(w().Label5.Caption(), "File will be imported to Drive c...");
  EXPECT_EQ(w().Text1.Text(), "Choose file to import by clicking the .MP3 or .WAV file or pressing <enter>...");
  EXPECT_TRUE(w().File2.Enabled());

  // Destination C, source D:\MUSIC, alphabetic, asking: saved by Quit, back at the next opening.
  event([&] { w().Drive1.setDrive("D"); });
  event([&] { w().Dir1.setPath("D:\\MUSIC"); });
  w().Option1.setValue(true);
  w().Check1.setValue(1);
  event([&] { w().Command2_Click(); });
  EXPECT_FALSE(w().isLoaded());
  EXPECT_EQ(lines(records::paths::FastImpDta()), (QStringList{"\"c:\"", "\"D:\\MUSIC\"", "\"d:\"", "1", "1"}));
  open();
  EXPECT_TRUE(w().Option1.Value());
  EXPECT_EQ(w().Check1.Value(), 1);
  EXPECT_TRUE(w().Drive2.Drive().startsWith("c:"));
  EXPECT_TRUE(w().Drive1.Drive().startsWith("d:"));
  // Numeric and not asking are written as an empty line and 0.
  w().Option2.setValue(true);
  w().Check1.setValue(0);
  event([&] { w().Command3_Click(); });
  EXPECT_EQ(lines(records::paths::FastImpDta()).mid(3), (QStringList{"0", ""}));
  EXPECT_TRUE(w().isVisible());
  EXPECT_TRUE(w().Option2.Value());
  EXPECT_EQ(w().Check1.Value(), 0);
}

// Remembering the drives, the folder and the options is a convenience: a FASTIMP.DTA that
// cannot be written is logged, never told, and "&Restart", "&Import" and "&Quit" do what they say.
TEST_F(ImportWinAutoTest, RestartImportAndQuitGoOnWhenTheSettingsCannotBeRemembered) {
  writeWav("D:\\MUSIC\\one.wav", 1000);
  openOn(false, false);
  const QByteArray saved = testsupport::readHostFile(records::paths::FastImpDta());
  fs::injectFault(records::paths::FastImpDta(), fs::PermissionDenied);
  // Alphabetic is chosen but cannot be remembered: the window restarts with the file's numeric.
  w().Option1.setValue(true);
  event([&] { w().Command3_Click(); });
  ui::test::finishLoads();
  EXPECT_TRUE(w().isVisible());
  EXPECT_TRUE(w().Option2.Value());

  event([&] { w().Dir1.setPath("D:\\MUSIC"); });
  select({"one.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(recordValues("M1").mid(0, 4), (QStringList{"1.0", "M1", "C", "one.wav"}));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M1.wav"));

  event([&] { w().Command2_Click(); });
  EXPECT_FALSE(w().isLoaded());
  EXPECT_EQ(boxes().transcript().size(), 1u);  // "Done Importing!" alone
  fs::clearFaults();
  EXPECT_EQ(testsupport::readHostFile(records::paths::FastImpDta()), saved);
  const QStringList log = lines(records::paths::ZdErrorLog());
  ASSERT_EQ(log.size(), 3);
  for (const QString& line : log) {
    EXPECT_TRUE(line.startsWith("\"Z ")) << line.toStdString();
    EXPECT_TRUE(line.contains(" C:\\ZEDRA\\FASTIMP.DTA Not Written: ")) << line.toStdString();
    EXPECT_TRUE(line.contains("(70): the fast importer's drives, source folder D:\\MUSIC and options are not remembered"))
        << line.toStdString();
  }
}

// The lists are read beside the window thread as the window opens: the catalogue's records,
// and the saved source folder or, without one, the current folder, which on air is the audio
// folder of the item playing. Once there they hold what the folders hold, in their order.
TEST_F(ImportWinAutoTest, TheListsArriveAfterOpeningAsTheFoldersHoldThem) {
  takeIds({"M2", "m10", "MBro1"});
  onAirFolders();
  writeWav("D:\\MUSIC\\x.wav", 300);
  const QStringList records{"m10.DAT", "M2.DAT", "MBro1.DAT"};
  ASSERT_EQ(fs::listFiles("C:\\ZDDATA", "*.DAT"), records);
  const struct {
    const char* name;
    bool saved;
    QString folder;
    QStringList sources;
    int subFolders;
  } cases[] = {{"first use: the current folder", false, "C:\\ZDWAVE", {"A.mp3", "b.WAV"}, 1},
               {"the saved source folder", true, "D:\\MUSIC", {"x.wav"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    removeFile(records::paths::FastImpDta());
    if (c.saved) records::writeFastImportSettings({"c:", "D:\\MUSIC", "c:", "0", ""});
    w().showFree();
    for (ui::FileListBox* list : {&w().File1, &w().File2}) {
      EXPECT_TRUE(list->Listing());
      EXPECT_EQ(list->ListCount(), 0);
    }
    EXPECT_TRUE(w().Dir1.Listing());
    ui::test::finishLoads();
    EXPECT_EQ(items(w().File1), records);
    EXPECT_EQ(w().File1.ListIndex(), -1);
    EXPECT_EQ(w().Dir1.Path(), c.folder);
    EXPECT_EQ(w().File2.Path(), c.folder);
    EXPECT_EQ(items(w().File2), c.sources);
    EXPECT_EQ(w().Dir1.ListCount(), c.subFolders);
    EXPECT_TRUE(w().File2.Enabled());
    w().unload();
  }
}

// An import started before the record list arrived works, and the list still arrives as it
// was read.
TEST_F(ImportWinAutoTest, AnImportStartedRightAfterOpeningWorks) {
  takeIds({"M1"});
  writeWav("D:\\MUSIC\\one.wav", 1000);
  records::writeFastImportSettings({"c:", "D:\\MUSIC", "c:", "0", ""});
  fs::ChDrive("C");
  w().showFree();
  ui::test::takeLoadRows(0);  // the catalogue is read, not yet handed over
  ASSERT_TRUE(w().File1.Listing());
  select({"one.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(recordValues("M2").mid(0, 4), (QStringList{"1.0", "M2", "C", "one.wav"}));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M2.wav"));
  ui::test::finishLoads();
  EXPECT_EQ(items(w().File1), QStringList{"M1.DAT"});
  EXPECT_TRUE(w().Command1.Enabled());
}

TEST_F(ImportWinAutoTest, IdSeriesFillGapsAndEndAtTheirLimits) {
  auto taken = [](std::initializer_list<const char*> names) {
    QSet<QString> s;
    for (const char* n : names) s.insert(QString::fromLatin1(n));
    return s;
  };
  EXPECT_EQ(ImportWinAuto::nextId("x.wav", false, taken({"m1.dat", "m2.dat", "m4.dat"})), "M3");
  EXPECT_EQ(ImportWinAuto::nextId("Brook Song.mp3", true, taken({"mbro1.dat", "mbro2.dat"})), "MBro3");
  EXPECT_EQ(ImportWinAuto::nextId("ab.wav", true, {}), "Mab.1");
  EXPECT_EQ(ImportWinAuto::nextId("ab", true, {}), "Mab1");
}

// A run keeps only the catalogue's names that its series can give, and finds the same ids
// with them as with the whole catalogue.
TEST_F(ImportWinAutoTest, RunKeepsOnlyTheNamesItsSeriesCanGive) {
  QStringList catalogue;
  QSet<QString> all;
  const auto add = [&](const QString& name) {
    catalogue << name;
    all.insert(name.toLower());
  };
  for (int i = 1; i <= 12000; ++i)
    if (i != 77) add(QString("M%1.DAT").arg(i));
  for (int i = 1; i <= 1200; ++i)
    if (i != 500) add(QString("MBro%1.DAT").arg(i));
  for (const char* other : {"S1.DAT", "L5.dat", "Mxyz3.DAT", "M123999.DAT", "Mab.4.DAT", "M0.DAT"}) add(other);

  struct Case {
    bool alphabetic;
    QStringList sources;
    QStringList kept, dropped;
    qsizetype size;
  };
  const Case cases[] = {
      {false, {"a.wav"}, {"m1.dat", "m9999.dat", "m0.dat"}, {"m10000.dat", "mbro1.dat", "s1.dat", "mxyz3.dat"}, 9998 + 1},  // M1-M9999 but 77; M0
      {true,
       {"Brook.wav", "123 Go.mp3", "ab.wav"},
       {"mbro1.dat", "mbro999.dat", "m1234.dat", "m123999.dat", "mab.4.dat"},
       {"mbro1000.dat", "m12.dat", "m9999.dat", "mxyz3.dat", "s1.dat"},
       998 + 10 + 1 + 1},  // MBro1-999 but 500; M1230-M1239 and M123999 of "123"; Mab.4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sources.join(", ").toStdString());
    const QSet<QString> kept = ImportWinAuto::namesOfSeries(catalogue, c.sources, c.alphabetic);
    for (const QString& name : c.kept) EXPECT_TRUE(kept.contains(name)) << name.toStdString();
    for (const QString& name : c.dropped) EXPECT_FALSE(kept.contains(name)) << name.toStdString();
    EXPECT_EQ(kept.size(), c.size);
    for (const QString& source : c.sources)
      EXPECT_EQ(ImportWinAuto::nextId(source, c.alphabetic, kept), ImportWinAuto::nextId(source, c.alphabetic, all));
  }
}

TEST_F(ImportWinAutoTest, NumericRunFillsTheGapThenTakesTheNextFree) {
  takeIds({"M1", "M2", "M4"});
  writeWav("D:\\MUSIC\\one.wav", 1000);
  writeWav("D:\\MUSIC\\two.wav", 2000);
  openOn(false, false);
  select({"one.wav", "two.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  ASSERT_EQ(boxes().transcript().size(), 1u);  // no box but the last
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly);
  EXPECT_EQ(lastBox().title, "Zedra");
  const QString today = clock.now().date().toString("MM-dd-yy");
  EXPECT_EQ(recordValues("M3"), (QStringList{"1.0", "M3", "C", "one.wav", "", "", today, "2026"}));
  EXPECT_EQ(recordValues("M5"), (QStringList{"2.0", "M5", "C", "two.wav", "", "", today, "2026"}));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M3.wav"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M5.wav"));
  EXPECT_TRUE(exists("D:\\MUSIC\\one.wav"));  // the source is not altered
  // Ready again.
  EXPECT_TRUE(w().Command1.Enabled());
  EXPECT_TRUE(w().Drive2.Enabled());
  EXPECT_EQ(w().Label5.Caption(), "");
  EXPECT_EQ(w().Text2.Text(), "");
}

TEST_F(ImportWinAutoTest, AlphabeticNamesKeepBlanksDotsAndCase) {
  takeIds({"MBro1", "MBro2"});
  writeMp3("D:\\MUSIC\\Brook Song.mp3", 50);
  writeWav("D:\\MUSIC\\ab.wav", 1000);
  openOn(true, false);
  select({"ab.wav", "Brook Song.mp3"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(recordValues("MBro3").value(1), "MBro3");
  EXPECT_TRUE(filesIn("C:\\ZDWAVE").contains("MBro3.mp3"));
  EXPECT_EQ(recordValues("Mab.1").value(1), "Mab.1");
  EXPECT_TRUE(filesIn("C:\\ZDWAVE").contains("Mab.1.wav"));
}

TEST_F(ImportWinAutoTest, AnExhaustedSeriesShowsItsBoxAndLocksTheWindow) {
  const struct {
    bool alphabetic;
    const char* prefix;
    int last;
    const char* title;
  } cases[] = {{true, "MSon", 999, "Reached last in series"}, {false, "M", 9999, "Reached last in series (9999)"}};
  writeWav("D:\\MUSIC\\Song.wav", 500);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    takeSeries(c.prefix, c.last);
    openOn(c.alphabetic, false);
    select({"Song.wav"});
    boxes().expectMsgBox(vbOK);
    run();
    EXPECT_EQ(lastBox().title, c.title);
    EXPECT_EQ(lastBox().text, "Sorry, you have reached the highest # in this \nseries (999) please rename the original "
                              "file or import manually.");
    EXPECT_EQ(lastBox().style, platform::vbCritical);
    EXPECT_FALSE(w().Command1.Enabled());
    EXPECT_FALSE(w().File2.Enabled());
    EXPECT_TRUE(filesIn("C:\\ZDWAVE").isEmpty());
    w().unload();
    boxes().clear();
  }
}

TEST_F(ImportWinAutoTest, UnsafeNamesAndTheDestinationItselfAreSkippedAndNamed) {
  writeOddFile("D:\\MUSIC", "a*b.wav", {});
  writeOddFile("D:\\MUSIC", "x\"y.wav", {});
  writeWav("D:\\MUSIC\\good.wav", 1000);
  testsupport::writeHostFile("D:\\MUSIC\\junk.wav", QByteArray(3000, 'j'));
  openOn(true, false);
  select({"a*b.wav", "good.wav", "junk.wav", "x\"y.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!\nNot imported: a*b.wav (name not usable), junk.wav (the file is damaged "
                            "or is not a sound file), x\"y.wav (name not usable)");
  EXPECT_EQ(filesIn("C:\\ZDDATA"), QStringList{"Mgoo1.DAT"});
  EXPECT_EQ(filesIn("C:\\ZDWAVE"), QStringList{"Mgoo1.wav"});
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), QStringList{"Mgoo1.wav"});

  // A file of the destination folder named as the id it would get.
  writeWav("C:\\ZDWAVE\\M1.wav", 1000);
  event([&] { w().Drive1.setDrive("C"); });
  event([&] { w().Dir1.setPath("C:\\ZDWAVE"); });
  w().Option2.setValue(true);
  boxes().clear();
  select({"M1.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!\nNot imported: M1.wav (the audio of M1 itself)");
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M1.wav"));
}

TEST_F(ImportWinAutoTest, AskModeEditsEachFileCancelInABoxEmptiesItCancelInTheQuestionEnds) {
  const QString longName = "The Forty Five Characters Long Song Name.wav";  // 44 + padding below
  const QString name45 = longName.left(40) + "X.wav";
  ASSERT_EQ(name45.size(), 45);
  writeWav("D:\\MUSIC\\" + name45, 1000);
  writeWav("D:\\MUSIC\\zz.wav", 1000);
  openOn(false, true);
  select({name45.toUtf8().constData(), "zz.wav"});
  boxes().expectInputCancel();
  boxes().expectInput("Title Typed");
  boxes().expectInput("1987");
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);  // "Import Successful"
  boxes().expectInput("Artist");
  boxes().expectInput("Title");
  boxes().expectInput("2001");
  boxes().expectMsgBox(vbCancel);
  run();
  const auto& t = boxes().transcript();
  ASSERT_EQ(t.size(), 9u);
  const QString title = "About to Create M1 From " + name45;
  EXPECT_EQ(t[0].title, title);
  EXPECT_EQ(t[0].text, "Edit the ARTIST if necessary [20 char. max.], then press OK or Enter");
  EXPECT_EQ(t[0].defaultText, name45.left(20));
  EXPECT_EQ(t[1].defaultText, name45.mid(20, 20));  // characters 21 to 40
  EXPECT_EQ(t[2].text, "Edit the FROM YEAR if necessary [4 char. max.], then press OK or Enter");
  EXPECT_EQ(t[2].defaultText, "2026");
  EXPECT_EQ(t[3].text, "Continuing will Overwrite any existing file named M1 on C:\\ZDWAVE");
  EXPECT_EQ(t[3].style, platform::vbOKCancel + platform::vbExclamation);
  EXPECT_EQ(t[4].title, "Import Successful");
  EXPECT_EQ(t[4].text, "New File Length is: 1.0 Seconds");
  EXPECT_EQ(t[4].style, platform::vbInformation);
  EXPECT_EQ(recordValues("M1").mid(3, 1), QStringList{""});
  EXPECT_EQ(recordValues("M1").value(4), "Title Typed");
  EXPECT_EQ(recordValues("M1").value(7), "1987");
  // Cancel in the question: no record, no closing box, every list enabled again.
  EXPECT_FALSE(exists("C:\\ZDDATA\\M2.DAT"));
  EXPECT_TRUE(w().Command1.Enabled());
  EXPECT_TRUE(w().Drive1.Enabled());
  EXPECT_TRUE(w().File2.Enabled());
}

TEST_F(ImportWinAutoTest, AChangedDestinationListGivesALowerCaseDrive) {
  makeDrive('E');
  makeDir("E:\\ZDWAVE");
  writeWav("D:\\MUSIC\\a.wav", 500);
  openOn(false, false);
  event([&] { w().Drive2.setDrive("E"); });
  EXPECT_EQ(w().TargetDrive, "e");
  EXPECT_EQ(w().Label5.Caption(), "File will be imported to Drive e...");
  select({"a.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(recordValues("M1").value(2), "e");
  EXPECT_TRUE(exists("E:\\ZDWAVE\\M1.wav"));
}

TEST_F(ImportWinAutoTest, NothingSelectedImportsNothingAndEmptyListAsksForAFile) {
  writeWav("D:\\MUSIC\\a.wav", 500);
  openOn(false, false);
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Select a File to Import Before Continuing!");
  w().File2.setListIndex(0);
  w().File2.setSelected(0, false);
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_TRUE(filesIn("C:\\ZDDATA").isEmpty());
}

// The audio folder gone during the run: the files before are kept, the window opens afresh,
// and a source skipped before the failure is still named.
TEST_F(ImportWinAutoTest, APathNotFoundOfTheDestinationKeepsTheFirstAndReopensTheWindow) {
  for (const char* n : {"1.wav", "2.wav", "3.wav"}) writeWav(QString("D:\\MUSIC\\") + n, 500);
  writeOddFile("D:\\MUSIC", "0.wav", {});
  openOn(false, false);
  select({"0.wav", "1.wav", "2.wav", "3.wav"});
  int placed = 0;
  testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* step) {
    if (QLatin1String(step) == QLatin1String("audio placed") && ++placed == 1) fs::injectFault("C:\\ZDWAVE", 76);
  });
  boxes().expectMsgBox(vbOK);
  run();
  steps.end();
  fs::clearFaults();
  EXPECT_EQ(lastBox().title, "Path Not Found");
  EXPECT_EQ(lastBox().text, "The destination drive may be unavailable.  Check your\nhardware.  If drive C is no longer "
                            "available, delete the\ndata file  and re-enter using a valid drive.\n"
                            "Also not imported: 0.wav (empty file)");
  EXPECT_EQ(filesIn("C:\\ZDDATA"), QStringList{"M1.DAT"});
  EXPECT_EQ(filesIn("C:\\ZDWAVE"), QStringList{"M1.wav"});
  EXPECT_TRUE(w().isVisible());
  EXPECT_TRUE(w().SetUpDone);
}

TEST_F(ImportWinAutoTest, AnotherErrorClosesTheWindow) {
  writeWav("D:\\MUSIC\\1.wav", 500);
  openOn(false, false);
  select({"1.wav"});
  fs::injectFault("C:\\ZDDATA\\M1.DAT", 70);
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().title, "An Error Has Occurred: Err = 70");
  EXPECT_FALSE(w().isLoaded());
}

// A source that fails alone is named with its reason at the end, and the run goes on with the
// rest: deleted by another program during the run, its folder gone, unreadable, a name the
// Windows form cannot spell (a backslash is a separator there, a quote is refused), a file
// that is empty or is not audio.
TEST_F(ImportWinAutoTest, ASourceThatFailsIsNamedWithItsReasonAndTheRunGoesOn) {
  for (const char* n : {"a.wav", "gone.wav", "locked.wav", "lost.wav", "stuck.wav", "z.wav"})
    writeWav(QString("D:\\MUSIC\\") + n, 500);
  const QByteArray wav = testsupport::readHostFile("D:\\MUSIC\\a.wav");
  writeOddFile("D:\\MUSIC", "q\"uote.wav", wav);
  writeOddFile("D:\\MUSIC", "back\\slash.wav", wav);
  writeOddFile("D:\\MUSIC", "empty.mp3", {});
  writeOddFile("D:\\MUSIC", "text.wav", QByteArray(3000, 't'));
  openOn(false, false);
  select({"a.wav", "back\\slash.wav", "empty.mp3", "gone.wav", "locked.wav", "lost.wav", "q\"uote.wav", "stuck.wav",
          "text.wav", "z.wav"});
  fs::injectFault("D:\\MUSIC\\locked.wav", fs::PermissionDenied);
  fs::injectFault("D:\\MUSIC\\lost.wav", fs::PathNotFound);  // as when its folder is gone
  fs::injectFault("D:\\MUSIC\\stuck.wav", fs::DiskNotReady);
  bool removed = false;
  testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* step) {
    if (removed || QLatin1String(step) != QLatin1String("copying")) return;
    removed = true;  // while the first file is copied
    ASSERT_TRUE(QFile::remove(testsupport::hostPath("D:\\MUSIC\\gone.wav")));
  });
  boxes().expectMsgBox(vbOK);
  run();
  steps.end();
  fs::clearFaults();
  EXPECT_EQ(lastBox().text, "Done Importing!\nNot imported: back\\slash.wav (name not usable), empty.mp3 (empty file), "
                            "gone.wav (no longer there), locked.wav (cannot be read), lost.wav (no longer there), "
                            "q\"uote.wav (name not usable), stuck.wav (cannot be read: Disk not ready), text.wav (the "
                            "file is damaged or is not a sound file)");
  EXPECT_EQ(filesIn("C:\\ZDDATA"), (QStringList{"M1.DAT", "M2.DAT"}));
  EXPECT_EQ(recordValues("M2").value(3), "z.wav");
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), (QStringList{"M1.wav", "M2.wav"}));
  EXPECT_TRUE(w().Command1.Enabled());
}

// The audio folder or the catalogue fails: the run ends there, and the box says why, naming the
// source skipped before it too.
TEST_F(ImportWinAutoTest, ADestinationFailureEndsTheRunAndSaysWhy) {
  const struct {
    const char* name;
    const char* faultPath;
    int fault;
    const char* text;
  } cases[] = {
      {"disk full", "C:\\ZDWAVE", fs::DiskFull,
       "Drive C is full. Free some space on it and import 2.wav again.\n2.wav and the files after it were not "
       "imported.\nAlso not imported: 0.wav (empty file)"},
      {"audio folder read-only", "C:\\ZDWAVE", fs::PermissionDenied,
       "C:\\ZDWAVE cannot be written to: the folder is read-only, or this user may not write there.\n2.wav and the "
       "files after it were not imported.\nAlso not imported: 0.wav (empty file)"},
      {"catalogue read-only", "C:\\ZDDATA\\M2.DAT", fs::PermissionDenied,
       "C:\\ZDDATA cannot be written to: the folder is read-only, or this user may not write there.\n2.wav and the "
       "files after it were not imported.\nAlso not imported: 0.wav (empty file)"},
  };
  for (const char* n : {"1.wav", "2.wav", "3.wav"}) writeWav(QString("D:\\MUSIC\\") + n, 500);
  writeOddFile("D:\\MUSIC", "0.wav", {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openOn(false, false);
    select({"0.wav", "1.wav", "2.wav", "3.wav"});
    int copies = 0;
    testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* step) {
      if (QLatin1String(step) == QLatin1String("audio placed") && ++copies == 1) fs::injectFault(c.faultPath, c.fault);
    });
    boxes().expectMsgBox(vbOK);
    run();
    steps.end();
    fs::clearFaults();
    EXPECT_EQ(lastBox().title, QStringLiteral("An Error Has Occurred: Err = %1").arg(c.fault));
    EXPECT_EQ(lastBox().text, c.text);
    EXPECT_EQ(filesIn("C:\\ZDDATA"), QStringList{"M1.DAT"});
    EXPECT_EQ(allHostNames("C:\\ZDWAVE"), QStringList{"M1.wav"});
    EXPECT_FALSE(w().isLoaded());
    for (const QString& f : allHostNames("C:\\ZDDATA")) removeFile("C:\\ZDDATA\\" + f);
    for (const QString& f : allHostNames("C:\\ZDWAVE")) removeFile("C:\\ZDWAVE\\" + f);
    boxes().clear();
  }
}

// The run tells how it ended only once the name of every record it wrote is on disk, also
// when a failure ends it.
TEST_F(ImportWinAutoTest, ARunEndsOnlyOnceEveryRecordsNameIsOnDisk) {
  for (const char* n : {"1.wav", "2.wav", "3.wav"}) writeWav(QString("D:\\MUSIC\\") + n, 500);
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "the audio folder full at the third file" : "a whole run");
    for (const QString& f : allHostNames("C:\\ZDDATA")) removeFile("C:\\ZDDATA\\" + f);
    for (const QString& f : allHostNames("C:\\ZDWAVE")) removeFile("C:\\ZDWAVE\\" + f);
    std::mutex seenMutex;
    QSet<QString> synced;  // the records there at a sync of the catalogue folder
    testsupport::ScopedHook folders(&fs::setFolderSyncObserver, [&](const std::filesystem::path& folder) {
      if (folder != fs::resolve("C:\\ZDDATA")) return;
      const QStringList there = fs::listFiles("C:\\ZDDATA", "*.DAT");
      std::lock_guard lock(seenMutex);
      for (const QString& name : there) synced.insert(name);
    });
    int placed = 0;
    testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* step) {
      if (failing && QLatin1String(step) == QLatin1String("audio placed") && ++placed == 2)
        fs::injectFault("C:\\ZDWAVE", fs::DiskFull);
    });
    openOn(false, false);
    select({"1.wav", "2.wav", "3.wav"});
    QStringList written;
    QSet<QString> syncedAtBox;
    boxes().expectMsgBox(vbOK, [&] {
      written = filesIn("C:\\ZDDATA");
      std::lock_guard lock(seenMutex);
      syncedAtBox = synced;
    });
    run();
    steps.end();
    folders.end();
    fs::clearFaults();
    EXPECT_EQ(written, failing ? (QStringList{"M1.DAT", "M2.DAT"}) : (QStringList{"M1.DAT", "M2.DAT", "M3.DAT"}));
    for (const QString& name : written) EXPECT_TRUE(syncedAtBox.contains(name)) << name.toStdString();
    if (w().isLoaded()) w().unload();
    boxes().clear();
  }
}

// The new audio is put in place while the record goes to disk: when that fails, the
// record is not written and nothing of the copy is left.
TEST_F(ImportWinAutoTest, AFailureToPutTheAudioInPlaceWritesNoRecord) {
  writeWav("D:\\MUSIC\\1.wav", 500);
  openOn(false, false);
  select({"1.wav"});
  fs::injectFault("C:\\ZDWAVE\\M1.wav", 70);
  boxes().expectMsgBox(vbOK);
  run();
  fs::clearFaults();
  EXPECT_EQ(lastBox().title, "An Error Has Occurred: Err = 70");
  EXPECT_TRUE(filesIn("C:\\ZDDATA").isEmpty());
  EXPECT_TRUE(allHostNames("C:\\ZDDATA").isEmpty());
  EXPECT_TRUE(allHostNames("C:\\ZDWAVE").isEmpty());
}

// The music entry screen works during a run: a record it makes meanwhile keeps its id and
// its audio, and the run takes the next free id.
TEST_F(ImportWinAutoTest, AnIdTakenByAnotherWindowDuringTheRunIsLeftAlone) {
  writeWav("D:\\MUSIC\\one.wav", 1000);
  writeWav("D:\\MUSIC\\two.wav", 2000);
  openOn(false, false);
  select({"one.wav", "two.wav"});
  const QStringList theirs{"20.0", "M1", "C", "THEIR ARTIST", "THEIR TITLE", "", "01-05-26", "1999"};
  QByteArray theirAudio;
  during([&] {
    writeRecord("M1", theirs);
    writeWav("C:\\ZDWAVE\\M1.WAV", 700);
    theirAudio = testsupport::readHostFile("C:\\ZDWAVE\\M1.WAV");
  });
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(recordValues("M1"), theirs);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\M1.WAV"), theirAudio);
  EXPECT_EQ(recordValues("M2").mid(0, 4), (QStringList{"1.0", "M2", "C", "one.wav"}));
  EXPECT_EQ(recordValues("M3").mid(0, 4), (QStringList{"2.0", "M3", "C", "two.wav"}));
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), (QStringList{"M1.WAV", "M2.wav", "M3.wav"}));
}

// The next file's id is proposed as the record before it is written: another window that
// saves that id while the next file is copied keeps it, with its audio, and the file takes
// the id after it.
TEST_F(ImportWinAutoTest, AnIdProposedForTheNextFileAndTakenMeanwhileIsLeftAlone) {
  writeWav("D:\\MUSIC\\one.wav", 1000);
  writeWav("D:\\MUSIC\\two.wav", 2000);
  const QStringList theirs{"20.0", "M2", "C", "THEIR ARTIST", "THEIR TITLE", "", "01-05-26", "1999"};
  QByteArray theirAudio;
  int copies = 0;
  testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* step) {
    if (QLatin1String(step) != QLatin1String("copying") || ++copies != 2) return;
    writeRecord("M2", theirs);
    writeWav("C:\\ZDWAVE\\M2.WAV", 700);
    theirAudio = testsupport::readHostFile("C:\\ZDWAVE\\M2.WAV");
  });
  openOn(false, false);
  select({"one.wav", "two.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  steps.end();
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(recordValues("M1").mid(0, 4), (QStringList{"1.0", "M1", "C", "one.wav"}));
  EXPECT_EQ(recordValues("M2"), theirs);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\M2.WAV"), theirAudio);
  EXPECT_EQ(recordValues("M3").mid(0, 4), (QStringList{"2.0", "M3", "C", "two.wav"}));
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), (QStringList{"M1.wav", "M2.WAV", "M3.wav"}));
}

// Another window saves the id the importer is about to take, with its own audio, at each
// moment inside the importer's write: that record and audio stay as they were (nothing
// deleted, no second spelling of the audio beside it), and the file takes the next id.
TEST_F(ImportWinAutoTest, ARecordSavedInsideTheWriteKeepsItsIdAndAudio) {
  const struct {
    const char* step;
    const char* source;
    const char* theirAudio;
    const char* ours;
  } cases[] = {
      {"id checked", "one.mp3", "M1.WAV", "M2.mp3"},   {"audio placed", "one.mp3", "M1.WAV", "M2.mp3"},
      {"id checked", "one.wav", "M1.WAV", "M2.wav"},   {"audio placed", "one.wav", "M1.WAV", "M2.wav"},
      {"id checked", "one.wav", "M1.MP3", "M2.wav"},   {"audio placed", "one.mp3", "m1.MP3", "M2.mp3"},
  };
  const QStringList theirs{"20.0", "M1", "C", "THEIR ARTIST", "THEIR TITLE", "", "01-05-26", "1999"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + c.source + " " + c.theirAudio);
    for (const QString& dir : {QStringLiteral("C:\\ZDDATA"), QStringLiteral("C:\\ZDWAVE"), QStringLiteral("D:\\MUSIC")})
      for (const QString& f : allHostNames(dir)) removeFile(dir + "\\" + f);
    const QString source = QString::fromLatin1(c.source);
    if (source.endsWith(".mp3")) writeMp3("D:\\MUSIC\\" + source, 50);
    else writeWav("D:\\MUSIC\\" + source, 1000);
    const QString theirAudio = QStringLiteral("C:\\ZDWAVE\\") + c.theirAudio;
    QByteArray theirBytes;
    bool saved = false;
    testsupport::ScopedHook steps(&cattools::setImportStepHook, [&](const char* step) {
      if (saved || QLatin1String(step) != QLatin1String(c.step)) return;
      saved = true;
      writeRecord("M1", theirs);
      // Made under its own spelling, as another program makes it beside a file of ours.
      const QString made = QStringLiteral("C:\\THEIRS") + theirAudio.right(4);
      if (theirAudio.endsWith("MP3")) writeMp3(made, 30);
      else writeWav(made, 700);
      std::filesystem::rename(fs::resolve(made), fs::resolve("C:\\ZDWAVE") / c.theirAudio);
      theirBytes = testsupport::readHostFile(theirAudio);
    });
    openOn(false, false);
    select({c.source});
    boxes().expectMsgBox(vbOK);
    run();
    steps.end();
    EXPECT_TRUE(saved);
    EXPECT_EQ(lastBox().text, "Done Importing!");
    EXPECT_EQ(recordValues("M1"), theirs);
    EXPECT_EQ(testsupport::readHostFile(theirAudio), theirBytes);
    EXPECT_EQ(allHostNames("C:\\ZDWAVE"), (QStringList{QString::fromLatin1(c.theirAudio), QString::fromLatin1(c.ours)}));
    EXPECT_EQ(recordValues("M2").mid(1, 3), (QStringList{"M2", "C", source}));
    EXPECT_EQ(filesIn("C:\\ZDDATA"), (QStringList{"M1.DAT", "M2.DAT"}));
    w().unload();
    boxes().clear();
  }
}

// Audio an earlier item left under a free id (no record names it) is the id's old audio:
// the import replaces it, in either spelling, as it replaces any old audio of its id.
TEST_F(ImportWinAutoTest, AudioNoRecordNamesIsReplaced) {
  writeWav("C:\\ZDWAVE\\m1.WAV", 700);
  writeMp3("C:\\ZDWAVE\\M1.mp3", 30);
  writeWav("D:\\MUSIC\\one.wav", 1000);
  openOn(false, false);
  select({"one.wav"});
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), QStringList{"m1.WAV"});  // the name it had, as any replaced audio keeps it
  EXPECT_EQ(readWave("C:\\ZDWAVE\\M1.wav").frames, readWave("D:\\MUSIC\\one.wav").frames);
  EXPECT_EQ(recordValues("M1").value(0), "1.0");
}

// Clicking back into the window during a run without asking does not make it ask.
TEST_F(ImportWinAutoTest, AReactivationDuringARunKeepsItsAskMode) {
  for (const char* n : {"1.wav", "2.wav", "3.wav"}) writeWav(QString("D:\\MUSIC\\") + n, 500);
  openOn(false, false);
  select({"1.wav", "2.wav", "3.wav"});
  bool activated = false;
  during([&] {
    forms::get<ActingForm>().show();
    w().show();
    activated = ui::forms::activeForm() == &w();
  });
  boxes().expectMsgBox(vbOK);
  run();
  EXPECT_TRUE(activated);
  ASSERT_EQ(boxes().transcript().size(), 1u);
  EXPECT_EQ(lastBox().text, "Done Importing!");
  EXPECT_EQ(filesIn("C:\\ZDDATA"), (QStringList{"M1.DAT", "M2.DAT", "M3.DAT"}));
  EXPECT_EQ(w().Check1.Value(), 0);
  // Once the run is over, an activation checks the box again.
  forms::get<ActingForm>().show();
  w().show();
  EXPECT_EQ(w().Check1.Value(), 1);
}

// File > Exit during a long run: the run ends with the file in hand, at once, and that
// file is imported whole.
TEST_F(ImportWinAutoTest, ExitDuringARunEndsItAfterTheFileInHand) {
  platform::setEndProgramThrows(false);  // the program's own ending
  struct Restore {
    ~Restore() { platform::setEndProgramThrows(true); }
  } restore;
  QStringList names;
  for (int n = 1; n <= 12; ++n) {
    names << QStringLiteral("song%1.wav").arg(n, 2, 10, QLatin1Char('0'));
    writeWav("D:\\MUSIC\\" + names.back(), 1000);
  }
  openOn(false, false);
  for (int i = 0; i < w().File2.ListCount(); ++i) w().File2.setSelected(i, true);
  w().File2.setListIndex(0);
  QDateTime exitAt;
  during([&] {
    exitAt = clock.now();
    boxes().expectMsgBox(vbOK);  // "Are you sure you want to exit?"
    forms::get<MDIFormMainMenu>().Exit_Click();
  });
  run();
  ASSERT_TRUE(exitAt.isValid());
  EXPECT_TRUE(platform::programEnding());
  EXPECT_LE(exitAt.msecsTo(clock.now()), 2000);
  EXPECT_EQ(lastBox().text, "Are you sure you want to exit?");
  EXPECT_EQ(filesIn("C:\\ZDDATA"), QStringList{"M1.DAT"});
  EXPECT_EQ(recordValues("M1").value(0), "1.0");
  EXPECT_EQ(allHostNames("C:\\ZDWAVE"), QStringList{"M1.wav"});
}

TEST_F(ImportWinAutoTest, OtherWindowsTimersTickThroughTheWaitsAndLengthsAreExact) {
  auto& other = forms::get<TickingForm>();
  other.showFree();
  writeWav("D:\\MUSIC\\w.wav", 4321);
  writeMp3("D:\\MUSIC\\m.mp3", 300);
  openOn(false, false);
  select({"m.mp3", "w.wav"});
  boxes().expectMsgBox(vbOK);
  const int before = other.ticks;
  run();
  // Two files, three seconds of waits each.
  EXPECT_GE(other.ticks - before, 6000 / 190);
  // The MP3 was measured once, on its copy: its length is known under its own name.
  const long scans = platform::audio::mpg123Scans();
  const struct {
    const char* path;
    qint64 ms;
  } cases[] = {{"C:\\ZDWAVE\\M1.mp3", 300 * 1152 * 1000 / 44100}, {"C:\\ZDWAVE\\M2.wav", 4321}};
  for (const auto& c : cases) {
    platform::audio::MediaPlayer player;
    player.setFileName(c.path);
    player.setCommand("Open");
    ASSERT_EQ(player.Error(), 0) << c.path;
    EXPECT_NEAR(player.Length(), c.ms, 30) << c.path;
    player.setCommand("Close");
  }
  EXPECT_EQ(platform::audio::mpg123Scans(), scans);
  EXPECT_EQ(recordValues("M2").value(0), "4.3");
}

}  // namespace
}  // namespace importtest
