#include "MDIMainMenu/placeholders/BuildTemplate1.h"

BuildTemplate1::BuildTemplate1() : ui::Form(ui::FormKind::Normal) {}

void BuildTemplate1::build() {
  setCaption("Playback Select");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "BuildTemplate1: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
