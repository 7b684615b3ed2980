#include "MDIMainMenu/cattools/ImportShared.h"

#include <QPainter>
#include <QPolygon>

namespace cattools {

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
