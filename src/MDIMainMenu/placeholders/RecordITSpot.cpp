#include "MDIMainMenu/placeholders/RecordITSpot.h"

RecordITSpot::RecordITSpot() : ui::Form(ui::FormKind::Normal) {}

void RecordITSpot::build() {
  setCaption("Spot Record");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "RecordITSpot: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
