// The artist/title editor: the list order, the save and where it moves on, what it
// writes, the binding of the boxes to their file, and the refusals.
#include <QCoreApplication>

#include "MDIMainMenu/cattools/ArtistTitle.h"
#include "UiTesting.h"
#include "WindowTestKit.h"
#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"

namespace {

class ArtistTitleTest : public testsupport::WindowTest {
 protected:
  static ArtistTitle& editor() { return forms::get<ArtistTitle>(); }
  // What the menu does: the child shows itself and is activated.
  static ArtistTitle& open() {
    event([] { editor().load(); });
    QCoreApplication::sendPostedEvents();
    if (editor().isLoaded() && !editor().Loading() && editor().List1.ListCount() == 0)
      event([] { editor().Rebuild(); });
    platform::ui::test::finishLoads();
    return editor();
  }
  static void activate() {
    event([] { editor().Rebuild(); });
    platform::ui::test::finishLoads();
  }
  static void dblClick(int line) {
    event([&] {
      editor().List1.setListIndex(line - 1);
      editor().List1_DblClick();
    });
  }
  static void save() {
    event([] { editor().Command1.click(); });
    platform::ui::test::finishLoads();
  }
  static QStringList song(const QString& id, const QString& artist, const QString& length = "187.3") {
    return {length, id, "C", artist, "Title " + id, "B", "06-15-01", "1999"};
  }
  static QStringList listed() {
    QStringList out;
    for (int i = 0; i < editor().List1.ListCount(); ++i) out << editor().List1.List(i);
    return out;
  }
  static QByteArray file(const QString& id) { return testsupport::readHostFile("C:\\ZDDATA\\" + id + ".DAT"); }
};

}  // namespace

TEST_F(ArtistTitleTest, ListsFirstThirdToLastThenSecond) {
  struct Case {
    QStringList ids;
    QStringList lines;
  };
  const Case cases[] = {
      {{"MA", "MB"}, {"1  MA.DAT", "2  MB.DAT"}},
      // Listed by the folder as A, B, C, D whatever order they were written in.
      {{"MD", "MB", "MA", "MC"}, {"1  MA.DAT", "2  MC.DAT", "3  MD.DAT", "4  MB.DAT"}},
  };
  for (const Case& c : cases) {
    platform::ui::resetForTests();
    for (const QString& name : platform::fs::listFiles("C:\\ZDDATA", "*.*")) platform::fs::Kill("C:\\ZDDATA\\" + name);
    for (const QString& id : c.ids) writeRecord(id, song(id, "Artist " + id));
    writeRecord("S1", {"30.0", "S1", "C"});  // spots are not listed
    ArtistTitle& e = open();
    EXPECT_EQ(listed(), c.lines);
    EXPECT_EQ(e.Text1.Text(), QString::number(c.ids.size()));
    EXPECT_FALSE(e.Command1.Enabled());
  }
}

TEST_F(ArtistTitleTest, FewerThanTwoSongsCloseTheWindow) {
  for (int songs : {0, 1}) {
    SCOPED_TRACE(songs);
    if (songs == 1) writeRecord("M1", song("M1", "A"));
    boxes().expectMsgBox(platform::vbOK);
    open();
    EXPECT_EQ(lastBox().title, "Not Enough Music!");
    EXPECT_EQ(lastBox().text,
              "You must record at least two song files before\nusing this module. Please make at least two\n"
              "music recordings and then try again...");
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
    EXPECT_FALSE(editor().isLoaded());
  }
}

