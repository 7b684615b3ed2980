#pragma once
// The one text-record convention of every file of the system.
//
// A record is one line: its values separated by commas, ended by CR LF. A value is
//   - quoted text:  "Jazz, Vol. 2"   (written with its double quotes, nothing escaped)
//   - bare:         30 or 12.5       (a number, always with "." as decimal sign)
//   - never set:    nothing at all   (a record holding only it is an empty line)
//   - null:         #NULL#           (unquoted)
// Reading goes value by value: a quoted value runs from its opening quote to the
// next quote; an unquoted one to the next comma or line end; a comma or a line end
// separates values. A file written one value per line therefore reads the same as
// one record of many values. Reading past the last value is error 62.
//
// Files are Windows-1252: a character the code page lacks is written as "?". A
// double quote inside a text is written as "'" so that it cannot end the value
// early and shift every later field.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace platform::fs {
class FolderReader;
}

namespace records {

class Value {
 public:
  enum class Kind { NeverSet, Text, Bare, Null };

  Value() = default;  // never set
  Value(const QString& text) : kind_(Kind::Text), s_(text) {}  // NOLINT: texts are the common case
  Value(const char* text) : kind_(Kind::Text), s_(QString::fromUtf8(text)) {}  // NOLINT

  static Value text(const QString& t) { return Value(t); }
  static Value number(double v);          // bare, shortest form: 30, 0.5, -3
  static Value bare(const QString& raw);  // bare as given ("1", "#TRUE#")
  static Value null();
  static Value neverSet() { return Value(); }

  Kind kind() const { return kind_; }
  bool isNeverSet() const { return kind_ == Kind::NeverSet; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isBare() const { return kind_ == Kind::Bare; }
  bool isNull() const { return kind_ == Kind::Null; }

  // The text of a quoted or bare value; "" for never set and null.
  QString toString() const { return s_; }
  // The numeric value of the text (Val): "[New]" and "" are 0.
  double toNumber() const;

  bool operator==(const Value& o) const { return kind_ == o.kind_ && s_ == o.s_; }

 private:
  Value(Kind k, QString s) : kind_(k), s_(std::move(s)) {}
  Kind kind_ = Kind::NeverSet;
  QString s_;
};

using Record = QList<Value>;

// Windows-1252 both ways. The programs check codePageAvailable() once at start: a Qt
// without the code page would write every character past ASCII as "?" and read nothing.
bool codePageAvailable();
QByteArray encodeText(const QString& text);
QString decodeText(const QByteArray& bytes);

// One record as its line: the values joined by commas, CR LF at the end.
QString formatRecord(const Record& record);

// Builds a file of records, one per line.
class TextWriter {
 public:
  TextWriter& record(const Record& values);
  // One value on a line of its own.
  TextWriter& value(const Value& v) { return record(Record{v}); }
  // Each value on a line of its own.
  TextWriter& values(const Record& onePerLine);

  QString text() const { return text_; }
  QByteArray bytes() const { return encodeText(text_); }
  // Replaces the file whole: a crash leaves the old or the new file, never half.
  void save(const QString& winPath) const;

