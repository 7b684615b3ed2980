// Owned windows under a window manager: what the X server is told, read back from a real
// X server (Xvfb) in a second process of this test program.
#include <QApplication>
#include <QStandardPaths>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

class OwnerMain : public ui::Form {
 public:
  OwnerMain() : ui::Form(ui::FormKind::MdiFrame) {}

 protected:
  void build() override { setCaption("Owner"); }
};

class OwnedPlayer : public ui::Form {
 protected:
  void build() override {
    setCaption("Owned");
    setSize(3000, 2000);
  }
};

class FreeWindow : public ui::Form {
 protected:
  void build() override { setCaption("Free"); }
};

class WindowOwnerTest : public testsupport::ZedraTest {};

void settleEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The window WM_TRANSIENT_FOR of `w` names, 0 for none.
quint32 transientFor(QWidget* w) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return 0;
  xcb_connection_t* c = x11->connection();
  const auto cookie = xcb_get_property(c, 0, static_cast<xcb_window_t>(w->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                                       XCB_ATOM_WINDOW, 0, 1);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  quint32 id = 0;
  if (reply && xcb_get_property_value_length(reply) >= 4)
    id = *static_cast<const quint32*>(xcb_get_property_value(reply));
  free(reply);
  return id;
}

}  // namespace

// The window manager keeps an owned window (a player on air) above the main window only when
// the window's WM_TRANSIENT_FOR names the main window: each time it is shown, also after a hide.
// A window shown free has no owner.
TEST_F(WindowOwnerTest, OwnedWindowsNameTheirOwnerToTheXServer) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  testsupport::ChildProcess server({xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
  ASSERT_TRUE(server.started());
  const QByteArray display = server.readUntil("\n").trimmed();
  ASSERT_FALSE(display.isEmpty()) << "Xvfb named no display";

  testsupport::ChildProcess child({QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=WindowOwnerTest.DISABLED_ShowsWindowsOnX11", "-platform", "xcb",
                                   "-display", ":" + QString::fromLatin1(display)});
  ASSERT_TRUE(child.started());
  const QByteArray said = child.readUntil();
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.toStdString();
  EXPECT_TRUE(said.contains("OWNER HINTS CHECKED")) << said.toStdString();
}

// The second process of the test above (run only by it), on the X server it was given.
TEST_F(WindowOwnerTest, DISABLED_ShowsWindowsOnX11) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  auto& main = forms::get<OwnerMain>();
  main.show();
  auto& owned = forms::get<OwnedPlayer>();
  owned.show();
  auto& free = forms::get<FreeWindow>();
  free.showFree();
  settleEvents();
  const quint32 mainId = static_cast<quint32>(main.widget()->winId());
  EXPECT_EQ(transientFor(owned.widget()), mainId);
  EXPECT_EQ(transientFor(free.widget()), 0u);
  owned.hide();
  settleEvents();
  owned.show();
  settleEvents();
  EXPECT_EQ(transientFor(owned.widget()), mainId) << "shown again";
  std::printf("OWNER HINTS CHECKED\n");
  std::fflush(stdout);
}
