#pragma once
// Stands in for the erase utility until its subsystem is built: a window with the class's
// name and caption.
#include "platform/ui/Ui.h"

class EraseUtility : public ui::Form {
 public:
  EraseUtility();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
