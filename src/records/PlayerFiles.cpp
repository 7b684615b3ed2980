#include "records/PlayerFiles.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/DateText.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace records {

namespace {

// A bare number as the files hold it; empty stays never set (an empty line).
Value bareNumber(const QString& text) {
  if (text.trimmed().isEmpty()) return Value();
  return Value::bare(CStr(Val(text)));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Restart record

int readRestartRecord(RestartRecord& into) {
  QStringList v{into.RunFlag, into.PlayerMode, into.RestartTemplate, into.RestartEvent, into.RestartHold};
  const int n = readValues(paths::ResetDta(), 5, v);
  into.RunFlag = v[0];
  into.PlayerMode = v[1];
  into.RestartTemplate = v[2];
  into.RestartEvent = v[3];
  into.RestartHold = v[4];
  return n;
}

RestartRecord currentRestartRecord() {
  RestartRecord r;
  try {
    readRestartRecord(r);
  } catch (const platform::fs::FileError&) {
  }
  return r;
}

namespace {

// The record says which items the run has passed (a resume never plays them again): it
// replaces the old one only once the day-log lines appended before it are on disk, so that a
// power cut never keeps the record and loses the line of an item that played. The wait comes
// after the record's own sync, which runs meanwhile, and is bounded: past it the record is
// written all the same and the lines still on their way are handed back to be told.
LinesNotOnDisk writeRestartValues(const Record& onePerLine) {
  std::vector<platform::fs::UnsyncedAppend> late;
  platform::fs::writeAtomic(paths::ResetDta(), TextWriter().values(onePerLine).bytes(),
                            [&late] { late = platform::fs::awaitAppendSyncsWithinBound(); });
  LinesNotOnDisk out;
  for (const platform::fs::UnsyncedAppend& a : late) {
    readPlayLog(a.record, [&](const PlayLogRecord& r) { out.push_back({a.winPath, r}); });
  }
  return out;
}

}  // namespace

LinesNotOnDisk writeRandomRestartRecord(const QString& stopSetTemplate, bool liveBreakHeld) {
  Record r{Value("1"), Value("RANDOM"), Value(stopSetTemplate), Value("")};
  if (liveBreakHeld) r << Value("LIVE");
  return writeRestartValues(r);
}

LinesNotOnDisk writePickListRestartRecord(const QString& templateName, int event, bool liveBreakHeld) {
  Record r{Value("1"), Value("PICKLIST"), Value(templateName), Value::number(event)};
  if (liveBreakHeld) r << Value("LIVE");
  return writeRestartValues(r);
}

LinesNotOnDisk writePickListRollOverRecord(const QString& templateName) {
  return writeRestartValues({Value(""), Value(""), Value(templateName), Value::number(1)});
}

LinesNotOnDisk writeClearedRestartRecord() {
  return writeRestartValues({Value("0"), Value("X"), Value("X"), Value("X"), Value("X")});
}

// ---------------------------------------------------------------------------------------
// Switch files

QString switchPath(PlayerSwitch which) {
  switch (which) {
    case PlayerSwitch::SpotDateCheck: return paths::SpotDrStDta();
    case PlayerSwitch::BeginNextPause: return paths::RndPNextDta();
    case PlayerSwitch::OverlapSeconds: return paths::OverlapDta();
    case PlayerSwitch::RandomLog: return paths::RndVerLgDta();
    case PlayerSwitch::PickListLog: return paths::PikVerLgDta();
    case PlayerSwitch::PickListRepeat: return paths::PickRepeatDta();
    case PlayerSwitch::AutoRestart: return paths::ResetOnDta();
    case PlayerSwitch::KeepRestartFlag: return paths::ResetRndDta();
  }
  return {};
}

bool switchIsQuoted(PlayerSwitch which) {
  switch (which) {
    case PlayerSwitch::SpotDateCheck:
    case PlayerSwitch::OverlapSeconds:
    case PlayerSwitch::AutoRestart:
    case PlayerSwitch::KeepRestartFlag: return true;
    default: return false;
  }
}

std::optional<QString> readSwitch(PlayerSwitch which) {
  try {
    QStringList v;
    if (readValues(switchPath(which), 1, v) < 1) return std::nullopt;
    return v.at(0);
  } catch (const platform::fs::FileError&) {
    return std::nullopt;
  }
}

bool autoRestartEnabled() { return readSwitch(PlayerSwitch::AutoRestart).value_or(QString()) == QLatin1String("1"); }

void writeSwitch(PlayerSwitch which, const QString& value) {
  const Value v = switchIsQuoted(which) ? Value(value) : (value.isEmpty() ? Value() : Value::bare(CStr(Val(value))));
  writeValues(switchPath(which), {v});
}

// ---------------------------------------------------------------------------------------
// Random settings

QString& RandomSettings::line(int n) {
  switch (n) {
    case 1: return SongsBetweenStingers;
    case 2: return SongsBetweenLiners;
    case 3: return SongsBetweenBreaks;
    case 4: return MaxSpotsPerBreak;
    case 5: return LinerPlaybackOn;
    case 6: return StingerPlaybackOn;
    case 7: return BreakType;
    case 8: return LinerAtBreakStart;
    case 9: return LinerAtBreakEnd;
    default: return PauseOverrideSeconds;
  }
}

const QString& RandomSettings::line(int n) const { return const_cast<RandomSettings*>(this)->line(n); }

int readRandomSettings(RandomSettings& into) {
  QStringList v;
  for (int i = 1; i <= RandomSettings::Count; ++i) v << into.line(i);
  const int n = readValues(paths::RandDataDta(), RandomSettings::Count, v);
  for (int i = 1; i <= RandomSettings::Count; ++i) into.line(i) = v.at(i - 1);
  return n;
}

void writeRandomSettings(const RandomSettings& settings) {
  Record values;
  for (int i = 1; i <= RandomSettings::Count; ++i) values << bareNumber(settings.line(i));
  writeValues(paths::RandDataDta(), values);
}

// ---------------------------------------------------------------------------------------
// Error log

SpotDateSwitch readSpotDateSwitch() {
  if (!platform::fs::fileExists(paths::SpotDrStDta())) return SpotDateSwitch::Missing;
  return readSwitch(PlayerSwitch::SpotDateCheck).value_or(QString()) == QLatin1String("1") ? SpotDateSwitch::On
                                                                                          : SpotDateSwitch::Off;
}

QString spotDateRefusal(const QString& recordId, const QString& startDate, const QString& killDate,
                        const QDate& today) {
  if (const auto start = parseMonthDayYear(startDate)) {
    const qint64 days = daysBetween(today, *start);
    if (days > 0) return recordId + QStringLiteral(" [Start Date is ") + QString::number(days) + QStringLiteral(" days away]");
  }
  if (const auto kill = parseMonthDayYear(killDate)) {
    const qint64 days = daysBetween(today, *kill);
    if (days < 0)
      return recordId + QStringLiteral(" [Kill Date has Passed by ") + QString::number(days) + QStringLiteral(" days]");
  }
  return {};
}

QString autoRestartText(const QDateTime& when) {
  return QStringLiteral("Auto-Restart Complete: ") + timeHhMmSs24(when.time()) + QStringLiteral("  ") +
         shortDate(when.date());
}

QString errorLogText(QChar source, const QDateTime& when, const QString& message) {
  return QString(source) + u' ' + dateMmDdYy(when.date()) + u' ' + timeHMmSsAP(when.time()) + message;
}

void appendErrorLog(QChar source, const QDateTime& when, const QString& message) {
  appendRecord(paths::ZdErrorLog(), {Value(errorLogText(source, when, message))});
}

// ---------------------------------------------------------------------------------------
// Day play log

bool isPlayLogged(const QString& recordId) {
  switch (kindOf(recordId)) {
    case CatalogueKind::Music:
    case CatalogueKind::Spot:
    case CatalogueKind::LegalId: return true;
    default: return false;
  }
}

PlayLogRecord makePlayLogRecord(const QDate& today, const QTime& started, const QString& recordId,
                                const QString& itemText, QChar source, const QString& emptyText) {
  PlayLogRecord r;
  r.PlayDate = dateMmDdYyyy(today);
  r.PlayTime = timeHhMmSsAmPm(started);
  r.PlayFile = recordId;
  if (kindOf(recordId) == CatalogueKind::LegalId) r.AccountArtist = QStringLiteral("*LEGAL I.D.*");
  else if (itemText.isEmpty() && !emptyText.isNull()) r.AccountArtist = emptyText;
  else r.AccountArtist = itemText;
  r.PlaySource = QString(source);
  return r;
}

static Record playLogValues(const PlayLogRecord& r) {
  return {Value(r.PlayDate), Value(r.PlayTime), Value(r.PlayFile), Value(r.AccountArtist), Value(r.PlaySource)};
}

QString playLogLine(const PlayLogRecord& record) { return formatRecord(playLogValues(record)); }

void appendPlayLog(const PlayLogRecord& record, const QDate& today,
                   std::function<void(const QString& logPath, int number)> syncFailed) {
  appendRecord(paths::dayLogPath(today), playLogValues(record), AppendSync::Beside, std::move(syncFailed));
}

int scanPlayLog(const QByteArray& bytes, const std::function<void(const PlayLogFields&)>& each) {
  const char* const s = bytes.constData();
  // A last record with no line end was never acknowledged: it is not a row.
  const qsizetype size = bytes.lastIndexOf('\n') + 1;
  qsizetype pos = 0;
  bool lineEnded = false;
  // A field past plain ASCII is decoded from the code page into a text kept here.
  std::array<QByteArray, 5> converted;
  PlayLogFields fields;
  int count = 0;
  while (pos < size) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      fields[f] = {};
      if (pos >= size) continue;  // a record cut short: the rest stay empty
      const detail::ValueSpan v = detail::scanValue(s, size, pos, lineEnded);
      std::string_view raw(s + v.begin, static_cast<std::size_t>(v.end - v.begin));
      const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (!ascii) {
        QString text = decodeText(QByteArray::fromRawData(raw.data(), qsizetype(raw.size())));
        if (!v.quoted) text = text.trimmed();
        converted[f] = text == QLatin1String("#NULL#") && !v.quoted ? QByteArray() : text.toUtf8();
        fields[f] = {converted[f].constData(), static_cast<std::size_t>(converted[f].size())};
        continue;
      }
      if (!v.quoted) {
        // Trimmed as a text is: ASCII blanks and control spaces (tab to carriage return).
        auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!raw.empty() && space(raw.front())) raw.remove_prefix(1);
        while (!raw.empty() && space(raw.back())) raw.remove_suffix(1);
        if (raw == "#NULL#") raw = {};
      }
      fields[f] = raw;
    }
    each(fields);
    ++count;
  }
  return count;
}

int readPlayLog(const QByteArray& bytes, const std::function<void(const PlayLogRecord&)>& each) {
  return scanPlayLog(bytes, [&each](const PlayLogFields& f) {
    auto text = [](std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); };
    each(PlayLogRecord{text(f[0]), text(f[1]), text(f[2]), text(f[3]), text(f[4])});
  });
}

bool isWholePlayLogTail(const QByteArray& tail) { return isWholeQuotedRecord(tail, 5); }

void cutTornLogTails() {
  // The error log's records are one quoted text each.
  const platform::fs::WholeTail wholeError = [](const QByteArray& tail) { return isWholeQuotedRecord(tail, 1); };
  QList<std::pair<QString, platform::fs::WholeTail>> logs{{paths::ZdErrorLog(), wholeError}};
  for (const QString& name : paths::dayLogNames())
    logs.append({paths::TemplateDir() + u'\\' + name, isWholePlayLogTail});
  for (const auto& [log, whole] : logs) {
    try {
      platform::fs::cutTornTail(log, whole);
    } catch (const platform::fs::FileError& e) {
      std::fprintf(stderr, "zedra: %s: its last record may be torn (%s)\n", qPrintable(log), e.what());
    }
  }
}

}  // namespace records
