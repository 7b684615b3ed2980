#pragma once
// Classic colours and sizes: the 16-colour palette numbers (7 light grey, 11 light cyan,
// 13 light magenta, 14 yellow, 15 bright white...), RGB values, and twips (15 per pixel).
#include <QColor>

namespace platform::ui {

// Colour n (0..15) of the 16-colour palette; out-of-range numbers give black.
QColor qbColor(int n);
QColor rgb(int red, int green, int blue);
// The system's window-background colour (the colour of an empty text box).
QColor windowBackgroundColor();
// The system's button-face colour (the colour of a form or a frame).
QColor buttonFaceColor();

constexpr int kTwipsPerPixel = 15;
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

}  // namespace platform::ui
