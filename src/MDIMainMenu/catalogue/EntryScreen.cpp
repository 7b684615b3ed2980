#include "MDIMainMenu/catalogue/EntryScreen.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "MDIMainMenu/utilities/EraseUtility.h"
#include "MDIMainMenu/cattools/ImportShared.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "platform/ui/QuoteGuard.h"
#include "platform/time/Clock.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace catalogue {

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace paths = records::paths;

// ---------------------------------------------------------------------------------
// The three kinds

const EntryKind& spotKind() {
  static const EntryKind k{records::CatalogueKind::Spot,
                           QStringLiteral("Spot Record"),
                           QStringLiteral("S"),
                           QStringLiteral("Spot I.D.:"),
                           QStringLiteral("Existing Spots:"),
                           QStringLiteral("Account:"),
                           15,
                           15,
                           QStringLiteral("Product:"),
                           QStringLiteral("Announcer:"),
                           true,
                           true,
                           10,
                           true,
                           platform::vbInformation,
                           platform::vbInformation,
                           QStringLiteral("Zedra"),
                           true,
                           true,
                           true,
                           QStringLiteral("[Only Spots are Editable in this mode - 'S' "),
                           QStringLiteral("The last file recorded was not a Spot file!"),
                           QStringLiteral("'Save'"),
                           false,
                           platform::vbExclamation};
  return k;
}

const EntryKind& musicKind() {
  static const EntryKind k{records::CatalogueKind::Music,
                           QStringLiteral("Music Record"),
                           QStringLiteral("M"),
                           QStringLiteral("Song I.D.:"),
                           QStringLiteral("Existing Songs:"),
                           QStringLiteral("Artist:"),
                           20,
                           20,
                           QStringLiteral("Rotation:"),
                           QString(),
                           false,
                           false,
                           8,
                           false,
                           platform::vbExclamation,
                           platform::vbExclamation,
                           QStringLiteral("Z-Edra"),
                           false,
                           false,
                           false,
                           QStringLiteral("[Only Music is Editable in this mode - 'M' "),
                           QStringLiteral("The last file recorded was not a Music file!"),
                           QStringLiteral("'Finished'"),
                           true,
                           platform::vbCritical};
  return k;
}

const EntryKind& linerKind() {
  static const EntryKind k{records::CatalogueKind::Liner,
                           QStringLiteral("Liner Record"),
                           QStringLiteral("L"),
                           QStringLiteral("Liner I.D.:"),
                           QStringLiteral("Existing Liners:"),
                           QStringLiteral("Title:"),
                           20,
                           0,
                           QStringLiteral("Announcer:"),
                           QStringLiteral("Type:"),
                           true,
                           false,
                           8,
                           true,
                           platform::vbInformation,
                           platform::vbInformation,
                           QStringLiteral("Zedra"),
                           true,
                           true,
                           true,
                           QStringLiteral("[Only Liners are Editable in this mode - 'L' "),
                           QStringLiteral("The last file recorded was not a Liner file!"),
                           QStringLiteral("'Save'"),
                           true,
                           platform::vbExclamation};
  return k;
}

void driveNotReadyBox(const QString& X, int number) {
  dialogs().MsgBox(QStringLiteral("Make sure the %1 Drive is ready, and try again.\n"
                                  "Otherwise, select a different recording drive.")
                       .arg(X),
                   platform::vbOKOnly + platform::vbCritical, QStringLiteral("An Error Has Occurred: Err = %1").arg(number));
}

QColor editModeColour() { return ui::rgb(255, 255, 0); }
QColor importModeColour() { return ui::rgb(204, 207, 252); }

const QString& refusedIdCharacters() {
  static const QString s = QStringLiteral("\" /\\:;#|'*?");
  return s;
}

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QDate today() { return platform::time::clock().now().date(); }

// The hints of a key typed into the empty id box.
QString idHint(records::CatalogueKind kind, QChar c) {
  switch (kind) {
    case records::CatalogueKind::Spot:
      if (c == u's' || c == u'S') return QStringLiteral("Did you know the S is inserted automatically for you?");
      break;
    case records::CatalogueKind::Music:
      if (c == u'm' || c == u'M') return QStringLiteral("Did you know the M is inserted automatically for you?");
      break;
    default:
      if (c == u'l' || c == u'L') return QStringLiteral("This item will be a Legal I.D.");
      if (c == u'm') return QStringLiteral("This item will be a Type 2 Liner (Magic call)");
      if (c == u'M') return QStringLiteral("This item will be a Type 2 Liner (magic call)");
      break;
  }
  return {};
}

// Layout, in twips.
constexpr int kRowStep = 390;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 1250;
constexpr int kBoxLeft = 1500;
constexpr int kBoxHeight = 300;
constexpr int kDatePart = 420;

}  // namespace

// ---------------------------------------------------------------------------------
// Design

EntryScreen::EntryScreen(const EntryKind& kind) : k_(kind) {}
EntryScreen::~EntryScreen() = default;

