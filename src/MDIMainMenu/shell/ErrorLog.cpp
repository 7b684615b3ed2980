#include "MDIMainMenu/shell/ErrorLog.h"

#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "records/Paths.h"

void ErrorLog::build() {
  setCaption("Error Log");
  setSize(4200, 2700);
  Label1.create(*this, "The players note here every item they could not play.", 240, 180, 3720, 480);
  Label1.setWordWrap(true);
  Command1.create(*this, "&View Error Log", 600, 780, 3000, 420);
  Command2.create(*this, "&Clear Error Log", 600, 1320, 3000, 420);
  Command3.create(*this, "E&xit Window", 600, 1860, 3000, 420);
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void ErrorLog::Form_Load() { centre(); }

void ErrorLog::Command1_Click() {
  platform::launch::Shell("C:\\Program Files\\Accessories\\wordpad.exe", {records::paths::ZdErrorLog()},
                          platform::launch::vbNormalFocus);
}

void ErrorLog::Command2_Click() {
  if (platform::dialogs().MsgBox("Do you really want to clear the entire error log?",
                                 platform::vbOKCancel + platform::vbQuestion, "Clear Error Log") != platform::vbOK)
    return;
  try {
    platform::fs::Kill(records::paths::ZdErrorLog());
  } catch (const platform::fs::FileError&) {
    // No log to clear: nothing to report.
  }
}

void ErrorLog::Command3_Click() { unload(); }
