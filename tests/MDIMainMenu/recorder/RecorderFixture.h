#pragma once
// Ground for the recorder-screen tests: a fresh data root with the fixed folders, the
// recorder fed by a scripted input (a known signal, fed as the clock moves on), the
// audio engine without a device, scripted dialogs, and helpers that write the hand-over
// and read back the record and the take.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "MDIMainMenu/catalogue/RecordITLiner.h"
#include "MDIMainMenu/catalogue/RecordITSpot.h"
#include "MDIMainMenu/catalogue/RecordIt.h"
#include "TestSupport.h"
#include "platform/audio/WaveRecorder.h"
#include "UiTesting.h"

namespace rectest {

using catalogue::RecorderScreen;

enum class Kind { Spot, Music, Liner };
RecorderScreen& screen(Kind k);
const char* kindName(Kind k);

// What a take's file holds.
struct Wave {
  bool opened = false;
  int rate = 0;
  int channels = 0;
  int format = 0;  // libsndfile's major | subtype
  long long frames = 0;
};

class RecorderTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static platform::ui::test::ScriptedDialogs& boxes() { return platform::ui::test::dialogs(); }
  static void event(const std::function<void()>& fn) { platform::ui::runHandler(fn); }
  // Delivers the recorder's queued events, as the window thread's loop would.
  static void deliver();

  // C:\ZDDATA\TEMP.DAT with these values, one quoted value per line (as an entry screen
  // writes it); the record file too when `alsoRecord`.
  static void handOff(const QStringList& values, bool alsoRecord = true);
  static void writeRecord(const QString& id, const QStringList& values);
  // Loads and shows the screen as its entry screen's "&Record Now" does.
  static RecorderScreen& open(Kind k);
  // Presses a button as the operator does (it must be enabled), then delivers the events.
  static void press(platform::ui::CommandButton& button);

  // Feeds the running take `ms` of a known signal in 100 ms buffers while the clock moves
  // on, until the input closes. Returns the milliseconds fed.
  long long record(long long ms);
  // Moves the clock on, delivering the recorder's events as it goes.
  void advance(qint64 ms);

  // Stores a format as "S&ave Settings" does.
  static void storeFormat(int rate, int bits, int channels);

  static QStringList lines(const QString& winPath);  // without CR LF; empty when missing
  static QStringList quoted(const QStringList& values);
  static bool exists(const QString& winPath);
  static Wave readWave(const QString& winPath);
  static void makeDrive(QChar letter);
  // A small valid WAV standing for an earlier take.
  static void writeOldWav(const QString& winPath);
};

}  // namespace rectest
