#include "platform/ui/CaptionLine.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <functional>

#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

namespace platform::ui {

namespace {

// The words of a caption and where each starts in it.
QList<std::pair<QString, qsizetype>> wordsOf(const QString& caption) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  QList<std::pair<QString, qsizetype>> out;
  for (auto it = word.globalMatch(caption); it.hasNext();) {
    const auto m = it.next();
    out.append({m.captured(), m.capturedStart()});
  }
  return out;
}

// Where a column's text starts, and where the scrolled part of its list begins (a heading is
// not drawn left of that: over the fixed column), both in the line edit's coordinates.
struct ColumnEdge {
  int left = 0;
  int clip = 0;
};
constexpr int kFollows = INT_MIN;

// The left edge of a line edit's text, in its own coordinates.
int textLeftOf(const QLineEdit* edit) {
  return edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) + edit->textMargins().left() + 2;
}

// How far an item view draws a cell's or line's text from its left edge.
int itemTextMargin(const QAbstractItemView* view) {
  return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// The headings of a placed caption line, drawn over the line edit's own text (which stays as
// the text box's text) at their columns.
class CaptionLinePainter : public QWidget {
 public:
  CaptionLinePainter(QLineEdit* edit, std::function<QList<ColumnEdge>()> columns)
      : QWidget(edit), edit_(edit), columns_(std::move(columns)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
    fitToEdit();
    show();
  }

  void setColumns(std::function<QList<ColumnEdge>()> columns) {
    columns_ = std::move(columns);
    update();
  }
  // Follows a scroll bar or a header of the list below.
  template <class Sender, class Signal>
  void follow(Sender* sender, Signal signal) {
    connections_ << connect(sender, signal, this, [this] { update(); });
  }
  CaptionPlacement placement;
  void dropFollowers() {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
  }

  // Each word and where it is drawn, in the line edit's coordinates. A heading stands from the
  // left edge of its column's text. Where a heading is wider than its column, it gives way to
  // the heading after it: it moves left, into room the words before it leave, and only what
  // that cannot make room for pushes the headings after it right (each a blank at least after
  // the word before it). So one wide heading over a narrow column leaves the others over
  // their own columns.
  QList<CaptionWord> words() const {
    QList<CaptionWord> out;
    if (!edit_) return out;
    const QString text = edit_->text();
    const QFontMetrics fm = edit_->fontMetrics();
    const QList<ColumnEdge> columns = columns_ ? columns_() : QList<ColumnEdge>();
    const int top = (edit_->height() - fm.height()) / 2;
    const int blank = fm.horizontalAdvance(QLatin1Char(' '));
    const auto list = wordsOf(text);
    const qsizetype n = list.size();
    std::vector<int> x(n), width(n), gap(n), clip(n, INT_MIN);
    std::vector<bool> heads(n, false);
    // Where each word would stand alone: a heading at its column, any other word at its
    // distance from the word before it.
    int lastEnd = textLeftOf(edit_);
    qsizetype lastAt = 0;
    for (qsizetype k = 0; k < n; ++k) {
      const auto& [word, at] = list[k];
      width[k] = fm.horizontalAdvance(word);
      gap[k] = fm.horizontalAdvance(text.mid(lastAt, at - lastAt));
      x[k] = lastEnd + gap[k];
      if (k < columns.size() && columns[k].left != kFollows) {
        heads[k] = true;
        x[k] = columns[k].left;
        clip[k] = columns[k].clip;
      } else if (k > 0) {
        clip[k] = clip[k - 1];
      }
      lastEnd = x[k] + width[k];
      lastAt = at + word.size();
    }
    // Right to left: a heading ends a blank before the heading after it.
    for (qsizetype k = n - 2; k >= 0; --k)
      if (heads[k] && heads[k + 1]) x[k] = std::min(x[k], x[k + 1] - blank - width[k]);
    // Left to right: no word before the line's start or over the word before it.
    lastEnd = textLeftOf(edit_) - blank;
    for (qsizetype k = 0; k < n; ++k) {
      if (!heads[k]) x[k] = lastEnd + (k == 0 ? blank + gap[k] : gap[k]);
      else if (k == 0) x[k] = std::max(x[k], textLeftOf(edit_));
      else x[k] = std::max(x[k], lastEnd + blank);
      lastEnd = x[k] + width[k];
      QRect r(x[k], top, width[k], fm.height());
      if (r.left() < clip[k]) r.setLeft(clip[k]);
      out.append({list[k].first, r});
    }
    return out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == edit_ && (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)) fitToEdit();
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    if (!edit_) return;
    QPainter p(this);
    const QPalette& pal = edit_->palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    p.setFont(edit_->font());
    p.setPen(pal.color(QPalette::Text));
    const QFontMetrics fm = edit_->fontMetrics();
    for (const CaptionWord& w : words()) {
      const QRect r = w.rect.translated(-pos());
      if (r.width() <= 0) continue;
      p.save();
      p.setClipRect(r.adjusted(0, -fm.descent(), 0, fm.descent()));
      // Drawn from where the whole word starts: a clipped word shows its end.
      const int full = fm.horizontalAdvance(w.text);
      p.drawText(QPoint(r.right() + 1 - full, r.top() + fm.ascent()), w.text);
      p.restore();
    }
  }

 private:
  void fitToEdit() {
    if (!edit_) return;
    const int frame = edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit_);
    setGeometry(edit_->rect().adjusted(frame, frame, -frame, -frame));
    update();
  }

  QPointer<QLineEdit> edit_;
  std::function<QList<ColumnEdge>()> columns_;
  QList<QMetaObject::Connection> connections_;
};

