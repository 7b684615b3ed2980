#pragma once
// Ground for the recorder-screen tests: the window-test ground (data root and folders, the
// audio engine without a device, scripted dialogs, records and audio files) with the template
// folder, the recorder fed by a scripted input (a known signal, fed as the clock moves on), and
// helpers that write the hand-over and read back the record and the take.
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
#include "WindowTestKit.h"

namespace rectest {

using catalogue::RecorderScreen;

enum class Kind { Spot, Music, Liner };
RecorderScreen& screen(Kind k);
const char* kindName(Kind k);

// What a take's file holds.
using testsupport::Wave;

class RecorderTest : public testsupport::WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Delivers the recorder's queued events, as the window thread's loop would.
  static void deliver();

  // C:\ZDDATA\TEMP.DAT with these values, one quoted value per line (as an entry screen
  // writes it); the record file too when `alsoRecord`.
  static void handOff(const QStringList& values, bool alsoRecord = true);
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

  // A small valid WAV standing for an earlier take.
  static void writeOldWav(const QString& winPath) { writeWav(winPath, 100); }
};

}  // namespace rectest
