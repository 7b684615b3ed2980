#pragma once
// What both players write when an item starts or fails: the line in the on-screen error list
// with the same message in the error log, and the day-log line of a started item. The
// players differ only by their source letter and the text standing in for an empty field 4.
#include <QChar>
#include <QString>
#include <QTime>
#include <functional>

#include "platform/ui/Ui.h"
#include "records/PlayerFiles.h"

namespace players {

// `line` into the error list, then " " & `line` into C:\ZEDRA\ZDERROR.LOG with the source
// letter and the time of now. A log that cannot be written loses the line; the list keeps it.
void reportError(ui::ListBox& errorList, QChar source, const QString& line);
// A file the player could not write, reported as "<file> Not Written: <text> (<number>)".
void reportWriteFailure(ui::ListBox& errorList, QChar source, const QString& file, int number);
// That line's text.
QString writeFailureText(const QString& file, int number);

// Writes the restart record through `write` (one of records' restart-record writers) and tells
// what did not go as it should: a record that could not be written, as a write failure of
// C:\ZEDRA\RESET.DTA, and each day-log line the record was written ahead of because the disk
// had not answered in time, as "<log> Not Yet on Disk: <id> <start time>" (a power cut now
// may lose that line). The run goes on either way. Returns whether the record was written.
bool writeRestartRecord(ui::ListBox& errorList, QChar source, const std::function<records::LinesNotOnDisk()>& write);
// The same, but a record that could not be written is left to the caller to tell: the
// platform::fs::FileError is passed on (the late day-log lines are told here as above).
void writeRestartRecordOrThrow(ui::ListBox& errorList, QChar source,
                               const std::function<records::LinesNotOnDisk()>& write);

// Appends the day-log line of an item started at `started` (dated now) when its id is one the
// log keeps (spots, songs, legal ids), and shows the operator what the log lost: a full disk as
// the warning in `notice`, made visible; any other failure as a write failure. A line whose
// sync then fails on the disk (it may be gone after a power cut) is told as a write failure
// naming the line, "<log> Not Written: <text> (<number>): <id> <start time>", as soon as it
// fails, in the error list while the window is loaded and in the error log in any case. The
// run goes on, and the next item's line is written as any other.
void logStartedItem(ui::ListBox& errorList, ui::TextBox& notice, QChar source, const QTime& started,
                    const QString& recordId, const QString& itemText, const QString& emptyText = QString());

}  // namespace players
