#pragma once
#include "MDIMainMenu/catalogue/EntryScreen.h"

// The entry screen for spots.
class RecordSpot : public catalogue::EntryScreen {
 public:
  RecordSpot() : EntryScreen(catalogue::spotKind()) {}

 protected:
  void openRecorder() override;
};
