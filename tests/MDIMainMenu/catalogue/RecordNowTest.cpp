// "&Record Now", "&Save", "I&mport Now", "&Done": the values written, the hand-over
// files, the old audio per kind, the windows opened, and the error table per kind.
#include "CatalogueFixture.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "MDIMainMenu/catalogue/RecordITLiner.h"
#include "MDIMainMenu/catalogue/RecordITSpot.h"
#include "MDIMainMenu/catalogue/RecordIt.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

#include <QDir>

namespace cattest {
namespace {

namespace fs = platform::fs;

class RecordNowTest : public CatalogueTest {
 protected:
  // "&New Recording" with a typed id that the lookup has seen.
  static EntryScreen& newItem(Screen which, const QString& id) {
    EntryScreen& s = open(which);
    s.Command1.click();
    type(s.Text2, id);
    event([&] { s.Text2_LostFocus(); });
    return s;
  }
  // Presses the action button; returns every text the status line showed meanwhile.
  static QStringList press(EntryScreen& s) {
    QStringList shown;
    s.Text1.onChange = [&] { shown << s.Text1.Text(); };
    s.Command9.click();
    s.Text1.onChange = nullptr;
    return shown;
  }
  static void expectClosedWithFlagsCleared(EntryScreen& s) {
    EXPECT_FALSE(s.isLoaded());
    for (int flag : {s.NewRecordingMode, s.AuditionMode, s.EditMode, s.ImportMode, s.ReRecordLast, s.NewDataFile})
      EXPECT_EQ(flag, 0);
  }
};

TEST_F(RecordNowTest, RecordNowWritesTheRecordAndHandsItToTheKindsRecorder) {
  struct Case {
    Screen screen;
    const char* typed;
    std::function<void(EntryScreen&)> fill;
    QStringList record;
    const char* lastStatus;
  };
  const Case cases[] = {
      {Screen::Spot, "S12",
       [](EntryScreen& s) {
         type(s.Text3, "ACME, Inc.");
         type(s.Text5, "Sale");
         type(s.KillMM, "02");
         type(s.KillDD, "01");
         type(s.KillYY, "26");
         type(s.Text8, "P");
         type(s.Text9, "J");
         s.Option2.setValue(true);
       },
       {"[New]", "SS12", "C", "ACME, Inc.", "Sale", "01-05-26", "02-01-26", "P", "J", "60"},
       "Calling Zedra Recorder"},
      {Screen::Music, "m12",
       [](EntryScreen& s) {
         type(s.Text3, "blondie ");
         type(s.Text5, "Atomic");
         type(s.FromYear, "1979");
         type(s.Text8, "A");
       },
       {"[New]", "Mm12", "C", "blondie ", "Atomic", "A", "01-05-26", "1979"},
       "The .WAV/.MP3 file does not exist"},
      {Screen::Liner, "L5",
       [](EntryScreen& s) {
         type(s.Text3, "Station ID");
         type(s.Text8, "K");
         type(s.Text9, "2");
       },
       {"[New]", "LL5", "C", "Station ID", "K", "2", "01-05-26", ""},
       "Calling Zedra Recorder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(screenName(c.screen));
    EntryScreen& s = newItem(c.screen, c.typed);
    ASSERT_EQ(s.NewDataFile, 1);
    c.fill(s);
    const QStringList shown = press(s);

    const QString id = c.record[1];
    EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT"), quoted(c.record));
    EXPECT_EQ(lines("C:\\ZDDATA\\TEMP.DAT"), quoted(c.record));
    EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({id}));
    EXPECT_TRUE(shown.contains("Writing to Disk..."));
    EXPECT_EQ(shown.value(shown.size() - 1), c.lastStatus);
    EXPECT_TRUE(recorderOf(c.screen).isVisible());
    expectClosedWithFlagsCleared(s);
    EXPECT_EQ(s.AudioDrive, "C");  // the current drive, kept for next time
  }
  // The record is listed under its kind's pattern whatever the case typed.
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "m*"), QStringList{"Mm12.DAT"});
}

