#pragma once
// What the template tool windows (export, import, erase, copy data, remove spots, printouts)
// share: making the template folder current and naming a file error in a box.
#include <QString>
#include <functional>

#include "platform/fs/Fs.h"

namespace platform::ui {
class DriveListBox;
class DirListBox;
class TextBox;
}  // namespace platform::ui

namespace templatetools {

// Makes C:\ZDTEMPLT the current directory of drive C (and drive C current when asked). A
// folder that is missing leaves both as they were: the lists then show nothing.
void makeTemplateDirCurrent(bool alsoDrive);

// Box (critical icon, OK) titled `title`: `what`, then the error's text and number.
void fileErrorBox(const QString& title, const QString& what, const platform::fs::FileError& e);

// A folder and a file name joined: a drive root such as "A:\" already ends in a backslash.
QString joinPath(const QString& folder, const QString& name);

// Moves the directory list to the drive list's drive. An unavailable drive (68) gets the box
// "Drive <drive list text> not available" and the drive list goes back to drive C (whose
// change handler then runs); any other error leaves the directory list where it was.
// True when the directory list is on the chosen drive.
bool followDrive(platform::ui::DriveListBox& drive, platform::ui::DirListBox& dir);

// The box of a drive that is not available (68 on a drive change, 71 during a copy).
void driveUnavailableBox(platform::ui::DriveListBox& drive);

// One copy of a template file by the export or import window: the question, the overwrite
// question when exactly that file is already there (a * or ? in the name never matches
// another), the copy (atomic at the target), then the done box. A copy error sets the status
// line to `failedText` and goes to `onError`, which shows its box and says whether to start
// again from the question. Cancel at either question ends it with nothing copied.
struct TemplateCopy {
  QString source, destination;
  QString readyText, readyTitle;
  QString copyingText, failedText;
  QString doneTitle, doneText;
  std::function<bool(int errorNumber)> onError;
};
void copyTemplateFile(const TemplateCopy& copy, platform::ui::TextBox& status);

}  // namespace templatetools
