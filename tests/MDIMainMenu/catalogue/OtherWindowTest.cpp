// An entry screen left open while another window (an importer) creates the record its new
// id names, or replaces the audio and length of the record it shows: "&Record Now", "&Save"
// and "I&mport Now" never write over what the other window made.
#include "CatalogueFixture.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"

namespace cattest {
namespace {

namespace fs = platform::fs;
using platform::vbNo;
using platform::vbYes;

QString prefixOf(Screen s) { return screen(s).entryKind().prefix; }

class OtherWindowTest : public CatalogueTest {
 protected:
  static QByteArray bytes(const QString& winPath) { return testsupport::readHostFile(winPath); }
  static QString recordPath(const QString& id) { return "C:\\ZDDATA\\" + id + ".DAT"; }

  // "&New Recording" (or "&Import File" for a new item), the id typed and left, Text3 typed.
  static EntryScreen& enterNewItem(Screen which, bool import, const QString& typed) {
    EntryScreen& s = open(which);
    if (import) {
      boxes().expectMsgBox(vbYes);  // "Is this a new DATA file?"
      s.Command5.click();
    } else {
      s.Command1.click();
    }
    type(s.Text2, typed);
    event([&] { s.Text2_LostFocus(); });
    type(s.Text3, "Typed here");
    return s;
  }

  // The one-file importer bringing a 12.04 s MP3 into a record with a WAV: the copy put in
  // place, the WAV removed, then the record's length rewritten.
  static void importElsewhere(const QString& id) {
    writeMp3("C:\\ZDWAVE\\" + id + ".mp3", 461);
    fs::Kill("C:\\ZDWAVE\\" + id + ".wav");
    records::rewriteImportedLength(id + ".DAT", "12.0");
  }

