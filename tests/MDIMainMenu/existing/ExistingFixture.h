#pragma once
// Ground for the tests of loading existing records on the entry screens: a fresh data root
// with the fixed folders, the audio engine without a device, scripted dialogs, and helpers
// that write records and audio, drive the record list as the operator does (mouse and
// keys through Qt), and let audio play while the clock moves.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "MDIMainMenu/catalogue/EntryScreen.h"
#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "TestSupport.h"
#include "UiTesting.h"

namespace existing {

using catalogue::EntryScreen;

enum class Screen { Spot, Music, Liner };
EntryScreen& screen(Screen s);
const char* screenName(Screen s);

class ExistingTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static platform::ui::test::ScriptedDialogs& boxes() { return platform::ui::test::dialogs(); }
  // The last box shown.
  static const platform::ui::test::ScriptedDialogs::Box& lastBox();

  // Loads and shows a screen as the main menu does.
  static EntryScreen& open(Screen s);
  // Runs fn as an event of the window.
  static void event(const std::function<void()>& fn) { platform::ui::runHandler(fn); }

  // The record list, driven with the mouse and the keyboard.
  static QStringList listed(EntryScreen& s);
  static void clickEntry(EntryScreen& s, const QString& name);
  static void doubleClickEntry(EntryScreen& s, const QString& name);
  static void pressEnterInList(EntryScreen& s);
  // Types text into a box key by key.
  static void type(platform::ui::TextBox& box, const QString& text);

  // C:\ZDDATA\<id>.DAT with these values, one quoted value per line; recorder-form
  // extras (empty lines, a null) are passed as "\n" and "#NULL#" and written bare.
  static void writeRecord(const QString& id, const QStringList& values);
  // The lines of a file without their CR LF; empty when the file is missing.
  static QStringList lines(const QString& winPath);
  static QStringList quoted(const QStringList& values);
  static bool exists(const QString& winPath);

  static void makeDrive(QChar letter);
  static void makeDir(const QString& winPath);
  // A 16-bit mono WAV of `ms` milliseconds at 8000 Hz.
  static void writeWav(const QString& winPath, int ms);
  // An MP3 of `frames` silent MPEG-1 layer III frames (1152 samples each at 44.1 kHz).
  static void writeMp3(const QString& winPath, int frames);

  // Lets `ms` of audio play (the engine pulled as a device would) while the clock moves on.
  void play(int ms);
};

}  // namespace existing
