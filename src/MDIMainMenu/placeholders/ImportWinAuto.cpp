#include "MDIMainMenu/placeholders/ImportWinAuto.h"

ImportWinAuto::ImportWinAuto() : ui::Form(ui::FormKind::Normal) {}

void ImportWinAuto::build() {
  setCaption("Fast Song Importer ");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "ImportWinAuto: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
