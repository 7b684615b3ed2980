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
// A file the player could not write, reported as "<file> Not Written: <text> (<number>)".
void reportWriteFailure(ui::ListBox& errorList, QChar source, const QString& file, int number);

// Appends the day-log line of an item started at `started` (dated now) when its id is one
// the log keeps (spots, songs, legal ids); `emptyText` stands in for an empty `itemText`
// when not null. Returns 0, or the number of the FileError that lost the line (61: disk full).
int appendDayLog(QChar source, const QTime& started, const QString& recordId, const QString& itemText,
                 const QString& emptyText = QString());

// appendDayLog, and what the log lost shown to the operator: a full disk as the warning in
// `notice`, made visible; any other failure, and each day log whose sync of an earlier line
// failed on the disk (that line may be gone after a power cut), as a write failure. The run
// goes on, and the next item's line is written as any other.
void logStartedItem(ui::ListBox& errorList, ui::TextBox& notice, QChar source, const QTime& started,
                    const QString& recordId, const QString& itemText, const QString& emptyText = QString());

}  // namespace players
