#pragma once
// Prints satellite templates, day (File1) and custom (File2).
#include "MDIMainMenu/templates/TemplatePrintout.h"

class PrintSatTemplateMDI : public TemplatePrintout {
 public:
  PrintSatTemplateMDI();
};
