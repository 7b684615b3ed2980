#pragma once
// Stands in for the pick-list template chooser until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class PickPlayTemplate : public ui::Form {
 public:
  PickPlayTemplate();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
