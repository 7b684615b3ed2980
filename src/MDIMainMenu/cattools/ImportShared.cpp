#include "MDIMainMenu/cattools/ImportShared.h"

#include "MDIMainMenu/cattools/CopyAndMeasure.h"
#include "MDIMainMenu/players/PlayerLog.h"
#include "platform/time/Clock.h"
#include "records/PlayerFiles.h"

#include <QPainter>
#include <QPolygon>
#include <cstdio>

namespace cattools {

void rememberForNextTime(const QString& file, const std::function<void()>& write, const QString& notRemembered) {
  namespace fs = platform::fs;
  try {
    write();
  } catch (const fs::FileError& e) {
    const QString line = players::writeFailureText(file, e.number()) + QStringLiteral(": ") + notRemembered;
    try {
      records::appendErrorLog(QLatin1Char('Z'), platform::time::clock().now(), QLatin1Char(' ') + line);
    } catch (const fs::FileError& logError) {
      // The log lives in the same folder: a read-only C:\ZEDRA refuses it too.
      std::fprintf(stderr, "zedra: %s (not logged: %s)\n", qPrintable(line), logError.what());
    }
  }
}

void driveUnavailable(ui::DriveListBox& drive) {
  platform::dialogs().MsgBox(QStringLiteral("This Drive is unavailable, try again..."),
                             platform::vbOKOnly + platform::vbCritical,
                             QStringLiteral("Drive ") + drive.Drive() + QStringLiteral(" not available"));
  passOver([&] { drive.setDrive(QStringLiteral("C")); });
}

QString pathNotFoundText(const QString& targetDrive, const QString& dataFileName) {
  return QStringLiteral("The destination drive may be unavailable.  Check your\nhardware.  If drive ") +
         targetDrive.toUpper() + QStringLiteral(" is no longer available, delete the\ndata file ") + dataFileName +
         QStringLiteral(" and re-enter using a valid drive.");
}

QString abnormalErrorText() {
  return QStringLiteral("An abnormal error has occured.  This program will terminate.\n"
                        "Note that the file may NOT have been imported.");
}

// The file layer's texts are "<what failed>: <path>", and the importers' own failures carry
// the path alone.
QString failedWinPath(const platform::fs::FileError& e) {
  const QString what = QString::fromStdString(e.what());
  const QString lead = platform::fs::errorText(e.number()) + QStringLiteral(": ");
  const QString path = what.startsWith(lead) ? what.mid(lead.size()) : what;
  const bool named = path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':') && path[2] == QLatin1Char('\\');
  return named ? path : QString();
}

QString cannotBeWrittenText(const QString& folder, int number) {
  namespace fs = platform::fs;
  QString why;
  if (number == fs::PermissionDenied)
    why = QStringLiteral("the folder is read-only, or this user may not write there.");
  else if (number == fs::DiskFull)
    why = QStringLiteral("drive ") + folder.left(1).toUpper() + QStringLiteral(" is full. Free some space on it.");
  else
    why = fs::errorText(number) + QStringLiteral(" (error ") + QString::number(number) + QStringLiteral(").");
  return folder + QStringLiteral(" cannot be written to: ") + why;
}

ImportFailure describeFailure(const platform::fs::FileError& e, const QString& P, const QString& N, const QString& D) {
  namespace fs = platform::fs;
  ImportFailure f;
  f.number = e.number();
  QString source;  // the source's full path; empty when its name cannot be used at all
  try {
    source = fs::fullPath(sourcePath(P, N));
  } catch (const fs::FileError&) {
  }
  const QString path = failedWinPath(e);
  const bool isSource = !source.isEmpty() && path.compare(source, Qt::CaseInsensitive) == 0;
  const QString folder = path.isEmpty() ? D.toUpper() + QStringLiteral(":\\ZDWAVE") : path.left(path.lastIndexOf('\\'));
  const QString drive = path.isEmpty() ? D.toUpper() : path.left(1).toUpper();
  // Whatever fails on the source's own path is the source's failure: the other files of a run
  // can still be imported.
  if (isSource) {
    f.aboutSource = true;
    switch (f.number) {
      case fs::BadFileName:
        break;  // below
      case fs::FileNotFound:
      case fs::PathNotFound:
      case fs::DeviceUnavailable:
        f.words = source + QStringLiteral(" is no longer there: it was moved, renamed or deleted.");
        f.reason = QStringLiteral("no longer there");
        return f;
      case fs::PermissionDenied:
        f.words = source + QStringLiteral(" cannot be read: access to it is denied.");
        f.reason = QStringLiteral("cannot be read");
        return f;
      default:
        f.words = source + QStringLiteral(" cannot be read: ") + fs::errorText(f.number) + QLatin1Char('.');
        f.reason = QStringLiteral("cannot be read: ") + fs::errorText(f.number);
        return f;
    }
  }
  switch (f.number) {
    case fs::BadFileName: {
      f.aboutSource = source.isEmpty() || isSource;
      const QString name = f.aboutSource || path.isEmpty() ? N : path.mid(path.lastIndexOf('\\') + 1);
      f.words = QStringLiteral("The name ") + name +
                QStringLiteral(" cannot be used: a file name may not hold \\ / : \" * ? < > | or control characters.");
      f.reason = QStringLiteral("name not usable");
      break;
    }
    case fs::DiskFull:
      f.words = QStringLiteral("Drive ") + drive + QStringLiteral(" is full. Free some space on it and import ") + N +
                QStringLiteral(" again.");
      break;
    case fs::PermissionDenied:
      f.words = cannotBeWrittenText(folder, fs::PermissionDenied);
      break;
    default:
      break;
  }
  return f;
}

QPixmap hintArrow(bool pointsRight) {
  QPixmap pixmap(25, 25);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(200, 0, 0));
  p.setPen(Qt::NoPen);
  QPolygon arrow;
  if (pointsRight) arrow << QPoint(2, 9) << QPoint(13, 9) << QPoint(13, 3) << QPoint(23, 12) << QPoint(13, 21)
                         << QPoint(13, 15) << QPoint(2, 15);
  else arrow << QPoint(22, 9) << QPoint(11, 9) << QPoint(11, 3) << QPoint(1, 12) << QPoint(11, 21) << QPoint(11, 15)
             << QPoint(22, 15);
  p.drawPolygon(arrow);
  return pixmap;
}

}  // namespace cattools
