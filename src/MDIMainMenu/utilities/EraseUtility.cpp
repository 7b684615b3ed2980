#include "MDIMainMenu/utilities/EraseUtility.h"

#include <QApplication>
#include <QStyle>

#include "platform/fs/Fs.h"
#include "platform/ui/ListOrder.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/ToolFiles.h"

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace paths = records::paths;
using records::CatalogueRecord;

namespace {

constexpr int kEntryLimit = 1999;

const QString kSpotHeader =
    QStringLiteral(" I.D.     Account         Title            Len    Start    Kill   P A Dr");
const QString kMusicHeader =
    QStringLiteral(" I.D.       Artist                 Title            Len   From Yr. Dr");
const QString kLinerHeader =
    QStringLiteral(" I.D.     Description     Announcer Type     Len      Start    Kill   Dr");
// Where the words of each header head the columns of CatalogueLine's lines (the words "Yr."
// and "Dr" of the music header: "From Yr." heads one column).
const QList<int> kSpotHeaderColumns = {0, 9, 25, 41, 48, 57, 66, 68, 70};
const QList<int> kMusicHeaderColumns = {0, 9, 30, 51, 59, ui::kCaptionFollows, 67};
const QList<int> kLinerHeaderColumns = {0, 9, 29, 37, 45, 52, 61, 70};
const QString kRunTitle = QStringLiteral("Erase RECORDINGS ");
const QString kSearchManually =
    QStringLiteral("Please Search For This File Using Windows(tm) Find and Delete Manually");

// A field followed by blanks up to its column width (a longer one as it is).
QString pad(const QString& field, int width) { return field.leftJustified(width, QLatin1Char(' ')); }

QString fixedPitch() { return QStringLiteral("Terminal"); }

}  // namespace

EraseUtility::EraseUtility() : ui::Form(ui::FormKind::Normal) {}

// ---------------------------------------------------------------------------------
// Design

