#include "platform/ui/RangeBoxes.h"

#include <cmath>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/Numbers.h"

namespace platform::ui {

int wholeNumber(const QString& text) {
  const double v = std::trunc(records::Val(text));
  if (v >= 1e9) return 1000000000;
  if (v <= -1e9) return -1000000000;
  return static_cast<int>(v);
}

bool checkRange(TextBox& lowestBox, TextBox& highestBox, int rows) {
  const int lowest = wholeNumber(lowestBox.Text());
  const int highest = wholeNumber(highestBox.Text());
  auto refuse = [](const QString& message, TextBox& box) {
    platform::dialogs().MsgBox(message, platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Invalid Entry"));
    box.setText(QString());
    box.Refresh();
    box.SetFocus();
    return false;
  };
  if (lowest < 1)
    return refuse(QStringLiteral("'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character"), lowestBox);
  if (lowest > rows) return refuse(QStringLiteral("'Lowest' Number is Too High"), lowestBox);
  if (lowest > highest) return refuse(QStringLiteral("'Highest' Number is Less Than 'Lowest' Number"), highestBox);
  if (highest > rows) return refuse(QStringLiteral("'Highest' Number is Too High"), highestBox);
  return true;
}

}  // namespace platform::ui
