// Forms: one object per window class, state that outlives the widgets, unload from inside
// a handler, activation among our own windows, query-unload, MDI children, modal forms.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

class StateForm : public ui::Form {
 public:
  ui::TextBox Text1{this};
  ui::CommandButton Quit{this};
  ui::WindowTimer Timer1{this};
  int Counter = 0;  // window state
  int loads = 0, unloads = 0, activates = 0;
  bool restOfHandlerRan = false;
  QString textAfterUnload;
  int timerIntervalAfterUnload = -1;

  void Quit_Click() {
    ++Counter;
    unload();
    // The rest of the handler goes on, on the object's state and the live widgets.
    restOfHandlerRan = true;
    textAfterUnload = Text1.Text();
    Text1.setText("written after unload");
    timerIntervalAfterUnload = Timer1.Interval();
  }

 protected:
  void build() override {
    setCaption("State");
    setSize(3000, 2000);
    Text1.create(*this, 120, 120, 2000, 285);
    Text1.setText("design");
    Quit.create(*this, "&Quit", 120, 600, 1200, 375);
    Quit.onClick = [this] { Quit_Click(); };
    Timer1.create(0, true);
  }
  void Form_Load() override { ++loads; }
  void Form_Unload(int&) override { ++unloads; }
  void Form_Activate() override { ++activates; }
};

class OtherForm : public ui::Form {
 public:
  ui::Label Label1{this};
  int activates = 0;
  int queryModes = 0;
  int lastMode = -1;
  bool refuse = false;
  int unloads = 0;

 protected:
  void build() override {
    setCaption("Other");
    Label1.create(*this, "design caption", 0, 0, 2000, 255);
  }
  void Form_Activate() override { ++activates; }
  void Form_QueryUnload(int& Cancel, int UnloadMode) override {
    ++queryModes;
    lastMode = UnloadMode;
    if (refuse) Cancel = 1;
  }
  void Form_Unload(int&) override { ++unloads; }
};

class Frame : public ui::Form {
 public:
  Frame() : ui::Form(ui::FormKind::MdiFrame) {}
  int unloads = 0;

 protected:
  void build() override { setCaption("Zedra 4   "); }
  void Form_Unload(int&) override { ++unloads; }
};

class Child1 : public ui::Form {
 public:
  Child1() : ui::Form(ui::FormKind::MdiChild) {}
  int activates = 0;
  int lastMode = -1;

 protected:
  void build() override {
    setCaption("Child 1");
    setSize(3000, 2000);
  }
  void Form_Activate() override { ++activates; }
  void Form_QueryUnload(int&, int UnloadMode) override { lastMode = UnloadMode; }
};

class Child2 : public ui::Form {
 public:
  Child2() : ui::Form(ui::FormKind::MdiChild) {}
  int activates = 0;

 protected:
  void build() override { setCaption("Child 2"); }
  void Form_Activate() override { ++activates; }
};

class SplashLike : public ui::Form {
 public:
  int loads = 0;

 protected:
  void build() override { setCaption("hides itself while loading"); }
  void Form_Load() override {
    ++loads;
    hide();
  }
};

// A load that ends itself, as a window does when a box at load tells the operator it
// cannot open.
class RefusesToOpen : public ui::Form {
 public:
  ui::Label Label1{this};
  bool loadFinished = false;

 protected:
  void build() override { Label1.create(*this, "design", 0, 0, 1000, 255); }
  void Form_Load() override {
    unload();
    Label1.setCaption("still answering");
    loadFinished = true;
  }
};

class FormTest : public testsupport::ZedraTest {};

// Lets the window system's events and the checks they queue run.
void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST_F(FormTest, OneObjectPerClassWhoseStateOutlivesItsWidgets) {
  auto& f = forms::get<StateForm>();
  EXPECT_EQ(&f, &forms::get<StateForm>());
  EXPECT_FALSE(f.isLoaded());
  EXPECT_EQ(f.widget(), nullptr);

  f.show();
  EXPECT_TRUE(f.isLoaded());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Caption(), "State");
  f.Text1.setText("typed by the operator");
  f.setCaption("changed caption");
  f.Counter = 5;

  EXPECT_TRUE(f.unload());
  ui::processPendingUnloads();
  EXPECT_FALSE(f.isLoaded());
  EXPECT_EQ(f.widget(), nullptr);
  EXPECT_EQ(f.Text1.widget(), nullptr);
  EXPECT_EQ(f.unloads, 1);

  f.show();
  EXPECT_EQ(f.loads, 2);
  EXPECT_EQ(f.Counter, 5) << "members are the window's state";
  EXPECT_EQ(f.Text1.Text(), "design") << "controls come back in their design state";
  EXPECT_EQ(f.Caption(), "State");
}

