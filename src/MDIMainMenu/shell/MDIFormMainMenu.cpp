#include "MDIMainMenu/shell/MDIFormMainMenu.h"

#include "MDIMainMenu/cattools/CopyAndMeasure.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <vector>

#include "MDIMainMenu/cattools/ArtistTitle.h"
#include "MDIMainMenu/cattools/AutoTime.h"
#include "MDIMainMenu/cattools/CopyAndMeasure.h"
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
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/players/RunEnd.h"
#include "MDIMainMenu/picklist/PickPlayTemplate.h"
#include "MDIMainMenu/templates/PrintPickListTemplate.h"
#include "MDIMainMenu/utilities/PrintRecordingsMDI.h"
#include "MDIMainMenu/templates/PrintSatTemplateMDI.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/random/RandomSetup.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "MDIMainMenu/templates/RemoveSatSpot.h"
#include "MDIMainMenu/picklist/SatPlayTemplate.h"
#include "MDIMainMenu/shell/Autostart.h"
#include "MDIMainMenu/shell/CustomInformation.h"
#include "MDIMainMenu/shell/ErrorLog.h"
#include "MDIMainMenu/shell/MMregOCX.h"
#include "MDIMainMenu/shell/Version.h"
#include "MDIMainMenu/shell/ZDHelp.h"
#include "MDIMainMenu/shell/frmAbout.h"
#include "MDIMainMenu/shell/frmSplash.h"
#include "platform/audio/WaveRecorder.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

namespace fs = platform::fs;
namespace launch = platform::launch;
namespace paths = records::paths;
using platform::dialogs;

namespace {

// First values of a settings file; a missing file or line leaves them empty.
QStringList readSettings(const QString& path, int n) {
  QStringList v;
  try {
    records::readValues(path, n, v);
  } catch (const fs::FileError&) {
  }
  while (v.size() < n) v << QString();
  return v;
}

template <class F>
void passOver(F step) {
  try {
    step();
  } catch (const fs::FileError&) {
  }
}

// Ends the program from a close of the main window: before the window layer unloads
// the MDI children, so that no other window's close handling runs.
class CloseFilter : public QObject {
 public:
  CloseFilter(MDIFormMainMenu* form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    e->accept();
    ui::runHandler([this] {
      form_->CloseHandling();
      platform::endProgram();
    });
    return true;
  }

 private:
  MDIFormMainMenu* form_;
};

struct Item {
  QString caption;
  QString name;
  std::function<void()> click;  // empty for a submenu or a separator
  std::vector<Item> children;
  bool separator = false;
};

Item command(const QString& caption, const QString& name, std::function<void()> click) {
  return Item{caption, name, std::move(click), {}, false};
}
Item submenu(const QString& caption, const QString& name, std::vector<Item> children) {
  return Item{caption, name, {}, std::move(children), false};
}
Item separator(const QString& name) { return Item{QString(), name, {}, {}, true}; }

void addItems(QWidget* menu, const std::vector<Item>& items) {
  auto* bar = qobject_cast<QMenuBar*>(menu);
  auto* pop = qobject_cast<QMenu*>(menu);
  for (const Item& it : items) {
    QAction* a = nullptr;
    if (it.separator) {
      a = pop->addSeparator();
    } else if (!it.children.empty()) {
      QMenu* m = bar ? bar->addMenu(it.caption) : pop->addMenu(it.caption);
      m->setObjectName(it.name);
      a = m->menuAction();
      addItems(m, it.children);
    } else {
      a = bar ? bar->addAction(it.caption) : pop->addAction(it.caption);
      QObject::connect(a, &QAction::triggered, a, ui::handler(it.click));
    }
    a->setObjectName(it.name);
  }
}

const QString kDosNotFound = QStringLiteral("DOS file not found. Please contact Zedra Systems to obtain DOS version.");

}  // namespace

MDIFormMainMenu::MDIFormMainMenu() : ui::Form(ui::FormKind::MdiFrame) {}

