#pragma once
// Ground of the random player tests: a catalogue written in the entry screens' forms,
// the player window and its settings editor.
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/random/RandomSetup.h"
#include "WindowTestKit.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"

namespace randomtest {

namespace paths = records::paths;

class RandomTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDir("C:\\ZDTEMPLT");
  }

  RandomForm1& player() { return forms::get<RandomForm1>(); }
  RandomSetup& setup() { return forms::get<RandomSetup>(); }

  static void song(const QString& id, const QString& artist = "Artist", const QString& title = "Song") {
    writeRecord(id, {"187.5", id, "C", artist, title, "A", "06-15-01", "1999"});
  }
  static void liner(const QString& id, const QString& title = "Liner", bool recorderForm = false) {
    const QStringList v = {"10.0", id, "C", title, "J", "1", "06-15-01", ""};
    writeRecord(id, v);
    // The recorder leaves two empty lines and a null after the eight fields.
    if (recorderForm) put("C:\\ZDDATA\\" + id + ".DAT", file("C:\\ZDDATA\\" + id + ".DAT") + "\r\n\r\n#NULL#\r\n");
  }
  static void spot(const QString& id, const QString& account = "Acme", const QString& product = "H") {
    writeRecord(id, {"30.0", id, "D", account, "Sale", "06-15-01", "07-01-01", product, "J", "30"});
  }
  // The smallest catalogue the player takes: two songs, two regular liners, two legal ids.
  static void smallCatalogue() {
    for (const char* id : {"M1", "M2"}) song(id);
    for (const char* id : {"LA", "LB"}) liner(id);
    for (const char* id : {"LL1", "LL2"}) liner(id, "Station ID");
  }
  static void clearCatalogue() {
    for (const QString& f : platform::fs::listFiles("C:\\ZDDATA", "*")) platform::fs::Kill("C:\\ZDDATA\\" + f);
  }
  static void settings(const QByteArray& bytes) { testsupport::writeHostFile(paths::RandDataDta(), bytes); }
  static void put(const QString& path, const QByteArray& bytes) { testsupport::writeHostFile(path, bytes); }
  static QByteArray file(const QString& path) { return testsupport::readHostFile(path); }

  // Opens the player as the menu does; boxes must be scripted before.
  void open() { event([this] { player().show(); }); }

  static QStringList items(ui::ListControl& list) {
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i) out << list.List(i);
    return out;
  }
};

}  // namespace randomtest
