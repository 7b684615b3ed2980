#pragma once
// The liner recorder screen.
#include "platform/ui/Ui.h"

class RecordITLiner : public ui::Form {
 protected:
  void build() override;
};
