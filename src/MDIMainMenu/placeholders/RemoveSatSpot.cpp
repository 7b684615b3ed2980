#include "MDIMainMenu/placeholders/RemoveSatSpot.h"

RemoveSatSpot::RemoveSatSpot() : ui::Form(ui::FormKind::MdiChild) {}

void RemoveSatSpot::build() {
  setCaption("Simple Sat  REMOVE SPOTS FROM TEMPLATE");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "RemoveSatSpot: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
