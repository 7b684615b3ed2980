// The template editor on a large catalogue: 100,000 records (60,000 songs, 20,000 spots,
// 20,000 liners) and a template of 1999 catalogue entries. After a warm-up, times a raw
// read of the same files, as plainly as the system allows (one readdir of C:\ZDDATA, then
// each record, the template and its 1999 records opened, read whole and closed), and the
// editor's opening (offscreen, the event loop running) until its lists are full, the
// template loaded and its buttons enabled; prints both, their ratio, and the longest
// window-thread stall meanwhile (a 10 ms probe timer). Goals: at most 1.5 x the raw read;
// no stall over 100 ms.
//
//   build-bench/bench/TemplateLoadBench [music] [spots] [liners] [runs]

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "PlainRead.h"
#include "StallProbe.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Dialogs.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace fs = platform::fs;

namespace {

// Answers every box with its first button and counts them (the run must show none).
class CountingDialogs : public platform::Dialogs {
 public:
  int shown = 0;

 protected:
  int showMsgBox(const QString& text, int style, const QString& title) override {
    ++shown;
    std::fprintf(stderr, "box: %s / %s\n", qPrintable(title), qPrintable(text));
    return answersOf(style).first();
  }
  QString showInputBox(const QString&, const QString&, const QString&) override { return {}; }
};

void writeFile(const QString& hostPath, const QByteArray& bytes) {
  QFile f(hostPath);
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(hostPath));
    std::exit(1);
  }
  f.write(bytes);
}

QByteArray record(const QStringList& values) {
  QByteArray b;
  for (const QString& v : values) b += "\"" + v.toLatin1() + "\"\r\n";
  return b;
}

QStringList makeCatalogue(int music, int spots, int liners) {
  const QString dir = QString::fromStdString(fs::resolve(records::paths::DataDir()).string());
  QDir().mkpath(dir);
  QStringList ids;
  for (int i = 1; i <= music; ++i) {
    const QString id = QString("M%1").arg(i);
    writeFile(dir + "/" + id + ".DAT", record({QString("%1.5").arg(120 + i % 200), id, "C", QString("Artist %1").arg(i % 977),
                                               QString("Song title %1").arg(i), "A", "06-15-01", "1999"}));
    ids << id;
  }
  for (int i = 1; i <= spots; ++i) {
    const QString id = QString("S%1").arg(i);
    writeFile(dir + "/" + id + ".DAT", record({"30.0", id, "C", QString("Account %1").arg(i % 311), QString("Spot %1").arg(i),
                                               "06-15-01", "07-01-30", "H", "J", "30"}));
    ids << id;
  }
  for (int i = 1; i <= liners; ++i) {
    const QString id = QString("L%1").arg(i);
    writeFile(dir + "/" + id + ".DAT",
              record({"8.5", id, "C", QString("Liner %1").arg(i), "J", "1", "06-15-01", ""}));
    ids << id;
  }
  return ids;
}

// What the editor reads (every record, the template, its entries' records), through the
// plain baseline (bench/PlainRead.h), in milliseconds.
double rawRead(const std::string& folder, const std::vector<std::string>& files) {
  return bench::plainRead(folder, files) * 1000.0;
}

// The editor opened as the menu opens it, with the event loop running (the catalogue is
// read beside the window thread): the time until the lists are full, the template loaded
// and the buttons enabled, which is what an operator waits for, and the longest stall of
// the window thread meanwhile.
struct Opening {
  double ms = 0;
  double stallMs = 0;
};

Opening editorOpen(int expectedEntries, bench::StallProbe& probe) {
  auto& ed = forms::get<BuildTemplate1>();
  const auto ready = [&ed, expectedEntries] {
    return ed.isLoaded() && !ed.Loading() && ed.m.EntryCount == expectedEntries && ed.List1.ListCount() > 0 &&
           ed.Command1.Enabled();
  };
  QElapsedTimer t;
  t.start();
  probe.reset();
  platform::ui::runHandler([&] { ed.showFree(); });
  while (!ready() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  const Opening o{t.nsecsElapsed() / 1e6, probe.longestMs()};
  if (!ready())
    std::fprintf(stderr, "editor loaded %d entries, %d songs listed\n", ed.m.EntryCount, ed.List1.ListCount());
  platform::ui::runHandler([&] { ed.Command9_Click(); });
  QCoreApplication::processEvents();
  return o;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  const int music = argc > 1 ? std::atoi(argv[1]) : 60000;
  const int spots = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int liners = argc > 3 ? std::atoi(argv[3]) : 20000;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
  fs::resetForTests();
  CountingDialogs boxes;
  platform::setDialogs(&boxes);

  std::printf("making %d songs, %d spots, %d liners...\n", music, spots, liners);
  const QStringList ids = makeCatalogue(music, spots, liners);
  fs::MkDir(records::paths::TemplateDir());
  fs::MkDir(records::paths::ZedraDir());
  QList<records::TemplateRecord> entries;
  for (int i = 0; i < records::MaxTemplateEntries; ++i) entries.append({ids[(i * 47) % ids.size()], ""});
  const QString name = "BENCH.TPP";
  records::writeTemplate(name, entries);
  records::writePikName(name);
  records::writePickMode(records::PickTemplateMode);

  const auto host = [](const QString& winPath) { return fs::resolve(winPath).string(); };
  const std::string data = host(records::paths::DataDir());
  std::vector<std::string> files;
  for (const QString& id : ids) files.push_back(data + "/" + id.toStdString() + ".DAT");
  files.push_back(host(records::paths::TemplateDir() + "\\" + name));
  for (const records::TemplateRecord& e : entries) files.push_back(data + "/" + e.EntryId.toStdString() + ".DAT");

  bench::StallProbe probe;
  rawRead(data, files);  // warm-up: the page cache holds every file
  editorOpen(records::MaxTemplateEntries, probe);
  std::vector<double> raw, editor, stall;
  for (int r = 0; r < runs; ++r) {
    raw.push_back(rawRead(data, files));
    const Opening o = editorOpen(records::MaxTemplateEntries, probe);
    editor.push_back(o.ms);
    stall.push_back(o.stallMs);
  }
  const double rawMs = median(raw), editorMs = median(editor);
  std::printf("raw read (list, %lld records, template, %d entries' records): %.0f ms\n",
              static_cast<long long>(ids.size()), records::MaxTemplateEntries, rawMs);
  std::printf("editor open until its lists are full and its buttons enabled:  %.0f ms\n", editorMs);
  std::printf("ratio: %.2f (goal at most 1.5)\n", editorMs / rawMs);
  std::printf("longest window-thread stall while it opened: %.0f ms (median of the runs; the longest %.0f ms)\n",
              median(stall), *std::max_element(stall.begin(), stall.end()));
  if (boxes.shown) std::printf("%d boxes were shown\n", boxes.shown);
  platform::setDialogs(nullptr);
  return 0;
}
