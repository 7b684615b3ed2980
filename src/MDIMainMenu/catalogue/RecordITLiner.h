#pragma once
#include "MDIMainMenu/catalogue/RecorderScreen.h"

// The liner recorder screen; it returns to RecordLiner.
class RecordITLiner : public catalogue::RecorderScreen {
 public:
  RecordITLiner() : RecorderScreen(catalogue::RecorderKind::Liner) {}

 protected:
  void openEntryScreen() override;
};
