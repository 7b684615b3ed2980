#include "ExistingFixture.h"

#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "records/TextRecord.h"

namespace existing {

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

void ExistingTest::SetUp() {
  ZedraTest::SetUp();
  platform::audio::AudioEngine::instance().useManualRendering();
  for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE"}) platform::fs::MkDir(QString::fromLatin1(d));
}

void ExistingTest::TearDown() {
  platform::fs::clearFaults();
  ZedraTest::TearDown();
}

const platform::ui::test::ScriptedDialogs::Box& ExistingTest::lastBox() {
  static const platform::ui::test::ScriptedDialogs::Box none;
  const auto& t = boxes().transcript();
  EXPECT_FALSE(t.empty()) << "no box was shown";
  return t.empty() ? none : t.back();
}

EntryScreen& ExistingTest::open(Screen s) {
  EntryScreen& e = screen(s);
  event([&] { e.show(); });
  return e;
}

QStringList ExistingTest::listed(EntryScreen& s) {
  QStringList names;
  for (int i = 0; i < s.File1.ListCount(); ++i) names << s.File1.List(i);
  return names;
}

namespace {

QListWidget* listOf(EntryScreen& s) { return static_cast<QListWidget*>(s.File1.widget()); }

QPoint entryCentre(EntryScreen& s, const QString& name) {
  QListWidget* lw = listOf(s);
  const auto found = lw->findItems(name, Qt::MatchFixedString);
  EXPECT_EQ(found.size(), 1) << name.toStdString() << " is not listed";
  return found.isEmpty() ? QPoint() : lw->visualItemRect(found.first()).center();
}

void mouse(QWidget* target, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}

void sendKey(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

}  // namespace

void ExistingTest::clickEntry(EntryScreen& s, const QString& name) {
  const QPoint p = entryCentre(s, name);
  QWidget* viewport = listOf(s)->viewport();
  mouse(viewport, QEvent::MouseButtonPress, p);
  mouse(viewport, QEvent::MouseButtonRelease, p);
}

void ExistingTest::doubleClickEntry(EntryScreen& s, const QString& name) {
  clickEntry(s, name);
  const QPoint p = entryCentre(s, name);
  QWidget* viewport = listOf(s)->viewport();
  mouse(viewport, QEvent::MouseButtonDblClick, p);
  mouse(viewport, QEvent::MouseButtonRelease, p);
}

void ExistingTest::pressEnterInList(EntryScreen& s) { sendKey(listOf(s), Qt::Key_Return, QStringLiteral("\r")); }

void ExistingTest::type(platform::ui::TextBox& box, const QString& text) {
  for (QChar c : text) {
    const QChar u = c.toUpper();
    const int key = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ? int(u.unicode()) : int(Qt::Key_unknown);
    sendKey(box.widget(), key, QString(c));
  }
}

void ExistingTest::writeRecord(const QString& id, const QStringList& values) {
  QByteArray text;
  for (const QString& v : values) {
    if (v == QLatin1String("\n"))
      text += "\r\n";
    else if (v == QLatin1String("#NULL#"))
      text += "#NULL#\r\n";
    else
      text += '"' + v.toLatin1() + "\"\r\n";
  }
  testsupport::writeHostFile(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"), text);
}

QStringList ExistingTest::lines(const QString& winPath) {
  if (!exists(winPath)) return {};
  QString text = QString::fromLatin1(testsupport::readHostFile(winPath));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << winPath.toStdString();
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

QStringList ExistingTest::quoted(const QStringList& values) {
  QStringList q;
  for (const QString& v : values) q << u'"' + v + u'"';
  return q;
}

bool ExistingTest::exists(const QString& winPath) { return platform::fs::fileExists(winPath); }

void ExistingTest::makeDrive(QChar letter) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(platform::fs::driveFolder(letter).string())));
}

void ExistingTest::makeDir(const QString& winPath) { platform::fs::MkDir(winPath); }

void ExistingTest::writeWav(const QString& winPath, int ms) {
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

void ExistingTest::writeMp3(const QString& winPath, int frames) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono, no padding: 417 bytes a frame.
  // Side information and main data all zero decode as silence.
  QByteArray frame(417, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0xC0);
  testsupport::writeHostFile(winPath, frame.repeated(frames));
}

void ExistingTest::play(int ms) {
  // In steps of 50 ms, so that every timer tick sees the audio played up to its time.
  for (int done = 0; done < ms; done += 50) {
    const int step = std::min(50, ms - done);
    platform::audio::AudioEngine::instance().render(44100 * step / 1000);
    clock.advance(step);
  }
}

}  // namespace existing
