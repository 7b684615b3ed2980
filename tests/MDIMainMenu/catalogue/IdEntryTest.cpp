// The id box: refused characters, hints, the empty-id box, and the lookup of a new and
// an existing id with its audio measured.
#include <QApplication>

#include "CatalogueFixture.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "platform/fs/Fs.h"

namespace cattest {
namespace {

using platform::vbOK;

class IdEntryTest : public CatalogueTest {
 protected:
  EntryScreen& newRecording(Screen which) {
    EntryScreen& s = open(which);
    s.Command1.click();
    return s;
  }
  void leaveId(EntryScreen& s) {
    event([&] { s.Text2_LostFocus(); });
  }
};

TEST_F(IdEntryTest, ARefusedKeyEmptiesTheBoxWithItsBox) {
  EntryScreen& s = newRecording(Screen::Spot);
  for (QChar c : catalogue::refusedIdCharacters()) {
    SCOPED_TRACE(QString(c).toStdString());
    s.setIdText("");
    type(s.Text2, "AB1");
    boxes().expectMsgBox(vbOK);
    type(s.Text2, QString(c));
    ASSERT_FALSE(boxes().transcript().empty());
    const auto& box = boxes().transcript().back();
    EXPECT_EQ(box.title, "Invalid Character ");
    EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbExclamation);
    EXPECT_EQ(box.text, QStringLiteral("The Character you entered (") + c +
                            ") cannot\nbe used in filenames.  Try entering a \ndifferent file name using 0-9, A-Z.");
    // The wildcards too (an id holding one could not name one file), keeping the id typed.
    EXPECT_EQ(s.Text2.Text(), c == u'*' || c == u'?' ? "AB1" : "");
  }
  EXPECT_EQ(boxes().transcript().size(), 11u);
  s.setIdText("");

