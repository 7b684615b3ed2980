#include "platform/ui/QuoteGuard.h"

#include "platform/ui/Dialogs.h"

namespace platform::ui {

namespace {
const QChar kQuote = QLatin1Char('"');
}

void refuseQuoteKey(int& KeyAscii) {
  if (KeyAscii != '"') return;
  platform::dialogs().MsgBox(QStringLiteral("Never Enter Quotes (") + kQuote +
                                 QStringLiteral(") in these data fields\nLet's try this again..."),
                             platform::vbOKOnly + platform::vbExclamation, QStringLiteral("No Quotes! "));
  // What was typed before the quote stays.
  KeyAscii = 0;
}

void removeQuotes(TextBox& box) {
  QString t = box.Text();
  if (t.contains(kQuote)) box.setText(t.remove(kQuote));
}

void guardQuotes(TextBox& box) {
  box.onKeyPress = [](int& k) { refuseQuoteKey(k); };
  box.onChange = [&box] { removeQuotes(box); };
}

}  // namespace platform::ui
