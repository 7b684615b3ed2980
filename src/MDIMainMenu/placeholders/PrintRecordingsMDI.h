#pragma once
// Stands in for the recordings report until its subsystem is built: a window with the
// class's name and caption.
#include "platform/ui/Ui.h"

class PrintRecordingsMDI : public ui::Form {
 public:
  PrintRecordingsMDI();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