void EraseUtility::build() {
  setCaption(QStringLiteral("ERASE Recordings"));
  const int width = 9700;
  Label4.create(*this, QStringLiteral("Template Entries:"), 120, 120, 3000, 255);
  List2.create(*this, 120, 400, width, 1800);
  List2.setSorted(true);
  Text1.create(*this, 120, 2280, 4200, 300);
  Text1.setLocked(true);
  Text2.create(*this, 4440, 2280, width - 4320, 300);
  Text2.setLocked(true);
  Text2.setText(QStringLiteral("Loading Music Data"));

  Label3.create(*this, QStringLiteral("Existing Files:"), 120, 2760, 3000, 255);
  Command10.create(*this, QStringLiteral("&Spots"), 3300, 2700, 1200, 345);
  Command11.create(*this, QStringLiteral("&Music"), 4600, 2700, 1200, 345);
  Command12.create(*this, QStringLiteral("&Liners"), 5900, 2700, 1200, 345);
  setViewButtons(false, true, true);
  Text4.create(*this, 120, 3120, width, 300);
  Text4.setLocked(true);
  Text4.setTabStop(false);
  for (ui::ListBox* l : {&List1, &List3, &List4}) {
    l->create(*this, 120, 3420, width, 2600);
    l->setSorted(true);
  }
  for (ui::Control* c : std::initializer_list<ui::Control*>{&List2, &Text4, &List1, &List3, &List4}) {
    c->setFontName(fixedPitch());
    c->setFontSize(9);
  }
  Text3.create(*this, 120, 6120, width, 300);
  Text3.setLocked(true);

  const int row = 6540;
  Command1.create(*this, QStringLiteral("&Erase List"), 120, row, 1700, 375);
  Command3.create(*this, QStringLiteral("&Cut Entry"), 1920, row, 1700, 375);
  Command6.create(*this, QStringLiteral("Ma&nual Entry"), 3720, row, 1700, 375);
  Command15.create(*this, QStringLiteral("Hide Ma&nual"), 3720, row, 1700, 375);
  Command15.setVisible(false);
  Command2.create(*this, QStringLiteral("Clear &List"), 5520, row, 1700, 375);
  Command9.create(*this, QStringLiteral("&Quit"), 8120, row, 1700, 375);

  Label7.create(*this, QStringLiteral("Manual:"), 120, 7110, 800, 255);
  Label7.setVisible(false);
  Text8.create(*this, 950, 7080, 1100, 300);
  Text8.setMaxLength(6);
  Text8.setVisible(false);
  Label2.create(*this, QStringLiteral("Erase Mode"), 3720, 7020, 2000, 255);
  Check1.create(*this, QStringLiteral("&Ask Before Deleting Each File"), 3720, 7260, 3900, 300);
  Image1.create(*this, 9100, 7000, 600, 600);
  Image1.setPicture(QApplication::style()->standardIcon(QStyle::SP_TrashIcon).pixmap(36, 36));
  setSize(width + 300, 8100);

  Command10.onClick = [this] { Command10_Click(); };
  Command11.onClick = [this] { Command11_Click(); };
  Command12.onClick = [this] { Command12_Click(); };
  for (Kind k : {Kind::Music, Kind::Spot, Kind::Liner}) {
    ui::ListBox& l = listOf(k);
    l.onClick = [this] { CatalogueList_Click(); };
    l.onDblClick = [this, k] { CatalogueList_DblClick(k); };
    l.onKeyPress = [this, k](int& KeyAscii) { CatalogueList_KeyPress(k, KeyAscii); };
  }
  Command6.onClick = [this] { Command6_Click(); };
  Command15.onClick = [this] { Command15_Click(); };
  Text8.onKeyPress = [this](int& KeyAscii) { Text8_KeyPress(KeyAscii); };
  Command3.onClick = [this] { Command3_Click(); };
  List2.onDblClick = [this] { List2_DblClick(); };
  Command2.onClick = [this] { Command2_Click(); };
  Check1.onClick = [this] { Check1_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command9.onClick = [this] { Command9_Click(); };
}

ui::ListBox& EraseUtility::listOf(Kind kind) {
  switch (kind) {
    case Kind::Music: return List1;
    case Kind::Spot: return List3;
    default: return List4;
  }
}

QList<CatalogueRecord>& EraseUtility::rowsOf(Kind kind) {
  switch (kind) {
    case Kind::Music: return MusicRows;
    case Kind::Spot: return SpotRows;
    default: return LinerRows;
  }
}

// ---------------------------------------------------------------------------------
// Load and the catalogue lists

void EraseUtility::Form_Load() {
  ListsLoaded = 0;
  ManualMode = 0;
  CutEntryMode = 0;
  MusicCount = SpotCount = LinerCount = 0;
  MusicRows.clear();
  SpotRows.clear();
  LinerRows.clear();
  EraseEntries.clear();
  EraseEntryCount = 0;
  EraseTotalSeconds = 0;
  closing_ = false;
}

void EraseUtility::Form_Unload(int& /*Cancel*/) { load_.cancel(); }

void EraseUtility::Form_Activate() { CatalogueLoad(); }

void EraseUtility::setViewButtons(bool spots, bool music, bool liners) {
  viewOn_[0] = spots;
  viewOn_[1] = music;
  viewOn_[2] = liners;
  applyViewButtons();
}

void EraseUtility::applyViewButtons() {
  const bool busy = load_.running();
  Command10.setEnabled(viewOn_[0] && !busy);
  Command11.setEnabled(viewOn_[1] && !busy);
  Command12.setEnabled(viewOn_[2] && !busy);
}

void EraseUtility::CatalogueLoad() {
  if (ListsLoaded == 1) return;
  ListsLoaded = 1;
  ManualMode = 0;

  // The option as stored: 1 checks the box, 0 clears it, anything else leaves it.
  try {
    const std::optional<QString> ask = records::readEraseAskSwitch();
    settingOption_ = true;
    if (ask == QStringLiteral("1")) Check1.setValue(1);
    if (ask == QStringLiteral("0")) Check1.setValue(0);
    settingOption_ = false;
  } catch (const FileError&) {
    settingOption_ = false;
  }

  try {
    fs::ChDrive(QStringLiteral("C"));
    fs::ChDir(paths::DataDir());
  } catch (const FileError&) {
    // no catalogue folder: every kind reads as empty
  }
  MusicRows.clear();
  SpotRows.clear();
  LinerRows.clear();
  MusicCount = SpotCount = LinerCount = 0;
  List1.setVisible(false);
  List4.setVisible(false);
  List3.setVisible(true);
  Text4.setText(kSpotHeader);
  ui::placeCaptionLine(Text4, List3, kSpotHeaderColumns);
  // The records are read and their lines sorted beside the window thread; each kind's list
  // fills when the kind arrives, and display() ends the load.
  load_.start({.read = &EraseUtility::readCatalogue,
               .take = [this](KindLoad& kind) { takeKind(kind); },
               .progress = [this](int done, int total) { Text3.setText(ui::loadingText(done, total)); },
               .done =
                   [this] {
                     applyViewButtons();
                     display();
                   }});
  applyViewButtons();
}

void EraseUtility::readCatalogue(ui::LoadOutput<KindLoad>& out) {
  const Kind kinds[] = {Kind::Music, Kind::Spot, Kind::Liner};
  QStringList names[3];
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    const QString pattern = kinds[i] == Kind::Music  ? QStringLiteral("M*.DAT")
                            : kinds[i] == Kind::Spot ? QStringLiteral("S*.DAT")
                                                     : QStringLiteral("L*.DAT");
    try {
      names[i] = fs::listFiles(paths::DataDir(), pattern);
    } catch (const FileError&) {
      names[i].clear();  // no catalogue folder: the kind is empty
    }
    total += static_cast<int>(names[i].size());
  }
  out.setTotal(total);
  fs::FolderReader data(paths::DataDir());
  for (int i = 0; i < 3; ++i) {
    KindLoad k;
    k.kind = kinds[i];
    const int fields = k.kind == Kind::Music ? 8 : 9;
    for (const QString& name : names[i]) {
      if (out.cancelled()) return;
      out.advance(1);
      // Each file from empty fields: a short one never takes another record's values.
      CatalogueRecord r;
      for (int f = 0; f < fields; ++f) r.fields.append(QString());
      try {
        records::readCatalogueFile(data, name, fields, r);
      } catch (const FileError&) {
        continue;
      }
      if (!records::isRecordId(r.RecordId())) continue;
      if (k.kind == Kind::Liner) r.fields = r.fields.mid(0, 8);  // a liner's ninth field is read and dropped
      k.rows.append(r);
    }
    // The lines in the order the sorted list keeps them, each with its row's position.
    k.lines.reserve(k.rows.size());
    k.positions.reserve(k.rows.size());
    for (int p = 1; p <= k.rows.size(); ++p) {
      k.lines.append(CatalogueLine(k.kind, k.rows[p - 1], p));
      k.positions.append(p);
    }
    platform::ui::putInOrderIgnoringCase(k.lines, k.positions);
    out.add(std::move(k), 0);
  }
}

