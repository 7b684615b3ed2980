#pragma once
// Stands in for the satellite template copier until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class CopySatTemp : public ui::Form {
 public:
  CopySatTemp();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
