#pragma once
// Stands in for the random player until its subsystem is built: a window with the class's
// name and caption.
#include "platform/ui/Ui.h"

class RandomForm1 : public ui::Form {
 public:
  RandomForm1();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
