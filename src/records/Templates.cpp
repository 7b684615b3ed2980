#include "records/Templates.h"

#include "platform/fs/Fs.h"
#include "records/Numbers.h"
#include "records/Paths.h"

namespace records {

using platform::fs::FileError;

EntryKind entryKindOf(const QString& entryId) {
  if (entryId.isEmpty()) return EntryKind::Empty;
  const QChar first = entryId[0];
  if (first == u'0' || first == u'1') return EntryKind::LocalBreak;
  if (first == u'>' && entryId.size() >= 2) {
    switch (entryId[1].unicode()) {
      case 'P': case 'p': return EntryKind::Pause;
      case 'T': case 't': return EntryKind::Time;
      case 'L': case 'l': case 'I': case 'i': case 'M': case 'm': return EntryKind::Marker;
      default: break;
    }
  }
  return EntryKind::Catalogue;
}

QString trimRight(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text[n - 1] == u' ') --n;
  return text.left(n);
}

TemplateRecord templateRecordOfLine(const QString& entryLine) {
  return {trimRight(entryLine.left(EntryIdWidth)), trimRight(entryLine.mid(EntryTextColumn - 1, EntryTextWidth))};
}

QString templatePath(const QString& name) {
  if (!platform::fs::isSafeName(name))
    throw FileError(platform::fs::BadFileName, QStringLiteral("Bad file name: ") + name);
  return paths::TemplateDir() + u'\\' + name;
}

QByteArray templateBytes(const QList<TemplateRecord>& entries) {
  TextWriter w;
  for (const TemplateRecord& e : entries)
    w.record({Value(trimRight(e.EntryId.left(EntryIdWidth))), Value(trimRight(e.EntryText.left(EntryTextWidth)))});
  w.record({Value(QString()), Value(QString())});
  return w.bytes();
}

void writeTemplate(const QString& name, const QList<TemplateRecord>& entries) {
  platform::fs::writeAtomic(templatePath(name), templateBytes(entries));
}

int readTemplateToEnd(const QString& name, int limit, QList<TemplateRecord>& into) {
  into.clear();
  TextReader r = TextReader::fromFile(templatePath(name));
  int read = 0;
  while (read < limit) {
    ++read;
    TemplateRecord rec;
    // A record cut short throws 62 here; it is the last one read and is not kept.
    rec.EntryId = r.next().toString();
    rec.EntryText = r.next().toString();
    into.append(rec);
    if (r.atEnd()) break;
  }
  if (!into.isEmpty()) into.removeLast();
  return read;
}

int readTemplateToEmpty(const QString& name, int limit, QList<TemplateRecord>& into) {
  into.clear();
  TextReader r = TextReader::fromFile(templatePath(name));
  int read = 0;
  while (read < limit && !r.atEnd()) {
    ++read;
    TemplateRecord rec;
    rec.EntryId = r.next().toString();
    r.next(rec.EntryText);
    if (rec.EntryId.isEmpty()) break;
    into.append(rec);
  }
  return read;
}

bool readTemplateRecords(const QString& name, QList<TemplateRecord>& into) {
  into.clear();
  TextReader r = TextReader::fromFile(templatePath(name));
  if (r.atEnd()) throwPastEnd();
  while (!r.atEnd()) {
    TemplateRecord rec;
    rec.EntryId = r.next().toString();
    r.next(rec.EntryText);
    into.append(rec);
  }
  const bool ended = into.last().EntryId.isEmpty() && into.last().EntryText.isEmpty();
  if (ended) into.removeLast();
  return ended;
}

void rewriteTemplateRecords(const QString& name, const QList<TemplateRecord>& records) {
  const QString path = templatePath(name);
  TextWriter w;
  for (const TemplateRecord& e : records) w.record({Value(e.EntryId), Value(e.EntryText)});
  w.record({Value(QString()), Value(QString())});
  platform::fs::writeAtomic(path, w.bytes());
}

void deleteTemplate(const QString& name) {
  const QString path = templatePath(name);
  if (name.contains(u'*') || name.contains(u'?'))
    throw FileError(platform::fs::BadFileName, QStringLiteral("Bad file name: ") + name);
  platform::fs::Kill(path);
}

void writePickList(const QStringList& ids) {
  TextWriter w;
  for (const QString& id : ids) w.value(Value(id));
  w.value(Value(QString()));
  w.save(paths::PickListDta());
}

