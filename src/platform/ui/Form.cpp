#include "platform/ui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "platform/fs/Fs.h"
#include "platform/fs/HandOff.h"
#include "platform/time/Clock.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EndProgram.h"
#include "platform/ui/Internal.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowTimer.h"
#include "records/PlayerFiles.h"

namespace platform::ui {

namespace {

// How a window's frame is followed after it was moved: a check every 100 ms, until it has been
// where it was asked to go for half a second, for ten seconds at most.
constexpr int kFrameCheckMs = 100;
constexpr int kFrameHeldChecks = 5;
constexpr int kFrameChecksMax = 100;

struct Pending {
  Form* form;
  QPointer<QWidget> root;    // the form's top-level widget at unload
  QPointer<QWidget> outer;   // what gets deleted (the MDI sub-window for a child)
  QPointer<QObject> events;  // the form's window-event filter on that root
};

struct Globals {
  std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> registry;
  Form* mainForm = nullptr;
  Form* lastActive = nullptr;
  int depth = 0;
  int frameBase = 0;  // the handler depth where the running dispatch began
  bool flushQueued = false;
  bool activationCheckQueued = false;
  std::vector<Pending> pending;
  ModalRunner modalRunner;
};

Globals& g() {
  // Never destroyed: forms must not outlive QApplication into static destruction.
  static auto* globals = new Globals;
  return *globals;
}

void queueFlush() {
  if (g().flushQueued || !QCoreApplication::instance()) return;
  g().flushQueued = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    g().flushQueued = false;
    processPendingUnloads();
  });
}

