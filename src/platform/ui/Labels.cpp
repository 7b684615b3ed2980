// Labels, frames and picture boxes.
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "platform/ui/Colors.h"
#include "platform/ui/ControlSupport.h"

namespace platform::ui {

// ---------------------------------------------------------------------------------------
// Label

namespace {

// The widget of a label: keeps the caption as written and shows it with each of its parts on a
// line of its own while it wraps and its height holds two lines (its size or font can change).
class PartedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QString caption() const { return caption_; }
  void setCaption(const QString& caption) {
    caption_ = caption;
    showParts();
  }
  void showParts() {
    QString shown = caption_;
    const QFontMetrics fm = fontMetrics();
    const bool twoLines = (contentsRect().height() + fm.leading()) / fm.lineSpacing() >= 2;
    if (wordWrap() && twoLines) {
      if (const QStringList parts = captionParts(caption_); parts.size() > 1) shown = parts.join('\n');
    }
    if (text() != shown) setText(shown);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    showParts();
  }
  void changeEvent(QEvent* e) override {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) showParts();
  }

 private:
  QString caption_;
};

}  // namespace

void Label::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* l = new PartedLabel(parent.containerWidget());
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setCaption(caption);
  attach(parent, l, left, top, width, height);
}
QString Label::Caption() { return as<PartedLabel>()->caption(); }
void Label::setCaption(const QString& caption) { as<PartedLabel>()->setCaption(caption); }
void Label::setAlignment(int alignment) {
  Qt::Alignment h = alignment == RightJustify ? Qt::AlignRight : alignment == Center ? Qt::AlignHCenter : Qt::AlignLeft;
  as<QLabel>()->setAlignment(h | Qt::AlignTop);
}
void Label::setWordWrap(bool wrap) {
  auto* l = as<PartedLabel>();
  l->setWordWrap(wrap);
  l->showParts();
}
void Label::setIndent(int twips) {
  auto* l = as<PartedLabel>();
  l->setContentsMargins(twipsToPixels(twips), 0, 0, 0);
  l->showParts();
}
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

namespace {

// A frame drawn as the windows were laid out for: its border's top runs through the middle of
// its caption, and the controls inside start just below that. (Fusion draws the border below a
// whole caption line, across the first line of text placed inside.)
class FrameBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect border = frameBorderRect(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRoundedRect(QRectF(border).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    if (title().isEmpty()) return;
    const QRect label = frameCaptionRect(this);
    p.fillRect(label.adjusted(-2, 0, 2, 0), palette().color(backgroundRole()));
    style()->drawItemText(&p, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                          title(), foregroundRole());
  }
};

}  // namespace

QRect frameCaptionRect(const QGroupBox* frame) {
  QStyleOptionGroupBox opt;
  opt.initFrom(frame);
  opt.text = frame->title();
  opt.lineWidth = 1;
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  opt.textAlignment = frame->alignment();
  return frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
}

QRect frameBorderRect(const QGroupBox* frame) {
  const int top = frame->title().isEmpty() ? 0 : frameCaptionRect(frame).center().y();
  return frame->rect().adjusted(0, top, 0, 0);
}

void Frame::create(Container& parent, const QString& caption, int left, int top, int width, int height,
                       std::source_location at) {
  createdAt(at);
  auto* g = new FrameBox(caption, parent.containerWidget());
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
