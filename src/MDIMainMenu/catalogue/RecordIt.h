#pragma once
// The music recorder screen.
#include "platform/ui/Ui.h"

class RecordIt : public ui::Form {
 protected:
  void build() override;
};
