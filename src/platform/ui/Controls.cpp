// The base of every control: its widget, position, colours, font, focus and keys.
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <stdexcept>

#include "platform/ui/Colors.h"
#include "platform/ui/Internal.h"

namespace platform::ui {

namespace detail {

// Sees the events of a control's widgets before they do; dies with the widget.
class ControlFilter : public QObject {
 public:
  ControlFilter(Control* c, QWidget* owner) : QObject(owner), c_(c), owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (c_->w_.data() != owner_) return false;  // an old widget of a reloaded form
    if (c_->widgetEvent(watched, e)) return true;
    if (watched != c_->keyWidget()) return false;
    switch (e->type()) {
      case QEvent::KeyPress:
        return c_->handleKeyPress(static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease:
        c_->handleKeyRelease(static_cast<QKeyEvent*>(e));
        return false;
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        // The whole window losing or regaining activation (a message box, another
        // program) is not a focus change between controls.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        c_->fire(e->type() == QEvent::FocusIn ? c_->onGotFocus : c_->onLostFocus);
        return false;
      }
      default:
        return false;
    }
  }

 private:
  Control* c_;
  QWidget* owner_;
};

}  // namespace detail

namespace {

int px(int twips) { return twipsToPixels(twips); }

int keyCodeOf(const QKeyEvent* e) {
  const int k = e->key();
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vbKeyF1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
  }
}

int shiftOf(const QKeyEvent* e) {
  int s = 0;
  if (e->modifiers() & Qt::ShiftModifier) s |= vbShiftMask;
  if (e->modifiers() & Qt::ControlModifier) s |= vbCtrlMask;
  if (e->modifiers() & Qt::AltModifier) s |= vbAltMask;
  return s;
}

// The character a key types (the classic KeyAscii), 0 when it types none.
int asciiOf(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
  }
  const QString t = e->text();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (t.size() == 1) {
    const int u = t.at(0).unicode();
    if (u == 127) return 0;
    if (u < 32 && !ctrl) return 0;
    return u;
  }
  if (t.isEmpty() && ctrl && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return e->key() - Qt::Key_A + 1;
  return 0;
}


QString terminalFamily() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Control

Control::Control(Form* form) : form_(form) {
  if (!form) throw std::logic_error("a control needs its form");
  detail::registerControl(form, this);
}

Control::~Control() {
  delete filter_.data();  // no event of a widget reaches this object any more
  detail::unregisterControl(form_, this);
}

void Control::attach(Container& parent, QWidget* widget, int left, int top, int width, int height) {
  (void)parent;
  delete filter_.data();  // the previous widget (an unloaded window's) no longer talks to us
  w_ = widget;
  auto* f = new detail::ControlFilter(this, widget);
  filter_ = f;
  widget->installEventFilter(f);
  widget->setGeometry(px(left), px(top), px(width), px(height));
  tag_.clear();
  visible_ = true;
  back_ = QColor();
  fore_ = QColor();
  widget->show();
}

void Control::installOn(QWidget* other) {
  if (other && filter_) other->installEventFilter(filter_);
}

QWidget* Control::w() {
  form_->ensureLoaded();
  if (!w_) throw std::logic_error("control used but not created in its form's build()");
  return w_.data();
}

bool Control::eventsBlocked() const { return form_->isBuilding() || !form_->isLoaded(); }

void Control::fire(const std::function<void()>& h) {
  if (!h || eventsBlocked()) return;
  std::function<void()> copy = h;  // the handler may replace itself
  runHandler(copy);
}

int Control::backRole() const { return QPalette::Window; }
int Control::foreRole() const { return QPalette::WindowText; }

bool Control::Enabled() { return !w()->testAttribute(Qt::WA_ForceDisabled); }
void Control::setEnabled(bool enabled) { w()->setEnabled(enabled); }
bool Control::Visible() {
  w();
  return visible_;
}
void Control::setVisible(bool visible) {
  QWidget* widget = w();
  visible_ = visible;
  widget->setVisible(visible);
}
int Control::Left() { return pixelsToTwips(w()->x()); }
int Control::Top() { return pixelsToTwips(w()->y()); }
int Control::Width() { return pixelsToTwips(w()->width()); }
int Control::Height() { return pixelsToTwips(w()->height()); }
void Control::move(int left, int top, int width, int height) {
  QWidget* widget = w();
  if (width < 0) width = pixelsToTwips(widget->width());
  if (height < 0) height = pixelsToTwips(widget->height());
  widget->setGeometry(px(left), px(top), px(width), px(height));
}
void Control::SetFocus() {
  w();
  keyWidget()->setFocus(Qt::OtherFocusReason);
}
bool Control::TabStop() {
  w();
  return (keyWidget()->focusPolicy() & Qt::TabFocus) != 0;
}
void Control::setTabStop(bool stop) {
  w();
  QWidget* k = keyWidget();
  if (stop)
    k->setFocusPolicy(static_cast<Qt::FocusPolicy>(k->focusPolicy() | Qt::TabFocus));
  else
    k->setFocusPolicy(static_cast<Qt::FocusPolicy>(k->focusPolicy() & ~Qt::TabFocus));
}
void Control::Refresh() { w()->repaint(); }
QString Control::ToolTipText() { return w()->toolTip(); }
void Control::setToolTipText(const QString& text) { w()->setToolTip(text); }