TEST_F(ArtistTitleTest, SaveWritesEightLinesAndMovesOnExceptFromTheLastThree) {
  // Ten songs M01..M10: line 1 M01, line 2 M03 ... line 9 M10, line 10 M02.
  for (int i = 1; i <= 10; ++i) {
    const QString id = QString("M%1").arg(i, 2, 10, QChar('0'));
    writeRecord(id, song(id, "Artist " + id));
  }
  // A recorder's ten-line record with a length from the music screen.
  writeValues("C:\\ZDDATA\\M05.DAT", {" 187.34", "M05", "D", "Old", "Song", "A", "01-02-03", "1970", "", ""});
  writeRecord("M06", song("M06", "Six", "[New]"));
  ArtistTitle& e = open();
  ASSERT_EQ(e.List1.List(3), "4  M05.DAT");

  dblClick(4);
  EXPECT_EQ(e.artisttext.Text(), "Old");
  EXPECT_EQ(e.lengthtext.Text(), " 187.34");
  EXPECT_EQ(e.idtext.Text(), "M05");
  EXPECT_EQ(e.drivetext.Text(), "D");
  EXPECT_EQ(e.startdatetext.Text(), "01-02-03");
  e.artisttext.setText("New Artist");
  e.titletext.setText("New Title");
  e.RotationText.setText("C");
  e.fromyeartext.setText("1971");
  save();
  EXPECT_EQ(file("M05"), "\" 187.34\"\r\n\"M05\"\r\n\"D\"\r\n\"New Artist\"\r\n\"New Title\"\r\n\"C\"\r\n"
                         "\"01-02-03\"\r\n\"1971\"\r\n");
  // On to line 5 (M06), loaded; its "[New]" goes back unchanged.
  EXPECT_EQ(e.CurrentLine, 5);
  EXPECT_EQ(e.List1.ListIndex(), 4);
  EXPECT_EQ(e.idtext.Text(), "M06");
  save();
  EXPECT_EQ(lines("C:\\ZDDATA\\M06.DAT")[0], "\"[New]\"");

  struct Case {
    int line;
    int next;
  };
  for (const Case c : {Case{7, 8}, Case{8, 8}, Case{9, 9}, Case{10, 10}}) {
    SCOPED_TRACE(c.line);
    dblClick(c.line);
    save();
    EXPECT_EQ(e.CurrentLine, c.next);
    EXPECT_EQ(e.idtext.Text(), e.Lines[c.next - 1].fields[1]);
  }
}

TEST_F(ArtistTitleTest, TheBoxesSaveIntoTheFileTheyWereLoadedFrom) {
  for (const char* id : {"M2", "M4", "M6"}) writeRecord(id, song(id, QString("Artist ") + id));
  ArtistTitle& e = open();
  dblClick(2);  // M6
  ASSERT_EQ(e.idtext.Text(), "M6");
  e.artisttext.setText("Edited");

  // Elsewhere a song is added before it and another removed; the window is activated again.
  writeRecord("M1", song("M1", "One"));
  platform::fs::Kill("C:\\ZDDATA\\M4.DAT");
  activate();
  EXPECT_EQ(e.artisttext.Text(), "Edited") << "the boxes keep their contents";
  const QByteArray m1 = file("M1"), m2 = file("M2");
  save();
  EXPECT_EQ(lines("C:\\ZDDATA\\M6.DAT")[3], "\"Edited\"");
  EXPECT_EQ(file("M1"), m1);
  EXPECT_EQ(file("M2"), m2);
  EXPECT_FALSE(exists("C:\\ZDDATA\\M4.DAT"));

  // The file loaded is removed: a box, nothing written, the edits stay.
  dblClick(1);
  const QString bound = e.BoundFile;
  e.artisttext.setText("Lost?");
  platform::fs::Kill("C:\\ZDDATA\\" + bound);
  boxes().expectMsgBox(platform::vbOK);
  save();
  EXPECT_EQ(lastBox().title, "File Not Found");
  EXPECT_EQ(lastBox().text, bound + " is no longer in C:\\ZDDATA.  Nothing was saved.");
  EXPECT_FALSE(exists("C:\\ZDDATA\\" + bound));
  EXPECT_EQ(e.artisttext.Text(), "Lost?");
}

// An importer rewrites the length of the record being edited, under the record's lock,
// before, during or after "&Save Item": both the new length and the edits stay.
TEST_F(ArtistTitleTest, ALengthRewrittenAroundASaveIsNeverUndone) {
  enum class When { BeforeSave, BetweenLookAndWrite, AfterSave, ErasedBetween };
  struct Case {
    const char* name;
    When when;
  };
  const Case cases[] = {{"before", When::BeforeSave},
                        {"between the look and the write", When::BetweenLookAndWrite},
                        {"after", When::AfterSave},
                        {"erased between", When::ErasedBetween}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* id : {"M1", "M2"}) writeRecord(id, song(id, "Old"));
    boxes().clear();
    ArtistTitle& e = open();
    dblClick(2);
    ASSERT_EQ(e.BoundFile, "M2.DAT");
    e.artisttext.setText("Edited");
    auto importerWrites = [&] {
      if (c.when == When::ErasedBetween) platform::fs::Kill("C:\\ZDDATA\\M2.DAT");
      else records::rewriteImportedLength("M2.DAT", "9.9");
    };
    if (c.when == When::BeforeSave) importerWrites();
    if (c.when == When::BetweenLookAndWrite || c.when == When::ErasedBetween) ArtistTitle::afterSaveLooks = importerWrites;
    if (c.when == When::ErasedBetween) boxes().expectMsgBox(platform::vbOK);
    save();
    ArtistTitle::afterSaveLooks = nullptr;
    if (c.when == When::AfterSave) importerWrites();

    if (c.when == When::ErasedBetween) {
      EXPECT_EQ(lastBox().text, "M2.DAT is no longer in C:\\ZDDATA.  Nothing was saved.");
      EXPECT_FALSE(exists("C:\\ZDDATA\\M2.DAT")) << "never made again from the boxes";
    } else {
      EXPECT_TRUE(boxes().transcript().empty());
      EXPECT_EQ(lines("C:\\ZDDATA\\M2.DAT"), quoted({"9.9", "M2", "C", "Edited", "Title M2", "B", "06-15-01", "1999"}));
    }
    event([] { editor().unload(); });
  }
}

