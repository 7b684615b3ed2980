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
// the edge of the frame or window that holds it, or when the window's edge cuts its control. A button caption may wrap only where its
// own text breaks it (a run of two or more blanks), as the design of such captions does.
//
// Each misfit names the window, the mode, the control (its name as written in the code that
// created it), the text and why: "Quendrel (open): Label1 \"Highest:\" is 47 px wide, the
// label 46".
#include <QString>
#include <QStringList>

namespace platform::ui {
class Form;
class Control;
class ListControl;
}  // namespace platform::ui

namespace testsupport {

QStringList layoutMisfits(platform::ui::Form& form, const QString& mode);

// The items of a list that its width cuts (room for a vertical scroll bar kept), each named
// "<where>: \"<item>\" needs N px, the list shows M".
QStringList listMisfits(platform::ui::ListControl& list, const QString& where);

// The name a control has in the code that created it ("Label1", "CurrLabel"), "?" when
// the source cannot be read.
QString controlName(const platform::ui::Control& c);

}  // namespace testsupport
