#include "platform/ui/Controls.h"
#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <climits>
#include <stdexcept>

#include "platform/fs/Fs.h"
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

[[noreturn]] void invalidValue() { throw std::invalid_argument("Invalid property value"); }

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

// Connects a widget's signal to f while that widget is still the control's widget.
template <class Sender, class Signal, class F>
void listen(Control* c, Sender* sender, Signal signal, F f) {
  QWidget* mine = c->widget();
  QObject::connect(sender, signal, c->context(), [c, mine, f](auto&&...) {
    if (c->widget() == mine) f();
  });
}

QString terminalFamily() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

// The one-line editor of a text box: the user's paste, drop and input-method text are
// limited to the room MaxLength leaves; code's setText is not.
class LineEdit : public QLineEdit {
 public:
  LineEdit(QWidget* parent, std::function<int()> room) : QLineEdit(parent), room_(std::move(room)) {
    setAcceptDrops(false);
    setMaxLength(INT_MAX / 2);
  }
  void insertLimited(const QString& text) {
    const QString t = text.left(room_());
    if (!t.isEmpty()) insert(t);
  }

 protected:
  // Our own edit menu, so that its Paste is limited like the paste key.
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu menu(this);
    const bool ro = isReadOnly();
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot) {
      QAction* a = menu.addAction(text + '\t' + QKeySequence(key).toString(QKeySequence::NativeText));
      a->setEnabled(enabled);
      connect(a, &QAction::triggered, this, slot);
    };
    add(tr("&Undo"), QKeySequence::Undo, !ro && isUndoAvailable(), [this] { undo(); });
    add(tr("&Redo"), QKeySequence::Redo, !ro && isRedoAvailable(), [this] { redo(); });
    menu.addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, !ro && hasSelectedText(), [this] { cut(); });
    add(tr("&Copy"), QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add(tr("&Paste"), QKeySequence::Paste, !ro && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { insertLimited(QGuiApplication::clipboard()->text()); });
    add(tr("Delete"), QKeySequence::Delete, !ro && hasSelectedText(), [this] { del(); });
    menu.addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, !text().isEmpty(), [this] { selectAll(); });
    menu.exec(e->globalPos());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::MiddleButton) {  // X11 selection paste
      if (!isReadOnly()) insertLimited(QGuiApplication::clipboard()->text(QClipboard::Selection));
      e->accept();
      return;
    }
    QLineEdit::mouseReleaseEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    const int room = room_();
    if (e->commitString().size() > room) {
      QInputMethodEvent limited(e->preeditString(), e->attributes());
      limited.setCommitString(e->commitString().left(room), e->replacementStart(), e->replacementLength());
      QLineEdit::inputMethodEvent(&limited);
      return;
    }
    QLineEdit::inputMethodEvent(e);
  }

 private:
  std::function<int()> room_;
};

class PlainEdit : public QPlainTextEdit {
 public:
  PlainEdit(QWidget* parent, std::function<int()> room) : QPlainTextEdit(parent), room_(std::move(room)) {}
  void insertLimited(const QString& text) {
    const QString t = text.left(room_());
    if (!t.isEmpty()) textCursor().insertText(t);
  }

 protected:
  // Paste, drop and middle-click all come through here.
  void insertFromMimeData(const QMimeData* source) override {
    if (source && source->hasText()) insertLimited(source->text());
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    const int room = room_();
    if (e->commitString().size() > room) {
      QInputMethodEvent limited(e->preeditString(), e->attributes());
      limited.setCommitString(e->commitString().left(room), e->replacementStart(), e->replacementLength());
      QPlainTextEdit::inputMethodEvent(&limited);
      return;
    }
    QPlainTextEdit::inputMethodEvent(e);
  }

 private:
  std::function<int()> room_;
};

// A check box whose click goes 0 -> 1 -> 0 (grayed only from code).
class TwoStateClickBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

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

// ---------------------------------------------------------------------------------------
// CommandButton

// A caption as shown: "&x" shows x, "&&" shows one "&".
QString captionShown(const QString& caption) {
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (++i == caption.size()) break;
    }
    shown += caption[i];
  }
  return shown;
}

