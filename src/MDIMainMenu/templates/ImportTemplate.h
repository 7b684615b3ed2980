#pragma once
// Template import: copies one template from any drive or directory into C:\ZDTEMPLT, byte
// for byte under its own name (a restore). An MDI child; the opener sets its caption, the
// patterns of File1 (installed) and File3 (source) and the texts of Label1 and Label3.
// Every operation ends by closing it, so each opening starts afresh.
#include <QString>

#include "platform/ui/Ui.h"

class ImportTemplate : public ui::Form {
 public:
  ImportTemplate();

  ui::Label Label1{this};  // "... Templates in use:"
  ui::FileListBox File1{this};
  ui::Label Label2{this};  // "Import From:"
  ui::Label Label5{this};  // "Source Drive/Path:"
  ui::DriveListBox Drive1{this};
  ui::DirListBox Dir1{this};
  ui::Label Label3{this};  // "... Files in Source:"
  ui::FileListBox File3{this};
  ui::Label Label7{this};  // "Import To: C:\ZDTEMPLT"
  ui::TextBox Text1{this};
  ui::Label Label4{this};  // banner
  ui::CommandButton Command1{this};  // "&Import Now"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::CommandButton Command3{this};  // "&Refresh"

  // The template chosen in File3 (no path).
  QString ImportName;

  void File3_Click();
  void File3_DblClick();
  void File3_KeyPress(int& KeyAscii);
  void Dir1_Change();
  void Drive1_Change();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void pointInstalledList();
  void choose();
};
