#pragma once
// What the players' soaks share: the length asked for, the ground they run on (offscreen
// windows on SDL's dummy driver, a ManualClock from 23:55 on the next Sunday, so that each
// simulated day begins with a midnight, and a data root of their own), and the process's
// memory and descriptors sampled at each day's end.
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

#include "CrashCheck.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"

namespace bench::soak {

// --days N (1 by default), --hours H, --minutes M; --faults N prints the first N faults.
struct Length {
  int days = 1, hours = 0, minutes = 0;
};
inline Length lengthOf(int argc, char** argv) {
  Length s;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--days") s.days = std::max(1, QByteArray(argv[i + 1]).toInt());
    if (QByteArray(argv[i]) == "--hours") s.hours = std::max(1, QByteArray(argv[i + 1]).toInt());
    if (QByteArray(argv[i]) == "--minutes") s.minutes = std::max(1, QByteArray(argv[i + 1]).toInt());
    if (QByteArray(argv[i]) == "--faults") crash::faultsShown = QByteArray(argv[i + 1]).toInt();
  }
  return s;
}

// The application, the clock and the data root of one soak, for as long as it runs.
struct Ground {
  Ground(int& argc, char** argv)
      : length(lengthOf(argc, argv)),
        app((qputenv("QT_QPA_PLATFORM", "offscreen"), qputenv("SDL_AUDIODRIVER", "dummy"), argc), argv) {
    platform::time::setClock(&clock);
    crash::layOutDataRoot(home.path());
  }
  const Length length;
  QApplication app;
  const QDate sunday = QDate::currentDate().addDays(7 - QDate::currentDate().dayOfWeek());
  platform::time::ManualClock clock{QDateTime(sunday, QTime(23, 55, 0))};
  QTemporaryDir home;
};

// The process's resident memory in MB.
inline double rssMb() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> v = f.readAll().split(' ');
  return v.size() > 1 ? v[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}
// Open descriptors but the audio files the voices hold at the moment (one or two items and
// their readers, more during an overlap): those come and go with the items in play.
inline QStringList openDescriptorTargets() {
  const QString audio = QString::fromStdString((platform::fs::dataRoot() / "drives").string());
  QStringList targets;
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
    if (!fd.symLinkTarget().startsWith(audio)) targets << fd.symLinkTarget();
  return targets;
}

}  // namespace bench::soak
