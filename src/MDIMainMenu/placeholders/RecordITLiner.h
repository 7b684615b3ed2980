#pragma once
// Stands in for the liner recorder screen until it is built: a window with the class's name
// and caption.
#include "platform/ui/Ui.h"

class RecordITLiner : public ui::Form {
 public:
  RecordITLiner();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
