// The menu tree, how each item opens its window, its hand-over files, the directories it
// changes and the outside programs it starts.
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <functional>

#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "MDIMainMenu/cattools/ArtistTitle.h"
#include "MDIMainMenu/cattools/AutoTime.h"
#include "MDIMainMenu/templates/BuildTemplate.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "MDIMainMenu/templates/CopySatTemp.h"
#include "MDIMainMenu/templates/ErasePickCustom.h"
#include "MDIMainMenu/templates/EraseSimSatCustom.h"
#include "MDIMainMenu/utilities/EraseUtility.h"
#include "MDIMainMenu/templates/ExportTemplate.h"
#include "MDIMainMenu/templates/ImportTemplate.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "MDIMainMenu/cattools/ImportWinAuto.h"
#include "MDIMainMenu/picklist/PickPlayTemplate.h"
#include "MDIMainMenu/templates/PrintPickListTemplate.h"
#include "MDIMainMenu/utilities/PrintRecordingsMDI.h"
#include "MDIMainMenu/templates/PrintSatTemplateMDI.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/random/RandomSetup.h"
#include "MDIMainMenu/templates/RemoveSatSpot.h"
#include "MDIMainMenu/picklist/SatPlayTemplate.h"
#include "MDIMainMenu/shell/Autostart.h"
#include "MDIMainMenu/shell/CustomInformation.h"
#include "MDIMainMenu/shell/ErrorLog.h"
#include "MDIMainMenu/shell/MMregOCX.h"
#include "MDIMainMenu/shell/ZDHelp.h"
#include "MDIMainMenu/shell/frmAbout.h"
#include "ShellFixture.h"

