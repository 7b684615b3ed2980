// The three entry screens: their design and idle state, state that outlives the window,
// "&New Recording", "&Restart", "&Quit", closing, the mode colours, "&Erase".
#include <QAction>
#include <QDir>

#include "CatalogueFixture.h"
#include "MDIMainMenu/utilities/EraseUtility.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "platform/fs/Fs.h"
#include "LaunchTesting.h"

namespace cattest {
namespace {

using ui::Control;

struct IdleCase {
  Screen screen;
  const char* caption;
  const char* idLabel;
  const char* prefix;
  const char* listLabel;
  const char* text3Label;
  int text3Max;
  const char* text8Label;
  const char* text9Label;  // "" none
  const char* secondDate;  // Label7
  int separators;
  QStringList listed;
};

class IdleStateTest : public CatalogueTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleStateTest, OpensInTheIdleStateWithTheKindsDesign) {
  const IdleCase& c = GetParam();
  for (const char* id : {"S1", "s2", "M1", "L1", "LL2", "LM3"}) writeRecord(QString::fromLatin1(id), {"[New]"});
  writeRecord(QStringLiteral("TEMP"), {"[New]"});

  EntryScreen& s = open(c.screen);
  ASSERT_TRUE(s.isVisible());
  EXPECT_EQ(s.Caption(), c.caption);
  EXPECT_EQ(s.Label1.Caption(), c.idLabel);
  EXPECT_EQ(s.Label12.Caption(), c.prefix);
  EXPECT_TRUE(s.Label12.Visible());
  EXPECT_EQ(s.Text2.ToolTipText(), QStringLiteral("Enter Filename - Do not include '%1'").arg(QLatin1String(c.prefix)));
  EXPECT_EQ(s.Label10.Caption(), c.listLabel);
  EXPECT_TRUE(s.Label10.Visible());
  EXPECT_EQ(s.Label4.Caption(), c.text3Label);
  EXPECT_EQ(s.Label8.Caption(), c.text8Label);
  EXPECT_EQ(s.Label7.Caption(), c.secondDate);
  EXPECT_EQ(s.Label11.count(), c.separators);
  if (*c.text9Label) {
    EXPECT_EQ(s.Label9.Caption(), c.text9Label);
  }
  EXPECT_EQ(s.Text9.isCreated(), *c.text9Label != 0);

  EXPECT_EQ(s.Text1.Text(), "Make your selection.  To re-record existing, choose from the list.");
  for (Control* b : {&s.Command1, &s.Command2, &s.Command3, &s.Command4, &s.Command5, &s.Command6, &s.Command7})
    EXPECT_TRUE(b->Enabled());
  EXPECT_FALSE(s.Command8.Enabled());
  EXPECT_FALSE(s.Command9.Enabled());
  EXPECT_EQ(s.Command9.Caption(), "&Record Now");
  for (Control* b : std::initializer_list<Control*>{&s.Text2, &s.Text3, &s.Text4, &s.Text8, &s.Text10, &s.Drive1,
                                                   &s.StartMM, &s.StartDD, &s.StartYY})
    EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(s.Drive1.Visible());
  EXPECT_TRUE(s.File1.Enabled());

  EXPECT_EQ(s.Text2.MaxLength(), 5);
  EXPECT_EQ(s.Text3.MaxLength(), c.text3Max);
  EXPECT_EQ(s.Text8.MaxLength(), 1);
  EXPECT_EQ(s.StartMM.Text(), "01");
  EXPECT_EQ(s.StartDD.Text(), "05");
  EXPECT_EQ(s.StartYY.Text(), "26");
  if (s.hasKillDate()) {
    EXPECT_EQ(s.KillMM.Text() + s.KillDD.Text() + s.KillYY.Text(), "");
    EXPECT_FALSE(s.KillYY.Enabled());
  } else {
    EXPECT_EQ(s.FromYear.MaxLength(), 4);
    EXPECT_FALSE(s.FromYear.Enabled());
  }

