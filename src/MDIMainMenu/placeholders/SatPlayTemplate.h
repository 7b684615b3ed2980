#pragma once
// Stands in for the satellite template chooser until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class SatPlayTemplate : public ui::Form {
 public:
  SatPlayTemplate();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