  // Characters other file systems refuse, and lower case, are typed as they are.
  type(s.Text2, "a<>");
  EXPECT_EQ(s.Text2.Text(), "a<>");
}

TEST_F(IdEntryTest, PastedTextWithARefusedCharacterAnywhereIsRefused) {
  EntryScreen& s = newRecording(Screen::Music);
  struct Case {
    const char* pasted;
    const char* left;
  };
  for (const Case& c : {Case{"A/B", ""}, Case{"#", ""}, Case{"12 3", ""}, Case{"x'", ""}, Case{"1*", ""},
                        Case{"?", ""}, Case{"A.b", "A.b"}}) {
    SCOPED_TRACE(c.pasted);
    s.setIdText(QString());
    paste(s.Text2, c.pasted);
    EXPECT_EQ(s.Text2.Text(), c.left);
  }
  // The screen itself may show an id of another program's making, blanks and all.
  s.setIdText("Mab 1");
  EXPECT_EQ(s.Text2.Text(), "Mab 1");
}

TEST_F(IdEntryTest, KeysShowTheKindsHints) {
  const QString tab = "Press TAB or click another field to edit next item when ready.";
  const QString idle = "Make your selection.  To re-record existing, choose from the list.";
  struct Case {
    Screen screen;
    const char* typed;
    QString status;
  };
  const Case cases[] = {
      {Screen::Spot, "s", "Did you know the S is inserted automatically for you?"},
      {Screen::Spot, "S", "Did you know the S is inserted automatically for you?"},
      {Screen::Spot, "1", tab},
      {Screen::Spot, "1s", tab},  // a hint only for the first character
      {Screen::Music, "m", "Did you know the M is inserted automatically for you?"},
      {Screen::Music, "M", "Did you know the M is inserted automatically for you?"},
      {Screen::Music, "12", idle},  // the music screen writes no "Press TAB"
      {Screen::Liner, "l", "This item will be a Legal I.D."},
      {Screen::Liner, "L", "This item will be a Legal I.D."},
      {Screen::Liner, "m", "This item will be a Type 2 Liner (Magic call)"},
      {Screen::Liner, "M", "This item will be a Type 2 Liner (magic call)"},
      {Screen::Liner, "5", tab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(screenName(c.screen)) + " " + c.typed);
    EntryScreen& s = newRecording(c.screen);
    s.Text1.setText(idle);
    type(s.Text2, c.typed);
    EXPECT_EQ(s.Text1.Text(), c.status);
    EXPECT_EQ(s.Text2.Text(), c.typed);  // the key is taken
    s.Command8.click();
  }
}

TEST_F(IdEntryTest, LeavingAnEmptyIdBoxAsksPerKind) {
  const QString text = "You can't go on until entering at least\n    one digit for a file name.   Press\n"
                       "OK to continue, or CANCEL to restart.";
  struct Case {
    Screen screen;
    int icon;
    // After Cancel: new-recording mode, the re-record-last flag, the new-data-file flag.
    int newRecording, reRecordLast, newDataFile;
  };
  for (const Case& c : {Case{Screen::Spot, platform::vbInformation, 0, 0, 1},
                        Case{Screen::Music, platform::vbExclamation, 0, 0, 0},
                        Case{Screen::Liner, platform::vbInformation, 1, 1, 1}}) {
    SCOPED_TRACE(screenName(c.screen));
    EntryScreen& s = newRecording(c.screen);
    s.NewDataFile = 1;
    s.ReRecordLast = 1;

    boxes().expectMsgBox(vbOK);
    leaveId(s);
    const auto box = boxes().transcript().back();
    EXPECT_EQ(box.title, "Enter A File Name ");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.style, platform::vbOKCancel + c.icon);
    EXPECT_EQ(s.NewDataFile, 1);  // OK changes nothing
    EXPECT_TRUE(s.Text2.Enabled());
    EXPECT_EQ(s.NewRecordingMode, 1);

    boxes().expectMsgBox(platform::vbCancel);
    leaveId(s);
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(s.Text2.Enabled());
    EXPECT_TRUE(s.Command1.Enabled());
    EXPECT_FALSE(s.Command9.Enabled());
    EXPECT_EQ(s.NewRecordingMode, c.newRecording);
    EXPECT_EQ(s.ReRecordLast, c.reRecordLast);
    EXPECT_EQ(s.NewDataFile, c.newDataFile);
    s.Command7.click();
    s.NewRecordingMode = s.ReRecordLast = s.NewDataFile = 0;
  }
}

TEST_F(IdEntryTest, ANewIdOnlySetsTheNewDataFileFlag) {
  EntryScreen& s = newRecording(Screen::Spot);
  type(s.Text2, "12");
  leaveId(s);
  EXPECT_EQ(s.NewDataFile, 1);
  EXPECT_EQ(s.Text2.Text(), "12");
  EXPECT_TRUE(s.Text2.Enabled());
  EXPECT_TRUE(s.Label12.Visible());
  EXPECT_EQ(s.Text4.Text(), "[New]");
  EXPECT_TRUE(s.Command9.Enabled());
}

