// The classic controls: text boxes (MaxLength, key presses, change events), check boxes,
// option groups, list and combo boxes, control arrays.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

void sendKey(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

// Types text as the user would, one key at a time.
void type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    int key = Qt::Key_unknown;
    if (c.isLetter() && c.toUpper().unicode() >= 'A' && c.toUpper().unicode() <= 'Z') key = Qt::Key_A + (c.toUpper().unicode() - 'A');
    else if (c.isDigit()) key = Qt::Key_0 + (c.unicode() - '0');
    else if (c == ' ') key = Qt::Key_Space;
    sendKey(w, key, QString(c));
  }
}

void paste(QWidget* w, const QString& clip) {
  QGuiApplication::clipboard()->setText(clip);
  sendKey(w, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
}

void mouse(QWidget* target, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}

void clickRow(ui::Control& c, int row, bool dbl = false) {
  auto* lw = static_cast<QListView*>(c.widget());
  const QPoint p = lw->visualRect(lw->model()->index(row, 0)).center();
  mouse(lw->viewport(), QEvent::MouseButtonPress, p);
  mouse(lw->viewport(), QEvent::MouseButtonRelease, p);
  if (dbl) {
    mouse(lw->viewport(), QEvent::MouseButtonDblClick, p);
    mouse(lw->viewport(), QEvent::MouseButtonRelease, p);
  }
}

class Screen : public ui::Form {
 public:
  ui::TextBox Text1{this};
  ui::TextBox Text2{this};  // multi-line
  ui::CheckBox Check1{this};
  ui::Label Under{this};  // beneath Frame1
  ui::Frame Frame1{this};
  ui::OptionButton Option1{this};
  ui::OptionButton Option2{this};
  ui::OptionButton Option3{this};
  ui::ListBox List1{this};
  ui::ListBox List2{this};  // the same items added one by one
  ui::ComboBox Combo1{this};
  ui::ControlArray<ui::Label> CurrLabel{this};

  int changes1 = 0, checkClicks = 0, opt1 = 0, opt2 = 0, opt3 = 0, listClicks = 0, listDbl = 0, combo1Change = 0,
      combo1Click = 0, gotFocus = 0, lostFocus = 0;
  std::vector<int> keysSeen;
  std::vector<int> labelClicks;
  std::function<void(int&)> keyRule;  // what Text1_KeyPress does in a test

 protected:
  void build() override {
    setSize(9000, 7000);
    Text1.create(*this, 120, 120, 2400, 285);
    Text1.setText("MM");  // design text: no change event
    Text1.onChange = [this] { ++changes1; };
    Text1.onKeyPress = [this](int& k) {
      keysSeen.push_back(k);
      if (keyRule) keyRule(k);
    };
    Text1.onGotFocus = [this] { ++gotFocus; };
    Text1.onLostFocus = [this] { ++lostFocus; };
    Text2.create(*this, 120, 480, 2400, 900, true);
    Check1.create(*this, "Spot Date Check", 120, 1500, 2400, 255);
    Check1.setValue(1);  // design value: no click
    Check1.onClick = [this] { ++checkClicks; };
    Under.create(*this, "", 4800, 920, 400, 300);
    Under.setBackColor(ui::qbColor(0));
    Frame1.create(*this, "Restart?", 3000, 120, 2400, 1200);
    Option1.create(Frame1, "Enabled", 120, 240, 2000, 255);
    Option2.create(Frame1, "Disabled", 120, 600, 2000, 255);
    Option3.create(*this, "Outside the frame", 3000, 1500, 2400, 255);
    Option1.onClick = [this] { ++opt1; };
    Option2.onClick = [this] { ++opt2; };
    Option3.onClick = [this] { ++opt3; };
    List1.create(*this, 120, 2000, 2400, 1500);
    List2.create(*this, 2640, 2000, 2400, 1500);
    List1.onClick = [this] { ++listClicks; };
    List1.onDblClick = [this] { ++listDbl; };
    Combo1.create(*this, 3000, 2000, 2400, 315);
    Combo1.onChange = [this] { ++combo1Change; };
    Combo1.onClick = [this] { ++combo1Click; };
    for (int i = 0; i <= 4; ++i) CurrLabel.add(i).create(*this, "", 6000, 120 + i * 300, 2400, 255);
    CurrLabel.onClick = [this](int Index) { labelClicks.push_back(Index); };
  }
};

class ControlsTest : public testsupport::ZedraTest {
 protected:
  Screen& s() {
    auto& f = forms::get<Screen>();
    if (!f.isVisible()) f.show();
    return f;
  }
};

TEST_F(ControlsTest, MaxLengthLimitsTypingAndPastingButNeverTheProgram) {
  auto& f = s();
  QWidget* edit = f.Text1.widget();
  f.Text1.setMaxLength(5);
  f.Text1.setText("ABCDEFGH");  // longer than the limit, set by code: kept whole
  EXPECT_EQ(f.Text1.Text(), "ABCDEFGH");
  f.Text1.setSelStart(8);
  type(edit, "x");
  EXPECT_EQ(f.Text1.Text(), "ABCDEFGH") << "no room to type";

  f.Text1.setText("ab");
  f.Text1.setSelStart(2);
  type(edit, "cdefg");
  EXPECT_EQ(f.Text1.Text(), "abcde");

  f.Text1.setText("ab");
  f.Text1.setSelStart(2);
  paste(edit, "12345");
  EXPECT_EQ(f.Text1.Text(), "ab123") << "a paste is cut to the room left";

  f.Text1.setSelStart(0);
  f.Text1.setSelLength(3);  // typing over a selection frees its room
  paste(edit, "XYZW");
  EXPECT_EQ(f.Text1.Text(), "XYZ23");

  // The same rules in a multi-line box.
  f.Text2.setMaxLength(4);
  f.Text2.setText("a\nbcdef");
  EXPECT_EQ(f.Text2.Text(), "a\nbcdef");
  f.Text2.setText("");
  type(f.Text2.widget(), "123456");
  EXPECT_EQ(f.Text2.Text(), "1234");
  f.Text2.setText("12");
  f.Text2.setSelStart(2);
  paste(f.Text2.widget(), "abcdef");
  EXPECT_EQ(f.Text2.Text(), "12ab");
}

TEST_F(ControlsTest, KeyPressSeesTheCharacterFirstAndMayCancelOrChangeIt) {
  auto& f = s();
  QWidget* edit = f.Text1.widget();
  f.Text1.setText("");
  f.keyRule = [](int& k) {
    if (k >= '0' && k <= '9') k = 0;                  // digits refused
    else if (k >= 'a' && k <= 'z') k = k - 'a' + 'A';  // letters upper-cased
  };
  type(edit, "a1b2");
  EXPECT_EQ(f.Text1.Text(), "AB");
  EXPECT_EQ(f.keysSeen, (std::vector<int>{'a', '1', 'b', '2'}));

  f.keysSeen.clear();
  sendKey(edit, Qt::Key_Backspace);
  sendKey(edit, Qt::Key_Return);
  sendKey(edit, Qt::Key_Left);  // types nothing: no KeyPress
  EXPECT_EQ(f.keysSeen, (std::vector<int>{8, 13}));
  EXPECT_EQ(f.Text1.Text(), "A");

  f.keyRule = [](int& k) {
    if (k == 8) k = 0;
  };
  sendKey(edit, Qt::Key_Backspace);
  EXPECT_EQ(f.Text1.Text(), "A") << "a cancelled Backspace deletes nothing";
}

TEST_F(ControlsTest, ChangeFiresOnEveryRealChangeSynchronously) {
  auto& f = s();
  EXPECT_EQ(f.changes1, 0) << "the design text is not a change";
  f.Text1.setText("12");
  EXPECT_EQ(f.changes1, 1);
  f.Text1.setText("12");
  EXPECT_EQ(f.changes1, 1) << "the same text again changes nothing";
  f.Text1.setSelStart(2);
  type(f.Text1.widget(), "3");
  EXPECT_EQ(f.changes1, 2);
  f.Text1.setText("");
  EXPECT_EQ(f.changes1, 3);
}

TEST_F(ControlsTest, FocusEventsOnlyForMovesBetweenControls) {
  auto& f = s();
  QWidget* edit = f.Text1.widget();
  QFocusEvent inByTab(QEvent::FocusIn, Qt::TabFocusReason);
  QFocusEvent outByClick(QEvent::FocusOut, Qt::MouseFocusReason);
  QFocusEvent outToBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QFocusEvent backFromBox(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(edit, &inByTab);
  QCoreApplication::sendEvent(edit, &outToBox);
  QCoreApplication::sendEvent(edit, &backFromBox);
  QCoreApplication::sendEvent(edit, &outByClick);
  EXPECT_EQ(f.gotFocus, 1);
  EXPECT_EQ(f.lostFocus, 1);
}

TEST_F(ControlsTest, CheckBoxClickRunsOnlyWhenItsValueChanges) {
  auto& f = s();
  EXPECT_EQ(f.Check1.Value(), 1);
  EXPECT_EQ(f.checkClicks, 0) << "the design value is not a click";
  f.Check1.setValue(1);
  EXPECT_EQ(f.checkClicks, 0);
  f.Check1.setValue(0);
  EXPECT_EQ(f.checkClicks, 1);
  f.Check1.setValue(2);
  EXPECT_EQ(f.checkClicks, 2);
  static_cast<QCheckBox*>(f.Check1.widget())->click();  // the user: grayed goes to unchecked
  EXPECT_EQ(f.Check1.Value(), 0);
  static_cast<QCheckBox*>(f.Check1.widget())->click();
  EXPECT_EQ(f.Check1.Value(), 1);
  EXPECT_EQ(f.checkClicks, 4);
  EXPECT_THROW(f.Check1.setValue(3), std::invalid_argument);
}

TEST_F(ControlsTest, OptionButtonsOfOneContainerFormAGroup) {
  auto& f = s();
  EXPECT_FALSE(f.Option1.Value());
  EXPECT_FALSE(f.Option2.Value());
  f.Option3.setValue(true);
  f.Option1.setValue(true);
  EXPECT_EQ(f.opt1, 1);
  f.Option1.setValue(true);
  EXPECT_EQ(f.opt1, 1);
  f.Option2.setValue(true);
  EXPECT_FALSE(f.Option1.Value());
  EXPECT_TRUE(f.Option3.Value()) << "another container is another group";
  EXPECT_EQ(f.opt2, 1);
  EXPECT_EQ(f.opt1, 1) << "being cleared is no click";
  f.Option2.setValue(false);
  EXPECT_FALSE(f.Option2.Value());
  EXPECT_EQ(f.opt3, 1);
}

TEST_F(ControlsTest, SortedListIgnoresCaseAndKeepsItemData) {
  auto& f = s();
  f.List1.setSorted(true);
  const QStringList items = {"delta", "Alpha", "charlie", "Bravo", "alpha"};
  for (int i = 0; i < items.size(); ++i) {
    f.List1.AddItem(items[i]);
    f.List1.setItemData(f.List1.NewIndex(), 100 + i);
  }
  QStringList shown;
  for (int i = 0; i < f.List1.ListCount(); ++i) shown << f.List1.List(i);
  EXPECT_EQ(shown, (QStringList{"Alpha", "alpha", "Bravo", "charlie", "delta"}));
  EXPECT_EQ(f.List1.ItemData(3), 102) << "charlie kept its data";
  EXPECT_EQ(f.List1.ItemData(1), 104);
  EXPECT_EQ(f.List1.List(5), "") << "past the end reads empty";
  EXPECT_EQ(f.listClicks, 0) << "adding items is no click";

  f.List1.AddItem("zulu", 0);  // an explicit index wins over sorting
  EXPECT_EQ(f.List1.List(0), "zulu");
  f.List1.RemoveItem(0);
  EXPECT_EQ(f.List1.ListCount(), 5);
}

TEST_F(ControlsTest, ManyItemsAddedAtOnceLandAsOneByOne) {
  auto& f = s();
  // Prefixes, marks between the capitals and the small letters, an empty line.
  const QStringList items = {"delta", "Alpha", "charlie", "Bravo", "alpha", "M1  x", "m1", "M10", "_m", "[m", "",
                             "M1"};
  for (bool sorted : {true, false}) {
    f.List1.Clear();
    f.List2.Clear();
    f.List1.setSorted(sorted);
    f.List2.setSorted(sorted);
    f.List1.AddItems(items);
    for (const QString& t : items) f.List2.AddItem(t);
    ASSERT_EQ(f.List1.ListCount(), f.List2.ListCount());
    for (int i = 0; i < f.List1.ListCount(); ++i) EXPECT_EQ(f.List1.List(i), f.List2.List(i)) << i;
    f.List1.AddItems({"bravo"});  // into a filled list
    f.List2.AddItem("bravo");
    for (int i = 0; i < f.List1.ListCount(); ++i) EXPECT_EQ(f.List1.List(i), f.List2.List(i)) << i;
  }
  EXPECT_EQ(f.listClicks, 0);
}

TEST_F(ControlsTest, ListClicksFromTheUserAndFromCode) {
  auto& f = s();
  for (QString t : {"one", "two", "three", "four"}) f.List1.AddItem(t);
  EXPECT_EQ(f.List1.ListIndex(), -1);
  f.List1.setListIndex(1);
  EXPECT_EQ(f.listClicks, 1);
  f.List1.setListIndex(1);
  EXPECT_EQ(f.listClicks, 1) << "no change, no click";
  f.List1.setText("FOUR");  // selects the matching item and runs its click
  EXPECT_EQ(f.List1.ListIndex(), 3);
  EXPECT_EQ(f.List1.Text(), "four");
  EXPECT_EQ(f.listClicks, 2);
  f.List1.setText("four");
  EXPECT_EQ(f.listClicks, 3);
  f.List1.setText("none such");
  EXPECT_EQ(f.listClicks, 3);

  clickRow(f.List1, 0);
  EXPECT_EQ(f.List1.ListIndex(), 0);
  EXPECT_EQ(f.listClicks, 4);
  clickRow(f.List1, 0);  // the same item again is still a click
  EXPECT_EQ(f.listClicks, 5);
  clickRow(f.List1, 2, true);
  EXPECT_EQ(f.listDbl, 1);
  EXPECT_EQ(f.listClicks, 6);

  std::vector<int> keys;
  f.List1.onKeyPress = [&](int& k) { keys.push_back(k); };
  sendKey(f.List1.widget(), Qt::Key_Return);
  EXPECT_EQ(keys, std::vector<int>{13});
  EXPECT_EQ(f.listDbl, 1) << "Enter is its own event";

  f.List1.Clear();
  EXPECT_EQ(f.List1.ListIndex(), -1);
  EXPECT_EQ(f.listClicks, 6);
  EXPECT_THROW(f.List1.setListIndex(0), std::invalid_argument);
}

TEST_F(ControlsTest, TopIndexSetBeforeTheWindowShowsAppliesWhenItShows) {
  auto& f = forms::get<Screen>();
  f.load();
  for (int i = 0; i < 40; ++i) f.List1.AddItem(QString::number(i));
  f.List1.setTopIndex(30);
  EXPECT_EQ(f.List1.TopIndex(), 30);
  f.show();
  EXPECT_EQ(f.List1.TopIndex(), 30);
  EXPECT_EQ(static_cast<QListView*>(f.List1.widget())->verticalScrollBar()->value(), 30);
}

TEST_F(ControlsTest, MultiSelectAndTopIndex) {
  auto& f = s();
  for (int i = 0; i < 40; ++i) f.List1.AddItem(QString("item %1").arg(i, 2, 10, QChar('0')));
  f.List1.setTopIndex(20);
  EXPECT_EQ(f.List1.TopIndex(), 20);
  f.List1.setMultiSelect(ui::MultiSelect::Extended);
  f.List1.setSelected(3, true);
  f.List1.setSelected(5, true);
  EXPECT_TRUE(f.List1.Selected(3));
  EXPECT_FALSE(f.List1.Selected(4));
  EXPECT_EQ(f.List1.SelCount(), 2);
}

TEST_F(ControlsTest, ComboBoxTextAndList) {
  auto& f = s();
  f.Combo1.AddItem("Log files:  (*.LOG)");
  f.Combo1.AddItem("All files: (*.*)");
  f.Combo1.setText("*.LOG");
  EXPECT_EQ(f.Combo1.Text(), "*.LOG");
  EXPECT_EQ(f.Combo1.ListIndex(), -1);
  EXPECT_EQ(f.combo1Change, 1);
  EXPECT_EQ(f.combo1Click, 0);
  f.Combo1.setListIndex(1);
  EXPECT_EQ(f.Combo1.Text(), "All files: (*.*)");
  EXPECT_EQ(f.combo1Click, 1);
  EXPECT_EQ(f.combo1Change, 1) << "choosing from the list is a click, not a change";
  auto* edit = static_cast<QComboBox*>(f.Combo1.widget())->lineEdit();
  edit->selectAll();
  type(edit, "x");
  EXPECT_EQ(f.Combo1.Text(), "x");
  EXPECT_EQ(f.combo1Change, 2);
  EXPECT_EQ(f.Combo1.ListCount(), 2);
}

TEST_F(ControlsTest, ControlArrayElementsShareOneHandlerWithTheirIndex) {
  auto& f = s();
  EXPECT_EQ(f.CurrLabel.count(), 5);
  EXPECT_EQ(f.CurrLabel.UBound(), 4);
  f.CurrLabel[3].setCaption(" Elapsed: ");
  f.CurrLabel[3].setForeColor(ui::qbColor(15));
  EXPECT_EQ(f.CurrLabel(3).Caption(), " Elapsed: ");
  QWidget* l3 = f.CurrLabel[3].widget();
  mouse(l3, QEvent::MouseButtonPress, QPoint(2, 2));
  mouse(l3, QEvent::MouseButtonRelease, QPoint(2, 2));
  EXPECT_EQ(f.labelClicks, std::vector<int>{3});
  EXPECT_THROW(f.CurrLabel[7], std::out_of_range);
}

TEST_F(ControlsTest, PropertiesOfTheBase) {
  auto& f = s();
  f.Text1.setBackColor(ui::rgb(192, 255, 192));
  EXPECT_EQ(f.Text1.BackColor(), QColor(192, 255, 192));
  EXPECT_EQ(f.Text1.widget()->palette().color(QPalette::Base), QColor(192, 255, 192));
  f.Text1.setVisible(false);
  EXPECT_FALSE(f.Text1.Visible());
  f.Text1.setEnabled(false);
  EXPECT_FALSE(f.Text1.Enabled());
  f.Text1.setTag("kept");
  f.Text1.move(300, 450, 1500, 300);
  EXPECT_EQ(f.Text1.Left(), 300);
  EXPECT_EQ(f.Text1.Width(), 1500);
  f.Text1.setLocked(true);
  f.Text1.setEnabled(true);
  f.Text1.setText("x");
  type(f.Text1.widget(), "y");
  EXPECT_EQ(f.Text1.Text(), "x") << "a locked box takes no typing";

  f.unload();
  ui::processPendingUnloads();
  f.show();
  EXPECT_TRUE(f.Text1.Visible());
  EXPECT_TRUE(f.Text1.Enabled());
  EXPECT_FALSE(f.Text1.Locked());
  EXPECT_EQ(f.Text1.Tag(), "");
  EXPECT_EQ(f.Text1.BackColor(), ui::windowBackgroundColor());
}

TEST_F(ControlsTest, AFrameHidesWhatItCovers) {
  auto& f = s();
  QWidget* window = f.Frame1.widget()->parentWidget();
  const QPoint under = f.Under.widget()->geometry().center();
  EXPECT_NE(window->grab().toImage().pixelColor(under), QColor(Qt::black));
  f.Frame1.setVisible(false);
  EXPECT_EQ(window->grab().toImage().pixelColor(under), QColor(Qt::black));
}

TEST(ColoursTest, PaletteNumbersAndTwips) {
  EXPECT_EQ(ui::qbColor(7), QColor(192, 192, 192));
  EXPECT_EQ(ui::qbColor(11), QColor(0, 255, 255));
  EXPECT_EQ(ui::qbColor(13), QColor(255, 0, 255));
  EXPECT_EQ(ui::qbColor(14), QColor(255, 255, 0));
  EXPECT_EQ(ui::qbColor(15), QColor(255, 255, 255));
  EXPECT_EQ(ui::qbColor(0), QColor(0, 0, 0));
  EXPECT_EQ(ui::twipsToPixels(1500), 100);
  EXPECT_EQ(ui::twipsToPixels(8), 1);
  EXPECT_EQ(ui::pixelsToTwips(100), 1500);
}

}  // namespace

namespace {
class ButtonForm : public ui::Form {
 public:
  ui::CommandButton Command1{this};
  int clicks = 0;

 protected:
  void build() override {
    Command1.create(*this, "&OK", 120, 120, 1200, 375);
    Command1.onClick = [this] { ++clicks; };
  }
};
}  // namespace

TEST_F(ControlsTest, EnterOrSpaceOnTheFocusedButtonPressesIt) {
  auto& f = forms::get<ButtonForm>();
  f.show();
  sendKey(f.Command1.widget(), Qt::Key_Return);
  sendKey(f.Command1.widget(), Qt::Key_Enter, {}, Qt::KeypadModifier);
  EXPECT_EQ(f.clicks, 2);
  f.Command1.setEnabled(false);
  sendKey(f.Command1.widget(), Qt::Key_Return);
  EXPECT_EQ(f.clicks, 2) << "a disabled button is not pressed";
}

namespace {

// A list with nothing selected selects on the first key that moves through it, as a classic
// list box does, even where the key cannot move: Home on the first line, any arrow on a
// one-line list (a chooser holding one template).
TEST_F(ControlsTest, AFirstMovingKeySelectsInAListWithNothingSelected) {
  struct Case {
    int lines;
    int key;
    int selected;
  };
  for (const Case c : {Case{3, Qt::Key_Home, 0}, Case{1, Qt::Key_Down, 0}, Case{1, Qt::Key_Up, 0},
                       Case{1, Qt::Key_End, 0}, Case{1, Qt::Key_PageDown, 0}}) {
    SCOPED_TRACE(c.lines * 1000 + c.key);
    auto& f = forms::get<Screen>();
    f.load();
    f.List1.Clear();
    for (int i = 0; i < c.lines; ++i) f.List1.AddItem(QString("T%1.TPP").arg(i));
    f.listClicks = 0;
    f.List1.SetFocus();
    ASSERT_EQ(f.List1.ListIndex(), -1);
    sendKey(f.List1.widget(), c.key);
    EXPECT_EQ(f.List1.ListIndex(), c.selected);
    EXPECT_EQ(f.listClicks, 1);
    // A second key on the selected line changes nothing and raises no click.
    sendKey(f.List1.widget(), c.key);
    EXPECT_EQ(f.List1.ListIndex(), c.selected);
    EXPECT_EQ(f.listClicks, 1);
    f.unload();
  }
}

}  // namespace
