#pragma once
// Stands in for the time-announcement chooser until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class AutoTime : public ui::Form {
 public:
  AutoTime();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
