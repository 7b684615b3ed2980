#pragma once
// What the crash-resume checks of both players and the random player's soak share: the
// fault count, the data root's folders and the master sound files linked under each id,
// reading the files of the data root as the child left them at a kill, the file forms every
// kill must leave behind, a sound file of a given length, and the child run offscreen on
// SDL's dummy driver.
#include <unistd.h>

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "BenchAudio.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace bench::crash {

inline int faults = 0;
inline int faultsShown = 20;
// Counts a fault; the first `faultsShown` are printed.
inline void fault(const QString& what) {
  ++faults;
  if (faults <= faultsShown) std::fprintf(stderr, "FAULT: %s\n", qPrintable(what));
}

inline QString host(const QString& win) { return QString::fromStdString(platform::fs::resolve(win).string()); }

// A fresh data root in `home` (XDG_DATA_HOME): drive C and the program's folders.
inline void layOutDataRoot(const QString& home) {
  qputenv("XDG_DATA_HOME", home.toLocal8Bit());
  QDir().mkpath(home + "/zedra/drives/C");
  platform::fs::resetForTests();
  for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE", "C:\\ZDTEMPLT", "C:\\ZDTIME"})
    platform::fs::MkDir(d);
}

// A catalogue record C:\ZDDATA\<id>.DAT of the given values.
inline void writeCatalogueRecord(const QString& id, const QStringList& values) {
  records::Record r;
  for (const QString& v : values) r << records::Value(v);
  records::writeValues("C:\\ZDDATA\\" + id + ".DAT", r);
}

inline QByteArray bytesOf(const QString& win) {
  QFile f(host(win));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file ending in CR LF; a line without its CR LF is a fault (a torn append).
inline QList<QByteArray> crlfLines(const QString& win, const QString& what) {
  const QByteArray b = bytesOf(win);
  QList<QByteArray> out;
  if (b.isEmpty()) return out;
  if (!b.endsWith("\r\n")) fault(what + " does not end in CR LF");
  for (const QByteArray& l : b.split('\n')) {
    if (l.isEmpty()) continue;
    if (!l.endsWith('\r')) fault(what + ": a line without CR");
    out << l.chopped(l.endsWith('\r') ? 1 : 0);
  }
  return out;
}

inline bool quoted(const QByteArray& v) {
  return v.size() >= 2 && v.startsWith('"') && v.endsWith('"') && v.count('"') == 2;
}
inline QString unquoted(const QByteArray& v) { return QString::fromLatin1(v.mid(1, v.size() - 2)); }

// A switch or hand-over file of one value, quoted or bare.
inline void checkOneValue(const QString& win, bool wantQuoted) {
  const QList<QByteArray> l = crlfLines(win, win);
  if (l.size() != 1 || quoted(l[0]) != wantQuoted) fault(win + " is not one value: " + QString(bytesOf(win)));
}

// A day log: lines of five quoted fields. Returns them.
inline QList<QByteArray> checkDayLog(const QDate& day) {
  const QString win = records::paths::dayLogPath(day);
  const QList<QByteArray> log = crlfLines(win, win);
  for (const QByteArray& l : log) {
    const QList<QByteArray> f = l.split(',');
    if (f.size() != 5 || !std::all_of(f.begin(), f.end(), quoted)) fault("day log line: " + QString(l));
  }
  return log;
}
// The id (third field) of a day-log line.
inline QString dayLogId(const QByteArray& line) {
  const QList<QByteArray> f = line.split(',');
  return f.size() == 5 ? unquoted(f[2]) : QString();
}

// The error log: one quoted string a line. Returns the strings.
inline QStringList checkErrorLog() {
  QStringList out;
  for (const QByteArray& l : crlfLines(records::paths::ZdErrorLog(), "error log")) {
    if (!quoted(l)) fault("error log line: " + QString(l));
    out << unquoted(l);
  }
  return out;
}

// A 440 Hz tone of `seconds` at 22.05 kHz as WAV; as MP3, encoded by the LAME command line
// from a WAV that is removed after.
inline bool writeTone(const QString& path, double seconds) {
  return writeStereoWav(path.toStdString(), 22050, seconds, [](double t, float& l, float& r) {
    l = r = static_cast<float>(0.2 * std::sin(2 * M_PI * 440.0 * t));
  });
}
inline bool writeMp3Tone(const QString& wavPath, const QString& mp3Path, double seconds) {
  if (!writeTone(wavPath, seconds)) return false;
  const int rc = QProcess::execute("lame", {"--silent", "-b", "64", wavPath, mp3Path});
  QFile::remove(wavPath);
  return rc == 0;
}

// Writes a WAV file of `seconds` at a host path.
using WavWriter = std::function<bool(const QString& path, double seconds)>;

// A sound file written once and linked under each catalogue id that plays it: thousands of
// items cost a few files.
struct Master {
  double seconds;
  bool mp3;
  QString path;  // host path, set by writeMaster
};

// Writes master `number` as C:\ZDWAVE\master<number>.bin: an MP3 of the tone, or a WAV by
// `wav`. Prints why and returns false when it cannot be written.
inline bool writeMaster(Master& m, int number, const WavWriter& wav) {
  m.path = host(QString("C:\\ZDWAVE\\master%1.bin").arg(number));
  if (m.mp3 ? writeMp3Tone(m.path + ".wav", m.path, m.seconds) : wav(m.path, m.seconds)) return true;
  std::fprintf(stderr, "cannot write %s (is lame installed?)\n", qPrintable(m.path));
  return false;
}

// The audio of catalogue item `id`: C:\ZDWAVE\<id>.WAV or .MP3, a link to its master.
inline void linkAudio(const QString& id, const Master& m) {
  const QString to = host("C:\\ZDWAVE\\" + id + (m.mp3 ? ".MP3" : ".WAV"));
  ::link(m.path.toLocal8Bit().constData(), to.toLocal8Bit().constData());
}

// The time announcements C:\ZDTIME\Thhmm.WAV of every minute of the 12-hour clock, links to
// one master written by `wav`.
inline void writeTimeAnnouncements(double seconds, const WavWriter& wav) {
  const QString master = host("C:\\ZDTIME\\master.bin");
  wav(master, seconds);
  for (int h = 1; h <= 12; ++h)
    for (int m = 0; m < 60; ++m)
      ::link(master.toLocal8Bit().constData(),
             host(QString("C:\\ZDTIME\\T%1%2.WAV").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0')))
                 .toLocal8Bit()
                 .constData());
}

// The child's surroundings: the data root, offscreen windows, no sound card, output to a
// pipe the caller reads or to nowhere.
inline void prepareChild(QProcess& p, const QString& dataHome, bool readOutput) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", dataHome);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("SDL_AUDIODRIVER", "dummy");
  p.setProcessEnvironment(env);
  if (!readOutput) p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
}

}  // namespace bench::crash
