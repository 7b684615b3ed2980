#pragma once
// The About box, with the start of the system-information program.
#include "platform/settings/Registry.h"
#include "platform/ui/Ui.h"

class frmAbout : public ui::Form {
 public:
  ui::PictureBox picIcon{this};
  ui::Label lblTitle{this};
  ui::Label lblVersion{this};
  ui::Label lblDescription{this};
  ui::Label lblDisclaimer{this};
  ui::Label Label3{this};
  ui::ControlArray<ui::Label> Line1{this};
  ui::PictureBox Picture1{this};
  ui::CommandButton cmdOK{this};
  ui::CommandButton cmdSysInfo{this};
  ui::CommandButton cmdcontact{this};

  void cmdOK_Click();
  void cmdSysInfo_Click();
  void cmdcontact_Click();
  void Picture1_Click() {}

  void StartSysInfo();
  // Reads a registry value as text; false (and "") when the key or the value is missing.
  static bool GetKeyValue(platform::settings::Hive KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                          QString& KeyVal);

 protected:
  void build() override;
  void Form_Load() override;
};
