#pragma once
// Stands in for the custom satellite template eraser until its subsystem is built: a window
// with the class's name and caption.
#include "platform/ui/Ui.h"

class EraseSimSatCustom : public ui::Form {
 public:
  EraseSimSatCustom();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
