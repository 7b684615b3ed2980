#include "LayoutCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cxxabi.h>
#include <optional>
#include <typeinfo>
#include <vector>

#include "platform/ui/CaptionLine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace testsupport {

namespace {

namespace ui = platform::ui;

// What a control shows and where its text is drawn, in the control widget's coordinates.
struct Shown {
  ui::Control* control = nullptr;
  QString text;
  QRect textRect;
};

QString sourceLine(const char* file, int line) {
  static QHash<QString, QStringList> cache;
  const QString path = QString::fromUtf8(file);
  auto it = cache.find(path);
  if (it == cache.end()) {
    QStringList lines;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(f.readAll()).split('\n');
    it = cache.insert(path, lines);
  }
  return line >= 1 && line <= it->size() ? it->at(line - 1) : QString();
}

QString quoted(const QString& text) { return '"' + text + '"'; }

// Whether widget `a` is drawn over widget `b` (neither holds the other).
bool drawnOver(const QWidget* a, const QWidget* b) {
  std::vector<const QWidget*> chainA, chainB;
  for (const QWidget* w = a; w; w = w->parentWidget()) chainA.insert(chainA.begin(), w);
  for (const QWidget* w = b; w; w = w->parentWidget()) chainB.insert(chainB.begin(), w);
  size_t i = 0;
  while (i < chainA.size() && i < chainB.size() && chainA[i] == chainB[i]) ++i;
  if (i == 0 || i >= chainA.size() || i >= chainB.size()) return false;
  const QObjectList& siblings = chainA[i - 1]->children();
  return siblings.indexOf(chainA[i]) > siblings.indexOf(chainB[i]);
}

bool shownIn(const QWidget* w, const QWidget* root) {
  for (; w && w != root; w = w->parentWidget())
    if (w->isHidden()) return false;
  return true;
}

// The lines Qt's word wrap gives `text` in `width` pixels ("\n" ends a line too).
QStringList wrappedLines(const QString& text, const QFont& font, int width) {
  QStringList out;
  for (const QString& paragraph : text.split('\n')) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      out << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return out;
}

// Whether the lines a caption is shown on start each of its parts (ui::captionParts) on a new
// line: a run of three or more blanks ends a line where the caption shows on more than one.
bool startsEachPart(const QString& caption, const QStringList& lines) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList parts = ui::captionParts(caption);
  if (parts.size() < 2) return true;
  QList<qsizetype> lineStarts;  // the index of each line's first word among all the words
  qsizetype words = 0;
  for (const QString& l : lines) {
    const qsizetype n = l.split(blanks, Qt::SkipEmptyParts).size();
    if (n > 0) lineStarts << words;
    words += n;
  }
  qsizetype partStart = 0;
  for (const QString& part : parts) {
    if (!lineStarts.contains(partStart)) return false;
    partStart += part.split(blanks, Qt::SkipEmptyParts).size();
  }
  return true;
}

