#pragma once
// The classic controls, as thin classes over Qt widgets.
//
// Style, the same for every control (see Form.h for a whole window):
// - A control is a member of its form, constructed with the form: `ui::TextBox Text1{this};`.
// - build() creates it with its design position in twips (left, top, width, height) inside
//   a container (the form, a Frame or a PictureBox) and sets its other design values:
//       Text1.create(Frame1, 240, 720, 1935, 285);
//       Text1.setMaxLength(5);
// - Properties are a getter with the classic name and a setter with "set":
//   Text()/setText(), Caption()/setCaption(), Enabled()/setEnabled(), ListIndex()/setListIndex(),
//   List(i)/setList(i, text), ItemData(i)/setItemData(i, v), Selected(i)/setSelected(i, on).
//   Methods keep their classic names: AddItem, RemoveItem, Clear, SetFocus, Refresh.
// - Events are std::function members named on<Event>, set in build():
//       Command1.onClick = [this] { Command1_Click(); };
//       Text2.onKeyPress = [this](int& KeyAscii) { Text2_KeyPress(KeyAscii); };
//   Control arrays hand the Index to one handler: CurrLabel.onClick = [this](int Index) {...}.
// - Events fire on every real change, also when code makes it, synchronously:
//   a text box's onChange when its text changes (not when set to the same text), a check
//   box's or option button's onClick when its value changes, a list's onClick when its
//   ListIndex changes (also by setText) and when the user clicks an item.
// - Key events: onKeyDown(KeyCode, Shift) then onKeyPress(KeyAscii) see a key before the
//   control does. KeyAscii is the character (Enter 13, Backspace 8, Esc 27); setting it to 0
//   cancels the key, setting another character types that one instead. onKeyUp follows.
// - onGotFocus/onLostFocus fire when the focus moves between controls, not when the whole
//   window is activated or deactivated (a message box opening takes no focus away).
// - A text box's MaxLength limits what the user types and pastes, never what code sets.
#include <QColor>
#include <QList>
#include <QVariant>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <memory>
#include <source_location>

#include "platform/ui/Form.h"

class QGroupBox;
class QKeyEvent;
class QEvent;
class QListView;
class QModelIndex;
class QFontMetrics;
class QAbstractButton;

namespace platform::ui {

// Key codes (onKeyDown/onKeyUp) and Shift bits.
constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;
constexpr int vbKeyF1 = 112;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

namespace detail {
class ControlFilter;
class ListModel;
}

class Control {
 public:
  explicit Control(Form* form);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  bool Enabled();
  void setEnabled(bool enabled);
  bool Visible();
  void setVisible(bool visible);
  int Left();
  int Top();
  int Width();
  int Height();
  void move(int left, int top, int width = -1, int height = -1);  // twips
  void SetFocus();
  // Whether Tab stops at the control (it still takes the focus when clicked). Tab visits
  // the controls of a container in the order they were created.
  bool TabStop();
  void setTabStop(bool stop);
  void Refresh();  // repaint now ("shown at once")
  QString Tag() const { return tag_; }
  void setTag(const QString& tag) { tag_ = tag; }
  QString ToolTipText();
  void setToolTipText(const QString& text);
  QColor BackColor();
  void setBackColor(const QColor& colour);
  QColor ForeColor();
  void setForeColor(const QColor& colour);
  bool FontBold();
  void setFontBold(bool bold);
  double FontSize();
  void setFontSize(double points);
  QString FontName();
  void setFontName(const QString& name);  // "Terminal" maps to the monospace font

  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;
  std::function<void(int& KeyCode, int Shift)> onKeyDown;
  std::function<void(int& KeyAscii)> onKeyPress;
  std::function<void(int& KeyCode, int Shift)> onKeyUp;

