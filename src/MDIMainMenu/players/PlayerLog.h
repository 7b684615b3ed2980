#pragma once
// What both players write when an item starts or fails: the line in the on-screen error list
// with the same message in the error log, and the day-log line of a started item. The
// players differ only by their source letter and the text standing in for an empty field 4.
#include <QChar>
#include <QString>
#include <QTime>

#include "platform/ui/Ui.h"

namespace players {

// `line` into the error list, then " " & `line` into C:\ZEDRA\ZDERROR.LOG with the source
// letter and the time of now. A log that cannot be written loses the line; the list keeps it.
void reportError(ui::ListBox& errorList, QChar source, const QString& line);

// Appends the day-log line of an item started at `started` (dated now) when its id is one
// the log keeps (spots, songs, legal ids); `emptyText` stands in for an empty `itemText`
// when not null. Returns 0, or the number of the FileError that lost the line (61: disk full).
int appendDayLog(QChar source, const QTime& started, const QString& recordId, const QString& itemText,
                 const QString& emptyText = QString());

}  // namespace players
