#include "MDIMainMenu/templates/TemplateTools.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/Paths.h"

namespace templatetools {

void makeTemplateDirCurrent(bool alsoDrive) {
  try {
    platform::fs::ChDir(records::paths::TemplateDir());
    if (alsoDrive) platform::fs::ChDrive("C");
  } catch (const platform::fs::FileError&) {
  }
}

void fileErrorBox(const QString& title, const QString& what, const platform::fs::FileError& e) {
  platform::dialogs().MsgBox(what + QLatin1Char('\n') + platform::fs::errorText(e.number()) + QStringLiteral(" (error ") +
                                 QString::number(e.number()) + QLatin1Char(')'),
                             platform::vbOKOnly + platform::vbCritical, title);
}

QString joinPath(const QString& folder, const QString& name) {
  return folder.size() > 3 ? folder + QLatin1Char('\\') + name : folder + name;
}

void driveUnavailableBox(platform::ui::DriveListBox& drive) {
  platform::dialogs().MsgBox(QStringLiteral("This Drive is unavailable, try again..."),
                             platform::vbOKOnly + platform::vbCritical,
                             QStringLiteral("Drive ") + drive.Drive() + QStringLiteral(" not available"));
}

bool followDrive(platform::ui::DriveListBox& drive, platform::ui::DirListBox& dir) {
  try {
    dir.setPath(drive.Drive());
    return true;
  } catch (const platform::fs::FileError& e) {
    if (e.number() != platform::fs::DeviceUnavailable) return false;
  }
  driveUnavailableBox(drive);
  try {
    drive.setDrive(QStringLiteral("C"));
  } catch (const platform::fs::FileError&) {
    // Drive C is made when the program starts; nothing else to fall back on.
  }
  return false;
}

void copyTemplateFile(const TemplateCopy& c, platform::ui::TextBox& status) {
  for (;;) {
    if (platform::dialogs().MsgBox(c.readyText, platform::vbOKCancel + platform::vbExclamation, c.readyTitle) !=
        platform::vbOK)
      return;
    try {
      if (platform::fs::fileExists(c.destination) &&
          platform::dialogs().MsgBox(
              QStringLiteral("File already exists on destination drive.\nSelecting <OK> will overwrite the file."),
              platform::vbOKCancel + platform::vbCritical, QStringLiteral("Overwrite Existing File?")) != platform::vbOK)
        return;
      status.setText(c.copyingText);
      platform::fs::FileCopy(c.source, c.destination);
    } catch (const platform::fs::FileError& e) {
      status.setText(c.failedText);
      if (c.onError(e.number())) continue;
      return;
    }
    status.setText(c.source + QStringLiteral(" copied to ") + c.destination);
    platform::dialogs().MsgBox(c.doneText, platform::vbOKOnly + platform::vbInformation, c.doneTitle);
    return;
  }
}

}  // namespace templatetools