TEST_F(FormTest, UnloadInsideItsOwnHandlerFinishesTheHandlerThenTheWidgetsGo) {
  auto& f = forms::get<StateForm>();
  f.show();
  f.Timer1.setInterval(500);
  QPointer<QWidget> root = f.widget();
  QPointer<QWidget> button = f.Quit.widget();

  static_cast<QPushButton*>(button.data())->click();  // the user's click, through Qt

  EXPECT_TRUE(f.restOfHandlerRan);
  EXPECT_EQ(f.textAfterUnload, "design") << "the widgets were still there for the rest of the handler";
  EXPECT_EQ(f.timerIntervalAfterUnload, 500) << "no implicit reload inside the handler";
  EXPECT_EQ(f.loads, 1);
  EXPECT_EQ(f.unloads, 1);
  EXPECT_EQ(f.Counter, 1);
  EXPECT_FALSE(f.isLoaded());
  EXPECT_EQ(f.Quit.widget(), nullptr) << "the controls let go when the handler returned";
  EXPECT_EQ(f.widget(), nullptr);
  EXPECT_EQ(clock.activeTimers(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(root.isNull());
  EXPECT_TRUE(button.isNull());

  // Touching a control of the unloaded window loads it again, in its design state.
  EXPECT_EQ(f.Text1.Text(), "design");
  EXPECT_EQ(f.loads, 2);
}

TEST_F(FormTest, RestartInsideAHandlerGivesFreshWidgetsAndLetsTheOldOnesGo) {
  auto& f = forms::get<StateForm>();
  f.show();
  f.Text1.setText("edited");
  QPointer<QWidget> oldText = f.Text1.widget();
  f.Quit.onClick = [&f] {
    f.unload();
    f.show();
    f.Text1.setText("after restart");
  };
  static_cast<QPushButton*>(f.Quit.widget())->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(oldText.isNull());
  EXPECT_TRUE(f.isLoaded());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Text1.Text(), "after restart");
  EXPECT_EQ(f.loads, 2);
}

TEST_F(FormTest, TouchingAControlOfAnUnloadedFormLoadsItFirst) {
  auto& o = forms::get<OtherForm>();
  o.Label1.setCaption("set before show");  // the classic "set its caption, then show it"
  EXPECT_TRUE(o.isLoaded());
  EXPECT_FALSE(o.isVisible());
  o.show();
  EXPECT_EQ(o.Label1.Caption(), "set before show");
}

TEST_F(FormTest, QueryUnloadCanRefuseFromCodeAndFromTheCloseBox) {
  auto& o = forms::get<OtherForm>();
  o.show();
  o.refuse = true;
  EXPECT_FALSE(o.unload());
  EXPECT_EQ(o.lastMode, ui::vbFormCode);
  EXPECT_TRUE(o.isLoaded());

  o.widget()->close();
  EXPECT_EQ(o.lastMode, ui::vbFormControlMenu);
  EXPECT_TRUE(o.isLoaded());
  EXPECT_TRUE(o.isVisible());
  EXPECT_EQ(o.unloads, 0);

  o.refuse = false;
  o.widget()->close();
  EXPECT_FALSE(o.isLoaded());
  EXPECT_EQ(o.unloads, 1);
}

TEST_F(FormTest, ActivateOnFirstShowAndOnSwitchingBetweenOurWindows) {
  auto& a = forms::get<StateForm>();
  auto& b = forms::get<OtherForm>();
  a.showFree();
  EXPECT_EQ(a.activates, 1);
  a.show();  // already the active window: brought forward, no new activation
  EXPECT_EQ(a.activates, 1);
  b.showFree();
  EXPECT_EQ(b.activates, 1);
  EXPECT_EQ(forms::activeForm(), &b);
  a.show();
  EXPECT_EQ(a.activates, 2);

  // The window system's own activations: the late echoes of the shows above change
  // nothing, the user switching to b counts once...
  settle();
  EXPECT_EQ(a.activates, 2);
  b.widget()->activateWindow();
  settle();
  EXPECT_EQ(b.activates, 2);
  EXPECT_EQ(forms::activeForm(), &b);

  // ...and coming back to the same window (from another program) does not.
  QEvent deactivate(QEvent::WindowDeactivate);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(b.widget(), &deactivate);
  QCoreApplication::sendEvent(b.widget(), &activate);
  settle();
  EXPECT_EQ(b.activates, 2);
  EXPECT_EQ(a.activates, 2);
}

TEST_F(FormTest, AMessageBoxClosingDoesNotActivateTheWindowAgain) {
  auto& a = forms::get<OtherForm>();
  a.showFree();
  settle();
  ASSERT_EQ(a.activates, 1);

  auto* box = new QMessageBox(QMessageBox::Information, "Zedra", "a box over the window", QMessageBox::Ok, a.widget());
  box->show();
  box->activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), box) << "the box took the activation";
  box->close();
  delete box;
  a.widget()->activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), a.widget());
  EXPECT_EQ(a.activates, 1);
}

