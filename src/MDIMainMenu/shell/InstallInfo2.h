#pragma once
// Last step of the set-up: ZDWAVE on every further drive, then the set-up mark REGOCX.DTA.
#include "platform/ui/Ui.h"

class InstallInfo2 : public ui::Form {
 public:
  ui::Label Label1{this};
  ui::Label Label2{this};
  ui::CommandButton Command1{this};
  ui::CommandButton Command2{this};

  void Command1_Click();
  void Command2_Click();

 protected:
  void build() override;
  void Form_Load() override;
};