// "&Record Now" only looks for the old audio (the status line says when it is missing);
// it stays until a take is saved over it.
TEST_F(RecordNowTest, TheOldAudioStaysUntilATakeReplacesIt) {
  struct Case {
    Screen screen;
    const char* id;
    QStringList files;  // in C:\ZDWAVE
  };
  const Case cases[] = {
      {Screen::Music, "M12", {"M12.mp3", "M12.wav"}},
      {Screen::Music, "M13", {"M13.mp3"}},
      {Screen::Spot, "S12", {"S12.wav"}},
      {Screen::Liner, "L12", {"L12.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (const QString& f : c.files) testsupport::writeHostFile("C:\\ZDWAVE\\" + f, "old take");
    writeRecord(c.id, {"12.0", c.id, "C", "a", "b", "c", "01-01-26", "", "", ""});
    EntryScreen& s = newItem(c.screen, QString(c.id).mid(1));
    ASSERT_EQ(s.Text2.Text(), c.id);  // loaded for re-recording
    const QStringList shown = press(s);
    EXPECT_FALSE(shown.contains("The .WAV/.MP3 file does not exist"));
    EXPECT_FALSE(shown.contains("The .WAV file does not exist"));
    EXPECT_EQ(fs::listFiles("C:\\ZDWAVE", QString(c.id) + ".*"), c.files);
    for (const QString& f : c.files) EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\" + f), "old take");
    EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({c.id}));
    EXPECT_TRUE(recorderOf(c.screen).isVisible());
    recorderOf(c.screen).unload();
  }
}

// Re-recording, then erasing on the recorder before any take: the item's WAV and MP3
// are still there, as they were, and play.
TEST_F(RecordNowTest, RecordNowThenCancelEraseKeepsTheOldAudio) {
  writeWav("C:\\ZDWAVE\\M12.wav", 1500);
  writeMp3("C:\\ZDWAVE\\M12.mp3", 40);
  const QByteArray oldWav = testsupport::readHostFile("C:\\ZDWAVE\\M12.wav");
  const QByteArray oldMp3 = testsupport::readHostFile("C:\\ZDWAVE\\M12.mp3");
  writeRecord("M12", {"1.5", "M12", "C", "a", "b", "c", "01-01-26", ""});
  EntryScreen& s = newItem(Screen::Music, "12");
  press(s);
  auto& recorder = forms::get<RecordIt>();
  ASSERT_TRUE(recorder.isVisible());
  event([&] { recorder.StopBtn.click(); });
  boxes().expectMsgBox(platform::vbOK);
  event([&] { recorder.CancelButton.click(); });
  EXPECT_EQ(boxes().transcript().back().title, "Erase File?");
  EXPECT_FALSE(recorder.isLoaded());
  EXPECT_FALSE(exists("C:\\ZDDATA\\M12.DAT")) << "the record is erased";

  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\M12.wav"), oldWav);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDWAVE\\M12.mp3"), oldMp3);
  for (const auto& [path, lengthMs] : {std::pair{"C:\\ZDWAVE\\M12.wav", 1500}, std::pair{"C:\\ZDWAVE\\M12.mp3", 1045}}) {
    SCOPED_TRACE(path);
    platform::audio::MediaPlayer p;
    p.setFileName(path);
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
    EXPECT_NEAR(p.Length(), lengthMs, 30);
    p.setCommand("Play");
    for (int i = 0; i < 100 && p.Mode() == platform::audio::MediaPlayer::ModePlaying; ++i)
      platform::audio::AudioEngine::instance().render(1024);
    EXPECT_EQ(p.Position(), p.Length()) << "plays to its end";
  }
}