namespace shelltest {
namespace {

// The template editor opens only on a catalogue of two songs, spots and liners, and loads
// the rotation file.
void editorCatalogue() {
  for (const char* id : {"M1", "M2", "S1", "S2", "L1", "L2"})
    testsupport::writeHostFile(QString("C:\\ZDDATA\\") + id + ".DAT", QByteArray("\"1.0\"\r\n\"") + id + "\"\r\n");
  testsupport::writeHostFile("C:\\ZDTEMPLT\\ROTATWIN.DTA", "\"\",\"\"\r\n");
}

// The menu bar as lines "<indent><caption> (<name>)"; separators as "-".
void flatten(const QList<QAction*>& actions, int depth, QStringList& out) {
  for (QAction* a : actions) {
    const QString indent(depth * 2, ' ');
    out << indent + (a->isSeparator() ? QString("- (%1)").arg(a->objectName())
                                      : QString("%1 (%2)").arg(a->text(), a->objectName()));
    EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(a->shortcut().isEmpty() && !a->isChecked()) << a->text().toStdString();
    if (a->menu()) flatten(a->menu()->actions(), depth + 1, out);
  }
}

TEST_F(ShellTest, MenuTreeHasEveryCaptionNameAndAccessKeyInOrder) {
  startSetUp();
  QStringList tree;
  flatten(menu().mainWindow()->menuBar()->actions(), 0, tree);
  const QStringList expected = {
      "&File (file)",
      "  E&xit (Exit)",
      "&Record (RecordMenu)",
      "  &Spots (Spots)",
      "  &Music (Music)",
      "  &Liners (Liners)",
      "  &Auto-Time (AutoTimeRecord)",
      "  &Import File (ImportFile)",
      "  &Fast Importer (Music) (FastImporter)",
      "  &Artist/Title Editor (Music) (ArtistTitleEditor)",
      "  &Windows(tm) Recorder (WindowsRecorder)",
      "  &Disk Monitor (DiskMonitor)",
      "Ra&ndom Playback (RandomPlayback)",
      "  &Random Playback Mode (RandomPlaybackMode)",
      "  &Edit Spot/PSA Rotation File (EditSpotPSAFile)",
      "  &Set Random Playback Defaults (SetRandomDefaults)",
      "&On-Air Assist (OnAirAssist)",
      "&PickList Playback (PickListPlayback)",
      "  &Immediate Playback (ImmediatePickList)",
      "  &Run Template (RunTemplate)",
      "  &Work With Templates (WorkwithTemplates)",
      "    &Edit Template (EditTemplate)",
      "    &Print Template Contents (PrintTemplateContents)",
      "    &Backup Template (Export) (BackupPickList)",
      "    &Restore Template (Import) (RestorePickList)",
      "    E&rase Custom Template (EraseCustomPickList)",
      "&Satellite Playback (SatellitePlayback)",
      "  &Run Template (RunSatTemplate)",
      "  &Work With Templates (WorkWithSatTemplates)",
      "    &Edit Template (EditSatTemplate)",
      "    &Print Template Contents (PrintSatTemplate)",
      "    &Backup Template (Export) (BackupSatTemplate)",
      "    &Restore Template (Import) (RestoreSatTemplate)",
      "    &Copy Template Data (CopySatTemplateData)",
      "    Remove &Spots from Template (SatRemoveSpots)",
      "    E&rase Custom Template (EraseSatCustom)",
      "    &DOS Satellite Controls (DOSsat)",
      "      &Satellite Options Menu (DOS) (SatelliteControlOptions)",
      "      &Adjust Announcer Schedule (DOS) (Announcer)",
      "      &Network Switching (DOS) (NetworkSwitch)",
      "&Verification Log (VerificationLog)",
      "&Utilities (Utilities)",
      "  &Recording/Playback Properties (recordplayprop)",
      "  &DOS Menu (DOSMenu)",
      "  &Erase Recordings (EraseRecordings)",
      "  &Print Recordings (PrintRecordings)",
      "  &Auto-Restart (AutoRestart)",
      "  Custom &Info. Entry (CustomInfo)",
      "  A&udio Driver Re-install (AudioDriver)",
      "  &View/Clear Error Log (ViewErrorLog)",
      "  Windows(tm) &Mixer (Mixer)",
      "  Windows(tm) &Explorer (WindowsExplorer)",
      "&Help (Help)",
      "  &User Manual (UserManua)",
      "  - (menubar1)",
      "  &About Zedra (About)",
      "  - (menubar3)",
      "  &Prepare This P.C. for Use (RecordingDrivers)",
  };
  EXPECT_EQ(tree, expected);
}

TEST_F(ShellTest, EveryWindowItemOpensItsWindowTheWayTheMenuSays) {
  struct Case {
    const char* item;
    std::function<ui::Form&()> window;
    const char* how;
    const char* caption;
  };
  auto w = [](auto* t) { return [] () -> ui::Form& { return forms::get<std::remove_pointer_t<decltype(t)>>(); }; };
  const std::vector<Case> cases = {
      {"Spots", w((RecordSpot*)nullptr), "owned", "Spot Record"},
      {"Music", w((RecordASong*)nullptr), "owned", "Music Record"},
      {"Liners", w((RecordLiner*)nullptr), "owned", "Liner Record"},
      {"AutoTimeRecord", w((AutoTime*)nullptr), "owned", "AutoTime Record"},
      {"ImportFile", w((ImportWin*)nullptr), "owned", "Import Recording"},
      {"FastImporter", w((ImportWinAuto*)nullptr), "free", "Fast Song Importer "},
      {"ArtistTitleEditor", w((ArtistTitle*)nullptr), "mdi", "Data File Editor"},
      {"RandomPlaybackMode", w((RandomForm1*)nullptr), "owned", "Random Playback Mode  [4X]"},
      {"EditSpotPSAFile", w((BuildTemplate1*)nullptr), "owned", "Random Spot/PSA Rotation File"},
      {"SetRandomDefaults", w((RandomSetup*)nullptr), "owned", "Random Playback Setup"},
      {"OnAirAssist", w((BuildTemplate1*)nullptr), "owned", "On-Air Assist"},
      {"ImmediatePickList", w((BuildTemplate1*)nullptr), "owned", "Playback Select"},
      {"RunTemplate", w((PickPlayTemplate*)nullptr), "owned", "Pick-List Playback Mode"},
      {"EditTemplate", w((BuildTemplate*)nullptr), "free", "Select Template (Pick-List)"},
      {"PrintTemplateContents", w((PrintPickListTemplate*)nullptr), "owned", "Print Template (Pick-List)"},
      {"BackupPickList", w((ExportTemplate*)nullptr), "mdi", "Zedra Export Template (Pick-List)"},
      {"RestorePickList", w((ImportTemplate*)nullptr), "mdi", "Zedra Import Template (Pick-List)"},
      {"EraseCustomPickList", w((ErasePickCustom*)nullptr), "mdi", "Template ERASE Utility (Pick-List)"},
      {"RunSatTemplate", w((SatPlayTemplate*)nullptr), "mdi", "Simple-Sat Playback Mode"},
      {"EditSatTemplate", w((BuildTemplate*)nullptr), "free", "Select Template (Satellite/Random)"},
      {"PrintSatTemplate", w((PrintSatTemplateMDI*)nullptr), "owned", "Print Template (Simple-Sat)"},
      {"BackupSatTemplate", w((ExportTemplate*)nullptr), "mdi", "Zedra Export Template (Simple-Sat)"},
      {"RestoreSatTemplate", w((ImportTemplate*)nullptr), "mdi", "Zedra Import Template (Simple-Sat)"},
      {"CopySatTemplateData", w((CopySatTemp*)nullptr), "mdi", "Simple-Sat Copy Template Data"},
      {"SatRemoveSpots", w((RemoveSatSpot*)nullptr), "mdi", "Simple Sat  REMOVE SPOTS FROM TEMPLATE"},
      {"EraseSatCustom", w((EraseSimSatCustom*)nullptr), "mdi", "Template ERASE Utility (Simple-Sat)"},
      {"EraseRecordings", w((EraseUtility*)nullptr), "owned", "ERASE Recordings"},
      {"PrintRecordings", w((PrintRecordingsMDI*)nullptr), "owned", "Print Recordings Utility"},
      {"AutoRestart", w((Autostart*)nullptr), "owned", "Automatic Restart Status"},
      {"CustomInfo", w((CustomInformation*)nullptr), "free", "Custom Information"},
      {"ViewErrorLog", w((ErrorLog*)nullptr), "owned", "Error Log"},
      {"UserManua", w((ZDHelp*)nullptr), "owned", "Help"},
      {"About", w((frmAbout*)nullptr), "modal", "About Zedra"},
      {"RecordingDrivers", w((MMregOCX*)nullptr), "free", "OCX Register"},
  };
  editorCatalogue();
  putRandomCatalogue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    restartProgram();
    startSetUp();
    clock.advance(2800);
    choose(c.item);
    platform::ui::test::finishLoads();  // a window that reads the catalogue is dressed once it has
    ui::Form& f = c.window();
    EXPECT_EQ(howShown(f), c.how);
    EXPECT_EQ(f.Caption(), c.caption);
    // Chosen again: the one window comes forward and stays as it is.
    QWidget* before = f.widget();
    choose(c.item);
    EXPECT_EQ(f.widget(), before);
    EXPECT_EQ(howShown(f), c.how);
    EXPECT_TRUE(launcher.starts.empty() || std::string(c.item) == "RecordingDrivers");
  }
}

TEST_F(ShellTest, ItemsWriteTheirHandOverFilesBeforeOpening) {
  struct Case {
    const char* item;
    QByteArray pikMode;
    QByteArray pikName;  // "" when not written
  };
  const Case cases[] = {
      {"EditTemplate", "\"0\"\r\n", ""},         {"ImmediatePickList", "\"1\"\r\n", ""},
      {"EditSatTemplate", "\"2\"\r\n", ""},      {"EditSpotPSAFile", "\"3\"\r\n", "\"ROTATWIN.DTA\"\r\n"},
      {"OnAirAssist", "\"4\"\r\n", ""},
  };
  editorCatalogue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    restartProgram();
    clearSettings();
    startSetUp();
    choose(c.item);
    EXPECT_EQ(file(paths::PikModeDta()), c.pikMode);
    EXPECT_EQ(file(paths::PikNameDta()), c.pikName);
  }

