#pragma once
// What the two importer windows share besides the copy-and-measure step: their boxes'
// texts, the drive list's "not available" box and the hint arrows.
#include <QPixmap>
#include <QString>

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

// The drive list's drive is gone: the box, then the list goes back to drive C (its change
// runs again).
void driveUnavailable(ui::DriveListBox& drive);

// The three lines of the "Path Not Found" box.
QString pathNotFoundText(const QString& targetDrive, const QString& dataFileName);
// The two lines of the "An Error Has Occurred: Err = " box.
QString abnormalErrorText();

// The hint beside the list to use next: pointing left (at the records) or right (at the
// source lists).
QPixmap hintArrow(bool pointsRight);

}  // namespace cattools
