#include "MDIMainMenu/templates/PrintPickListTemplate.h"

PrintPickListTemplate::PrintPickListTemplate() : TemplatePrintout({"Print Template (Pick-List)", "*.TPP", "*.TPT", 7, {7, 14, 31, 53, 61}}) {}