// Counts depth for the form's own operations (load, unload, show) without flushing at the
// end: a handler called directly (tests) that unloads its form goes on with live widgets.
struct DepthGuard {
  DepthGuard() { ++g().depth; }
  ~DepthGuard() {
    if (--g().depth == 0) queueFlush();
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

int px(int twips) { return twipsToPixels(twips); }

// The forms in order of creation, as a copy: the handlers of any of them may create more.
std::vector<Form*> allForms() {
  std::vector<Form*> out;
  out.reserve(g().registry.size());
  for (auto& entry : g().registry) out.push_back(entry.second.get());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------

struct Form::Impl {
  enum class State { Unloaded, Loaded, Doomed };

  Form* self;
  FormKind kind;
  State state = State::Unloaded;
  bool building = false;
  bool unloading = false;
  bool inLoad = false;
  bool hiddenDuringLoad = false;
  QPointer<QWidget> root;
  QPointer<QMdiSubWindow> sub;
  QPointer<QMdiArea> mdi;
  QPointer<QObject> events;
  std::vector<Control*> controls;
  std::vector<WindowTimer*> timers;
  QEventLoop* modalLoop = nullptr;
  QColor back;
  // Whether the window has a place of its own (centre(), move()); one without is placed
  // when it is first shown.
  bool placed = false;
  // Placed before its owner was on the screen with its frame: it takes its place below the
  // owner's menu bar again once the window manager has placed the owner.
  bool placedBeforeOwner = false;
  // Where the window's frame was asked to go while it was on the screen, until the window
  // manager has put it there: a request of Qt's own, with the place Qt still had, may reach the
  // window manager after ours.
  std::optional<QPoint> frameAskedFor;
  int frameChecks = 0;
  int frameSeenInPlace = 0;  // checks in a row that found the frame where it was asked to go

  Impl(Form* f, FormKind k) : self(f), kind(k) {}

  static Impl& of(Form* f) { return *f->d_; }
  static void callBuild(Form* f) { f->build(); }
  static void callLoad(Form* f) { f->Form_Load(); }
  static void callActivate(Form* f) { f->Form_Activate(); }
  static void callQueryUnload(Form* f, int& cancel, int mode) { f->Form_QueryUnload(cancel, mode); }
  static void callUnload(Form* f, int& cancel) { f->Form_Unload(cancel); }
  static void callResize(Form* f) { f->Form_Resize(); }

  static Form* formOfWidget(const QWidget* w) {
    if (!w) return nullptr;
    for (auto& [t, f] : g().registry)
      if (f->d_->root == w) return f.get();
    return nullptr;
  }

  // The form the user sees as active when this top-level window is activated.
  Form* activeWithin() {
    if (kind == FormKind::MdiFrame && mdi) {
      if (QMdiSubWindow* s = mdi->activeSubWindow())
        if (Form* child = formOfWidget(s->widget()); child && child->isLoaded()) return child;
    }
    return self;
  }

  static void noteActivated(Form* f) {
    if (!f || f->d_->state != State::Loaded || f == g().lastActive) return;
    g().lastActive = f;
    runHandler([f] { callActivate(f); });
  }

  // Qt reports every activation the window system makes, also late echoes of our own
  // show() requests and the return to a window when a message box closes. Once the
  // pending window events are through, the active window is what counts: Activate runs
  // only when that is another form than the last one.
  static void queueActivationCheck() {
    if (g().activationCheckQueued || !QCoreApplication::instance()) return;
    g().activationCheckQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      g().activationCheckQueued = false;
      if (Form* f = formOfWidget(QApplication::activeWindow())) noteActivated(f->d_->activeWithin());
    });
  }

  void createRoot();
  void display(Form* owner, bool keepOwner);
  void runModal(Form* owner);
  void hideWindow();
  void teardownNow();  // tests and destruction: no handlers, delete at once
  void fitSubWindow();
  void placeOnScreen(QWidget* over);
  void placeBelowOwner(QWidget* owner);
  void keepOwnedAbove();
  void placeOwnedNowFramed();
  void placeFrame(QPoint framePos);
  void checkFramePlace();
  static bool anyPlacedBeforeOwner();
  void placeInArea();
};

namespace detail {

// Window events of a form: close requests, activation, resizing.
class FormEvents : public QObject {
 public:
  FormEvents(Form* form, QObject* parent) : QObject(parent), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto& d = Form::Impl::of(form_);
    switch (e->type()) {
      case QEvent::Close:
        // The close box asks the form; the form decides (Form_QueryUnload may refuse).
        e->ignore();
        if (d.state == Form::Impl::State::Loaded && !d.unloading)
          runHandler([f = form_] { f->unload(vbFormControlMenu); });
        return true;
      case QEvent::WindowActivate:
        if (watched == d.root && d.root && d.root->isWindow()) Form::Impl::queueActivationCheck();
        break;
      case QEvent::Resize:
        if (watched == d.root && d.state == Form::Impl::State::Loaded && !d.building)
          runHandler([f = form_] { Form::Impl::callResize(f); });
        queueOwnedPlacing(watched);
        break;
      case QEvent::Move:
      case QEvent::Expose:  // of the window's QWindow: on the screen now
        queueOwnedPlacing(watched);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // After Qt has taken in where the window manager put the window (its frame with it).
  void queueOwnedPlacing(QObject* watched) {
    auto& d = Form::Impl::of(form_);
    if (!d.root || d.state != Form::Impl::State::Loaded || !d.root->isWindow()) return;
    if (watched != d.root && watched != d.root->windowHandle()) return;
    if (!Form::Impl::anyPlacedBeforeOwner()) return;
    QPointer<QWidget> window = d.root.data();
    QTimer::singleShot(0, this, [f = form_, window] {
      auto& now = Form::Impl::of(f);
      if (window && now.root == window) now.placeOwnedNowFramed();
    });
  }

  Form* form_;
};

}  // namespace detail

void Form::Impl::createRoot() {
  QWidget* w = nullptr;
  if (kind == FormKind::MdiFrame) {
    auto* mw = new QMainWindow();
    auto* area = new QMdiArea(mw);
    // A child larger than the main window, or left partly outside it, stays reachable.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mw->setCentralWidget(area);
    mdi = area;
    w = mw;
  } else {
    mdi = nullptr;
    w = new QWidget(nullptr, Qt::Window);
  }
  sub = nullptr;
  back = QColor();
  placed = false;
  placedBeforeOwner = false;
  frameAskedFor.reset();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  root = w;
  auto* ev = new detail::FormEvents(self, w);
  events = ev;
  w->installEventFilter(ev);
  if (mdi) {
    // A child activated inside the frame counts when the frame is the active window.
    QObject::connect(mdi, &QMdiArea::subWindowActivated, ev, [](QMdiSubWindow* s) {
      if (s) queueActivationCheck();
    });
  }
}

void Form::Impl::fitSubWindow() {
  if (!sub || !root) return;
  QStyle* st = sub->style();
  const int frame = st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
  const int title = st->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
  sub->resize(root->width() + 2 * frame, root->height() + title + frame);
}

namespace {

// Where a window is on the screen, when that is known: under X11 as soon as the window manager
// has put it there (the server says; Qt learns the frame later, or never for a window it had
// created before it was shown), elsewhere as soon as it is shown.
std::optional<detail::ScreenPlace> knownPlaceOf(QWidget* w) {
  if (detail::onX11()) return detail::x11Place(w);
  if (!w->isVisible()) return std::nullopt;
  return detail::ScreenPlace{w->geometry(), w->frameGeometry()};
}

QMargins marginsOf(const detail::ScreenPlace& p) {
  return QMargins(p.client.left() - p.frame.left(), p.client.top() - p.frame.top(),
                  p.frame.right() - p.client.right(), p.frame.bottom() - p.client.bottom());
}

// What the window manager adds around a window's client area (title bar, borders): the
// window's own once it is on the screen, else that of a window of ours on the screen (the
// window manager gives them all the same), else none. A window the window manager is still
// resizing is read with its frame and its client area at different sizes (the frame goes
// first): its borders count only once its client area has the size asked for and lies within
// its frame; until then another window's, or its own as they stand if no other has any.
QMargins frameMarginsOf(QWidget* w) {
  auto aroundClient = [](const QMargins& m) {
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
  };
  auto settled = [&](QWidget* window, const detail::ScreenPlace& p) {
    const QMargins m = marginsOf(p);
    return !m.isNull() && aroundClient(m) && p.client.size() == window->size();
  };
  const auto own = knownPlaceOf(w);
  if (own && settled(w, *own)) return marginsOf(*own);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != w && top->isVisible() && top->isWindow() && top->windowType() == Qt::Window)
      if (auto other = knownPlaceOf(top); other && settled(top, *other)) return marginsOf(*other);
  if (own && aroundClient(marginsOf(*own))) return marginsOf(*own);
  return {};
}

// Where a window is on the screen, or, until that is known, where it was asked to go with the
// frame it will most likely get (QWidget::pos() of a window not yet on the screen is its
// frame's place).
detail::ScreenPlace screenPlaceOf(QWidget* w, bool* known = nullptr) {
  const auto place = knownPlaceOf(w);
  if (known) *known = place.has_value();
  if (place) return *place;
  const QMargins m = frameMarginsOf(w);
  const QRect frame(w->pos(), w->size().grownBy(m));
  return {frame.marginsRemoved(m), frame};
}

// The top-left corner that puts a frame of this size centred over `over` and wholly inside
// `room`; one larger than the room keeps its top-left corner (its title bar) in it.
QPoint centredInside(const QSize& frame, const QRect& over, const QRect& room) {
  QPoint p = over.center() - QPoint(frame.width() / 2, frame.height() / 2);
  p.setX(std::max(room.left(), std::min(p.x(), room.right() + 1 - frame.width())));
  p.setY(std::max(room.top(), std::min(p.y(), room.bottom() + 1 - frame.height())));
  return p;
}

// How far down the client area of a main window its menu bar reaches; 0 for other windows.
int menuBarBottom(QWidget* w) {
  auto* mw = qobject_cast<QMainWindow*>(w);
  QWidget* bar = mw ? mw->menuWidget() : nullptr;
  if (!bar || bar->isHidden()) return 0;
  if (mw->layout()) mw->layout()->activate();  // laid out already when shown; not before
  return bar->geometry().bottom() + 1;
}

// Gives a window another owner where it stands. QWidget::pos() of a window is its frame's
// place, and so is move(): the frame, not the client area, keeps its place on the screen.
void reparentWindow(QWidget* w, QWidget* parent) {
  const bool keepPlace = w->testAttribute(Qt::WA_Moved) || w->isVisible();
  const QPoint framePos = w->pos();
  const QSize size = w->size();
  w->setParent(parent, w->windowFlags() | Qt::Window);
  w->resize(size);
  if (keepPlace) w->move(framePos);
}

}  // namespace

// A window shown without a place of its own and without an owner opens centred on the screen,
// with its whole frame on the screen: under a window manager the title bar stays where the
// operator can take hold of it. An owned window goes below its owner's menu bar.
void Form::Impl::placeOnScreen(QWidget* over) {
  if (over && over->isVisible()) {
    placeBelowOwner(over);
    return;
  }
  QScreen* screen = over ? over->screen() : root->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QMargins m = frameMarginsOf(root);
  const QSize frame = root->size().grownBy(m);
  placeFrame(centredInside(frame, room, room));
  placed = true;
  placedBeforeOwner = over != nullptr;
}

// An owned window (a player on air, an editor) stays above its owner, so where it lies the
// owner cannot be reached: it lies below the owner's title and menu bar, centred across the
// owner, so that every menu stays in reach of the mouse. One too large for the screen below
// the menu bar is made smaller to fit it, whole frame and window buttons on the screen; the
// operator can still maximize it.
void Form::Impl::placeBelowOwner(QWidget* owner) {
  QScreen* screen = owner->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  bool ownerKnown = false;
  const detail::ScreenPlace ownerAt = screenPlaceOf(owner, &ownerKnown);
  const QRect ownerFrame = ownerAt.frame;
  const int top = std::clamp(ownerAt.client.top() + menuBarBottom(owner), room.top(), room.bottom());
  const QRect below(room.left(), top, room.width(), room.bottom() + 1 - top);
  const QMargins m = frameMarginsOf(root);
  const QSize client = root->size().boundedTo(below.size().shrunkBy(m)).expandedTo(QSize(1, 1));
  if (client != root->size()) root->resize(client);
  const QRect over(ownerFrame.left(), top, ownerFrame.width(), std::max(1, ownerFrame.bottom() + 1 - top));
  placeFrame(centredInside(client.grownBy(m), over, below));
  placed = true;
  placedBeforeOwner = !ownerKnown;
}

// The window has just been shown. Each window it owns that is on the screen takes its place
// below its menu bar if it was placed before, names it again as its owner, and is raised
// above it: the window manager links a window to its owner only while the owner is on the
// screen (a player resumed at start-up is shown before the main window).
void Form::Impl::keepOwnedAbove() {
  for (Form* f : allForms()) {
    Impl& o = of(f);
    QWidget* w = o.root;
    if (!w || w == root || o.sub || !w->isWindow() || w->isHidden()) continue;
    if (!w->parentWidget() || w->parentWidget()->window() != root.data()) continue;
    if (o.placedBeforeOwner) o.placeBelowOwner(root);
    detail::announceOwner(w);
    w->raise();
  }
}

// The window manager has just placed this window: the windows placed below its menu bar
// before that take their place again, now that the bar's place on the screen is known.
void Form::Impl::placeOwnedNowFramed() {
  if (!root || !root->isWindow() || !knownPlaceOf(root)) return;
  for (Form* f : allForms()) {
    Impl& o = of(f);
    QWidget* w = o.root;
    if (!o.placedBeforeOwner || !w || w->isHidden() || !w->parentWidget()) continue;
    if (w->parentWidget()->window() == root.data()) o.placeBelowOwner(root);
  }
}

// Puts the window's frame at `framePos`: QWidget::move() does that for a window not yet on the
// screen; one on the screen is moved through the window manager, and checked until it is there.
void Form::Impl::placeFrame(QPoint framePos) {
  frameAskedFor.reset();
  if (!detail::x11MoveFrame(root, framePos)) {
    root->move(framePos);
    return;
  }
  if (!events) return;
  frameAskedFor = framePos;
  frameChecks = 0;
  frameSeenInPlace = 0;
  QTimer::singleShot(kFrameCheckMs, events.data(), [f = self] { of(f).checkFramePlace(); });
}

// The window manager takes its time on a busy machine, and a move asked for while it is still
// reframing the window can land the frame off by its borders; a late request of Qt's can also
// put it back where it was. So the place is checked until it has held for a while, and asked for
// again while it is wrong. A mouse button held down is the operator dragging the window: the
// place is theirs from then on.
void Form::Impl::checkFramePlace() {
  if (!frameAskedFor || !root || !events) return;
  if (detail::x11MouseButtonDown()) {
    frameAskedFor.reset();
    return;
  }
  const auto at = detail::x11Place(root);
  if (!at || ++frameChecks > kFrameChecksMax) {
    frameAskedFor.reset();
    return;
  }
  if (at->frame.topLeft() == *frameAskedFor) {
    if (++frameSeenInPlace >= kFrameHeldChecks) {
      frameAskedFor.reset();
      return;
    }
  } else {
    frameSeenInPlace = 0;
    detail::x11MoveFrame(root, *frameAskedFor);
  }
  QTimer::singleShot(kFrameCheckMs, events.data(), [f = self] { of(f).checkFramePlace(); });
}

bool Form::Impl::anyPlacedBeforeOwner() {
  for (auto& entry : g().registry)
    if (entry.second->d_->placedBeforeOwner) return true;
  return false;
}

// An MDI child lies inside the MDI area's view where it fits, and with its title bar in
// view where it does not: the area's scroll bars reach the rest. Showing a child that lies
// outside the view (the main window made smaller since) brings it into view.
void Form::Impl::placeInArea() {
  if (!sub || !sub->mdiArea()) return;
  const QRect view = sub->mdiArea()->viewport()->rect();
  const QRect now = sub->geometry();
  if (view.contains(now)) return;
  QPoint p = now.topLeft();
  p.setX(std::max(view.left(), std::min(p.x(), view.right() + 1 - now.width())));
  p.setY(std::max(view.top(), std::min(p.y(), view.bottom() + 1 - now.height())));
  sub->move(p);
}

void Form::Impl::display(Form* owner, bool keepOwner) {
  if (kind == FormKind::MdiChild) {
    Form* frame = forms::mainForm();
    if (frame && frame != self && frame->kind() == FormKind::MdiFrame) {
      frame->load();
      auto& fd = of(frame);
      if (fd.state == State::Loaded && fd.mdi) {
        if (!sub) {
          const QSize size = root->size();
          sub = fd.mdi->addSubWindow(root);
          sub->installEventFilter(events);
          root->resize(size);
          fitSubWindow();
        }
        sub->show();
        root->show();
        placeInArea();
        fd.mdi->setActiveSubWindow(sub);
        noteActivated(self);
        return;
      }
    }
    // No MDI frame in this program: a separate window.
  }
  if (!keepOwner) {
    QWidget* want = (owner && owner != self) ? of(owner).root.data() : nullptr;
    if (want && want->window()) want = want->window();
    if (root->parentWidget() != want) reparentWindow(root, want);
  }
  if (!placed && root->isHidden()) placeOnScreen(root->parentWidget() ? root->parentWidget()->window() : nullptr);
  root->show();
  if (QWindow* handle = root->windowHandle()) handle->installEventFilter(events);
  detail::announceOwner(root);
  root->raise();
  root->activateWindow();
  keepOwnedAbove();
  noteActivated(self);
}

void Form::Impl::hideWindow() {
  if (sub) sub->hide();
  else if (root) root->hide();
  if (g().lastActive == self) g().lastActive = nullptr;
  if (modalLoop) modalLoop->quit();
}

void Form::Impl::teardownNow() {
  delete events.data();
  for (WindowTimer* t : timers) t->stop();
  for (Control* c : controls) c->detach();
  QPointer<QWidget> outer = sub ? static_cast<QWidget*>(sub.data()) : root.data();
  delete outer.data();
  root = nullptr;
  sub = nullptr;
  mdi = nullptr;
  state = State::Unloaded;
  if (g().lastActive == self) g().lastActive = nullptr;
}

// ---------------------------------------------------------------------------------------

const std::vector<Control*>& Form::controls() const { return d_->controls; }

Form::Form(FormKind kind) : d_(std::make_unique<Impl>(this, kind)) {
  if (kind == FormKind::MdiFrame) forms::setMainForm(this);
}

Form::~Form() {
  auto& G = g();
  if (G.mainForm == this) G.mainForm = nullptr;
  if (G.lastActive == this) G.lastActive = nullptr;
  G.pending.erase(std::remove_if(G.pending.begin(), G.pending.end(),
                                 [this](const Pending& p) {
                                   if (p.form != this) return false;
                                   delete p.outer.data();
                                   return true;
                                 }),
                  G.pending.end());
  d_->teardownNow();
}

void Form::load() {
  if (d_->state == Impl::State::Loaded) return;
  DepthGuard guard;
  d_->createRoot();
  d_->state = Impl::State::Loaded;
  d_->hiddenDuringLoad = false;
  d_->building = true;
  try {
    Impl::callBuild(this);
  } catch (...) {
    d_->building = false;
    throw;
  }
  d_->building = false;
  d_->inLoad = true;
  try {
    Impl::callLoad(this);
  } catch (...) {
    d_->inLoad = false;
    throw;
  }
  d_->inLoad = false;
  // A loaded MDI child shows inside the frame, unless its load hid or unloaded it.
  if (d_->kind == FormKind::MdiChild && d_->state == Impl::State::Loaded && !d_->hiddenDuringLoad)
    d_->display(nullptr, true);
}

bool Form::unload() { return unload(vbFormCode); }

bool Form::unload(int unloadMode) {
  if (d_->state != Impl::State::Loaded) return true;
  if (d_->unloading) return false;
  DepthGuard guard;
  d_->unloading = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{d_->unloading};

  if (d_->kind == FormKind::MdiFrame) {
    // Its MDI children go first; one that refuses keeps the frame loaded. Their handlers
    // may create forms: the registry is not iterated while they run.
    for (Form* f : allForms()) {
      if (f != this && f->kind() == FormKind::MdiChild && f->isLoaded() && !f->unload(vbFormMDIForm)) return false;
    }
  }
  int cancel = 0;
  Impl::callQueryUnload(this, cancel, unloadMode);
  if (cancel != 0) return false;
  cancel = 0;
  Impl::callUnload(this, cancel);
  if (cancel != 0) return false;
  if (d_->state != Impl::State::Loaded) return true;

  for (WindowTimer* t : d_->timers) t->stop();
  d_->state = Impl::State::Doomed;  // before hiding: the window's last events fire nothing
  d_->hideWindow();
  QPointer<QWidget> outer = d_->sub ? static_cast<QWidget*>(d_->sub.data()) : d_->root.data();
  g().pending.push_back({this, d_->root, outer, d_->events});
  // The program ends with its main form (only from inside the application's event loop:
  // a stray exit() would make every later event loop return at once).
  if (g().mainForm == this && QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(0);
  return true;
}

void Form::show() {
  if (d_->kind == FormKind::MdiChild) {
    DepthGuard guard;
    const bool wasLoaded = isLoaded();
    load();
    if (!isLoaded() || (!wasLoaded && d_->hiddenDuringLoad)) return;
    d_->display(nullptr, false);
    return;
  }
  Form* owner = forms::mainForm();
  if (owner == this || (owner && !owner->isLoaded())) owner = nullptr;
  if (owner) show(*owner);
  else showFree();
}

namespace {
// load() then display unless the load hid or unloaded the form.
template <class Display>
void loadAndDisplay(Form& f, bool& hiddenDuringLoad, Display display) {
  DepthGuard guard;
  const bool wasLoaded = f.isLoaded();
  f.load();
  if (!f.isLoaded() || (!wasLoaded && hiddenDuringLoad)) return;
  display();
}
}  // namespace

void Form::show(Form& owner) {
  loadAndDisplay(*this, d_->hiddenDuringLoad, [&] { d_->display(&owner, false); });
}

void Form::showFree() {
  loadAndDisplay(*this, d_->hiddenDuringLoad, [&] { d_->display(nullptr, false); });
}

void Form::showModal() {
  Form* owner = forms::mainForm();
  if (owner == this || (owner && !owner->isLoaded())) owner = nullptr;
  if (owner) showModal(*owner);
  else d_->runModal(nullptr);
}

void Form::showModal(Form& owner) { d_->runModal(&owner); }

void Form::Impl::runModal(Form* owner) {
  DepthGuard guard;
  self->load();
  if (state != State::Loaded) return;
  const bool eventLoop = !g().modalRunner;
  if (eventLoop && root->isHidden()) root->setWindowModality(Qt::ApplicationModal);
  display(owner, false);
  if (!eventLoop) {
    ModalRunner runner = g().modalRunner;
    runner(*self);
    return;
  }
  QEventLoop loop;
  modalLoop = &loop;
  while (self->isVisible() && !platform::programEnding()) loop.exec(QEventLoop::DialogExec);
  modalLoop = nullptr;
  if (root && root->isHidden()) root->setWindowModality(Qt::NonModal);
  // The program ended while the form was open: the handler that opened it goes no further.
  platform::stopIfEnding();
}

void Form::hide() {
  if (d_->state == Impl::State::Unloaded) load();  // the classic Hide loads an unloaded form
  if (d_->state != Impl::State::Loaded) return;
  if (d_->inLoad) d_->hiddenDuringLoad = true;
  d_->hideWindow();
}

void Form::setVisible(bool v) {
  if (!v) {
    hide();
    return;
  }
  DepthGuard guard;
  load();
  if (isLoaded()) d_->display(nullptr, true);
}

bool Form::isLoaded() const { return d_->state == Impl::State::Loaded; }

bool Form::isVisible() const {
  if (d_->state != Impl::State::Loaded || !d_->root) return false;
  if (d_->sub) return !d_->sub->isHidden() && !d_->root->isHidden();
  return !d_->root->isHidden();
}

bool Form::isBuilding() const { return d_->building; }

void Form::ensureLoaded() {
  if (d_->state == Impl::State::Unloaded) load();
}

QString Form::Caption() {
  ensureLoaded();
  return d_->root ? d_->root->windowTitle() : QString();
}

void Form::setCaption(const QString& caption) {
  ensureLoaded();
  if (d_->root) d_->root->setWindowTitle(caption);
}

bool Form::Enabled() {
  ensureLoaded();
  return d_->root && !d_->root->testAttribute(Qt::WA_ForceDisabled);
}

void Form::setEnabled(bool enabled) {
  ensureLoaded();
  if (d_->root) d_->root->setEnabled(enabled);
}

QColor Form::BackColor() {
  ensureLoaded();
  if (d_->back.isValid()) return d_->back;
  return d_->root ? d_->root->palette().color(QPalette::Window) : QColor();
}

void Form::setBackColor(const QColor& colour) {
  ensureLoaded();
  if (!d_->root) return;
  d_->back = colour;
  QPalette p = d_->root->palette();
  p.setColor(QPalette::Window, colour);
  d_->root->setPalette(p);
  d_->root->setAutoFillBackground(true);
}

namespace {
QWidget* geometryWidget(QWidget* root, QMdiSubWindow* sub) { return sub ? static_cast<QWidget*>(sub) : root; }
}  // namespace

int Form::Left() {
  ensureLoaded();
  QWidget* w = geometryWidget(d_->root, d_->sub);
  return w ? pixelsToTwips(w->isWindow() ? w->frameGeometry().x() : w->x()) : 0;
}

int Form::Top() {
  ensureLoaded();
  QWidget* w = geometryWidget(d_->root, d_->sub);
  return w ? pixelsToTwips(w->isWindow() ? w->frameGeometry().y() : w->y()) : 0;
}

int Form::Width() {
  ensureLoaded();
  QWidget* w = geometryWidget(d_->root, d_->sub);
  return w ? pixelsToTwips(w->width()) : 0;
}

int Form::Height() {
  ensureLoaded();
  QWidget* w = geometryWidget(d_->root, d_->sub);
  return w ? pixelsToTwips(w->height()) : 0;
}

void Form::move(int left, int top, int width, int height) {
  ensureLoaded();
  QWidget* w = geometryWidget(d_->root, d_->sub);
  if (!w) return;
  w->move(px(left), px(top));
  d_->placed = true;
  d_->frameAskedFor.reset();
  if (width >= 0 && height >= 0) {
    d_->root->resize(px(width), px(height));
    d_->fitSubWindow();
  }
}

void Form::setSize(int width, int height) {
  ensureLoaded();
  if (!d_->root) return;
  d_->root->resize(px(width), px(height));
  d_->fitSubWindow();
}

void Form::centre() {
  ensureLoaded();
  if (!d_->root) return;
  if (d_->sub && d_->sub->mdiArea()) {
    const QRect area = d_->sub->mdiArea()->viewport()->rect();
    d_->sub->move(centredInside(d_->sub->size(), area, area));
    d_->placed = true;
    return;
  }
  d_->placeOnScreen(nullptr);
}

void Form::Refresh() {
  if (d_->root && isLoaded()) d_->root->repaint();
}

FormKind Form::kind() const { return d_->kind; }
QWidget* Form::widget() const { return d_->root.data(); }
QMainWindow* Form::mainWindow() const {
  return d_->kind == FormKind::MdiFrame ? static_cast<QMainWindow*>(d_->root.data()) : nullptr;
}
QMdiArea* Form::mdiArea() const { return d_->mdi.data(); }

QWidget* Form::containerWidget() {
  ensureLoaded();
  if (!d_->root) throw std::logic_error("form has no window");
  return d_->root;
}

// ---------------------------------------------------------------------------------------

namespace {

// One error log entry: the message on one line, with "Z" (the program itself) as its source.
void logUntrapped(const QString& text) {
  QString message = text;
  message.replace(QLatin1Char('\n'), QLatin1Char(' '));
  try {
    records::appendErrorLog(QLatin1Char('Z'), platform::time::clock().now(), QLatin1Char(' ') + message);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zedra: the error could not be logged: %s\n", e.what());
  }
}

QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::fs::FileError& e) {
    return QString("Abnormal Error # %1\n%2").arg(e.number()).arg(QString::fromLocal8Bit(e.what()));
  } catch (const std::exception& e) {
    return QString("Abnormal Error\n%1").arg(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return QStringLiteral("Abnormal Error\nAn error of unknown kind");
  }
}

// Runs fn and stops every error but the program's end at this point.
void guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::ProgramEnded&) {
    // Tests catch it themselves; in the program every event loop is leaving already.
    if (!platform::programEnding()) throw;
  } catch (...) {
    reportUntrapped(describe(std::current_exception()));
  }
}

