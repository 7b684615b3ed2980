#pragma once
// The layout check: whether every text of a loaded window fits the control that shows it,
// in the window's own font, as the operator sees it.
//
//   for (const QString& m : testsupport::layoutMisfits(form, "run")) ADD_FAILURE() << m;
//
// Checked: labels, command buttons, check boxes, option buttons, frame captions and
// one-line text boxes that hold a text (hidden controls too: a caption must fit wherever it
// shows). A text misfits when it is wider than its control (a label's or a button's lines
// need more height than the control has, or a word is cut), when a shown control lies over
// it (a frame's caption under its own controls, a label under another), when it runs past
// the edge of the frame or window that holds it, or when the window's edge cuts its control.
// A panel (a frame) opened over other controls may hide a text whole, never in part (a text
// box's may go under it in part, as the list beside it does). A button
// caption may wrap only where its own text breaks it (a run of two or more blanks), as the
// design of such captions does; a caption with runs of three or more blanks between words
// (ui::captionParts) that shows on more than one line (a button, or a wrapping label, two lines
// high) starts each part on a new line.
//
// Each misfit names the window, the mode, the control (its name as written in the code that
// created it), the text and why: "Quendrel (open): Label1 \"Highest:\" is 47 px wide, the
// label 46".
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::ui {
class Form;
class Control;
class ListControl;
class Label;
class TextBox;
}  // namespace platform::ui

namespace testsupport {

QStringList layoutMisfits(platform::ui::Form& form, const QString& mode);

// The items of a list that its width cuts (room for a vertical scroll bar kept), each named
// "<where>: \"<item>\" needs N px, the list shows M".
QStringList listMisfits(platform::ui::ListControl& list, const QString& where);

// Labels the window shows on one line (a start time, a choice), each named when its text wraps.
QStringList wrapMisfits(const QList<platform::ui::Label*>& labels, const QString& where);

// A caption line's words over the columns they head: each `heads` entry is a word of the line
// and the column it heads, as window x from its left edge to the next column's; a misfit names
// a word drawn outside its column ("<where>: \"Title\" stands at x 310, its column 250-400").
// A word may stand right of its column only where the word before it is wider than its own.
struct ColumnHead {
  QString word;
  int left = 0;
  int right = 0;
};
QStringList captionMisfits(platform::ui::TextBox& line, const QList<ColumnHead>& heads, const QString& where);
// Where a list draws character `at` of its line `row`, as window x.
int listTextX(platform::ui::ListControl& list, int row, int at);

// The name a control has in the code that created it ("Label1", "CurrLabel"), "?" when
// the source cannot be read.
QString controlName(const platform::ui::Control& c);

}  // namespace testsupport
