#pragma once
// The three entry screens, for tables of cases.
#include "MDIMainMenu/catalogue/EntryScreen.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "platform/ui/Form.h"

namespace testsupport {

enum class Screen { Spot, Music, Liner };

inline catalogue::EntryScreen& screen(Screen s) {
  switch (s) {
    case Screen::Spot: return forms::get<RecordSpot>();
    case Screen::Music: return forms::get<RecordASong>();
    default: return forms::get<RecordLiner>();
  }
}

inline const char* screenName(Screen s) {
  switch (s) {
    case Screen::Spot: return "spot";
    case Screen::Music: return "music";
    default: return "liner";
  }
}

// Loads and shows a screen as the main menu does.
inline catalogue::EntryScreen& openScreen(Screen s) {
  catalogue::EntryScreen& e = screen(s);
  platform::ui::runHandler([&] { e.show(); });
  return e;
}

}  // namespace testsupport