  // An open editor keeps its mode: the file changes, the window only comes forward.
  choose("ImmediatePickList");
  EXPECT_EQ(file(paths::PikModeDta()), "\"1\"\r\n");
  EXPECT_TRUE(forms::get<BuildTemplate1>().isVisible());

  // A hand-over that cannot be written is named, and the window is not opened on stale data.
  restartProgram();
  startSetUp();
  platform::fs::injectFault(paths::PikModeDta(), 70);
  dialogs().expectMsgBox(platform::vbOK);
  choose("OnAirAssist");
  EXPECT_FALSE(forms::get<BuildTemplate1>().isLoaded());
  EXPECT_TRUE(dialogs().transcript().back().text.startsWith("The file C:\\ZEDRA\\PIKMODE.DTA could not be written"));

  // A set-up cancelled before drive C's folders were made: the box says what to run.
  platform::fs::clearFaults();
  restartProgram();
  startSetUp();
  ASSERT_TRUE(QDir(testsupport::hostPath("C:\\ZEDRA")).removeRecursively());
  dialogs().expectMsgBox(platform::vbOK);
  choose("OnAirAssist");
  EXPECT_FALSE(forms::get<BuildTemplate1>().isLoaded());
  EXPECT_EQ(dialogs().transcript().back().text,
            "The file C:\\ZEDRA\\PIKMODE.DTA could not be written (error 76: Path not found).\n"
            "Run the set-up first: Help > Prepare This P.C. for Use.");
}

