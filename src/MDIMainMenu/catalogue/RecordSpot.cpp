#include "MDIMainMenu/catalogue/RecordSpot.h"

#include "MDIMainMenu/catalogue/RecordITSpot.h"

void RecordSpot::openRecorder() {
  auto& recorder = forms::get<RecordITSpot>();
  recorder.load();
  recorder.show();
}