namespace {

// The length of the character at i with its access-key marker ("&x" is one).
qsizetype captionUnit(const QString& text, qsizetype i) { return text[i] == '&' && i + 1 < text.size() ? 2 : 1; }

// A push button that wraps a caption too wide for one line; a caption that fits is drawn
// by the push button itself, as before.
class WrappingCaptionButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const ButtonCaptionLayout layout = buttonCaptionLayout(this);
    // A button one line high keeps its one centred line, which shows more of the caption
    // than the first line of a wrap would.
    if (layout.room < 2 || layout.lines.size() < 2) {
      QPushButton::paintEvent(e);
      return;
    }
    QStringList lines = layout.lines;
    if (lines.size() > layout.room) lines.resize(layout.room);
    opt.text = lines.join('\n');
    QStylePainter p(this);
    p.drawControl(QStyle::CE_PushButton, opt);
  }
};

}  // namespace

QStringList buttonCaptionLines(const QString& caption, const QFontMetrics& metrics, int width) {
  auto fits = [&](const QString& text) { return metrics.horizontalAdvance(captionShown(text)) <= width; };
  if (fits(caption)) return {caption};
  QStringList lines;
  QString line;
  qsizetype i = 0;
  while (i < caption.size()) {
    const qsizetype gapStart = i;
    while (i < caption.size() && caption[i] == ' ') ++i;
    const QString gap = caption.mid(gapStart, i - gapStart);
    const qsizetype wordStart = i;
    while (i < caption.size() && caption[i] != ' ') i += captionUnit(caption, i);
    QString word = caption.mid(wordStart, i - wordStart);
    if (word.isEmpty()) break;  // spaces at the end
    if (!line.isEmpty() && fits(line + gap + word)) {
      line += gap + word;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    // A word wider than the line: as many characters as fit on each line, at least one.
    while (!fits(word)) {
      qsizetype end = captionUnit(word, 0);
      while (end < word.size()) {
        const qsizetype next = end + captionUnit(word, end);
        if (!fits(word.left(next))) break;
        end = next;
      }
      if (end >= word.size()) break;
      lines << word.left(end);
      word = word.mid(end);
    }
    line = word;
  }
  if (!line.isEmpty() || lines.isEmpty()) lines << line;
  return lines;
}

ButtonCaptionLayout buttonCaptionLayout(QAbstractButton* button) {
  QStyleOptionButton opt;
  opt.initFrom(button);
  opt.text = button->text();
  const QFontMetrics fm = button->fontMetrics();
  ButtonCaptionLayout layout;
  // Lines that fit the height inside the frame.
  layout.room = (button->height() - 2 + fm.leading()) / fm.lineSpacing();
  layout.area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
  layout.lines = buttonCaptionLines(button->text(), fm, layout.area.width());
  return layout;
}

void CommandButton::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* b = new WrappingCaptionButton(caption, parent.containerWidget());
  b->setAutoDefault(false);
  attach(parent, b, left, top, width, height);
  listen(this, b, &QPushButton::clicked, [this] { fire(onClick); });
}
QString CommandButton::Caption() { return as<QPushButton>()->text(); }
void CommandButton::setCaption(const QString& caption) { as<QPushButton>()->setText(caption); }
void CommandButton::click() {
  w();
  fire(onClick);
}
QPixmap CommandButton::Picture() {
  auto* b = as<QPushButton>();
  return b->icon().isNull() ? QPixmap() : b->icon().pixmap(b->iconSize());
}
void CommandButton::setPicture(const QPixmap& picture) {
  auto* b = as<QPushButton>();
  b->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
  if (!picture.isNull()) b->setIconSize(picture.size());
}
bool CommandButton::widgetEvent(QObject* watched, QEvent* e) {
  if (watched != widget() || e->type() != QEvent::KeyPress) return false;
  const auto* k = static_cast<QKeyEvent*>(e);
  if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
      (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  auto* b = as<QPushButton>();
  if (b->isEnabled()) b->click();
  return true;
}
int CommandButton::backRole() const { return QPalette::Button; }
int CommandButton::foreRole() const { return QPalette::ButtonText; }

// ---------------------------------------------------------------------------------------
// Label

void Label::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* l = new QLabel(parent.containerWidget());
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setText(caption);
  attach(parent, l, left, top, width, height);
}
QString Label::Caption() { return as<QLabel>()->text(); }
void Label::setCaption(const QString& caption) { as<QLabel>()->setText(caption); }
void Label::setAlignment(int alignment) {
  Qt::Alignment h = alignment == RightJustify ? Qt::AlignRight : alignment == Center ? Qt::AlignHCenter : Qt::AlignLeft;
  as<QLabel>()->setAlignment(h | Qt::AlignTop);
}
void Label::setWordWrap(bool wrap) { as<QLabel>()->setWordWrap(wrap); }
bool Label::widgetEvent(QObject* watched, QEvent* e) {
  if (watched != widget()) return false;
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
    fire(onClick);
  else if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
    fire(onDblClick);
  return false;
}

