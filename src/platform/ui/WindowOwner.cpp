// Telling the window manager which window owns a window.
//
// An owned window (a player, the erase utility, the error log) must stay above the main
// window, also when the operator clicks the main window or its menu bar. Under X11 that is
// the WM_TRANSIENT_FOR hint. Qt writes it only for dialogs, tool windows and the like, and
// removes it from every other window each time the window is shown; so it is written here,
// after each show, for every window that has an owner.
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include "platform/ui/Internal.h"

namespace platform::ui::detail {

namespace {
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}
}  // namespace

void announceOwner(QWidget* window) {
  if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return;
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!owner) return;
  const xcb_window_t self = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t ownerId = static_cast<xcb_window_t>(owner->winId());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, self, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
  xcb_flush(c);
}

}  // namespace platform::ui::detail
