// The grid with a day log's worth of rows: fills 1,000,000 rows of 9 short cells, sorts them
// by one column, removes a range of 100,000 rows (a tenth of the rows in a shorter run), and
// times `LC_ALL=C sort` of the same rows written as a text file. Goal: fill + sort within twice the sort command; peak RSS <= 400 MB.
//
//   build/bench/GridBench [rows] [--show <file.png>]
// --show: after the run, shows the grid scrolled to its last row and saves a picture of the
// screen (for a look at it under xvfb-run).
#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include "platform/ui/Ui.h"

namespace {

class BenchGrid : public ui::Form {
 public:
  ui::Grid MSFlexGrid1{this};

 protected:
  void build() override {
    setCaption("Grid bench");
    setSize(9600, 6000);
    MSFlexGrid1.create(*this, 120, 120, 9255, 4695);
  }
};

// Row i: a row number and 8 short cells, the sort column (3) drawn at random.
QString rowText(int i, quint32& seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  static const char* artists[] = {"ABBA", "Blondie", "Cher", "Dio", "Eagles", "Foreigner", "Genesis", "Heart"};
  return QStringLiteral(" %1\tM%2\t%3\tTITLE %4\t%5-%6-2026\t%7.0\t19%8\tC\t%9")
      .arg(i)
      .arg(next() % 100000, 5, 10, QLatin1Char('0'))
      .arg(QLatin1String(artists[next() % 8]))
      .arg(next() % 1000000)
      .arg(next() % 12 + 1, 2, 10, QLatin1Char('0'))
      .arg(next() % 28 + 1, 2, 10, QLatin1Char('0'))
      .arg(next() % 400)
      .arg(next() % 100, 2, 10, QLatin1Char('0'))
      .arg(next() % 3);
}

double peakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  bool showing = false;
  for (int i = 1; i < argc; ++i) showing = showing || std::string(argv[i]) == "--show";
  if (!showing) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int rows = args.size() > 1 && args[1].toInt() > 0 ? args[1].toInt() : 1000000;
  const qsizetype show = args.indexOf("--show");
  const QString picture = show > 0 && show + 1 < args.size() ? args[show + 1] : QString();
  const int sortCol = 3;

  // The same rows as a text file, for the sort command.
  QTemporaryDir dir;
  const QString file = dir.filePath("rows.txt");
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    QTextStream out(&f);
    quint32 seed = 7;
    for (int i = 1; i <= rows; ++i) out << rowText(i, seed) << '\n';
  }
  QElapsedTimer t;
  QProcess sort;
  sort.setProcessEnvironment([] {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    return env;
  }());
  sort.setStandardOutputFile(dir.filePath("sorted.txt"));
  t.start();
  sort.start("sort", {"-s", "-t", "\t", "-k" + QString::number(sortCol + 1) + "," + QString::number(sortCol + 1), file});
  sort.waitForFinished(-1);
  const double sortCmd = t.nsecsElapsed() / 1e6;

  // The grid is filled from the file's bytes, as a loader reads a log.
  QByteArray bytes;
  {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    bytes = f.readAll();
  }
  auto& form = forms::get<BenchGrid>();
  form.load();
  ui::Grid& grid = form.MSFlexGrid1;
  grid.setCols(9);
  t.start();
  for (qsizetype at = 0; at < bytes.size();) {
    qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) end = bytes.size();
    grid.AddItem(QString::fromUtf8(bytes.constData() + at, end - at));
    at = end + 1;
  }
  grid.RemoveItem(1);  // the design's empty data row
  grid.Refresh();
  const double fill = t.nsecsElapsed() / 1e6;
  bytes.clear();
  bytes.squeeze();

  t.start();
  grid.setCol(sortCol);
  grid.setSort(ui::flexSortStringAscending);
  const double sorted = t.nsecsElapsed() / 1e6;

  // A tenth of the rows at the most, so that a short run has rows left to compare.
  const int cut = std::min(100000, rows / 10);
  t.start();
  if (cut > 0) grid.RemoveItems(rows / 2, rows / 2 + cut - 1);
  const double removed = t.nsecsElapsed() / 1e6;

  // The sorted order agrees with the sort command's on the key column.
  QFile check(dir.filePath("sorted.txt"));
  bool agree = check.open(QIODevice::ReadOnly);
  for (int r = 1; agree && r < std::min(1000, grid.Rows()); ++r) {
    const QString line = QString::fromUtf8(check.readLine()).trimmed();
    agree = line.section('\t', sortCol, sortCol) == grid.TextMatrix(r, sortCol);
  }

  std::printf("rows                      %d x 9 cells\n", rows);
  std::printf("grid fill                 %9.0f ms\n", fill);
  std::printf("grid sort (setting 7)     %9.0f ms\n", sorted);
  std::printf("grid remove %-6d rows    %9.0f ms  (%d rows left)\n", cut, removed, grid.Rows() - 1);
  std::printf("LC_ALL=C sort             %9.0f ms\n", sortCmd);
  std::printf("(fill + sort) / sort      %9.2f   (goal <= 2)\n", (fill + sorted) / sortCmd);
  std::printf("row store                 %9.0f MB\n", grid.store().bytes() / 1048576.0);
  std::printf("peak RSS                  %9.0f MB   (goal <= 400)\n", peakMb());
  std::printf("order agrees with sort    %s\n", agree ? "yes" : "NO");
  if (!picture.isEmpty()) {
    form.show();
    grid.setTopRow(grid.Rows() - 1);
    grid.setRow(grid.Rows() - 1);
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(50);
    }
    grid.setTopRow(grid.Rows() - 1);
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    std::printf("screen saved to           %s (top row %d of %d)\n", qPrintable(picture), grid.TopRow(), grid.Rows() - 1);
  }
  return agree ? 0 : 1;
}