class Checker {
 public:
  Checker(ui::Form& form, const QString& mode) : form_(form), root_(form.widget()) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(form).name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(form).name());
    std::free(demangled);
    name = name.section(QStringLiteral("::"), -1);
    prefix_ = name + " (" + mode + "): ";
  }

  QStringList run() {
    if (!root_) return {prefix_ + "the window is not loaded"};
    for (ui::Control* c : form_.controls()) {
      if (!c->widget()) continue;
      if (auto s = measure(*c)) check(*s);
      if (auto* line = dynamic_cast<ui::TextBox*>(c)) checkHeadings(*line);
    }
    return out_;
  }

 private:
  void misfit(const Shown& s, const QString& why) {
    out_ << prefix_ + controlName(*s.control) + ' ' + quoted(s.text) + ' ' + why;
  }

  std::optional<Shown> measure(ui::Control& c) {
    QWidget* w = c.widget();
    const QFontMetrics fm = w->fontMetrics();
    Shown s{&c, {}, {}};
    if (auto* label = qobject_cast<QLabel*>(w); label && dynamic_cast<ui::Label*>(&c)) {
      s.text = static_cast<ui::Label&>(c).Caption();
      const QString shown = label->text();
      if (shown.trimmed().isEmpty()) return std::nullopt;
      const QRect area = label->contentsRect();
      const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
      const QRect need = fm.boundingRect(QRect(area.left(), area.top(), area.width(), 1 << 20), flags, shown);
      s.textRect = need.intersected(QRect(area.left(), area.top(), area.width(), 1 << 20));
      const int room = std::max(1, (area.height() + fm.leading() + 2) / fm.lineSpacing());
      if (need.width() > area.width()) {
        misfit(s, QStringLiteral("needs %1 px of width, the label has %2").arg(need.width()).arg(area.width()));
      } else {
        const int lines = std::max(1, (need.height() + fm.leading()) / fm.lineSpacing());
        if (lines > room)
          misfit(s, QStringLiteral("wraps onto %1 lines, the label holds %2").arg(lines).arg(room));
        else if (label->wordWrap() && room >= 2 && !startsEachPart(s.text, wrappedLines(shown, label->font(), area.width())))
          misfit(s, QStringLiteral("breaks its lines elsewhere than where its blanks end one"));
      }
      s.textRect.setHeight(std::min(s.textRect.height(), area.height()));
      return s;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      s.text = button->text();
      if (s.text.trimmed().isEmpty()) return std::nullopt;
      const QString shown = ui::captionShown(s.text);
      if (dynamic_cast<ui::CommandButton*>(&c)) {
        const ui::ButtonCaptionLayout layout = ui::buttonCaptionLayout(button);
        const QStringList& lines = layout.lines;
        int widest = 0;
        for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(ui::captionShown(l)));
        const int height = int(lines.size()) * fm.lineSpacing();
        s.textRect = QRect(layout.area.center().x() - widest / 2, layout.area.center().y() - height / 2, widest, height)
                         .intersected(button->rect());
        if (lines.size() > 1) {
          static const QRegularExpression blanks(QStringLiteral("\\s+"));
          const QStringList words = s.text.split(blanks, Qt::SkipEmptyParts);
          QStringList wrapped;
          for (const QString& l : lines) wrapped += l.split(blanks, Qt::SkipEmptyParts);
          if (!s.text.contains(QStringLiteral("  ")) || layout.room < 2)
            misfit(s, QStringLiteral("does not fit on one line: %1 px, the button's label area %2")
                          .arg(fm.horizontalAdvance(shown.trimmed()))
                          .arg(layout.area.width()));
          else if (wrapped != words)
            misfit(s, QStringLiteral("cuts a word to fit its button"));
          else if (lines.size() > layout.room)
            misfit(s, QStringLiteral("wraps onto %1 lines, the button holds %2").arg(lines.size()).arg(layout.room));
        }
        if (layout.room >= 2 && !startsEachPart(s.text, lines))
          misfit(s, QStringLiteral("breaks its lines elsewhere than where its blanks end one"));
        return s;
      }
      QStyleOptionButton opt;
      opt.initFrom(button);
      opt.text = s.text;
      const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
      const QRect area = button->style()->subElementRect(
          radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, button);
      const int need = fm.horizontalAdvance(shown);
      s.textRect = QRect(area.left(), area.top(), std::min(need, area.width()), area.height());
      if (need > area.width())
        misfit(s, QStringLiteral("needs %1 px beside its box, the control has %2").arg(need).arg(area.width()));
      return s;
    }
    if (auto* frame = qobject_cast<QGroupBox*>(w)) {
      s.text = frame->title();
      if (s.text.trimmed().isEmpty()) return std::nullopt;
      const QRect label = ui::frameCaptionRect(frame);
      const int need = fm.horizontalAdvance(ui::captionShown(s.text));
      s.textRect = QRect(label.left(), label.top(), need, label.height());
      if (s.textRect.right() >= frame->width())
        misfit(s, QStringLiteral("needs %1 px from x %2, the frame is %3 wide")
                      .arg(need)
                      .arg(label.left())
                      .arg(frame->width()));
      return s;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      s.text = edit->text();
      if (s.text.trimmed().isEmpty()) return std::nullopt;
      const int frameWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
      const QMargins margins = edit->textMargins();
      // A line edit keeps two pixels of its own on each side of the text.
      const QRect area = edit->rect().adjusted(frameWidth + margins.left() + 2, frameWidth, -(frameWidth + margins.right() + 2),
                                               -frameWidth);
      const int need = fm.horizontalAdvance(s.text.trimmed());
      s.textRect = QRect(area.left(), area.top(), std::min(need, area.width()), area.height());
      if (need > area.width())
        misfit(s, QStringLiteral("needs %1 px, the text box shows %2").arg(need).arg(area.width()));
      return s;
    }
    return std::nullopt;
  }

  // A shown text: nothing shown lies over it, and its window or frame shows all of it.
  void check(const Shown& s) {
    QWidget* w = s.control->widget();
    if (!shownIn(w, root_) || s.textRect.isEmpty()) return;
    const QRect text(w->mapTo(root_, s.textRect.topLeft()), s.textRect.size());
    if (!root_->rect().contains(QRect(w->mapTo(root_, QPoint(0, 0)), w->size()))) {
      misfit(s, QStringLiteral("has its box cut by the edge of the window"));
      return;
    }
    // A text inside a frame stays inside the frame's border: the top border runs through the
    // middle of the frame's caption line, below the frame's own top edge.
    if (auto* frame = qobject_cast<QGroupBox*>(w->parentWidget()); frame && !frame->isFlat()) {
      const QRect border = frameBorder(frame);
      if (text.intersects(border) && !border.adjusted(1, 1, -1, -1).contains(text)) {
        misfit(s, "crosses the border of " + nameOfWidget(frame));
        return;
      }
    }
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
      const QRect inner = up == root_ ? up->rect() : QRect(up->mapTo(root_, QPoint(0, 0)), up->size());
      if (!inner.contains(text)) {
        misfit(s, QStringLiteral("runs past the edge of %1").arg(up == root_ ? QStringLiteral("the window")
                                                                              : nameOfWidget(up)));
        break;
      }
      if (up == root_) break;
    }
    // A panel (a frame) opened over other controls hides their texts whole, or not at all, while
    // it is open: the panel's own controls cover nothing more. A text box's text may go under
    // it in part, as the lines of a list beside it do (a caption line over its list).
    auto panelOver = [&](QWidget* o) -> QWidget* {
      for (QWidget* up = o; up && up != root_; up = up->parentWidget())
        if (qobject_cast<QGroupBox*>(up) && !up->isAncestorOf(w) && drawnOver(up, w)) return up;
      return nullptr;
    };
    for (ui::Control* other : form_.controls()) {
      QWidget* o = other->widget();
      if (!o || other == s.control || !shownIn(o, root_) || o->isAncestorOf(w)) continue;
      if (!w->isAncestorOf(o) && !drawnOver(o, w)) continue;
      const QRect area(o->mapTo(root_, QPoint(0, 0)), o->size());
      if (QWidget* panel = panelOver(o)) {
        if (panel != o) continue;
        const QRect part = area.intersected(text);
        if (part.width() > 2 && part.height() > 2 && !area.contains(text) && !qobject_cast<QLineEdit*>(w)) {
          misfit(s, "lies partly under " + controlName(*other));
          return;
        }
        continue;
      }
      const QRect overlap = area.intersected(text);
      // A pixel or two of a neighbour's border is not a cover.
      if (overlap.width() > 2 && overlap.height() > 2) {
        misfit(s, "lies under " + controlName(*other));
        break;
      }
    }
  }

  // Where a frame draws its border, in the window's coordinates.
  QRect frameBorder(QGroupBox* frame) {
    const QRect r = ui::frameBorderRect(frame);
    return QRect(frame->mapTo(root_, r.topLeft()), r.size());
  }

  // A caption line over a list: each heading stands over its own column's text and over no other
  // column's text, in the lines the list holds; and a panel opened over the line hides a heading
  // whole or not at all.
  void checkHeadings(ui::TextBox& line) {
    QWidget* edit = line.widget();
    const ui::CaptionPlacement placed = ui::captionLinePlacement(line);
    if (!placed.list || !edit || !shownIn(edit, root_)) return;
    auto* view = qobject_cast<QListView*>(placed.list->widget());
    if (!view || !shownIn(view, root_)) return;
    const QList<ui::CaptionWord> words = ui::captionLineWords(line);
    const QString where = prefix_ + controlName(line) + " heading ";
    // The columns the words head, and the span of each column's text over the list's lines.
    struct Column {
      qsizetype word;
      int first, last;  // characters of the lines
      int left = INT_MAX, right = INT_MIN;
    };
    std::vector<Column> columns;
    for (qsizetype k = 0; k < words.size() && k < placed.columns.size(); ++k)
      if (placed.columns[k] >= 0) columns.push_back({k, int(placed.columns[k]), INT_MAX});
    for (size_t j = 0; j + 1 < columns.size(); ++j) columns[j].last = columns[j + 1].first - 1;
    const QFontMetrics fm = view->fontMetrics();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int rows = std::min(placed.list->ListCount(), 200);
    for (int r = 0; r < rows; ++r) {
      const QString text = placed.list->List(r);
      const QRect cell = view->visualRect(view->model()->index(r, 0));
      const int x0 = view->viewport()->mapTo(root_, QPoint(cell.left() + margin, 0)).x();
      for (Column& c : columns)
        for (int i = c.first; i <= c.last && i < text.size(); ++i) {
          if (text[i].isSpace()) continue;
          c.left = std::min(c.left, x0 + fm.horizontalAdvance(text.left(i)));
          c.right = std::max(c.right, x0 + fm.horizontalAdvance(text.left(i + 1)));
        }
    }
    for (const Column& c : columns) {
      const ui::CaptionWord& w = words[c.word];
      if (w.rect.width() <= 0) continue;  // scrolled out of sight
      const QRect r(edit->mapTo(root_, w.rect.topLeft()), w.rect.size());
      // A heading wider than its whole column cannot help standing over a neighbour's text.
      const bool wider = c.last != INT_MAX && w.rect.width() > fm.horizontalAdvance(QString(c.last + 1 - c.first, u' '));
      for (const Column& other : columns) {
        if (wider || &other == &c || other.left > other.right) continue;
        const int overlap = std::min(r.right() + 1, other.right) - std::max(r.left(), other.left);
        if (overlap > 1) {
          out_ << where + quoted(w.text) + QStringLiteral(" stands over the text of the column headed %1 (x %2-%3, that text %4-%5)")
                              .arg(quoted(words[other.word].text))
                              .arg(r.left())
                              .arg(r.right() + 1)
                              .arg(other.left)
                              .arg(other.right);
          break;
        }
      }
      for (ui::Control* other : form_.controls()) {
        auto* panel = qobject_cast<QGroupBox*>(other->widget());
        if (!panel || !shownIn(panel, root_) || panel->isAncestorOf(edit) || !drawnOver(panel, edit)) continue;
        const QRect area(panel->mapTo(root_, QPoint(0, 0)), panel->size());
        const QRect part = area.intersected(r);
        if (part.width() > 1 && part.height() > 1 && !area.contains(r)) {
          out_ << where + quoted(w.text) + " is cut in part by " + controlName(*other);
          break;
        }
      }
    }
  }

  QString nameOfWidget(const QWidget* w) {
    for (ui::Control* c : form_.controls())
      if (c->widget() == w) return controlName(*c);
    return QStringLiteral("its container");
  }

  ui::Form& form_;
  QWidget* root_;
  QString prefix_;
  QStringList out_;
};

}  // namespace

