#include "MDIMainMenu/placeholders/RandomSetup.h"

RandomSetup::RandomSetup() : ui::Form(ui::FormKind::Normal) {}

void RandomSetup::build() {
  setCaption("Random Playback Setup");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "RandomSetup: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