TEST_F(ShellTest, ImportFileDeletesTheImportRequestFirst) {
  startSetUp();
  put(paths::ImportDat(), "\"S12\"\r\n\"C\"\r\n\"1\"\r\n");
  choose("ImportFile");
  EXPECT_FALSE(exists(paths::ImportDat()));
  EXPECT_TRUE(forms::get<ImportWin>().isVisible());
  choose("ImportFile");  // none there: no error
  EXPECT_TRUE(forms::get<ImportWin>().isVisible());
}

TEST_F(ShellTest, TemplateChooserIsSetUpForTheKindChosenLast) {
  startSetUp();
  choose("EditSatTemplate");
  auto& chooser = forms::get<BuildTemplate>();
  EXPECT_EQ(chooser.File1.Pattern(), "*.TPL");
  EXPECT_EQ(chooser.Caption(), "Select Template (Satellite/Random)");
  ASSERT_EQ(chooser.List1.ListCount(), 7);
  EXPECT_EQ(chooser.List1.List(0), "MON.TPD");
  EXPECT_EQ(chooser.List1.List(6), "SUN.TPD");

  choose("EditTemplate");
  EXPECT_EQ(chooser.File1.Pattern(), "*.TPP");
  QStringList days;
  for (int i = 0; i < chooser.List1.ListCount(); ++i) days << chooser.List1.List(i);
  EXPECT_EQ(days, (QStringList{"MON.TPT", "TUE.TPT", "WED.TPT", "THU.TPT", "FRI.TPT", "SAT.TPT", "SUN.TPT"}));
  // Not the satellite caption from before.
  EXPECT_EQ(chooser.Caption(), "Select Template (Pick-List)");
}

