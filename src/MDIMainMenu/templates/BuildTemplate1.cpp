#include "MDIMainMenu/templates/BuildTemplate1.h"

#include <QWidget>

#include "platform/fs/Fs.h"
#include "platform/ui/Colors.h"
#include "records/Catalogue.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace fs = platform::fs;
namespace paths = records::paths;
using platform::dialogs;
using namespace templates;

namespace {
const QString kTerminal = QStringLiteral("Terminal");
QString banner() { return QStringLiteral("Zedra 4 Template Editor"); }
}  // namespace

BuildTemplate1::BuildTemplate1() : ui::Form(ui::FormKind::Normal) {}

void BuildTemplate1::build() {
  setCaption("Playback Select");
  setSize(12150, 8550);

  Label2.create(*this, "Zedra", 120, 60, 6900, 375);
  Label2.setFontBold(true);
  Label3.create(*this, "Existing Files:", 120, 480, 3900, 255);
  Command10.create(*this, "&Spots", 5100, 420, 1215, 315);
  Command11.create(*this, "&Music", 6390, 420, 1215, 315);
  Command12.create(*this, "&Liners", 7680, 420, 1215, 315);
  Text4.create(*this, 120, 780, 9735, 285);
  Text4.setLocked(true);
  Text4.setFontName(kTerminal);
  for (ui::ListBox* l : {&List1, &List3, &List4}) {
    l->create(*this, 120, 1065, 9735, 2640);
    l->setSorted(true);
    l->setFontName(kTerminal);
  }
  Text3.create(*this, 120, 3780, 9735, 285);
  Text3.setLocked(true);
  Label1.create(*this, "Template Entries:", 120, 4140, 1800, 255);
  Text2.create(*this, 2040, 4110, 7815, 285);
  Text2.setLocked(true);
  List2.create(*this, 120, 4440, 9735, 3060);
  List2.setSorted(true);
  List2.setFontName(kTerminal);
  Text1.create(*this, 120, 7620, 5700, 285);
  Text1.setLocked(true);
  Label7.create(*this, "Manual:", 6000, 7650, 900, 255);
  Label7.setVisible(false);
  Text8.create(*this, 6960, 7620, 1215, 285);
  Text8.setMaxLength(6);
  Text8.setVisible(false);

  const int x = 10080, w = 1875;
  Command1.create(*this, "&Save", x, 420, w, 375);
  Command9.create(*this, "&Quit", x, 870, w, 375);
  Command2.create(*this, "&Insert", x, 1440, w, 375);
  Command3.create(*this, "&Cut", x, 1890, w, 375);
  Command4.create(*this, " &Pause", x, 2460, w, 375);
  Command5.create(*this, "&Time", x, 2910, w, 375);
  localbreak.create(*this, "&Local      Break", x, 3480, w, 495);
  Command6.create(*this, "Ma&nual    Entry", x, 4140, w, 495);
  Command15.create(*this, "Hide Ma&nual", x, 4140, w, 495);
  Command15.setVisible(false);
  Command13.create(*this, "&Range      Total", x, 4800, w, 495);
  Command7.create(*this, "Clear         &File", x, 5460, w, 495);

  // The two panels stand over the right part of the catalogue list, so that the entries
  // and their positions stay in sight while they are used.
  Frame1.create(*this, "Range Total Calculator", 4200, 780, 5655, 2925);
  Frame1.setBackColor(ui::buttonFaceColor());
  Label4.create(Frame1, "From:", 120, 300, 975, 255);
  Label5.create(Frame1, "To:", 1200, 300, 975, 255);
  List5.create(Frame1, 120, 555, 975, 2250);
  List6.create(Frame1, 1200, 555, 975, 2250);
  List5.setFontName(kTerminal);
  List6.setFontName(kTerminal);
  Text5.create(Frame1, 2400, 555, 3015, 285);
  Text6.create(Frame1, 2400, 975, 3015, 285);
  Text7.create(Frame1, 2400, 1395, 3015, 285);
  Text5.setText("??????? Seconds");
  Text6.setText("?????   Minutes");
  Text7.setText("????    Hours");
  Command14.create(Frame1, "&Refresh", 2400, 2430, 1335, 375);
  Command8.create(Frame1, "&Hide", 3960, 2430, 1335, 375);
  Frame1.setVisible(false);

  Frame2.create(*this, "Local Break Setup:", 4200, 780, 5655, 2925);
  Frame2.setBackColor(ui::buttonFaceColor());
  Label8.create(Frame2, "Hr.", 120, 300, 855, 255);
  Label9.create(Frame2, "Min.", 1080, 300, 855, 255);
  List7.create(Frame2, 120, 555, 855, 2250);
  List8.create(Frame2, 1080, 555, 855, 2250);
  Option1.create(Frame2, "&AM", 2160, 555, 1095, 285);
  Option2.create(Frame2, "P&M", 2160, 915, 1095, 285);
  Text9.create(Frame2, 2160, 1395, 1575, 285);
  Text9.setLocked(true);
  Command16.create(Frame2, "A&ccept", 2160, 2430, 1335, 375);
  Command17.create(Frame2, "&Hide", 3720, 2430, 1335, 375);
  Frame2.setVisible(false);

  Command10.onClick = [this] { Command10_Click(); };
  Command11.onClick = [this] { Command11_Click(); };
  Command12.onClick = [this] { Command12_Click(); };
  List1.onDblClick = [this] { List1_DblClick(); };
  List3.onDblClick = [this] { List3_DblClick(); };
  List4.onDblClick = [this] { List4_DblClick(); };
  List1.onClick = [this] { List1_Click(); };
  List3.onClick = [this] { List3_Click(); };
  List4.onClick = [this] { List4_Click(); };
  List1.onKeyPress = [this](int& k) { CatalogueList_KeyPress(List1, k); };
  List3.onKeyPress = [this](int& k) { CatalogueList_KeyPress(List3, k); };
  List4.onKeyPress = [this](int& k) { CatalogueList_KeyPress(List4, k); };
  Text8.onKeyPress = [this](int& k) { Text8_KeyPress(k); };
  Text4.onChange = [this] { Text4_Change(); };
  Command6.onClick = [this] { Command6_Click(); };
  Command15.onClick = [this] { Command15_Click(); };
  Command9.onClick = [this] { Command9_Click(); };
  List7.onClick = [this] { List7_Click(); };
  List8.onClick = [this] { List8_Click(); };
  Option1.onClick = [this] { Option1_Click(); };
  Option2.onClick = [this] { Option2_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  List2.onDblClick = [this] { List2_DblClick(); };
  List2.onKeyPress = [this](int& k) { List2_KeyPress(k); };
  Command4.onClick = [this] { Command4_Click(); };
  Command5.onClick = [this] { Command5_Click(); };
  localbreak.onClick = [this] { localbreak_Click(); };
  Command16.onClick = [this] { Command16_Click(); };
  Command17.onClick = [this] { Command17_Click(); };
  Command7.onClick = [this] { Command7_Click(); };
  Command13.onClick = [this] { Command13_Click(); };
  Command8.onClick = [this] { Command8_Click(); };
  Command14.onClick = [this] { Command14_Click(); };
  List5.onClick = [this] { List5_Click(); };
  List6.onClick = [this] { List6_Click(); };
}

// ---------------------------------------------------------------------------------------
// Set-up

void BuildTemplate1::Form_Activate() {
  if (m.SetUpDone == 1) return;
  SetUp();
}

void BuildTemplate1::Form_Unload(int& /*Cancel*/) {
  // A catalogue being read goes with the window; the next opening reads afresh.
  load_.cancel();
  read_ = {};
  held_.clear();
  handOver_.reset();
  modeAsked_.reset();
}

void BuildTemplate1::showForOnAirAssist() {
  // The mode is not written to PIKMODE.DTA: what a menu item wrote there since stays for the
  // window it opened, and Play writes the editor's own mode before it opens the player.
  if (!isLoaded() || m.SetUpDone != 1) modeAsked_ = records::OnAirAssistMode;
  show();
}

void BuildTemplate1::holdButtons() {
  held_.clear();
  for (ui::CommandButton* b : {&Command1, &Command2, &Command3, &Command4, &Command5, &localbreak, &Command6, &Command13,
                               &Command7, &Command10, &Command11, &Command12}) {
    held_.emplace_back(b, b->Enabled());
    b->setEnabled(false);
  }
}

void BuildTemplate1::releaseButtons() {
  for (const auto& [b, enabled] : held_) b->setEnabled(enabled);
  held_.clear();
}

void BuildTemplate1::designDress() {
  // A window hidden rather than closed (after "File Not Found") keeps its controls as the
  // last mode left them: every set-up dresses its mode from the design values.
  setCaption("Playback Select");
  Label2.setCaption("Zedra");
  Label3.setCaption("Existing Files:");
  Command1.setCaption("&Save");
  for (ui::CommandButton* b : {&localbreak, &Command4, &Command5, &Command13, &Command10, &Command11, &Command12})
    b->setEnabled(true);
  Text5.setText("??????? Seconds");
  Text6.setText("?????   Minutes");
  Text7.setText("????    Hours");
  closeManualBox();
}

bool BuildTemplate1::refuse(const QString& files, const QString& recordings, const QString& title) {
  dialogs().MsgBox("You must record at least two " + files + " files before\nusing this module. Please make at least two\n" +
                       recordings + " recordings and then try again...",
                   platform::vbOKOnly + platform::vbCritical, title);
  m.SetUpDone = 0;
  m.TemplateLoaded = 0;
  m.EditorMode = 0;
  unload();
  return false;
}

void BuildTemplate1::SetUp() {
  if (m.SetUpDone == 1) return;
  settingUp_ = true;
  m.resetForSetUp();
  List2.Clear();
  List1.setEnabled(true);
  Text3.setBackColor(ui::windowBackgroundColor());
  Frame1.setVisible(false);
  Frame2.setVisible(false);
  designDress();

  // Counting lists the current directory: drive C, C:\ZDDATA.
  try {
    fs::ChDrive("C");
    fs::ChDir(paths::DataDir());
  } catch (const fs::FileError&) {
  }
  HandOver h;
  if (modeAsked_) {
    h.mode = records::Value(QString::number(*modeAsked_));
    modeAsked_.reset();
  } else {
    try {
      h.mode = records::readPickModeValue();
    } catch (const fs::FileError&) {
      h.mode.reset();  // no mode: the window stays as designed, EditorMode as it was
    }
  }
  // The modes that play read no template name.
  const int mode = h.mode ? records::pickModeOf(*h.mode) : -1;
  if (mode != records::ImmediateMode && mode != records::OnAirAssistMode) {
    h.readName = true;
    try {
      records::readPikName(h.name, records::PastEnd::Report);
    } catch (const fs::FileError& e) {
      h.nameError = e.number();
    }
  }
  handOver_ = h;
  settingUp_ = false;

  holdButtons();
  read_ = {};
  // The last opening's tables are let go by the reader, not on the window thread.
  auto last = std::make_shared<TemplateEditor::Catalogue>(m.releaseTables());
  // The records of the template's entries are read there too, for the load after set-up.
  const QString templateName = h.readName && h.nameError == 0 ? h.name : QString();
  load_.start({.read =
                   [last, templateName](ui::LoadOutput<TemplateEditor::Catalogue>& out) mutable {
                     last.reset();
                     const auto goOn = [&out] { return !out.cancelled(); };
                     TemplateEditor::Catalogue c = TemplateEditor::readCatalogue(
                         [&out](int files) { out.setTotal(files); },
                         [&out] {
                           out.advance(1);
                           return !out.cancelled();
                         });
                     const bool refused = c.musicCount < 2 || c.spotCount < 2 || c.linerCount < 2;
                     if (!templateName.isEmpty() && !refused)
                       TemplateEditor::readEntryRecords(templateName, c.entryRecords, goOn);
                     if (!out.cancelled()) out.add(std::move(c), 0);
                   },
               .take = [this](TemplateEditor::Catalogue& c) { read_ = std::move(c); },
               .progress = [this](int done, int total) { Text3.setText(ui::loadingText(done, total)); },
               .done = [this] { catalogueRead(); }});
}

void BuildTemplate1::catalogueRead() {
  settingUp_ = true;
  releaseButtons();
  TemplateEditor::Catalogue read = std::move(read_);
  read_ = {};
  entryRecords_ = std::move(read.entryRecords);
  const HandOver h = handOver_.value_or(HandOver{});
  const int music = read.musicCount;
  if (music < 2) {
    settingUp_ = false;
    refuse("song", "music", "Not Enough Music!");
    return;
  }
  m.takeMusic(read);
  const int spots = read.spotCount;
  if (spots > 1) Text3.setText(QString::number(spots) + " Spot Files Present");
  if (spots < 2) {
    settingUp_ = false;
    refuse("spot", "spot", "Not Enough Spots!");
    return;
  }
  m.takeSpots(read);
  const int liners = read.linerCount;
  if (liners > 1) Text3.setText(QString::number(liners) + " Liner Files Present");
  if (liners < 2) {
    settingUp_ = false;
    refuse("liner", "liner", "Not Enough Liners!");
    return;
  }
  m.takeLiners(read);

  // Mode; in every mode the spot list is the one shown.
  List1.setVisible(false);
  List4.setVisible(false);
  List3.setVisible(true);
  Text4.setText(spotHeader());
  ui::placeCaptionLine(Text4, List3, spotHeaderColumns());
  bool dressed = h.mode.has_value();
  int mode = -1;
  if (h.mode) {
    mode = records::pickModeOf(*h.mode);
    if (mode < 0) {
      m.EditorMode = static_cast<int>(records::Val(h.mode->toString()));
      dressed = false;
    }
  }
  settingUp_ = false;
  if (dressed) dressMode(mode);
  // The template is loaded once the window stands (in the modes that edit a file).
  if (m.SetUpDone == 1 && isLoaded()) LoadTemplate();
  entryRecords_.clear();
}

void BuildTemplate1::dressMode(int mode) {
  const QString spotsCaption = QStringLiteral("Existing Files:  [Spots]");
  switch (mode) {
    case records::PickTemplateMode:
      setCaption("Pick-List Playback Select");
      Label3.setCaption(spotsCaption);
      Command1.setCaption("&Save");
      localbreak.setEnabled(false);
      m.EditorMode = 0;
      break;
    case records::ImmediateMode:
      Label2.setCaption("IMMEDIATE Playback");
      Command1.setCaption("&Play");
      localbreak.setEnabled(false);
      m.EditorMode = 1;
      m.PlayMode = records::ImmediateMode;
      FillLists();
      break;
    case records::SatTemplateMode:
      setCaption("Simple-Sat Playback Select");
      Label3.setCaption(spotsCaption);
      Command1.setCaption("&Save");
      localbreak.setEnabled(true);
      Command4.setEnabled(false);
      m.EditorMode = 0;
      break;
    case records::RotationFileMode:
      setCaption("Random Spot/PSA Rotation File");
      Label3.setCaption(spotsCaption);
      Command1.setCaption("&Save");
      localbreak.setEnabled(false);
      Command4.setEnabled(false);
      Command5.setEnabled(true);
      m.EditorMode = 0;
      break;
    case records::OnAirAssistMode:
      setCaption("On-Air Assist");
      Label2.setCaption("ON-AIR ASSIST");
      Label3.setCaption(spotsCaption);
      Command1.setCaption("&Play");
      localbreak.setEnabled(false);
      Command4.setEnabled(true);
      Command5.setEnabled(true);
      Command6.setEnabled(false);
      m.ManualBoxOpen = 0;
      Command6_Click();
      m.EditorMode = 1;
      m.PlayMode = records::OnAirAssistMode;
      FillLists();
      break;
    default:
      break;
  }
}

void BuildTemplate1::FillLists() {
  // A window hidden and set up again keeps its widgets: never list an item twice.
  for (ui::ListBox* l : {&List1, &List3, &List4, &List5, &List6}) l->Clear();
  Text3.setText(QString::number(m.SpotCount) + " Spot Files Present / " + QString::number(m.MusicCount) +
                " Music Files Present / " + QString::number(m.LinerCount) + " Liner Files Present...");
  // The lines were made and sorted beside the window thread when the catalogue was read.
  List1.setItemsInOrder(m.MusicLines.texts, m.MusicLines.rows);
  List3.setItemsInOrder(m.SpotLines.texts, m.SpotLines.rows);
  List4.setItemsInOrder(m.LinerLines.texts, m.LinerLines.rows);
  QStringList numbers;
  for (int i = 1; i <= records::MaxTemplateEntries; ++i) numbers.append(records::Format(i, "0#"));
  List5.AddItems(numbers);
  List6.AddItems(numbers);
}

// ---------------------------------------------------------------------------------------
// Loading a template

void BuildTemplate1::setTemplateBanner() {
  Label2.setFontSize(12);
  Label2.setCaption("Template in Use: " + m.TemplateFileName);
}

void BuildTemplate1::rebuildTime() { Text1.setText(totalLine(m.TotalSeconds)); }

void BuildTemplate1::LoadTemplate() {
  if (Label2.Caption() == "ON-AIR ASSIST" && m.EditorMode == 1 && Text8.Visible() && Text8.Enabled())
    Text8.SetFocus();
  if (m.EditorMode != 0 || m.TemplateLoaded != 0) return;
  m.TemplateLoaded = 1;
  // A missing PIKNAME.DTA must not reopen the previous template.
  m.TemplateFileName.clear();

  // Errors while reading the name and the template: true goes on, false ends the load.
  auto readError = [this](const fs::FileError& e) {
    const int n = e.number();
    if (n == fs::InputPastEnd) {
      dialogs().MsgBox("This template may contain data abnormalities.  Loading will\n"
                       "continue, but please note that you may have difficulty using\n"
                       "it later.  Make sure there are no empty events in " +
                           m.TemplateFileName,
                       platform::vbOKOnly + platform::vbCritical, "Possible Data Corruption");
      return true;
    }
    if (n == fs::FileNotFound || n == fs::BadFileName) {
      const int a = dialogs().MsgBox("The template you specified " + m.TemplateFileName +
                                         " does not currently exist.\n"
                                         "If you choose 'OK', a new file with this name will be created.",
                                     platform::vbOKCancel + platform::vbExclamation, "File Not Found");
      if (a == platform::vbOK) {
        setTemplateBanner();
        FillLists();
      } else {
        m.TemplateLoaded = 0;
        m.SetUpDone = 0;
        hide();
      }
      return false;
    }
    const int a = dialogs().MsgBox("Click 'OK' to try to continue, or cancel to abort",
                                   platform::vbOKCancel + platform::vbExclamation, "Error: " + QString::number(n));
    if (a == platform::vbOK) {
      setTemplateBanner();
      return true;
    }
    m.TemplateLoaded = 0;
    m.SetUpDone = 0;
    unload();
    return false;
  };

  try {
    // The name as it was when the window was activated, read then.
    const std::optional<HandOver> h = std::exchange(handOver_, std::nullopt);
    if (!h || !h->readName) {
      records::readPikName(m.TemplateFileName, records::PastEnd::Report);
    } else {
      m.TemplateFileName = h->name;
      if (h->nameError != 0) throw fs::FileError(h->nameError, paths::PikNameDta());
    }
  } catch (const fs::FileError& e) {
    if (!readError(e)) return;
  }
  setTemplateBanner();
  m.EntryCount = 0;
  QList<records::TemplateRecord> read;
  try {
    records::readTemplateToEnd(m.TemplateFileName, records::TemplateRecordLimit, read);
  } catch (const fs::FileError& e) {
    if (!readError(e)) return;
  }
  try {
    fs::ChDir(paths::DataDir());
  } catch (const fs::FileError&) {
  }

  m.EntryTable.clear();
  QStringList lines;
  for (const records::TemplateRecord& rec : read) {
    const QString& id = rec.EntryId;
    const records::EntryKind kind = records::entryKindOf(id);
    QString line;
    bool timed = true;
    if (kind == records::EntryKind::Empty) {
      timed = false;
    } else if (kind == records::EntryKind::LocalBreak) {
      line = localBreakLine(id);
      timed = false;
    } else if (kind != records::EntryKind::Catalogue) {
      line = id;
      timed = false;
    } else if (records::kindOf(id) == records::CatalogueKind::Unknown) {
      line = entryLine(id, {}, {}, {});  // no record to read: empty fields, 0 seconds
    } else {
      records::CatalogueRecord r;
      r.fields = QStringList(5, QString());
      try {
        // As set-up's reader found it, else read now.
        const auto found = entryRecords_.constFind(id);
        if (found == entryRecords_.constEnd()) {
          records::readCatalogueRecord(id, 5, r);
        } else {
          r.fields = found->fields;
          if (found->error != 0) throw fs::FileError(found->error, id + ".DAT");
        }
        line = entryLine(id, r.field(4), r.field(5), r.field(1));
      } catch (const fs::FileError& e) {
        if (e.number() == fs::FileNotFound || e.number() == fs::BadFileName) {
          dialogs().MsgBox("A file contained in this template may have been deleted.\n"
                           "Please review the template to make sure all entries are still\n"
                           "valid.  [Look in list for Entries containing 'EMPTY!']",
                           platform::vbOKOnly + platform::vbCritical, id + ".DAT is Missing");
          line = entryLine(id, "EMPTY!", "EMPTY!", {});
        } else {
          line = entryLine(id, r.field(4), r.field(5), r.field(1));
        }
      }
    }
    m.EntryTable.append(line);
    ++m.EntryCount;
    lines.append(positionLine(m.EntryCount, line));
    if (timed) {
      m.addSeconds(entrySeconds(line));
      rebuildTime();
    }
  }
  List2.AddItems(lines);
  if (List2.ListCount() > 0) List2.setTopIndex(List2.ListCount() - 1);
  Text3.setText("Total Entries = " + QString::number(m.EntryCount));
  Text2.setText("Adding your selection...");
  FillLists();
}

void BuildTemplate1::Text4_Change() {
  if (settingUp_ || Loading()) return;  // set-up runs the load once the mode is known
  LoadTemplate();
}

// ---------------------------------------------------------------------------------------
// The catalogue lists

void BuildTemplate1::showList(Kind kind) {
  List3.setVisible(kind == Kind::Spot);
  List1.setVisible(kind == Kind::Music);
  List4.setVisible(kind == Kind::Liner);
  Command10.setEnabled(kind != Kind::Spot);
  Command11.setEnabled(kind != Kind::Music);
  Command12.setEnabled(kind != Kind::Liner);
  switch (kind) {
    case Kind::Spot:
      Label3.setCaption("Existing Files:  [Spots]");
      Text4.setText(spotHeader());
      ui::placeCaptionLine(Text4, List3, spotHeaderColumns());
      Text3.setText(QString::number(m.SpotCount) + " Spot Files Present");
      List3.SetFocus();
      break;
    case Kind::Music:
      Label3.setCaption("Existing Files:  [Music]");
      Text4.setText(musicHeader());
      ui::placeCaptionLine(Text4, List1, musicHeaderColumns());
      Text3.setText(QString::number(m.MusicCount) + " Music Files Present");
      List1.SetFocus();
      break;
    case Kind::Liner:
      Label3.setCaption("Existing Files:  [Liners]");
      Text4.setText(linerHeader());
      ui::placeCaptionLine(Text4, List4, linerHeaderColumns());
      Text3.setText(QString::number(m.LinerCount) + " Liner Files Present");
      List4.SetFocus();
      break;
  }
}

void BuildTemplate1::Command10_Click() { showList(Kind::Spot); }
void BuildTemplate1::Command11_Click() { showList(Kind::Music); }
void BuildTemplate1::Command12_Click() { showList(Kind::Liner); }

void BuildTemplate1::List1_Click() {
  if (m.OpenSlotPending != 1) Text3.setText("Double Click or Press Enter to add a selection to the list above...");
}
void BuildTemplate1::List3_Click() { List1_Click(); }
void BuildTemplate1::List4_Click() { List1_Click(); }

void BuildTemplate1::List1_DblClick() { addFromList(List1, Kind::Music); }
void BuildTemplate1::List3_DblClick() { addFromList(List3, Kind::Spot); }
void BuildTemplate1::List4_DblClick() { addFromList(List4, Kind::Liner); }

void BuildTemplate1::CatalogueList_KeyPress(ui::ListBox& list, int& KeyAscii) {
  if (KeyAscii == 27) cancelCut();
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  if (&list == &List1) List1_DblClick();
  else if (&list == &List3) List3_DblClick();
  else List4_DblClick();
}

// ---------------------------------------------------------------------------------------
// Adding entries

void BuildTemplate1::entryLimitReached() {
  dialogs().MsgBox("The system is configured to accept 1999 maximum entries", platform::vbOKOnly + platform::vbCritical,
                   "Maximum Entries Reached");
}

void BuildTemplate1::normalStatus() {
  Text3.setBackColor(ui::windowBackgroundColor());
  Text3.setText(banner());
}

bool BuildTemplate1::appendEntry(const QString& line, bool timed) {
  // A full editor keeps what the operator made: the add is refused after the box.
  if (!m.roomForOne()) {
    entryLimitReached();
    return false;
  }
  const int p = m.append(line);
  List2.AddItem(positionLine(p, line));
  List2.setTopIndex(List2.NewIndex());
  Text3.setText("Total Entries = " + QString::number(p));
  if (timed) {
    Text2.setText("Your selection has been added...");
    m.addSeconds(entrySeconds(line));
    rebuildTime();
  }
  return true;
}

void BuildTemplate1::fillEntry(const QString& line, bool timed) {
  const int p = m.OpenSlotPosition;
  if (!m.fillOpenSlot(line)) {
    // The open position went with the entries it stood among: add at the end instead.
    appendEntry(line, timed);
    return;
  }
  if (p - 1 < List2.ListCount()) List2.RemoveItem(p - 1);
  List2.AddItem(positionLine(p, line));
  List2.Refresh();
  if (timed) {
    m.addSeconds(entrySeconds(line));
    rebuildTime();
  }
  Text2.setText("The >>OPEN<< at " + QString::number(p) + " has been filled...");
  normalStatus();
}

bool BuildTemplate1::place(const QString& line) {
  if (m.OpenSlotPending == 1) {
    fillEntry(line);
    return true;
  }
  return appendEntry(line);
}

void BuildTemplate1::addFromList(ui::ListBox& list, Kind kind) {
  if (m.OpenSlotPending == 1 && m.OpenSlotPlaced == 0) return;
  m.UnsavedChanges = 1;
  const int i = list.ListIndex();
  if (i < 0 || list.Text().isEmpty()) {
    Text3.setText("You Pressed <Enter> to Add an Entry, but Haven't Selected an Entry Yet !");
    return;
  }
  const int row = list.ItemData(i);
  QString line;
  switch (kind) {
    case Kind::Music: {
      const MusicRow r = m.MusicTable.value(row);
      line = entryLine(r.RecordId, r.Artist, r.Title, r.LengthSeconds);
      break;
    }
    case Kind::Spot: {
      const SpotRow r = m.SpotTable.value(row);
      line = entryLine(r.RecordId, r.Account, r.Title, r.LengthSeconds);
      break;
    }
    case Kind::Liner: {
      const LinerRow r = m.LinerTable.value(row);
      line = entryLine(r.RecordId, r.Title, r.AnnouncerCode, r.LengthSeconds);
      break;
    }
  }
  place(line);
}

void BuildTemplate1::Text8_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  addManual();
}

