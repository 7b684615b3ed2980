// The recorder screens around the take: the hand-over on the boxes, the audition, the
// erase, the way back to the entry screen and the stored recorder format.
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "RecorderFixture.h"
#include "platform/audio/AudioEngine.h"
#include "ScriptedCapture.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

using namespace rectest;
using platform::audio::MediaPlayer;
using testsupport::ScriptedCapture;
using platform::audio::WaveFormat;
using platform::audio::WaveRecorder;

namespace {
const QString kStatusAtOpen = "Click 'Start' to Begin Recording.  Select Audio Format by Clicking 'Settings'.";
}

// ---- The hand-over on the boxes -----------------------------------------------------

TEST_F(RecorderTest, SpotScreenShowsItsHandOver) {
  handOff({"12.5", "S12", "D", "Acme Motors", "Spring Sale", "06-15-01", "07-01-02", "A", "J", "30"}, false);
  RecorderScreen& s = open(Kind::Spot);
  EXPECT_EQ(s.Caption(), "Spot Record");
  EXPECT_EQ(s.Text2.Text(), "S12");
  EXPECT_EQ(s.Text2.MaxLength(), 6);
  EXPECT_TRUE(s.Text2.Enabled());
  EXPECT_FALSE(s.Label12.Visible()) << "the id box shows the whole id";
  EXPECT_EQ(s.Text10.Text(), "D");
  EXPECT_FALSE(s.Text10.Enabled());
  EXPECT_EQ(s.Text4.Text(), "12.5");
  EXPECT_FALSE(s.Text4.Enabled());
  EXPECT_EQ(s.Text3.Text(), "Acme Motors");
  EXPECT_EQ(s.Text5.Text(), "Spring Sale");
  EXPECT_EQ(QStringList({s.StartMM.Text(), s.StartDD.Text(), s.StartYY.Text()}), QStringList({"06", "15", "01"}));
  EXPECT_EQ(QStringList({s.KillMM.Text(), s.KillDD.Text(), s.KillYY.Text()}), QStringList({"07", "01", "02"}));
  EXPECT_EQ(s.Text8.Text(), "A");
  EXPECT_EQ(s.Text9.Text(), "J");
  EXPECT_TRUE(s.Text3.Locked()) << "nothing typed is stored";
  EXPECT_EQ(s.Text6.Text(), kStatusAtOpen);
  EXPECT_EQ(s.Label5.Caption(), "PCM 44100 Hz, 16 Bit, Stereo");
  EXPECT_EQ(s.PlayPos.Caption(), "");
  // The buttons at open.
  EXPECT_TRUE(s.RecordBtn.Enabled());
  EXPECT_TRUE(s.StopBtn.Enabled());
  EXPECT_TRUE(s.changesettingsButton.Enabled());
  EXPECT_TRUE(s.SaveSettingsButton.Enabled());
  EXPECT_FALSE(s.Command1.Enabled());
  EXPECT_FALSE(s.NowExit.Enabled());
  EXPECT_FALSE(s.CancelButton.Enabled());
}

