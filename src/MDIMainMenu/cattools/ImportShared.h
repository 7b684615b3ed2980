#pragma once
// What the two importer windows share besides the copy-and-measure step: their boxes'
// texts, the drive list's "not available" box, the hint arrows and how they remember their
// folders for the next opening.
#include <QPixmap>
#include <QString>
#include <functional>

#include "platform/fs/Fs.h"
#include "platform/ui/Ui.h"

namespace cattools {

// Runs a step whose file errors are passed over.
template <class F>
void passOver(F step) {
  try {
    step();
  } catch (const platform::fs::FileError&) {
  }
}

// Writes, through `write`, a file that only lets the next opening start where this one left
// off (the importers' folder, drives and options). A file error loses only that: it goes to
// the error log as "<file> Not Written: <text> (<n>): " + `notRemembered` (what is lost, in
// words), never to a box, and the window goes on as asked.
void rememberForNextTime(const QString& file, const std::function<void()>& write, const QString& notRemembered);

// The drive list's drive is gone: the box, then the list goes back to drive C (its change
// runs again).
void driveUnavailable(ui::DriveListBox& drive);

// The three lines of the "Path Not Found" box.
QString pathNotFoundText(const QString& targetDrive, const QString& dataFileName);
// The two lines of the "An Error Has Occurred: Err = " box.
QString abnormalErrorText();

// The Windows path a file failure names ("C:\ZDDATA\M12.DAT"); empty when it names none.
QString failedWinPath(const platform::fs::FileError& e);
// What to tell of a folder that refuses a write: "C:\ZDDATA cannot be written to: " and why
// (70 read-only or not this user's, 61 full, else the error's text). The importers and the
// entry screens tell it alike.
QString cannotBeWrittenText(const QString& folder, int number);

// A failure of an import step that ends nothing, as the importers' boxes tell it.
struct ImportFailure {
  int number = 0;
  // The source file failed (its name cannot be used, it is gone, it cannot be read), not the
  // audio folder or the catalogue: the other files of a run can still be imported.
  bool aboutSource = false;
  // What happened, in words; empty where the generic "An Error Has Occurred" lines say it.
  QString words;
  // The same in a few words, for the fast importer's list of files not imported.
  QString reason;
};
// Reads a failure of copying the source P\N into D's audio folder or of writing the record.
ImportFailure describeFailure(const platform::fs::FileError& e, const QString& P, const QString& N,
                              const QString& D);

// The hint beside the list to use next: pointing left (at the records) or right (at the
// source lists).
QPixmap hintArrow(bool pointsRight);

}  // namespace cattools
