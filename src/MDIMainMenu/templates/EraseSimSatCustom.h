#pragma once
// Erases custom satellite templates ("*.TPL").
#include "MDIMainMenu/templates/EraseCustomTemplate.h"

class EraseSimSatCustom : public EraseCustomTemplate {
 public:
  EraseSimSatCustom();
};