TEST_F(RecorderTest, LinerAndMusicScreensShowTheirFields) {
  handOff({"[New]", "LM3", "", "Magic Call", "K", "2", "06-15-01", ""}, false);
  RecorderScreen& liner = open(Kind::Liner);
  EXPECT_EQ(liner.Caption(), "Liner Record");
  EXPECT_EQ(liner.Text2.Text(), "LM3");
  EXPECT_FALSE(liner.Text2.Enabled());
  EXPECT_EQ(liner.Text10.Text(), "") << "no drive handed over";
  EXPECT_TRUE(liner.Text10.Enabled());
  EXPECT_FALSE(liner.Text4.Enabled());
  EXPECT_EQ(liner.Text3.Text(), "Magic Call");
  EXPECT_EQ(liner.Text8.Text(), "K");
  EXPECT_EQ(liner.Text9.Text(), "2");
  EXPECT_EQ(liner.StartMM.Text() + liner.StartDD.Text() + liner.StartYY.Text(), "061501");
  EXPECT_EQ(liner.KillMM.Text() + liner.KillDD.Text() + liner.KillYY.Text(), "") << "no kill date";
  EXPECT_EQ(liner.Text6.Text(), kStatusAtOpen);

  handOff({"187.3", "M12", "C", "The Artist", "The Song", "B", "06-15-01", "1999"}, false);
  RecorderScreen& music = open(Kind::Music);
  EXPECT_EQ(music.Caption(), "Music Record");
  EXPECT_EQ(music.Text2.Text(), "M12");
  EXPECT_EQ(music.Text10.Text(), "C");
  EXPECT_EQ(music.Text4.Text(), "187.3");
  EXPECT_EQ(music.Text3.Text(), "The Artist");
  EXPECT_EQ(music.Text5.Text(), "The Song");
  EXPECT_EQ(music.Text8.Text(), "B");
  EXPECT_EQ(music.FromYear.Text(), "1999");
  EXPECT_EQ(music.StartMM.Text() + music.StartDD.Text() + music.StartYY.Text(), "061501");
  for (auto* b : {&music.Text2, &music.Text10, &music.Text4}) EXPECT_TRUE(b->Enabled()) << "nothing is disabled";
  EXPECT_EQ(music.Text6.Text(), "");
}

TEST_F(RecorderTest, EveryOpeningReadsTheHandOverAfreshAndAMissingOneLeavesTheBoxesEmpty) {
  handOff({"[New]", "S12", "C", "Acme", "Sale", "", "", "", "", "30"}, false);
  RecorderScreen& s = open(Kind::Spot);
  EXPECT_EQ(s.Text2.Text(), "S12");
  event([&] { s.unload(); });

  platform::fs::Kill("C:\\ZDDATA\\TEMP.DAT");
  open(Kind::Spot);
  EXPECT_EQ(s.Text2.Text(), "");
  EXPECT_EQ(s.Text3.Text(), "");
  EXPECT_TRUE(s.Text10.Enabled());
  EXPECT_EQ(s.item(2), "");
}

// ---- Audition ----------------------------------------------------------------------

TEST_F(RecorderTest, AuditionOpensTheTakeWhereverTheCurrentDirectoryHasMoved) {
  storeFormat(8000, 16, 1);
  handOff({"[New]", "M12", "C", "A", "T", "B", "06-15-01", "1999"});
  RecorderScreen& s = open(Kind::Music);
  press(s.RecordBtn);
  record(2000);
  press(s.StopBtn);

  // A player elsewhere moves the current drive and directory.
  platform::fs::ChDir("C:\\ZEDRA");
  press(s.Command1);
  EXPECT_EQ(s.MMControl1.FileName(), "C:\\ZDWAVE\\M12.WAV");
  EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(s.MMControl1.Length(), 2000);

  // The operator plays it with the control's own buttons; the position shows every 100 ms.
  s.MMControl1.setCommand("Play");
  platform::audio::AudioEngine::instance().render(44100);
  advance(100);
  EXPECT_EQ(s.PlayPos.Caption(), "1 Seconds");

  // "&Start" ends the audition.
  press(s.RecordBtn);
  EXPECT_EQ(s.PlayPos.Caption(), "");
  EXPECT_EQ(s.MMControl1.Mode(), MediaPlayer::ModeNotOpen);
  EXPECT_FALSE(s.Timer1.Enabled());
  press(s.StopBtn);
}

// ---- Cancel/Erase --------------------------------------------------------------------

