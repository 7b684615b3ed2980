#pragma once
// A record value cannot hold a double quote (it would end the quoted value early and
// shift every later field). The boxes whose text goes into a record refuse it: a typed
// quote gets the "No Quotes! " box and is not inserted, a pasted one is taken out.
#include "platform/ui/Controls.h"

namespace platform::ui {

// For a box's onKeyPress: shows the box and cancels the key when it is a double quote.
void refuseQuoteKey(int& KeyAscii);
// For a box's onChange: takes every double quote out of the box's text.
void removeQuotes(TextBox& box);
// Installs both on a box that has no key-press or change handler of its own.
void guardQuotes(TextBox& box);

}  // namespace platform::ui
