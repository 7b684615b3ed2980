#pragma once
// Ground for the entry-screen tests: a fresh data root with the fixed folders, the audio
// engine without a device, scripted dialogs, and helpers that type into a window's boxes,
// write records and audio files, and read back what the screens wrote.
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

namespace cattest {

using catalogue::EntryScreen;

// The three screens, for tables of cases.
enum class Screen { Spot, Music, Liner };
EntryScreen& screen(Screen s);
const char* screenName(Screen s);

class CatalogueTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static platform::ui::test::ScriptedDialogs& boxes() { return platform::ui::test::dialogs(); }

  // Loads and shows a screen as the main menu does.
  static EntryScreen& open(Screen s);
  // Runs fn as an event of the window (widgets of a window unloaded inside stay until it ends).
  static void event(const std::function<void()>& fn) { platform::ui::runHandler(fn); }

  // Types text into a box key by key, as the operator does (key rules, then the box).
  static void type(platform::ui::TextBox& box, const QString& text);
  static void backspace(platform::ui::TextBox& box);
  // Pastes text at the caret through the clipboard and the paste key.
  static void paste(platform::ui::TextBox& box, const QString& text);

  // A record file C:\ZDDATA\<id>.DAT with these values, one quoted value per line.
  static void writeRecord(const QString& id, const QStringList& values);
  // The lines of a file without their CR LF; empty when the file is missing.
  static QStringList lines(const QString& winPath);
  static QStringList quoted(const QStringList& values);  // each value between double quotes
  static bool exists(const QString& winPath);

  // A drive folder (D:...) and folders on it.
  static void makeDrive(QChar letter);
  static void makeDir(const QString& winPath);
  // A 16-bit mono WAV of `ms` milliseconds at 8000 Hz.
  static void writeWav(const QString& winPath, int ms);
  // An MP3 of `frames` silent MPEG-1 layer III frames (1152 samples each at 44.1 kHz).
  static void writeMp3(const QString& winPath, int frames);
};

}  // namespace cattest
