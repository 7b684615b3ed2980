#include "MDIMainMenu/placeholders/PickPlayTemplate.h"

PickPlayTemplate::PickPlayTemplate() : ui::Form(ui::FormKind::Normal) {}

void PickPlayTemplate::build() {
  setCaption("Pick-List Playback Mode");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "PickPlayTemplate: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
