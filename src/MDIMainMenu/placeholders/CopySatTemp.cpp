#include "MDIMainMenu/placeholders/CopySatTemp.h"

CopySatTemp::CopySatTemp() : ui::Form(ui::FormKind::MdiChild) {}

void CopySatTemp::build() {
  setCaption("Simple-Sat Copy Template Data");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "CopySatTemp: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