  Form& parentForm() const { return *form_; }
  // The widget while its form is loaded (or unloading), else nullptr. For tests.
  QWidget* widget() const { return w_.data(); }
  bool isCreated() const { return !w_.isNull(); }
  // Where the window's code created the control (its create() call), for reports that
  // name controls; an empty file when unknown.
  const char* createdInFile() const { return createdFile_; }
  int createdOnLine() const { return createdLine_; }

  // Internal: the form drops its widgets.
  void detach() { w_ = nullptr; }
  // Internal: the object Qt connections of this control live in (dies with the widget).
  QObject* context() const { return filter_.data(); }

 protected:
  // Places a freshly made widget in its container and resets the design state of the base.
  void attach(Container& parent, QWidget* widget, int left, int top, int width, int height);
  // The widget, loading the form first when needed. Throws std::logic_error when the
  // control was never created in build().
  QWidget* w();
  template <class W>
  W* as() {
    return static_cast<W*>(w());
  }
  // Fires an event handler through runHandler, unless the form is being built.
  void fire(const std::function<void()>& h);
  bool eventsBlocked() const;
  // Qt colour roles for BackColor/ForeColor.
  virtual int backRole() const;
  virtual int foreRole() const;
  // The widget that receives keys and focus (the list view itself, the line edit...).
  virtual QWidget* keyWidget() { return w_.data(); }
  // A typed character that passed onKeyPress; false refuses it (text boxes: MaxLength).
  virtual bool acceptTyped(QChar) { return true; }
  // Types a character that onKeyPress changed; default: resend the key with the new text.
  virtual void typeCharacter(int keyAscii);
  // The paste key was pressed; true when handled here (text boxes limit it).
  virtual bool pasteKey() { return false; }
  // Sees every event of the control's widgets first (mouse, context menu...); true eats it.
  virtual bool widgetEvent(QObject* /*watched*/, QEvent* /*e*/) { return false; }
  // Routes the events of another widget of the control (a viewport, a line edit) here too.
  void installOn(QWidget* other);
  void createdAt(const std::source_location& at) {
    createdFile_ = at.file_name();
    createdLine_ = static_cast<int>(at.line());
  }

 private:
  friend class detail::ControlFilter;
  bool handleKeyPress(QKeyEvent* e);
  void handleKeyRelease(QKeyEvent* e);

