#pragma once
// The spot recorder screen.
#include "platform/ui/Ui.h"

class RecordITSpot : public ui::Form {
 protected:
  void build() override;
};
