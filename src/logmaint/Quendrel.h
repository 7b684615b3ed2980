#pragma once
#include "platform/ui/Ui.h"

// The one window of the log-maintenance program; the program ends when it unloads.
class Quendrel : public ui::Form {
 public:
  Quendrel();

 protected:
  void build() override;
};