  Form* form_;
  QPointer<QWidget> w_;
  QPointer<QObject> filter_;
  QString tag_;
  bool visible_ = true;
  QColor back_;
  QColor fore_;
  bool resending_ = false;
  const char* createdFile_ = "";
  int createdLine_ = 0;
};

// A button's, check box's or frame's caption as shown: "&x" shows x, "&&" shows one "&".
QString captionShown(const QString& caption);

// The parts of a caption that its runs of three or more blanks between words set apart, blanks
// at either end dropped; one part when it has no such run. Such a run is where the caption's
// writer ended a line (the blanks filled the rest of it): a caption shown on more than one line
// (a button or a wrapping label whose height holds two lines) starts each part on a new line.
QStringList captionParts(const QString& caption);

// The lines a command button shows its caption on, for a label area `width` pixels wide and
// `room` lines high: one part per line when the caption has parts (captionParts) and room for
// two lines; else the caption itself when it fits on one line; else broken at runs of spaces,
// each line as wide as fits (a word wider than the area is broken between letters). Lines keep
// the "&" of the access key; the spaces at a break are dropped.
QStringList buttonCaptionLines(const QString& caption, const QFontMetrics& metrics, int width, int room = 1);

// How a command button's widget lays out its caption now: the lines for its label area
// (one when the caption fits), how many lines its height holds, and that area.
struct ButtonCaptionLayout {
  QStringList lines;
  int room = 1;
  QRect area;
};
ButtonCaptionLayout buttonCaptionLayout(QAbstractButton* button);

// A command button. A caption that does not fit on one line wraps at spaces over as many
// lines as the button's height holds, each line centred, the block centred vertically.
class CommandButton : public Control {
 public:
  using Control::Control;
  void create(Container& parent, const QString& caption, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  QString Caption();
  void setCaption(const QString& caption);
  // Presses the button from code (the classic `Value = True`): runs onClick.
  void click();
  // The picture shown on the button, beside the caption when there is one; a null pixmap
  // shows none.
  QPixmap Picture();
  void setPicture(const QPixmap& picture);
  std::function<void()> onClick;

 protected:
  int backRole() const override;
  int foreRole() const override;
  // Enter on the focused button presses it, as Space does.
  bool widgetEvent(QObject* watched, QEvent* e) override;
};

// A label. Shows its caption as plain text ("&" stays visible as in a window title); a wrapping
// label whose height holds two lines starts each of the caption's parts on a new line.
class Label : public Control {
 public:
  using Control::Control;
  void create(Container& parent, const QString& caption, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  QString Caption();
  void setCaption(const QString& caption);
  enum Alignment { LeftJustify = 0, RightJustify = 1, Center = 2 };
  void setAlignment(int alignment);
  void setWordWrap(bool wrap);
  // Room between the label's left edge and its text, in twips: a text on a box of its own
  // colour that has no leading blank of its own.
  void setIndent(int twips);
  std::function<void()> onClick;
  std::function<void()> onDblClick;

 protected:
  bool widgetEvent(QObject* watched, QEvent* e) override;
};

// Where a frame draws its caption and its border, in the frame widget's coordinates: the
// border's top runs through the middle of the caption.
QRect frameCaptionRect(const QGroupBox* frame);
QRect frameBorderRect(const QGroupBox* frame);

// A frame: a captioned container for other controls (option buttons in it form one group).
class Frame : public Control, public Container {
 public:
  using Control::Control;
  void create(Container& parent, const QString& caption, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  QString Caption();
  void setCaption(const QString& caption);
  Form& form() override { return parentForm(); }
  QWidget* containerWidget() override;
};

// A picture box or image: shows a picture; a picture box can hold controls.
class PictureBox : public Control, public Container {
 public:
  using Control::Control;
  void create(Container& parent, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  QPixmap Picture();
  void setPicture(const QPixmap& picture);
  void setStretch(bool stretch);  // scale the picture to the box (images)
  std::function<void()> onClick;
  Form& form() override { return parentForm(); }
  QWidget* containerWidget() override;

 protected:
  bool widgetEvent(QObject* watched, QEvent* e) override;
};
using Image = PictureBox;

// A text box: one line, or several when created multi-line.
class TextBox : public Control {
 public:
  using Control::Control;
  void create(Container& parent, int left, int top, int width, int height, bool multiLine = false,
              std::source_location at = std::source_location::current());
  QString Text();
  // Kept whole, whatever MaxLength says; the caret goes to the start (SelStart 0), so a long
  // text shows its beginning.
  void setText(const QString& text);
  int MaxLength() const { return maxLength_; }
  void setMaxLength(int n);  // 0: no limit
  bool Locked();
  void setLocked(bool locked);  // read-only
  int SelStart();
  void setSelStart(int start);  // moves the caret there, selecting nothing
  int SelLength();
  void setSelLength(int length);  // selects from SelStart
  QString SelText();
  void setSelText(const QString& text);  // replaces the selection
  bool isMultiLine() const { return multiLine_; }

  std::function<void()> onChange;

 protected:
  int backRole() const override;
  int foreRole() const override;
  bool acceptTyped(QChar c) override;
  void typeCharacter(int keyAscii) override;
  bool pasteKey() override;
  QWidget* keyWidget() override;

 private:
  friend class detail::ControlFilter;
  void textChangedByWidget();
  // Inserts text at the caret as the user would, limited by MaxLength.
  void insertLimited(const QString& text);
  int room();  // how many more characters the user may add

