#include "records/DateText.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace records {
namespace {

const char* const kDayShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kDayLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

struct Token {
  char letter = 0;  // d m y h n s, 'A' half of day, 0 literal
  int count = 0;
  QString text;     // literal text, or the half-of-day token as written
};

std::vector<Token> tokenize(const QString& picture) {
  std::vector<Token> tokens;
  qsizetype i = 0;
  while (i < picture.size()) {
    if (picture.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
      tokens.push_back({'A', 5, picture.mid(i, 5)});
      i += 5;
      continue;
    }
    if (picture.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
      tokens.push_back({'A', 3, picture.mid(i, 3)});
      i += 3;
      continue;
    }
    const QChar c = picture[i].toLower();
    if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's') {
      qsizetype j = i;
      while (j < picture.size() && picture[j].toLower() == c) ++j;
      tokens.push_back({static_cast<char>(c.unicode()), static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    if (!tokens.empty() && tokens.back().letter == 0)
      tokens.back().text += picture[i];
    else
      tokens.push_back({0, 0, QString(picture[i])});
    ++i;
  }
  return tokens;
}

QString number(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

}  // namespace

QString FormatDateTime(const QDateTime& when, const QString& picture) {
  const std::vector<Token> tokens = tokenize(picture);
  bool twelveHour = false;
  for (const Token& t : tokens) twelveHour = twelveHour || t.letter == 'A';
  const QDate date = when.date();
  const QTime time = when.time();

  // "m" is the minute when the nearest date/time token before it is an hour,
  // or the nearest one after it a second.
  auto neighbour = [&](size_t i, int step) -> char {
    for (long k = static_cast<long>(i) + step; k >= 0 && k < static_cast<long>(tokens.size()); k += step)
      if (tokens[k].letter != 0 && tokens[k].letter != 'A') return tokens[k].letter;
    return 0;
  };

  QString out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const int pad = t.count >= 2 ? 2 : 1;
    switch (t.letter) {
      case 0:
        out += t.text;
        break;
      case 'd':
        if (t.count >= 4)
          out += QLatin1String(kDayLong[date.dayOfWeek() - 1]);
        else if (t.count == 3)
          out += QLatin1String(kDayShort[date.dayOfWeek() - 1]);
        else
          out += number(date.day(), pad);
        break;
      case 'm':
        if (t.count <= 2 && (neighbour(i, -1) == 'h' || neighbour(i, +1) == 's'))
          out += number(time.minute(), pad);
        else if (t.count >= 4)
          out += QLatin1String(kMonthLong[date.month() - 1]);
        else if (t.count == 3)
          out += QLatin1String(kMonthShort[date.month() - 1]);
        else
          out += number(date.month(), pad);
        break;
      case 'y':
        if (t.count == 1)
          out += QString::number(date.dayOfYear());
        else if (t.count == 2)
          out += number(date.year() % 100, 2);
        else
          out += number(date.year(), 4);
        break;
      case 'h': {
        int h = time.hour();
        if (twelveHour) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += number(h, pad);
        break;
      }
      case 'n':
        out += number(time.minute(), pad);
        break;
      case 's':
        out += number(time.second(), pad);
        break;
      case 'A': {
        const bool pm = time.hour() >= 12;
        const bool lower = t.text[0].isLower();
        QString half = t.count == 5 ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                                    : (pm ? QStringLiteral("P") : QStringLiteral("A"));
        out += lower ? half.toLower() : half;
        break;
      }
    }
  }
  return out;
}

QString weekdayAbbrev(int dayOfWeek) {
  if (dayOfWeek < 1 || dayOfWeek > 7) return {};
  return QLatin1String(kDayShort[dayOfWeek - 1]);
}
QString weekdayAbbrev(const QDate& date) { return weekdayAbbrev(date.dayOfWeek()); }
QString weekdayAbbrevUpper(const QDate& date) { return weekdayAbbrev(date).toUpper(); }

static QDateTime at(const QTime& t) { return QDateTime(QDate(2000, 1, 1), t); }
static QDateTime on(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

QString timeHhMmAmPm(const QTime& t) { return FormatDateTime(at(t), QStringLiteral("hh:mm AM/PM")); }
QString timeHhMmSsAmPm(const QTime& t) { return FormatDateTime(at(t), QStringLiteral("HH:MM:SS AM/PM")); }
QString timeHMmSsAP(const QTime& t) { return FormatDateTime(at(t), QStringLiteral("h:mm:ss a/p")); }
QString timeHhMmSs24(const QTime& t) { return FormatDateTime(at(t), QStringLiteral("HH:MM:SS")); }
QString timeHhMm24(const QTime& t) { return FormatDateTime(at(t), QStringLiteral("hh:mm")); }
QString timeHhmmAmPm(const QTime& t) { return FormatDateTime(at(t), QStringLiteral("hhmm AM/PM")); }
QString dateMmDdYyyy(const QDate& d) { return FormatDateTime(on(d), QStringLiteral("MM-DD-YYYY")); }
QString dateMmDdYy(const QDate& d) { return FormatDateTime(on(d), QStringLiteral("mm-dd-yy")); }
QString shortDate(const QDate& d) { return FormatDateTime(on(d), QStringLiteral("m/d/yyyy")); }

std::optional<QDate> parseMonthDayYear(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[-/.]"));
  const QStringList parts = text.split(separators);
  if (parts.size() != 3) return std::nullopt;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const QString p = parts[i].trimmed();
    if (p.isEmpty() || p.size() > 4) return std::nullopt;
    for (QChar c : p)
      if (c < u'0' || c > u'9') return std::nullopt;
    v[i] = p.toInt();
    if (i == 2 && p.size() <= 2) v[i] += 2000;
  }
  const QDate d(v[2], v[0], v[1]);
  if (!d.isValid()) return std::nullopt;
  return d;
}

qint64 daysBetween(const QDate& from, const QDate& to) { return from.daysTo(to); }

}  // namespace records
