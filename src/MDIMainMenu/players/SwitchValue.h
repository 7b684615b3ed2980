#pragma once
// A player switch as the settings files hold it: a bare number or a quoted text, compared
// by value. "1" and 1 are the same switch value, and so are 0, "0", "" and a value never
// set: a missing file must read as the switch's off state, never as a third state.
#include <QString>

namespace players {

class SwitchValue {
 public:
  SwitchValue() = default;
  SwitchValue(int n) : text_(QString::number(n)), set_(true) {}  // NOLINT: numbers are common
  SwitchValue(const QString& t) : text_(t), set_(true) {}        // NOLINT
  SwitchValue(const char* t) : text_(QString::fromLatin1(t)), set_(true) {}  // NOLINT

  bool isSet() const { return set_; }
  // The text as read or set; "" when never set.
  QString text() const { return text_; }

  bool operator==(const SwitchValue& o) const;
  bool operator!=(const SwitchValue& o) const { return !(*this == o); }

 private:
  QString text_;
  bool set_ = false;
};

}  // namespace players
