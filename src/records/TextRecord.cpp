#include "records/TextRecord.h"

#include <algorithm>

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/fs/Fs.h"
#include "records/Numbers.h"

namespace records {
namespace {

const char* const kCodePage = "windows-1252";

bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

// A bare value holding a separator or a quote would split or shift the record;
// such a value is written quoted instead.
bool bareIsSafe(const QString& raw) {
  for (QChar c : raw)
    if (c == u',' || c == u'"' || isLineEnd(c)) return false;
  return true;
}

QString quoted(const QString& text) {
  QString t = text;
  t.replace(u'"', u'\'');
  return u'"' + t + u'"';
}

}  // namespace

[[noreturn]] void throwPastEnd() {
  throw platform::fs::FileError(platform::fs::InputPastEnd, QStringLiteral("Input past end of file"));
}

Value Value::number(double v) { return Value(Kind::Bare, CStr(v)); }
Value Value::bare(const QString& raw) { return Value(Kind::Bare, raw); }
Value Value::null() { return Value(Kind::Null, QString()); }
double Value::toNumber() const { return Val(s_); }

// One converter each way per thread, made once and reused (a converter is not shared
// between threads while it works).
static QStringEncoder& codePageEncoder() {
  thread_local QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
  return encoder;
}
static QStringDecoder& codePageDecoder() {
  thread_local QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
  return decoder;
}

bool codePageAvailable() { return codePageEncoder().isValid() && codePageDecoder().isValid(); }

QByteArray encodeText(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  QStringEncoder& encoder = codePageEncoder();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x80) {
      out.append(static_cast<char>(c.unicode()));
      continue;
    }
    // One code point at a time, so that a character the code page lacks (a
    // surrogate pair included) becomes exactly one "?".
    qsizetype len = 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) len = 2;
    const QByteArray b = encoder.encode(QStringView(text).mid(i, len));
    if (b.size() == 1 && static_cast<unsigned char>(b[0]) >= 0x80)
      out.append(b);
    else
      out.append('?');
    i += len - 1;
  }
  return out;
}

QString decodeText(const QByteArray& bytes) {
  // Plain ASCII is the same in the code page: no converter needed (most records are).
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes);
  return codePageDecoder().decode(bytes);
}

QString formatRecord(const Record& record) {
  QString line;
  for (qsizetype i = 0; i < record.size(); ++i) {
    if (i > 0) line += u',';
    const Value& v = record[i];
    switch (v.kind()) {
      case Value::Kind::NeverSet:
        break;
      case Value::Kind::Text:
        line += quoted(v.toString());
        break;
      case Value::Kind::Bare:
        line += bareIsSafe(v.toString()) ? v.toString() : quoted(v.toString());
        break;
      case Value::Kind::Null:
        line += QStringLiteral("#NULL#");
        break;
    }
  }
  return line + QStringLiteral("\r\n");
}

TextWriter& TextWriter::record(const Record& values) {
  text_ += formatRecord(values);
  return *this;
}

TextWriter& TextWriter::values(const Record& onePerLine) {
  for (const Value& v : onePerLine) value(v);
  return *this;
}

void TextWriter::save(const QString& winPath) const { platform::fs::writeAtomic(winPath, bytes()); }

void writeValues(const QString& winPath, const Record& onePerLine) { TextWriter().values(onePerLine).save(winPath); }

bool isWholeQuotedRecord(const QByteArray& tail, int fields) {
  qsizetype size = tail.size();
  if (size > 0 && tail.at(size - 1) == '\r') --size;
  const char* s = tail.constData();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  qsizetype pos = 0;
  for (int f = 0; f < fields; ++f) {
    while (pos < size && blank(s[pos])) ++pos;
    if (pos >= size || s[pos] != '"') return false;
    for (++pos; pos < size && s[pos] != '"'; ++pos)
      if (s[pos] == '\0' || s[pos] == '\r' || s[pos] == '\n') return false;
    if (pos >= size) return false;  // torn inside the value
    ++pos;
    while (pos < size && blank(s[pos])) ++pos;
    if (f + 1 < fields) {
      if (pos >= size || s[pos] != ',') return false;
      ++pos;
    }
  }
  return fields > 0 && pos == size;
}

