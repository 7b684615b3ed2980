#include "MDIMainMenu/placeholders/PrintRecordingsMDI.h"

PrintRecordingsMDI::PrintRecordingsMDI() : ui::Form(ui::FormKind::Normal) {}

void PrintRecordingsMDI::build() {
  setCaption("Print Recordings Utility");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "PrintRecordingsMDI: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
