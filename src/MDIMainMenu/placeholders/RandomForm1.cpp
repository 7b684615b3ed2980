#include "MDIMainMenu/placeholders/RandomForm1.h"

RandomForm1::RandomForm1() : ui::Form(ui::FormKind::Normal) {}

void RandomForm1::build() {
  setCaption("Random Playback Mode  [4X]");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "RandomForm1: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
