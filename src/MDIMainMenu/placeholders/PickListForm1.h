#pragma once
// Stands in for the pick-list player until its subsystem is built: a window with the
// class's name and caption.
#include "platform/ui/Ui.h"

class PickListForm1 : public ui::Form {
 public:
  PickListForm1();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
