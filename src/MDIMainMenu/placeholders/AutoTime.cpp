#include "MDIMainMenu/placeholders/AutoTime.h"

AutoTime::AutoTime() : ui::Form(ui::FormKind::Normal) {}

void AutoTime::build() {
  setCaption("AutoTime Record");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "AutoTime: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
