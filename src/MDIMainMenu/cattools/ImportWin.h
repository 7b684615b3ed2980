#pragma once
// "Import Recording": attaches an existing .WAV or .MP3 file to an existing catalogue
// record. The record is preset by an entry screen's hand-over (IMPORT.DAT) or chosen in the
// list of records; the chosen file is copied into the record's audio folder, measured, and
// the record's length rewritten.
#include <QString>

#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Ui.h"

class ImportWin : public ui::Form {
 public:
  ImportWin();

  ui::Label Label1{this};
  ui::FileListBox File1{this};
  ui::Label Label2{this};
  ui::DriveListBox Drive1{this};
  ui::Label Label3{this};
  ui::DirListBox Dir1{this};
  ui::Label Label4{this};
  ui::FileListBox File2{this};
  ui::CommandButton Command1{this};  // "&Import Now"
  ui::CommandButton Command3{this};  // "&Restart"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::TextBox Text1{this};
  ui::Label Label5{this};
  ui::ControlArray<ui::PictureBox> Picture1{this};
  platform::audio::MediaPlayer MMControl1;

  // Window state.
  QString PresetId;
  QString TargetDrive;
  QString ImportKindCode;
  QString TargetId;
  QString SourceName;
  QString NewLength;
  bool SetUpDone = false;

  void File1_DblClick();
  void File1_KeyPress(int& KeyAscii);
  void Drive1_Change();
  void Drive1_LostFocus();
  void Dir1_Change();
  void Dir1_Click();
  void Dir1_KeyUp(int& KeyCode, int Shift);
  void Dir1_LostFocus();
  void File2_Click();
  void File2_DblClick();
  void File2_KeyPress(int& KeyAscii);
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

 protected:
  void build() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  // The record list is there: a preset record is chosen in it.
  void recordsListed();
  void chooseRecord();
  void showSourceLists();
  void writeImPath();
  // "&Import Now", "&Quit" and "&Restart": the folder for the next opening, a failure logged,
  // never told.
  void rememberFolder();
  void openEntryScreen();
  // A failure that left the old audio in place: with its old record (`nothingChanged`), or
  // with the new length the record could not be given back.
  void importFailed(const platform::fs::FileError& e, bool nothingChanged);
  // The "Not Saved" box of a folder that refuses the mark or the record (`folderMeant` when
  // the failure names no path): nothing was imported, and the source lists are back.
  void notSaved(const platform::fs::FileError& e, const QString& folderMeant);
};
