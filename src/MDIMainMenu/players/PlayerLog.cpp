#include "MDIMainMenu/players/PlayerLog.h"

#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/PlayerFiles.h"

namespace players {

void reportError(ui::ListBox& errorList, QChar source, const QString& line) {
  errorList.AddItem(line);
  try {
    records::appendErrorLog(source, platform::time::clock().now(), u' ' + line);
  } catch (const platform::fs::FileError&) {
  }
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

}  // namespace players