QString controlName(const platform::ui::Control& c) {
  const QString line = sourceLine(c.createdInFile(), c.createdOnLine());
  static const QRegularExpression call(QStringLiteral("(\\w+)\\s*(?:\\.\\s*add\\s*\\(([^)]*)\\))?\\s*\\.\\s*create\\s*\\("));
  const auto m = call.match(line);
  if (!m.hasMatch()) return QStringLiteral("?");
  return m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + '(' + m.captured(2).trimmed() + ')';
}

QStringList layoutMisfits(platform::ui::Form& form, const QString& mode) { return Checker(form, mode).run(); }

QStringList wrapMisfits(const QList<platform::ui::Label*>& labels, const QString& where) {
  QStringList out;
  for (ui::Label* l : labels) {
    auto* label = qobject_cast<QLabel*>(l->widget());
    if (!label) continue;
    const QRect area = label->contentsRect();
    const QStringList lines = wrappedLines(label->text(), label->font(), area.width());
    if (lines.size() > 1)
      out << where + ": " + controlName(*l) + ' ' + quoted(l->Caption()) +
                 QStringLiteral(" wraps (%1 px on one line, the label has %2): ")
                     .arg(label->fontMetrics().horizontalAdvance(label->text()))
                     .arg(area.width()) +
                 quoted(lines.join(" / "));
  }
  return out;
}

