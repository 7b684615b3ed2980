#pragma once
// The main window of ZDMAIN: the MDI frame every other window opens from, and the
// default owner of the modeless windows. Its load is the program's start-up (station
// caption, restart of the player that was running, first-use set-up, splash); closing
// it ends the program at once, without any other window's close handling.
#include <QString>
#include <QStringList>

#include "platform/ui/Ui.h"

class QAction;

class MDIFormMainMenu : public ui::Form {
 public:
  MDIFormMainMenu();

  ui::WindowTimer Timer1{this};  // splash hand-over
  ui::WindowTimer Timer3{this};  // control-panel shortcut

  // The process the control-panel shortcut started (0: none), which its keys go to.
  qint64 ControlPanelPid = 0;

  // "&File"
  void Exit_Click();
  // "&Record"
  void Spots_Click();
  void Music_Click();
  void Liners_Click();
  void AutoTimeRecord_Click();
  void ImportFile_Click();
  void FastImporter_Click();
  void ArtistTitleEditor_Click();
  void WindowsRecorder_Click();
  void DiskMonitor_Click();
  // "Ra&ndom Playback"
  void RandomPlaybackMode_Click();
  void EditSpotPSAFile_Click();
  void SetRandomDefaults_Click();
  // "&On-Air Assist"
  void OnAirAssist_Click();
  // "&PickList Playback"
  void ImmediatePickList_Click();
  void RunTemplate_Click();
  void EditTemplate_Click();
  void PrintTemplateContents_Click();
  void BackupPickList_Click();
  void RestorePickList_Click();
  void EraseCustomPickList_Click();
  // "&Satellite Playback"
  void RunSatTemplate_Click();
  void EditSatTemplate_Click();
  void PrintSatTemplate_Click();
  void BackupSatTemplate_Click();
  void RestoreSatTemplate_Click();
  void CopySatTemplateData_Click();
  void SatRemoveSpots_Click();
  void EraseSatCustom_Click();
  void SatelliteControlOptions_Click();
  void Announcer_Click();
  void NetworkSwitch_Click();
  // "&Verification Log"
  void VerificationLog_Click();
  // "&Utilities"
  void recordplayprop_Click();
  void DOSMenu_Click();
  void EraseRecordings_Click();
  void PrintRecordings_Click();
  void AutoRestart_Click();
  void CustomInfo_Click();
  void AudioDriver_Click();
  void ViewErrorLog_Click();
  void Mixer_Click();
  void WindowsExplorer_Click();
  // "&Help"
  void UserManua_Click();
  void About_Click();
  void RecordingDrivers_Click();

  void Timer1_Timer();
  void Timer3_Timer();

  // The menu item (or submenu, or separator) of this control name while loaded.
  QAction* menuItem(const QString& name) const;

  // The close handling: RESETRND.DTA decides whether RESET.DTA is cleared. The caller
  // ends the program.
  // `recordCleared`: Exit has cleared RESET.DTA (or told why it could not) already.
  void CloseHandling(bool recordCleared = false);

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void buildMenu();
  // Rewrites a hand-over file; false (after a box naming it) when it cannot be written.
  bool writeHandOver(const QString& path, const QString& value);
  // Starts one of the maker's DOS-side programs after the test for it.
  void startDosProgram(const QString& program, bool fromZedraDir);
  void chooseTemplate(const QString& mode, const QString& pattern, const QString& extension, const QString& caption);
  void exportTemplate(const QString& caption, const QString& custom, const QString& days);
  void importTemplate(const QString& caption, const QString& patterns, const QString& family);
};
