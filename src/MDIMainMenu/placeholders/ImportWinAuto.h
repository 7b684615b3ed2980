#pragma once
// Stands in for the fast music importer until its subsystem is built: a window with the
// class's name and caption.
#include "platform/ui/Ui.h"

class ImportWinAuto : public ui::Form {
 public:
  ImportWinAuto();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
