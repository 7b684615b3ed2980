#pragma once
// The picture of the players' notes button (the random player's "Text Editor", the pick-list
// player's "Notes"): a small sheet of lined paper, shown while the button has no caption.
#include <QPixmap>

namespace players {
QPixmap notesPicture();
}  // namespace players
