#pragma once
// The station text C:\ZEDRA\CUSTOM.DTA shown behind "Zedra 4   " in the main caption.
#include "platform/ui/Ui.h"

class CustomInformation : public ui::Form {
 public:
  ui::Label Labrl1{this};
  ui::TextBox Text1{this};
  ui::CommandButton Command1{this};
  ui::CommandButton Command2{this};

  void Command1_Click();
  void Command2_Click();
  void Text1_KeyPress(int& KeyAscii);

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;
};