void EraseUtility::takeKind(KindLoad& k) {
  rowsOf(k.kind) = std::move(k.rows);
  const int count = static_cast<int>(rowsOf(k.kind).size());
  (k.kind == Kind::Music ? MusicCount : k.kind == Kind::Spot ? SpotCount : LinerCount) = count;
  ui::ListBox& list = listOf(k.kind);
  if (list.ListCount() == 0) list.setItemsInOrder(std::move(k.lines), std::move(k.positions));
  else list.AddItems(k.lines, k.positions);
}

// The end of the load: the count line (the lists were filled as each kind arrived).
void EraseUtility::display() {
  Text3.setText(QString::number(SpotCount) + QStringLiteral(" Spot Files Present / ") + QString::number(MusicCount) +
                QStringLiteral(" Music Files Present / ") + QString::number(LinerCount) +
                QStringLiteral(" Liner Files Present..."));
}

QString EraseUtility::CatalogueLine(Kind kind, const CatalogueRecord& r, int position) {
  const QString pos = QString::number(position);
  switch (kind) {
    case Kind::Music:
      return pad(r.field(2), 9) + pad(r.field(4), 21) + pad(r.field(5), 21) + pad(r.field(1), 8) +
             pad(r.field(8), 8) + r.field(3) + QString(10, QLatin1Char(' ')) + pos;
    case Kind::Spot:
      return pad(r.field(2), 9) + pad(r.field(4), 16) + pad(r.field(5), 16) + pad(r.field(1), 7) +
             pad(r.field(6), 9) + pad(r.field(7), 9) + pad(r.field(8), 2) + pad(r.field(9), 2) + r.field(3) +
             QString(13, QLatin1Char(' ')) + pos;
    default:
      return pad(r.field(2), 9) + pad(r.field(4), 20) + pad(r.field(5), 8) + pad(r.field(6), 8) +
             pad(r.field(1), 7) + pad(r.field(7), 9) + pad(r.field(8), 9) + r.field(3) +
             QString(15, QLatin1Char(' ')) + pos;
  }
}

