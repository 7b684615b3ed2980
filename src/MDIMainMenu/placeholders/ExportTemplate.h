#pragma once
// Stands in for the template backup window until its subsystem is built: a window with the
// class's name and caption, and the controls the main menu sets before showing it.
#include "platform/ui/Ui.h"

class ExportTemplate : public ui::Form {
 public:
  ExportTemplate();
  ui::Label PlaceholderText{this};
  ui::FileListBox File1{this};
  ui::FileListBox File2{this};

 protected:
  void build() override;
};