void EntryScreen::build() {
  setCaption(k_.caption);

  Text1.create(*this, 120, 120, 8130, 315);
  Text1.setFontName(QStringLiteral("MS Sans Serif"));
  Text1.setFontSize(8.25);
  Text1.setFontBold(true);
  Text1.setLocked(true);

  auto label = [this](ui::Label& l, const QString& caption, int top) {
    l.create(*this, caption, kLabelLeft, top + 30, kLabelWidth, 255);
  };
  auto terminal = [](ui::TextBox& b) {
    b.setFontName(QStringLiteral("Terminal"));
    b.setFontSize(9);
  };

  int top = 600;
  // Id row.
  label(Label1, k_.idLabel, top);
  Label12.create(*this, k_.prefix, kBoxLeft - 210, top + 30, 195, 255);
  Label12.setFontName(QStringLiteral("Terminal"));
  Label12.setFontBold(true);
  // Its own colour, so that it keeps it when the mode colours paint the window.
  Label12.setBackColor(ui::buttonFaceColor());
  Text2.create(*this, kBoxLeft, top, 1100, kBoxHeight);
  terminal(Text2);
  Text2.setToolTipText(QStringLiteral("Enter Filename - Do not include '%1'").arg(k_.prefix));
  top += kRowStep;

  // Drive row: the letter box lies under the drive list.
  label(Label2, QStringLiteral("Drive:"), top);
  Text10.create(*this, kBoxLeft, top, 450, kBoxHeight);
  terminal(Text10);
  Drive1.create(*this, kBoxLeft, top, 2300, kBoxHeight);
  top += kRowStep;

  // Length row.
  label(Label3, QStringLiteral("Length:"), top);
  Text4.create(*this, kBoxLeft, top, 1100, kBoxHeight);
  terminal(Text4);
  if (isMusic()) {
    // The audition's indicator of the file found; hidden until an audition shows it.
    Text6.create(*this, kBoxLeft + 1200, top, 1300, kBoxHeight);
    Text6.setVisible(false);
    Text6.setLocked(true);
  }
  top += kRowStep;

  buildFields(top);

  // The record list and the buttons on the right.
  Label10.create(*this, k_.listLabel, 4200, 630, 1900, 255);
  File1.create(*this, 4200, 900, 1900, 3000);
  const QStringList captions = {QStringLiteral("&New Recording"), QStringLiteral("&Audition"),
                                QStringLiteral("&Erase"),         QStringLiteral("Edit &Data"),
                                QStringLiteral("&Import File"),   QStringLiteral("Re-Record &Last"),
                                QStringLiteral("&Quit")};
  ui::CommandButton* left[] = {&Command1, &Command2, &Command3, &Command4, &Command5, &Command6, &Command7};
  for (int i = 0; i < 7; ++i) left[i]->create(*this, captions[i], 6300, 600 + i * 450, 1950, 375);

  if (k_.volumeShortcut) {
    OLE1.create(*this, 4200, 3960, 360, 330);
    OLE1.setPicture(QApplication::style()->standardIcon(QStyle::SP_MediaVolume).pixmap(20, 20));
    OLE1.setToolTipText(QStringLiteral("Volume Control"));
  }

  const int bottom = std::max(top, 4350) + 150;
  Command8.create(*this, QStringLiteral("&Restart"), 4200, bottom, 1900, 375);
  Command9.create(*this, QStringLiteral("&Record Now"), 6300, bottom, 1950, 375);
  setSize(8460, bottom + 375 + 600);

  Timer1.create(0, true);

  // Events.
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
  Command5.onClick = [this] { Command5_Click(); };
  Command6.onClick = [this] { Command6_Click(); };
  Command7.onClick = [this] { Command7_Click(); };
  Command8.onClick = [this] { Command8_Click(); };
  Command9.onClick = [this] { Command9_Click(); };
  if (k_.volumeShortcut) OLE1.onClick = [this] { OLE1_Click(); };
  Text2.onChange = [this] { Text2_Change(); };
  Text2.onKeyPress = [this](int& k) { Text2_KeyPress(k); };
  Text2.onLostFocus = [this] { Text2_LostFocus(); };
  Drive1.onChange = [this] { Drive1_Change(); };
  Drive1.onLostFocus = [this] { Drive1_LostFocus(); };
  File1.onClick = [this] { File1_Click(); };
  File1.onDblClick = [this] { listChosen(); };
  File1.onKeyPress = [this](int& k) { File1_KeyPress(k); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  wireRules();
}

// The kind's data rows, in the order the focus passes through them.
void EntryScreen::buildFields(int& top) {
  auto label = [this](ui::Label& l, const QString& caption, int y) {
    l.create(*this, caption, kLabelLeft, y + 30, kLabelWidth, 255);
  };
  auto box = [this](ui::TextBox& b, int left, int y, int width) {
    b.create(*this, left, y, width, kBoxHeight);
    b.setFontName(QStringLiteral("Terminal"));
    b.setFontSize(9);
  };
  int separator = 0;
  auto dateRow = [&](ui::TextBox& mm, ui::TextBox& dd, ui::TextBox& yy, int y) {
    const int step = kDatePart + 165;
    box(mm, kBoxLeft, y, kDatePart);
    Label11.add(separator).create(*this, QStringLiteral("-"), kBoxLeft + kDatePart + 30, y + 30, 120, 255);
    ++separator;
    box(dd, kBoxLeft + step, y, kDatePart);
    Label11.add(separator).create(*this, QStringLiteral("-"), kBoxLeft + step + kDatePart + 30, y + 30, 120, 255);
    ++separator;
    box(yy, kBoxLeft + 2 * step, y, kDatePart);
  };
  auto row = [&](ui::Label& l, const QString& caption, ui::TextBox& b, int width) {
    label(l, caption, top);
    box(b, kBoxLeft, top, width);
    top += kRowStep;
  };
  auto startRow = [&] {
    label(Label6, QStringLiteral("Start:"), top);
    dateRow(StartMM, StartDD, StartYY, top);
    top += kRowStep;
  };
  auto killRow = [&] {
    label(Label7, QStringLiteral("Kill:"), top);
    dateRow(KillMM, KillDD, KillYY, top);
    top += kRowStep;
  };

  switch (k_.kind) {
    case records::CatalogueKind::Spot:
      row(Label4, k_.text3Label, Text3, 2500);
      row(Label5, QStringLiteral("Title:"), Text5, 2500);
      startRow();
      killRow();
      row(Label8, k_.text8Label, Text8, 420);
      row(Label9, k_.text9Label, Text9, 420);
      break;
    case records::CatalogueKind::Music:
      row(Label4, k_.text3Label, Text3, 2500);
      row(Label5, QStringLiteral("Title:"), Text5, 2500);
      startRow();
      row(Label7, QStringLiteral("From Year:"), FromYear, 700);
      row(Label8, k_.text8Label, Text8, 420);
      break;
    default:
      row(Label4, k_.text3Label, Text3, 2500);
      row(Label8, k_.text8Label, Text8, 420);
      row(Label9, k_.text9Label, Text9, 420);
      startRow();
      killRow();
      break;
  }

  if (k_.lengthChoice) {
    Frame1.create(*this, QStringLiteral("Length:"), kLabelLeft, top, 3800, 930);
    // The frame and "Sec." keep their own colour when a mode paints the window.
    Frame1.setBackColor(ui::buttonFaceColor());
    Option1.create(Frame1, QStringLiteral("30"), 150, 300, 650, 255);
    Text6.create(Frame1, 2250, 270, 700, kBoxHeight);
    Option2.create(Frame1, QStringLiteral("60"), 850, 300, 650, 255);
    Option3.create(Frame1, QStringLiteral("90"), 1550, 300, 650, 255);
    Check1.create(Frame1, QStringLiteral("UserStop"), 150, 600, 1500, 255);
    Label14.create(Frame1, QStringLiteral("Sec."), 3000, 300, 500, 255);
    Label14.setBackColor(ui::buttonFaceColor());
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Option1, &Option2, &Option3, &Text6, &Check1})
      c->setEnabled(false);
    // Seconds beyond five digits would pass the recorder's time limit.
    Text6.setMaxLength(5);
    top += 930 + 60;
  }
}

