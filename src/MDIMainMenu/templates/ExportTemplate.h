#pragma once
// Template export: copies one template out of C:\ZDTEMPLT, byte for byte under its own name,
// to another drive or directory (a backup). An MDI child; the opener sets its caption and
// the patterns of File1 (custom) and File2 (day templates). Every operation ends by closing
// it, so each opening starts afresh.
#include <QString>

#include "platform/ui/Ui.h"

class ExportTemplate : public ui::Form {
 public:
  ExportTemplate();

  ui::Label Label1{this};  // "Custom Templates:"
  ui::FileListBox File1{this};
  ui::Label Label2{this};  // "Daily Templates:"
  ui::FileListBox File2{this};
  ui::Label Label5{this};  // "Destination Drive/Path:"
  ui::DriveListBox Drive1{this};
  ui::DirListBox Dir1{this};
  ui::Label Label3{this};  // "Files in Destination: "
  ui::FileListBox File3{this};
  ui::TextBox Text1{this};
  ui::Label Label4{this};  // banner
  ui::CommandButton Command1{this};  // "&Export Now"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::CommandButton Command3{this};  // "&Refresh"

  // The template chosen for export (no path); empty until a source list is double-clicked.
  QString ExportName;

  void File1_Click();
  void File2_Click();
  void File1_DblClick();
  void File2_DblClick();
  void File1_KeyPress(int& KeyAscii);
  void File2_KeyPress(int& KeyAscii);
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
  void choose(ui::FileListBox& list, const QString& instruction);
};
