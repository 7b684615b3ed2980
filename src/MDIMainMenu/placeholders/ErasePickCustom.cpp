#include "MDIMainMenu/placeholders/ErasePickCustom.h"

ErasePickCustom::ErasePickCustom() : ui::Form(ui::FormKind::MdiChild) {}

void ErasePickCustom::build() {
  setCaption("Template ERASE Utility (Pick-List)");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "ErasePickCustom: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
