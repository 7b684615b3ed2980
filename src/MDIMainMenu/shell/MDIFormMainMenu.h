#pragma once
#include <QMainWindow>

class QMdiArea;

// The main window of ZDMAIN: the MDI frame every other window opens from.
class MDIFormMainMenu : public QMainWindow {
 public:
  MDIFormMainMenu();
  QMdiArea* mdiArea() const { return mdi_; }

 private:
  QMdiArea* mdi_;
};
