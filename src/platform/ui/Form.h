#pragma once
// The window model of both programs.
//
// One object per window class lives for the whole program (forms::get<T>() makes it on
// first use). Its data members are the window's state and outlive its widgets: load()
// builds the widgets in their design state (build()) and runs Form_Load; unload() runs
// Form_QueryUnload and Form_Unload and destroys the widgets; the object stays.
//
// Writing a window (see also Controls.h for the controls and their events):
//
//   // RandomSetup.h
//   #include "platform/ui/Ui.h"
//   class RandomSetup : public ui::Form {
//    public:
//     ui::CommandButton Command1{this};      // every control names its form
//     ui::TextBox Text1{this};
//     ui::ControlArray<ui::Label> CurrLabel{this};
//     ui::WindowTimer Timer1{this};
//     int SavedCount = 0;                     // window state: kept across unload/load
//
//     void Command1_Click();                  // handlers are plain members, named
//     void Text1_KeyPress(int& KeyAscii);     // <control>_<event>
//     void CurrLabel_Click(int Index);
//     void Timer1_Timer();
//
//    protected:
//     void build() override;                  // the design: controls and their design values
//     void Form_Load() override;
//   };
//
//   // RandomSetup.cpp
//   void RandomSetup::build() {
//     setCaption("Random Playback Settings");
//     setSize(6000, 4000);                            // twips
//     Command1.create(*this, "&Done", 240, 3000, 1215, 375);
//     Text1.create(*this, 240, 240, 2000, 285);
//     Text1.setMaxLength(3);
//     for (int i = 0; i <= 4; ++i) CurrLabel.add(i).create(*this, "", 240, 600 + i * 300, 4000, 255);
//     Timer1.create(0, true);                         // Interval, Enabled
//     Command1.onClick = [this] { Command1_Click(); };
//     Text1.onKeyPress = [this](int& k) { Text1_KeyPress(k); };
//     CurrLabel.onClick = [this](int Index) { CurrLabel_Click(Index); };
//     Timer1.onTimer = [this] { Timer1_Timer(); };
//   }
//
//   // elsewhere: forms::get<RandomSetup>().show();   (modeless, owned by the main window)
//
// Rules the layer keeps for the window code:
// - Events never fire while build() runs: design values set there are not "changes".
// - A handler that unloads its own window (or any window) finishes on the object's state;
//   the widgets are destroyed only when the outermost running handler returns. Until then
//   the controls still answer (from the hidden widgets), and isLoaded() is already false.
// - Touching a control or the Caption of a window that is not loaded loads it first
//   (Form_Load runs), as the classic toolkit did: "set File1's pattern, then show".
// - Every event that comes from Qt, and load/unload/show themselves, run inside
//   runHandler(); connect any other Qt signal (menus...) through ui::handler(fn).
// - Form events are virtual overrides; control events are std::function members.
// - Form_Activate runs when the active window among ours changes: at once when show() makes
//   a form active, and after Qt's pending window events when the user switches windows;
//   never when a message box closes or the user comes back from another program.
// - The program ends when its main form unloads (its close handling may call
//   platform::endProgram() first). Tests: include tests/support/UiTesting.h.
#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class QWidget;
class QMainWindow;
class QMdiArea;
class QObject;

namespace platform::ui {

class Form;
class Control;
class WindowTimer;

// Something controls can be created in: a form, a frame or a picture box.
class Container {
 public:
  virtual ~Container() = default;
  virtual Form& form() = 0;
  // The widget new child controls are placed in (the form must be loading or loaded).
  virtual QWidget* containerWidget() = 0;
};

enum class FormKind {
  Normal,    // a separate window (owned by the main form, free, or modal)
  MdiChild,  // lives inside the MDI frame; loading it shows it there
  MdiFrame,  // the MDI main window (a QMainWindow with a QMdiArea); it becomes the main form
};

// Why a form is being unloaded (Form_QueryUnload's UnloadMode).
enum UnloadMode : int {
  vbFormControlMenu = 0,  // the user closed it (close box, system menu)
  vbFormCode = 1,         // unload() from code
  vbAppWindows = 2,       // the session ends
  vbAppTaskManager = 3,
  vbFormMDIForm = 4,  // an MDI child closing because its frame closes
  vbFormOwner = 5,
};

class Form : public Container {
 public:
  explicit Form(FormKind kind = FormKind::Normal);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Builds the widgets in their design state and runs Form_Load; nothing when loaded.
  void load();
  // Runs Form_QueryUnload (vbFormCode) and Form_Unload; false when either cancelled.
  // Hides the window at once; the widgets go when the running handler returns.
  bool unload();
  bool unload(int unloadMode);

  // Modeless. An MDI child shows inside the MDI frame; any other form is owned by the
  // main form (forms::mainForm()). A form already shown is brought forward.
  void show();
  void show(Form& owner);
  // Modeless without an owner.
  void showFree();
  // Modal, owned by the main form (or owner); returns when the form is hidden or unloaded.
  void showModal();
  void showModal(Form& owner);
  void hide();

