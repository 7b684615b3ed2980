#pragma once
// The pick-list chooser: a custom (*.TPP) or day (*.TPT) template started in the pick-list
// player. An open player is only brought forward with the lineup it holds.
#include "MDIMainMenu/picklist/TemplateChooser.h"

class PickPlayTemplate : public TemplateChooser {
 public:
  PickPlayTemplate();

 protected:
  void handOver(const QString& name) override;
};