// A dispatch: handlers started inside it are first handlers until it ends.
struct DispatchFrame {
  int saved;
  DispatchFrame() : saved(g().frameBase) { g().frameBase = g().depth; }
  ~DispatchFrame() { g().frameBase = saved; }
  DispatchFrame(const DispatchFrame&) = delete;
  DispatchFrame& operator=(const DispatchFrame&) = delete;
};

}  // namespace

void reportUntrapped(const QString& text) {
  static bool showing = false;
  std::fprintf(stderr, "zedra: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
  if (platform::programEnding()) return;
  if (showing) {
    logUntrapped(text);
    return;
  }
  showing = true;
  struct Reset {
    ~Reset() { showing = false; }
  } reset;
  try {
    platform::dialogs().MsgBox(text, vbOKOnly + vbCritical, QString());
  } catch (const platform::ProgramEnded&) {
    throw;
  } catch (...) {
    // A box that cannot be shown: the standard error has it.
  }
}

void runHandler(const std::function<void()>& fn) {
  if (platform::programEnding()) return;  // nothing more runs once the program ends
  const bool first = g().depth == g().frameBase;
  struct Depth {
    Depth() { ++g().depth; }
    ~Depth() {
      if (--g().depth == 0) processPendingUnloads();
    }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  if (!first) {
    fn();
    return;
  }
  guarded(fn);
}

void dispatch(const std::function<void()>& fn) {
  DispatchFrame frame;
  runHandler(fn);
}

namespace {
// Stands for Qt's queue of posted events, whose lock orders every post before the
// deliveries after it.
char g_postedCalls;
}  // namespace

void post(QObject* context, std::function<void()> fn) {
  // Posted from a reader, a recorder or a printout: the call runs after all the poster did.
  fs::handedOver(&g_postedCalls);
  fs::UnrecordedAccesses copiedIntoQtsQueue;
  QMetaObject::invokeMethod(
      context,
      [fn = std::move(fn)] {
        fs::takenOver(&g_postedCalls);
        dispatch(fn);
      },
      Qt::QueuedConnection);
}

namespace detail {
void dispatchEvent(const std::function<void()>& deliver) {
  DispatchFrame frame;
  guarded(deliver);
}
}  // namespace detail

int handlerDepth() { return g().depth; }

std::function<void()> handler(std::function<void()> fn) {
  return [fn = std::move(fn)] { runHandler(fn); };
}

void processPendingUnloads() {
  auto& G = g();
  if (G.depth > 0 || G.pending.empty()) return;
  std::vector<Pending> list;
  list.swap(G.pending);
  for (Pending& p : list) {
    auto& d = Form::Impl::of(p.form);
    delete p.events.data();  // the old window no longer speaks for the form
    if (p.root) {
      for (Control* c : d.controls) {
        QWidget* w = c->widget();
        if (w && (w == p.root || p.root->isAncestorOf(w))) c->detach();
      }
      // Windows of other forms owned by this one stay: they lose their owner. Showing them
      // again sends events whose handlers may create forms: iterate a copy.
      for (Form* form : allForms()) {
        QWidget* other = Form::Impl::of(form).root;
        if (!other || other == p.root) continue;
        QWidget* parent = other->parentWidget();
        if (parent && other->isWindow() && (parent == p.root || p.root->isAncestorOf(parent))) {
          const bool shown = !other->isHidden();
          reparentWindow(other, nullptr);
          if (shown) {
            other->show();
            detail::announceOwner(other);
          }
        }
      }
    }
    if (d.state == Form::Impl::State::Doomed && d.root == p.root) {
      d.state = Form::Impl::State::Unloaded;
      d.root = nullptr;
      d.sub = nullptr;
      d.mdi = nullptr;
      d.back = QColor();
    }
    if (p.outer) {
      p.outer->hide();
      p.outer->deleteLater();
    }
  }
}

void setModalRunner(ModalRunner runner) { g().modalRunner = std::move(runner); }

void destroyAllWindows() {
  auto& G = g();
  for (Pending& p : G.pending) delete p.outer.data();
  G.pending.clear();
  const std::vector<Form*> forms = allForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) Form::Impl::of(*it).teardownNow();
  G.lastActive = nullptr;
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void resetForTests() {
  auto& G = g();
  for (Pending& p : G.pending) delete p.outer.data();
  G.pending.clear();
  for (auto it = G.registry.rbegin(); it != G.registry.rend(); ++it) Form::Impl::of(it->second.get()).teardownNow();
  G.registry.clear();
  G.mainForm = nullptr;
  G.lastActive = nullptr;
  G.modalRunner = nullptr;
  G.depth = 0;
  G.frameBase = 0;
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace detail {

Form* findForm(std::type_index type) {
  for (auto& [t, f] : g().registry)
    if (t == type) return f.get();
  return nullptr;
}

Form& addForm(std::type_index type, std::unique_ptr<Form> form) {
  g().registry.emplace_back(type, std::move(form));
  return *g().registry.back().second;
}

}  // namespace detail

namespace forms {

Form* mainForm() { return g().mainForm; }

void setMainForm(Form* form) {
  g().mainForm = form;
  // The program ends when its main form unloads, not when Qt sees no window left
  // (the main window hides itself while the splash shows).
  if (form && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

Form* activeForm() { return g().lastActive; }

}  // namespace forms

// Internal access for controls and timers.
namespace detail {
void registerControl(Form* form, Control* c) { Form::Impl::of(form).controls.push_back(c); }
void unregisterControl(Form* form, Control* c) {
  auto& v = Form::Impl::of(form).controls;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
void registerTimer(Form* form, WindowTimer* t) { Form::Impl::of(form).timers.push_back(t); }
void leaveNestedLoops() {
  for (Form* f : allForms()) {
    if (QEventLoop* loop = Form::Impl::of(f).modalLoop) loop->quit();
  }
  for (int i = 0; i < 100; ++i) {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) break;
    box->reject();
  }
}
void unregisterTimer(Form* form, WindowTimer* t) {
  auto& v = Form::Impl::of(form).timers;
  v.erase(std::remove(v.begin(), v.end(), t), v.end());
}
}  // namespace detail

}  // namespace platform::ui
