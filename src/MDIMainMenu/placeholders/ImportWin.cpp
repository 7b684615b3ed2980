#include "MDIMainMenu/placeholders/ImportWin.h"

ImportWin::ImportWin() : ui::Form(ui::FormKind::Normal) {}

void ImportWin::build() {
  setCaption("Import Recording");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "ImportWin: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