// ---------------------------------------------------------------------------------------
// Frame, PictureBox

void Frame::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* g = new QGroupBox(caption, parent.containerWidget());
  // A frame is opaque: one laid over other controls hides them while it is shown.
  g->setAutoFillBackground(true);
  attach(parent, g, left, top, width, height);
}
QString Frame::Caption() { return as<QGroupBox>()->title(); }
void Frame::setCaption(const QString& caption) { as<QGroupBox>()->setTitle(caption); }
QWidget* Frame::containerWidget() { return w(); }

void PictureBox::create(Container& parent, int left, int top, int width, int height, std::source_location at) {
  createdAt(at);
  auto* l = new QLabel(parent.containerWidget());
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  attach(parent, l, left, top, width, height);
}
QPixmap PictureBox::Picture() { return as<QLabel>()->pixmap(); }
void PictureBox::setPicture(const QPixmap& picture) { as<QLabel>()->setPixmap(picture); }
void PictureBox::setStretch(bool stretch) { as<QLabel>()->setScaledContents(stretch); }
QWidget* PictureBox::containerWidget() { return w(); }
bool PictureBox::widgetEvent(QObject* watched, QEvent* e) {
  if (watched == widget() && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
    fire(onClick);
  return false;
}

// ---------------------------------------------------------------------------------------
// TextBox

void TextBox::create(Container& parent, int left, int top, int width, int height, bool multiLine,
                     std::source_location at) {
  createdAt(at);
  multiLine_ = multiLine;
  maxLength_ = 0;
  last_.clear();
  auto room = [this] { return this->room(); };
  if (multiLine) {
    auto* e = new PlainEdit(parent.containerWidget(), room);
    attach(parent, e, left, top, width, height);
    installOn(e->viewport());
    listen(this, e, &QPlainTextEdit::textChanged, [this] { textChangedByWidget(); });
  } else {
    auto* e = new LineEdit(parent.containerWidget(), room);
    attach(parent, e, left, top, width, height);
    listen(this, e, &QLineEdit::textChanged, [this] { textChangedByWidget(); });
  }
}

QWidget* TextBox::keyWidget() { return widget(); }

QString TextBox::Text() {
  QWidget* e = w();
  return multiLine_ ? static_cast<QPlainTextEdit*>(e)->toPlainText() : static_cast<QLineEdit*>(e)->text();
}

void TextBox::setText(const QString& text) {
  QWidget* e = w();
  if (text == Text()) return;
  if (multiLine_) {
    static_cast<QPlainTextEdit*>(e)->setPlainText(text);
  } else {
    // A text set by code is read from its start (SelStart 0), as a status line is: Qt would
    // leave the caret at the end and scroll a long text to its end.
    auto* l = static_cast<QLineEdit*>(e);
    l->setText(text);
    l->setCursorPosition(0);
  }
}

void TextBox::textChangedByWidget() {
  const QString now = multiLine_ ? static_cast<QPlainTextEdit*>(widget())->toPlainText()
                                 : static_cast<QLineEdit*>(widget())->text();
  if (now == last_) return;
  last_ = now;
  fire(onChange);
}

void TextBox::setMaxLength(int n) {
  w();
  maxLength_ = n < 0 ? 0 : n;
}

bool TextBox::Locked() {
  QWidget* e = w();
  return multiLine_ ? static_cast<QPlainTextEdit*>(e)->isReadOnly() : static_cast<QLineEdit*>(e)->isReadOnly();
}

void TextBox::setLocked(bool locked) {
  QWidget* e = w();
  if (multiLine_) static_cast<QPlainTextEdit*>(e)->setReadOnly(locked);
  else static_cast<QLineEdit*>(e)->setReadOnly(locked);
}

int TextBox::SelStart() {
  QWidget* e = w();
  if (multiLine_) return static_cast<QPlainTextEdit*>(e)->textCursor().selectionStart();
  auto* l = static_cast<QLineEdit*>(e);
  return l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
}

void TextBox::setSelStart(int start) {
  QWidget* e = w();
  const int len = Text().length();
  start = std::clamp(start, 0, len);
  if (multiLine_) {
    auto* p = static_cast<QPlainTextEdit*>(e);
    QTextCursor c = p->textCursor();
    c.setPosition(start);
    p->setTextCursor(c);
  } else {
    auto* l = static_cast<QLineEdit*>(e);
    l->deselect();
    l->setCursorPosition(start);
  }
}

int TextBox::SelLength() {
  QWidget* e = w();
  if (multiLine_) {
    QTextCursor c = static_cast<QPlainTextEdit*>(e)->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return static_cast<QLineEdit*>(e)->selectedText().length();
}

void TextBox::setSelLength(int length) {
  QWidget* e = w();
  const int start = SelStart();
  length = std::clamp(length, 0, static_cast<int>(Text().length()) - start);
  if (multiLine_) {
    auto* p = static_cast<QPlainTextEdit*>(e);
    QTextCursor c = p->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    p->setTextCursor(c);
  } else {
    static_cast<QLineEdit*>(e)->setSelection(start, length);
  }
}

QString TextBox::SelText() {
  QWidget* e = w();
  if (multiLine_) return static_cast<QPlainTextEdit*>(e)->textCursor().selectedText();
  return static_cast<QLineEdit*>(e)->selectedText();
}

void TextBox::setSelText(const QString& text) {
  QWidget* e = w();
  if (multiLine_) static_cast<QPlainTextEdit*>(e)->textCursor().insertText(text);
  else static_cast<QLineEdit*>(e)->insert(text);
}

int TextBox::room() {
  if (maxLength_ <= 0) return INT_MAX / 2;
  QWidget* e = widget();
  if (!e) return 0;
  const int len = Text().length();
  const int sel = SelLength();
  return std::max(0, maxLength_ - (len - sel));
}

void TextBox::insertLimited(const QString& text) {
  QWidget* e = w();
  if (Locked()) return;
  if (multiLine_) static_cast<PlainEdit*>(e)->insertLimited(text);
  else static_cast<LineEdit*>(e)->insertLimited(text);
}

bool TextBox::acceptTyped(QChar) { return Locked() || room() > 0; }

void TextBox::typeCharacter(int keyAscii) {
  if (Locked()) return;
  QWidget* e = w();
  if (keyAscii == 8) {
    if (multiLine_) static_cast<QPlainTextEdit*>(e)->textCursor().deletePreviousChar();
    else static_cast<QLineEdit*>(e)->backspace();
    return;
  }
  if (keyAscii == 13) {
    if (multiLine_) insertLimited(QStringLiteral("\n"));
    return;
  }
  if (keyAscii < 32) return;
  insertLimited(QString(QChar(keyAscii)));
}

bool TextBox::pasteKey() {
  if (Locked()) return true;
  insertLimited(QGuiApplication::clipboard()->text());
  return true;
}

int TextBox::backRole() const { return QPalette::Base; }
int TextBox::foreRole() const { return QPalette::Text; }

// ---------------------------------------------------------------------------------------
// CheckBox, OptionButton

void CheckBox::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* c = new TwoStateClickBox(caption, parent.containerWidget());
  c->setTristate(true);
  attach(parent, c, left, top, width, height);
  listen(this, c, &QCheckBox::stateChanged, [this] { fire(onClick); });
}
QString CheckBox::Caption() { return as<QCheckBox>()->text(); }
void CheckBox::setCaption(const QString& caption) { as<QCheckBox>()->setText(caption); }
int CheckBox::Value() {
  switch (as<QCheckBox>()->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}
void CheckBox::setValue(int value) {
  if (value < 0 || value > 2) invalidValue();
  as<QCheckBox>()->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void OptionButton::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* r = new QRadioButton(caption, parent.containerWidget());
  attach(parent, r, left, top, width, height);
  QRadioButton* self = r;
  listen(this, r, &QRadioButton::toggled, [this, self] {
    if (self->isChecked()) fire(onClick);
  });
}
QString OptionButton::Caption() { return as<QRadioButton>()->text(); }
void OptionButton::setCaption(const QString& caption) { as<QRadioButton>()->setText(caption); }
bool OptionButton::Value() { return as<QRadioButton>()->isChecked(); }
void OptionButton::setValue(bool on) {
  auto* r = as<QRadioButton>();
  if (on == r->isChecked()) return;
  if (on) {
    r->setChecked(true);
    return;
  }
  // An exclusive group will not let its checked button go; step out of it for a moment.
  r->setAutoExclusive(false);
  r->setChecked(false);
  r->setAutoExclusive(true);
}

// ---------------------------------------------------------------------------------------
// ListControl, ListBox

namespace detail {

// The rows of a list control: texts and item data side by side, never an item object per
// row (a catalogue load fills a list with tens of thousands of lines).
class ListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(texts_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= texts_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return texts_[index.row()];
    if (role == Qt::UserRole) return itemData(index.row());
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  const QStringList& texts() const { return texts_; }
  // Item data beside the texts: empty while every item's is 0.
  const QList<int>& allData() const { return data_; }
  QString text(int row) const { return texts_[row]; }
  int itemData(int row) const { return data_.isEmpty() ? 0 : data_[row]; }

  void replace(QStringList texts, QList<int> data) {
    beginResetModel();
    texts_ = std::move(texts);
    data_ = std::move(data);
    if (!data_.isEmpty()) data_.resize(texts_.size());
    findLongest();
    endResetModel();
  }
  void insert(int row, const QString& text) {
    beginInsertRows(QModelIndex(), row, row);
    texts_.insert(row, text);
    if (!data_.isEmpty()) data_.insert(row, 0);
    if (longest_ >= row) ++longest_;
    if (longest_ < 0 || text.size() > texts_[longest_].size()) longest_ = row;
    endInsertRows();
  }
  void remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    texts_.removeAt(row);
    if (!data_.isEmpty()) data_.removeAt(row);
    if (row == longest_) findLongest();
    else if (row < longest_) --longest_;
    endRemoveRows();
  }
  void setText(int row, const QString& text) {
    texts_[row] = text;
    if (row == longest_) findLongest();
    else if (text.size() > texts_[longest_].size()) longest_ = row;
    emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::EditRole});
  }
  // The row with the most characters (-1 when empty): the list's widest line, near enough.
  int longestRow() const { return longest_; }
  void setItemData(int row, int value) {
    if (data_.isEmpty()) {
      if (value == 0) return;
      data_.resize(texts_.size());
    }
    data_[row] = value;
  }

 private:
  void findLongest() {
    longest_ = -1;
    for (int r = 0; r < texts_.size(); ++r)
      if (longest_ < 0 || texts_[r].size() > texts_[longest_].size()) longest_ = r;
  }

  QStringList texts_;
  QList<int> data_;
  int longest_ = -1;
};

}  // namespace detail

