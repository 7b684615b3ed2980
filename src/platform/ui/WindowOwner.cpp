// Telling the window manager which window owns a window.
//
// An owned window (a player, the erase utility, the error log) must stay above the main
// window, also when the operator clicks the main window or its menu bar. Under X11 that is
// the WM_TRANSIENT_FOR hint. Qt writes it only for dialogs, tool windows and the like, and
// removes it from every other window each time the window is shown; so it is written here,
// after each show, for every window that has an owner.
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

#include "platform/ui/Internal.h"

namespace platform::ui::detail {

namespace {
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}
template <class Reply>
struct XReply {
  Reply* r;
  explicit XReply(Reply* reply) : r(reply) {}
  ~XReply() { std::free(r); }
  XReply(const XReply&) = delete;
  XReply& operator=(const XReply&) = delete;
  Reply* operator->() const { return r; }
  explicit operator bool() const { return r != nullptr; }
};
}  // namespace

bool onX11() { return x11Connection() != nullptr; }

std::optional<ScreenPlace> x11Place(QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const xcb_window_t self = static_cast<xcb_window_t>(window->winId());
  XReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, self), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  XReply<xcb_get_geometry_reply_t> own(xcb_get_geometry_reply(c, xcb_get_geometry(c, self), nullptr));
  if (!own) return std::nullopt;
  XReply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, self, own->root, 0, 0), nullptr));
  if (!at) return std::nullopt;
  ScreenPlace place;
  place.client = QRect(at->dst_x, at->dst_y, own->width, own->height);
  place.frame = place.client;
  // The frame is the window manager's window that holds ours: the one below the root.
  xcb_window_t w = self;
  for (int depth = 0; depth < 16; ++depth) {
    XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree) return std::nullopt;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    w = tree->parent;
  }
  if (w != self) {
    XReply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!frame) return std::nullopt;
    place.frame = QRect(frame->x, frame->y, frame->width + 2 * frame->border_width,
                        frame->height + 2 * frame->border_width);
  }
  return place;
}

bool x11MoveFrame(QWidget* window, QPoint framePos) {
  const std::optional<ScreenPlace> now = x11Place(window);
  if (!now) return false;
  xcb_connection_t* c = x11Connection();
  const xcb_window_t self = static_cast<xcb_window_t>(window->winId());
  // The window manager reads the place asked for by the window's gravity (WM_NORMAL_HINTS):
  // with the static one it is the client area's, with the others (Qt's north-west) the frame's.
  constexpr quint32 kWinGravityFlag = 1u << 9;
  constexpr int kWinGravityField = 17;
  quint32 gravity = XCB_GRAVITY_NORTH_WEST;
  XReply<xcb_get_property_reply_t> hints(xcb_get_property_reply(
      c, xcb_get_property(c, 0, self, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr));
  if (hints && hints->format == 32 && xcb_get_property_value_length(hints.r) >= 18 * 4) {
    const auto* field = static_cast<const quint32*>(xcb_get_property_value(hints.r));
    if (field[0] & kWinGravityFlag) gravity = field[kWinGravityField];
  }
  QPoint at = framePos;
  if (gravity == XCB_GRAVITY_STATIC) at += now->client.topLeft() - now->frame.topLeft();
  const qint32 values[] = {at.x(), at.y()};
  xcb_configure_window(c, self, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  xcb_flush(c);
  return true;
}

bool x11MouseButtonDown() {
  xcb_connection_t* c = x11Connection();
  if (!c) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  XReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
  constexpr quint16 kButtons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
  return pointer && (pointer->mask & kButtons) != 0;
}

void announceOwner(QWidget* window) {
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  // An owner not yet made on the X server (a main window still loading) is named when it shows:
  // asking for its id here would make it early, and Qt would then place it by its client area.
  if (!owner || !owner->testAttribute(Qt::WA_WState_Created)) return;
  const xcb_window_t self = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t ownerId = static_cast<xcb_window_t>(owner->winId());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, self, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
  xcb_flush(c);
}

}  // namespace platform::ui::detail
