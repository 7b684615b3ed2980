#pragma once
// Private to platform/ui: how controls and timers register with their form.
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
}  // namespace detail
}  // namespace platform::ui
