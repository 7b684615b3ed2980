#include "MDIMainMenu/placeholders/PickListForm1.h"

PickListForm1::PickListForm1() : ui::Form(ui::FormKind::Normal) {}

void PickListForm1::build() {
  setCaption("Pick-List Playback Mode [V.4X]");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "PickListForm1: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
