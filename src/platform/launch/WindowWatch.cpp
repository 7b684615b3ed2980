// Whether a program the station started has shown a window: under X11, a managed top-level
// window whose _NET_WM_PID is that program or a program it started (xdg-open runs the
// viewer it picks as its child).
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/launch/Launcher.h"

namespace platform::launch {
namespace {

constexpr int kWindowLookMs = 1000;

xcb_connection_t* watchConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

// The windows that may be a program's: the window manager's list of the windows it manages,
// or with no such list (no window manager) the top-level windows that are mapped.
QList<xcb_window_t> candidateWindows(xcb_connection_t* c, xcb_atom_t clientList) {
  QList<xcb_window_t> out;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const xcb_window_t root = it.data->root;
    xcb_get_property_reply_t* listed = clientList == XCB_ATOM_NONE
                                           ? nullptr
                                           : xcb_get_property_reply(
                                                 c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 8192), nullptr);
    if (listed && listed->format == 32 && xcb_get_property_value_length(listed) > 0) {
      const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(listed));
      for (int i = 0; i < xcb_get_property_value_length(listed) / 4; ++i) out << w[i];
      std::free(listed);
      continue;
    }
    std::free(listed);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < n; ++i) cookies << xcb_get_window_attributes(c, children[i]);
    for (int i = 0; i < n; ++i) {
      xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, cookies[i], nullptr);
      if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) out << children[i];
      std::free(a);
    }
    std::free(tree);
  }
  return out;
}

// The processes that own the windows, as each window says.
QSet<qint64> windowProcesses(xcb_connection_t* c) {
  static const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
  static const xcb_atom_t wmPid = internAtom(c, "_NET_WM_PID");
  QSet<qint64> pids;
  if (wmPid == XCB_ATOM_NONE) return pids;
  const QList<xcb_window_t> windows = candidateWindows(c, clientList);
  QList<xcb_get_property_cookie_t> cookies;
  for (xcb_window_t w : windows) cookies << xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1);
  for (const auto& cookie : cookies) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
      pids.insert(*static_cast<const uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
  }
  return pids;
}

// The parent of a process (0 when it is gone): the field after the state in /proc/PID/stat,
// read after the last ')' since the program's name may hold blanks and brackets.
qint64 parentProcess(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return 0;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Whether `pid` is `ancestor` or one of the processes it started, however deep.
bool descendsFrom(qint64 pid, qint64 ancestor) {
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    if (pid == ancestor) return true;
    pid = parentProcess(pid);
  }
  return false;
}

}  // namespace

void DesktopWindowWatch::watch(qint64 pid, std::function<void()> shown) {
  // Without an X11 display nothing can be seen: no looking.
  if (pid <= 0 || !watchConnection()) return;
  watched_.append({pid, std::move(shown)});
  if (!timer_) {
    timer_ = new QTimer(qApp);
    timer_->setInterval(kWindowLookMs);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { look(); });
  }
  timer_->start();
}

void DesktopWindowWatch::forget(qint64 pid) {
  for (qsizetype i = watched_.size() - 1; i >= 0; --i)
    if (watched_[i].first == pid) watched_.removeAt(i);
  if (watched_.isEmpty() && timer_) timer_->stop();
}

void DesktopWindowWatch::look() {
  xcb_connection_t* c = watchConnection();
  const QSet<qint64> owners = c ? windowProcesses(c) : QSet<qint64>();
  QList<std::function<void()>> seen;
  for (qsizetype i = watched_.size() - 1; i >= 0; --i) {
    bool shown = false;
    for (qint64 owner : owners)
      if ((shown = descendsFrom(owner, watched_[i].first))) break;
    if (!shown) continue;
    seen << watched_[i].second;
    watched_.removeAt(i);
  }
  if (watched_.isEmpty() && timer_) timer_->stop();
  for (const auto& s : seen) s();
}

namespace {
WindowWatch* installedWindowWatch = nullptr;
}

WindowWatch& windowWatch() {
  static DesktopWindowWatch desktop;
  return installedWindowWatch ? *installedWindowWatch : desktop;
}

void setWindowWatch(WindowWatch* w) { installedWindowWatch = w; }

}  // namespace platform::launch
