#include "MDIMainMenu/catalogue/RecordIt.h"

#include "MDIMainMenu/catalogue/RecordASong.h"

void RecordIt::openEntryScreen() {
  auto& entry = forms::get<RecordASong>();
  entry.load();
  entry.show();
}
