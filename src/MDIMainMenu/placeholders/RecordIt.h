#pragma once
// Stands in for the music recorder screen until it is built: a window with the class's name
// and caption.
#include "platform/ui/Ui.h"

class RecordIt : public ui::Form {
 public:
  RecordIt();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
