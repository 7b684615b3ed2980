#include "MDIMainMenu/catalogue/RecordITLiner.h"

void RecordITLiner::build() {
  setCaption("Liner Record");
  setSize(6000, 2100);
}