namespace {
// A typed id names a record only when it starts with a kind letter and holds nothing that
// would make it a path or a pattern.
bool plausibleId(const QString& typed) {
  if (typed.isEmpty() || !QStringLiteral("MmSsLl").contains(typed[0])) return false;
  for (QChar c : typed)
    if (QStringLiteral("/\\:*?\"").contains(c) || c.unicode() < 32) return false;
  return true;
}
}  // namespace

void BuildTemplate1::addManual() {
  const QString typed = Text8.Text();
  if (typed.isEmpty() || (m.OpenSlotPending == 1 && m.OpenSlotPlaced == 0)) return;
  if (!plausibleId(typed)) {
    Text8.setText(QString());
    return;
  }
  records::CatalogueRecord r;
  r.fields = QStringList(5, QString());
  try {
    records::readCatalogueRecord(typed, 5, r, records::PastEnd::Report);
  } catch (const fs::FileError& e) {
    if (e.number() == fs::FileNotFound || e.number() == fs::BadFileName) {
      Text8.setText(QString());
      return;
    }
    dialogs().MsgBox("The above error was encountered. \nClick OK to attempt to resume.",
                     platform::vbOKOnly + platform::vbCritical, "Unexpected Error " + QString::number(e.number()));
    return;
  }
  try {
    fs::ChDir(paths::ZedraDir());
  } catch (const fs::FileError&) {
  }
  if (!place(entryLine(r.field(2), r.field(4), r.field(5), r.field(1)))) return;
  if (m.ManualBoxOpen == 1) Text8.setText(QString());
}