TEST_F(IdEntryTest, AnExistingSpotIsLoadedAndItsAudioMeasured) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  writeRecord("S12", {"30.0", "S12", "D", "ACME Tires", "Spring Sale", "06-15-26", "07-01-26", "P", "J", "30"});
  writeWav("D:\\ZDWAVE\\S12.wav", 1234);

  EntryScreen& s = newRecording(Screen::Spot);
  type(s.Text2, "12");
  leaveId(s);

  EXPECT_EQ(s.NewDataFile, 0);
  EXPECT_EQ(s.Text2.Text(), "S12");
  EXPECT_FALSE(s.Text2.Enabled());
  EXPECT_EQ(s.Text2.MaxLength(), 6);
  EXPECT_FALSE(s.Label12.Visible());
  EXPECT_FALSE(s.Label10.Visible());
  EXPECT_FALSE(s.Drive1.Visible());
  EXPECT_EQ(s.Text10.Text(), "D");
  EXPECT_EQ(s.AudioDrive, "D");
  EXPECT_EQ(s.Text3.Text(), "ACME Tires");
  EXPECT_EQ(s.Text5.Text(), "Spring Sale");
  EXPECT_EQ(s.StartMM.Text() + s.StartDD.Text() + s.StartYY.Text(), "061526");
  EXPECT_EQ(s.KillMM.Text() + s.KillDD.Text() + s.KillYY.Text(), "070126");
  EXPECT_EQ(s.Text8.Text(), "P");
  EXPECT_EQ(s.Text9.Text(), "J");
  EXPECT_TRUE(s.Option1.Value());
  EXPECT_TRUE(s.Option1.Enabled());
  EXPECT_EQ(s.Check1.Value(), 0);
  EXPECT_EQ(s.RequestedLength, "30");
  EXPECT_EQ(s.LoadedFields.field(4), "ACME Tires");
  // The measured length, unrounded, replaces the stored one on the screen only.
  EXPECT_EQ(s.Text1.Text(), "D:\\ZDWAVE\\S12.wav");
  EXPECT_EQ(s.Text4.Text(), "1.234");
  EXPECT_FALSE(s.Text4.Enabled());
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT").value(0), "\"30.0\"");
  EXPECT_EQ(s.MMControl1.Mode(), platform::audio::MediaPlayer::ModeNotOpen);
  EXPECT_FALSE(s.File1.Enabled());
  EXPECT_FALSE(s.Command1.Enabled());
  EXPECT_TRUE(s.Command8.Enabled());
  EXPECT_TRUE(s.Command9.Enabled());
  EXPECT_EQ(s.Command9.Caption(), "&Record Now");
}

TEST_F(IdEntryTest, TheAudioMeasuredDependsOnTheKindAndAnUnmeasurableFileKeepsTheStoredLength) {
  struct Case {
    Screen screen;
    const char* id;      // as typed
    const char* drive;   // AudioDrive of the record
    QStringList files;   // audio present: ".wav" (1500 ms), ".mp3" (100 frames), ".bad" (a .wav of junk)
    const char* path;    // status line
    const char* length;  // length box
  };
  const Case cases[] = {
      {Screen::Music, "12", "C", {".mp3"}, "C:\\ZDWAVE\\M12.mp3", "2.612"},
      {Screen::Music, "12", "C", {".wav", ".mp3"}, "C:\\ZDWAVE\\M12.wav", "1.5"},
      {Screen::Music, "12", "C", {}, "C:\\ZDWAVE\\M12", "187.3"},
      {Screen::Spot, "12", "C", {".mp3"}, "C:\\ZDWAVE\\S12.wav", "187.3"},
      {Screen::Liner, "L4", "C", {".wav"}, "C:\\ZDWAVE\\LL4.wav", "1.5"},
      {Screen::Liner, "L4", "C", {".bad"}, "C:\\ZDWAVE\\LL4.wav", "187.3"},
      {Screen::Spot, "12", "", {".wav"}, ":\\ZDWAVE\\S12.wav", "187.3"},
  };
  for (const Case& c : cases) {
    const EntryScreen& kind = screen(c.screen);
    const QString id = kind.entryKind().prefix + c.id;
    SCOPED_TRACE(id.toStdString() + " " + c.files.join(",").toStdString());
    const QString base = "C:\\ZDWAVE\\" + id;
    if (exists(base + ".wav")) platform::fs::Kill(base + ".wav");
    if (exists(base + ".mp3")) platform::fs::Kill(base + ".mp3");
    if (c.files.contains(".wav")) writeWav(base + ".wav", 1500);
    if (c.files.contains(".mp3")) writeMp3(base + ".mp3", 100);
    if (c.files.contains(".bad")) testsupport::writeHostFile(base + ".wav", "not audio at all");
    QStringList values{"187.3", id, c.drive, "x", "y", "z", "01-01-26", "", "", ""};
    writeRecord(id, values);

    EntryScreen& s = newRecording(c.screen);
    type(s.Text2, c.id);
    leaveId(s);
    EXPECT_EQ(s.Text1.Text(), c.path);
    EXPECT_EQ(s.Text4.Text(), c.length);
    if (!*c.drive) {
      // No drive: the drive list stays where "&New Recording" put it.
      EXPECT_TRUE(s.Drive1.Visible());
      EXPECT_TRUE(s.Label10.Visible());
      EXPECT_EQ(s.Text10.Text(), "");
    }
    s.Command8.click();
  }
}

