#include "MDIMainMenu/catalogue/RecordLiner.h"

#include "MDIMainMenu/catalogue/RecordITLiner.h"

void RecordLiner::openRecorder() {
  auto& recorder = forms::get<RecordITLiner>();
  recorder.load();
  recorder.show();
}
