#pragma once
// Stands in for the satellite template printout until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class PrintSatTemplateMDI : public ui::Form {
 public:
  PrintSatTemplateMDI();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
