#pragma once
// Stands in for the custom pick-list template eraser until its subsystem is built: a window
// with the class's name and caption.
#include "platform/ui/Ui.h"

class ErasePickCustom : public ui::Form {
 public:
  ErasePickCustom();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