void EntryScreen::wireRules() {
  // The quote guard of the free-text and code boxes.
  for (ui::TextBox* b : {&Text3, &Text5, &Text8, &Text9}) {
    if (!b->isCreated()) continue;
    b->onKeyPress = [this, b](int& k) { quoteKey(*b, k); };
    b->onChange = [b] { quoteRule(*b); };
  }
  StartMM.onKeyPress = [this](int& k) { StartMM_KeyPress(k); };
  StartYY.onKeyPress = [this](int& k) { StartYY_KeyPress(k); };
  StartMM.onLostFocus = [this] { StartMM_LostFocus(); };
  StartDD.onLostFocus = [this] { StartDD_LostFocus(); };
  StartYY.onLostFocus = [this] { StartYY_LostFocus(); };
  if (hasKillDate()) {
    KillMM.onLostFocus = [this] { KillMM_LostFocus(); };
    KillDD.onLostFocus = [this] { KillDD_LostFocus(); };
    KillYY.onLostFocus = [this] { KillYY_LostFocus(); };
  }
  // Every date part holds digits only at its ends; the day box too, so that no
  // text or quote reaches StartDate through it.
  for (ui::TextBox* b : dateBoxes()) {
    b->onChange = [b] {
      quoteRule(*b);
      digitRule(*b);
    };
  }
  if (k_.lengthChoice) {
    Option1.onClick = [this] { Option1_Click(); };
    Option2.onClick = [this] { Option2_Click(); };
    Option3.onClick = [this] { Option3_Click(); };
    Check1.onClick = [this] { Check1_Click(); };
    Text6.onChange = [this] { Text6_Change(); };
  }
}

QList<ui::TextBox*> EntryScreen::dateBoxes() {
  QList<ui::TextBox*> boxes{&StartMM, &StartDD, &StartYY};
  if (hasKillDate())
    boxes << &KillMM << &KillDD << &KillYY;
  else
    boxes << &FromYear;
  return boxes;
}

// Text3, the music screen's Text5, Text8, Text9 and the date boxes: what "&New Recording"
// opens and "&Record Now" closes. The spot screen's title box is left as it stands.
QList<ui::TextBox*> EntryScreen::dataBoxes() {
  QList<ui::TextBox*> boxes{&Text3};
  if (isMusic()) boxes << &Text5;
  boxes << &Text8;
  if (hasText9()) boxes << &Text9;
  return boxes + dateBoxes();
}

QList<ui::Label*> EntryScreen::colouredLabels() {
  QList<ui::Label*> labels{&Label1, &Label2, &Label3, &Label4};
  if (hasText5()) labels << &Label5;
  labels << &Label6 << &Label7 << &Label8;
  if (hasText9()) labels << &Label9;
  labels << &Label10;
  Label11.forEach([&](int, ui::Label& l) { labels << &l; });
  return labels;
}

void EntryScreen::setModeColour(const QColor& colour) {
  setBackColor(colour);
  for (ui::Label* l : colouredLabels()) l->setBackColor(colour);
}

// ---------------------------------------------------------------------------------
// Load, idle set-up, close

void EntryScreen::Form_Load() {
  // Only a window closed with its close box comes back with a mode still set; every
  // other way out clears the flags.
  staleModes_ = AuditionMode != 0 || EditMode != 0 || ImportMode != 0;
  IdleSetUp();
}

void EntryScreen::dropStaleModes() {
  if (!staleModes_) return;
  staleModes_ = false;
  AuditionMode = 0;
  EditMode = 0;
  ImportMode = 0;
}

void EntryScreen::IdleSetUp() {
  setCommandsEnabled(true);

  for (ui::TextBox* b : dataBoxes()) b->setEnabled(false);
  Text2.setEnabled(false);
  Text4.setEnabled(false);
  Text10.setEnabled(false);
  Drive1.setEnabled(false);

  File1.setEnabled(true);
  Label10.setVisible(true);
  Drive1.setVisible(false);

  Text1.setText(QString());
  setIdText(QString());
  Text3.setText(QString());
  Text4.setText(QString());
  if (isMusic()) Text5.setText(QString());

  const QDate d = today();
  StartMM.setText(twoDigits(d.month()));
  StartDD.setText(twoDigits(d.day()));
  StartYY.setText(twoDigits(d.year() % 100));
  if (hasKillDate()) {
    KillMM.setText(QString());
    KillDD.setText(QString());
    KillYY.setText(QString());
  } else {
    FromYear.setText(QString());
  }

  try {
    // The first-use set-up makes the catalogue folder; make it here when it is gone.
    if (!fs::dirExists(paths::DataDir())) fs::MkDir(paths::DataDir());
    fs::ChDir(paths::DataDir());
    File1.setPath(QStringLiteral("c:\\zddata"));
    File1.setPattern(records::listPattern(k_.kind));
    File1.Refresh();
  } catch (const FileError& e) {
    dialogs().MsgBox(QStringLiteral("The catalogue folder C:\\ZDDATA cannot be used (%1, Err = %2).\n"
                                    "The list of existing recordings stays empty.")
                         .arg(fs::errorText(e.number()))
                         .arg(e.number()),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("The C:\\ZDDATA Folder Can't Be Found"));
  }

  Text2.setMaxLength(5);
  Text3.setMaxLength(k_.text3Max);
  if (hasText5()) Text5.setMaxLength(k_.text5Max);
  for (ui::TextBox* b : dateBoxes()) b->setMaxLength(2);
  if (!hasKillDate()) FromYear.setMaxLength(4);
  Text8.setMaxLength(1);
  if (hasText9()) Text9.setMaxLength(1);

  Text1.setText(QStringLiteral("Make your selection.  To re-record existing, choose from the list."));
}

