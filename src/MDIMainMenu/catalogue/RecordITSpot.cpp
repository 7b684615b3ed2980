#include "MDIMainMenu/catalogue/RecordITSpot.h"

void RecordITSpot::build() {
  setCaption("Spot Record");
  setSize(6000, 2100);
}