QString EraseUtility::EraseEntryText(const CatalogueRecord& r) {
  return pad(r.field(2), 9) + pad(r.field(4), 21) + pad(r.field(5), 21) + pad(r.field(1), 10) + pad(r.field(3), 1);
}

QString EraseUtility::EraseListLine(int number, const QString& entry) {
  return records::Format(number, QStringLiteral("000#")) + QStringLiteral("  ") + entry;
}

QString EraseUtility::totalText(double seconds) {
  const QString minutes = records::Str(seconds / 60).left(5).trimmed();
  return QStringLiteral("Total Time: ") + records::Format(seconds, QStringLiteral("0.0")) + QStringLiteral(" sec. (") +
         minutes + QStringLiteral(" min.)");
}

// ---------------------------------------------------------------------------------
// View buttons

void EraseUtility::Command10_Click() {
  List3.setVisible(true);
  List1.setVisible(false);
  List4.setVisible(false);
  Label3.setCaption(QStringLiteral("Existing Files:  [Spots]"));
  Text4.setText(kSpotHeader);
  ui::placeCaptionLine(Text4, List3, kSpotHeaderColumns);
  Text3.setText(QString::number(SpotCount) + QStringLiteral(" Spot Files Present"));
  setViewButtons(false, true, true);
  List3.SetFocus();
}

void EraseUtility::Command11_Click() {
  List1.setVisible(true);
  List3.setVisible(false);
  List4.setVisible(false);
  Label3.setCaption(QStringLiteral("Existing Files:  [Music]"));
  Text4.setText(kMusicHeader);
  ui::placeCaptionLine(Text4, List1, kMusicHeaderColumns);
  Text3.setText(QString::number(MusicCount) + QStringLiteral(" Music Files Present"));
  setViewButtons(true, false, true);
  List1.SetFocus();
}

void EraseUtility::Command12_Click() {
  List4.setVisible(true);
  List1.setVisible(false);
  List3.setVisible(false);
  Label3.setCaption(QStringLiteral("Existing Files:  [Liners]"));
  Text4.setText(kLinerHeader);
  ui::placeCaptionLine(Text4, List4, kLinerHeaderColumns);
  Text3.setText(QString::number(LinerCount) + QStringLiteral(" Liner Files Present"));
  setViewButtons(true, true, false);
  List4.SetFocus();
}

// ---------------------------------------------------------------------------------
// Building the erase list

void EraseUtility::CatalogueList_Click() {
  Text3.setText(QStringLiteral("Double Click or Press Enter to add a selection to the list above..."));
}

void EraseUtility::CatalogueList_KeyPress(Kind kind, int& KeyAscii) {
  if (KeyAscii != ui::vbKeyReturn) return;
  KeyAscii = 0;
  CatalogueList_DblClick(kind);
}

void EraseUtility::CatalogueList_DblClick(Kind kind) {
  ui::ListBox& list = listOf(kind);
  const int index = list.ListIndex();
  if (index < 0 || list.Text().isEmpty()) {
    Text3.setText(QStringLiteral("You Pressed <Enter> to Add an Entry, but Haven't Selected an Entry Yet !"));
    return;
  }
  const int p = list.ItemData(index);
  const QList<CatalogueRecord>& rows = rowsOf(kind);
  if (p < 1 || p > rows.size()) return;
  addEntry(rows[p - 1]);
}