QListView* ListControl::list() { return as<QListView>(); }
detail::ListModel* ListControl::model() { return static_cast<detail::ListModel*>(list()->model()); }
QModelIndex ListControl::indexOf(int row) { return list()->model()->index(row, 0); }

namespace {

// Every line of a list is as high as the first, and as wide as its longest: the view measures
// one line only (a catalogue list holds tens of thousands), and a line longer than the list is
// reached with the horizontal scroll bar instead of being cut.
class LongestLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* m = dynamic_cast<const detail::ListModel*>(index.model());
    const int longest = m ? m->longestRow() : -1;
    return QStyledItemDelegate::sizeHint(option, longest >= 0 ? m->index(longest, 0) : index);
  }
};

// A list view that, like a classic list box, selects the focused line on the first key that
// moves through the list while nothing is selected, even when the key cannot move (Home on
// the first line, any arrow in a one-line list).
class ClassicListView : public QListView {
 public:
  using QListView::QListView;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool nothingSelected = selectionMode() == SingleSelection && !selectionModel()->hasSelection();
    QListView::keyPressEvent(e);
    switch (e->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        break;
      default:
        return;
    }
    if (!nothingSelected || selectionModel()->hasSelection() || model()->rowCount() == 0) return;
    const QModelIndex at = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  }
};

}  // namespace

