#pragma once
// The ground of the shell tests: a fresh data root and window registry, a recording
// launcher and key sender, and a modal runner that notes every modal window.
#include <QAction>
#include <QMdiSubWindow>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "LaunchTesting.h"
#include "UiTesting.h"
#include "WindowTestKit.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace shelltest {

namespace launch = platform::launch;
namespace paths = records::paths;

class ShellTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    installFakes();
  }
  void TearDown() override {
    launch::setLauncher(nullptr);
    launch::setKeySender(nullptr);
    ZedraTest::TearDown();
  }
  void installFakes() {
    launcher = {};
    keys = {};
    modal.clear();
    launch::setLauncher(&launcher);
    launch::setKeySender(&keys);
    platform::ui::setModalRunner([this](platform::ui::Form& f) { modal.push_back(&f); });
  }
  // A fresh program on the same data root: new window registry, dialogs and fakes.
  void restartProgram() {
    testsupport::runResetHooks();
    installFakes();
  }

  platform::ui::test::ScriptedDialogs& dialogs() { return platform::ui::test::dialogs(); }
  MDIFormMainMenu& menu() { return forms::get<MDIFormMainMenu>(); }

  // What main.cpp does: the main window's load is the start-up.
  void startProgram() { menu().show(); }
  // Starts past the first-use question (the set-up was done before).
  void startSetUp() {
    put(paths::RegOcxDta(), "1\r\n");
    startProgram();
  }
  void choose(const QString& item) {
    QAction* a = menu().menuItem(item);
    ASSERT_NE(a, nullptr) << item.toStdString();
    a->trigger();
  }

  // The smallest catalogue the random player opens on: two songs, two liners, two legal ids.
  static void putRandomCatalogue() {
    for (const char* id : {"M1", "M2", "LA", "LB", "LL1", "LL2"})
      put(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"),
          "\"10.0\"\r\n\"" + QByteArray(id) + "\"\r\n\"C\"\r\n\"Title\"\r\n\"J\"\r\n");
  }
  // Writes a file as the other windows would have left it (folders made as needed).
  static void put(const QString& path, const QByteArray& bytes) { testsupport::writeHostFile(path, bytes); }

  // How a window is on the screen: "unloaded", "hidden", "mdi" (inside the main window),
  // "owned" (a separate window owned by the main window), "free", "modal".
  std::string howShown(platform::ui::Form& f) {
    for (platform::ui::Form* m : modal)
      if (m == &f && f.isVisible()) return "modal";
    if (!f.isLoaded()) return "unloaded";
    if (!f.isVisible()) return "hidden";
    QWidget* parent = f.widget()->parentWidget();
    if (parent && (qobject_cast<QMdiSubWindow*>(parent) || qobject_cast<QMdiSubWindow*>(parent->parentWidget())))
      return "mdi";
    if (parent && parent == menu().widget()) return "owned";
    if (!parent) return "free";
    return "other";
  }

  // Removes the settings files of an earlier case.
  static void clearSettings() {
    try {
      platform::fs::Kill("C:\\ZEDRA\\*.DTA");
    } catch (const platform::fs::FileError&) {
    }
  }
  static QByteArray file(const QString& path) { return testsupport::readHostFile(path); }
  static bool exists(const QString& path) { return platform::fs::exists(path); }
  static void makeDrive(char letter) { testsupport::makeDrive(QChar(letter)); }

  launch::test::RecordingLauncher launcher;
  launch::test::RecordingKeySender keys;
  std::vector<platform::ui::Form*> modal;
};

}  // namespace shelltest
