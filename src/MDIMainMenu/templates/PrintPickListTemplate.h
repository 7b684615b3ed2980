#pragma once
// Prints pick-list templates, custom (File1) and day (File2).
#include "MDIMainMenu/templates/TemplatePrintout.h"

class PrintPickListTemplate : public TemplatePrintout {
 public:
  PrintPickListTemplate();
};
