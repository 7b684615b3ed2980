#include "records/Paths.h"

#include "records/DateText.h"

namespace records::paths {

QString waveDir(const QString& drive) { return drive.left(1) + QStringLiteral(":\\ZDWAVE"); }

QString dayLogPath(const QDate& date) { return TemplateDir() + u'\\' + weekdayAbbrev(date) + QStringLiteral(".LOG"); }

QString dayLogName(int dayOfWeek) { return weekdayAbbrev(dayOfWeek).toUpper() + QStringLiteral(".LOG"); }

QStringList dayLogNames() {
  QStringList names;
  for (int d = 1; d <= 7; ++d) names << dayLogName(d);
  return names;
}

QString dayTemplateName(int dayOfWeek, const QString& extension) {
  return weekdayAbbrev(dayOfWeek).toUpper() + extension;
}

QStringList dayTemplateNames(const QString& extension) {
  QStringList names;
  for (int d = 1; d <= 7; ++d) names << dayTemplateName(d, extension);
  return names;
}

QString timeAnnouncementName(const QTime& t) {
  return QStringLiteral("T") + timeHhmmAmPm(t).left(4) + QStringLiteral(".WAV");
}

QString timeAnnouncementPath(const QTime& t) { return TimeDir() + u'\\' + timeAnnouncementName(t); }

}  // namespace records::paths
