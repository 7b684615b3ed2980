#pragma once
// Second step of the set-up: the directory tree on drive C.
#include "platform/ui/Ui.h"

class InstallInfo : public ui::Form {
 public:
  ui::Label Label1{this};
  ui::ControlArray<ui::Label> Label2{this};  // the five folders
  ui::Label Label3{this};
  ui::CommandButton Command1{this};
  ui::CommandButton Command2{this};

  // Cancel ends the whole program only on the first-use path at start-up; from the menus
  // a player may be on air, so the window just closes.
  bool EndProgramOnCancel = false;

  void Command1_Click();
  void Command2_Click();

  static QStringList Folders();

 protected:
  void build() override;
  void Form_Load() override;
};
