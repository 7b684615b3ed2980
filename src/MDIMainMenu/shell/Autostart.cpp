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
// What the window says of one entry; `kept`: the entry "Enabled" keeps, which says what
// "Enabled" does to it (the others go, as the last line says).
QString autostartEntryLine(const autostart::Entry& entry, bool kept) {
  using autostart::Entry;
  const QString program = autostart::zdmainProgram();
  const auto then = [kept](const QString& what) { return kept ? QStringLiteral(" ") + what : QString(); };
  switch (entry.state) {
    case Entry::Missing:
      break;
    case Entry::ThisZdmain:
      if (entry.skipped.isEmpty()) return QStringLiteral("zdmain starts at login: its entry is %1").arg(entry.path);
      return QStringLiteral("zdmain does not start at login: the desktop passes over its entry %1 (%2).")
                 .arg(entry.path, entry.skipped) +
             then(QStringLiteral("'Enabled' and 'Done' make it start."));
    case Entry::ZdmainGone:
      return QStringLiteral("zdmain does not start at login: its entry %1 starts %2, which does not exist.")
                 .arg(entry.path, entry.program) +
             then(QStringLiteral("'Enabled' and 'Done' make it start this zdmain (%1).").arg(program));
    case Entry::OtherZdmain: {
      QString line = QStringLiteral("The autostart entry %1 starts another zdmain, %2, not this one (%3).")
                         .arg(entry.path, entry.program, program) +
                     then(QStringLiteral("'Enabled' and 'Done' make it start this one."));
      if (!entry.skipped.isEmpty()) line += QStringLiteral(" The desktop passes over it now (%1).").arg(entry.skipped);
      return line;
    }
    case Entry::OtherProgram:
      return QStringLiteral("The autostart entry %1 starts another program, %2; it is left as it is.")
          .arg(entry.path, entry.program);
    case Entry::OtherProgramGone:
      return entry.program.isEmpty()
                 ? QStringLiteral("The autostart entry %1 starts no program; it is left as it is.").arg(entry.path)
                 : QStringLiteral("The autostart entry %1 starts %2, which does not exist; it is left as it is.")
                       .arg(entry.path, entry.program);
  }
  return QString();
}

// What the window says: the restart rule, with the place on this desktop that starts the
// program at login, and what each entry there that starts a zdmain starts now. One
// paragraph per line: the box wraps them to its width.
QString explanation() {
  const QList<autostart::Entry> entries = autostart::inspect();
  QStringList lines;
  qsizetype zdmainEntries = 0;
  for (const autostart::Entry& e : entries) {
    lines << autostartEntryLine(e, lines.isEmpty());
    if (e.startsZdmain()) ++zdmainEntries;
  }
  if (entries.isEmpty())
    lines << QStringLiteral("zdmain has no autostart entry yet; 'Enabled' and 'Done' write one there.");
  if (zdmainEntries > 1)
    lines << QStringLiteral("%1 autostart entries start zdmain; 'Enabled' and 'Done' keep %2 and remove the others.")
                 .arg(zdmainEntries)
                 .arg(entries[0].path);
  return QStringLiteral(
             "When 'enabled' is selected, Pick-List and Random modes will start automatically if the program "
             "terminates abnormally (such as in a power failure).  zdmain should be in the desktop's autostart "
             "folder if automatic restart is to occur after power failure.  Otherwise, automatic start will occur "
             "the next time the program is started.\r\n"
             "\r\n"
             "Autostart folder: %1\r\n"
             "%2\r\n")
      .arg(autostart::folderForPeople(), lines.join(QStringLiteral("\r\n")));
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
    if (w.wrote && w.error.isEmpty()) {
      showEntryState();
      QString text = QStringLiteral("zdmain will now start when you log in.\nIts autostart entry is ") + w.entry;
      if (!w.replaced.isEmpty())
        text += QStringLiteral("\nIt started %1; it now starts %2.").arg(w.replaced, autostart::zdmainProgram());
      if (!w.skipped.isEmpty())
        text += QStringLiteral("\nThe desktop passed over it (%1); now it starts it.").arg(w.skipped);
      for (const QString& removed : w.removed)
        text += QStringLiteral("\nRemoved %1, which also started zdmain.").arg(removed);
      for (const QString& hidden : w.hidden)
        text += QStringLiteral("\nHid %1, which also started zdmain (removing it would bring back the "
                               "system-wide entry of that name).")
                    .arg(hidden);
      platform::dialogs().MsgBox(text, platform::vbOKOnly + platform::vbInformation,
                                 QStringLiteral("Automatic Restart Status"));
    } else if (!w.error.isEmpty()) {
      if (w.wrote) showEntryState();
      platform::dialogs().MsgBox(QStringLiteral("The autostart entry could not be written in ") + autostart::folder() +
                                     QStringLiteral(":\n") + w.error +
                                     QStringLiteral("\nAutomatic restart will occur the next time the program is started."),
                                 platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Automatic Restart Status"));
    }
  }
  unload();
}