  QStringList listed;
  for (int i = 0; i < s.File1.ListCount(); ++i) listed << s.File1.List(i);
  EXPECT_EQ(listed, c.listed);
  EXPECT_EQ(platform::fs::CurDir(QChar('C')).toUpper(), "C:\\ZDDATA");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, IdleStateTest,
    ::testing::Values(IdleCase{Screen::Spot, "Spot Record", "Spot I.D.:", "S", "Existing Spots:", "Account:", 15,
                               "Product:", "Announcer:", "Kill:", 4, {"S1.DAT", "s2.DAT"}},
                      IdleCase{Screen::Music, "Music Record", "Song I.D.:", "M", "Existing Songs:", "Artist:", 20,
                               "Rotation:", "", "From Year:", 2, {"M1.DAT"}},
                      IdleCase{Screen::Liner, "Liner Record", "Liner I.D.:", "L", "Existing Liners:", "Title:", 20,
                               "Announcer:", "Type:", "Kill:", 4, {"L1.DAT", "LL2.DAT", "LM3.DAT"}}),
    [](const auto& info) { return std::string(screenName(info.param.screen)); });

TEST_F(CatalogueTest, TheMenuOpensEachScreenIdleAndBringsAnOpenOneForward) {
  testsupport::writeHostFile("C:\\ZEDRA\\REGOCX.DTA", "1\r\n");  // set up before: no first-use question
  auto& main = forms::get<MDIFormMainMenu>();
  event([&] { main.show(); });
  struct Case {
    const char* item;
    Screen screen;
  };
  for (const Case& c : {Case{"Spots", Screen::Spot}, Case{"Music", Screen::Music}, Case{"Liners", Screen::Liner}}) {
    SCOPED_TRACE(c.item);
    QAction* item = main.menuItem(c.item);
    ASSERT_NE(item, nullptr);
    event([&] { item->trigger(); });
    EntryScreen& s = screen(c.screen);
    ASSERT_TRUE(s.isVisible());
    EXPECT_EQ(s.widget()->parentWidget(), main.widget());  // owned by the main window
    EXPECT_EQ(s.Text1.Text(), "Make your selection.  To re-record existing, choose from the list.");
    EXPECT_TRUE(s.Command1.Enabled());

    s.Command1.click();
    event([&] { item->trigger(); });
    EXPECT_EQ(s.NewRecordingMode, 1);
    EXPECT_TRUE(s.Text2.Enabled());
    EXPECT_EQ(s.Text4.Text(), "[New]");
  }
}

TEST_F(CatalogueTest, TitleBoxesDifferPerKindInTheIdleState) {
  // The spot screen's title box is left as designed (enabled); the music screen's is closed.
  EntryScreen& spot = open(Screen::Spot);
  EXPECT_TRUE(spot.Text5.Enabled());
  EXPECT_EQ(spot.Text5.MaxLength(), 15);
  for (Control* c :
       std::initializer_list<Control*>{&spot.Option1, &spot.Option2, &spot.Option3, &spot.Check1, &spot.Text6})
    EXPECT_FALSE(c->Enabled());
  EntryScreen& music = open(Screen::Music);
  EXPECT_FALSE(music.Text5.Enabled());
  EXPECT_EQ(music.Text5.MaxLength(), 20);
  EXPECT_FALSE(music.Text6.Visible());
  EXPECT_FALSE(music.Frame1.isCreated());
  EXPECT_FALSE(open(Screen::Liner).Text5.isCreated());
}

TEST_F(CatalogueTest, NewRecordingOpensTheKindsBoxes) {
  struct Case {
    Screen screen;
    std::function<std::vector<Control*>(EntryScreen&)> opened;
    const char* status;
  };
  const Case cases[] = {
      {Screen::Spot,
       [](EntryScreen& s) {
         return std::vector<Control*>{&s.Text2, &s.Text3, &s.Text5, &s.Text8, &s.Text9, &s.StartMM, &s.StartDD,
                                      &s.StartYY, &s.KillMM, &s.KillDD, &s.KillYY, &s.Drive1, &s.Option1,
                                      &s.Option2, &s.Option3, &s.Check1, &s.Text6};
       },
       "Make your selection.  To re-record existing, choose from the list."},
      {Screen::Music,
       [](EntryScreen& s) {
         return std::vector<Control*>{&s.Text2, &s.Text3, &s.Text5, &s.Text8, &s.StartMM, &s.StartDD, &s.StartYY,
                                      &s.FromYear, &s.Drive1};
       },
       "Make your selection.  To re-record existing, choose from the list."},
      {Screen::Liner,
       [](EntryScreen& s) {
         return std::vector<Control*>{&s.Text2, &s.Text3, &s.Text8, &s.Text9, &s.StartMM, &s.StartDD,
                                      &s.StartYY, &s.KillMM, &s.KillDD, &s.KillYY, &s.Drive1};
       },
       "Special Liner Designations: LL = Legal I.D. :  LM = Liner Type 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(screenName(c.screen));
    EntryScreen& s = open(c.screen);
    s.Command1.click();
    EXPECT_EQ(s.NewRecordingMode, 1);
    for (Control* b : c.opened(s)) EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(s.Drive1.Visible());
    EXPECT_TRUE(s.Label12.Visible());
    EXPECT_FALSE(s.Text4.Enabled());
    EXPECT_EQ(s.Text4.Text(), "[New]");
    EXPECT_FALSE(s.File1.Enabled());
    for (Control* b : {&s.Command1, &s.Command2, &s.Command3, &s.Command4, &s.Command5, &s.Command6, &s.Command7})
      EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(s.Command8.Enabled());
    EXPECT_TRUE(s.Command9.Enabled());
    EXPECT_EQ(s.Command9.Caption(), "&Record Now");
    EXPECT_EQ(s.Text1.Text(), c.status);
  }
  // With no requested length yet, the spot screen ticks "UserStop".
  EXPECT_EQ(screen(Screen::Spot).Check1.Value(), 1);
}

TEST_F(CatalogueTest, StateSurvivesClosingAndReopeningWhileTheControlsReset) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  EntryScreen& s = open(Screen::Spot);
  s.Command1.click();
  type(s.Text2, "12");
  event([&] { s.Text2_LostFocus(); });
  type(s.Text3, "ACME");
  s.Option2.setValue(true);
  s.AudioDrive = "D";
  s.CurrentId = "S7";
  ASSERT_EQ(s.NewDataFile, 1);
  ASSERT_EQ(s.RequestedLength, "60");

  event([&] { s.unload(ui::vbFormControlMenu); });  // the close box
  EXPECT_FALSE(s.isLoaded());
  EXPECT_EQ(s.MMControl1.Command(), "Close");

  open(Screen::Spot);
  EXPECT_EQ(s.Text2.Text(), "");
  EXPECT_FALSE(s.Text2.Enabled());
  EXPECT_EQ(s.Text3.Text(), "");
  EXPECT_FALSE(s.Option2.Value());
  EXPECT_FALSE(s.Option2.Enabled());
  EXPECT_TRUE(s.Command1.Enabled());
  // The close box clears nothing.
  EXPECT_EQ(s.NewRecordingMode, 1);
  EXPECT_EQ(s.NewDataFile, 1);
  EXPECT_EQ(s.AudioDrive, "D");
  EXPECT_EQ(s.CurrentId, "S7");
  EXPECT_EQ(s.RequestedLength, "60");

  // A length left from before shows no choice, yet "&Record Now" writes it.
  s.Command1.click();
  EXPECT_EQ(s.Check1.Value(), 0);
  EXPECT_FALSE(s.Option1.Value() || s.Option2.Value() || s.Option3.Value());
  type(s.Text2, "13");
  event([&] { s.Text2_LostFocus(); });
  s.Command9.click();
  EXPECT_EQ(lines("C:\\ZDDATA\\S13.DAT").value(9), "\"60\"");
}

TEST_F(CatalogueTest, AModeLeftByTheCloseBoxKeepsTheSpotLengthChoiceShutUntilQuit) {
  EntryScreen& s = open(Screen::Spot);
  s.EditMode = 1;  // as "Edit &Data" leaves it
  event([&] { s.unload(ui::vbFormControlMenu); });
  open(Screen::Spot);
  s.Command1.click();
  EXPECT_FALSE(s.Option1.Enabled());
  EXPECT_FALSE(s.Check1.Enabled());

  s.Command8.click();  // "&Restart" clears the modes
  s.Command7.click();  // "&Quit"
  EXPECT_FALSE(s.isLoaded());
  open(Screen::Spot).Command1.click();
  EXPECT_TRUE(s.Option1.Enabled());
  EXPECT_TRUE(s.Check1.Enabled());
}

TEST_F(CatalogueTest, OpeningAnOpenScreenBringsItForwardAsItIs) {
  EntryScreen& s = open(Screen::Music);
  s.Command1.click();
  type(s.Text3, "Blondie");
  s.Text1.setText("working");
  open(Screen::Music);
  EXPECT_EQ(s.Text3.Text(), "Blondie");
  EXPECT_EQ(s.Text1.Text(), "working");
  EXPECT_TRUE(s.Text2.Enabled());
  EXPECT_EQ(s.NewRecordingMode, 1);
}

TEST_F(CatalogueTest, RestartDuringAnAuditionStopsThePlayerAndReopensIdle) {
  writeWav("C:\\ZDWAVE\\M1.wav", 2000);
  EntryScreen& s = open(Screen::Music);
  QStringList shown;
  s.Text1.onChange = [&] { shown << s.Text1.Text(); };
  s.AuditionMode = 1;
  s.MMControl1.setFileName("C:\\ZDWAVE\\M1.wav");
  s.MMControl1.setCommand("Open");
  s.MMControl1.setCommand("Play");
  ASSERT_EQ(s.MMControl1.Mode(), platform::audio::MediaPlayer::ModePlaying);
  s.StartMM.setText("07");

  s.Command8.click();
  EXPECT_TRUE(shown.contains("Stopping"));
  EXPECT_EQ(s.MMControl1.Mode(), platform::audio::MediaPlayer::ModeNotOpen);
  EXPECT_EQ(s.AuditionMode, 0);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.StartMM.Text(), "01");
  EXPECT_EQ(s.Text1.Text(), "Make your selection.  To re-record existing, choose from the list.");
}