TEST_F(RecordNowTest, SaveInEditModeWritesTheRecordOnly) {
  writeRecord("S12", {"29.9", "S12", "C", "Acct", "Old title", "01-01-26", "", "P", "J", "30"});
  records::writeLastRecordedId("M1");
  EntryScreen& s = open(Screen::Spot);
  s.EditMode = 1;  // as "Edit &Data" leaves it, with the answer in the id box
  event([&] {
    s.setIdText("S12");
    s.IdLookup();
  });
  s.Command9.setCaption("&Save");
  s.Text5.setText("New title");
  press(s);
  const QStringList expected = quoted({"29.9", "S12", "C", "Acct", "New title", "01-01-26", "", "P", "J", "30"});
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT"), expected);
  EXPECT_EQ(lines("C:\\ZDDATA\\TEMP.DAT"), expected);
  EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({"M1"}));
  EXPECT_FALSE(forms::get<RecordITSpot>().isLoaded());
  expectClosedWithFlagsCleared(s);
}

TEST_F(RecordNowTest, ImportNowWritesTheRequestAndOpensTheImporter) {
  EntryScreen& s = open(Screen::Liner);
  // As "&Import File" leaves a new item: import mode, the id box open.
  s.ImportMode = 1;
  s.Text2.setEnabled(true);
  type(s.Text2, "LX");
  event([&] { s.Text2_LostFocus(); });
  s.Command9.setEnabled(true);
  press(s);
  EXPECT_EQ(lines("C:\\ZDDATA\\LLX.DAT"), quoted({"", "LLX", "C", "", "", "", "01-05-26", ""}));
  EXPECT_EQ(lines("C:\\ZEDRA\\IMPORT.DAT"), quoted({"LLX", "C", "3"}));
  EXPECT_FALSE(exists("C:\\ZEDRA\\TEMPSPOT.DAT"));
  EXPECT_TRUE(forms::get<ImportWin>().isVisible());
  EXPECT_FALSE(forms::get<RecordITLiner>().isLoaded());
  expectClosedWithFlagsCleared(s);
}

TEST_F(RecordNowTest, DoneDuringAMusicAuditionWritesNothing) {
  writeWav("C:\\ZDWAVE\\M1.wav", 1000);
  EntryScreen& s = open(Screen::Music);
  s.AuditionMode = 1;
  s.MMControl1.setFileName("C:\\ZDWAVE\\M1.wav");
  s.MMControl1.setCommand("Open");
  s.MMControl1.setCommand("Play");
  s.Command9.setCaption("&Done");
  s.Command9.setEnabled(true);
  press(s);
  EXPECT_EQ(s.MMControl1.Mode(), platform::audio::MediaPlayer::ModeNotOpen);
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "*"), QStringList{});
  EXPECT_FALSE(forms::get<RecordIt>().isLoaded());
  expectClosedWithFlagsCleared(s);
}

// A window closed with its close box keeps the mode it was in; an item entered with
// "&New Recording" after reopening is still looked up, written and recorded, not dropped
// as a "&Done", saved without a recording or handed to the importer.
TEST_F(RecordNowTest, AModeLeftByTheCloseBoxDoesNotDivertANewItem) {
  writeRecord("S13", {"30.0", "S13", "C", "Acct", "Title", "01-02-26", "", "P", "J", "60"});
  struct Case {
    Screen screen;
    int EntryScreen::*mode;
    const char* typed;
    const char* id;
  };
  const Case cases[] = {{Screen::Spot, &EntryScreen::AuditionMode, "7", "S7"},
                        {Screen::Music, &EntryScreen::AuditionMode, "7", "M7"},
                        {Screen::Liner, &EntryScreen::AuditionMode, "7", "L7"},
                        {Screen::Spot, &EntryScreen::EditMode, "13", "S13"},
                        {Screen::Music, &EntryScreen::ImportMode, "8", "M8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(screenName(c.screen)) + " " + c.id);
    EntryScreen& s = open(c.screen);
    s.*c.mode = 1;
    event([&] { s.unload(ui::vbFormControlMenu); });
    EntryScreen& again = newItem(c.screen, c.typed);
    EXPECT_EQ(again.NewDataFile, QString(c.id) == "S13" ? 0 : 1);
    press(again);
    EXPECT_EQ(lines("C:\\ZDDATA\\" + QString(c.id) + ".DAT").value(1), '"' + QString(c.id) + '"');
    EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({c.id}));
    EXPECT_TRUE(recorderOf(c.screen).isLoaded());
    EXPECT_FALSE(exists("C:\\ZEDRA\\IMPORT.DAT"));
    expectClosedWithFlagsCleared(again);
    recorderOf(c.screen).unload();
  }
  EXPECT_TRUE(boxes().transcript().empty());
}

