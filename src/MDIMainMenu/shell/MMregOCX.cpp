#include "MDIMainMenu/shell/MMregOCX.h"

#include "MDIMainMenu/shell/InstallInfo.h"
#include "platform/launch/Launcher.h"

void MMregOCX::build() {
  setCaption("OCX Register");
  setSize(5400, 2400);
  Label1.create(*this,
                "Your system will now be configured to allow certain recording and playback features to "
                "function...",
                360, 300, 4680, 900);
  Label1.setWordWrap(true);
  Command1.create(*this, "&OK", 1980, 1380, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
}

void MMregOCX::Form_Load() { centre(); }

void MMregOCX::RegisterControls() {
  // The registration program lies in C:\ZEDRA and runs from the system folder. The launcher
  // knows that our audio layer has no controls to register, so there is nothing to copy.
  platform::launch::Shell(platform::launch::programs::Registration(), {"MMTypesX.OCX", "MMWaveX.OCX"},
                          platform::launch::vbNormalFocus);
}

void MMregOCX::Command1_Click() {
  RegisterControls();
  unload();
  auto& next = forms::get<InstallInfo>();
  next.EndProgramOnCancel = FirstUse;
  next.showModal();
}
