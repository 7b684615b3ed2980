#pragma once
#include "platform/ui/Ui.h"

// The main window of ZDMAIN: the MDI frame every other window opens from, and the
// default owner of the modeless windows.
class MDIFormMainMenu : public ui::Form {
 public:
  MDIFormMainMenu();

 protected:
  void build() override;
};