QStringList captionMisfits(platform::ui::TextBox& line, const QList<ColumnHead>& heads, const QString& where) {
  QStringList out;
  QWidget* edit = line.widget();
  if (!edit) return {where + ": the caption line is not loaded"};
  const int shift = edit->mapTo(edit->window(), QPoint(0, 0)).x();
  const QList<ui::CaptionWord> words = ui::captionLineWords(line);
  int lastEnd = INT_MIN;
  int lastRight = INT_MAX;
  for (const ColumnHead& h : heads) {
    auto it = std::find_if(words.begin(), words.end(), [&](const ui::CaptionWord& w) { return w.text == h.word; });
    if (it == words.end()) {
      out << where + ": " + quoted(h.word) + " is not in the caption line";
      continue;
    }
    const int x = it->rect.left() + shift;
    // Pushed right by the word before it, which is wider than its column.
    const bool pushed = lastEnd > lastRight && x <= lastEnd + edit->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 1;
    // Moved left to make room for itself or for the heading after it, wider than its column.
    auto widerThanColumn = [&](qsizetype k) {
      if (k >= heads.size()) return false;
      auto w = std::find_if(words.begin(), words.end(), [&](const ui::CaptionWord& cw) { return cw.text == heads[k].word; });
      return w != words.end() && w->rect.width() > heads[k].right - heads[k].left;
    };
    const qsizetype k = &h - heads.data();
    const bool madeRoom = x < h.left && (widerThanColumn(k) || widerThanColumn(k + 1));
    if ((x < h.left - 1 || x >= h.right) && !pushed && !madeRoom)
      out << where + ": " + quoted(h.word) + QStringLiteral(" stands at x %1, its column %2-%3").arg(x).arg(h.left).arg(h.right);
    lastEnd = it->rect.right() + 1 + shift;
    lastRight = h.right;
  }
  return out;
}

int listTextX(platform::ui::ListControl& list, int row, int at) {
  auto* view = qobject_cast<QListView*>(list.widget());
  if (!view) return 0;
  const QModelIndex index = view->model()->index(row, 0);
  const QRect cell = view->visualRect(index);
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const int x = cell.left() + margin + view->fontMetrics().horizontalAdvance(list.List(row).left(at));
  return view->viewport()->mapTo(view->window(), QPoint(x, 0)).x();
}

QStringList listMisfits(platform::ui::ListControl& list, const QString& where) {
  QStringList out;
  auto* view = qobject_cast<QListView*>(list.widget());
  if (!view) return {where + ": not a list"};
  const QFontMetrics fm = view->fontMetrics();
  // The view's frame, a scroll bar and the item's own margins (the focus frame's, each side).
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const int room = view->width() - 2 * view->frameWidth() -
                   view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) - 2 * margin;
  for (int i = 0; i < list.ListCount(); ++i) {
    const int need = fm.horizontalAdvance(list.List(i));
    if (need > room) out << where + ": " + quoted(list.List(i)) + QStringLiteral(" needs %1 px, the list shows %2").arg(need).arg(room);
  }
  return out;
}

}  // namespace testsupport
