#include "MDIMainMenu/players/PlayerLog.h"

#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"

namespace players {

void reportError(ui::ListBox& errorList, QChar source, const QString& line) {
  errorList.AddItem(line);
  try {
    records::appendErrorLog(source, platform::time::clock().now(), u' ' + line);
  } catch (const platform::fs::FileError&) {
  }
}

void reportWriteFailure(ui::ListBox& errorList, QChar source, const QString& file, int number) {
  reportError(errorList, source,
              file + QStringLiteral(" Not Written: ") + platform::fs::errorText(number) + QStringLiteral(" (") +
                  QString::number(number) + u')');
}

int appendDayLog(QChar source, const QTime& started, const QString& recordId, const QString& itemText,
                 const QString& emptyText) {
  if (!records::isPlayLogged(recordId)) return 0;
  const QDate today = platform::time::clock().now().date();
  try {
    records::appendPlayLog(records::makePlayLogRecord(today, started, recordId, itemText, source, emptyText), today);
  } catch (const platform::fs::FileError& e) {
    return e.number();
  }
  return 0;
}

void logStartedItem(ui::ListBox& errorList, ui::TextBox& notice, QChar source, const QTime& started,
                    const QString& recordId, const QString& itemText, const QString& emptyText) {
  const int error = appendDayLog(source, started, recordId, itemText, emptyText);
  // Told here, on the window thread: a sync fails on its own thread, between two items.
  for (const platform::fs::FailedSync& failed : platform::fs::takeFailedAppendSyncs())
    reportWriteFailure(errorList, source, failed.winPath, failed.number);
  if (error == platform::fs::DiskFull) {
    notice.setVisible(true);
    notice.setText(records::diskFullWarning());
  } else if (error != 0) {
    reportWriteFailure(errorList, source, records::paths::dayLogPath(platform::time::clock().now().date()), error);
  }
}

}  // namespace players