TEST_F(ShellTest, ExportAndImportWindowsGetTheirFamilysCaptionsAndPatterns) {
  startSetUp();
  choose("BackupSatTemplate");
  auto& ex = forms::get<ExportTemplate>();
  EXPECT_EQ(ex.File1.Pattern(), "*.TPL");
  EXPECT_EQ(ex.File2.Pattern(), "*.TPD");
  choose("BackupPickList");
  EXPECT_EQ(ex.Caption(), "Zedra Export Template (Pick-List)");
  EXPECT_EQ(ex.File1.Pattern(), "*.TPP");
  EXPECT_EQ(ex.File2.Pattern(), "*.TPT");

  choose("RestorePickList");
  auto& im = forms::get<ImportTemplate>();
  EXPECT_EQ(im.File1.Pattern(), "*.TPT;*.TPP");
  EXPECT_EQ(im.File3.Pattern(), "*.TPT;*.TPP");
  EXPECT_EQ(im.Label3.Caption(), "Pick-List Files in Source:");
  EXPECT_EQ(im.Label1.Caption(), "Pick-List Templates in use:");
  choose("RestoreSatTemplate");
  EXPECT_EQ(im.File1.Pattern(), "*.TPL;*.TPD");
  EXPECT_EQ(im.File3.Pattern(), "*.TPL;*.TPD");
  EXPECT_EQ(im.Label3.Caption(), "Simple-Sat Files in Source:");
  EXPECT_EQ(im.Label1.Caption(), "Simple-Sat Templates in use:");
}

TEST_F(ShellTest, ItemsChangeTheCurrentDriveAndDirectoryWhereTheySay) {
  makeDrive('D');
  for (const QString& d : {paths::DataDir(), paths::TemplateDir(), paths::ZedraDir()}) platform::fs::MkDir(d);
  putRandomCatalogue();
  startSetUp();

  // The player's load works from C:\ZDDATA and ends in C:\ZEDRA, on drive C.
  platform::fs::ChDrive("D");
  choose("RandomPlaybackMode");
  EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
  EXPECT_EQ(platform::fs::CurDir(), "C:\\ZEDRA");

  // Template data: the menu changes the directory of C; the copy window makes C current too.
  platform::fs::ChDrive("D");
  platform::fs::ChDir("C:\\");
  choose("CopySatTemplateData");
  EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZDTEMPLT");
  platform::fs::ChDrive("D");
  platform::fs::ChDir("C:\\");
  choose("SatRemoveSpots");
  EXPECT_EQ(platform::fs::currentDrive(), QChar('D'));
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZDTEMPLT");

  choose("SatelliteControlOptions");
  EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
  EXPECT_EQ(platform::fs::CurDir(), "C:\\ZEDRA");
}

TEST_F(ShellTest, OutsideProgramsGoToTheLauncherWithTheirStyle) {
  struct Case {
    const char* item;
    QString program;
    int style;
  };
  const Case cases[] = {
      {"WindowsRecorder", launch::programs::SoundRecorder(), launch::vbNormalFocus},
      {"DiskMonitor", launch::programs::DiskMonitor(), launch::vbMinimizedFocus},
      {"SatelliteControlOptions", launch::programs::SatelliteOptions(), launch::vbNormalFocus},
      {"VerificationLog", launch::programs::Quendrel(), launch::vbNormalFocus},
      {"recordplayprop", launch::programs::ControlPanel(), launch::vbNormalFocus},
      {"Mixer", launch::programs::VolumeControl(), launch::vbMaximizedFocus},
      {"WindowsExplorer", launch::programs::Explorer(), launch::vbNormalFocus},
  };
  startSetUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    launcher.starts.clear();
    choose(c.item);
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].program, c.program);
    EXPECT_TRUE(launcher.starts[0].args.isEmpty());
    EXPECT_EQ(launcher.starts[0].windowStyle, c.style);
  }
  // Each choice starts a further log program.
  launcher.starts.clear();
  choose("VerificationLog");
  choose("VerificationLog");
  EXPECT_EQ(launcher.starts.size(), 2u);
  EXPECT_EQ(file(paths::EditSatDta()), "1\r\n");
}

TEST_F(ShellTest, AProgramThatCannotStartIsNamedAndTheProgramGoesOn) {
  startSetUp();
  launcher.fail(launch::programs::SatelliteOptions());
  dialogs().expectMsgBox(platform::vbOK);
  choose("SatelliteControlOptions");
  EXPECT_EQ(dialogs().transcript().back().text,
            "The program C:\\ZEDRA\\SATOPTS.EXE could not be started.\nnot installed");
  EXPECT_EQ(file(paths::EditSatDta()), "1\r\n");  // written before the start, also when it fails
}

