#pragma once
// First step of the set-up: the audio controls' registration, then the directory tree.
#include "platform/ui/Ui.h"

class MMregOCX : public ui::Form {
 public:
  ui::Label Label1{this};
  ui::CommandButton Command1{this};

  // Set by the opener: true when the chain runs as the first-use set-up at start-up,
  // where cancelling the installation ends the program.
  bool FirstUse = false;

  void Command1_Click();

  // Runs the registration program (also "A&udio Driver Re-install").
  static void RegisterControls();

 protected:
  void build() override;
  void Form_Load() override;
};
