// The players and the other owned windows on a real X server (Xvfb) under a real window
// manager (openbox), read back from the server in a second process of this test program: where
// they lie leaves the main window's title and menu bar in reach, and a player resumed at
// start-up stays above the main window.
#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/random/RandomSetup.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "MDIMainMenu/utilities/EraseUtility.h"
#include "ShellFixture.h"

namespace shelltest {
namespace {

class OwnedWindowsOnScreenTest : public ShellTest {};

xcb_connection_t* xConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Runs the event loop until `done` holds, thirty seconds at most: the window manager answers in
// its own time, slowly on a loaded machine. False if it never did.
bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1500; ++i) {
    if (done()) return true;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// Runs the event loop a little, for what the window manager does after an event we waited for.
void settleAWhile() {
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
}

// A window as the X server has it: its client area, the window manager's frame around it and
// that frame's place in the stacking order (higher is above).
struct OnServer {
  bool viewable = false;
  QRect client;
  QRect frame;
  int stack = -1;
};

OnServer onServer(QWidget* w) {
  OnServer out;
  xcb_connection_t* c = xConnection();
  if (!c || !w) return out;
  const xcb_window_t self = static_cast<xcb_window_t>(w->winId());
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, self), nullptr);
  out.viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  free(a);
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, self), nullptr);
  if (!g) return out;
  const xcb_window_t root = g->root;
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, self, root, 0, 0), nullptr);
  if (t) out.client = QRect(t->dst_x, t->dst_y, g->width, g->height);
  free(t);
  free(g);
  xcb_window_t top = self;
  for (int i = 0; i < 16; ++i) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    free(tree);
    if (parent == XCB_WINDOW_NONE || parent == root) break;
    top = parent;
  }
  xcb_get_geometry_reply_t* f = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
  if (f) out.frame = QRect(f->x, f->y, f->width + 2 * f->border_width, f->height + 2 * f->border_width);
  free(f);
  xcb_query_tree_reply_t* all = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (all) {
    const xcb_window_t* children = xcb_query_tree_children(all);
    for (int i = 0; i < xcb_query_tree_children_length(all); ++i)
      if (children[i] == top) out.stack = i;
  }
  free(all);
  return out;
}

bool framed(QWidget* w) {
  const OnServer s = onServer(w);
  return s.viewable && s.frame != s.client;
}

// A click of the first mouse button at a point of the screen, as the operator's.
bool clickAt(const QPoint& p) {
  return QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(p.x()),
                                                       QString::number(p.y()), "click", "1"}) == 0;
}

}  // namespace

