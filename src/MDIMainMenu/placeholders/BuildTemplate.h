#pragma once
// Stands in for the template chooser until its subsystem is built: a window with the
// class's name and caption, and the controls the main menu sets before showing it.
#include "platform/ui/Ui.h"

class BuildTemplate : public ui::Form {
 public:
  BuildTemplate();
  ui::Label PlaceholderText{this};
  ui::FileListBox File1{this};
  ui::ListBox List1{this};

 protected:
  void build() override;
};