void MDIFormMainMenu::build() {
  setCaption(shell::captionPrefix());
  setSize(12000, 9000);
  Timer1.create(0, true);
  Timer3.create(0, true);
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Timer3.onTimer = [this] { Timer3_Timer(); };
  buildMenu();
}

void MDIFormMainMenu::buildMenu() {
  auto on = [this](void (MDIFormMainMenu::*f)()) { return [this, f] { (this->*f)(); }; };
  using M = MDIFormMainMenu;
  const std::vector<Item> tree = {
      submenu("&File", "file", {command("E&xit", "Exit", on(&M::Exit_Click))}),
      submenu("&Record", "RecordMenu",
              {command("&Spots", "Spots", on(&M::Spots_Click)),
               command("&Music", "Music", on(&M::Music_Click)),
               command("&Liners", "Liners", on(&M::Liners_Click)),
               command("&Auto-Time", "AutoTimeRecord", on(&M::AutoTimeRecord_Click)),
               command("&Import File", "ImportFile", on(&M::ImportFile_Click)),
               command("&Fast Importer (Music)", "FastImporter", on(&M::FastImporter_Click)),
               command("&Artist/Title Editor (Music)", "ArtistTitleEditor", on(&M::ArtistTitleEditor_Click)),
               command("&Windows(tm) Recorder", "WindowsRecorder", on(&M::WindowsRecorder_Click)),
               command("&Disk Monitor", "DiskMonitor", on(&M::DiskMonitor_Click))}),
      submenu("Ra&ndom Playback", "RandomPlayback",
              {command("&Random Playback Mode", "RandomPlaybackMode", on(&M::RandomPlaybackMode_Click)),
               command("&Edit Spot/PSA Rotation File", "EditSpotPSAFile", on(&M::EditSpotPSAFile_Click)),
               command("&Set Random Playback Defaults", "SetRandomDefaults", on(&M::SetRandomDefaults_Click))}),
      command("&On-Air Assist", "OnAirAssist", on(&M::OnAirAssist_Click)),
      submenu("&PickList Playback", "PickListPlayback",
              {command("&Immediate Playback", "ImmediatePickList", on(&M::ImmediatePickList_Click)),
               command("&Run Template", "RunTemplate", on(&M::RunTemplate_Click)),
               submenu("&Work With Templates", "WorkwithTemplates",
                       {command("&Edit Template", "EditTemplate", on(&M::EditTemplate_Click)),
                        command("&Print Template Contents", "PrintTemplateContents",
                                on(&M::PrintTemplateContents_Click)),
                        command("&Backup Template (Export)", "BackupPickList", on(&M::BackupPickList_Click)),
                        command("&Restore Template (Import)", "RestorePickList", on(&M::RestorePickList_Click)),
                        command("E&rase Custom Template", "EraseCustomPickList",
                                on(&M::EraseCustomPickList_Click))})}),
      submenu("&Satellite Playback", "SatellitePlayback",
              {command("&Run Template", "RunSatTemplate", on(&M::RunSatTemplate_Click)),
               submenu("&Work With Templates", "WorkWithSatTemplates",
                       {command("&Edit Template", "EditSatTemplate", on(&M::EditSatTemplate_Click)),
                        command("&Print Template Contents", "PrintSatTemplate", on(&M::PrintSatTemplate_Click)),
                        command("&Backup Template (Export)", "BackupSatTemplate", on(&M::BackupSatTemplate_Click)),
                        command("&Restore Template (Import)", "RestoreSatTemplate",
                                on(&M::RestoreSatTemplate_Click)),
                        command("&Copy Template Data", "CopySatTemplateData", on(&M::CopySatTemplateData_Click)),
                        command("Remove &Spots from Template", "SatRemoveSpots", on(&M::SatRemoveSpots_Click)),
                        command("E&rase Custom Template", "EraseSatCustom", on(&M::EraseSatCustom_Click)),
                        submenu("&DOS Satellite Controls", "DOSsat",
                                {command("&Satellite Options Menu (DOS)", "SatelliteControlOptions",
                                         on(&M::SatelliteControlOptions_Click)),
                                 command("&Adjust Announcer Schedule (DOS)", "Announcer", on(&M::Announcer_Click)),
                                 command("&Network Switching (DOS)", "NetworkSwitch",
                                         on(&M::NetworkSwitch_Click))})})}),
      command("&Verification Log", "VerificationLog", on(&M::VerificationLog_Click)),
      submenu("&Utilities", "Utilities",
              {command("&Recording/Playback Properties", "recordplayprop", on(&M::recordplayprop_Click)),
               command("&DOS Menu", "DOSMenu", on(&M::DOSMenu_Click)),
               command("&Erase Recordings", "EraseRecordings", on(&M::EraseRecordings_Click)),
               command("&Print Recordings", "PrintRecordings", on(&M::PrintRecordings_Click)),
               command("&Auto-Restart", "AutoRestart", on(&M::AutoRestart_Click)),
               command("Custom &Info. Entry", "CustomInfo", on(&M::CustomInfo_Click)),
               command("A&udio Driver Re-install", "AudioDriver", on(&M::AudioDriver_Click)),
               command("&View/Clear Error Log", "ViewErrorLog", on(&M::ViewErrorLog_Click)),
               command("Windows(tm) &Mixer", "Mixer", on(&M::Mixer_Click)),
               command("Windows(tm) &Explorer", "WindowsExplorer", on(&M::WindowsExplorer_Click))}),
      submenu("&Help", "Help",
              {command("&User Manual", "UserManua", on(&M::UserManua_Click)), separator("menubar1"),
               command("&About Zedra", "About", on(&M::About_Click)), separator("menubar3"),
               command("&Prepare This P.C. for Use", "RecordingDrivers", on(&M::RecordingDrivers_Click))}),
  };
  addItems(mainWindow()->menuBar(), tree);
}

