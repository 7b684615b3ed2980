#include "MDIMainMenu/placeholders/PrintSatTemplateMDI.h"

PrintSatTemplateMDI::PrintSatTemplateMDI() : ui::Form(ui::FormKind::Normal) {}

void PrintSatTemplateMDI::build() {
  setCaption("Print Template (Simple-Sat)");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "PrintSatTemplateMDI: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