void ListControl::createList(Container& parent, int left, int top, int width, int height) {
  auto* lv = new ClassicListView(parent.containerWidget());
  lv->setModel(new detail::ListModel(lv));
  lv->setItemDelegate(new LongestLineDelegate(lv));
  lv->setSelectionMode(QAbstractItemView::SingleSelection);
  lv->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  lv->setUniformItemSizes(true);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  attach(parent, lv, left, top, width, height);
  installOn(lv->viewport());
  rowAtPress_ = -2;
  lastIndex_ = -1;
  quiet_ = false;
  pendingTop_ = -1;
  mode_ = MultiSelect::None;
  listen(this, lv->selectionModel(), &QItemSelectionModel::selectionChanged, [this] { indexMaybeChanged(); });
  listen(this, lv->selectionModel(), &QItemSelectionModel::currentRowChanged, [this] { indexMaybeChanged(); });
  QListView* self = lv;
  QObject::connect(lv, &QAbstractItemView::clicked, context(), [this, self](const QModelIndex& index) {
    if (widget() != self) return;
    // A click on the item that already was the current one changes nothing, but is a click.
    const int row = index.row();
    const int before = rowAtPress_;
    rowAtPress_ = -2;
    if (row == before && row == ListIndex()) fire(onClick);
  });
  listen(this, lv, &QAbstractItemView::doubleClicked, [this] { fire(onDblClick); });
}

