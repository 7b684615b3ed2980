#include "MDIMainMenu/templates/PrintSatTemplateMDI.h"

PrintSatTemplateMDI::PrintSatTemplateMDI() : TemplatePrintout({"Print Template (Simple-Sat)", "*.TPD", "*.TPL", 9, {7, 17, 35, 59, 67}}) {}
