#include "MDIMainMenu/players/NotesPicture.h"

#include <QColor>
#include <QPainter>

namespace players {

QPixmap notesPicture() {
  QPixmap sheet(16, 16);
  sheet.fill(Qt::transparent);
  QPainter p(&sheet);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawRect(2, 1, 11, 13);
  p.setPen(QColor(40, 90, 200));
  for (int y = 4; y <= 11; y += 2) p.drawLine(4, y, 11, y);
  return sheet;
}

}  // namespace players
