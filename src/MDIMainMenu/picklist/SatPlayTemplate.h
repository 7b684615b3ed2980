#pragma once
// The satellite chooser (a child of the main window): a custom (*.TPL) or day (*.TPD)
// satellite template handed to the break-configuration program, which it starts.
#include "MDIMainMenu/picklist/TemplateChooser.h"

class SatPlayTemplate : public TemplateChooser {
 public:
  SatPlayTemplate();
  // The template handed over last; "&Done" hands it again when no list holds a selection.
  QString ChosenTemplate;

 protected:
  void handOver(const QString& name) override;
  QString doneDefault() const override { return ChosenTemplate; }
};
