#include "RecorderFixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

#include "ScriptedCapture.h"
#include "platform/settings/Registry.h"

namespace rectest {

using testsupport::ScriptedCapture;
using platform::audio::WaveRecorder;

RecorderScreen& screen(Kind k) {
  switch (k) {
    case Kind::Spot: return forms::get<RecordITSpot>();
    case Kind::Music: return forms::get<RecordIt>();
    default: return forms::get<RecordITLiner>();
  }
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Spot: return "spot";
    case Kind::Music: return "music";
    default: return "liner";
  }
}

void RecorderTest::SetUp() {
  WindowTest::SetUp();
  WaveRecorder::setCaptureFactory([] { return std::make_unique<ScriptedCapture>(); });
  makeDir(QStringLiteral("C:\\ZDTEMPLT"));
}

void RecorderTest::TearDown() {
  // Windows first: their recorders end any take while the scripted input still exists.
  platform::ui::resetForTests();
  deliver();
  WaveRecorder::setCaptureFactory(nullptr);
  WaveRecorder::setFormatChooser(nullptr);
  WindowTest::TearDown();
}

void RecorderTest::deliver() { QCoreApplication::sendPostedEvents(); }

void RecorderTest::handOff(const QStringList& values, bool alsoRecord) {
  writeValues(QStringLiteral("C:\\ZDDATA\\TEMP.DAT"), values);
  if (alsoRecord && values.size() > 1) writeRecord(values[1], values);
}

RecorderScreen& RecorderTest::open(Kind k) {
  RecorderScreen& s = screen(k);
  event([&] {
    s.load();
    s.show();
  });
  deliver();
  return s;
}

void RecorderTest::press(platform::ui::CommandButton& button) {
  EXPECT_TRUE(button.Enabled()) << button.Caption().toStdString() << " is disabled";
  event([&] { button.click(); });
  deliver();
}

long long RecorderTest::record(long long ms) {
  ScriptedCapture* input = ScriptedCapture::active();
  if (!input) {
    ADD_FAILURE() << "no take is being recorded";
    return 0;
  }
  const int rate = input->rate();
  const int channels = input->channels();
  // Whole frames that cover the milliseconds asked for.
  const long long total = (ms * rate + 999) / 1000;
  const long long block = rate / 10;
  long long fed = 0;
  while (fed < total && ScriptedCapture::active() == input) {
    const long long n = std::min(block, total - fed);
    std::vector<float> data(static_cast<size_t>(n * channels));
    for (long long i = 0; i < n; ++i) {
      // Left: a square wave at half scale; right at a quarter.
      const float v = ((fed + i) / 50) % 2 ? 0.5f : -0.5f;
      for (int c = 0; c < channels; ++c) data[static_cast<size_t>(i * channels + c)] = c == 0 ? v : v / 2;
    }
    input->feed(data);
    fed += n;
    // A disk that keeps up: the writer has written the block before the clock moves on.
    WaveRecorder::waitAllWritten();
    advance(100);
  }
  return fed * 1000 / rate;
}

void RecorderTest::advance(qint64 ms) {
  for (qint64 done = 0; done < ms; done += 50) {
    clock.advance(std::min<qint64>(50, ms - done));
    deliver();
  }
}

void RecorderTest::storeFormat(int rate, int bits, int channels) {
  platform::settings::setValue(platform::settings::Hive::CurrentUser, RecorderScreen::formatKey(),
                               RecorderScreen::formatValue(),
                               QStringLiteral("%1,%2,%3").arg(rate).arg(bits).arg(channels));
}

}  // namespace rectest
