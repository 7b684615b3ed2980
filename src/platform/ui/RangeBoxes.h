#pragma once
// The two range boxes of the printouts and the log program ("Lowest:" and "Highest:" entry
// numbers). Each is taken as a whole number, its leading number with the fraction dropped,
// so that rows always run from one whole position to another ("2.5" is 2, "x" is 0).
#include <QString>

namespace platform::ui {

class TextBox;

// The whole number of a range box, clamped to +-1e9.
int wholeNumber(const QString& text);

// Checks lowest and highest against the rows 1..rows there are, in this order: lowest below
// 1, lowest above the rows, lowest above highest, highest above the rows. A failure shows its
// "Invalid Entry" box, empties the box at fault, repaints it and gives it the focus, and
// returns false; the operator corrects that box and tries again.
bool checkRange(TextBox& lowestBox, TextBox& highestBox, int rows);

}  // namespace platform::ui
