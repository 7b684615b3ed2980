#include "logmaint/Quendrel.h"

Quendrel::Quendrel() { forms::setMainForm(this); }

void Quendrel::build() {
  setCaption("Zedra Verification Log Maintenance");
  setSize(9465, 6795);
  centre();
}
