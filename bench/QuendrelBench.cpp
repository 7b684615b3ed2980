// The log program on a day log of a million lines: writes MON.LOG in the players' format
// (varied dates, times, ids and artists), times `LC_ALL=C sort` of it (byte order, the
// grid's comparison) run on its own, as by hand (the best of three), and the same with
// `--parallel=1` (one thread, as the program sorts), then the real window (offscreen)
// loading it by "&Monday" and sorting it by "&File Name", and prints the peak resident
// memory with the log loaded. Processor times are the whole process's (the window's helper
// threads read the log), with the number of threads that took part.
// Goal: load + sort <= 2 x the sort command.
//
//   build-bench/bench/QuendrelBench [lines] [--show <file.png>]
// --show: shows the window with the sorted log on the screen and saves a picture of it
// (for a look under xvfb-run).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProcessCost.h"
#include "logmaint/Quendrel.h"
#include "platform/fs/Fs.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

namespace {

double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

// Line i of the log, as a player appends it: dates over two years, times over the day,
// spots, songs and legal ids with their accounts and artists.
QString line(quint32& seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  static const char* artists[] = {"ABBA",       "Blondie", "Cher",     "Dio",       "Eagles",     "Foreigner",
                                  "Genesis",    "Heart",   "Acme Tire", "Bob's Diner", "City Bank", "Main St. Motors"};
  const int kind = static_cast<int>(next() % 10);
  const QDate day = QDate(2025, 1, 1).addDays(next() % 730);
  const QTime at = QTime(0, 0).addSecs(static_cast<int>(next() % 86400));
  QString id, account;
  if (kind == 0) {
    id = "LL" + QString::number(next() % 20);
    account = "*LEGAL I.D.*";
  } else if (kind < 4) {
    id = "S" + QString::number(next() % 5000);
    account = artists[8 + next() % 4];
  } else {
    id = "M" + QString::number(next() % 100000);
    account = artists[next() % 8];
  }
  return records::playLogLine(records::makePlayLogRecord(day, at, id, account, next() % 2 ? 'R' : 'P'));
}

}  // namespace

int main(int argc, char** argv) {
  bool showing = false;
  for (int i = 1; i < argc; ++i) showing = showing || std::string(argv[i]) == "--show";
  if (!showing) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A data root of its own, never the station's.
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  setenv("XDG_DATA_HOME", root.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int lines = args.size() > 1 && args[1].toInt() > 0 ? args[1].toInt() : 1000000;
  const qsizetype show = args.indexOf("--show");
  const QString picture = show > 0 && show + 1 < args.size() ? args[show + 1] : QString();

  platform::fs::resetForTests();
  platform::fs::MkDir("C:\\ZEDRA");
  platform::fs::MkDir("C:\\ZDTEMPLT");
  const QString file = QString::fromStdString(platform::fs::resolve("C:\\ZDTEMPLT\\MON.LOG").string());
  {
    // Written in blocks, so that making the file does not raise the peak measured below.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    quint32 seed = 11;
    for (int i = 0; i < lines;) {
      QString block;
      for (int n = 0; n < 10000 && i < lines; ++n, ++i) block += line(seed);
      out.write(records::encodeText(block));
    }
  }
  const double fileMb = platform::fs::FileLen("C:\\ZDTEMPLT\\MON.LOG") / 1048576.0;

  // The sort command alone, the best of three: the first run also finds the file.
  bench::ChildCost sortCmd{false, 1e300, 1e300};
  bench::ChildCost sortOne{false, 1e300, 1e300};
  for (int run = 0; run < 3; ++run) {
    for (const bool one : {false, true}) {
      std::vector<std::string> args = {"sort"};
      if (one) args.push_back("--parallel=1");
      args.push_back(file.toStdString());
      const bench::ChildCost c = bench::runAlone(args, {"LC_ALL=C"});
      if (!c.ok) {
        std::printf("the sort command failed\n");
        return 1;
      }
      bench::ChildCost& best = one ? sortOne : sortCmd;
      best = {true, std::min(best.wall, c.wall), std::min(best.cpu, c.cpu)};
    }
  }
  const double rssBefore = peakMb();

  Quendrel& w = forms::get<Quendrel>();
  w.show();
  QElapsedTimer t;
  bench::ThreadUse loadThreads;
  double cpu = bench::processCpu();
  t.start();
  w.Command7.click();
  const double load = t.nsecsElapsed() / 1e6;
  const double loadCpu = (bench::processCpu() - cpu) * 1e3;
  const int loadUsed = loadThreads.used();
  const double rssLoaded = peakMb();
  bench::ThreadUse sortThreads;
  cpu = bench::processCpu();
  t.start();
  w.Command1.click();
  w.Command15.click();
  const double sorted = t.nsecsElapsed() / 1e6;
  const double sortedCpu = (bench::processCpu() - cpu) * 1e3;
  const int sortUsed = sortThreads.used();

  // The grid's order is the byte order of its file-name keys.
  bool ordered = w.RowCount == lines;
  const auto& store = w.MSFlexGrid1.store();
  for (int r = 2; ordered && r <= w.RowCount; r += 997)
    ordered = store.text(r - 1, Quendrel::kFileKeyCol).toUtf8() <= store.text(r, Quendrel::kFileKeyCol).toUtf8();

  std::printf("lines                     %d (%.0f MB)\n", lines, fileMb);
  std::printf("                             wall ms   cpu ms (every thread)\n");
  std::printf("LC_ALL=C sort             %9.0f %8.0f (alone, best of three)\n", sortCmd.wall * 1e3, sortCmd.cpu * 1e3);
  std::printf("  the same, --parallel=1  %9.0f %8.0f\n", sortOne.wall * 1e3, sortOne.cpu * 1e3);
  std::printf("load by &Monday           %9.0f %8.0f (%d thread%s)\n", load, loadCpu, loadUsed, loadUsed == 1 ? "" : "s");
  std::printf("sort by &File Name        %9.0f %8.0f (%d thread%s)\n", sorted, sortedCpu, sortUsed,
              sortUsed == 1 ? "" : "s");
  std::printf("(load + sort) / sort      %9.2f   (goal <= 2); against --parallel=1: %.2f; cpu: %.2f\n",
              (load + sorted) / (sortCmd.wall * 1e3), (load + sorted) / (sortOne.wall * 1e3),
              (loadCpu + sortedCpu) / (sortCmd.cpu * 1e3));
  std::printf("row store                 %9.0f MB\n", store.bytes() / 1048576.0);
  std::printf("peak RSS before the load  %9.0f MB\n", rssBefore);
  std::printf("peak RSS, log loaded      %9.0f MB\n", rssLoaded);
  std::printf("rows shown                %d, in key order: %s\n", w.RowCount, ordered ? "yes" : "NO");
  if (!picture.isEmpty()) {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(50);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    std::printf("screen saved to           %s\n", qPrintable(picture));
  }
  return ordered ? 0 : 1;
}
