#include "MDIMainMenu/placeholders/ExportTemplate.h"

ExportTemplate::ExportTemplate() : ui::Form(ui::FormKind::MdiChild) {}

void ExportTemplate::build() {
  setCaption("Zedra Export Template");
  setSize(6000, 4740);
  PlaceholderText.create(*this, "ExportTemplate: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
  File1.create(*this, 240, 1500, 2600, 1200);
  File2.create(*this, 240, 2820, 2600, 1200);
}