  bool multiLine_ = false;
  int maxLength_ = 0;
  QString last_;
};

// A check box: Value 0 unchecked, 1 checked, 2 grayed. onClick runs on every change of
// Value, by the user or by code.
class CheckBox : public Control {
 public:
  using Control::Control;
  void create(Container& parent, const QString& caption, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  QString Caption();
  void setCaption(const QString& caption);
  int Value();
  void setValue(int value);
  std::function<void()> onClick;
};

// An option button: the option buttons of one container form a group; setting one clears
// the others. onClick runs when it becomes selected, by the user or by code.
class OptionButton : public Control {
 public:
  using Control::Control;
  void create(Container& parent, const QString& caption, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  QString Caption();
  void setCaption(const QString& caption);
  bool Value();
  void setValue(bool on);
  std::function<void()> onClick;
};

enum class MultiSelect { None = 0, Simple = 1, Extended = 2 };

// Common behaviour of the list-shaped controls (list box, file list).
class ListControl : public Control {
 public:
  using Control::Control;
  int ListCount();
  QString List(int index);
  // -1 when nothing is current. Setting it selects that item and runs onClick if it changed.
  int ListIndex();
  void setListIndex(int index);
  // The current item's text, "" when none.
  QString Text();
  int TopIndex();
  void setTopIndex(int index);
  bool Selected(int index);
  void setSelected(int index, bool on);
  int SelCount();
  void setMultiSelect(MultiSelect mode);  // design
  void Clear();

  std::function<void()> onClick;
  std::function<void()> onDblClick;

 protected:
  void createList(Container& parent, int left, int top, int width, int height);
  void replaceItems(const QStringList& items);  // no events; ListIndex -1
  // Replaces every item with texts and their item data (empty: all 0), no events; `current`
  // is the index to select afterwards (-1 none).
  void replaceItems(QStringList texts, QList<int> data, int current);
  void insertItem(int index, const QString& text);
  void removeItem(int index);
  bool widgetEvent(QObject* watched, QEvent* e) override;
  int backRole() const override;
  int foreRole() const override;
  QListView* list();
  detail::ListModel* model();
  QModelIndex indexOf(int row);

 private:
  void indexMaybeChanged();
  int rowAtPress_ = -2;
  int lastIndex_ = -1;
  bool quiet_ = false;
  int pendingTop_ = -1;  // a TopIndex set before the list was first shown
  MultiSelect mode_ = MultiSelect::None;
};

// A list box. Sorted lists keep items in order ignoring case; ItemData is kept beside
// each item (prefer it to parsing a row's text).
class ListBox : public ListControl {
 public:
  using ListControl::ListControl;
  void create(Container& parent, int left, int top, int width, int height,
              std::source_location at = std::source_location::current());
  bool Sorted() const { return sorted_; }
  void setSorted(bool sorted);  // design
  // Adds an item at index, or at the end (in order when Sorted) when index is -1.
  void AddItem(const QString& item, int index = -1);
  // Adds many items at once, each with its ItemData (none when itemData is empty), in the
  // order AddItem one by one would give, sorting once; no events. NewIndex is -1 after.
  void AddItems(const QStringList& items, const QList<int>& itemData = {});
  // Replaces every item with items already in the list's order (a sorted list's order is
  // putInOrderIgnoringCase's (ListOrder.h), worked out beside the window thread for a long list),
  // each with its ItemData; no sorting, no events. NewIndex and ListIndex are -1 after.
  void setItemsInOrder(QStringList items, QList<int> itemData = {});
  void RemoveItem(int index);
  void setList(int index, const QString& text);
  int ItemData(int index);
  void setItemData(int index, int value);
  int NewIndex() const { return newIndex_; }  // index of the last item added
  // Selects the item with this text (exact, else ignoring case) and runs onClick;
  // nothing when no item matches.
  void setText(const QString& text);

