#pragma once
// Stands in for the satellite template spot remover until its subsystem is built: a window
// with the class's name and caption.
#include "platform/ui/Ui.h"

class RemoveSatSpot : public ui::Form {
 public:
  RemoveSatSpot();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
