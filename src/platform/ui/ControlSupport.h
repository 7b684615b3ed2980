#pragma once
// Private to platform/ui: helpers the control classes share.
#include <QObject>
#include <QString>
#include <stdexcept>

#include "platform/ui/Controls.h"

namespace platform::ui::detail {

[[noreturn]] inline void invalidValue() { throw std::invalid_argument("Invalid property value"); }

// Connects a widget's signal to f while that widget is still the control's widget.
template <class Sender, class Signal, class F>
void listen(Control* c, Sender* sender, Signal signal, F f) {
  QWidget* mine = c->widget();
  QObject::connect(sender, signal, c->context(), [c, mine, f](auto&&...) {
    if (c->widget() == mine) f();
  });
}

// Where item goes in a list kept in order ignoring case (after its equals).
template <class At>
int sortedPosition(int count, const QString& item, At at) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (QString::compare(item, at(mid), Qt::CaseInsensitive) < 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace platform::ui::detail
