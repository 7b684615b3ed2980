// The combo box.
#include <QComboBox>
#include <QLineEdit>

#include "platform/ui/ControlSupport.h"

namespace platform::ui {

using detail::invalidValue;
using detail::listen;
using detail::sortedPosition;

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
