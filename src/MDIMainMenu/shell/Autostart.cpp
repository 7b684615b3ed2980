#include "MDIMainMenu/shell/Autostart.h"

#include "MDIMainMenu/shell/AutostartEntry.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

void Autostart::build() {
  setCaption("Automatic Restart Status");
  // The box holds the rule and the entry's state with its paths whole, without a scroll bar.
  setSize(7800, 3840);
  Frame1.create(*this, "Restart?", 240, 180, 1800, 1260);
  Option1.create(Frame1, "Enabled", 180, 360, 1440, 300);
  Option2.create(Frame1, "Disabled", 180, 780, 1440, 300);
  Text1.create(*this, 2280, 240, 5280, 3360, true);
  Text1.setLocked(true);
  showEntryState();
  Command1.create(*this, "&Done", 360, 2400, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
}

void Autostart::Form_Load() { centre(); }

namespace {
// What the window says: the restart rule, with the place on this desktop that starts the
// program at login, and what the entry there starts now. One paragraph per line: the box
// wraps them to its width.
QString explanation() {
  using autostart::Entry;
  const Entry entry = autostart::inspect();
  const QString path = autostart::entryPath();
  const QString program = autostart::zdmainProgram();
  QString state;
  switch (entry.state) {
    case Entry::Missing:
      state = QStringLiteral("zdmain has no autostart entry yet; 'Enabled' and 'Done' write one there.");
      break;
    case Entry::ThisZdmain:
      state = QStringLiteral("zdmain starts at login: its entry is %1").arg(path);
      break;
    case Entry::ZdmainGone:
      state = QStringLiteral("zdmain does not start at login: its entry %1 starts %2, which does not exist. "
                             "'Enabled' and 'Done' make it start this zdmain (%3).")
                  .arg(path, entry.program, program);
      break;
    case Entry::OtherZdmain:
      state = QStringLiteral("The autostart entry %1 starts another zdmain, %2, not this one (%3). "
                             "'Enabled' and 'Done' make it start this one.")
                  .arg(path, entry.program, program);
      break;
    case Entry::OtherProgram:
      state = QStringLiteral("The autostart entry %1 starts another program, %2; it is left as it is.")
                  .arg(path, entry.program);
      break;
    case Entry::OtherProgramGone:
      state = entry.program.isEmpty()
                  ? QStringLiteral("The autostart entry %1 starts no program; it is left as it is.").arg(path)
                  : QStringLiteral("The autostart entry %1 starts %2, which does not exist; it is left as it is.")
                        .arg(path, entry.program);
      break;
  }
  return QStringLiteral(
             "When 'enabled' is selected, Pick-List and Random modes will start automatically if the program "
             "terminates abnormally (such as in a power failure).  zdmain should be in the desktop's autostart "
             "folder if automatic restart is to occur after power failure.  Otherwise, automatic start will occur "
             "the next time the program is started.\r\n"
             "\r\n"
             "Autostart folder: %1\r\n"
             "%2\r\n")
      .arg(autostart::folderForPeople(), state);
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
    const autostart::Written w = autostart::writeEntryIfNeeded();
    if (w.wrote) {
      showEntryState();
      QString text = QStringLiteral("zdmain will now start when you log in.\nIts autostart entry is ") +
                     autostart::entryPath();
      if (!w.replaced.isEmpty())
        text += QStringLiteral("\nIt started %1; it now starts %2.").arg(w.replaced, autostart::zdmainProgram());
      platform::dialogs().MsgBox(text, platform::vbOKOnly + platform::vbInformation,
                                 QStringLiteral("Automatic Restart Status"));
    } else if (!w.error.isEmpty()) {
      platform::dialogs().MsgBox(QStringLiteral("The autostart entry could not be written in ") + autostart::folder() +
                                     QStringLiteral(":\n") + w.error +
                                     QStringLiteral("\nAutomatic restart will occur the next time the program is started."),
                                 platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Automatic Restart Status"));
    }
  }
  unload();
}
