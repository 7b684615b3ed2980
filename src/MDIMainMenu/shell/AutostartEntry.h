#pragma once
// The desktop's autostart entry for zdmain: what makes the program start again at login
// after a power cut, so that automatic restart can resume the run. The entry lives in the
// desktop's autostart folder ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart).
#include <QString>

namespace autostart {

// The autostart folder and our entry's file in it.
QString folder();
QString entryPath();
// The folder as the operator reads it: "~/.config/autostart" under the home folder.
QString folderForPeople();

// The zdmain to start: the running program when it is zdmain, else the zdmain installed
// beside it, else the one on PATH; the running program when none is found.
QString zdmainProgram();

// The Exec value that starts `program` with no arguments, quoted as the desktop entry
// rules ask when the path holds a blank or a reserved character.
QString execLine(const QString& program);

// The whole entry for `program`.
QByteArray entryText(const QString& program);

bool entryExists();

struct Written {
  bool wrote = false;  // false: an entry was there already, or the write failed
  QString error;       // why it could not be written
};
// Writes the entry for zdmainProgram() unless one exists; an existing entry is the
// operator's and stays as it is.
Written writeEntryIfMissing();

}  // namespace autostart
