#pragma once
// Small files of the catalogue tools and utilities, one reader and one writer each.
// Readers and writers throw platform::fs::FileError; each window decides.
#include <QString>
#include <optional>

namespace records {

// TIMERECORD.DTA, C:\ZEDRA\TIMERECORD.DTA: the time announcement chosen for recording,
// three quoted values, rewritten whole.
//   line 1  FileName  "T0122.WAV" (the take in C:\ZDTIME)
//   line 2  Hour      the chooser's hour list selection ("01".."12", "" for none)
//   line 3  Minute    the minute list selection ("00".."59", "" for none)
struct TimeRecordRequest {
  QString FileName, Hour, Minute;
};
void writeTimeRecordRequest(const TimeRecordRequest& request);
// Values read (0 to 3); values the file lacks stay as they were.
int readTimeRecordRequest(TimeRecordRequest& into);

// DELASK.DTA, C:\ZEDRA\DELASK.DTA: the erase window's "ask before each erase" switch, a
// bare 1 or 0 on one line.
void writeEraseAskSwitch(bool ask);
// The value stored ("1", "0" or whatever else the file holds); nullopt when it holds
// none. A missing file is FileError 53.
std::optional<QString> readEraseAskSwitch();

}  // namespace records