// At each screen size, with a player resumed at start-up and on air: every owned window (both
// players, the template editor in its on-air-assist mode, ERASE Recordings, Random Playback
// Setup) lies below the main window's menu bar and wholly on the screen, keeping its size where
// that fits; the resumed player stays above the main window after a click on the main window's
// title; and a click on each menu of the menu bar opens it while the player is up.
TEST_F(OwnedWindowsOnScreenTest, OwnedWindowsLeaveTheMenuBarInReachUnderAWindowManager) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString openbox = QStandardPaths::findExecutable("openbox");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xvfb.isEmpty() || openbox.isEmpty() || xdotool.isEmpty())
    GTEST_SKIP() << "needs Xvfb, openbox and xdotool (scripts/install-deps.sh installs them)";
  for (const char* size : {"1280x900x24", "800x600x24"}) {
    SCOPED_TRACE(size);
    testsupport::ChildProcess server({xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", size});
    ASSERT_TRUE(server.started());
    const QByteArray display = server.readUntil("\n").trimmed();
    if (display.isEmpty()) GTEST_SKIP() << "Xvfb could not start an X server";
    const QString name = ":" + QString::fromLatin1(display);
    testsupport::ChildProcess wm({openbox}, {"DISPLAY=" + name});
    ASSERT_TRUE(wm.started());
    testsupport::ChildProcess child(
        {QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
         "--gtest_filter=OwnedWindowsOnScreenTest.DISABLED_OnX11", "-platform", "xcb", "-display", name},
        {"DISPLAY=" + name, "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_TRUE(child.started());
    const QByteArray said = child.readUntil();
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.toStdString();
    EXPECT_TRUE(said.contains("OWNED WINDOWS CHECKED")) << said.toStdString();
  }
}

// The second process of the test above (run only by it), on the X server it was given.
TEST_F(OwnedWindowsOnScreenTest, DISABLED_OnX11) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  // The window manager is up once it names itself on the root window.
  ASSERT_TRUE(waitUntil([] {
    xcb_connection_t* c = xConnection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    if (!atom) return false;
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool up = p && xcb_get_property_value_length(p) >= 4;
    free(p);
    free(atom);
    return up;
  })) << "the window manager never came up";

  putRandomCatalogue();
  for (const char* id : {"S1", "S2"})
    put(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"),
        "\"10.0\"\r\n\"" + QByteArray(id) + "\"\r\n\"C\"\r\n\"Spot\"\r\n\"Account\"\r\n");
  put(paths::ResetOnDta(), "\"1\"\r\n");
  put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n\"2\"\r\n");
  put(paths::PikModeDta(), "0\r\n");
  put(paths::StorePikDta(), "\"MON.TPT\"\r\n");
  put("C:\\ZDTEMPLT\\MON.TPT", "\"M1\",\"\"\r\n\"M2\",\"\"\r\n\"M1\",\"\"\r\n\"\",\"\"\r\n");

  // The start: the pick-list player resumes its run while the main window loads, and the main
  // window shows after the splash.
  startSetUp();
  auto& player = forms::get<PickListForm1>();
  ASSERT_TRUE(player.isVisible());
  ASSERT_TRUE(waitUntil([&] { return framed(player.widget()); })) << "the player never showed";
  clock.advance(2800);
  QWidget* main = menu().widget();
  ASSERT_TRUE(menu().isVisible());
  ASSERT_TRUE(waitUntil([&] { return framed(main); })) << "the main window never showed";
  QMenuBar* bar = menu().mainWindow()->menuBar();
  const QRect screen = main->screen()->geometry();
  auto menuBarOnScreen = [&] {
    const OnServer m = onServer(main);
    return QRect(m.client.topLeft() + bar->geometry().topLeft(), bar->size());
  };
  // Where each owned window lies, once the window manager has it where it was asked to go: a
  // window may pass through other places on the way (the window manager reframes it while it is
  // moved, and a misplaced frame is moved again), so the checks wait for it to settle, thirty
  // seconds at most, and then say what is wrong.
  auto checkPlace = [&](ui::Form& w, QSize design) {
    SCOPED_TRACE(w.Caption().toStdString());
    auto fitsBelowTheBar = [&](const OnServer& s, const QRect& barAt) {
      const QSize decoration = s.frame.size() - s.client.size();
      const QSize room(screen.width(), screen.bottom() - barAt.bottom());
      return s.client.size() == design.boundedTo(room - decoration);
    };
    const bool settled = waitUntil([&] {
      const OnServer s = onServer(w.widget());
      const QRect barAt = menuBarOnScreen();
      return s.viewable && s.frame != s.client && s.frame.top() >= barAt.bottom() + 1 &&
             screen.contains(s.frame) && s.stack > onServer(main).stack && fitsBelowTheBar(s, barAt);
    });
    const QRect barAt = menuBarOnScreen();
    const OnServer s = onServer(w.widget());
    const OnServer m = onServer(main);
    EXPECT_TRUE(settled) << "never settled where it belongs";
    EXPECT_TRUE(s.viewable && s.frame != s.client) << "not on the screen with a frame";
    EXPECT_GE(s.frame.top(), barAt.bottom() + 1) << "top " << s.frame.top() << ", menu bar ends at " << barAt.bottom();
    EXPECT_GE(m.frame.top(), screen.top()) << "the main window's title bar is on the screen";
    EXPECT_TRUE(screen.contains(s.frame)) << s.frame.x() << "," << s.frame.y() << " " << s.frame.width() << "x"
                                          << s.frame.height();
    EXPECT_GT(s.stack, m.stack) << "above the main window";
    // Its own size where that fits below the menu bar, else as large as fits there.
    const QSize decoration = s.frame.size() - s.client.size();
    const QSize room(screen.width(), screen.bottom() - barAt.bottom());
    EXPECT_EQ(s.client.size(), design.boundedTo(room - decoration));
  };

  // The resumed player: above the main window and below its menu bar once both are up.
  checkPlace(player, QSize(820, 580));

  // A click on the main window's title makes it the active window and leaves the player above it.
  const OnServer m = onServer(main);
  ASSERT_TRUE(clickAt(QPoint(m.frame.left() + 40, m.frame.top() + (m.client.top() - m.frame.top()) / 2)));
  EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == main; })) << "the click never reached";
  settleAWhile();
  EXPECT_GT(onServer(player.widget()).stack, onServer(main).stack) << "the resumed player fell behind";

  // Each menu of the menu bar opens on a click, the player still up.
  int menus = 0;
  for (QAction* a : bar->actions()) {
    if (!a->menu()) continue;  // "On-Air Assist" and "Verification Log" are commands
    SCOPED_TRACE(a->text().toStdString());
    ++menus;
    const QPoint at = menuBarOnScreen().topLeft() + bar->actionGeometry(a).center();
    ASSERT_TRUE(clickAt(at));
    EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == a->menu(); })) << "did not open";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    waitUntil([] { return QApplication::activePopupWidget() == nullptr; });
  }
  EXPECT_EQ(menus, 7);

  // The other owned windows, each opened from the menu as the operator does, over the player.
  struct Opened {
    const char* item;
    ui::Form* form;
  };
  const Opened others[] = {
      {"SetRandomDefaults", &forms::get<RandomSetup>()},
      {"OnAirAssist", &forms::get<BuildTemplate1>()},
      {"EraseRecordings", &forms::get<EraseUtility>()},
      {"RandomPlaybackMode", &forms::get<RandomForm1>()},
  };
  for (const Opened& o : others) {
    o.form->load();
    const QSize design = o.form->widget()->size();
    choose(o.item);
    ASSERT_TRUE(o.form->isVisible()) << o.item;
    checkPlace(*o.form, design);
    o.form->hide();
  }
  std::printf("OWNED WINDOWS CHECKED\n");
  std::fflush(stdout);
}

}  // namespace shelltest