 private:
  bool sorted_ = false;
  int newIndex_ = -1;
};

// A combo box: a text field with a drop-down list (DropDownList: the list only).
class ComboBox : public Control {
 public:
  enum Style { DropDownCombo = 0, DropDownList = 2 };
  using Control::Control;
  void create(Container& parent, int left, int top, int width, int height, Style style = DropDownCombo);
  QString Text();
  void setText(const QString& text);  // a drop-down list selects the matching item
  void AddItem(const QString& item, int index = -1);
  void RemoveItem(int index);
  void Clear();  // empties the list and the text
  int ListCount();
  QString List(int index);
  int ListIndex();
  void setListIndex(int index);
  int ItemData(int index);
  void setItemData(int index, int value);
  bool Sorted() const { return sorted_; }
  void setSorted(bool sorted);
  int NewIndex() const { return newIndex_; }

  std::function<void()> onChange;  // the text changed (typed, or set by code)
  std::function<void()> onClick;   // an item was chosen (by the user or ListIndex)

 protected:
  QWidget* keyWidget() override;
  int backRole() const override;

 private:
  void changed();
  Style style_ = DropDownCombo;
  bool sorted_ = false;
  int newIndex_ = -1;
  QString last_;
  bool justClicked_ = false;
  bool quiet_ = false;
};

template <class Row>
class BackgroundLoad;

// What a directory or file list holds once created: the current folder's sub-folders or
// files (Now), or nothing (Later: Path is the current folder all the same), for a window
// that lists folders of its own as it opens and must not read a large current folder (the
// on-air audio folder) on the window thread first.
enum class FirstList { Now, Later };

// The drive list: one entry "c: [label]" (or "c:" without a label) per existing drive.
class DriveListBox : public Control {
 public:
  using Control::Control;
  void create(Container& parent, int left, int top, int width, int height);
  // The current entry's text: "c: [music]".
  QString Drive();
  // Accepts "d", "D:", "d: [x]", "d:\folder": selects that drive and runs onChange if it
  // changed. A drive that does not exist throws FileError 68.
  void setDrive(const QString& drive);
  int ListCount();
  QString List(int index);
  int ListIndex();
  void setListIndex(int index);
  void Refresh();  // reads the drives again
  std::function<void()> onChange;

 protected:
  QWidget* keyWidget() override;

 private:
  void fill();
  QChar current_;
  bool quiet_ = false;
};

// The directory list: the folders from the drive's root down to Path, then Path's
// sub-folders. List(i), i >= 0, are the full paths of the sub-folders; List(-1) is Path,
// List(-2) its parent... ListIndex -1 is Path. A double-click opens a folder (Path changes).
class DirListBox : public Control {
 public:
  explicit DirListBox(Form* form);
  ~DirListBox() override;
  void create(Container& parent, int left, int top, int width, int height, FirstList first = FirstList::Now);
  QString Path();
  // A folder ("C:\ZEDRA", relative names against the current directory) or a drive list
  // entry ("d: [x]": that drive's current directory). Runs onChange if it changed.
  // Throws FileError 76 for a missing folder, 68 for a missing drive.
  void setPath(const QString& path);
  int ListCount();  // sub-folders
  QString List(int index);
  int ListIndex();
  void setListIndex(int index);
  void Refresh();
  // Refresh with the sub-folders listed beside the window thread: Path and the folders above
  // it at once (the rows shown stay while they are Path's), the sub-folders when they arrive,
  // then `arrived` runs in the same dispatch. setPath or Refresh meanwhile, or the window
  // unloading, drop the listing.
  void RefreshBeside(std::function<void()> arrived = {});
  // Design: every listing (setPath, Refresh, a double-click) is made as RefreshBeside makes it,
  // for a list that may show a folder of tens of thousands of names (the on-air audio folder).
  void setListBeside(bool beside) { beside_ = beside; }
  // A RefreshBeside listing has not arrived yet.
  bool Listing() const;
  std::function<void()> onChange;
  std::function<void()> onClick;

 protected:
  int backRole() const override;
  int foreRole() const override;