TEST_F(FormTest, HideThenShowActivatesAgain) {
  auto& a = forms::get<OtherForm>();
  a.showFree();
  a.hide();
  EXPECT_FALSE(a.isVisible());
  EXPECT_TRUE(a.isLoaded());
  a.showFree();
  EXPECT_EQ(a.activates, 2);
}

TEST_F(FormTest, ModelessFormsAreOwnedByTheMainFormUnlessShownFree) {
  auto& frame = forms::get<Frame>();
  EXPECT_EQ(forms::mainForm(), &frame);
  frame.show();
  auto& owned = forms::get<StateForm>();
  owned.show();
  EXPECT_EQ(owned.widget()->parentWidget(), frame.widget());
  EXPECT_TRUE(owned.widget()->isWindow());
  auto& free = forms::get<OtherForm>();
  free.showFree();
  EXPECT_EQ(free.widget()->parentWidget(), nullptr);
}

TEST_F(FormTest, MdiChildrenShowInsideTheFrameAndActivateWhenSwitchedTo) {
  auto& frame = forms::get<Frame>();
  frame.show();
  QApplication::processEvents();
  auto& c1 = forms::get<Child1>();
  auto& c2 = forms::get<Child2>();

  c1.load();  // loading an MDI child shows it inside the frame
  EXPECT_TRUE(c1.isVisible());
  ASSERT_EQ(frame.mdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(frame.mdiArea()->subWindowList().first()->widget(), c1.widget());
  EXPECT_EQ(c1.activates, 1);

  c2.show();
  EXPECT_EQ(c2.activates, 1);
  EXPECT_EQ(forms::activeForm(), &c2);

  c1.show();  // bring forward
  EXPECT_EQ(c1.activates, 2);
  EXPECT_EQ(frame.mdiArea()->activeSubWindow()->widget(), c1.widget());

  // The user clicking the other child inside the frame.
  frame.widget()->activateWindow();
  settle();
  ASSERT_TRUE(frame.widget()->isActiveWindow());
  EXPECT_EQ(c1.activates, 2);
  frame.mdiArea()->setActiveSubWindow(frame.mdiArea()->subWindowList().at(1));
  settle();
  EXPECT_EQ(c2.activates, 2);
  EXPECT_EQ(c1.activates, 2);

  // Closing the frame asks and unloads its children first.
  EXPECT_TRUE(frame.unload());
  EXPECT_EQ(c1.lastMode, ui::vbFormMDIForm);
  EXPECT_FALSE(c1.isLoaded());
  EXPECT_FALSE(c2.isLoaded());
  EXPECT_EQ(frame.unloads, 1);
  ui::processPendingUnloads();
}

class BigForm : public ui::Form {
 protected:
  void build() override {
    setCaption("Larger than the screen");
    setSize(30000, 30000);
  }
};

class CentredForm : public ui::Form {
 protected:
  void build() override {
    setCaption("Centred");
    setSize(6000, 3000);
  }
  void Form_Load() override { centre(); }
};

// The frame, title bar and all, is what is placed: a window without a place of its own opens
// centred over its owner, one placed by code keeps that place when it gets its owner, and
// none has its title bar off the screen.
TEST_F(FormTest, WindowsOpenWithTheirWholeFrameOnTheScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect room = screen->availableGeometry();
  auto& frame = forms::get<Frame>();
  frame.setSize(9000, 6000);
  frame.show();
  settle();
  const QRect main = frame.widget()->frameGeometry();
  EXPECT_TRUE(room.contains(main)) << main.x() << "," << main.y();
  const QMargins margins(frame.widget()->geometry().left() - main.left(), frame.widget()->geometry().top() - main.top(),
                         0, 0);
  ASSERT_GT(margins.top(), 0) << "the test needs a platform that draws frames";

  auto& owned = forms::get<StateForm>();
  owned.show();
  settle();
  const QRect placed = owned.widget()->frameGeometry();
  EXPECT_TRUE(room.contains(placed)) << placed.x() << "," << placed.y();
  EXPECT_LE((placed.center() - main.center()).manhattanLength(), 4);

  auto& centred = forms::get<CentredForm>();
  centred.show();
  settle();
  const QRect c = centred.widget()->frameGeometry();
  EXPECT_TRUE(room.contains(c));
  EXPECT_LE((c.center() - room.center()).manhattanLength(), 4);

  auto& moved = forms::get<OtherForm>();
  moved.setSize(3000, 2000);
  moved.move(300, 450);
  moved.show();
  settle();
  EXPECT_EQ(moved.widget()->frameGeometry().topLeft(), QPoint(20, 30));
  EXPECT_EQ(moved.Left(), 300);

  // Owned and larger than the screen below its owner's title: made smaller, to fit there.
  auto& big = forms::get<BigForm>();
  big.show();
  settle();
  const QRect b = big.widget()->frameGeometry();
  EXPECT_TRUE(room.contains(b)) << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
  EXPECT_EQ(b.top(), frame.widget()->geometry().top());
  EXPECT_EQ(b.bottom(), room.bottom());
}

// An owned window stays above its owner: it opens below the owner's menu bar, centred across
// the owner, so that the operator reaches every menu; one too tall for the screen below the
// bar is made as tall as fits there and keeps its width.
TEST_F(FormTest, OwnedWindowsLeaveTheOwnersMenuBarInReach) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect room = screen->availableGeometry();
  auto& frame = forms::get<Frame>();
  frame.setSize(9000, 6000);
  frame.load();
  frame.mainWindow()->menuBar()->addMenu("&File");
  frame.show();
  settle();
  QMenuBar* bar = frame.mainWindow()->menuBar();
  const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
  ASSERT_GT(barBottom, frame.widget()->geometry().top());

  struct Case {
    int width, height;  // twips
    bool fits;
  };
  const Case cases[] = {{3000, 2000, true}, {6000, 30000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto& owned = forms::get<OtherForm>();
    owned.setSize(c.width, c.height);
    owned.show();
    settle();
    const QRect at = owned.widget()->frameGeometry();
    EXPECT_GE(at.top(), barBottom);
    EXPECT_TRUE(room.contains(at)) << at.y() << " " << at.height();
    EXPECT_LE(std::abs(at.center().x() - frame.widget()->frameGeometry().center().x()), 2);
    EXPECT_EQ(owned.widget()->width(), c.width / 15);
    if (c.fits) EXPECT_EQ(owned.widget()->height(), c.height / 15);
    else EXPECT_EQ(at.bottom(), room.bottom());
    owned.unload();
    ui::processPendingUnloads();
  }
}

// A child larger than the frame, or left outside it, is reachable: it opens with its title
// bar in the area's view, the area scrolls to the rest, and showing a child brings it into view.
TEST_F(FormTest, MdiChildrenStayReachableInASmallFrame) {
  auto& frame = forms::get<Frame>();
  frame.setSize(4500, 3000);  // 300 x 200
  frame.show();
  settle();
  QMdiArea* area = frame.mdiArea();
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  auto& c1 = forms::get<Child1>();  // 200 x 133 and a frame
  c1.show();
  settle();
  QMdiSubWindow* sub = area->subWindowList().first();
  const QRect view = area->viewport()->rect();
  EXPECT_TRUE(view.contains(sub->geometry()))
      << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height() << " in " << view.width() << "x"
      << view.height();

  // Moved outside the view (the frame made smaller, the operator dragging it): showing it
  // again brings it back.
  sub->move(view.right() - 10, view.bottom() - 10);
  settle();
  EXPECT_TRUE(area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0);
  c1.show();
  settle();
  EXPECT_TRUE(view.contains(sub->geometry())) << sub->x() << "," << sub->y();

  // Larger than the view: its title bar is in view, and the scroll bars reach the rest.
  c1.setSize(9000, 9000);
  sub->move(-50, -50);
  c1.show();
  settle();
  EXPECT_EQ(sub->pos(), QPoint(0, 0));
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
}

TEST_F(FormTest, AFormThatHidesItselfWhileLoadingStaysHiddenAfterShow) {
  auto& s = forms::get<SplashLike>();
  s.show();
  EXPECT_EQ(s.loads, 1);
  EXPECT_TRUE(s.isLoaded());
  EXPECT_FALSE(s.isVisible());
  s.show();  // a later show shows it
  EXPECT_TRUE(s.isVisible());
}

TEST_F(FormTest, ALoadThatUnloadsItselfEndsWithTheWindowClosed) {
  auto& f = forms::get<RefusesToOpen>();
  ui::runHandler([&] { f.show(); });  // as from a menu item's handler
  EXPECT_TRUE(f.loadFinished);
  EXPECT_FALSE(f.isLoaded());
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.widget(), nullptr);
}

