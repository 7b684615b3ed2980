#include "MDIMainMenu/templates/EraseSimSatCustom.h"

EraseSimSatCustom::EraseSimSatCustom() : EraseCustomTemplate("Template ERASE Utility (Simple-Sat)", "*.TPL") {}