TEST_F(CatalogueTest, ModeColoursPaintTheWindowAndLabelsAndGoWithAReload) {
  struct Case {
    QColor colour;
    const char* caption;
    int EntryScreen::*mode;
  };
  for (const Case& c : {Case{catalogue::editModeColour(), "&Save", &EntryScreen::EditMode},
                        Case{catalogue::importModeColour(), "I&mport Now", &EntryScreen::ImportMode}}) {
    EntryScreen& s = open(Screen::Spot);
    const QColor design = s.BackColor();
    // What "Edit &Data" and "&Import File" do to the window.
    s.*c.mode = 1;
    s.setModeColour(c.colour);
    s.Command9.setCaption(c.caption);
    EXPECT_EQ(s.BackColor(), c.colour);
    for (Control* l : {&s.Label1, &s.Label9, &s.Label10, &s.Label11[3]}) EXPECT_EQ(l->BackColor(), c.colour);
    EXPECT_NE(s.Label12.BackColor(), c.colour);
    EXPECT_NE(s.Label14.BackColor(), c.colour);

    s.Command8.click();
    EXPECT_EQ(s.*c.mode, 0);
    EXPECT_EQ(s.BackColor(), design);
    EXPECT_NE(s.Label1.BackColor(), c.colour);
    EXPECT_EQ(s.Command9.Caption(), "&Record Now");
  }
  EXPECT_EQ(catalogue::editModeColour(), QColor(255, 255, 0));
  EXPECT_EQ(catalogue::importModeColour(), QColor(204, 207, 252));
}

