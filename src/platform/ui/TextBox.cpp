// The text box, one line or several.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <climits>

#include "platform/ui/ControlSupport.h"

namespace platform::ui {

using detail::invalidValue;
using detail::listen;

namespace {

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
}  // namespace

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

}  // namespace platform::ui