void EraseUtility::addEntry(const CatalogueRecord& record) {
  ++EraseEntryCount;
  if (EraseEntryCount >= kEntryLimit + 1) EntryLimit();
  const QString text = EraseEntryText(record);
  const Entry entry{text, record.RecordId(), record.AudioDrive(), records::Val(record.LengthSeconds())};
  if (EraseEntries.size() >= EraseEntryCount)
    EraseEntries[EraseEntryCount - 1] = entry;
  else
    EraseEntries.append(entry);
  List2.AddItem(EraseListLine(EraseEntryCount, text));
  List2.setTopIndex(List2.NewIndex());
  Text3.setText(QStringLiteral("Total Entries = ") + QString::number(EraseEntryCount));
  Text2.setText(QStringLiteral("Your selection has been added..."));
  EraseTotalSeconds += entry.seconds;
  showTotal();
}

void EraseUtility::EntryLimit() {
  dialogs().MsgBox(QStringLiteral("The system is configured to accept 1999 maximum entries"),
                   platform::vbOKOnly + platform::vbCritical, QStringLiteral("Maximum Entries Reached"));
  EraseEntryCount = kEntryLimit;
  if (List2.ListCount() > 0) List2.RemoveItem(List2.ListCount() - 1);
  // The entry replaced leaves the total with what it brought.
  if (EraseEntries.size() >= kEntryLimit) EraseTotalSeconds -= EraseEntries[kEntryLimit - 1].seconds;
}

void EraseUtility::showTotal() { Text1.setText(totalText(EraseTotalSeconds)); }

void EraseUtility::Command6_Click() {
  if (ManualMode != 0) return;
  ManualMode = 1;
  Text3.setText(QStringLiteral("Enter a Valid Spot, Music, or Liner I.D. in the Manual Box - Then Press Enter..."));
  Label7.setVisible(true);
  Text8.setVisible(true);
  Text8.setEnabled(true);
  Text8.SetFocus();
  Command6.setVisible(false);
  Command15.setVisible(true);
}

void EraseUtility::Command15_Click() {
  if (ManualMode != 1) return;
  hideManual();
}

void EraseUtility::hideManual() {
  Label7.setVisible(false);
  Text8.setVisible(false);
  Text8.setEnabled(false);
  Command6.setVisible(true);
  Command15.setVisible(false);
  ManualMode = 0;
}

void EraseUtility::Text8_KeyPress(int& KeyAscii) {
  if (KeyAscii != ui::vbKeyReturn) return;
  KeyAscii = 0;
  const QString typed = Text8.Text();
  if (typed.isEmpty()) return;
  // An id that cannot name one record file is a record that does not exist.
  CatalogueRecord r;
  for (int i = 0; i < 5; ++i) r.fields.append(QString());
  try {
    if (!records::isRecordId(typed)) throw FileError(53, typed);
    records::readCatalogueRecord(typed, 5, r);
    if (!records::isRecordId(r.RecordId())) throw FileError(53, typed);
  } catch (const FileError& e) {
    if (e.number() == 53 || e.number() == 52) {
      Text8.setText(QString());
      return;
    }
    dialogs().MsgBox(QStringLiteral("The above error was encountered. \nClick OK to attempt to resume."),
                     platform::vbOKOnly + platform::vbCritical,
                     QStringLiteral("Unexpected Error ") + QString::number(e.number()));
    return;
  }
  addEntry(r);
  if (ManualMode == 1) Text8.setText(QString());
}

// ---------------------------------------------------------------------------------
// Cutting and clearing

void EraseUtility::Command3_Click() {
  if (EraseEntryCount >= 1) {
    CutEntryMode = 1;
    Text3.setBackColor(ui::rgb(255, 255, 0));
    Text3.setText(QStringLiteral("Double-Click An Item from the Entries List To Cut, <Esc> to cancel request"));
    List1.setEnabled(false);
    List2.SetFocus();
  }
  if (CutEntryMode != 1) {
    dialogs().MsgBox(QStringLiteral("Too few entries to do cutting!  You can only \n"
                                    "cut previously selected entries in the top box..."),
                     platform::vbOKOnly + platform::vbInformation, QStringLiteral("Too Few Entries"));
  }
}

