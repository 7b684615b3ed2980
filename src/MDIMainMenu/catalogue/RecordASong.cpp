#include "MDIMainMenu/catalogue/RecordASong.h"

#include "MDIMainMenu/catalogue/RecordIt.h"

void RecordASong::openRecorder() {
  auto& recorder = forms::get<RecordIt>();
  recorder.load();
  recorder.show();
}
