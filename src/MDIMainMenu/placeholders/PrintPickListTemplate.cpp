#include "MDIMainMenu/placeholders/PrintPickListTemplate.h"

PrintPickListTemplate::PrintPickListTemplate() : ui::Form(ui::FormKind::Normal) {}

void PrintPickListTemplate::build() {
  setCaption("Print Template (Pick-List)");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "PrintPickListTemplate: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