// ---------------------------------------------------------------------------------------
// Manual box, local-break picker display, closing

void BuildTemplate1::Command6_Click() {
  if (m.ManualBoxOpen != 0) return;
  m.ManualBoxOpen = 1;
  Text3.setText("Enter a Valid Spot, Music, or Liner I.D. in the Manual Box - Then Press Enter...");
  Label7.setVisible(true);
  Text8.setVisible(true);
  Text8.setEnabled(true);
  Text8.SetFocus();
  Command6.setVisible(false);
  Command15.setVisible(true);
  Command15.setEnabled(true);
}

void BuildTemplate1::Command15_Click() {
  if (m.ManualBoxOpen != 1) return;
  closeManualBox();
}

void BuildTemplate1::closeManualBox() {
  Label7.setVisible(false);
  Text8.setVisible(false);
  Text8.setEnabled(false);
  Command6.setVisible(true);
  Command6.setEnabled(true);
  Command15.setVisible(false);
  m.ManualBoxOpen = 0;
}

void BuildTemplate1::List7_Click() { Text9.setText(List7.Text() + ":" + List8.Text() + " " + m.LocalBreakHalf); }
void BuildTemplate1::List8_Click() { List7_Click(); }

void BuildTemplate1::Option1_Click() {
  m.LocalBreakHalf = "AM";
  List7_Click();
}

void BuildTemplate1::Option2_Click() {
  m.LocalBreakHalf = "PM";
  List7_Click();
}

void BuildTemplate1::closeEditor() {
  // The next opening sets the window up and loads afresh, and a later Save asks again.
  m.TemplateLoaded = 0;
  m.SetUpDone = 0;
  m.SaveAndExit = 0;
  unload();
}

void BuildTemplate1::Command9_Click() {
  if (quitAction()) closeEditor();
}

void BuildTemplate1::Form_QueryUnload(int& Cancel, int /*UnloadMode*/) {
  // Whatever closes the window runs Quit's decision first; Save, Play and Quit have
  // cleared the guards already, so it lets them go without a question.
  if (!quitAction()) {
    Cancel = 1;
    return;
  }
  m.TemplateLoaded = 0;
  m.SetUpDone = 0;
  m.SaveAndExit = 0;
}