TEST_F(ShellTest, DosProgramsAreTestedForFirst) {
  struct Case {
    const char* item;
    QString program;
    bool movesToZedra;
  };
  const Case cases[] = {
      {"Announcer", launch::programs::AnnouncerSchedule(), false},
      {"NetworkSwitch", launch::programs::NetworkSwitching(), true},
      {"DOSMenu", launch::programs::DosMenu(), true},
  };
  makeDrive('D');
  platform::fs::MkDir(paths::DataDir());
  startSetUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    launcher.starts.clear();
    platform::fs::ChDrive("D");
    platform::fs::ChDir("C:\\ZDDATA");

    dialogs().expectMsgBox(platform::vbOK);
    choose(c.item);
    const auto& box = dialogs().transcript().back();
    EXPECT_EQ(box.text, "DOS file not found. Please contact Zedra Systems to obtain DOS version.");
    EXPECT_EQ(box.style, platform::vbOKOnly);
    EXPECT_EQ(box.title, "Zedra");
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_EQ(platform::fs::currentDrive(), QChar('D'));
    EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZDDATA");

    put(c.program, "MZ");
    choose(c.item);
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].program, c.program);
    EXPECT_EQ(launcher.starts[0].windowStyle, launch::vbNormalFocus);
    EXPECT_EQ(platform::fs::currentDrive(), QChar(c.movesToZedra ? 'C' : 'D'));
    EXPECT_EQ(platform::fs::CurDir('C'), c.movesToZedra ? "C:\\ZEDRA" : "C:\\ZDDATA");
  }
}

TEST_F(ShellTest, ControlPanelKeysGoOnlyToTheStartedProgram3sLater) {
  startSetUp();
  clock.advance(2800);
  launcher.nextPid = 777;
  choose("recordplayprop");
  clock.advance(2999);
  EXPECT_TRUE(keys.sends.empty());
  clock.advance(1);
  ASSERT_EQ(keys.sends.size(), 2u);
  EXPECT_EQ(keys.sends[0].pid, 777);
  EXPECT_EQ(keys.sends[0].keys, "mu");
  EXPECT_EQ(keys.sends[1].pid, 777);
  EXPECT_EQ(keys.sends[1].keys, "{ENTER}");
  clock.advance(30000);  // once
  EXPECT_EQ(keys.sends.size(), 2u);

  // No control panel started: nothing is typed anywhere.
  keys.sends.clear();
  launcher.fail(launch::programs::ControlPanel());
  dialogs().expectMsgBox(platform::vbOK);
  choose("recordplayprop");
  clock.advance(3000);
  EXPECT_TRUE(keys.sends.empty());
}

TEST_F(ShellTest, AudioDriverReinstallRunsTheRegistrationAfterTheQuestion) {
  startSetUp();
  dialogs().expectMsgBox(platform::vbNo);
  choose("AudioDriver");
  EXPECT_TRUE(launcher.starts.empty());
  const auto& q = dialogs().transcript().back();
  EXPECT_EQ(q.title, "Reinstall Audio Driver? ");
  EXPECT_EQ(q.style, platform::vbYesNo + platform::vbQuestion);
  EXPECT_EQ(q.text,
            "This option re-installs the \nAudio Drivers for the recording screens\nand some playback functions.  "
            "Normally,\nthis is not necessary unless you are\n having trouble recording...\nDo you want to continue?");

  dialogs().expectMsgBox(platform::vbYes);
  dialogs().expectMsgBox(platform::vbOK);
  choose("AudioDriver");
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, launch::programs::Registration());
  EXPECT_EQ(launcher.starts[0].args, (QStringList{"MMTypesX.OCX", "MMWaveX.OCX"}));
  EXPECT_EQ(dialogs().transcript().back().text, "Now, please reboot your system to ensure changes have taken effect...");
  EXPECT_EQ(file(paths::RegOcxDta()), "1\r\n");  // untouched
  EXPECT_FALSE(forms::get<MMregOCX>().isLoaded());
}

}  // namespace
}  // namespace shelltest
