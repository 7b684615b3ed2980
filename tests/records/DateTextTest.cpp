#include <gtest/gtest.h>

#include "records/DateText.h"
#include "records/Paths.h"

using namespace records;

TEST(DateText, PicturesOfTheSystem) {
  const struct {
    QDateTime when;
    const char* picture;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(1999, 3, 15), QTime(13, 5, 9)), "hh:mm AM/PM", "01:05 PM"},
      {QDateTime(QDate(1999, 3, 15), QTime(13, 5, 9)), "HH:MM:SS AM/PM", "01:05:09 PM"},
      {QDateTime(QDate(1999, 3, 15), QTime(13, 5, 9)), "h:mm:ss a/p", "1:05:09 p"},
      {QDateTime(QDate(1999, 3, 15), QTime(9, 0, 0)), "h:mm:ss a/p", "9:00:00 a"},
      {QDateTime(QDate(1999, 3, 15), QTime(13, 5, 9)), "HH:MM:SS", "13:05:09"},
      {QDateTime(QDate(1999, 3, 15), QTime(0, 0, 30)), "hh:mm", "00:00"},
      {QDateTime(QDate(1999, 3, 15), QTime(0, 30, 0)), "hh:mm AM/PM", "12:30 AM"},
      {QDateTime(QDate(1999, 3, 15), QTime(12, 0, 0)), "hh:mm AM/PM", "12:00 PM"},
      {QDateTime(QDate(1999, 3, 15), QTime(13, 5, 0)), "hhmm AM/PM", "0105 PM"},
      {QDateTime(QDate(1999, 3, 15), QTime(8, 0, 0)), "hh:mm am/pm", "08:00 am"},
      {QDateTime(QDate(1999, 3, 5), QTime(8, 0, 0)), "MM-DD-YYYY", "03-05-1999"},
      {QDateTime(QDate(2001, 6, 15), QTime(8, 0, 0)), "mm-dd-yy", "06-15-01"},
      {QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0)), "ddd", "Mon"},
      {QDateTime(QDate(2026, 1, 11), QTime(8, 0, 0)), "DDD", "Sun"},
      {QDateTime(QDate(2026, 1, 11), QTime(8, 0, 0)), "dddd d mmm mmmm yyyy", "Sunday 11 Jan January 2026"},
      {QDateTime(QDate(2026, 1, 11), QTime(8, 7, 6)), "m/d/yy h:n:s", "1/11/26 8:7:6"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.when, QString::fromLatin1(c.picture)), c.text) << c.picture;
}

TEST(DateText, NamedFormsAndFileNames) {
  const QTime t(13, 5, 9);
  const QDate d(1999, 3, 15);  // a Monday
  EXPECT_EQ(timeHhMmAmPm(t), "01:05 PM");
  EXPECT_EQ(timeHhMmSsAmPm(t), "01:05:09 PM");
  EXPECT_EQ(timeHMmSsAP(t), "1:05:09 p");
  EXPECT_EQ(timeHhMmSs24(t), "13:05:09");
  EXPECT_EQ(timeHhMm24(QTime(0, 0)), "00:00");
  EXPECT_EQ(timeHhmmAmPm(t), "0105 PM");
  EXPECT_EQ(dateMmDdYyyy(d), "03-15-1999");
  EXPECT_EQ(dateMmDdYy(d), "03-15-99");
  EXPECT_EQ(shortDate(d), "3/15/1999");
  EXPECT_EQ(weekdayAbbrev(d), "Mon");
  EXPECT_EQ(weekdayAbbrevUpper(d), "MON");

  EXPECT_EQ(paths::dayLogPath(d), "C:\\ZDTEMPLT\\Mon.LOG");
  EXPECT_EQ(paths::dayLogNames(),
            QStringList({"MON.LOG", "TUE.LOG", "WED.LOG", "THU.LOG", "FRI.LOG", "SAT.LOG", "SUN.LOG"}));
  EXPECT_EQ(paths::dayTemplateNames(".TPD").last(), "SUN.TPD");
  EXPECT_EQ(paths::timeAnnouncementPath(QTime(13, 5)), "C:\\ZDTIME\\T0105.WAV");
  EXPECT_EQ(paths::timeAnnouncementName(QTime(1, 30)), paths::timeAnnouncementName(QTime(13, 30)));
  EXPECT_EQ(paths::timeAnnouncementName(QTime(0, 30)), "T1230.WAV");
  EXPECT_EQ(paths::waveDir("d"), "d:\\ZDWAVE");
}

TEST(DateText, MonthDayYearTextsAndDayDifferences) {
  const struct {
    const char* text;
    QDate date;  // invalid: not a date
  } cases[] = {
      {"06-15-01", QDate(2001, 6, 15)}, {"6-5-1", QDate(2001, 6, 5)},    {"12-31-99", QDate(2099, 12, 31)},
      {"06/15/2001", QDate(2001, 6, 15)}, {" 06 - 15 - 01", QDate(2001, 6, 15)}, {"02-29-24", QDate(2024, 2, 29)},
      {"02-29-23", QDate()},            {"13-01-01", QDate()},           {"04-31-01", QDate()},
      {"06-15-", QDate()},              {"--", QDate()},                  {"", QDate()},
      {"6a-15-01", QDate()},            {"06-15-01-02", QDate()},         {"00-10-01", QDate()},
  };
  for (const auto& c : cases) {
    const auto parsed = parseMonthDayYear(QString::fromLatin1(c.text));
    if (c.date.isValid()) {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(*parsed, c.date) << c.text;
    } else {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    }
  }
  const QDate today(2026, 1, 5);
  EXPECT_EQ(daysBetween(today, *parseMonthDayYear("01-07-26")), 2);   // start date two days ahead
  EXPECT_EQ(daysBetween(today, *parseMonthDayYear("01-02-26")), -3);  // kill date passed three days ago
  EXPECT_EQ(daysBetween(today, *parseMonthDayYear("01-05-26")), 0);
  EXPECT_EQ(daysBetween(QDate(2025, 12, 31), QDate(2026, 3, 1)), 60);
}
