#pragma once
// The desktop's autostart entry for zdmain: what makes the program start again at login
// after a power cut, so that automatic restart can resume the run. The entry lives in the
// desktop's autostart folder ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart).
#include <QList>
#include <QString>
#include <QStringList>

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
// The program an Exec value starts (its first word, unquoted): the inverse of execLine.
QString programOfExec(const QString& exec);

// The whole entry for `program`.
QByteArray entryText(const QString& program);

bool entryExists();

// An entry of the autostart folder that starts a zdmain, or the one under our file name.
struct Entry {
  enum State {
    Missing,         // no entry
    ThisZdmain,      // it starts the zdmain that zdmainProgram() names
    ZdmainGone,      // it starts a zdmain that does not exist (a clone since deleted)
    OtherZdmain,     // it starts another zdmain that exists (a trial build, an older install)
    OtherProgram,    // the operator's entry for another program, which exists
    OtherProgramGone // the operator's entry for another program, which does not exist
  };
  QString path;  // its file
  State state = Missing;
  QString program;  // what its Exec line starts, as found (empty when it has none)
  // Why the desktop passes over it at login ("Hidden=true", "X-GNOME-Autostart-enabled=false",
  // "OnlyShowIn=KDE; and this desktop is GNOME", "its TryExec program X does not exist");
  // empty when the desktop starts it.
  QString skipped;
  bool startsZdmain() const { return state == ThisZdmain || state == ZdmainGone || state == OtherZdmain; }
  // What the desktop runs at login is this zdmain.
  bool startsThisAtLogin() const { return state == ThisZdmain && skipped.isEmpty(); }
};

// Every entry of the autostart folder that starts a zdmain, and the entry under our own file
// name whatever it starts. The entry "Enabled" keeps comes first (one that starts this zdmain
// at login, else ours, else the first by file name), the others follow by file name. Empty
// when there is none.
QList<Entry> inspect();

struct Written {
  bool wrote = false;  // false: the entries were right already, ours is the operator's, or the write failed
  QString entry;       // the entry that starts zdmain now
  QString replaced;    // the program it started before; empty when it started this one or is new
  QString skipped;     // why the desktop passed over it before; empty when it did not
  // The other entries that started a zdmain: removed, or hidden where removing would bring
  // back the system-wide entry of the same name.
  QStringList removed;
  QStringList hidden;
  QString error;  // why it could not be written
};
// "Enabled": leaves exactly one entry that starts a zdmain, started at login and starting
// zdmainProgram(): a new entry when there is none, else the first of inspect() with its Exec
// (and TryExec) pointed at this zdmain and its Hidden, X-GNOME-Autostart-enabled, NotShowIn
// and OnlyShowIn keys letting this desktop start it (the rest of it stays as it is). An entry under our file name
// for another program is the operator's and stays; then nothing is written.
Written writeEntryIfNeeded();

}  // namespace autostart
