// Labels, frames and picture boxes.
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/ControlSupport.h"

namespace platform::ui {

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

}  // namespace platform::ui