bool ListControl::widgetEvent(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && widget() && watched == list()->viewport()) rowAtPress_ = ListIndex();
  if (e->type() == QEvent::Show && watched == widget() && pendingTop_ >= 0) {
    const int top = pendingTop_;
    pendingTop_ = -1;
    if (top < ListCount()) setTopIndex(top);
  }
  return false;
}

void ListControl::indexMaybeChanged() {
  if (quiet_) return;
  const int i = ListIndex();
  if (i == lastIndex_) return;
  lastIndex_ = i;
  fire(onClick);
}

int ListControl::ListCount() { return model()->rowCount(); }

QString ListControl::List(int index) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) return QString();
  return m->text(index);
}

int ListControl::ListIndex() {
  auto* lv = list();
  if (mode_ == MultiSelect::None) {
    const QModelIndexList sel = lv->selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
  }
  return lv->currentIndex().row();
}

void ListControl::setListIndex(int index) {
  auto* lv = list();
  if (index < -1 || index >= ListCount()) invalidValue();
  QItemSelectionModel* sm = lv->selectionModel();
  if (index == -1) {
    sm->clearSelection();
    sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else if (mode_ == MultiSelect::None) {
    sm->setCurrentIndex(indexOf(index), QItemSelectionModel::ClearAndSelect);
  } else {
    sm->setCurrentIndex(indexOf(index), QItemSelectionModel::NoUpdate);
  }
  indexMaybeChanged();
}

QString ListControl::Text() {
  const int i = ListIndex();
  return i < 0 ? QString() : List(i);
}

int ListControl::TopIndex() {
  auto* lv = list();
  if (ListCount() == 0) return 0;
  if (pendingTop_ >= 0) return pendingTop_;
  lv->doItemsLayout();
  return lv->verticalScrollBar()->value();
}

void ListControl::setTopIndex(int index) {
  auto* lv = list();
  const int count = ListCount();
  if (index < 0 || index >= std::max(1, count)) invalidValue();
  if (count == 0) return;
  if (!lv->isVisible()) {  // scrolling needs the list's real size: do it when it shows
    pendingTop_ = index;
    return;
  }
  lv->doItemsLayout();
  lv->scrollTo(indexOf(index), QAbstractItemView::PositionAtTop);
  lv->verticalScrollBar()->setValue(index);
}

bool ListControl::Selected(int index) {
  if (index < 0 || index >= ListCount()) invalidValue();
  return list()->selectionModel()->isSelected(indexOf(index));
}

void ListControl::setSelected(int index, bool on) {
  if (index < 0 || index >= ListCount()) invalidValue();
  if (mode_ == MultiSelect::None) {
    if (on) setListIndex(index);
    else if (ListIndex() == index) setListIndex(-1);
    return;
  }
  list()->selectionModel()->select(indexOf(index), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int ListControl::SelCount() { return static_cast<int>(list()->selectionModel()->selectedIndexes().size()); }

void ListControl::setMultiSelect(MultiSelect mode) {
  auto* lv = list();
  mode_ = mode;
  lv->setSelectionMode(mode == MultiSelect::Simple     ? QAbstractItemView::MultiSelection
                       : mode == MultiSelect::Extended ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
  lastIndex_ = ListIndex();
}

void ListControl::Clear() {
  auto* m = model();
  pendingTop_ = -1;
  quiet_ = true;
  m->replace({}, {});
  quiet_ = false;
  lastIndex_ = -1;
}

void ListControl::replaceItems(const QStringList& items) { replaceItems(items, {}, -1); }

void ListControl::replaceItems(QStringList texts, QList<int> data, int current) {
  auto* lv = list();
  quiet_ = true;
  model()->replace(std::move(texts), std::move(data));
  QItemSelectionModel* sm = lv->selectionModel();
  if (current >= 0 && current < ListCount()) {
    sm->setCurrentIndex(indexOf(current), QItemSelectionModel::ClearAndSelect);
  } else {
    sm->clearSelection();
    sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  quiet_ = false;
  lastIndex_ = ListIndex();
}

void ListControl::insertItem(int index, const QString& text) {
  quiet_ = true;
  model()->insert(index, text);
  quiet_ = false;
  lastIndex_ = ListIndex();
}

void ListControl::removeItem(int index) {
  if (index < 0 || index >= ListCount()) invalidValue();
  quiet_ = true;
  model()->remove(index);
  quiet_ = false;
  lastIndex_ = ListIndex();
}

int ListControl::backRole() const { return QPalette::Base; }
int ListControl::foreRole() const { return QPalette::Text; }

namespace {
// Where item goes in a list kept in order ignoring case (after its equals).
template <class At>
int sortedPosition(int count, const QString& item, At at) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (QString::compare(item, at(mid), Qt::CaseInsensitive) < 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}
}  // namespace

void ListBox::create(Container& parent, int left, int top, int width, int height, std::source_location at) {
  createdAt(at);
  createList(parent, left, top, width, height);
  sorted_ = false;
  newIndex_ = -1;
}

void ListBox::setSorted(bool sorted) {
  w();
  sorted_ = sorted;
}

void ListBox::AddItem(const QString& item, int index) {
  auto* m = model();
  const int count = m->rowCount();
  if (index > count || index < -1) invalidValue();
  if (index == -1) index = sorted_ ? sortedPosition(count, item, [m](int i) { return m->text(i); }) : count;
  insertItem(index, item);
  newIndex_ = index;
}

void ListBox::AddItems(const QStringList& items, const QList<int>& itemData) {
  auto* m = model();
  if (!itemData.isEmpty() && itemData.size() != items.size()) invalidValue();
  const qsizetype before = m->rowCount();
  QStringList texts = m->texts();
  texts += items;
  // Item data only where some item has any.
  QList<int> data;
  if (!m->allData().isEmpty() || !itemData.isEmpty()) {
    data = m->allData();
    data.resize(before);
    if (itemData.isEmpty()) data.resize(texts.size());
    else data += itemData;
  }
  const int current = ListIndex();
  if (!sorted_) {
    replaceItems(std::move(texts), std::move(data), current);
    newIndex_ = -1;
    return;
  }
  // Stable: equal texts keep the order they came in, as AddItem puts an item after its equals.
  const std::vector<qsizetype> order = platform::fs::putInOrderIgnoringCase(texts, data);
  int newCurrent = -1;
  for (size_t i = 0; current >= 0 && i < order.size(); ++i)
    if (order[i] == current) newCurrent = int(i);
  replaceItems(std::move(texts), std::move(data), newCurrent);
  newIndex_ = -1;
}

void ListBox::setItemsInOrder(QStringList items, QList<int> itemData) {
  if (!itemData.isEmpty() && itemData.size() != items.size()) invalidValue();
  replaceItems(std::move(items), std::move(itemData), -1);
  newIndex_ = -1;
}

void ListBox::RemoveItem(int index) { removeItem(index); }

void ListBox::setList(int index, const QString& text) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) invalidValue();
  m->setText(index, text);
}

int ListBox::ItemData(int index) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) invalidValue();
  return m->itemData(index);
}

void ListBox::setItemData(int index, int value) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) invalidValue();
  m->setItemData(index, value);
}

