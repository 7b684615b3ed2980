#include "MDIMainMenu/shell/MDIFormMainMenu.h"

#include <QMdiArea>

MDIFormMainMenu::MDIFormMainMenu() : mdi_(new QMdiArea(this)) {
  setWindowTitle("Zedra 4   ");
  setCentralWidget(mdi_);
  resize(800, 600);
}
