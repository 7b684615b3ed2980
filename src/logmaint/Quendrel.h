#pragma once
#include <QMainWindow>

// The one window of the log-maintenance program.
class Quendrel : public QMainWindow {
 public:
  Quendrel();
};