int readPickList(int limit, QStringList& into) {
  into.clear();
  TextReader r = TextReader::fromFile(paths::PickListDta());
  if (r.atEnd()) throwPastEnd();
  for (int k = 1; k <= limit; ++k) {
    const QString id = r.next().toString();
    if (r.atEnd()) break;  // the closing "" (or whatever was read last)
    into.append(id);
  }
  return static_cast<int>(into.size());
}

void writePickListRun(const PickListRun& run) {
  TextWriter w;
  w.value(Value::number(run.mode));
  w.value(Value(run.templateName));
  w.value(Value::number(static_cast<double>(run.ids.size())));
  for (const QString& id : run.ids) w.value(Value(id));
  w.value(Value(QString()));
  w.save(paths::PikRunDta());
}

std::optional<PickListRun> readPickListRun() {
  try {
    TextReader r = TextReader::fromFile(paths::PikRunDta());
    PickListRun run;
    run.mode = pickModeOf(r.next());
    if (run.mode != PickTemplateMode && run.mode != ImmediateMode && run.mode != OnAirAssistMode) return std::nullopt;
    run.templateName = r.next().toString();
    if (run.templateName.isEmpty()) return std::nullopt;
    const Value third = r.next();
    if (third.isBare()) {
      // The count, then exactly that many ids and the closing "": anything else is damage.
      bool ok = false;
      const int count = third.toString().trimmed().toInt(&ok);
      if (!ok || count < 0 || count > TemplateRecordLimit) return std::nullopt;
      for (int k = 0; k < count; ++k) {
        const Value id = r.next();
        if (!id.isText()) return std::nullopt;
        run.ids.append(id.toString());
      }
      const Value last = r.next();
      if (!last.isText() || !last.toString().isEmpty() || !r.atEnd()) return std::nullopt;
      return run;
    }
    // Written before the count was kept: ids up to the closing "".
    if (!third.isText()) return std::nullopt;
    QString last = third.toString();
    while (!r.atEnd()) {
      run.ids.append(last);
      last = r.next().toString();
    }
    // The closing "" shows the file whole.
    if (!last.isEmpty()) return std::nullopt;
    if (run.mode == PickTemplateMode) {
      if (!run.ids.isEmpty()) return std::nullopt;
      run.lineupKept = false;
    }
    return run;
  } catch (const platform::fs::FileError&) {
    return std::nullopt;
  }
}

void writePickMode(int mode) { writeValues(paths::PikModeDta(), {Value(QString::number(mode))}); }

void writePickModeBare(int mode) { writeValues(paths::PikModeDta(), {Value::number(mode)}); }

Value readPickModeValue() { return TextReader::fromFile(paths::PikModeDta()).next(); }

int pickModeOf(const Value& value) {
  const QString t = value.toString();
  if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'4') return t[0].unicode() - '0';
  return -1;
}

namespace {
int readName(const QString& winPath, QString& into, PastEnd pastEnd) {
  return TextReader::fromFile(winPath).read({&into}, pastEnd);
}
}  // namespace

void writePikName(const QString& name) { writeValues(paths::PikNameDta(), {Value(name)}); }
int readPikName(QString& into, PastEnd pastEnd) { return readName(paths::PikNameDta(), into, pastEnd); }

void writeStorePik(const QString& name) { writeValues(paths::StorePikDta(), {Value(name)}); }
int readStorePik(QString& into, PastEnd pastEnd) { return readName(paths::StorePikDta(), into, pastEnd); }

void writeCorrctOn() { writeValues(paths::CorrctOnDta(), {Value::number(0)}); }
void writeStoreSat(const QString& name) {
  writeValues(paths::StoreSatDta(), {Value(name), Value(QStringLiteral("1")), Value::number(0)});
}
void writeSatVer() { writeValues(paths::SatVerDta(), {Value::number(1)}); }

void writeRandSat(const QString& name, RandSatForm form) {
  switch (form) {
    case RandSatForm::Done:
      writeValues(paths::RandSatDta(), {Value(name), Value("1"), Value::number(0)});
      return;
    case RandSatForm::Custom:
      writeValues(paths::RandSatDta(), {Value(name), Value("1"), Value::neverSet()});
      return;
    case RandSatForm::Daily:
      writeValues(paths::RandSatDta(), {Value(name)});
      return;
  }
}
int readRandSat(QString& into, PastEnd pastEnd) { return readName(paths::RandSatDta(), into, pastEnd); }

QString minutesText(double minutes, int width) {
  QString t = Str(minutes).left(width);
  qsizetype i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  return t.mid(i);
}

}  // namespace records
