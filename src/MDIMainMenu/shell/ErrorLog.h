#pragma once
// View or clear the players' error log C:\ZEDRA\ZDERROR.LOG.
#include "platform/ui/Ui.h"

class ErrorLog : public ui::Form {
 public:
  ui::Label Label1{this};
  ui::CommandButton Command1{this};
  ui::CommandButton Command2{this};
  ui::CommandButton Command3{this};

  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

 protected:
  void build() override;
  void Form_Load() override;
};
