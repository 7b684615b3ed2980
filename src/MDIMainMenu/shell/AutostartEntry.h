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
// The program an Exec value starts (its first word, unquoted): the inverse of execLine.
QString programOfExec(const QString& exec);

// The whole entry for `program`.
QByteArray entryText(const QString& program);

bool entryExists();

// What the entry found in the autostart folder starts.
struct Entry {
  enum State {
    Missing,         // no entry
    ThisZdmain,      // it starts the zdmain that zdmainProgram() names
    ZdmainGone,      // it starts a zdmain that does not exist (a clone since deleted)
    OtherZdmain,     // it starts another zdmain that exists (a trial build, an older install)
    OtherProgram,    // the operator's entry for another program, which exists
    OtherProgramGone // the operator's entry for another program, which does not exist
  };
  State state = Missing;
  QString program;  // what its Exec line starts, as found (empty when it has none)
  // True when "Enabled" writes the entry: none is there, or it starts a zdmain that is not
  // this one. An entry for another program is the operator's and stays.
  bool rewrite() const { return state == Missing || state == ZdmainGone || state == OtherZdmain; }
};
Entry inspect();

struct Written {
  bool wrote = false;  // false: the entry was right already, is the operator's, or the write failed
  QString replaced;    // the program the entry started before it was written again; empty for a new one
  QString error;       // why it could not be written
};
// Makes the entry start zdmainProgram() when inspect() says "Enabled" should: a new entry,
// or the Exec line of an entry that starts another zdmain (the rest of it stays as it is).
Written writeEntryIfNeeded();

}  // namespace autostart