TEST_F(IdEntryTest, FieldsAShortRecordLacksShowWhatTheScreenHeldBefore) {
  writeRecord("S1", {"30.0", "S1", "D", "ACME", "Sale", "01-02-26", "", "P", "J", "60"});
  writeRecord("S2", {"5.0", "S2"});
  writeRecord("L1", {"9.0", "L1", "D", "Top of hour", "K", "1", "01-02-26", ""});
  writeRecord("L2", {"5.0", "L2"});
  for (Screen which : {Screen::Spot, Screen::Liner}) {
    SCOPED_TRACE(screenName(which));
    EntryScreen& s = newRecording(which);
    type(s.Text2, "1");
    leaveId(s);
    s.Command8.click();
    s.Command1.click();
    type(s.Text2, "2");
    leaveId(s);
    EXPECT_EQ(s.Text2.Text(), s.entryKind().prefix + "2");
    EXPECT_EQ(s.Text4.Text(), "5.0");
    EXPECT_EQ(s.AudioDrive, "D");
    // The spot screen keeps its loaded values; the liner screen keeps none.
    EXPECT_EQ(s.Text3.Text(), which == Screen::Spot ? "ACME" : "");
    EXPECT_EQ(s.Text9.Text(), which == Screen::Spot ? "J" : "");
    if (which == Screen::Spot) {
      EXPECT_EQ(s.RequestedLength, "60");
    }
    s.Command8.click();
  }
}

TEST_F(IdEntryTest, AnIdFirstNewThenExistingIsWrittenUnderItsOwnName) {
  writeRecord("S13", {"30.0", "S13", "C", "Acct", "Title", "01-02-26", "", "", "", "60"});
  EntryScreen& s = newRecording(Screen::Spot);
  type(s.Text2, "12");
  leaveId(s);
  ASSERT_EQ(s.NewDataFile, 1);
  backspace(s.Text2);
  type(s.Text2, "3");
  leaveId(s);
  EXPECT_EQ(s.NewDataFile, 0);
  EXPECT_EQ(s.Text2.Text(), "S13");
  s.Command9.click();
  EXPECT_EQ(lines("C:\\ZDDATA\\S13.DAT").value(1), "\"S13\"");
  EXPECT_FALSE(exists("C:\\ZDDATA\\SS13.DAT"));
}

// An access key clicks its button without taking the focus: the id still in the box is
// looked up before "&Record Now" writes it, as when a click leaves the box.
TEST_F(IdEntryTest, AnAccessKeyPressedInTheIdBoxLooksTheIdUpFirst) {
  writeRecord("S13", {"30.0", "S13", "C", "Acct", "Title", "01-02-26", "", "", "", "60"});
  struct Case {
    const char* typed;
    const char* written;  // the record file "&Record Now" writes, or "" for none
  };
  for (const Case& c : {Case{"12", "C:\\ZDDATA\\S12.DAT"}, Case{"13", "C:\\ZDDATA\\S13.DAT"}, Case{"", ""}}) {
    SCOPED_TRACE(c.typed);
    EntryScreen& s = newRecording(Screen::Spot);
    s.show();
    QApplication::setActiveWindow(s.Text2.widget()->window());
    s.Text2.SetFocus();
    ASSERT_TRUE(s.Text2.widget()->hasFocus());
    type(s.Text2, c.typed);
    if (!*c.written) boxes().expectMsgBox(vbOK);  // the empty id's "Enter A File Name " box
    event([&] { s.Command9_Click(); });
    if (*c.written) {
      EXPECT_EQ(lines(c.written).value(1), QStringLiteral("\"S%1\"").arg(c.typed));
      EXPECT_FALSE(exists(QStringLiteral("C:\\ZDDATA\\%1.DAT").arg(c.typed)));
      EXPECT_FALSE(s.isLoaded());
    } else {
      EXPECT_TRUE(s.isLoaded());
      EXPECT_EQ(s.Text2.Text(), "");
      EXPECT_FALSE(exists("C:\\ZDDATA\\.DAT"));
      EXPECT_FALSE(exists("C:\\ZDDATA\\S.DAT"));
      s.Command8.click();
    }
  }
}

