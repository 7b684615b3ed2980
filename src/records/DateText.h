#pragma once
// The fixed English date and time texts of the system's files and windows,
// independent of the locale. Files hold them, so they must never follow the
// desktop's language or regional settings.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace records {

// Classic date/time picture, tokens matched ignoring case:
//   d dd        day, without / with leading zero
//   ddd         weekday abbreviation "Mon".."Sun"   dddd  "Monday"
//   m mm        month; minute when right after an hour token or right before a second token
//   mmm mmmm    "Jan", "January"
//   yy yyyy     two- and four-digit year
//   h hh        hour; 12-hour when the picture holds AM/PM, am/pm, A/P or a/p, else 24-hour
//   n nn        minute
//   s ss        second
//   AM/PM am/pm A/P a/p   the half of the day, in the letter case of the token
// Anything else is copied. Examples: "hh:mm AM/PM" -> "01:30 PM",
// "h:mm:ss a/p" -> "1:05:09 p", "HH:MM:SS" -> "13:05:09", "MM-DD-YYYY" -> "03-15-1999".
QString FormatDateTime(const QDateTime& when, const QString& picture);

// Named forms, each the picture it says.
QString weekdayAbbrev(const QDate& date);       // "ddd": "Mon"
QString weekdayAbbrevUpper(const QDate& date);  // "MON", the names of the day templates and logs
QString weekdayAbbrev(int dayOfWeek);           // 1 = Monday .. 7 = Sunday
QString timeHhMmAmPm(const QTime& t);           // "hh:mm AM/PM":    "01:30 PM", "12:00 AM"
QString timeHhMmSsAmPm(const QTime& t);         // "HH:MM:SS AM/PM": "01:05:09 PM"
QString timeHMmSsAP(const QTime& t);            // "h:mm:ss a/p":    "1:05:09 p"
QString timeHhMmSs24(const QTime& t);           // "HH:MM:SS":       "13:05:09"
QString timeHhMm24(const QTime& t);             // "hh:mm":          "00:00"
QString timeHhmmAmPm(const QTime& t);           // "hhmm AM/PM":     "0105 PM"
QString dateMmDdYyyy(const QDate& d);           // "MM-DD-YYYY":     "03-15-1999"
QString dateMmDdYy(const QDate& d);             // "mm-dd-yy":       "03-15-99"
// The short date of this system's own messages: "3/15/1999".
QString shortDate(const QDate& d);

// A month-day-year text as the entry screens write dates: "06-15-01", "6-5-1",
// "06/15/2001". Parts are separated by "-", "/" or ".", blanks around them are
// ignored; a year of one or two digits is 2000-2099. Empty when it names no date
// (empty text, missing part, month 13, 31 April...).
std::optional<QDate> parseMonthDayYear(const QString& text);

// Whole days from `from` to `to`: positive when `to` is later.
qint64 daysBetween(const QDate& from, const QDate& to);

}  // namespace records
