#include "WindowTestKit.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <vector>

#include "records/TextRecord.h"

namespace testsupport {

void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

void makeDrive(QChar letter) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(platform::fs::driveFolder(letter).string())));
}

namespace {
int keyOf(QChar c) {
  const QChar u = c.toUpper();
  if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return u.unicode();
  if (c == u' ') return Qt::Key_Space;
  return Qt::Key_unknown;
}
}  // namespace

void WindowTest::typeKeys(QWidget* w, const QString& text) {
  for (QChar c : text) sendKey(w, keyOf(c), Qt::NoModifier, QString(c));
}

void WindowTest::pasteKeys(QWidget* w, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  sendKey(w, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
}

void WindowTest::writeValues(const QString& winPath, const QStringList& values) {
  records::Record r;
  for (const QString& v : values) r << records::Value(v);
  records::writeValues(winPath, r);
}

QStringList WindowTest::lines(const QString& winPath) {
  if (!exists(winPath)) return {};
  QString text = QString::fromLatin1(readHostFile(winPath));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << winPath.toStdString();
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

int LineCount::operator()() {
  struct stat st {};
  if (host_.empty() || ::stat(host_.c_str(), &st) != 0) {
    host_.clear();
    if (!WindowTest::exists(winPath_)) return lines_ = 0;
    host_ = hostPath(winPath_).toStdString();
    if (::stat(host_.c_str(), &st) != 0) return lines_ = 0;
  }
  const long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  if (st.st_size != size_ || modified != modifiedNs_) {
    size_ = st.st_size;
    modifiedNs_ = modified;
    lines_ = static_cast<int>(WindowTest::lines(winPath_).size());
  }
  return lines_;
}

QStringList WindowTest::quoted(const QStringList& values) {
  QStringList q;
  for (const QString& v : values) q << u'"' + v + u'"';
  return q;
}

void WindowTest::writeWav(const QString& winPath, int ms) {
  const int rate = 8000;
  const long frames = static_cast<long>(ms) * rate / 1000;
  std::vector<short> samples(static_cast<size_t>(frames));
  for (long i = 0; i < frames; ++i) samples[static_cast<size_t>(i)] = static_cast<short>((i % 40) * 300 - 6000);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const QByteArray host = hostPath(winPath).toLocal8Bit();
  SNDFILE* f = sf_open(host.constData(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  ASSERT_EQ(sf_write_short(f, samples.data(), frames), frames);
  sf_close(f);
}

void WindowTest::writeMp3(const QString& winPath, int frames) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono, no padding: 417 bytes a frame.
  // Side information and main data all zero decode as silence.
  QByteArray frame(417, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0xC0);
  writeHostFile(winPath, frame.repeated(frames));
}

Wave WindowTest::readWave(const QString& winPath) {
  Wave w;
  if (!exists(winPath)) return w;
  SF_INFO info{};
  SNDFILE* f = sf_open(hostPath(winPath).toLocal8Bit().constData(), SFM_READ, &info);
  if (!f) return w;
  w.opened = true;
  w.rate = info.samplerate;
  w.channels = info.channels;
  w.format = info.format;
  w.frames = info.frames;
  sf_close(f);
  return w;
}

}  // namespace testsupport
