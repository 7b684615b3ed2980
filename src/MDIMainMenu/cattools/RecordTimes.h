#pragma once
// The time recorder "Time Record": records the announcement named in
// C:\ZEDRA\TIMERECORD.DTA into C:\ZDTIME through the recorder control and its two level
// meters, auditions the take, erases it, and returns to the chooser AutoTime.
//
// Every opening starts with no take. The take's full path is fixed when "&Start" begins
// it (TakePath): the audition and the erase use it even after another window has moved
// the current directory, and before the first "&Start" nothing is auditioned or erased.
// A name that is not one bare file name (a separator, a wildcard) is neither recorded
// nor erased.
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/audio/MediaPlayer.h"
#include "platform/audio/WaveLevel.h"
#include "platform/audio/WaveRecorder.h"
#include "platform/ui/Ui.h"

class RecordTimes : public ui::Form {
 public:
  RecordTimes();
  ~RecordTimes() override;

  ui::Label Label1{this};   // "Time File:"
  ui::TextBox Text2{this};  // the take name
  ui::Label Label4{this};   // hour:minute
  ui::Label Label13{this};  // "Seconds Recorded:"
  ui::TextBox Text1{this};  // seconds recorded so far
  ui::Label Label14{this};  // "L"
  ui::Label Label15{this};  // "R"
  ui::Label Label16{this};  // "Current Recording Setting:"
  ui::Label Label5{this};   // the recorder's format
  ui::TextBox Text6{this};  // status, several lines
  ui::Label PlayPos{this};  // audition position
  ui::PictureBox Picture1{this};
  ui::PictureBox OLE1{this};  // shortcut to the volume control

  ui::CommandButton RecordBtn{this};             // "&Start"
  ui::CommandButton StopBtn{this};               // "Stop"
  ui::CommandButton changesettingsButton{this};  // "&Settings"
  ui::CommandButton SaveSettingsButton{this};    // "S&ave Settings"
  ui::CommandButton Command1{this};              // "&Audition"
  ui::CommandButton CancelButton{this};          // "&Cancel/Erase"
  ui::CommandButton NowExit{this};               // "&Exit"

  ui::WindowTimer Timer1{this};  // audition position, 100 ms

  platform::audio::WaveRecorder WaveRecorder;
  platform::audio::MediaPlayer MMControl1;
  QPointer<platform::audio::WaveLevel> MMWaveLevelX1;
  QPointer<platform::audio::WaveLevel> MMWaveLevelX2;
  QPointer<platform::audio::MediaTransport> MMControl1Transport;

  // ---- State, from load to unload ----
  QString TakeName;  // line 1 of TIMERECORD.DTA
  QString TakePath;  // C:\ZDTIME\<TakeName> once "&Start" began a take; empty before

  // ---- Handlers ----
  void RecordBtn_Click();
  void StopBtn_Click();
  void Command1_Click();
  void changesettingsButton_Click();
  void SaveSettingsButton_Click();
  void CancelButton_Click();
  void NowExit_Click();
  void OLE1_Click();
  void Timer1_Timer();
  void WaveRecorder_OnStart();
  void WaveRecorder_OnData();
  void WaveRecorder_OnStop();
  void WaveRecorder_Fault(const QString& message);

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void enableAfterTake();
  void startFailed(const QString& message);
  void backToChooser();
};
