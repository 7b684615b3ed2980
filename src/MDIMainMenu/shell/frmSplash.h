#pragma once
// The start-up picture: shown at a normal start until the main window's hand-over
// timer hides it; a key or a click on its frame closes it earlier.
#include "platform/ui/Ui.h"

class QObject;

class frmSplash : public ui::Form {
 public:
  ui::Frame Frame1{this};
  ui::PictureBox imgLogo{this};
  ui::Label lblProductName{this};
  ui::Label lblProductVersion{this};
  ui::Label lblPlatform{this};
  ui::Label lblTrademark{this};
  ui::Label lblOSVersion{this};
  ui::Label lblCompany{this};
  ui::Label lblCopyright{this};
  ui::Label lblWarning{this};
  ui::Label lblVersion{this};

  // A key pressed while the splash has the focus.
  void Form_KeyPress(int& KeyAscii);
  void Frame1_Click();

 protected:
  void build() override;
  void Form_Load() override;
};
