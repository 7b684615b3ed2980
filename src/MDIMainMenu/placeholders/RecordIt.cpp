#include "MDIMainMenu/placeholders/RecordIt.h"

RecordIt::RecordIt() : ui::Form(ui::FormKind::Normal) {}

void RecordIt::build() {
  setCaption("Music Record");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "RecordIt: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
