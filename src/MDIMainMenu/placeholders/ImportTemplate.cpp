#include "MDIMainMenu/placeholders/ImportTemplate.h"

ImportTemplate::ImportTemplate() : ui::Form(ui::FormKind::MdiChild) {}

void ImportTemplate::build() {
  setCaption("Zedra Import Template");
  setSize(6000, 5460);
  PlaceholderText.create(*this, "ImportTemplate: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
  File1.create(*this, 240, 1500, 2600, 1200);
  File3.create(*this, 240, 2820, 2600, 1200);
  Label1.create(*this, "", 240, 4140, 5400, 255);
  Label3.create(*this, "", 240, 4500, 5400, 255);
}
