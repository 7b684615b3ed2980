#include "MDIMainMenu/catalogue/RecordIt.h"

void RecordIt::build() {
  setCaption("Music Record");
  setSize(6000, 2100);
}
