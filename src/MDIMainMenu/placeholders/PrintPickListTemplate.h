#pragma once
// Stands in for the pick-list template printout until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class PrintPickListTemplate : public ui::Form {
 public:
  PrintPickListTemplate();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
