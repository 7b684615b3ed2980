#pragma once
// Stands in for the random player's settings editor until its subsystem is built: a window
// with the class's name and caption.
#include "platform/ui/Ui.h"

class RandomSetup : public ui::Form {
 public:
  RandomSetup();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