TEST_F(RecordNowTest, ErrorsAreHandledPerKind) {
  const QString zedra = "your Zedra Software.  The ZDDATA directory stores all DATA files.";
  const QString zEdra = "your Z-Edra Software.  The ZDDATA directory stores all DATA files.";
  const QString missing = "Some problem has occured.  Try re-booting the system or re-installing\n";
  const QString abnormal = "Some problem has occured.  Try re-booting the system\nor re-installing your %1 Software.";
  const QString folder = "The C:\\ZDDATA Folder Can't Be Found";
  const QString open = "The data file did not close properly or is corrupted.  You must reboot \n"
                       "the P.C. to gain access to this file. \nIf that does not correct the problem, delete the file.";
  struct Case {
    const char* name;
    Screen screen;
    const char* faultPath;  // made to fail with `number`
    int number;
    const char* drive;  // the screen's audio drive
    QString title;      // "" no box
    QString text;
    bool recordWritten;  // the record (and TEMP.DAT)
    bool lastIdWritten;  // TEMPSPOT.DAT
  };
  const Case cases[] = {
      {"spot 76", Screen::Spot, "C:\\ZDDATA", 76, "C", folder, missing + zedra, false, false},
      {"music 76", Screen::Music, "C:\\ZDDATA", 76, "C", folder, missing + zEdra, false, false},
      {"liner 76", Screen::Liner, "C:\\ZDDATA", 76, "C", folder, missing + zedra, false, false},
      {"spot 55", Screen::Spot, "C:\\ZDDATA\\S12.DAT", 55, "C", "File Already Open", open, false, false},
      {"music 55", Screen::Music, "C:\\ZDDATA\\M12.DAT", 55, "C", "", "", false, false},
      {"liner 55", Screen::Liner, "C:\\ZDDATA\\L12.DAT", 55, "C", "File Already Open", open, false, false},
      // A full or read-only folder keeps the screen (below); other numbers close it.
      {"spot 71", Screen::Spot, "C:\\ZDDATA\\S12.DAT", 71, "C", "Abnormal Error # 71", abnormal.arg("Zedra"), false,
       false},
      {"music 71", Screen::Music, "C:\\ZDDATA\\TEMP.DAT", 71, "C", "Abnormal Error # 71", abnormal.arg("Z-Edra"), true,
       false},
      {"liner 75 last id", Screen::Liner, "C:\\ZEDRA\\TEMPSPOT.DAT", 75, "C", "Abnormal Error # 75",
       abnormal.arg("Zedra"), true, false},
      {"liner 5", Screen::Liner, "C:\\ZDDATA\\L12.DAT", 5, "C", "", "", false, false},
      // Removing the old audio.
      {"liner audio held", Screen::Liner, "C:\\ZDWAVE\\L12.WAV", 70, "C", "", "", true, true},
      {"music audio held", Screen::Music, "C:\\ZDWAVE\\M12.wav", 70, "C", "", "", true, true},
  };
  makeDrive('D');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::clearFaults();
    for (const char* f : {"C:\\ZDDATA\\S12.DAT", "C:\\ZDDATA\\M12.DAT", "C:\\ZDDATA\\L12.DAT", "C:\\ZDDATA\\TEMP.DAT",
                          "C:\\ZEDRA\\TEMPSPOT.DAT"})
      if (exists(f)) fs::Kill(f);
    boxes().clear();

    EntryScreen& s = newItem(c.screen, "12");
    s.AudioDrive = c.drive;
    if (*c.faultPath) fs::injectFault(c.faultPath, c.number);
    if (!c.title.isEmpty()) boxes().expectMsgBox(platform::vbOK);
    press(s);
    fs::clearFaults();

    if (c.title.isEmpty()) {
      EXPECT_TRUE(boxes().transcript().empty());
    } else {
      ASSERT_EQ(boxes().transcript().size(), 1u);
      EXPECT_EQ(boxes().transcript()[0].title, c.title);
      EXPECT_EQ(boxes().transcript()[0].text, c.text);
      EXPECT_EQ(boxes().transcript()[0].style, platform::vbOKOnly + platform::vbCritical);
    }
    const QString id = s.entryKind().prefix + "12";
    EXPECT_EQ(exists("C:\\ZDDATA\\" + id + ".DAT"), c.recordWritten);
    EXPECT_EQ(exists("C:\\ZEDRA\\TEMPSPOT.DAT"), c.lastIdWritten);
    EXPECT_FALSE(recorderOf(c.screen).isLoaded());
    expectClosedWithFlagsCleared(s);
  }
}

