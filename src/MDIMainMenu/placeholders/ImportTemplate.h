#pragma once
// Stands in for the template restore window until its subsystem is built: a window with the
// class's name and caption, and the controls the main menu sets before showing it.
#include "platform/ui/Ui.h"

class ImportTemplate : public ui::Form {
 public:
  ImportTemplate();
  ui::Label PlaceholderText{this};
  ui::FileListBox File1{this};
  ui::FileListBox File3{this};
  ui::Label Label1{this};
  ui::Label Label3{this};

 protected:
  void build() override;
};
