#pragma once
#include "MDIMainMenu/catalogue/RecorderScreen.h"

// The spot recorder screen; it returns to RecordSpot.
class RecordITSpot : public catalogue::RecorderScreen {
 public:
  RecordITSpot() : RecorderScreen(catalogue::RecorderKind::Spot) {}

 protected:
  void openEntryScreen() override;
};
