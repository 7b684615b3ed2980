#include "RecorderFixture.h"

#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Capture.h"
#include "platform/fs/Fs.h"
#include "platform/settings/Registry.h"
#include "records/TextRecord.h"

namespace rectest {

using platform::audio::ScriptedCapture;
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
  ZedraTest::SetUp();
  platform::audio::AudioEngine::instance().useManualRendering();
  WaveRecorder::setCaptureFactory([] { return std::make_unique<ScriptedCapture>(); });
  for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE", "C:\\ZDTEMPLT"}) platform::fs::MkDir(QString::fromLatin1(d));
}

void RecorderTest::TearDown() {
  // Windows first: their recorders end any take while the scripted input still exists.
  platform::ui::resetForTests();
  deliver();
  WaveRecorder::setCaptureFactory(nullptr);
  WaveRecorder::setFormatChooser(nullptr);
  platform::fs::clearFaults();
  ZedraTest::TearDown();
}

void RecorderTest::deliver() { QCoreApplication::sendPostedEvents(); }

void RecorderTest::handOff(const QStringList& values, bool alsoRecord) {
  records::Record r;
  for (const QString& v : values) r << records::Value(v);
  records::writeValues(QStringLiteral("C:\\ZDDATA\\TEMP.DAT"), r);
  if (alsoRecord && values.size() > 1) writeRecord(values[1], values);
}

void RecorderTest::writeRecord(const QString& id, const QStringList& values) {
  records::Record r;
  for (const QString& v : values) r << records::Value(v);
  records::writeValues(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"), r);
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

QStringList RecorderTest::lines(const QString& winPath) {
  if (!exists(winPath)) return {};
  QString text = QString::fromLatin1(testsupport::readHostFile(winPath));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << winPath.toStdString();
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

QStringList RecorderTest::quoted(const QStringList& values) {
  QStringList q;
  for (const QString& v : values) q << u'"' + v + u'"';
  return q;
}

bool RecorderTest::exists(const QString& winPath) { return platform::fs::fileExists(winPath); }

Wave RecorderTest::readWave(const QString& winPath) {
  Wave w;
  if (!exists(winPath)) return w;
  SF_INFO info{};
  SNDFILE* f = sf_open(testsupport::hostPath(winPath).toLocal8Bit().constData(), SFM_READ, &info);
  if (!f) return w;
  w.opened = true;
  w.rate = info.samplerate;
  w.channels = info.channels;
  w.format = info.format;
  w.frames = info.frames;
  sf_close(f);
  return w;
}

void RecorderTest::makeDrive(QChar letter) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(platform::fs::driveFolder(letter).string())));
}

void RecorderTest::writeOldWav(const QString& winPath) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::vector<short> samples(800, 1000);
  SNDFILE* f = sf_open(testsupport::hostPath(winPath).toLocal8Bit().constData(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

}  // namespace rectest