QAction* MDIFormMainMenu::menuItem(const QString& name) const {
  QMainWindow* mw = mainWindow();
  if (!mw) return nullptr;
  for (QAction* a : mw->menuBar()->findChildren<QAction*>())
    if (a->objectName() == name) return a;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Start-up, splash hand-over, exit and close

void MDIFormMainMenu::Form_Load() {
  widget()->installEventFilter(new CloseFilter(this, widget()));
  // A crash or power cut during an append may have left a log ending in part of a record.
  records::cutTornLogTails();
  // A one-file import a crash cut short: the record gets the length of the audio it has.
  const std::optional<QString> importNotRepaired = cattools::repairInterruptedImport();
  // Takes a crash cut short: the audio each would have replaced is whole. Drive C's audio and
  // time-announcement folders now; an item on another drive at its next opening in a recorder.
  for (const QString& folder : {QStringLiteral("C:") + paths::WaveFolder(), paths::TimeDir()})
    passOver([&] { platform::audio::WaveRecorder::removeLeftoverTakes(folder); });

  setCaption(shell::captionPrefix() + readSettings(paths::CustomDta(), 1).at(0));

  // The player that was running when the program last ended resumes by itself once its
  // window is open. Exact comparisons: "random" opens nothing.
  if (records::autoRestartEnabled()) {
    const records::RestartRecord restart = records::currentRestartRecord();
    if (restart.isRandomRun()) forms::get<RandomForm1>().show(*this);
    if (restart.isPickListRun()) forms::get<PickListForm1>().show(*this);
  }
  // Told once a resumed run is on air again: the box holds nothing up.
  if (importNotRepaired)
    dialogs().MsgBox(*importNotRepaired, platform::vbOKOnly + platform::vbExclamation,
                     QStringLiteral("Import Not Repaired"));

  bool setUpDone = false;
  passOver([&] { setUpDone = !fs::dir(paths::RegOcxDta()).isEmpty(); });
  if (!setUpDone) {
    const int answer = dialogs().MsgBox(
        "Welcome to The Zedra.  Your software\nhas detected that this is a new install. \n"
        "Press OK to prepare your system.",
        platform::vbOKCancel + platform::vbInformation, "Getting Ready for First Use");
    if (answer == platform::vbOK) {
      passOver([] { fs::ChDrive("C"); });
      passOver([] { fs::ChDir(paths::ZedraDir()); });  // not there yet on a new machine
      auto& reg = forms::get<MMregOCX>();
      reg.FirstUse = true;
      reg.showModal(*this);
    }
    return;
  }
  Timer1.setInterval(2800);
  hide();
  forms::get<frmSplash>().showFree();
}

void MDIFormMainMenu::Timer1_Timer() {
  auto& splash = forms::get<frmSplash>();
  if (splash.isLoaded()) splash.setVisible(false);  // one closed by a key stays closed
  setVisible(true);
  Timer1.setEnabled(false);
}

void MDIFormMainMenu::Exit_Click() {
  if (dialogs().MsgBox("Are you sure you want to exit?", platform::vbOKCancel + platform::vbQuestion, "Zedra") !=
      platform::vbOK)
    return;
  // No player airs or logs from here on, the box below standing or not.
  players::AirHold held;
  // A record that cannot be cleared would bring the run back at the next start: told, with a
  // retry, before the program ends.
  players::endRun('Z', {players::clearedRestartRecord()});
  CloseHandling(true);
  platform::endProgram();
}

void MDIFormMainMenu::CloseHandling(bool recordCleared) {
  // The program ends: no player airs or logs from here on, the box below standing or not.
  players::AirHold held;
  const QString keep = records::readSwitch(records::PlayerSwitch::KeepRestartFlag).value_or(QString());
  if (keep != "1") {
    if (!recordCleared) players::endRun('Z', {players::clearedRestartRecord()});
  } else {
    passOver([] { records::writeSwitch(records::PlayerSwitch::KeepRestartFlag, "0"); });
  }
}

void MDIFormMainMenu::Form_Unload(int& /*Cancel*/) {
  CloseHandling();
  platform::endProgram();
}

// ---------------------------------------------------------------------------------------
// Menu items

bool MDIFormMainMenu::writeHandOver(const QString& path, const QString& value) {
  try {
    records::writeValues(path, {records::Value(value)});
    return true;
  } catch (const fs::FileError& e) {
    // Its folder missing means drive C was never prepared (a set-up cancelled half-way).
    const QString hint = e.number() == 76 ? QStringLiteral("\nRun the set-up first: Help > Prepare This P.C. for Use.")
                                          : QString();
    dialogs().MsgBox("The file " + path + " could not be written (error " + QString::number(e.number()) + ": " +
                         fs::errorText(e.number()) + ")." + hint,
                     platform::vbOKOnly + platform::vbExclamation, QString());
    return false;
  }
}

void MDIFormMainMenu::Spots_Click() { forms::get<RecordSpot>().show(*this); }
void MDIFormMainMenu::Music_Click() { forms::get<RecordASong>().show(*this); }
void MDIFormMainMenu::Liners_Click() { forms::get<RecordLiner>().show(*this); }
void MDIFormMainMenu::AutoTimeRecord_Click() { forms::get<AutoTime>().show(*this); }

void MDIFormMainMenu::ImportFile_Click() {
  passOver([] { fs::Kill(paths::ImportDat()); });
  forms::get<ImportWin>().show(*this);
}

void MDIFormMainMenu::FastImporter_Click() { forms::get<ImportWinAuto>().showFree(); }
void MDIFormMainMenu::ArtistTitleEditor_Click() { forms::get<ArtistTitle>().load(); }

void MDIFormMainMenu::WindowsRecorder_Click() {
  launch::Shell(launch::programs::SoundRecorder(), {}, launch::vbNormalFocus);
}

void MDIFormMainMenu::DiskMonitor_Click() {
  launch::Shell(launch::programs::DiskMonitor(), {}, launch::vbMinimizedFocus);
}

void MDIFormMainMenu::RandomPlaybackMode_Click() {
  passOver([] { fs::ChDrive("C"); });
  passOver([] { fs::ChDir(paths::DataDir()); });
  forms::get<RandomForm1>().show(*this);
}

void MDIFormMainMenu::EditSpotPSAFile_Click() {
  if (!writeHandOver(paths::PikModeDta(), "3")) return;
  if (!writeHandOver(paths::PikNameDta(), paths::RotatWinName())) return;
  forms::get<BuildTemplate1>().show(*this);
}

void MDIFormMainMenu::SetRandomDefaults_Click() { forms::get<RandomSetup>().show(*this); }

void MDIFormMainMenu::OnAirAssist_Click() {
  if (!writeHandOver(paths::PikModeDta(), "4")) return;
  forms::get<BuildTemplate1>().show(*this);
}

void MDIFormMainMenu::ImmediatePickList_Click() {
  if (!writeHandOver(paths::PikModeDta(), "1")) return;
  forms::get<BuildTemplate1>().show(*this);
}

void MDIFormMainMenu::RunTemplate_Click() { forms::get<PickPlayTemplate>().show(*this); }

void MDIFormMainMenu::chooseTemplate(const QString& mode, const QString& pattern, const QString& extension,
                                     const QString& caption) {
  if (!writeHandOver(paths::PikModeDta(), mode)) return;
  auto& chooser = forms::get<BuildTemplate>();
  // The chooser keeps the caption it was last given: set it for both kinds.
  chooser.setCaption(caption);
  chooser.File1.setPattern(pattern);
  chooser.List1.Clear();
  for (const QString& day : paths::dayTemplateNames(extension)) chooser.List1.AddItem(day);
  chooser.showFree();
}

void MDIFormMainMenu::EditTemplate_Click() {
  chooseTemplate("0", "*.TPP", ".TPT", "Select Template (Pick-List)");
}

void MDIFormMainMenu::EditSatTemplate_Click() {
  chooseTemplate("2", "*.TPL", ".TPD", "Select Template (Satellite/Random)");
}

void MDIFormMainMenu::PrintTemplateContents_Click() { forms::get<PrintPickListTemplate>().show(*this); }
void MDIFormMainMenu::PrintSatTemplate_Click() { forms::get<PrintSatTemplateMDI>().show(*this); }

void MDIFormMainMenu::exportTemplate(const QString& caption, const QString& custom, const QString& days) {
  auto& w = forms::get<ExportTemplate>();
  w.setCaption(caption);
  w.File1.setPattern(custom);
  w.File2.setPattern(days);
  w.load();
  w.show();
}

void MDIFormMainMenu::BackupPickList_Click() { exportTemplate("Zedra Export Template (Pick-List)", "*.TPP", "*.TPT"); }
void MDIFormMainMenu::BackupSatTemplate_Click() {
  exportTemplate("Zedra Export Template (Simple-Sat)", "*.TPL", "*.TPD");
}

void MDIFormMainMenu::importTemplate(const QString& caption, const QString& patterns, const QString& family) {
  auto& w = forms::get<ImportTemplate>();
  w.setCaption(caption);
  w.File1.setPattern(patterns);
  w.File3.setPattern(patterns);
  w.Label3.setCaption(family + " Files in Source:");
  w.Label1.setCaption(family + " Templates in use:");
  w.load();
  w.show();
}

void MDIFormMainMenu::RestorePickList_Click() {
  importTemplate("Zedra Import Template (Pick-List)", "*.TPT;*.TPP", "Pick-List");
}
void MDIFormMainMenu::RestoreSatTemplate_Click() {
  importTemplate("Zedra Import Template (Simple-Sat)", "*.TPL;*.TPD", "Simple-Sat");
}

void MDIFormMainMenu::EraseCustomPickList_Click() { forms::get<ErasePickCustom>().show(); }
void MDIFormMainMenu::EraseSatCustom_Click() { forms::get<EraseSimSatCustom>().show(); }
void MDIFormMainMenu::RunSatTemplate_Click() { forms::get<SatPlayTemplate>().show(); }

void MDIFormMainMenu::CopySatTemplateData_Click() {
  passOver([] { fs::ChDir(paths::TemplateDir()); });  // the drive stays as it is
  auto& w = forms::get<CopySatTemp>();
  w.load();
  w.show();
}

void MDIFormMainMenu::SatRemoveSpots_Click() {
  passOver([] { fs::ChDir(paths::TemplateDir()); });
  forms::get<RemoveSatSpot>().show();
}

void MDIFormMainMenu::SatelliteControlOptions_Click() {
  passOver([] { fs::ChDrive("C"); });
  passOver([] { fs::ChDir(paths::ZedraDir()); });
  // Nothing in this system reads it; the outside program is started whether it was written or not.
  passOver([] { records::writeValues(paths::EditSatDta(), {records::Value::bare("1")}); });
  launch::Shell(launch::programs::SatelliteOptions(), {}, launch::vbNormalFocus);
}

void MDIFormMainMenu::startDosProgram(const QString& program, bool fromZedraDir) {
  bool found = false;
  passOver([&] { found = !fs::dir(program).isEmpty(); });
  if (!found) {
    dialogs().MsgBox(kDosNotFound, platform::vbOKOnly, QString());
    return;
  }
  if (fromZedraDir) {
    passOver([] { fs::ChDrive("C"); });
    passOver([] { fs::ChDir(paths::ZedraDir()); });
  }
  launch::Shell(program, {}, launch::vbNormalFocus);
}

void MDIFormMainMenu::Announcer_Click() { startDosProgram(launch::programs::AnnouncerSchedule(), false); }
void MDIFormMainMenu::NetworkSwitch_Click() { startDosProgram(launch::programs::NetworkSwitching(), true); }
void MDIFormMainMenu::DOSMenu_Click() { startDosProgram(launch::programs::DosMenu(), true); }

void MDIFormMainMenu::VerificationLog_Click() { launch::Shell(launch::programs::Quendrel(), {}, launch::vbNormalFocus); }

void MDIFormMainMenu::recordplayprop_Click() {
  const launch::Started s = launch::Shell(launch::programs::ControlPanel(), {}, launch::vbNormalFocus);
  ControlPanelPid = s.ok ? s.pid : 0;
  Timer3.setEnabled(true);
  Timer3.setInterval(3000);
}

void MDIFormMainMenu::Timer3_Timer() {
  Timer3.setEnabled(false);
  // Only into the program just started: the active window may be our own player.
  if (ControlPanelPid > 0 && launch::keySender().sendKeys(ControlPanelPid, "mu"))
    launch::keySender().sendKeys(ControlPanelPid, "{ENTER}");
  ControlPanelPid = 0;
}

void MDIFormMainMenu::EraseRecordings_Click() { forms::get<EraseUtility>().show(*this); }
void MDIFormMainMenu::PrintRecordings_Click() { forms::get<PrintRecordingsMDI>().show(*this); }
void MDIFormMainMenu::AutoRestart_Click() { forms::get<Autostart>().show(*this); }
void MDIFormMainMenu::CustomInfo_Click() { forms::get<CustomInformation>().showFree(); }

void MDIFormMainMenu::AudioDriver_Click() {
  if (dialogs().MsgBox("This option re-installs the \nAudio Drivers for the recording screens\n"
                       "and some playback functions.  Normally,\nthis is not necessary unless you are\n"
                       " having trouble recording...\nDo you want to continue?",
                       platform::vbYesNo + platform::vbQuestion, "Reinstall Audio Driver? ") != platform::vbYes)
    return;
  MMregOCX::RegisterControls();
  dialogs().MsgBox("Now, please reboot your system to ensure changes have taken effect...", platform::vbOKOnly,
                   QString());
}

void MDIFormMainMenu::ViewErrorLog_Click() { forms::get<ErrorLog>().show(*this); }

void MDIFormMainMenu::Mixer_Click() {
  launch::Shell(launch::programs::VolumeControl(), {}, launch::vbMaximizedFocus);
}

void MDIFormMainMenu::WindowsExplorer_Click() {
  launch::Shell(launch::programs::Explorer(), {}, launch::vbNormalFocus);
}

void MDIFormMainMenu::UserManua_Click() { forms::get<ZDHelp>().show(*this); }
void MDIFormMainMenu::About_Click() { forms::get<frmAbout>().showModal(*this); }

void MDIFormMainMenu::RecordingDrivers_Click() {
  auto& reg = forms::get<MMregOCX>();
  reg.FirstUse = false;
  reg.showFree();
}