void EraseUtility::List2_DblClick() {
  if (CutEntryMode != 1) return;
  const int n = List2.ListIndex();
  if (n < 0) return;  // nothing selected: nothing to remove
  const int lines = List2.ListCount();
  List2.RemoveItem(n);
  if (n + 1 <= EraseEntryCount) {
    EraseTotalSeconds -= EraseEntries[n].seconds;
    showTotal();
    EraseEntries.removeAt(n);
    while (List2.ListCount() > n) List2.RemoveItem(List2.ListCount() - 1);
    Text2.setText(QStringLiteral("Reindexing... WAIT..."));
    Text2.setText(QStringLiteral("Rebuilding... WAIT..."));
    for (int j = n + 1; j <= lines - 1 && j <= EraseEntries.size(); ++j)
      List2.AddItem(EraseListLine(j, EraseEntries[j - 1].text));
    if (n > 5) List2.setTopIndex(n - 5);
  }
  --EraseEntryCount;
  endCutMode();
  Text3.setText(QStringLiteral("Zedra 4  -  Erase Recordings"));
  Text2.setText(QStringLiteral("Item ") + QString::number(n + 1) + QStringLiteral(" was successfully removed..."));
}

void EraseUtility::endCutMode() {
  CutEntryMode = 0;
  List1.setEnabled(true);
  Text3.setBackColor(ui::windowBackgroundColor());
}

void EraseUtility::Command2_Click() {
  const int answer = dialogs().MsgBox(QStringLiteral("Do You Really Want to Clear all Entries You Have Made\n"
                                                     "from the List?  (Files will not be erased)."),
                                      platform::vbOKCancel + platform::vbExclamation, QStringLiteral("Clear This File?"));
  if (answer != platform::vbOK) return;
  List2.Clear();
  EraseEntries.clear();
  EraseEntryCount = 0;
  EraseTotalSeconds = 0;
  Text1.setText(QString());
}

// ---------------------------------------------------------------------------------
// The option, the run, leaving

void EraseUtility::Check1_Click() {
  if (settingOption_) return;
  try {
    records::writeEraseAskSwitch(Check1.Value() == 1);
  } catch (const FileError& e) {
    dialogs().MsgBox(QStringLiteral("The option could not be kept in %1 (%2).")
                         .arg(paths::DelAskDta(), fs::errorText(e.number())),
                     platform::vbOKOnly + platform::vbExclamation, QStringLiteral("ERASE Recordings"));
  }
}

void EraseUtility::Command1_Click() { EraseRun(); }

void EraseUtility::unexpectedError(int number, const QString& id) {
  dialogs().MsgBox(QStringLiteral("An Abnormal Error Has Occured While Deleting ") + id +
                       QStringLiteral(".DAT.\nPlease Check to Make Sure the File Was Deleted."),
                   platform::vbOKOnly + platform::vbCritical,
                   QStringLiteral("Unexpected Error: ") + QString::number(number));
}