void EntryScreen::Form_Unload(int& /*Cancel*/) { MMControl1.setCommand(QStringLiteral("Close")); }

void EntryScreen::setCommandsEnabled(bool oneToSeven) {
  for (ui::CommandButton* b : {&Command1, &Command2, &Command3, &Command4, &Command5, &Command6, &Command7})
    b->setEnabled(oneToSeven);
  Command8.setEnabled(!oneToSeven);
  Command9.setEnabled(!oneToSeven);
}

void EntryScreen::enableLengthChoice(bool on) {
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Option1, &Option2, &Option3, &Check1, &Text6})
    c->setEnabled(on);
}

void EntryScreen::clearFlags() {
  ReRecordLast = 0;
  NewRecordingMode = 0;
  AuditionMode = 0;
  EditMode = 0;
  ImportMode = 0;
  NewDataFile = 0;
}

void EntryScreen::stopAudition() {
  Text1.setText(QStringLiteral("Stopping"));
  MMControl1.setCommand(QStringLiteral("stop"));
  MMControl1.setCommand(QStringLiteral("close"));
  AuditionMode = 0;
}

// ---------------------------------------------------------------------------------
// "&New Recording", "&Quit", "&Restart", "&Erase"

void EntryScreen::Command1_Click() {
  NewRecordingMode = 1;
  if (isLiner()) Text1.setText(QStringLiteral("Special Liner Designations: LL = Legal I.D. :  LM = Liner Type 2"));
  setIdText(QString());

  setCommandsEnabled(false);
  File1.setEnabled(false);

  Text2.setEnabled(true);
  Text4.setText(records::NewLengthText());
  for (ui::TextBox* b : dataBoxes()) b->setEnabled(true);
  Drive1.setVisible(true);
  Drive1.setEnabled(true);
  Label12.setVisible(true);

  if (k_.lengthChoice && AuditionMode == 0 && EditMode == 0 && ImportMode == 0) {
    enableLengthChoice(true);
    if (RequestedLength.isEmpty()) Check1.setValue(1);
  }
  dropStaleModes();
  Text2.SetFocus();
}

void EntryScreen::Command7_Click() {
  clearFlags();
  unload();
}

void EntryScreen::Command8_Click() {
  if (AuditionMode != 0) stopAudition();
  if (isMusic()) Text6.setVisible(false);
  clearFlags();
  // No file stays open between handlers, so there is nothing else to close.
  unload();
  load();
  show();
}

void EntryScreen::Command3_Click() { forms::get<EraseUtility>().show(); }

void EntryScreen::OLE1_Click() {
  platform::launch::Shell(platform::launch::programs::VolumeControl(), {}, platform::launch::vbNormalFocus);
}

// ---------------------------------------------------------------------------------
// The id box

void EntryScreen::setIdText(const QString& text) {
  settingId_ = true;
  Text2.setText(text);
  settingId_ = false;
}

void EntryScreen::Text2_Change() {
  const QString t = Text2.Text();
  if (t.isEmpty()) return;
  const QString& refused = refusedIdCharacters();
  bool refuse = t.size() == 1 && refused.contains(t[0]);
  // What the operator types or pastes never keeps a refused character; an id the screen
  // itself shows (a record of another subsystem may hold a blank) is left alone.
  if (!settingId_) {
    for (QChar c : t) refuse = refuse || refused.contains(c);
  }
  if (refuse) setIdText(QString());
}

