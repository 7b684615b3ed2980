#pragma once
// Stands in for the spot recorder screen until it is built: a window with the class's name
// and caption.
#include "platform/ui/Ui.h"

class RecordITSpot : public ui::Form {
 public:
  RecordITSpot();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