void appendRecord(const QString& winPath, const Record& record, AppendSync sync,
                  std::function<void(const QString& winPath, int number)> syncFailed) {
  const QByteArray bytes = encodeText(formatRecord(record));
  // The log's records have the shape of this one.
  const platform::fs::WholeTail whole = [fields = int(record.size())](const QByteArray& tail) {
    return isWholeQuotedRecord(tail, fields);
  };
  if (sync == AppendSync::Here) {
    platform::fs::appendDurable(winPath, bytes, whole);
    return;
  }
  std::function<void(const platform::fs::FailedSync&)> whenFailed;
  if (syncFailed) {
    whenFailed = [syncFailed = std::move(syncFailed)](const platform::fs::FailedSync& f) {
      syncFailed(f.winPath, f.number);
    };
  }
  platform::fs::appendSyncedBeside(winPath, bytes, std::move(whenFailed), whole);
}

TextReader::TextReader(const QByteArray& bytes) : s_(decodeText(bytes)) {}
TextReader::TextReader(const QString& decodedText) : s_(decodedText) {}

TextReader TextReader::fromFile(const QString& winPath) { return TextReader(platform::fs::readAll(winPath)); }
TextReader TextReader::fromFile(platform::fs::FolderReader& folder, const QString& fileName) {
  return TextReader(folder.read(fileName));
}

Value TextReader::parse() {
  const auto* text = reinterpret_cast<const char16_t*>(s_.constData());
  const detail::ValueSpan span = detail::scanValue(text, s_.size(), pos_, lineEnded_);
  Value v;
  if (span.quoted) {
    v = Value(s_.mid(span.begin, span.end - span.begin));
  } else {
    const QStringView raw = QStringView(s_).mid(span.begin, span.end - span.begin).trimmed();
    if (raw == QLatin1String("#NULL#"))
      v = Value::null();
    else if (!raw.isEmpty())
      v = Value::bare(raw.toString());
  }
  ++count_;
  return v;
}

Value TextReader::next() {
  if (atEnd()) throwPastEnd();
  return parse();
}

bool TextReader::next(Value& target) {
  if (atEnd()) return false;
  target = parse();
  return true;
}

bool TextReader::next(QString& target) {
  if (atEnd()) return false;
  target = parse().toString();
  return true;
}

int TextReader::read(std::initializer_list<QString*> targets, PastEnd pastEnd) {
  int n = 0;
  for (QString* t : targets) {
    if (!next(*t)) {
      if (pastEnd == PastEnd::Report) throwPastEnd();
      break;
    }
    ++n;
  }
  return n;
}

int TextReader::read(int n, QStringList& targets, PastEnd pastEnd) {
  if (targets.size() < n) targets.resize(n);
  for (int i = 0; i < n; ++i) {
    if (!next(targets[i])) {
      if (pastEnd == PastEnd::Report) throwPastEnd();
      return i;
    }
  }
  return n;
}

Record TextReader::readRecord() {
  Record r;
  if (atEnd()) throwPastEnd();
  do {
    r.append(parse());
  } while (!lineEnded_ && !atEnd());
  return r;
}

Record TextReader::readAll() {
  Record r;
  while (!atEnd()) r.append(parse());
  return r;
}

int readValues(const QString& winPath, int n, QStringList& targets, PastEnd pastEnd) {
  TextReader reader = TextReader::fromFile(winPath);
  return reader.read(n, targets, pastEnd);
}

int readValues(platform::fs::FolderReader& folder, const QString& fileName, int n, QStringList& targets,
               PastEnd pastEnd) {
  TextReader reader = TextReader::fromFile(folder, fileName);
  return reader.read(n, targets, pastEnd);
}

}  // namespace records
