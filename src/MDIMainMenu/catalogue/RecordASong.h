#pragma once
#include "MDIMainMenu/catalogue/EntryScreen.h"

// The entry screen for music.
class RecordASong : public catalogue::EntryScreen {
 public:
  RecordASong() : EntryScreen(catalogue::musicKind()) {}

 protected:
  void openRecorder() override;
};
