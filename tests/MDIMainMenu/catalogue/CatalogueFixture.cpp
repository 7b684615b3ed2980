#include "CatalogueFixture.h"

#include <sndfile.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "records/TextRecord.h"

namespace cattest {

EntryScreen& screen(Screen s) {
  switch (s) {
    case Screen::Spot: return forms::get<RecordSpot>();
    case Screen::Music: return forms::get<RecordASong>();
    default: return forms::get<RecordLiner>();
  }
}

const char* screenName(Screen s) {
  switch (s) {
    case Screen::Spot: return "spot";
    case Screen::Music: return "music";
    default: return "liner";
  }
}

void CatalogueTest::SetUp() {
  ZedraTest::SetUp();
  platform::audio::AudioEngine::instance().useManualRendering();
  namespace fs = platform::fs;
  for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE", "C:\\ZDTEMPLT"}) fs::MkDir(QString::fromLatin1(d));
}

void CatalogueTest::TearDown() {
  platform::fs::clearFaults();
  ZedraTest::TearDown();
}

EntryScreen& CatalogueTest::open(Screen s) {
  EntryScreen& e = screen(s);
  event([&] { e.show(); });
  return e;
}

namespace {
void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

int keyOf(QChar c) {
  const QChar u = c.toUpper();
  if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return u.unicode();
  if (c == u' ') return Qt::Key_Space;
  return Qt::Key_unknown;
}
}  // namespace

void CatalogueTest::type(platform::ui::TextBox& box, const QString& text) {
  for (QChar c : text) sendKey(box.widget(), keyOf(c), Qt::NoModifier, QString(c));
}

void CatalogueTest::backspace(platform::ui::TextBox& box) {
  sendKey(box.widget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
}

void CatalogueTest::paste(platform::ui::TextBox& box, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  sendKey(box.widget(), Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
}

void CatalogueTest::writeRecord(const QString& id, const QStringList& values) {
  records::Record r;
  for (const QString& v : values) r << records::Value(v);
  records::writeValues(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"), r);
}

QStringList CatalogueTest::lines(const QString& winPath) {
  if (!exists(winPath)) return {};
  QString text = QString::fromLatin1(testsupport::readHostFile(winPath));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << winPath.toStdString();
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

QStringList CatalogueTest::quoted(const QStringList& values) {
  QStringList q;
  for (const QString& v : values) q << u'"' + v + u'"';
  return q;
}

bool CatalogueTest::exists(const QString& winPath) { return platform::fs::fileExists(winPath); }

void CatalogueTest::makeDrive(QChar letter) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(platform::fs::driveFolder(letter).string())));
}

void CatalogueTest::makeDir(const QString& winPath) { platform::fs::MkDir(winPath); }

void CatalogueTest::writeWav(const QString& winPath, int ms) {
  const int rate = 8000;
  const long frames = static_cast<long>(ms) * rate / 1000;
  std::vector<short> samples(static_cast<size_t>(frames));
  for (long i = 0; i < frames; ++i) samples[static_cast<size_t>(i)] = static_cast<short>((i % 40) * 300 - 6000);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const QByteArray host = testsupport::hostPath(winPath).toLocal8Bit();
  SNDFILE* f = sf_open(host.constData(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  ASSERT_EQ(sf_write_short(f, samples.data(), frames), frames);
  sf_close(f);
}

void CatalogueTest::writeMp3(const QString& winPath, int frames) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono, no padding: 417 bytes a frame.
  // Side information and main data all zero decode as silence.
  QByteArray frame(417, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0xC0);
  testsupport::writeHostFile(winPath, frame.repeated(frames));
}

}  // namespace cattest
