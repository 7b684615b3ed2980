#include "MDIMainMenu/players/PlayerLog.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/fs/Fs.h"
#include "platform/ui/Form.h"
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

QString writeFailureText(const QString& file, int number) {
  return file + QStringLiteral(" Not Written: ") + platform::fs::errorText(number) + QStringLiteral(" (") +
         QString::number(number) + u')';
}

namespace {
// A day-log line as the operator is told of it: its id and start time.
QString lineNamed(const records::PlayLogRecord& record) { return record.PlayFile + u' ' + record.PlayTime; }
}  // namespace

void reportWriteFailure(ui::ListBox& errorList, QChar source, const QString& file, int number) {
  reportError(errorList, source, writeFailureText(file, number));
}

bool writeRestartRecord(ui::ListBox& errorList, QChar source, const std::function<records::LinesNotOnDisk()>& write) {
  try {
    writeRestartRecordOrThrow(errorList, source, write);
  } catch (const platform::fs::FileError& e) {
    reportWriteFailure(errorList, source, records::paths::ResetDta(), e.number());
    return false;
  }
  return true;
}

void writeRestartRecordOrThrow(ui::ListBox& errorList, QChar source,
                               const std::function<records::LinesNotOnDisk()>& write) {
  for (const records::LogLineNotOnDisk& line : write())
    reportError(errorList, source,
                line.logPath + QStringLiteral(" Not Yet on Disk: ") + lineNamed(line.record));
}

namespace {

// A day-log line's sync that failed on the syncing thread, told on the window thread as it
// fails, naming the line: in the error list while its window is loaded (the list's widget
// lives), in the error log in any case, also when the run has ended since.
std::function<void(const QString&, int)> tellFailedSync(ui::ListBox& errorList, QChar source,
                                                        const records::PlayLogRecord& line) {
  QPointer<QObject> listAlive = errorList.context();
  return [&errorList, source, listAlive, named = lineNamed(line)](const QString& logPath, int number) {
    ui::post(QCoreApplication::instance(), [&errorList, source, listAlive, named, logPath, number] {
      const QString text = writeFailureText(logPath, number) + QStringLiteral(": ") + named;
      if (listAlive) {
        reportError(errorList, source, text);
        return;
      }
      try {
        records::appendErrorLog(source, platform::time::clock().now(), u' ' + text);
      } catch (const platform::fs::FileError&) {
      }
    });
  };
}

}  // namespace

void logStartedItem(ui::ListBox& errorList, ui::TextBox& notice, QChar source, const QTime& started,
                    const QString& recordId, const QString& itemText, const QString& emptyText) {
  if (!records::isPlayLogged(recordId)) return;
  const QDate today = platform::time::clock().now().date();
  int error = 0;
  try {
    const records::PlayLogRecord line = records::makePlayLogRecord(today, started, recordId, itemText, source, emptyText);
    records::appendPlayLog(line, today, tellFailedSync(errorList, source, line));
  } catch (const platform::fs::FileError& e) {
    error = e.number();
  }
  if (error == platform::fs::DiskFull) {
    notice.setVisible(true);
    notice.setText(records::diskFullWarning());
  } else if (error != 0) {
    reportWriteFailure(errorList, source, records::paths::dayLogPath(today), error);
  }
}

}  // namespace players
