// "&Audition": the input box, the record on the screen, the audio played through the
// player with its position every 350 ms, and the not-found and error paths.
#include "ExistingFixture.h"
#include "platform/fs/Fs.h"

namespace existing {
namespace {

using platform::vbOK;
using platform::audio::MediaPlayer;
using platform::ui::Control;

const QString kIdle = "Make your selection.  To re-record existing, choose from the list.";
const QString kPrompt =
    "Enter ID, then 'OK', or 'Cancel' to choose from list..\n[Make sure you include 'S' 'M' or 'L' as the first digit.]";

class AuditionTest : public ExistingTest {
 protected:
  void SetUp() override {
    ExistingTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    writeRecord("M101", {"2.0", "M101", "D", "Blondie", "Call Me", "B", "06-15-01", "1980"});
    writeRecord("M102", {"2.6", "M102", "D", "Heart", "Barracuda", "A", "01-01-77", "1977", "\n", "\n"});
    writeRecord("S101", {"30.0", "S101", "D", "ACME Tires", "Spring Sale", "03-07-02", "", "P", "J", "60"});
    writeRecord("L20", {"5.0", "L20", "D", "Top of hour", "K", "1", "01-02-26", ""});
    writeWav("D:\\ZDWAVE\\M101.wav", 2000);
    writeMp3("D:\\ZDWAVE\\M102.mp3", 100);
    writeWav("D:\\ZDWAVE\\S101.wav", 1500);
    writeMp3("D:\\ZDWAVE\\L20.mp3", 40);  // the liner screen plays .wav only
  }
  EntryScreen& audition(Screen which, const QString& answer) {
    EntryScreen& s = open(which);
    boxes().expectInput(answer);
    s.Command2.click();
    return s;
  }
};

TEST_F(AuditionTest, MusicPlaysTheWavOrElseTheMp3WithItsPositionShown) {
  struct Case {
    QString id;
    QStringList indicator;  // what the indicator box showed, in order
    QColor colour;
    QString path, length, at700, atEnd;
  };
  const Case cases[] = {
      {"M101", {"M101.wav"}, QColor(0, 255, 255), "D:\\ZDWAVE\\M101.wav", "2", "0.7", "2"},
      {"M102", {"wait...", "M102.mp3"}, QColor(0, 255, 0), "D:\\ZDWAVE\\M102.mp3", "2.612", "0.7", "2.612"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    EntryScreen& s = open(Screen::Music);
    QStringList indicator, status;
    s.Text6.onChange = [&] { indicator << s.Text6.Text(); };
    s.Text1.onChange = [&] { status << s.Text1.Text(); };
    boxes().expectInput(c.id);
    s.Command2.click();

    const auto& ask = lastBox();
    EXPECT_EQ(ask.title, "Audition Recording");
    EXPECT_EQ(ask.text, kPrompt);
    EXPECT_EQ(ask.defaultText, "M");
    EXPECT_EQ(status.mid(0, 3), (QStringList{"Audition an Existing Recording...", c.id, c.path}));
    EXPECT_EQ(indicator, c.indicator);
    EXPECT_TRUE(s.Text6.Visible());
    EXPECT_EQ(s.Text6.BackColor(), c.colour);
    EXPECT_EQ(s.MMControl1.FileName(), c.path);
    EXPECT_EQ(s.MMControl1.DeviceType(), "");
    EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModePlaying);
    EXPECT_EQ(s.Text4.Text(), c.length);
    EXPECT_EQ(s.Text10.Text(), "D");
    EXPECT_EQ(s.Text3.Text(), c.id == "M101" ? "Blondie" : "Heart");
    EXPECT_FALSE(s.Text2.Enabled());
    EXPECT_FALSE(s.Label10.Visible());
    EXPECT_FALSE(s.Drive1.Visible());
    EXPECT_EQ(s.Command9.Caption(), "&Done");
    EXPECT_FALSE(s.Command9.Enabled());
    for (Control* b : {&s.Command1, &s.Command2, &s.Command7}) EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(s.Command8.Enabled());
    EXPECT_EQ(s.AuditionMode, 1);

    play(700);
    EXPECT_EQ(s.Text1.Text(), "Playback Position = " + c.at700 + " Seconds");
    // Played to its end: the last position stays and the audition goes on until "&Restart".
    play(3000);
    EXPECT_EQ(s.Text1.Text(), "Playback Position = " + c.atEnd + " Seconds");
    EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeStopped);
    EXPECT_EQ(s.AuditionMode, 1);

    s.Command8.click();
    EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    EXPECT_FALSE(s.Text6.Visible());
    EXPECT_EQ(s.Command9.Caption(), "&Record Now");
    play(350);
    EXPECT_EQ(s.Text1.Text(), kIdle);
    boxes().clear();
  }
}

TEST_F(AuditionTest, EachScreenFillsItsBoxesByPositionAndPlaysItsKindOfFile) {
  struct Case {
    Screen screen;
    QString answer;
    QString path, length;
    QString text3, second;  // Text3, and the box of field 5 (Text5, or Text8 on the liner screen)
    QString currentId;
    bool played;
  };
  const Case cases[] = {
      // Typed in lower case: found all the same; the current id becomes the record's field 2.
      {Screen::Spot, "s101", "D:\\ZDWAVE\\s101.wav", "1.5", "ACME Tires", "Spring Sale", "S101", true},
      // An 8-line song on the spot screen plays without an error for its missing fields.
      {Screen::Spot, "M101", "D:\\ZDWAVE\\M101.wav", "2", "Blondie", "Call Me", "M101", true},
      // A liner on the music screen: its title in the artist box, its announcer in the title box.
      {Screen::Music, "L20", "D:\\ZDWAVE\\L20.mp3", "1.044", "Top of hour", "K", "L20", true},
      // Only an .mp3 exists: the liner screen opens the missing .wav and plays nothing.
      {Screen::Liner, "L20", "D:\\ZDWAVE\\L20.wav", "0", "Top of hour", "K", "L20", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(screenName(c.screen)) + " " + c.answer.toStdString());
    EntryScreen& s = audition(c.screen, c.answer);
    EXPECT_EQ(s.MMControl1.FileName(), c.path);
    EXPECT_EQ(s.MMControl1.DeviceType(), c.screen == Screen::Music ? "" : "WaveAudio");
    EXPECT_EQ(s.Text4.Text(), c.length);
    EXPECT_EQ(s.Text3.Text(), c.text3);
    EXPECT_EQ((c.screen == Screen::Liner ? s.Text8 : s.Text5).Text(), c.second);
    EXPECT_EQ(s.CurrentId, c.currentId);
    EXPECT_EQ(s.AudioDrive, "D");
    EXPECT_EQ(s.MMControl1.Mode(), c.played ? MediaPlayer::ModePlaying : MediaPlayer::ModeNotOpen);
    if (c.screen != Screen::Music) {
      EXPECT_FALSE(s.Command9.Visible());
    }
    play(350);
    EXPECT_EQ(s.Text1.Text(), QString("Playback Position = ") + (c.played ? "0.35" : "0") + " Seconds");
    EXPECT_EQ(boxes().pending(), 0);
    s.Command8.click();
  }
  // The spot screen keeps the record's requested length without showing it.
  EXPECT_EQ(screen(Screen::Spot).RequestedLength, "60");
}

TEST_F(AuditionTest, AnIdThatNamesNoRecordReturnsToTheIdleScreen) {
  testsupport::writeHostFile("C:\\ZEDRA\\X.DAT", "\"30.0\",\"X\",\"D\",\"outside\"\r\n");
  // Another program's record whose name holds a character no typed id may hold.
  writeRecord("S 1", {"30.0", "S 1", "D", "outside"});
  struct Case {
    Screen screen;
    QString answer;
    int icon;
  };
  const Case cases[] = {
      {Screen::Spot, "S999", platform::vbExclamation},
      {Screen::Music, "M999", platform::vbCritical},
      {Screen::Liner, "L999", platform::vbExclamation},
      // Answers that cannot name a record in the catalogue name none.
      {Screen::Spot, "..", platform::vbExclamation},
      {Screen::Music, "..\\ZEDRA\\X", platform::vbCritical},
      {Screen::Liner, "S1/2", platform::vbExclamation},
      {Screen::Spot, "S 1", platform::vbExclamation},
      {Screen::Spot, "S10?", platform::vbExclamation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(screenName(c.screen)) + " " + c.answer.toStdString());
    EntryScreen& s = open(c.screen);
    boxes().expectInput(c.answer);
    boxes().expectMsgBox(vbOK);
    s.Command2.click();
    EXPECT_EQ(lastBox().title, c.answer + ".dat Was Not Found");
    EXPECT_EQ(lastBox().text, "Check to make sure the file exists, then try again.");
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + c.icon);
    EXPECT_EQ(s.AuditionMode, 0);
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.Text1.Text(), kIdle);
    EXPECT_TRUE(s.Command1.Enabled());
    EXPECT_TRUE(s.Command9.Visible());
    EXPECT_FALSE(s.Command9.Enabled());
    EXPECT_EQ(s.Command9.Caption(), "&Record Now");
    EXPECT_TRUE(s.Label10.Visible());
    EXPECT_TRUE(s.File1.Enabled());
    EXPECT_EQ(s.Text2.MaxLength(), 5);
    EXPECT_NE(s.Text3.Text(), "outside");
    EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    boxes().clear();
  }
}