 private:
  QString text_;
};

// Whether a log's last bytes after its last line feed are one whole record of `fields`
// quoted values, as formatRecord writes texts, lacking only its line end (a lone CR at the
// end is the start of it). Decided conservatively, for a tail that is not one is cut: a value
// not quoted, a quote not closed, a value missing or one too many, a NUL byte or a line end
// inside all make it part of a record (an append torn by a crash), never a whole one.
bool isWholeQuotedRecord(const QByteArray& tail, int fields);

// Whole file with each value on its own line (settings, hand-over and record files).
void writeValues(const QString& winPath, const Record& onePerLine);
// Appends one record to a log with one durable write; creates the file. A log's last record
// torn by a crash is cut off first; a whole one (of as many quoted values as `record`) that
// lacks only its line end gets it. Beside: the
// write's sync is made beside the caller (platform::fs::appendSyncedBeside), and a sync that
// fails there is handed to `syncFailed` (number: the classic error number) as it fails.
enum class AppendSync { Here, Beside };
void appendRecord(const QString& winPath, const Record& record, AppendSync sync = AppendSync::Here,
                  std::function<void(const QString& winPath, int number)> syncFailed = {});

namespace detail {

// Where one value lies in a text, as the reader finds it: [begin, end) and whether it was
// quoted (a bare value still holds its surrounding blanks). Shared by the reader of
// decoded texts and the byte scanners of large files, so both split values alike: every
// character the convention looks at is ASCII, the same in the code page and in Unicode.
struct ValueSpan {
  qsizetype begin;
  qsizetype end;
  bool quoted;
};

// Scans the value at `pos` and the separator after it; `pos` moves past both.
// `lineEnded` tells whether a line end (or the text's end) followed the value.
template <class Ch>
ValueSpan scanValue(const Ch* s, qsizetype size, qsizetype& pos, bool& lineEnded) {
  auto lineEnd = [](Ch c) { return c == Ch('\r') || c == Ch('\n'); };
  while (pos < size && (s[pos] == Ch(' ') || s[pos] == Ch('\t'))) ++pos;
  ValueSpan v{pos, pos, false};
  if (pos < size && s[pos] == Ch('"')) {
    v.quoted = true;
    v.begin = ++pos;
    while (pos < size && s[pos] != Ch('"')) ++pos;
    v.end = pos;
    if (pos < size) ++pos;
    // Whatever stands between the closing quote and the separator is dropped.
    while (pos < size && s[pos] != Ch(',') && !lineEnd(s[pos])) ++pos;
  } else {
    while (pos < size && s[pos] != Ch(',') && !lineEnd(s[pos])) ++pos;
    v.end = pos;
  }
  lineEnded = true;
  if (pos < size) {
    if (s[pos] == Ch(',')) {
      lineEnded = false;
      ++pos;
    } else if (s[pos] == Ch('\r')) {
      ++pos;
      if (pos < size && s[pos] == Ch('\n')) ++pos;
    } else {
      ++pos;  // '\n'
    }
  }
  return v;
}

}  // namespace detail

// What a short read does after filling what it could.
enum class PastEnd {
  PassOver,  // return the count read
  Report,    // throw FileError 62
};

class TextReader {
 public:
  explicit TextReader(const QByteArray& bytes);
  explicit TextReader(const QString& decodedText);
  // Reads the whole file at once (FileError 53 missing, 52 bad name, ...).
  static TextReader fromFile(const QString& winPath);
  // A file of a folder read many files at a time.
  static TextReader fromFile(platform::fs::FolderReader& folder, const QString& fileName);

  // No value left (the classic EOF).
  bool atEnd() const { return pos_ >= s_.size(); }
  // The next value; FileError 62 past the last one.
  Value next();
  // The next value into `target`; false, leaving `target` as it was, past the end.
  bool next(Value& target);
  bool next(QString& target);
  // Reads into the targets in order, stopping at the end of the file: the targets
  // past it stay as they were. Returns the number read.
  int read(std::initializer_list<QString*> targets, PastEnd pastEnd = PastEnd::PassOver);
  // Reads up to n values into targets[0..n-1] (the list grows to n with empty
  // texts when shorter; targets past the end of the file keep their values).
  int read(int n, QStringList& targets, PastEnd pastEnd = PastEnd::PassOver);
  // The values up to the end of the current line (one record as written).
  Record readRecord();
  // Every value left.
  Record readAll();

  // Values read so far.
  int count() const { return count_; }

 private:
  Value parse();
  QString s_;
  qsizetype pos_ = 0;
  int count_ = 0;
  bool lineEnded_ = false;
};

// Opens a file, reads up to n values into targets (see TextReader::read) and
// returns the count. File errors (53 missing...) are thrown; 62 as asked.
int readValues(const QString& winPath, int n, QStringList& targets, PastEnd pastEnd = PastEnd::PassOver);
int readValues(platform::fs::FolderReader& folder, const QString& fileName, int n, QStringList& targets,
               PastEnd pastEnd = PastEnd::PassOver);

// Throws FileError 62 (input past end of file).
[[noreturn]] void throwPastEnd();

}  // namespace records
