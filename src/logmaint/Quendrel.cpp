#include "logmaint/Quendrel.h"

Quendrel::Quendrel() {
  setWindowTitle("Quendrel");
  resize(640, 480);
}