TEST_F(RecorderTest, CancelEraseBeforeATakeDeletesTheRecordOnly) {
  handOff({"[New]", "S12", "C", "Acme", "Sale", "", "", "", "", "30"});
  writeOldWav("C:\\ZDWAVE\\S12.WAV");
  RecorderScreen& s = open(Kind::Spot);
  press(s.StopBtn);

  boxes().expectMsgBox(platform::vbCancel);
  press(s.CancelButton);
  const auto& box = boxes().transcript().back();
  EXPECT_EQ(box.title, "Erase File?");
  EXPECT_EQ(box.text, "You are about to erase S12 and\nall data associated with this file.  Do you wish to continue?");
  EXPECT_EQ(box.style, platform::vbOKCancel + platform::vbCritical);
  EXPECT_TRUE(s.isLoaded()) << "Cancel changes nothing";
  EXPECT_TRUE(exists("C:\\ZDDATA\\S12.DAT"));

  boxes().expectMsgBox(platform::vbOK);
  press(s.CancelButton);
  EXPECT_FALSE(exists("C:\\ZDDATA\\S12.DAT"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\S12.WAV")) << "an earlier take stays";
  EXPECT_FALSE(s.isLoaded());
  EXPECT_TRUE(forms::get<RecordSpot>().isVisible());
}

TEST_F(RecorderTest, CancelEraseAfterATakeDeletesRecordAndTakeWhereverTheCurrentDirectoryIs) {
  storeFormat(8000, 16, 1);
  handOff({"[New]", "LL7", "C", "Station ID", "K", "2", "", ""});
  RecorderScreen& s = open(Kind::Liner);
  press(s.RecordBtn);
  record(500);
  press(s.StopBtn);
  ASSERT_TRUE(exists("C:\\ZDWAVE\\LL7.WAV"));
  platform::fs::ChDir("C:\\ZDDATA");
  writeOldWav("C:\\ZDDATA\\LL7.WAV");  // a same-named file where the current directory now is

  boxes().expectMsgBox(platform::vbOK);
  press(s.CancelButton);
  EXPECT_FALSE(exists("C:\\ZDDATA\\LL7.DAT"));
  EXPECT_FALSE(exists("C:\\ZDWAVE\\LL7.WAV"));
  EXPECT_TRUE(exists("C:\\ZDDATA\\LL7.WAV"));
  EXPECT_TRUE(forms::get<RecordLiner>().isVisible());
}

TEST_F(RecorderTest, CancelEraseOfAnIdWithWildcardsDeletesNoOtherRecord) {
  writeRecord("S10", {"[New]", "S10"});
  writeRecord("S11", {"[New]", "S11"});
  handOff({"[New]", "S1*", "C", "", "", "", "", "", "", ""}, false);
  RecorderScreen& s = open(Kind::Spot);
  press(s.StopBtn);
  boxes().expectMsgBox(platform::vbOK);
  press(s.CancelButton);
  EXPECT_TRUE(exists("C:\\ZDDATA\\S10.DAT"));
  EXPECT_TRUE(exists("C:\\ZDDATA\\S11.DAT"));
}

// ---- The recorder format ------------------------------------------------------------

TEST_F(RecorderTest, AChosenFormatIsRecordedOnlyOnceStoredAndSurvivesARestart) {
  WaveRecorder::setFormatChooser([](const WaveFormat&) { return WaveFormat{22050, 16, 1}; });
  handOff({"[New]", "M12", "C", "A", "T", "B", "06-15-01", "1999"});
  RecorderScreen& s = open(Kind::Music);
  press(s.changesettingsButton);
  EXPECT_EQ(s.Label5.Caption(), "PCM 44100 Hz, 16 Bit, Stereo") << "not refreshed by the dialog";
  press(s.RecordBtn);
  ASSERT_NE(ScriptedCapture::active(), nullptr);
  EXPECT_EQ(ScriptedCapture::active()->rate(), 44100) << "a chosen format is not used until stored";
  press(s.StopBtn);

  press(s.changesettingsButton);
  press(s.SaveSettingsButton);
  EXPECT_EQ(s.Label5.Caption(), "PCM 22050 Hz, 16 Bit, Mono");

  // The program starts again: new windows, the same settings store.
  platform::ui::resetForTests();
  WaveRecorder::setFormatChooser(nullptr);
  RecorderScreen& again = open(Kind::Music);
  EXPECT_EQ(again.Label5.Caption(), "PCM 22050 Hz, 16 Bit, Mono");
  press(again.RecordBtn);
  ASSERT_NE(ScriptedCapture::active(), nullptr);
  EXPECT_EQ(ScriptedCapture::active()->rate(), 22050);
  EXPECT_EQ(ScriptedCapture::active()->channels(), 1);
  press(again.StopBtn);
}