TEST_F(AuditionTest, CancelLetsTheOperatorPickTheRecordFromTheList) {
  EntryScreen& s = open(Screen::Music);
  boxes().expectInputCancel();
  s.Command2.click();
  EXPECT_EQ(s.Text1.Text(), "Audition an Existing Recording...");
  EXPECT_TRUE(s.File1.Enabled());
  for (Control* b : {&s.Command1, &s.Command2, &s.Command3, &s.Command4, &s.Command5, &s.Command6, &s.Command7,
                     &s.Command9})
    EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(s.Command8.Enabled());

  doubleClickEntry(s, "M101.DAT");
  EXPECT_EQ(s.MMControl1.FileName(), "D:\\ZDWAVE\\M101.wav");
  EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_EQ(s.Text1.Text(), "D:\\ZDWAVE\\M101.wav");
  EXPECT_FALSE(s.File1.Enabled());
  EXPECT_EQ(s.Command9.Caption(), "&Done");
  EXPECT_TRUE(s.Command9.Enabled());  // a start from the list offers "&Done"
  play(350);
  EXPECT_EQ(s.Text1.Text(), "Playback Position = 0.35 Seconds");

  const QByteArray before = testsupport::readHostFile("C:\\ZDDATA\\M101.DAT");
  s.Command9.click();
  EXPECT_FALSE(s.isLoaded());
  EXPECT_EQ(s.AuditionMode, 0);
  EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\M101.DAT"), before);
  EXPECT_FALSE(exists("C:\\ZDDATA\\TEMP.DAT"));

  // The spot screen hides its action button during an audition from the list too.
  EntryScreen& spot = open(Screen::Spot);
  boxes().expectInputCancel();
  spot.Command2.click();
  doubleClickEntry(spot, "S101.DAT");
  EXPECT_EQ(spot.MMControl1.FileName(), "D:\\ZDWAVE\\S101.wav");
  EXPECT_EQ(spot.MMControl1.Mode(), MediaPlayer::ModePlaying);
  EXPECT_FALSE(spot.Command9.Visible());
  EXPECT_TRUE(spot.Option2.Value());
  EXPECT_FALSE(spot.Option2.Enabled());
}

TEST_F(AuditionTest, AnUnreadableRecordClosesTheScreenAfterTheAbnormalErrorBox) {
  struct Case {
    Screen screen;
    QString id;
    int editModeAfter;  // a mode left set by closing the window with its close box
  };
  for (const Case& c : {Case{Screen::Spot, "S101", 1}, Case{Screen::Music, "M101", 0}}) {
    SCOPED_TRACE(screenName(c.screen));
    platform::fs::injectFault("C:\\ZDDATA\\" + c.id + ".DAT", 70);
    EntryScreen& s = open(c.screen);
    s.EditMode = 1;
    boxes().expectInput(c.id);
    boxes().expectMsgBox(vbOK);
    s.Command2.click();
    EXPECT_EQ(lastBox().title, "Abnormal Error # 70");
    EXPECT_EQ(lastBox().text, "Some problem has occured.  Try re-booting the system\nor re-installing your Zedra Software.");
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(s.AuditionMode, 0);
    EXPECT_EQ(s.EditMode, c.editModeAfter);
    EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
    s.EditMode = 0;
    boxes().clear();
  }
}

}  // namespace
}  // namespace existing
