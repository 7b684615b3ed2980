#include "MDIMainMenu/templates/ErasePickCustom.h"

ErasePickCustom::ErasePickCustom() : EraseCustomTemplate("Template ERASE Utility (Pick-List)", "*.TPP") {}
