#pragma once
// Private to platform/ui: how controls and timers register with their form.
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
}  // namespace detail
}  // namespace platform::ui