// Between the load and "&Save Item" another window puts something else in the record (M3
// erased and the fast importer's next song given the free id M3, an import of other audio,
// an entry screen's save): the save asks before it writes, and never writes the loaded
// song's values over the other window's. "No" writes nothing and loads the record as it is.
TEST_F(ArtistTitleTest, ASaveIntoARecordChangedSinceItWasLoadedAsksFirst) {
  enum class Other { ErasedAndReimported, AudioImported, ArtistSaved };
  struct Case {
    const char* name;
    Other other;
    int answer;
    QStringList record;  // M3.DAT after the save, unquoted
  };
  // The fast importer's record of "one.mp3", as it writes it.
  const QStringList imported{"3.2", "M3", "C", "one", "", "", "01-05-26", ""};
  const QStringList loaded = song("M3", "Old");
  const Case cases[] = {
      {"erased and re-imported, no", Other::ErasedAndReimported, platform::vbNo, imported},
      {"erased and re-imported, yes", Other::ErasedAndReimported, platform::vbYes,
       {"3.2", "M3", "C", "one", "", "C", "01-05-26", ""}},
      // Other audio with the same data: the length is the import's, the rotation the operator's.
      {"audio imported, yes", Other::AudioImported, platform::vbYes,
       {"9.9", "M3", "C", "Old", "Title M3", "C", "06-15-01", "1999"}},
      {"artist saved elsewhere, no", Other::ArtistSaved, platform::vbNo,
       {"187.3", "M3", "C", "Renamed", "Title M3", "B", "06-15-01", "1999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes().clear();
    for (const char* id : {"M1", "M2", "M3"}) writeRecord(id, song(id, "Old"));
    for (const char* f : {"C:\\ZDWAVE\\M3.wav", "C:\\ZDWAVE\\M3.mp3"})
      if (exists(f)) platform::fs::Kill(f);
    writeWav("C:\\ZDWAVE\\M3.wav", 200);
    ArtistTitle& e = open();
    ASSERT_EQ(e.List1.List(1), "2  M3.DAT");
    dblClick(2);
    ASSERT_EQ(e.artisttext.Text(), "Old");

    switch (c.other) {
      case Other::ErasedAndReimported: {
        platform::fs::Kill("C:\\ZDDATA\\M3.DAT");
        platform::fs::Kill("C:\\ZDWAVE\\M3.wav");
        writeMp3("C:\\ZDWAVE\\M3.mp3", 20);
        ASSERT_TRUE(records::createCatalogueRecord(records::CatalogueRecord{imported},
                                                   records::RecordForm::EntryScreen));
        break;
      }
      case Other::AudioImported:
        writeMp3("C:\\ZDWAVE\\M3.mp3", 20);
        platform::fs::Kill("C:\\ZDWAVE\\M3.wav");
        records::rewriteImportedLength("M3.DAT", "9.9");
        break;
      case Other::ArtistSaved: writeRecord("M3", QStringList(loaded).replaceInStrings("Old", "Renamed")); break;
    }
    e.RotationText.setText("C");
    boxes().expectMsgBox(c.answer);
    save();

    ASSERT_EQ(boxes().transcript().size(), 1u);
    EXPECT_EQ(lastBox().title, "M3.dat Was Changed");
    EXPECT_EQ(lastBox().style, platform::vbYesNo + platform::vbQuestion);
    EXPECT_EQ(lastBox().text.section('\n', 0, 0), "M3 was changed in another window after it was loaded here.");
    EXPECT_EQ(lines("C:\\ZDDATA\\M3.DAT"), quoted(c.record));
    if (c.answer == platform::vbNo) {
      // Loaded as it is now; a save from there writes without a question.
      EXPECT_EQ(e.BoundFile, "M3.DAT");
      EXPECT_EQ(e.artisttext.Text(), c.record[3]);
      EXPECT_EQ(e.lengthtext.Text(), c.record[0]);
      EXPECT_EQ(e.RotationText.Text(), c.record[5]);
      e.RotationText.setText("D");
      save();
      EXPECT_EQ(boxes().transcript().size(), 1u);
      QStringList again = c.record;
      again[5] = "D";
      EXPECT_EQ(lines("C:\\ZDDATA\\M3.DAT"), quoted(again));
    }
    event([] { editor().unload(); });
  }
}

TEST_F(ArtistTitleTest, QuotesAreRefusedAndAFailedWriteLeavesTheFile) {
  for (const char* id : {"M1", "M2"}) writeRecord(id, song(id, "A"));
  ArtistTitle& e = open();
  dblClick(1);
  e.artisttext.setText("");
  boxes().expectMsgBox(platform::vbOK);
  type(e.artisttext, "Ab\"c");
  EXPECT_EQ(lastBox().title, "No Quotes! ");
  EXPECT_EQ(e.artisttext.Text(), "Abc");
  e.titletext.setText("");
  paste(e.titletext, "X\"Y");
  EXPECT_EQ(e.titletext.Text(), "XY");
  EXPECT_EQ(e.artisttext.MaxLength(), 20);
  EXPECT_EQ(e.titletext.MaxLength(), 20);
  EXPECT_EQ(e.RotationText.MaxLength(), 1);
  EXPECT_EQ(e.fromyeartext.MaxLength(), 4);

  const QByteArray before = file("M1");
  platform::fs::injectCommitFault("C:\\ZDDATA\\M1.DAT", 61);
  boxes().expectMsgBox(platform::vbOK);
  save();
  EXPECT_TRUE(lastBox().text.contains("error 61")) << lastBox().text.toStdString();
  EXPECT_EQ(file("M1"), before);
  EXPECT_EQ(e.artisttext.Text(), "Abc");
}

TEST_F(ArtistTitleTest, WhileTheListLoadsItSaysSoAndSaveWaits) {
  for (const char* id : {"M1", "M2", "M3", "M4"}) writeRecord(id, song(id, QString("Artist ") + id));
  ArtistTitle& e = open();
  dblClick(3);  // M4
  e.artisttext.setText("Edited");

  // Activated again: the list empties and fills as the records come in; the boxes stay.
  event([] { editor().Rebuild(); });
  platform::ui::test::takeLoadRows(2);
  EXPECT_TRUE(e.Loading());
  EXPECT_EQ(e.List1.ListCount(), 0);
  EXPECT_EQ(e.Text2.Text(), "Loading 2 of 4 ...");
  EXPECT_FALSE(e.Command1.Enabled());
  event([] { editor().Command1_Click(); });  // pressed all the same: nothing is written
  EXPECT_EQ(lines("C:\\ZDDATA\\M4.DAT")[3], "\"Artist M4\"");
  // Activated once more mid-load: that read starts over and lists each record once.
  writeRecord("M5", song("M5", "Five"));
  activate();
  EXPECT_EQ(listed(), (QStringList{"1  M1.DAT", "2  M3.DAT", "3  M4.DAT", "4  M5.DAT", "5  M2.DAT"}));
  EXPECT_EQ(e.Text1.Text(), "5");
  EXPECT_EQ(e.Text2.Text(), "Select the number at which to begin editing.   Then click.");
  EXPECT_TRUE(e.Command1.Enabled());
  EXPECT_EQ(e.artisttext.Text(), "Edited");
  save();  // into M4, which is one of the last three lines: it is loaded again
  EXPECT_EQ(lines("C:\\ZDDATA\\M4.DAT")[3], "\"Edited\"");
  EXPECT_EQ(e.CurrentLine, 3);
  EXPECT_EQ(e.artisttext.Text(), "Edited");

  // Closed mid-load: nothing of that load comes after, and the next opening reads afresh.
  event([] { editor().Rebuild(); });
  event([] { editor().Command2_Click(); });
  platform::ui::test::finishLoads();
  EXPECT_FALSE(e.isLoaded());
  platform::fs::Kill("C:\\ZDDATA\\M5.DAT");
  open();
  EXPECT_EQ(e.List1.ListCount(), 4);

  // Too few songs: the refusal comes when the read ends, as before.
  for (const char* id : {"M1", "M2", "M3"}) platform::fs::Kill(QString("C:\\ZDDATA\\%1.DAT").arg(id));
  event([] { editor().Rebuild(); });
  boxes().expectMsgBox(platform::vbOK);
  platform::ui::test::finishLoads();
  EXPECT_EQ(lastBox().title, "Not Enough Music!");
  EXPECT_FALSE(e.isLoaded());
}