  bool isLoaded() const;   // loaded and not unloading
  bool isVisible() const;  // loaded and shown
  bool Visible() const { return isVisible(); }
  void setVisible(bool v);

  QString Caption();
  void setCaption(const QString& caption);
  bool Enabled();
  void setEnabled(bool enabled);
  QColor BackColor();
  void setBackColor(const QColor& colour);
  // Position and size of the window in twips.
  int Left();
  int Top();
  int Width();
  int Height();
  void move(int left, int top, int width = -1, int height = -1);
  void setSize(int width, int height);
  // Centres the window on the screen (or in the MDI area for a child).
  void centre();
  // Repaints the window now ("shown at once").
  void Refresh();

  FormKind kind() const;
  // The top-level widget while loaded (also while unloading), else nullptr.
  QWidget* widget() const;
  // MDI frame only (nullptr otherwise or when not loaded).
  QMainWindow* mainWindow() const;
  QMdiArea* mdiArea() const;

  Form& form() override { return *this; }
  QWidget* containerWidget() override;
  // The form's controls in the order they were declared (tests and layout reports walk them).
  const std::vector<Control*>& controls() const;

  // Makes sure the form is loaded before a property is touched (the classic implicit
  // load). Does nothing while the form is loading, loaded or unloading.
  void ensureLoaded();
  bool isBuilding() const;  // inside build(): events are not fired

  struct Impl;

 protected:
  // Creates the controls with their design values. Runs at every load.
  virtual void build() = 0;
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}
  virtual void Form_Unload(int& /*Cancel*/) {}
  virtual void Form_Resize() {}

 private:
  friend class Control;
  friend class WindowTimer;
  friend struct Impl;
  std::unique_ptr<Impl> d_;
};

// Runs fn as an event handler. Handler depth counts nested handlers so that the widgets of
// a form unloaded inside a handler are destroyed only after the outermost one returns.
//
// Errors: a handler called from code (a Change event fired by setting a text, a load from
// a click) lets its error pass to the handler that called it, as the window code expects.
// The first handler of a dispatch, that is the outermost one or the first one that a nested
// event loop (a message box, a modal form, a wait) dispatched, stops every error that
// reaches it: the first is shown in an "Abnormal Error" box; further errors while that box
// is open go to the standard error and C:\ZEDRA\ZDERROR.LOG. So another window's error
// never unwinds a handler that waits in a nested loop, and the program never ends on an
// error no handler trapped. platform::ProgramEnded passes through (see EndProgram.h).
void runHandler(const std::function<void()>& fn);
int handlerDepth();
// Wraps fn for connecting a Qt signal (a menu action's triggered...): it runs through runHandler.
std::function<void()> handler(std::function<void()> fn);
// Runs fn as a dispatch of its own: the entry of timer ticks, queued calls and the events of
// players and recorders. Its errors stop here whatever handler is waiting below it.
void dispatch(const std::function<void()>& fn);
// Queues fn to run later on the window thread as a dispatch; nothing runs if `context`
// is destroyed first.
void post(QObject* context, std::function<void()> fn);
// Shows or logs an error no handler trapped, as runHandler does.
void reportUntrapped(const QString& text);
// Destroys the widgets of unloaded forms now, unless a handler is running. Happens by itself
// when the outermost handler returns and at the next turn of the event loop.
void processPendingUnloads();

// How showModal() waits. The default runs a nested event loop until the form is hidden or
// unloaded. Tests install a runner that drives the modal form and returns.
using ModalRunner = std::function<void(Form&)>;
void setModalRunner(ModalRunner runner);  // nullptr restores the event-loop runner

// The end of the program: destroys the widgets of every form without running any handler
// (the form objects stay).
void destroyAllWindows();

// Tests: unloads every form without running its handlers, destroys all form objects and
// forgets the main form and the active window.
void resetForTests();

namespace detail {
// Application::notify: every event Qt dispatches runs as a dispatch of its own.
void dispatchEvent(const std::function<void()>& deliver);
Form* findForm(std::type_index type);
Form& addForm(std::type_index type, std::unique_ptr<Form> form);
}  // namespace detail

namespace forms {
// The one object of window class T, created on first use.
template <class T>
T& get() {
  if (Form* f = detail::findForm(typeid(T))) return static_cast<T&>(*f);
  return static_cast<T&>(detail::addForm(typeid(T), std::make_unique<T>()));
}
// The program's main form: default owner of modeless windows and the form whose unload
// ends the program. An MDI frame form becomes the main form when it is created.
Form* mainForm();
void setMainForm(Form* form);
// The form whose window is active among ours (the last one Form_Activate ran for).
Form* activeForm();
}  // namespace forms

}  // namespace platform::ui
