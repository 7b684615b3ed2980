#pragma once
#include "MDIMainMenu/catalogue/RecorderScreen.h"

// The music recorder screen; it returns to RecordASong.
class RecordIt : public catalogue::RecorderScreen {
 public:
  RecordIt() : RecorderScreen(catalogue::RecorderKind::Music) {}

 protected:
  void openEntryScreen() override;
};
