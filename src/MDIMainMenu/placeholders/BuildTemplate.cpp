#include "MDIMainMenu/placeholders/BuildTemplate.h"

BuildTemplate::BuildTemplate() : ui::Form(ui::FormKind::Normal) {}

void BuildTemplate::build() {
  setCaption("Select Template (Pick-List)");
  setSize(6000, 4740);
  PlaceholderText.create(*this, "BuildTemplate: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
  File1.create(*this, 240, 1500, 2600, 1200);
  List1.create(*this, 240, 2820, 2600, 1200);
}
