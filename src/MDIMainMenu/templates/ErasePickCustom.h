#pragma once
// Erases custom pick-list templates ("*.TPP").
#include "MDIMainMenu/templates/EraseCustomTemplate.h"

class ErasePickCustom : public EraseCustomTemplate {
 public:
  ErasePickCustom();
};