TEST_F(CatalogueTest, QuitClearsEveryFlagAndAReloadResetsTheIdLimit) {
  writeRecord("L5", {"12.0", "L5", "C", "Top of hour", "A", "1", "01-01-26", ""});
  EntryScreen& s = open(Screen::Liner);
  s.Command1.click();
  type(s.Text2, "5");
  event([&] { s.Text2_LostFocus(); });  // loads L5: the id box now takes 6
  ASSERT_EQ(s.Text2.MaxLength(), 6);
  s.AuditionMode = s.EditMode = s.ImportMode = s.ReRecordLast = s.NewDataFile = 1;

  s.Command7.click();
  EXPECT_FALSE(s.isLoaded());
  for (int flag : {s.NewRecordingMode, s.AuditionMode, s.EditMode, s.ImportMode, s.ReRecordLast, s.NewDataFile})
    EXPECT_EQ(flag, 0);
  EXPECT_EQ(s.AudioDrive, "C");  // kept
  open(Screen::Liner);
  EXPECT_EQ(s.Text2.MaxLength(), 5);
}

TEST_F(CatalogueTest, EraseOpensTheEraseUtilityAndLeavesTheScreenAsItIs) {
  EntryScreen& s = open(Screen::Liner);
  s.Text1.setText("left as it was");
  s.Command3.click();
  EXPECT_TRUE(forms::get<EraseUtility>().isVisible());
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.Text1.Text(), "left as it was");
  EXPECT_TRUE(s.Command1.Enabled());
  s.Command3.click();  // already open: brought forward
  EXPECT_TRUE(forms::get<EraseUtility>().isVisible());
}

TEST_F(CatalogueTest, TheVolumeShortcutStartsTheVolumeControl) {
  platform::launch::test::RecordingLauncher launcher;
  platform::launch::setLauncher(&launcher);
  EntryScreen& s = open(Screen::Spot);
  ASSERT_TRUE(s.OLE1.isCreated());
  event([&] { s.OLE1_Click(); });
  platform::launch::setLauncher(nullptr);
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, platform::launch::programs::VolumeControl());
  EXPECT_FALSE(open(Screen::Music).OLE1.isCreated());
}

}  // namespace
}  // namespace cattest
