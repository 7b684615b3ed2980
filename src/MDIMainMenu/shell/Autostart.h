#pragma once
// The automatic-restart switch C:\ZEDRA\RESETON.DTA: whether the main window reopens
// the player that was running when the program last ended abnormally.
#include "platform/ui/Ui.h"

class Autostart : public ui::Form {
 public:
  ui::Frame Frame1{this};
  ui::OptionButton Option1{this};
  ui::OptionButton Option2{this};
  ui::TextBox Text1{this};
  ui::CommandButton Command1{this};

  void Command1_Click();

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void showEntryState();
};
