#include "platform/ui/Colors.h"

#include <QApplication>
#include <QPalette>
#include <cmath>

namespace platform::ui {

QColor qbColor(int n) {
  static const QRgb palette[16] = {
      qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 128, 0),     qRgb(0, 128, 128),
      qRgb(128, 0, 0),     qRgb(128, 0, 128),   qRgb(128, 128, 0),   qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(0, 0, 255),     qRgb(0, 255, 0),     qRgb(0, 255, 255),
      qRgb(255, 0, 0),     qRgb(255, 0, 255),   qRgb(255, 255, 0),   qRgb(255, 255, 255),
  };
  if (n < 0 || n > 15) return QColor(0, 0, 0);
  return QColor(palette[n]);
}

QColor rgb(int red, int green, int blue) {
  auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return QColor(clamp(red), clamp(green), clamp(blue));
}

QColor windowBackgroundColor() { return QApplication::palette().color(QPalette::Base); }
QColor buttonFaceColor() { return QApplication::palette().color(QPalette::Window); }

int twipsToPixels(int twips) { return static_cast<int>(std::lround(twips / static_cast<double>(kTwipsPerPixel))); }
int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

QFont interfaceFont() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(8);
  f.setStretch(80);
  return f;
}

}  // namespace platform::ui
