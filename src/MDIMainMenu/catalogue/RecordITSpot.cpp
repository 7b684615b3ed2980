#include "MDIMainMenu/catalogue/RecordITSpot.h"

#include "MDIMainMenu/catalogue/RecordSpot.h"

void RecordITSpot::openEntryScreen() {
  auto& entry = forms::get<RecordSpot>();
  entry.load();
  entry.show();
}
