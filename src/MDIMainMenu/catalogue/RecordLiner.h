#pragma once
#include "MDIMainMenu/catalogue/EntryScreen.h"

// The entry screen for liners, legal IDs and type 2 liners.
class RecordLiner : public catalogue::EntryScreen {
 public:
  RecordLiner() : EntryScreen(catalogue::linerKind()) {}

 protected:
  void openRecorder() override;
};