void ListBox::setText(const QString& text) {
  auto* m = model();
  const QStringList& texts = m->texts();
  int found = -1;
  for (int i = 0; i < texts.size() && found < 0; ++i)
    if (texts[i] == text) found = i;
  for (int i = 0; i < texts.size() && found < 0; ++i)
    if (texts[i].compare(text, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) return;
  if (found == ListIndex()) fire(onClick);  // selecting by text runs the click even when already selected
  else setListIndex(found);
}

// ---------------------------------------------------------------------------------------
// ComboBox

void ComboBox::create(Container& parent, int left, int top, int width, int height, Style style) {
  auto* c = new QComboBox(parent.containerWidget());
  style_ = style;
  sorted_ = false;
  newIndex_ = -1;
  justClicked_ = false;
  quiet_ = false;
  c->setEditable(style == DropDownCombo);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(12);
  attach(parent, c, left, top, width, height);
  if (QLineEdit* e = c->lineEdit()) {
    installOn(e);
    listen(this, e, &QLineEdit::textEdited, [this] { changed(); });
  }
  c->setCurrentIndex(-1);
  last_ = c->currentText();
  listen(this, c, &QComboBox::currentIndexChanged, [this] {
    if (quiet_) return;
    last_ = Text();
    justClicked_ = true;
    fire(onClick);
  });
  listen(this, c, &QComboBox::activated, [this] {
    // The user chose the item that already was current: still a click.
    if (justClicked_) {
      justClicked_ = false;
      return;
    }
    fire(onClick);
  });
}

QWidget* ComboBox::keyWidget() {
  // qobject_cast: focus events still arrive while the window's widgets are being destroyed.
  auto* c = qobject_cast<QComboBox*>(widget());
  if (c && c->lineEdit()) return c->lineEdit();
  return widget();
}

int ComboBox::backRole() const { return QPalette::Base; }

void ComboBox::changed() {
  const QString now = Text();
  if (now == last_) return;
  last_ = now;
  fire(onChange);
}

QString ComboBox::Text() { return as<QComboBox>()->currentText(); }

void ComboBox::setText(const QString& text) {
  auto* c = as<QComboBox>();
  if (style_ == DropDownList) {
    int found = c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found < 0) found = c->findText(text, Qt::MatchFixedString);
    if (found >= 0) setListIndex(found);
    return;
  }
  if (text == c->currentText()) return;
  c->setEditText(text);
  changed();
}

