#include "MDIMainMenu/placeholders/SatPlayTemplate.h"

SatPlayTemplate::SatPlayTemplate() : ui::Form(ui::FormKind::MdiChild) {}

void SatPlayTemplate::build() {
  setCaption("Simple-Sat Playback Mode");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "SatPlayTemplate: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
