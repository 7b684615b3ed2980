#pragma once
// Stands in for the template editor until its subsystem is built: a window with the class's
// name and caption.
#include "platform/ui/Ui.h"

class BuildTemplate1 : public ui::Form {
 public:
  BuildTemplate1();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