QColor Control::BackColor() {
  QWidget* widget = w();
  return back_.isValid() ? back_ : widget->palette().color(static_cast<QPalette::ColorRole>(backRole()));
}
void Control::setBackColor(const QColor& colour) {
  QWidget* widget = w();
  back_ = colour;
  QPalette p = widget->palette();
  p.setColor(static_cast<QPalette::ColorRole>(backRole()), colour);
  widget->setPalette(p);
  if (backRole() == QPalette::Window) widget->setAutoFillBackground(true);
}
QColor Control::ForeColor() {
  QWidget* widget = w();
  return fore_.isValid() ? fore_ : widget->palette().color(static_cast<QPalette::ColorRole>(foreRole()));
}
void Control::setForeColor(const QColor& colour) {
  QWidget* widget = w();
  fore_ = colour;
  QPalette p = widget->palette();
  p.setColor(static_cast<QPalette::ColorRole>(foreRole()), colour);
  widget->setPalette(p);
}
bool Control::FontBold() { return w()->font().bold(); }
void Control::setFontBold(bool bold) {
  QWidget* widget = w();
  QFont f = widget->font();
  f.setBold(bold);
  widget->setFont(f);
}
double Control::FontSize() { return w()->font().pointSizeF(); }
void Control::setFontSize(double points) {
  QWidget* widget = w();
  QFont f = widget->font();
  if (points > 0) f.setPointSizeF(points);
  widget->setFont(f);
}
QString Control::FontName() { return w()->font().family(); }
void Control::setFontName(const QString& name) {
  QWidget* widget = w();
  QFont f = widget->font();
  const bool terminal = name.compare("Terminal", Qt::CaseInsensitive) == 0;
  f.setFamily(terminal ? terminalFamily() : name);
  // The fixed-pitch font keeps its own width: its columns were never drawn narrower.
  if (terminal) f.setStretch(QFont::Unstretched);
  widget->setFont(f);
}

bool Control::handleKeyPress(QKeyEvent* e) {
  if (resending_) return false;
  QPointer<QWidget> mine = w_;
  auto stillMine = [&] { return mine && w_ == mine && form_->isLoaded(); };
  const int shift = shiftOf(e);
  if (const int code = keyCodeOf(e); code != 0 && onKeyDown) {
    int k = code;
    fire([&] { onKeyDown(k, shift); });
    if (!stillMine()) return true;
    if (k == 0) return true;
  }
  const int ascii = asciiOf(e);
  if (ascii == 0) return false;
  int k = ascii;
  if (onKeyPress) {
    fire([&] { onKeyPress(k); });
    if (!stillMine()) return true;
    if (k == 0) return true;
  }
  if (k == ascii) {
    if (e->matches(QKeySequence::Paste)) return pasteKey();
    if (ascii >= 32 && !acceptTyped(QChar(ascii))) return true;
    return false;
  }
  // The handler typed another character instead.
  if (k >= 32 && !acceptTyped(QChar(k))) return true;
  typeCharacter(k);
  return true;
}

void Control::handleKeyRelease(QKeyEvent* e) {
  if (resending_ || !onKeyUp) return;
  const int code = keyCodeOf(e);
  if (code == 0) return;
  int k = code;
  const int shift = shiftOf(e);
  fire([&] { onKeyUp(k, shift); });
}

void Control::typeCharacter(int keyAscii) {
  QWidget* target = keyWidget();
  if (!target) return;
  int key = Qt::Key_unknown;
  if (keyAscii == 13) key = Qt::Key_Return;
  else if (keyAscii == 8) key = Qt::Key_Backspace;
  else if (keyAscii == 27) key = Qt::Key_Escape;
  QKeyEvent ke(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(keyAscii)));
  resending_ = true;
  QCoreApplication::sendEvent(target, &ke);
  resending_ = false;
}

}  // namespace platform::ui
