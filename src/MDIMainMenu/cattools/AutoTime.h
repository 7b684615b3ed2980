#pragma once
// The time-announcement chooser "AutoTime Record": the operator picks an hour and a
// minute (or an announcement already in C:\ZDTIME), and the window hands the name
// T<hh><mm>.WAV to the time recorder RecordTimes through C:\ZEDRA\TIMERECORD.DTA. It can
// also play an existing announcement.
//
// A name handed over must be nine characters and one bare file name (no separator, no
// wildcard): the recorder writes and erases exactly that file in C:\ZDTIME.
#include <QPointer>
#include <QString>

#include "platform/audio/MediaPlayer.h"
#include "platform/ui/Ui.h"

class AutoTime : public ui::Form {
 public:
  AutoTime();

  ui::Label Label1{this};  // "Hour:"
  ui::ListBox List1{this};  // 01 .. 12
  ui::Label Label2{this};  // "Min:"
  ui::ListBox List2{this};  // 00 .. 59
  ui::Label Label3{this};  // "Existing:"
  ui::FileListBox File1{this};  // c:\zdtime, t*.WAV
  ui::TextBox Text1{this};  // status line
  ui::Label Label4{this};  // "Recording Name = " + the chosen name
  ui::CommandButton Command1{this};  // "&Record"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::CommandButton Command3{this};  // "&Audition"
  ui::CommandButton Command4{this};  // "&Done"
  platform::audio::MediaPlayer MMControl1;

  // ---- State while loaded ----
  QString ChosenName;        // what "&Record" hands over
  bool AuditionOn = false;   // the next double click in File1 plays the file

  // ---- Handlers ----
  void List1_Click();
  void List2_Click();
  void File1_DblClick();
  void Command1_Click();  // "&Record"
  void Command2_Click();  // "&Quit"
  void Command3_Click();  // "&Audition"
  void Command4_Click();  // "&Done"

  // A name the recorder may write and erase: nine characters, one bare file name.
  static bool isTakeName(const QString& name);

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  // The load steps, run again by "&Done".
  void startChoosing();
  void showChosenName();
  void refreshFiles();

  QPointer<platform::audio::MediaTransport> MMControl1Transport_;  // the player's own buttons
};