  // Edit Data for an existing id, as the operator answers the input box.
  static EntryScreen& editExisting(Screen which, const QString& id) {
    EntryScreen& s = open(which);
    boxes().expectInput(id);
    s.Command4.click();
    return s;
  }
};

// Issue scenario (a): the fast importer makes M4 while the music screen holds a new M4.
TEST_F(OtherWindowTest, ANewIdMadeMeanwhileElsewhereIsNeverTaken) {
  struct Case {
    Screen screen;
    bool import;         // "I&mport Now" instead of "&Record Now"
    const char* typed;
    QStringList taken;   // further records already there
    const char* written;
  };
  const Case cases[] = {
      {Screen::Music, false, "4", {}, "M5"},
      {Screen::Spot, false, "4", {"S5", "s6"}, "S7"},
      {Screen::Liner, false, "09", {}, "L10"},
      {Screen::Music, true, "A4", {}, "MA5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EntryScreen& s = enterNewItem(c.screen, c.import, c.typed);
    ASSERT_EQ(s.NewDataFile, 1);

    // Meanwhile, another window: the audio, then the record, as the fast importer makes them.
    const QString other = prefixOf(c.screen) + c.typed;
    writeMp3("C:\\ZDWAVE\\" + other + ".mp3", 40);
    ASSERT_TRUE(records::createCatalogueRecord(records::CatalogueRecord{{"1.0", other, "C", "Imported", "Song"}},
                                               records::RecordForm::EntryScreen));
    for (const QString& t : c.taken) writeRecord(t, {"2.0", t, "C", "There before"});
    const QByteArray otherRecord = bytes(recordPath(other));
    const QByteArray otherAudio = bytes("C:\\ZDWAVE\\" + other + ".mp3");

    // The liner's operator clicks "&Record Now" from the id box: it is left once more.
    if (c.screen == Screen::Liner) event([&] { s.Text2_LostFocus(); });
    boxes().expectMsgBox(vbYes);
    s.Command9.click();
    const auto& box = lastBox();
    EXPECT_EQ(box.title, "File Already Exists");
    EXPECT_EQ(box.text, other + " was created in another window after you entered it here.\n"
                                "Do you want to save this item as " + c.written +
                            " instead?\n[Click 'NO' to enter a different I.D.]");
    EXPECT_EQ(box.style, platform::vbYesNo + platform::vbQuestion);

    EXPECT_EQ(bytes(recordPath(other)), otherRecord);
    EXPECT_EQ(bytes("C:\\ZDWAVE\\" + other + ".mp3"), otherAudio);
    for (const QString& t : c.taken) EXPECT_EQ(lines(recordPath(t)).value(3), "\"There before\"");
    EXPECT_EQ(lines(recordPath(c.written)).mid(0, 4), quoted({"[New]", c.written, "C", "Typed here"}));
    EXPECT_EQ(lines("C:\\ZDDATA\\TEMP.DAT").value(1), '"' + QString(c.written) + '"');
    if (c.import) {
      EXPECT_EQ(lines("C:\\ZEDRA\\IMPORT.DAT"), quoted({c.written, "C", "2"}));
      EXPECT_TRUE(forms::get<ImportWin>().isVisible());
      forms::get<ImportWin>().unload();
    } else {
      EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({c.written}));
      EXPECT_TRUE(recorderOf(c.screen).isVisible());
      recorderOf(c.screen).unload();
    }
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(boxes().pending(), 0);
  }
}

// "No", or no free id within the id box's five characters: back in the id box with all
// that was typed; another id then goes through.
TEST_F(OtherWindowTest, ATakenIdCanBeReplacedByTheOperator) {
  for (const char* typed : {"7", "99999"}) {
    SCOPED_TRACE(typed);
    const bool none = QString(typed) == "99999";
    EntryScreen& s = enterNewItem(Screen::Music, false, typed);
    const QString other = QString("M") + typed;
    writeRecord(other, {"1.0", other, "C", "Imported"});
    const QByteArray otherRecord = bytes(recordPath(other));

    boxes().expectMsgBox(none ? platform::vbOK : vbNo);
    s.Command9.click();
    EXPECT_EQ(lastBox().style, none ? platform::vbOKOnly + platform::vbExclamation : platform::vbYesNo + platform::vbQuestion);
    EXPECT_EQ(bytes(recordPath(other)), otherRecord);
    EXPECT_FALSE(exists(recordPath(none ? "M100000" : "M8")));
    EXPECT_FALSE(exists("C:\\ZEDRA\\TEMPSPOT.DAT"));
    ASSERT_TRUE(s.isLoaded());
    EXPECT_EQ(s.NewRecordingMode, 1);
    EXPECT_TRUE(s.Text2.Enabled());
    EXPECT_TRUE(s.Text3.Enabled());
    EXPECT_EQ(s.Text3.Text(), "Typed here");
    EXPECT_EQ(s.Text1.Text(), other + " already exists.  Enter a different I.D.");

    // A free id typed instead is looked up when the box is left, and written.
    event([&] { s.setIdText(QString()); });
    type(s.Text2, "12");
    event([&] { s.Text2_LostFocus(); });
    s.Command9.click();
    EXPECT_EQ(lines(recordPath("M12")).mid(0, 4), quoted({"[New]", "M12", "C", "Typed here"}));
    EXPECT_EQ(bytes(recordPath(other)), otherRecord);
    forms::get<RecordIt>().unload();
    fs::Kill(recordPath("M12"));
    fs::Kill("C:\\ZEDRA\\TEMPSPOT.DAT");
  }
}

// Issue scenario (b): the one-file importer puts a 12.04 s MP3 under a record an entry
// screen shows (measured at 1.2 s). What the screen then writes keeps the new length.
TEST_F(OtherWindowTest, ALoadedRecordChangedElsewhereKeepsItsNewLength) {
  struct Case {
    Screen screen;
    const char* id;
    QStringList record;
    bool reRecord;  // loaded by "&New Recording" and the id lookup, then "&Record Now"
    QStringList written;
  };
  const Case cases[] = {
      {Screen::Music, "M1", {"1.2", "M1", "C", "Blondie", "Atomic", "A", "01-05-26", "1979"}, false,
       {"12.0", "M1", "C", "Typed here", "Atomic", "A", "01-05-26", "1979"}},
      {Screen::Spot, "S1", {"1.2", "S1", "C", "Acct", "Sale", "01-05-26", "", "P", "J", "30"}, false,
       {"12.0", "S1", "C", "Typed here", "Sale", "01-05-26", "", "P", "J", "30"}},
      {Screen::Liner, "L1", {"1.2", "L1", "C", "Top of hour", "K", "2", "01-05-26", ""}, true,
       {"12.0", "L1", "C", "Typed here", "K", "2", "01-05-26", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    writeWav("C:\\ZDWAVE\\" + QString(c.id) + ".wav", 1200);
    writeRecord(c.id, c.record);
    EntryScreen& s = c.reRecord ? open(c.screen) : editExisting(c.screen, c.id);
    if (c.reRecord) {
      s.Command1.click();
      type(s.Text2, QString(c.id).mid(1));
      event([&] { s.Text2_LostFocus(); });
    }
    ASSERT_EQ(s.Text4.Text(), "1.2");
    event([&] { s.Text3.setText(QString()); });
    type(s.Text3, "Typed here");

    importElsewhere(c.id);
    const QByteArray audio = bytes("C:\\ZDWAVE\\" + QString(c.id) + ".mp3");
    boxes().expectMsgBox(vbYes);
    s.Command9.click();
    const auto& box = lastBox();
    EXPECT_EQ(box.title, QString(c.id) + ".dat Was Changed");
    EXPECT_EQ(box.style, platform::vbYesNo + platform::vbQuestion);
    EXPECT_TRUE(box.text.startsWith(QString(c.id) + " was changed in another window after it was loaded here.\n"))
        << box.text.toStdString();
    if (!c.reRecord) {
      EXPECT_TRUE(box.text.contains("Its length stays 12.0.")) << box.text.toStdString();
    }

    EXPECT_EQ(lines(recordPath(c.id)), quoted(c.written));
    EXPECT_EQ(lines("C:\\ZDDATA\\TEMP.DAT"), quoted(c.written));
    EXPECT_EQ(bytes("C:\\ZDWAVE\\" + QString(c.id) + ".mp3"), audio);
    EXPECT_FALSE(s.isLoaded());
    if (c.reRecord) {
      EXPECT_TRUE(recorderOf(c.screen).isVisible());
      recorderOf(c.screen).unload();
    }
  }
}

// The operator's changes go over the fields they changed only; "No" writes nothing; a
// record erased meanwhile is written again only when asked.
TEST_F(OtherWindowTest, WhatTheOtherWindowWroteIsKeptUnlessTheOperatorChangedIt) {
  const QStringList loaded{"1.2", "M1", "C", "Blondie", "Atomic", "A", "01-05-26", "1979"};
  struct Case {
    const char* name;
    std::function<void()> elsewhere;
    int answer;
    QStringList after;  // empty: no record
    bool screenOpen;    // else the screen started over (idle) or closed after the save
  };
  const Case cases[] = {
      {"artist edited elsewhere, title here",
       [] { writeRecord("M1", {"1.2", "M1", "C", "Debbie Harry", "Atomic", "B", "01-05-26", "1979"}); }, vbYes,
       {"1.2", "M1", "C", "Debbie Harry", "Call Me", "B", "01-05-26", "1979"}, false},
      {"imported elsewhere, answer No", [] { importElsewhere("M1"); }, vbNo,
       {"12.0", "M1", "C", "Blondie", "Atomic", "A", "01-05-26", "1979"}, true},
      {"erased elsewhere, answer No", [] { fs::Kill(recordPath("M1")); }, vbNo, {}, true},
      {"erased elsewhere, answer Yes", [] { fs::Kill(recordPath("M1")); }, vbYes,
       {"1.2", "M1", "C", "Blondie", "Call Me", "A", "01-05-26", "1979"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeWav("C:\\ZDWAVE\\M1.wav", 1200);
    writeRecord("M1", loaded);
    EntryScreen& s = editExisting(Screen::Music, "M1");
    event([&] { s.Text5.setText(QString()); });
    type(s.Text5, "Call Me");
    c.elsewhere();
    boxes().expectMsgBox(c.answer);
    s.Command9.click();
    EXPECT_EQ(lines(recordPath("M1")), quoted(c.after));
    EXPECT_EQ(s.isLoaded(), c.screenOpen);
    if (c.screenOpen) {
      EXPECT_EQ(s.EditMode, 0);
      EXPECT_TRUE(s.Command1.Enabled());  // started over, in the idle state
      s.Command7.click();
    }
    EXPECT_EQ(boxes().pending(), 0);
    fs::Kill("C:\\ZDWAVE\\M1.*");
  }
}

// A save at any point of an import into the record ends with the imported length and,
// unless the operator answered No, the operator's title: the import's steps (its copy put in
// place, the old audio removed, the length written) with the save before, between or after.
TEST_F(OtherWindowTest, ASaveAtAnyStepOfAnImportKeepsTheImportedLength) {
  const std::function<void()> steps[] = {
      [] { writeMp3("C:\\ZDWAVE\\M1.mp3", 461); },
      [] { fs::Kill("C:\\ZDWAVE\\M1.wav"); },
      [] { records::rewriteImportedLength("M1.DAT", "12.0"); },
  };
  for (int savedAfter = 0; savedAfter <= 3; ++savedAfter) {
    for (int answer : {vbYes, vbNo}) {
      if (savedAfter == 0 && answer == vbNo) continue;  // nothing changed yet: no question
      SCOPED_TRACE(testing::Message() << "saved after step " << savedAfter << ", answer " << answer);
      writeWav("C:\\ZDWAVE\\M1.wav", 1200);
      writeRecord("M1", {"1.2", "M1", "C", "Blondie", "Atomic", "A", "01-05-26", "1979"});
      EntryScreen& s = editExisting(Screen::Music, "M1");
      event([&] { s.Text5.setText(QString()); });
      type(s.Text5, "Call Me");
      for (int i = 0; i < savedAfter; ++i) steps[i]();
      if (savedAfter > 0) boxes().expectMsgBox(answer);
      s.Command9.click();
      EXPECT_EQ(boxes().pending(), 0);
      if (s.isLoaded()) s.Command7.click();
      for (int i = savedAfter; i < 3; ++i) steps[i]();
      EXPECT_EQ(lines(recordPath("M1")),
                quoted({"12.0", "M1", "C", "Blondie", answer == vbYes ? "Call Me" : "Atomic", "A", "01-05-26", "1979"}));
      EXPECT_EQ(fs::listFiles("C:\\ZDWAVE", "M1.*"), QStringList{"M1.mp3"});
      fs::Kill("C:\\ZDWAVE\\M1.*");
      boxes().clear();
    }
  }
}

}  // namespace
}  // namespace cattest