// A catalogue folder (or C:\ZEDRA) that is read-only or full: a box says which folder and
// why, the screen stays with everything typed, and the action pressed again once the folder
// can be written to goes on as it would have.
TEST_F(RecordNowTest, AFolderThatCannotBeWrittenKeepsTheScreenWithWhatWasTyped) {
  struct Case {
    const char* name;
    Screen screen;
    bool edit;              // "&Save" of an existing record, else "&Record Now" of a new id
    const char* faultPath;
    int number;
    bool commitFault;       // the write fails as a full disk's does, reads still work
    QString text;           // the box
    bool recordWritten;     // by the failed press
  };
  const QString zddata70 = "C:\\ZDDATA cannot be written to: the folder is read-only, or this user may not "
                           "write there.\n";
  const QString zddata61 = "C:\\ZDDATA cannot be written to: drive C is full. Free some space on it.\n";
  const QString zedra70 = "C:\\ZEDRA cannot be written to: the folder is read-only, or this user may not "
                          "write there.\n";
  const QString kept = "  What you entered is kept: press '%1' again once that is put right.";
  const Case cases[] = {
      {"music, read-only catalogue", Screen::Music, false, "C:\\ZDDATA", 70, false,
       zddata70 + "Nothing was saved." + kept.arg("Record Now"), false},
      {"spot, full disk", Screen::Spot, false, "C:\\ZDDATA\\S12.DAT", 61, true,
       zddata61 + "Nothing was saved." + kept.arg("Record Now"), false},
      {"spot save, full disk", Screen::Spot, true, "C:\\ZDDATA\\S12.DAT", 61, true,
       zddata61 + "Nothing was saved." + kept.arg("Save"), false},
      {"liner, read-only C:\\ZEDRA", Screen::Liner, false, "C:\\ZEDRA\\TEMPSPOT.DAT", 70, false,
       zedra70 + "L12 was saved, but the recorder was not opened." + kept.arg("Record Now"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::clearFaults();
    for (const char* f : {"C:\\ZDDATA\\S12.DAT", "C:\\ZDDATA\\M12.DAT", "C:\\ZDDATA\\L12.DAT", "C:\\ZEDRA\\TEMPSPOT.DAT"})
      if (exists(f)) fs::Kill(f);
    boxes().clear();
    const QString id = screen(c.screen).entryKind().prefix + "12";

    EntryScreen* sp = nullptr;
    if (c.edit) {
      writeRecord(id, {"29.9", id, "C", "Acct", "Old title", "01-01-26", "", "P", "J", "30"});
      sp = &open(c.screen);
      sp->EditMode = 1;
      event([&] {
        sp->setIdText(id);
        sp->IdLookup();
      });
      sp->Command9.setCaption("&Save");
    } else {
      sp = &newItem(c.screen, "12");
      sp->AudioDrive = "C";
    }
    EntryScreen& s = *sp;
    const QByteArray before = exists("C:\\ZDDATA\\" + id + ".DAT") ? testsupport::readHostFile("C:\\ZDDATA\\" + id + ".DAT") : QByteArray();
    s.Text3.setText("");
    type(s.Text3, "Typed Name");
    if (s.hasText5()) {
      s.Text5.setText("");
      type(s.Text5, "Typed Title");
    }
    const bool idOpen = s.Text2.Enabled();

    if (c.commitFault) fs::injectCommitFault(c.faultPath, c.number);
    else fs::injectFault(c.faultPath, c.number);
    boxes().expectMsgBox(platform::vbOK);
    press(s);
    fs::clearFaults();

    ASSERT_EQ(boxes().transcript().size(), 1u);
    EXPECT_EQ(boxes().transcript()[0].title, "Not Saved");
    EXPECT_EQ(boxes().transcript()[0].text, c.text);
    EXPECT_EQ(boxes().transcript()[0].style, platform::vbOKOnly + platform::vbExclamation);
    EXPECT_EQ(s.Text1.Text(), c.text.section('\n', 0, 0));
    ASSERT_TRUE(s.isLoaded()) << "the screen stays";
    EXPECT_EQ(s.Text3.Text(), "Typed Name");
    EXPECT_TRUE(s.Text3.Enabled());
    if (s.hasText5()) {
      EXPECT_EQ(s.Text5.Text(), "Typed Title");
    }
    EXPECT_FALSE(recorderOf(c.screen).isLoaded());
    if (c.recordWritten) {
      EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT")[3], "\"Typed Name\"");
      EXPECT_EQ(s.Text2.Text(), id) << "the id as the record now names it";
      EXPECT_FALSE(s.Text2.Enabled());
      EXPECT_EQ(s.NewDataFile, 0);
    } else {
      EXPECT_EQ(exists("C:\\ZDDATA\\" + id + ".DAT") ? testsupport::readHostFile("C:\\ZDDATA\\" + id + ".DAT") : QByteArray(),
                before);
      EXPECT_EQ(s.Text2.Enabled(), idOpen);
    }

    // The folder can be written to again: the same button goes on, without a question.
    boxes().clear();
    press(s);
    EXPECT_TRUE(boxes().transcript().empty()) << boxes().transcript().front().title.toStdString();
    EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT")[3], "\"Typed Name\"");
    EXPECT_EQ(recorderOf(c.screen).isLoaded(), !c.edit);
    if (!c.edit) {
      EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({id}));
    }
    expectClosedWithFlagsCleared(s);
    recorderOf(c.screen).unload();
  }
}