TEST_F(IdEntryTest, ImportModeWithAnExistingIdAsksThenHandsItToTheImporter) {
  makeDrive('D');
  writeRecord("S123", {"15.0", "S123", "D", "Acct", "Title", "01-02-26", "", "", "", ""});
  for (int answer : {platform::vbYes, platform::vbNo}) {
    SCOPED_TRACE(answer);
    EntryScreen& s = open(Screen::Spot);
    // As "&Import File" leaves a new item: the id box open.
    s.ImportMode = 1;
    s.Text2.setEnabled(true);
    type(s.Text2, "123");
    boxes().expectMsgBox(answer);
    leaveId(s);
    const auto box = boxes().transcript().back();
    EXPECT_EQ(box.title, "(Import) File Already Exists");
    EXPECT_EQ(box.text,
              "This is not a new data file.  Do you\nwant to edit the data before going to\nthe import utility?");
    EXPECT_EQ(box.style, platform::vbYesNo + platform::vbQuestion);
    if (answer == platform::vbYes) {
      EXPECT_TRUE(s.isLoaded());
      EXPECT_EQ(s.ImportMode, 1);
      EXPECT_FALSE(exists("C:\\ZEDRA\\IMPORT.DAT"));
      EXPECT_TRUE(s.Text3.Enabled());
      s.Command8.click();
    } else {
      EXPECT_EQ(lines("C:\\ZEDRA\\IMPORT.DAT"), quoted({"S123", "D", "1"}));
      EXPECT_TRUE(forms::get<ImportWin>().isVisible());
      EXPECT_FALSE(s.isLoaded());
      EXPECT_EQ(s.ImportMode, 0);
      EXPECT_EQ(s.NewRecordingMode, 0);
    }
  }
}

TEST_F(IdEntryTest, EditModeLooksTheIdUpAsEntered) {
  writeRecord("Mab 1", {"200.5", "Mab 1", "C", "Artist", "Song", "R", "03-04-26", "1999"});
  EntryScreen& s = open(Screen::Music);
  s.EditMode = 1;  // as "Edit &Data" leaves it, the answer in the id box

  boxes().expectMsgBox(vbOK);
  event([&] {
    s.setIdText("M123");
    s.IdLookup();
  });
  EXPECT_EQ(boxes().transcript().back().title, "M123.dat Was Not Found");
  EXPECT_EQ(boxes().transcript().back().text, "Check to make sure the file exists, then try again.");
  EXPECT_EQ(boxes().transcript().back().style, platform::vbOKOnly + platform::vbExclamation);
  EXPECT_EQ(s.NewDataFile, 1);

  // An id of the fast importer, blank included, is loaded without a second prefix.
  event([&] {
    s.setIdText("Mab 1");
    s.IdLookup();
  });
  EXPECT_EQ(s.NewDataFile, 0);
  EXPECT_EQ(s.Text2.Text(), "Mab 1");
  EXPECT_EQ(s.Text3.Text(), "Artist");
  EXPECT_EQ(s.FromYear.Text(), "1999");
  EXPECT_EQ(s.LoadedFields.field(1), "200.5");
  s.Command9.setCaption("&Save");
  s.Command9.click();
  EXPECT_EQ(lines("C:\\ZDDATA\\Mab 1.DAT"),
            quoted({"200.5", "Mab 1", "C", "Artist", "Song", "R", "03-04-26", "1999"}));
  EXPECT_FALSE(s.isLoaded());
  EXPECT_FALSE(exists("C:\\ZEDRA\\TEMPSPOT.DAT"));
}

}  // namespace
}  // namespace cattest