void EntryScreen::Text2_KeyPress(int& KeyAscii) {
  const QChar c(KeyAscii);
  if (k_.statusOnEveryKey)
    Text1.setText(QStringLiteral("Press TAB or click another field to edit next item when ready."));
  if (Text2.Text().isEmpty()) {
    const QString hint = idHint(k_.kind, c);
    if (!hint.isEmpty()) Text1.setText(hint);
  }
  if (KeyAscii > 0 && refusedIdCharacters().contains(c)) {
    // A wildcard is refused on its own and the id typed so far stays; the other
    // characters empty the box, as they always have.
    if (c == u'*' || c == u'?')
      KeyAscii = 0;
    else
      setIdText(QString());
    dialogs().MsgBox(QStringLiteral("The Character you entered (") + c +
                         QStringLiteral(") cannot\nbe used in filenames.  Try entering a \n"
                                        "different file name using 0-9, A-Z."),
                     platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Invalid Character "));
  }
}

void EntryScreen::Text2_LostFocus() {
  // A disabled box cannot be left; the lookup itself locks the box it runs for.
  if (inLookup_ || !Text2.Enabled()) return;
  // An id already found free is looked up again only once it is changed: the same id
  // found taken now was made by another window meanwhile, and loading that record would
  // drop what the operator has typed. The write makes sure of it (writeRecordChecked).
  if (freeIdAsTyped()) return;
  IdLookup();
}

void EntryScreen::IdLookup() {
  if (inLookup_) return;
  inLookup_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{inLookup_};

  const QString typed = Text2.Text();
  if (EditMode == 0 && typed.isEmpty()) {
    const int answer = dialogs().MsgBox(QStringLiteral("You can't go on until entering at least\n"
                                                       "    one digit for a file name.   Press\n"
                                                       "OK to continue, or CANCEL to restart."),
                                        platform::vbOKCancel + k_.enterNameIcon, QStringLiteral("Enter A File Name "));
    if (answer == platform::vbOK) {
      Text2.SetFocus();
      return;
    }
    switch (k_.kind) {
      case records::CatalogueKind::Spot:
        ReRecordLast = 0;
        NewRecordingMode = 0;
        AuditionMode = 0;
        EditMode = 0;
        ImportMode = 0;
        unload();
        load();
        show();
        break;
      case records::CatalogueKind::Music:
        Command8_Click();
        break;
      default:
        IdleSetUp();
        break;
    }
    return;
  }

  // The id as its record file names it.
  const QString fileId = EditMode != 0 ? typed : k_.prefix + typed;
  // The screens that keep loaded values show them for fields the file lacks.
  records::CatalogueRecord record = heldFields();
  bool found = true;
  try {
    // An id that cannot name one file is refused by the read as a bad file name.
    readShownRecord(fileId, record);
  } catch (const FileError& e) {
    // A missing or unnamable file is a new id; any other failure goes on with what was read.
    found = e.number() != fs::FileNotFound && e.number() != fs::BadFileName && e.number() != fs::PathNotFound;
  }

  if (!found) {
    NewDataFile = 1;
    freeIdTyped_ = typed;
    if (EditMode != 0) {
      dialogs().MsgBox(QStringLiteral("Check to make sure the file exists, then try again."),
                       platform::vbOKOnly + platform::vbExclamation, typed + QStringLiteral(".dat Was Not Found"));
      askEditIdAgain();
    }
    return;
  }

  NewDataFile = 0;
  // Keep what the kind keeps: the spot fields 4 to 10, the music fields 1 and 4 to 8.
  if (isSpot()) {
    for (int n = 4; n <= 10; ++n) LoadedFields.setField(n, record.field(n));
    RequestedLength = record.field(records::SpotField::RequestedLength);
  } else if (isMusic()) {
    LoadedFields.setField(1, record.field(1));
    for (int n = 4; n <= 8; ++n) LoadedFields.setField(n, record.field(n));
  }
  AudioDrive = record.AudioDrive();

  showLoadedRecord(record, EditMode != 0 ? typed : k_.prefix + typed);

  if (k_.lengthChoice && AuditionMode == 0 && EditMode == 0 && ImportMode == 0) {
    enableLengthChoice(true);
    showRequestedLength(RequestedLength);
  }

  // Measure the audio. The path is formed as the players form it; a file the player
  // cannot open leaves the stored length in place rather than a 0 that "&Save" would keep.
  QString path = records::audioPath(AudioDrive, Text2.Text(), QStringLiteral(".wav"));
  if (isMusic()) {
    // The .wav, else the .mp3, else the name without an extension.
    path = records::findAudioFile(AudioDrive, Text2.Text(), records::AudioLookup::WavThenMp3);
    if (path.isEmpty()) path = records::audioPath(AudioDrive, Text2.Text(), QString());
  }
  MMControl1.setFileName(path);
  MMControl1.setCommand(QStringLiteral("Open"));
  Text1.setText(path);
  if (MMControl1.Error() == platform::audio::MediaPlayer::ErrorNone)
    Text4.setText(records::CStr(static_cast<double>(MMControl1.ExactLength()) / 1000.0));
  MMControl1.setCommand(QStringLiteral("Close"));

  if (ImportMode != 0) {
    const int answer = dialogs().MsgBox(QStringLiteral("This is not a new data file.  Do you\n"
                                                       "want to edit the data before going to\n"
                                                       "the import utility?"),
                                        platform::vbYesNo + platform::vbQuestion,
                                        QStringLiteral("(Import) File Already Exists"));
    if (answer == platform::vbYes) {
      Text3.SetFocus();
      return;
    }
    records::writeImportRequest(records::ImportRequest::forRecord(Text2.Text(), record.AudioDrive()));
    ReRecordLast = 0;
    NewRecordingMode = 0;
    AuditionMode = 0;
    EditMode = 0;
    ImportMode = 0;
    auto& importer = forms::get<ImportWin>();
    importer.load();
    importer.show();
    unload();
  }
}

void EntryScreen::showLoadedRecord(const records::CatalogueRecord& record, const QString& idText) {
  const QString drive = record.AudioDrive();
  if (!drive.isEmpty()) {
    Label10.setVisible(false);
    Drive1.setVisible(false);
  }
  Text2.setMaxLength(6);
  Text2.setEnabled(false);
  setIdText(idText);
  if (!drive.isEmpty()) {
    Text10.setEnabled(false);
    Text10.setText(drive);
  }

  for (ui::TextBox* b : dataBoxes()) b->setEnabled(true);
  if (hasText5()) Text5.setEnabled(true);
  Text4.setEnabled(false);
  Text4.setText(record.LengthSeconds());
  Label12.setVisible(false);
  setCommandsEnabled(false);
  File1.setEnabled(false);
  fillFieldBoxes(record);
}

void EntryScreen::fillFieldBoxes(const records::CatalogueRecord& record) {
  switch (k_.kind) {
    case records::CatalogueKind::Spot:
      Text3.setText(record.field(records::SpotField::Account));
      Text5.setText(record.field(records::SpotField::Title));
      showDateBoxes(record.field(records::SpotField::StartDate), StartMM, StartDD, StartYY);
      showDateBoxes(record.field(records::SpotField::KillDate), KillMM, KillDD, KillYY);
      Text8.setText(record.field(records::SpotField::ProductCode));
      Text9.setText(record.field(records::SpotField::AnnouncerCode));
      break;
    case records::CatalogueKind::Music:
      Text3.setText(record.field(records::MusicField::Artist));
      Text5.setText(record.field(records::MusicField::Title));
      Text8.setText(record.field(records::MusicField::Rotation));
      showDateBoxes(record.field(records::MusicField::StartDate), StartMM, StartDD, StartYY);
      FromYear.setText(record.field(records::MusicField::FromYear));
      break;
    default:
      Text3.setText(record.field(records::LinerField::Title));
      Text8.setText(record.field(records::LinerField::AnnouncerCode));
      Text9.setText(record.field(records::LinerField::LinerType));
      showDateBoxes(record.field(records::LinerField::StartDate), StartMM, StartDD, StartYY);
      showDateBoxes(record.field(records::LinerField::KillDate), KillMM, KillDD, KillYY);
      break;
  }
}

// "MM-DD-YY" over three boxes: characters 1-2, 4-5 and the last two.
void EntryScreen::showDateBoxes(const QString& date, ui::TextBox& mm, ui::TextBox& dd, ui::TextBox& yy) {
  if (date.isEmpty()) {
    mm.setText(QString());
    dd.setText(QString());
    yy.setText(QString());
    return;
  }
  mm.setText(date.left(2));
  dd.setText(date.mid(3, 2));
  yy.setText(date.right(2));
}

// ---------------------------------------------------------------------------------
// Field rules

void EntryScreen::quoteRule(ui::TextBox& box) { ui::removeQuotes(box); }

void EntryScreen::quoteKey(ui::TextBox& /*box*/, int& KeyAscii) { ui::refuseQuoteKey(KeyAscii); }

void EntryScreen::digitRule(ui::TextBox& box) {
  QString t = box.Text();
  if (!t.isEmpty() && !isDigit(t.front())) box.setText(QString());
  t = box.Text();
  if (!t.isEmpty() && !isDigit(t.back())) box.setText(QString());
}

void EntryScreen::digitKeyRule(ui::TextBox& box, int KeyAscii) {
  if (!isDigit(QChar(KeyAscii))) box.setText(QString());
}

void EntryScreen::StartMM_KeyPress(int& KeyAscii) { digitKeyRule(StartMM, KeyAscii); }
void EntryScreen::StartYY_KeyPress(int& KeyAscii) { digitKeyRule(StartYY, KeyAscii); }

void EntryScreen::monthCheck(ui::TextBox& mm, bool complete) {
  if (complete && mm.Text().isEmpty()) mm.setText(twoDigits(today().month()));
  if (records::Val(mm.Text()) > 12) {
    mm.setText(QString());
    mm.SetFocus();
  }
}

void EntryScreen::dayCheck(ui::TextBox& mm, ui::TextBox& dd, bool complete) {
  if (complete && dd.Text().isEmpty()) dd.setText(twoDigits(today().day()));
  // Each step reads the box as the steps before left it; the month is compared as text,
  // and there is no leap-year rule: the 29th of February passes in every year.
  auto day = [&dd] { return records::Val(dd.Text()); };
  auto refuse = [&dd] {
    dd.setText(QString());
    dd.SetFocus();
  };
  if (day() > 31) refuse();
  const QString month = mm.Text();
  for (const char* m : {"09", "04", "06", "11"})
    if (month == QLatin1String(m) && day() >= 31) refuse();
  if (month == QLatin1String("02") && day() >= 30) refuse();
}

void EntryScreen::yearCompletion(ui::TextBox& yy, bool complete) {
  if (complete && yy.Text().isEmpty()) yy.setText(twoDigits(today().year() % 100));
}

void EntryScreen::StartMM_LostFocus() { monthCheck(StartMM, true); }
void EntryScreen::StartDD_LostFocus() { dayCheck(StartMM, StartDD, true); }
void EntryScreen::StartYY_LostFocus() { yearCompletion(StartYY, true); }

// The kill date gets the start date's checks, so that the players never read a date they
// cannot understand as none (the spot would never expire). Its parts are completed from
// today only once one of them is filled: three empty boxes still mean no kill date.
bool EntryScreen::killDateEntered() {
  return !KillMM.Text().isEmpty() || !KillDD.Text().isEmpty() || !KillYY.Text().isEmpty();
}
void EntryScreen::KillMM_LostFocus() { monthCheck(KillMM, killDateEntered()); }
void EntryScreen::KillDD_LostFocus() { dayCheck(KillMM, KillDD, killDateEntered()); }
void EntryScreen::KillYY_LostFocus() { yearCompletion(KillYY, killDateEntered()); }

QString EntryScreen::startDate() {
  return StartMM.Text() + u'-' + StartDD.Text() + u'-' + StartYY.Text();
}

QString EntryScreen::killDate() {
  const QString d = KillMM.Text() + u'-' + KillDD.Text() + u'-' + KillYY.Text();
  return d == QLatin1String("--") ? QString() : d;
}

// ---------------------------------------------------------------------------------
// The spot's requested length: three choices that exclude one another without one
// undoing another. A control changed by another choice's action runs no action itself.

void EntryScreen::lengthAction(const std::function<void()>& action) {
  const bool was = inLengthAction_;
  inLengthAction_ = true;
  action();
  inLengthAction_ = was;
}

void EntryScreen::Check1_Click() {
  if (inLengthAction_) return;
  lengthAction([this] {
    Option1.setValue(false);
    Option2.setValue(false);
    Option3.setValue(false);
    Text6.setText(QString());
  });
  RequestedLength.clear();
}

void EntryScreen::chooseLength(const QString& value) {
  lengthAction([this] {
    Check1.setValue(0);
    Text6.setText(QString());
  });
  RequestedLength = value;
}

void EntryScreen::Option1_Click() {
  if (!inLengthAction_) chooseLength(QStringLiteral("30"));
}
void EntryScreen::Option2_Click() {
  if (!inLengthAction_) chooseLength(QStringLiteral("60"));
}
void EntryScreen::Option3_Click() {
  if (!inLengthAction_) chooseLength(QStringLiteral("90"));
}

void EntryScreen::Text6_Change() {
  if (inLengthAction_) return;
  lengthAction([this] {
    quoteRule(Text6);
    digitRule(Text6);
  });
  if (!Text6.Text().isEmpty()) {
    lengthAction([this] {
      Option1.setValue(false);
      Option2.setValue(false);
      Option3.setValue(false);
      Check1.setValue(0);
    });
  }
  RequestedLength = Text6.Text();
}

void EntryScreen::showRequestedLength(const QString& value) {
  RequestedLength = value;
  if (value == QLatin1String("30") || value == QLatin1String("60") || value == QLatin1String("90")) {
    ui::OptionButton& option = value == QLatin1String("30")   ? Option1
                               : value == QLatin1String("60") ? Option2
                                                              : Option3;
    lengthAction([&option] { option.setValue(true); });
    chooseLength(value);
  } else if (value.isEmpty()) {
    lengthAction([this] { Check1.setValue(1); });
    Check1_Click();
  } else {
    // Into the seconds box; the other controls are cleared even when its digit rule
    // then empties it, so that nothing shows a choice the record does not hold.
    lengthAction([this, &value] {
      Option1.setValue(false);
      Option2.setValue(false);
      Option3.setValue(false);
      Check1.setValue(0);
      Text6.setText(value);
    });
    Text6_Change();
  }
}

// ---------------------------------------------------------------------------------
// "&Record Now", "&Save", "I&mport Now", "&Done"

QStringList EntryScreen::composeValues() {
  QString id = NewDataFile != 0 ? k_.prefix + Text2.Text() : Text2.Text();
  // A record without its kind letter would never be listed, looked up or counted: an id
  // that reached here without one is a new id of this screen.
  if (!hasKindLetter(id)) id = k_.prefix + id;
  if (AudioDrive.isEmpty()) AudioDrive = fs::CurDir().left(1);

  QStringList v{Text4.Text(), id, AudioDrive, Text3.Text()};
  switch (k_.kind) {
    case records::CatalogueKind::Spot: {
      const QString requested = RequestedLength.isEmpty() ? Text6.Text() : RequestedLength;
      v << Text5.Text() << startDate() << killDate() << Text8.Text() << Text9.Text() << requested;
      break;
    }
    case records::CatalogueKind::Music:
      v << Text5.Text() << Text8.Text() << startDate() << FromYear.Text();
      break;
    default:
      v << Text8.Text() << Text9.Text() << startDate() << killDate();
      break;
  }
  return v;
}

bool EntryScreen::hasKindLetter(const QString& id) const {
  const records::CatalogueKind kind = records::kindOf(id);
  return isLiner() ? records::isLinerFamily(kind) : kind == k_.kind;
}

bool EntryScreen::leaveIdBoxFirst() {
  // An id box still open holds an id that the lookup may not have seen as it stands: an
  // access key clicks without moving the focus, and a window that did not get the focus
  // back after a message box sees no focus change at all. The lookup runs now, so that
  // the id written is always the one it made (with the kind letter of a new id).
  if (!Text2.isCreated() || !Text2.Enabled()) return true;
  // A new id looked up as it stands is made sure of by the write itself.
  if (freeIdAsTyped()) return true;
  IdLookup();
  if (!isLoaded() || Text2.Text().isEmpty()) return false;  // handed over, or no id yet
  // An existing id in import mode has just asked whether to edit the data first.
  return !(ImportMode != 0 && !Text2.Enabled());
}

void EntryScreen::Command9_Click() {
  // An access key clicks the button without moving the focus: the id box is left first,
  // as a click leaves it, so that its id is looked up before it is written.
  if (!leaveIdBoxFirst()) return;
  const bool recording =
      !(AuditionMode != 0 && Command9.Caption() == QLatin1String("&Done")) && ImportMode == 0 && EditMode == 0;
  // A take goes only to the drive the record names: the drive and its audio folder must
  // be there before the record is written.
  if (recording && !recordDriveReady()) return;
  // What the boxes were, for a write that fails on a full or read-only folder.
  QList<bool> enabledBefore{Text2.Enabled(), Drive1.Enabled(), Text4.Enabled()};
  for (ui::TextBox* b : dataBoxes()) enabledBefore << b->Enabled();
  Text2.setEnabled(false);
  Drive1.setEnabled(false);
  Text4.setEnabled(false);
  for (ui::TextBox* b : dataBoxes()) b->setEnabled(false);

  // Only a running audition shows "&Done"; audition mode kept by a window closed with its
  // close box must not drop the item entered since the reload.
  if (AuditionMode != 0 && Command9.Caption() == QLatin1String("&Done")) {
    stopAudition();
    clearFlags();
    unload();
    return;
  }

  bool inOldAudioStep = false;
  QStringList composed;
  std::optional<QStringList> written;  // the record as written, once it is
  try {
    QStringList values = composeValues();
    composed = values;
    Text1.setText(QStringLiteral("Writing to Disk..."));
    if (!writeRecordChecked(values)) return;
    written = values;
    const QString id = values[1];
    const records::CatalogueRecord record{values};
    records::writeRecorderHandOff(record);

    if (ImportMode != 0) {
      records::writeImportRequest(records::ImportRequest::forRecord(id, values[2]));
      clearFlags();
      auto& importer = forms::get<ImportWin>();
      importer.load();
      importer.show();
      unload();
      return;
    }
    if (EditMode != 0) {
      clearFlags();
      unload();
      return;
    }

    records::writeLastRecordedId(id);
    inOldAudioStep = true;
    checkOldAudio(id, values[2]);
    inOldAudioStep = false;
    if (k_.callingRecorder) Text1.setText(QStringLiteral("Calling Zedra Recorder"));
    clearFlags();
    openRecorder();
    unload();
  } catch (const FileError& e) {
    if (!inOldAudioStep && (e.number() == fs::DiskFull || e.number() == fs::PermissionDenied)) {
      keepWhatWasTyped(e, composed, written, enabledBefore);
      return;
    }
    handleActionError(e.number(), inOldAudioStep);
  }
}

void EntryScreen::keepWhatWasTyped(const FileError& e, const QStringList& composed,
                                   const std::optional<QStringList>& written, const QList<bool>& enabledBefore) {
  const QString path = cattools::failedWinPath(e);
  const QString folder = path.isEmpty() ? paths::DataDir() : path.left(path.lastIndexOf(QLatin1Char('\\')));
  QString text = cattools::cannotBeWrittenText(folder, e.number());
  Text1.setText(text);
  QList<ui::TextBox*> boxes{&Text2, nullptr, &Text4};
  boxes << dataBoxes();
  for (int i = 0; i < boxes.size() && i < enabledBefore.size(); ++i) {
    if (boxes[i]) boxes[i]->setEnabled(enabledBefore[i]);
    else Drive1.setEnabled(enabledBefore[i]);
  }
  if (written) {
    // The record is there now: the screen stands as if it had been loaded from it, so that the
    // action pressed again writes it in place (never as a new id taken meanwhile).
    const QStringList& values = *written;
    NewDataFile = 0;
    freeIdTyped_.clear();
    Text2.setMaxLength(6);
    Text2.setEnabled(false);
    Drive1.setEnabled(false);
    setIdText(values[1]);
    Label12.setVisible(false);
    AudioDrive = values[2];
    Text4.setText(values[0]);
    // Fields another window's write was merged into show what was written.
    if (values != composed) fillFieldBoxes(records::CatalogueRecord{values});
    shown_.id = values[1];
    shown_.bytes = records::TextWriter()
                       .values(records::catalogueValues(records::CatalogueRecord{values},
                                                        records::RecordForm::EntryScreen))
                       .bytes();
    shown_.drive = values[2];
    shown_.audio = audioVersion(shown_.drive, shown_.id);
    const QString next = ImportMode != 0 ? QStringLiteral("the importer was not opened")
                         : EditMode != 0 ? QStringLiteral("its hand-over copy was not written")
                                         : QStringLiteral("the recorder was not opened");
    text += QStringLiteral("\n") + values[1] + QStringLiteral(" was saved, but ") + next + QStringLiteral(".");
  } else {
    text += QStringLiteral("\nNothing was saved.");
  }
  text += QStringLiteral("  What you entered is kept: press '") + Command9.Caption().remove(QLatin1Char('&')) +
          QStringLiteral("' again once that is put right.");
  dialogs().MsgBox(text, platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Not Saved"));
}

// The old audio stays until the recorder saves a new take over it (a cancelled or
// crashed take then loses nothing); this step only looks for it, as the kind does: the
// music screen's .wav, else its .mp3, the liner screen's .WAV. A spot is not looked for.
void EntryScreen::checkOldAudio(const QString& recordId, const QString& drive) {
  if (isSpot()) return;
  auto present = [&](const QString& extension) {
    try {
      fs::FileLen(records::audioFileName(drive, recordId, extension));
      return true;
    } catch (const FileError& e) {
      if (e.number() == fs::FileNotFound) return false;
      throw;
    }
  };
  if (isMusic()) {
    if (!present(QStringLiteral(".wav")) && !present(QStringLiteral(".mp3")))
      Text1.setText(QStringLiteral("The .WAV/.MP3 file does not exist"));
  } else if (!present(QStringLiteral(".WAV"))) {
    Text1.setText(QStringLiteral("The .WAV file does not exist"));
  }
}

void EntryScreen::closeScreen() {
  clearFlags();
  unload();
}

void EntryScreen::handleActionError(int number, bool inOldAudioStep) {
  if (number == fs::PathNotFound) {
    // Named after the catalogue folder whatever path was missing. The screen closes;
    // the program goes on, since a player may be on air.
    dialogs().MsgBox(QStringLiteral("Some problem has occured.  Try re-booting the system or re-installing\n"
                                    "your %1 Software.  The ZDDATA directory stores all DATA files.")
                         .arg(k_.softwareName),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("The C:\\ZDDATA Folder Can't Be Found"));
  } else if (number == fs::FileAlreadyOpen) {
    if (k_.fileOpenMessage)
      dialogs().MsgBox(QStringLiteral("The data file did not close properly or is corrupted.  You must reboot \n"
                                      "the P.C. to gain access to this file. \n"
                                      "If that does not correct the problem, delete the file."),
                       platform::vbOKOnly + platform::vbCritical, QStringLiteral("File Already Open"));
  } else if (number != 5 && !inOldAudioStep) {
    dialogs().MsgBox(QStringLiteral("Some problem has occured.  Try re-booting the system\n"
                                    "or re-installing your %1 Software.")
                         .arg(k_.softwareName),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Abnormal Error # %1").arg(number));
  }
  closeScreen();
}

// ---------------------------------------------------------------------------------
// Audio drive

void EntryScreen::Drive1_Change() { driveCheck(platform::vbExclamation); }
void EntryScreen::Drive1_LostFocus() { driveCheck(k_.driveLeaveIcon); }

void EntryScreen::driveCheck(int missingIcon) {
  // The boxes below move no focus; a check never runs inside another.
  if (inDriveCheck_) return;
  const QString entry = Drive1.Drive();
  if (entry.isEmpty()) return;
  inDriveCheck_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{inDriveCheck_};

  const QChar letter = entry[0].toLower();
  Text1.setText(QString(letter) + QStringLiteral(":\\zdwave"));
  if (testAudioFolder(letter, missingIcon)) AudioDrive = QString(letter.toUpper());
}

bool EntryScreen::recordDriveReady() {
  const QString drive = AudioDrive.isEmpty() ? fs::CurDir().left(1) : AudioDrive;
  const QChar letter = drive.isEmpty() ? QChar(u'?') : drive[0].toLower();
  if (testAudioFolder(letter, k_.driveLeaveIcon)) return true;
  // A folder the operator has just had made is there now.
  if (fs::dirExists(QString(letter) + QStringLiteral(":\\zdwave"))) return true;
  // The drive list may still show a drive that is gone.
  if (Drive1.Visible()) Drive1.Refresh();
  Text1.setText(QStringLiteral("Nothing was written: the audio folder %1:\\ZDWAVE is not there.")
                    .arg(letter.toUpper()));
  return false;
}

bool EntryScreen::testAudioFolder(QChar letter, int missingIcon) {
  const QString X(letter.toUpper());
  const QString path = QString(letter) + QStringLiteral(":\\zdwave");
  try {
    fs::ChDir(path);
    return true;
  } catch (const FileError& e) {
    if (e.number() != fs::PathNotFound) {
      driveNotReadyBox(X, e.number());
      return false;
    }
  }

  const int create = dialogs().MsgBox(
      QStringLiteral("You can select a different drive, or create the folder to hold recordings.\n\n"
                     "Do you want to try to create the ZDWAVE folder on drive %1 now?")
          .arg(X),
      platform::vbYesNo + missingIcon, QStringLiteral("The ZDWAVE Folder Doesn't Exist on Drive ") + X);
  if (create != platform::vbYes) {
    Drive1.SetFocus();
    return false;
  }
  const int go = dialogs().MsgBox(
      QStringLiteral("We will now try to create the ZDWAVE directory on Drive %1.  An error will\n"
                     "occur if you are trying to write to a 'read-only' device such as a CD ROM.")
          .arg(X),
      platform::vbOKCancel + platform::vbInformation, QStringLiteral("About to Attempt ZDWAVE Folder Creation"));
  if (go != platform::vbOK) {
    Drive1.SetFocus();
    return false;
  }
  try {
    fs::MkDir(path);
  } catch (const FileError& e) {
    dialogs().MsgBox(QStringLiteral("The ZDWAVE folder could not be created on drive %1 (%2).\n"
                                    "Select a different recording drive.")
                         .arg(X, fs::errorText(e.number())),
                     platform::vbOKOnly + platform::vbCritical,
                     QStringLiteral("An Error Has Occurred: Err = %1").arg(e.number()));
    Drive1.SetFocus();
  }
  // Made now: the drive is taken at the next check that finds the folder.
  return false;
}

}  // namespace catalogue