// The id box gives no sign of having been left when the window did not get the focus back
// after the empty id's box: "&Record Now" still writes the id the lookup makes, with the
// kind letter, so that the record is listed, looked up and counted.
TEST_F(RecordNowTest, ARecordIsNeverWrittenWithoutItsKindLetter) {
  for (Screen which : {Screen::Music, Screen::Spot, Screen::Liner}) {
    SCOPED_TRACE(screenName(which));
    EntryScreen& s = open(which);
    s.Command1.click();
    boxes().expectMsgBox(platform::vbOK);  // "Enter A File Name "
    event([&] { s.Text2_LostFocus(); });
    type(s.Text2, "2004");  // no focus change follows
    type(s.Text3, "Artist");
    press(s);
    const QString id = s.entryKind().prefix + "2004";
    EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT").value(1), '"' + id + '"');
    EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT").value(3), "\"Artist\"");
    EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({id}));
    EXPECT_FALSE(exists("C:\\ZDDATA\\2004.DAT"));
    EXPECT_TRUE(recorderOf(which).isLoaded());
    recorderOf(which).unload();
  }
  // An id left empty is asked for again; nothing is written.
  EntryScreen& s = open(Screen::Spot);
  s.Command1.click();
  boxes().expectMsgBox(platform::vbOK);
  press(s);
  EXPECT_TRUE(s.isLoaded());
  EXPECT_EQ(fs::listFiles("C:\\ZDDATA", "s*"), QStringList({"S2004.DAT"}));
}

