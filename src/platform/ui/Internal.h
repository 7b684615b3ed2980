#pragma once
// Private to platform/ui: how controls and timers register with their form.
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;
namespace platform::ui {
class Form;
class Control;
class WindowTimer;
namespace detail {
void registerControl(Form* form, Control* c);
void unregisterControl(Form* form, Control* c);
void registerTimer(Form* form, WindowTimer* t);
void unregisterTimer(Form* form, WindowTimer* t);
// endProgram() outside the main loop: quits the loops of modal forms and open boxes.
void leaveNestedLoops();
// Under X11, tells the window manager the owner of a window just shown, so that it keeps the
// window above its owner. Elsewhere, or for a window without an owner, nothing.
void announceOwner(QWidget* window);
// Whether the windows are on an X11 server.
bool onX11();
// Where a top-level window is on the screen, in screen coordinates.
struct ScreenPlace {
  QRect client;  // the window's own area
  QRect frame;   // with the window manager's frame around it (the client area without one)
};
// Under X11, what the server says: the window manager's frame is known there as soon as the
// window is on the screen, while Qt learns it later or never. Empty for a window not on the
// screen (hidden, or shown and not yet mapped by the window manager) and elsewhere than X11.
std::optional<ScreenPlace> x11Place(QWidget* window);
// Under X11, asks the window manager to put the frame of a window on the screen at `framePos`;
// false (nothing done) for a window not on the screen and elsewhere than X11. Qt cannot be
// asked that reliably: for a window whose frame it has not learnt yet it places the client
// area instead.
bool x11MoveFrame(QWidget* window, QPoint framePos);
// Under X11, whether a mouse button is held down: the operator may be dragging a window.
bool x11MouseButtonDown();
}  // namespace detail
}  // namespace platform::ui
