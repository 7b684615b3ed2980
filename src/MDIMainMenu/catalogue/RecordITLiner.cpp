#include "MDIMainMenu/catalogue/RecordITLiner.h"

#include "MDIMainMenu/catalogue/RecordLiner.h"

void RecordITLiner::openEntryScreen() {
  auto& entry = forms::get<RecordLiner>();
  entry.load();
  entry.show();
}