// The audio drive chosen may be gone by "&Record Now" (a removed disk, a deleted folder):
// the drive boxes come, nothing is written, and the screen keeps what was typed.
TEST_F(RecordNowTest, ARecordNamesOnlyADriveWhoseAudioFolderIsThere) {
  const QString notReady = "Make sure the D Drive is ready, and try again.\nOtherwise, select a different recording drive.";
  struct Case {
    const char* name;
    Screen screen;
    bool removeDrive;      // else only D:\ZDWAVE goes
    QList<int> answers;    // to the boxes that come
    QString firstTitle;
    bool written;          // the folder was made on the offer, so the record goes on
  };
  const Case cases[] = {
      {"drive removed", Screen::Music, true, {platform::vbOK}, "An Error Has Occurred: Err = 68", false},
      {"folder removed, not made", Screen::Liner, false, {platform::vbNo},
       "The ZDWAVE Folder Doesn't Exist on Drive D", false},
      {"folder removed, made on the offer", Screen::Spot, false, {platform::vbYes, platform::vbOK},
       "The ZDWAVE Folder Doesn't Exist on Drive D", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes().clear();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    EntryScreen& s = newItem(c.screen, "7");
    s.Drive1.Refresh();
    s.Drive1.setDrive("d");
    ASSERT_EQ(s.AudioDrive, "D");
    type(s.Text3, "Typed");
    const QString drive = QString::fromStdString(fs::driveFolder('D').string());
    ASSERT_TRUE(QDir(c.removeDrive ? drive : drive + "/ZDWAVE").removeRecursively());
    for (int a : c.answers) boxes().expectMsgBox(a);
    press(s);
    ASSERT_FALSE(boxes().transcript().empty());
    EXPECT_EQ(boxes().transcript()[0].title, c.firstTitle);
    if (c.removeDrive) {
      EXPECT_EQ(boxes().transcript()[0].text, notReady);
    }
    const QString id = s.entryKind().prefix + "7";
    EXPECT_EQ(exists("C:\\ZDDATA\\" + id + ".DAT"), c.written);
    EXPECT_EQ(exists("C:\\ZDDATA\\TEMP.DAT"), c.written);
    EXPECT_EQ(exists("C:\\ZEDRA\\TEMPSPOT.DAT"), c.written);
    EXPECT_EQ(recorderOf(c.screen).isLoaded(), c.written);
    if (c.written) {
      EXPECT_EQ(lines("C:\\ZDDATA\\" + id + ".DAT").value(2), "\"D\"");
      recorderOf(c.screen).unload();
      for (const char* f : {"C:\\ZDDATA\\TEMP.DAT", "C:\\ZEDRA\\TEMPSPOT.DAT"}) fs::Kill(f);
    } else {
      // Nothing typed is lost, and the item can still be recorded.
      EXPECT_TRUE(s.isLoaded());
      EXPECT_EQ(s.Text3.Text(), "Typed");
      EXPECT_TRUE(s.Text3.Enabled());
      EXPECT_EQ(s.NewRecordingMode, 1);
      s.Command8.click();
    }
  }
}

}  // namespace
}  // namespace cattest