void ComboBox::AddItem(const QString& item, int index) {
  auto* c = as<QComboBox>();
  const int count = c->count();
  if (index > count || index < -1) invalidValue();
  if (index == -1) index = sorted_ ? sortedPosition(count, item, [c](int i) { return c->itemText(i); }) : count;
  const QString text = c->currentText();
  quiet_ = true;
  c->insertItem(index, item);
  if (style_ == DropDownCombo && c->currentText() != text) c->setEditText(text);  // adding keeps the typed text
  quiet_ = false;
  justClicked_ = false;
  newIndex_ = index;
}

void ComboBox::RemoveItem(int index) {
  auto* c = as<QComboBox>();
  if (index < 0 || index >= c->count()) invalidValue();
  quiet_ = true;
  c->removeItem(index);
  quiet_ = false;
}

void ComboBox::Clear() {
  auto* c = as<QComboBox>();
  quiet_ = true;
  c->clear();
  if (c->isEditable()) c->clearEditText();
  quiet_ = false;
  last_ = c->currentText();
}

int ComboBox::ListCount() { return as<QComboBox>()->count(); }

QString ComboBox::List(int index) {
  auto* c = as<QComboBox>();
  if (index < 0 || index >= c->count()) return QString();
  return c->itemText(index);
}

int ComboBox::ListIndex() {
  auto* c = as<QComboBox>();
  const int i = c->currentIndex();
  // In a combo whose text was typed, the list has no current item.
  if (i >= 0 && c->isEditable() && c->currentText() != c->itemText(i)) return -1;
  return i;
}

void ComboBox::setListIndex(int index) {
  auto* c = as<QComboBox>();
  if (index < -1 || index >= c->count()) invalidValue();
  if (index == c->currentIndex()) {
    if (index >= 0 && c->isEditable() && c->currentText() != c->itemText(index)) {
      c->setEditText(c->itemText(index));
      last_ = Text();
      fire(onClick);
    }
    return;
  }
  c->setCurrentIndex(index);
  justClicked_ = false;
}

int ComboBox::ItemData(int index) {
  auto* c = as<QComboBox>();
  if (index < 0 || index >= c->count()) invalidValue();
  return c->itemData(index).toInt();
}

void ComboBox::setItemData(int index, int value) {
  auto* c = as<QComboBox>();
  if (index < 0 || index >= c->count()) invalidValue();
  c->setItemData(index, value);
}

void ComboBox::setSorted(bool sorted) {
  w();
  sorted_ = sorted;
}

}  // namespace platform::ui
