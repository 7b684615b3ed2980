#include "MDIMainMenu/placeholders/EraseUtility.h"

EraseUtility::EraseUtility() : ui::Form(ui::FormKind::Normal) {}

void EraseUtility::build() {
  setCaption("ERASE Recordings");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "EraseUtility: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
