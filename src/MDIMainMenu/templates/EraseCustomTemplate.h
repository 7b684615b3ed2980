#pragma once
// The custom template eraser: lists the custom templates of one family in C:\ZDTEMPLT and
// deletes the one chosen after a Yes/No question. An MDI child that "&Quit" only hides.
// ErasePickCustom ("*.TPP") and EraseSimSatCustom ("*.TPL") are its two configurations.
#include <QString>

#include "platform/ui/Ui.h"

class EraseCustomTemplate : public ui::Form {
 public:
  ui::Label Label1{this};
  ui::FileListBox File1{this};
  ui::TextBox Text1{this};
  ui::CommandButton Command1{this};  // "&Erase"
  ui::CommandButton Quit{this};      // "&Quit"

  // The template chosen for erasing (no path); empty until a file is clicked.
  QString EraseName;

  void File1_Click();
  void File1_DblClick();
  void File1_KeyPress(int& KeyAscii);
  void Command1_Click();
  void Quit_Click();

 protected:
  EraseCustomTemplate(const QString& caption, const QString& pattern);
  void build() override;
  void Form_Load() override;

 private:
  void askAndErase();
  // Template folder current, the list read again, "&Erase" disabled.
  void readList();
  QString caption_;
  QString pattern_;
};
