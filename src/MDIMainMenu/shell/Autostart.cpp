#include "MDIMainMenu/shell/Autostart.h"

#include "MDIMainMenu/shell/AutostartEntry.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

void Autostart::build() {
  setCaption("Automatic Restart Status");
  setSize(6600, 3300);
  Frame1.create(*this, "Restart?", 240, 180, 1800, 1260);
  Option1.create(Frame1, "Enabled", 180, 360, 1440, 300);
  Option2.create(Frame1, "Disabled", 180, 780, 1440, 300);
  Text1.create(*this, 2280, 240, 4080, 1980, true);
  Text1.setLocked(true);
  showEntryState();
  Command1.create(*this, "&Done", 360, 2400, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
}

void Autostart::Form_Load() { centre(); }

namespace {
// What the window says: the restart rule, with the place on this desktop that starts the
// program at login, and whether our entry is there now.
QString explanation() {
  const QString place = autostart::folderForPeople();
  QString text = QStringLiteral(
                     "When 'enabled' is selected, Pick-List and Random modes \r\n"
                     "will start automatically if the program terminates abnormally \r\n"
                     "(such as in a power failure).  zdmain should be in the \r\n"
                     "desktop's autostart folder if automatic restart is to occur \r\n"
                     "after power failure.  Otherwise, automatic start will occur \r\n"
                     "the next time the program is started.\r\n"
                     "\r\n"
                     "Autostart folder: %1\r\n")
                     .arg(place);
  if (autostart::entryExists())
    text += QStringLiteral("zdmain starts at login: its entry is %1\r\n").arg(autostart::entryPath());
  else
    text += QStringLiteral("zdmain has no autostart entry yet; 'Enabled' \r\nand 'Done' write one there.\r\n");
  return text;
}
}  // namespace

void Autostart::showEntryState() { Text1.setText(explanation()); }

void Autostart::Form_Activate() {
  showEntryState();
  QStringList v;
  try {
    records::readValues(records::paths::ResetOnDta(), 1, v);
  } catch (const platform::fs::FileError&) {
    return;
  }
  if (v.value(0) == "1") Option1.setValue(true);
  else if (v.value(0) == "0") Option2.setValue(true);
}

void Autostart::Command1_Click() {
  try {
    if (Option1.Value()) records::writeValues(records::paths::ResetOnDta(), {records::Value("1")});
    else if (Option2.Value()) records::writeValues(records::paths::ResetOnDta(), {records::Value("0")});
  } catch (const platform::fs::FileError&) {
    // The switch stays as it was; the window closes as usual.
  }
  // Restart after a power cut needs the program to start at login. "Disabled" leaves an
  // existing entry: the program then starts but resumes nothing.
  if (Option1.Value()) {
    const autostart::Written w = autostart::writeEntryIfMissing();
    if (w.wrote) {
      showEntryState();
      platform::dialogs().MsgBox(QStringLiteral("zdmain will now start when you log in.\nIts autostart entry is ") +
                                     autostart::entryPath(),
                                 platform::vbOKOnly + platform::vbInformation, QStringLiteral("Automatic Restart Status"));
    } else if (!w.error.isEmpty()) {
      platform::dialogs().MsgBox(QStringLiteral("The autostart entry could not be written in ") + autostart::folder() +
                                     QStringLiteral(":\n") + w.error +
                                     QStringLiteral("\nAutomatic restart will occur the next time the program is started."),
                                 platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Automatic Restart Status"));
    }
  }
  unload();
}
