#pragma once
// Ground of the template editor tests: a small catalogue, the mode and template hand-over
// files, and opening the editor as the menu does (show, then the queued load).
#include <QCoreApplication>

#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "WindowTestKit.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace templatestest {

namespace paths = records::paths;

class EditorTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDir(paths::TemplateDir());
  }

  BuildTemplate1& ed() { return forms::get<BuildTemplate1>(); }

  static void music(const QString& id, const QString& artist, const QString& title, const QString& length,
                    const QString& fromYear = "1959") {
    writeRecord(id, {length, id, "C", artist, title, "A", "06-15-01", fromYear});
  }
  static void spot(const QString& id, const QString& account, const QString& title, const QString& length) {
    writeRecord(id, {length, id, "C", account, title, "06-15-01", "07-01-01", "H", "J", ""});
  }
  static void liner(const QString& id, const QString& title, const QString& announcer, const QString& length) {
    writeRecord(id, {length, id, "C", title, announcer, "1", "06-15-01", ""});
  }
  // Two of each kind.
  static void smallCatalogue() {
    music("M1", "Miles Davis", "So What", "545.0");
    music("M2", "Nina Simone", "Feeling Good", "175.5");
    spot("S1", "Acme Hardware", "Spring Sale", "30.0");
    spot("S2", "Bay Bakery", "Fresh Bread", "60.0");
    liner("L1", "Station ID", "J", "10.0");
    liner("LL1", "Legal ID", "K", "8.5");
  }
  static void mode(int m) { records::writePickMode(m); }
  static void templateFile(const QString& name, const QList<records::TemplateRecord>& entries) {
    records::writeTemplate(name, entries);
    records::writePikName(name);
  }

  // Shows the editor as the menu does and waits for its set-up's catalogue read and the
  // template load after it.
  void open() {
    event([this] { ed().show(); });
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
  }
  // The entries list as shown.
  QStringList entries() {
    QStringList out;
    for (int i = 0; i < ed().List2.ListCount(); ++i) out << ed().List2.List(i);
    return out;
  }
  // Selects the line of a catalogue list whose id is `id` and double-clicks it.
  void pick(platform::ui::ListBox& list, const QString& id) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i).startsWith(id + " ")) {
        list.setListIndex(i);
        event([&list] { list.onDblClick(); });
        return;
      }
    ADD_FAILURE() << "no line for " << id.toStdString();
  }
  // Selects line `index` of the entries list and double-clicks it.
  void dblClickEntry(int index) {
    ed().List2.setListIndex(index);
    event([this] { ed().List2.onDblClick(); });
  }
  void typeManual(const QString& id) {
    ed().Text8.setText(id);
    int k = 13;
    event([&] { ed().Text8_KeyPress(k); });
  }
};

}  // namespace templatestest
