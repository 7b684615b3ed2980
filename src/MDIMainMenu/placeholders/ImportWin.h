#pragma once
// Stands in for the one-file importer until its subsystem is built: a window with the
// class's name and caption.
#include "platform/ui/Ui.h"

class ImportWin : public ui::Form {
 public:
  ImportWin();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
