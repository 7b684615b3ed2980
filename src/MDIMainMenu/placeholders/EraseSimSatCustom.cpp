#include "MDIMainMenu/placeholders/EraseSimSatCustom.h"

EraseSimSatCustom::EraseSimSatCustom() : ui::Form(ui::FormKind::MdiChild) {}

void EraseSimSatCustom::build() {
  setCaption("Template ERASE Utility (Simple-Sat)");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "EraseSimSatCustom: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