TEST_F(FormTest, ShowModalWaitsThroughTheModalRunner) {
  auto& frame = forms::get<Frame>();
  frame.show();
  auto& m = forms::get<OtherForm>();
  bool wasVisible = false;
  QWidget* parent = nullptr;
  ui::setModalRunner([&](ui::Form& f) {
    wasVisible = f.isVisible();
    parent = f.widget()->parentWidget();
    f.unload();  // the operator's OK
  });
  m.showModal();
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(parent, frame.widget());
  EXPECT_FALSE(m.isLoaded());
  EXPECT_EQ(m.activates, 1);
}

TEST_F(FormTest, ModalFormRunsItsOwnEventLoopUntilHidden) {
  ui::setModalRunner(nullptr);  // the production runner: a nested event loop
  auto& m = forms::get<OtherForm>();
  bool modalWhileOpen = false;
  QTimer::singleShot(0, [&] {
    modalWhileOpen = m.widget() && m.widget()->isModal();
    m.hide();
  });
  m.showModal();
  EXPECT_TRUE(modalWhileOpen);
  EXPECT_FALSE(m.isVisible());
  EXPECT_TRUE(m.isLoaded());
}

TEST_F(FormTest, ResetForgetsEveryForm) {
  auto& f = forms::get<StateForm>();
  f.show();
  f.Counter = 9;
  ui::resetForTests();
  auto& g = forms::get<StateForm>();
  EXPECT_EQ(g.Counter, 0);
  EXPECT_FALSE(g.isLoaded());
}

}  // namespace

// An error no window trapped is shown once and the program goes on; nested handlers
// leave it to the outermost one.
TEST_F(FormTest, AnUntrappedErrorInAHandlerIsShownAndTheProgramGoesOn) {
  ui::test::dialogs().expectMsgBox(platform::vbOK);
  bool after = false;
  ui::runHandler([&] {
    ui::runHandler([] { throw platform::fs::FileError(61, "Disk full"); });
    after = true;
  });
  EXPECT_FALSE(after);
  ASSERT_EQ(ui::test::dialogs().transcript().size(), 1u);
  EXPECT_TRUE(ui::test::dialogs().transcript()[0].text.startsWith("Abnormal Error # 61"));
  EXPECT_EQ(ui::test::dialogs().transcript()[0].style, platform::vbOKOnly + platform::vbCritical);
  // The program's end is no error: it passes through.
  EXPECT_THROW(ui::runHandler([] { platform::endProgram(); }), platform::ProgramEnded);
}