void EraseUtility::EraseRun() {
  const int sure = dialogs().MsgBox(QStringLiteral("Are you Sure you Want to\nERASE Selected Material?"),
                                    platform::vbOKCancel + platform::vbCritical, kRunTitle);
  if (sure != platform::vbOK) return;

  const QList<Entry> entries = EraseEntries.mid(0, EraseEntryCount);
  for (int k = 1; k <= entries.size(); ++k) {
    const Entry& e = entries[k - 1];
    const QString id = e.id;
    const QString drive = e.drive;
    Text3.setText(QStringLiteral("Ready to Erase #") + QString::number(k) + QStringLiteral(")  ") + paths::DataDir() +
                  QStringLiteral("\\") + id + QStringLiteral(".DAT"));
    if (Check1.Value() == 1) {
      const int answer = dialogs().MsgBox(QStringLiteral("Erase ") + id + QStringLiteral(" ?"),
                                          platform::vbYesNo + platform::vbCritical, kRunTitle);
      if (answer == platform::vbNo) continue;
    }
    Text2.setText(QStringLiteral("Currently Erasing ") + id + QStringLiteral(".DAT"));
    Text2.Refresh();

    // The record first, by its exact name (an id that is no file name deletes nothing).
    try {
      fs::Kill(records::catalogueRecordPath(id));
    } catch (const FileError& err) {
      if (err.number() == 53) {
        dialogs().MsgBox(QStringLiteral("Couldn't Delete ") + id +
                             QStringLiteral(".DAT. File Doesn't Exist in the Specified Directory \n") + kSearchManually,
                         platform::vbOKOnly + platform::vbCritical,
                         QStringLiteral("No Audio File Not Found in ") + paths::DataDir());
      } else {
        unexpectedError(err.number(), id);
      }
    }

    // Then the audio: .WAV, then .MP3, each that exists.
    QString wav, mp3;
    for (const QString& ext : {QStringLiteral(".WAV"), QStringLiteral(".MP3")}) {
      try {
        const QString path = records::audioFileName(drive, id, ext);
        if (!fs::dir(path).isEmpty()) (ext == QStringLiteral(".WAV") ? wav : mp3) = path;
      } catch (const FileError& err) {
        unexpectedError(err.number(), id);
      }
    }
    Text2.setText(QStringLiteral("Currently Erasing ") + drive + QStringLiteral(":\\ZDWAVE\\") + id +
                  QStringLiteral(".WAV"));
    Text2.Refresh();
    for (const QString& path : {wav, mp3}) {
      if (path.isEmpty()) continue;
      try {
        fs::Kill(path);
      } catch (const FileError& err) {
        unexpectedError(err.number(), id);
      }
    }
    if (wav.isEmpty() && mp3.isEmpty()) {
      dialogs().MsgBox(QStringLiteral("Couldn't Delete ") + id +
                           QStringLiteral(".WAV or .MP3 File Doesn't Exist in Specified Directory \n") + kSearchManually,
                       platform::vbOKOnly + platform::vbCritical,
                       QStringLiteral("No Audio File Not Found in ") + drive + QStringLiteral(":\\ZDWAVE"));
    }
  }

  // A fresh load's state.
  for (ui::ListBox* l : {&List1, &List2, &List3, &List4}) l->Clear();
  EraseEntries.clear();
  EraseEntryCount = 0;
  EraseTotalSeconds = 0;
  Text1.setText(QString());
  setViewButtons(false, true, true);
  ListsLoaded = 0;
  Text2.setText(QStringLiteral("Done.."));
  Label3.setCaption(QStringLiteral("Existing Files:  [Spots]"));
  hideManual();
  endCutMode();
  CatalogueLoad();
}

void EraseUtility::Command9_Click() {
  if (EraseEntryCount >= 1) {
    const int answer = dialogs().MsgBox(QStringLiteral("Do you want to Quit Without Erasing?\nChoose YES to Quit Now."),
                                        platform::vbYesNoCancel + platform::vbExclamation,
                                        QStringLiteral("List Not Erased"));
    if (answer == platform::vbCancel) return;
    if (answer == platform::vbNo) EraseRun();
  }
  closeWindow();
}

void EraseUtility::closeWindow() {
  List2.Clear();
  EraseEntries.clear();
  EraseEntryCount = 0;
  EraseTotalSeconds = 0;
  Text1.setText(QString());
  ListsLoaded = 0;
  closing_ = true;
  unload();
}

void EraseUtility::Form_QueryUnload(int& /*Cancel*/, int UnloadMode) {
  if (closing_ || UnloadMode != ui::vbFormControlMenu) return;
  // The close box: the same question, but the window closes whatever is answered.
  if (EraseEntryCount >= 1) {
    const int answer = dialogs().MsgBox(QStringLiteral("Do you want to Quit Without Erasing?\nChoose YES to Quit Now."),
                                        platform::vbYesNoCancel + platform::vbExclamation,
                                        QStringLiteral("List Not Erased"));
    if (answer == platform::vbNo) EraseRun();
  }
  EraseEntries.clear();
  EraseEntryCount = 0;
  EraseTotalSeconds = 0;
  ListsLoaded = 0;
}
