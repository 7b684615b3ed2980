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
  // The desktop's viewer says nothing about a file that is not there.
  if (!platform::fs::exists(records::paths::ZdErrorLog())) {
    platform::dialogs().MsgBox("The error log " + records::paths::ZdErrorLog() +
                                   " is empty: nothing has been logged since it was last cleared.",
                               platform::vbOKOnly + platform::vbInformation, QString());
    return;
  }
  platform::launch::Shell("C:\\Program Files\\Accessories\\wordpad.exe", {records::paths::ZdErrorLog()},
                          platform::launch::vbNormalFocus);
}

void ErrorLog::Command2_Click() {
  if (platform::dialogs().MsgBox("Do you really want to clear the entire error log?",
                                 platform::vbOKCancel + platform::vbQuestion, "Clear Error Log") != platform::vbOK)
    return;
  try {
    platform::fs::Kill(records::paths::ZdErrorLog());
  } catch (const platform::fs::FileError& e) {
    // No log to clear: nothing to report. A log that stays must not pass for cleared.
    if (e.number() != 53 && e.number() != 76)
      platform::dialogs().MsgBox("The error log " + records::paths::ZdErrorLog() + " could not be cleared (error " +
                                     QString::number(e.number()) + ": " + platform::fs::errorText(e.number()) + ").",
                                 platform::vbOKOnly + platform::vbExclamation, QString());
  }
}

void ErrorLog::Command3_Click() { unload(); }