 private:
  void fill();
  void show(const QStringList& names);  // Path, the folders above it, then these sub-folders
  std::unique_ptr<BackgroundLoad<QStringList>> listing_;
  bool beside_ = false;
  int lastIndex_ = -1;
  bool quiet_ = false;
  int levels_ = 0;  // rows above the sub-folders (root .. Path)
  QString path_;
  QStringList ancestors_;  // full paths, root first, Path last
  QStringList subs_;       // full paths
};

// The file list: the files of Path matching Pattern ("*.TPT;*.TPP", ignoring case),
// names sorted ignoring case.
class FileListBox : public ListControl {
 public:
  explicit FileListBox(Form* form);
  ~FileListBox() override;
  void create(Container& parent, int left, int top, int width, int height, FirstList first = FirstList::Now);
  QString Path();
  // Throws FileError 76 for a missing folder, 68 for a missing drive.
  void setPath(const QString& path);
  QString Pattern() const { return pattern_; }
  void setPattern(const QString& pattern);  // refreshes the list
  // Design: only names `keep` accepts are listed (all when unset).
  void setNameFilter(std::function<bool(const QString&)> keep) { keep_ = std::move(keep); }
  void Refresh();
  // Path and Pattern at once, the folder listed once. Throws as setPath does.
  void setFolder(const QString& path, const QString& pattern);
  // Path and Pattern at once, the folder listed beside the window thread: the list is empty
  // until the names arrive, then holds what Refresh would have shown (ListIndex -1), and
  // `arrived` runs, in the same dispatch. Throws as setPath does, before anything changes.
  // setPath, setPattern or Refresh meanwhile, or the window unloading, drop the listing.
  void listBeside(const QString& path, const QString& pattern, std::function<void()> arrived = {});
  // A listBeside listing has not arrived yet.
  bool Listing() const;
  // The current item's name ("" when none); setting it selects the file of that name.
  QString FileName();
  void setFileName(const QString& name);

 private:
  void dropListing();
  void showNames(QStringList names);  // those `keep` accepts, ListIndex -1
  QString path_;
  QString pattern_ = "*.*";
  std::function<bool(const QString&)> keep_;
  std::unique_ptr<BackgroundLoad<QStringList>> listing_;
};

// A control array: elements with the same name and an Index ("CurrLabel(3)").
//   ui::ControlArray<ui::Label> CurrLabel{this};
//   build():  CurrLabel.add(0).create(*this, "", ...);
//   code:     CurrLabel[3].setCaption(" Elapsed: ");
//   events:   CurrLabel.onClick = [this](int Index) { CurrLabel_Click(Index); };
// Elements forward onClick/onDblClick/onChange (where the control has them) with their Index.
template <class T>
class ControlArray {
 public:
  explicit ControlArray(Form* form) : form_(form) {}
  // The element at index, made on first use (create() it in build()).
  T& add(int index) {
    auto& slot = items_[index];
    if (!slot) {
      slot = std::make_unique<T>(form_);
      wire(*slot, index);
    }
    return *slot;
  }
  T& operator[](int index) { return at(index); }
  T& operator()(int index) { return at(index); }
  T& at(int index) {
    auto it = items_.find(index);
    if (it == items_.end()) throw std::out_of_range("control array has no element " + std::to_string(index));
    return *it->second;
  }
  bool contains(int index) const { return items_.count(index) != 0; }
  int count() const { return static_cast<int>(items_.size()); }
  int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
  int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
  template <class F>
  void forEach(F f) {
    for (auto& [i, c] : items_) f(i, *c);
  }

  std::function<void(int Index)> onClick;
  std::function<void(int Index)> onDblClick;
  std::function<void(int Index)> onChange;

 private:
  void wire(T& c, int index) {
    if constexpr (requires { c.onClick; }) c.onClick = [this, index] { if (onClick) onClick(index); };
    if constexpr (requires { c.onDblClick; }) c.onDblClick = [this, index] { if (onDblClick) onDblClick(index); };
    if constexpr (requires { c.onChange; }) c.onChange = [this, index] { if (onChange) onChange(index); };
  }
  Form* form_;
  std::map<int, std::unique_ptr<T>> items_;
};

}  // namespace platform::ui
