#pragma once
// Classic colours and sizes: the 16-colour palette numbers (7 light grey, 11 light cyan,
// 13 light magenta, 14 yellow, 15 bright white...), RGB values, twips (15 per pixel), and
// the one interface font every window is laid out for.
#include <QColor>
#include <QFont>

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

// The font of every window, box and control: DejaVu Sans at 8 points, drawn at 80 % of its
// width. The windows keep their classic positions and sizes in twips, which were laid out
// for a dialog font that much narrower than a Linux sans at the same size; with this font
// their captions fit as they did there. The condensed face is used where it is installed;
// elsewhere the regular face is drawn narrower.
QFont interfaceFont();

}  // namespace platform::ui
