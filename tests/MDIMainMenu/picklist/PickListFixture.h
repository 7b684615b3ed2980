#pragma once
// The ground of the pick-list player tests: a fresh data root with the player's folders,
// hand-over files written as the editor and the chooser write them, and the window opened
// as those windows open it.
#include <QCloseEvent>
#include <QCoreApplication>

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "WindowTestKit.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

namespace picklisttest {

namespace paths = records::paths;

class PickListTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDirs({"C:\\ZDTEMPLT", "C:\\ZDTIME"});
  }

  static PickListForm1& player() { return forms::get<PickListForm1>(); }
  // Loads and shows the window as the editor and the chooser do: the first activation loads.
  static PickListForm1& open() {
    auto& p = player();
    event([&] { p.show(); });
    return p;
  }
  // The window's close box.
  static void closeBox() {
    QCloseEvent close;
    QCoreApplication::sendEvent(player().widget(), &close);
  }

  static void put(const QString& path, const QByteArray& bytes) { testsupport::writeHostFile(path, bytes); }
  static QByteArray file(const QString& path) { return testsupport::readHostFile(path); }

  // An immediate lineup (mode "1") of these ids and its closing "".
  static void immediate(const QStringList& ids, const char* mode = "\"1\"") {
    put(paths::PikModeDta(), QByteArray(mode) + "\r\n");
    records::writePickList(ids);
  }
  // A template handed over by the chooser: PIKMODE.DTA bare 0 and STOREPIK.DTA.
  static void handOver(const QString& name, const QStringList& ids) {
    QList<records::TemplateRecord> entries;
    for (const QString& id : ids) entries.append({id, QString()});
    records::writeTemplate(name, entries);
    records::writePickModeBare(0);
    records::writeStorePik(name);
  }
  static QStringList ids(int n, const QString& prefix = "M") {
    QStringList v;
    for (int i = 1; i <= n; ++i) v << prefix + QString::number(i);
    return v;
  }
  // A music record with its length and artist.
  static void song(const QString& id, const QString& length, const QString& artist = "Artist",
                   const QString& title = "A Title Longer Than Eight") {
    writeRecord(id, {length, id, "D", artist, title, "A", "01-01-26", "1999"});
  }
  // Forgets the settings, hand-over and log files of an earlier case.
  static void clearZedra() {
    try {
      platform::fs::Kill("C:\\ZEDRA\\*.*");
    } catch (const platform::fs::FileError&) {
    }
  }
  static QStringList errorLog() { return lines(paths::ZdErrorLog()); }
  static QStringList list(ui::ListControl& l) {
    QStringList v;
    for (int i = 0; i < l.ListCount(); ++i) v << l.List(i);
    return v;
  }
};

// A run on drive D: a lineup handed over and started, and what the monitor does when the
// item on channel 1 has ended.
class RunTest : public PickListTest {
 protected:
  void SetUp() override {
    PickListTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
  }
  static PickListForm1& start(const QString& name, const QStringList& lineup) {
    handOver(name, lineup);
    auto& p = open();
    event([&] { p.Start.click(); });
    return p;
  }
  static void itemEnded() {
    auto& p = player();
    event([&] {
      p.MMControl1.setCommand("Close");
      p.OverlapRequested = 0;
      p.EventIndex = p.EventIndex + 1;
      p.PlayNext();
    });
  }
  static QStringList dayLog() { return lines("C:\\ZDTEMPLT\\Mon.LOG"); }
};

inline const QByteArray kCleared = "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n";

}  // namespace picklisttest
