#pragma once
// Ground for the entry-screen tests: the window-test ground (data root and folders, the audio
// engine without a device, scripted dialogs, typing, records and audio files) with the
// template folder, and the screens opened as the main menu opens them.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "EntryScreens.h"
#include "MDIMainMenu/catalogue/EntryScreen.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordITLiner.h"
#include "MDIMainMenu/catalogue/RecordITSpot.h"
#include "MDIMainMenu/catalogue/RecordIt.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "TestSupport.h"
#include "UiTesting.h"
#include "WindowTestKit.h"

namespace cattest {

using catalogue::EntryScreen;

// The three screens, for tables of cases.
using testsupport::Screen;
using testsupport::screen;
using testsupport::screenName;

// The recorder screen a kind's "&Record Now" opens.
inline ui::Form& recorderOf(Screen s) {
  switch (s) {
    case Screen::Spot: return forms::get<RecordITSpot>();
    case Screen::Music: return forms::get<RecordIt>();
    default: return forms::get<RecordITLiner>();
  }
}

class CatalogueTest : public testsupport::WindowTest {
 protected:
  void SetUp() override;

  // Loads and shows a screen as the main menu does.
  static EntryScreen& open(Screen s) { return testsupport::openScreen(s); }
};

}  // namespace cattest
