#include "MDIMainMenu/shell/MDIFormMainMenu.h"

MDIFormMainMenu::MDIFormMainMenu() : ui::Form(ui::FormKind::MdiFrame) {}

void MDIFormMainMenu::build() {
  setCaption("Zedra 4   ");
  setSize(12000, 9000);
}
