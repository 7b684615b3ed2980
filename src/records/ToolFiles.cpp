#include "records/ToolFiles.h"

#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace records {

void writeTimeRecordRequest(const TimeRecordRequest& request) {
  writeValues(paths::TimeRecordDta(), Record{Value(request.FileName), Value(request.Hour), Value(request.Minute)});
}

int readTimeRecordRequest(TimeRecordRequest& into) {
  TextReader reader = TextReader::fromFile(paths::TimeRecordDta());
  return reader.read({&into.FileName, &into.Hour, &into.Minute});
}

void writeEraseAskSwitch(bool ask) {
  writeValues(paths::DelAskDta(), Record{Value::bare(ask ? QStringLiteral("1") : QStringLiteral("0"))});
}

std::optional<QString> readEraseAskSwitch() {
  TextReader reader = TextReader::fromFile(paths::DelAskDta());
  QString value;
  if (!reader.next(value)) return std::nullopt;
  return value.trimmed();
}

}  // namespace records