CaptionLinePainter* painterOf(QLineEdit* edit) { return edit->findChild<CaptionLinePainter*>(); }

CaptionLinePainter* placeOver(TextBox& line, std::function<QList<ColumnEdge>()> columns) {
  auto* edit = qobject_cast<QLineEdit*>(line.widget());
  if (!edit) return nullptr;
  CaptionLinePainter* painter = painterOf(edit);
  if (painter) {
    painter->dropFollowers();
    painter->setColumns(std::move(columns));
  } else {
    painter = new CaptionLinePainter(edit, std::move(columns));
  }
  return painter;
}

}  // namespace

void placeCaptionLine(TextBox& line, Grid& grid) {
  QTableView* v = grid.view();
  QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(line.widget());
  if (!v || !edit) return;
  QPointer<QTableView> view = v;
  auto columns = [view, edit]() {
    QList<ColumnEdge> out;
    if (!view || !edit) return out;
    // From the grid's coordinates to the line edit's.
    const int shift = view->mapTo(view->window(), QPoint(0, 0)).x() - edit->mapTo(edit->window(), QPoint(0, 0)).x();
    const int margin = itemTextMargin(view);
    const int fixedLeft = shift + view->frameWidth();
    QHeaderView* rows = view->verticalHeader();
    int scrolledLeft = fixedLeft;
    if (!rows->isHidden() && rows->width() > 0) {
      out.append({fixedLeft + margin, INT_MIN});
      scrolledLeft = fixedLeft + rows->width();
    }
    QHeaderView* cols = view->horizontalHeader();
    for (int c = 0; c < cols->count(); ++c) {
      if (view->isColumnHidden(c) || cols->sectionSize(c) == 0) continue;
      out.append({scrolledLeft + cols->sectionViewportPosition(c) + margin, scrolledLeft});
    }
    return out;
  };
  CaptionLinePainter* painter = placeOver(line, columns);
  if (!painter) return;
  painter->placement = {nullptr, &grid, {}};
  painter->follow(v->horizontalScrollBar(), &QScrollBar::valueChanged);
  painter->follow(v->horizontalHeader(), &QHeaderView::sectionResized);
  painter->follow(v->horizontalHeader(), &QHeaderView::geometriesChanged);
}

void placeCaptionLine(TextBox& line, ListControl& list, QList<int> columns) {
  QPointer<QListView> view = qobject_cast<QListView*>(list.widget());
  QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(line.widget());
  if (!view || !edit) return;
  auto edges = [view, edit, columns]() {
    QList<ColumnEdge> out;
    if (!view || !edit) return out;
    const QWidget* port = view->viewport();
    const int left = port->mapTo(port->window(), QPoint(0, 0)).x() - edit->mapTo(edit->window(), QPoint(0, 0)).x();
    const int textLeft = left + itemTextMargin(view) - view->horizontalScrollBar()->value();
    const QFontMetrics fm = view->fontMetrics();  // fixed pitch: a column is so many blanks in
    for (int c : columns)
      out.append({c < 0 ? kFollows : textLeft + fm.horizontalAdvance(QString(c, QLatin1Char(' '))), left});
    return out;
  };
  CaptionLinePainter* painter = placeOver(line, edges);
  if (!painter) return;
  painter->placement = {&list, nullptr, columns};
  painter->follow(view->horizontalScrollBar(), &QScrollBar::valueChanged);
}

CaptionPlacement captionLinePlacement(TextBox& line) {
  auto* edit = qobject_cast<QLineEdit*>(line.widget());
  CaptionLinePainter* painter = edit ? painterOf(edit) : nullptr;
  return painter ? painter->placement : CaptionPlacement{};
}

QList<CaptionWord> captionLineWords(TextBox& line) {
  auto* edit = qobject_cast<QLineEdit*>(line.widget());
  if (!edit) return {};
  if (CaptionLinePainter* painter = painterOf(edit)) return painter->words();
  // Not placed: where the line edit draws its text (set by code, it shows its start).
  QList<CaptionWord> out;
  const QString text = edit->text();
  const QFontMetrics fm = edit->fontMetrics();
  const int left = textLeftOf(edit);
  const int top = (edit->height() - fm.height()) / 2;
  static const QRegularExpression word(QStringLiteral("\\S+"));
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out.append({m.captured(), QRect(left + fm.horizontalAdvance(text.left(m.capturedStart())), top,
                                    fm.horizontalAdvance(m.captured()), fm.height())});
  }
  return out;
}

}  // namespace platform::ui
