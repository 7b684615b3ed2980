#include "MDIMainMenu/placeholders/RecordITLiner.h"

RecordITLiner::RecordITLiner() : ui::Form(ui::FormKind::Normal) {}

void RecordITLiner::build() {
  setCaption("Liner Record");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "RecordITLiner: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
