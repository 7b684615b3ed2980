#pragma once
// Ground for the tests of loading existing records on the entry screens: the window-test
// ground (data root and folders, the audio engine without a device, scripted dialogs, typing,
// records and audio files), with the record list driven as the operator does (mouse and keys
// through Qt), records written in the recorder's form too, and audio played while the clock moves.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "EntryScreens.h"
#include "MDIMainMenu/catalogue/EntryScreen.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "TestSupport.h"
#include "UiTesting.h"
#include "WindowTestKit.h"

namespace existing {

using catalogue::EntryScreen;

using testsupport::Screen;
using testsupport::screen;
using testsupport::screenName;

class ExistingTest : public testsupport::WindowTest {
 protected:
  // Loads and shows a screen as the main menu does.
  static EntryScreen& open(Screen s) { return testsupport::openScreen(s); }

  // The record list, driven with the mouse and the keyboard.
  static QStringList listed(EntryScreen& s);
  static void clickEntry(EntryScreen& s, const QString& name);
  static void doubleClickEntry(EntryScreen& s, const QString& name);
  static void pressEnterInList(EntryScreen& s);

  // C:\ZDDATA\<id>.DAT with these values, one quoted value per line; recorder-form
  // extras (empty lines, a null) are passed as "\n" and "#NULL#" and written bare.
  static void writeRecord(const QString& id, const QStringList& values);

  // Lets `ms` of audio play (the engine pulled as a device would) while the clock moves on.
  void play(int ms);
};

}  // namespace existing
