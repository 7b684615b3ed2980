#include "MDIMainMenu/players/SwitchValue.h"

namespace players {
namespace {

// The number a text holds as a whole ("1", " 0 ", "1.0"); false for any other text.
bool wholeNumber(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    value = 0;  // empty and never set count as 0
    return true;
  }
  bool ok = false;
  value = t.toDouble(&ok);
  return ok;
}

}  // namespace

bool SwitchValue::operator==(const SwitchValue& o) const {
  double a = 0, b = 0;
  if (wholeNumber(text_, a) && wholeNumber(o.text_, b)) return a == b;
  return text_ == o.text_;
}

}  // namespace players
