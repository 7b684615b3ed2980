#include "MDIMainMenu/utilities/PrintRecordingsMDI.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/fs/Fs.h"
#include "platform/print/Printer.h"
#include "platform/time/Clock.h"
#include "records/DateText.h"
#include "records/Numbers.h"
#include "records/TextRecord.h"

namespace {

namespace print = platform::print;

constexpr int kFirstKeyCol = 10;  // FileKey, AccountKey, TitleKey: columns 10, 11, 12

// One grid column of a listing: its heading, the record field it shows (0: nothing), its
// width in twips and whether its data cells stand left and top.
struct Column {
  const char* heading;
  int field;
  int width;
  bool leftTop;
};

struct Layout {
  const char* pattern;
  const char* title;       // the kind heading
  const char* present;     // "... Files Present" after the count; nullptr: none shown
  const char* noneStatus;
  const char* noneBox;
  const char* loaded;
  int fieldsRead;          // the ninth liner field is read and dropped
  int fieldsKept;
  Column cols[9];
  // Record fields joined into each key; empty: the key stays empty.
  std::initializer_list<int> keys[3];
};

const Layout& layoutOf(int kind) {
  static const Layout spots{"S*.DAT", "PRINT SPOTS", " Spot Files Present", "NO SPOT FILES FOUND",
                            "No Spot Files Found", "Spots Loaded", 9, 9,
                            {{"Filename", 2, 1000, false}, {"Account", 4, 1500, true}, {"Title", 5, 1500, false},
                             {"Start Date", 6, 900, true}, {"Kill Date", 7, 900, true}, {"Length", 1, 1000, false},
                             {"Prod.", 8, 500, false}, {"Annc.", 9, 500, false}, {"Drive", 3, 500, false}},
                            {{2, 4, 5, 6, 8}, {4, 2, 5, 6}, {5, 2, 4, 6}}};
  static const Layout music{"M*.DAT", "PRINT MUSIC", nullptr, "NO MUSIC FILES FOUND",
                            "No Music Files Found", "Music Loaded", 8, 8,
                            {{"Filename", 2, 1000, false}, {"Artist", 4, 1750, true}, {"Title", 5, 2000, false},
                             {"Start Date", 7, 900, true}, {"Length", 1, 900, true}, {"From", 8, 500, true},
                             {"Rotat", 6, 500, false}, {"Drive", 3, 500, false}, {"", 0, 0, false}},
                            {{2, 4, 5, 7, 8}, {4, 2, 5}, {5, 2, 4}}};
  static const Layout liners{"L*.DAT", "PRINT LINERS", " Liner Files Present", "NO LINER FILES FOUND",
                             "No Liner Files Found", "Liners Loaded", 9, 8,
                             {{"Filename", 2, 1000, false}, {"Title", 4, 1750, true}, {"Announcer", 5, 500, false},
                              {"Type", 6, 500, false}, {"Length", 1, 900, true}, {"Start Date", 7, 1000, true},
                              {"Kill Date", 8, 1000, true}, {"Drive", 3, 500, false}, {"", 0, 0, false}},
                             {{2, 4, 5, 7}, {}, {4, 2, 5, 7}}};
  return kind == PrintRecordingsMDI::kMusic ? music : kind == PrintRecordingsMDI::kLiners ? liners : spots;
}

QString field(const QStringList& entry, int n) { return n >= 1 && n <= entry.size() ? entry[n - 1] : QString(); }

}  // namespace

PrintRecordingsMDI::PrintRecordingsMDI() : ui::Form(ui::FormKind::Normal) {}

QString PrintRecordingsMDI::banner() { return QStringLiteral("Zedra 4  -  Recordings Listings"); }

QString PrintRecordingsMDI::minutesText(const QString& lengthSeconds) {
  return records::CStr(records::Val(lengthSeconds) / 60).left(4);
}

void PrintRecordingsMDI::build() {
  setCaption("Print Recordings Utility");
  setSize(11100, 7300);
  MSFlexGrid1.create(*this, 240, 480, 9255, 4695);
  Frame1.create(*this, "Select Recording Type:", 3360, 960, 4095, 1935);
  Command7.create(Frame1, "&Spots", 720, 360, 1215, 495);
  Command8.create(Frame1, "&Music", 2280, 360, 1215, 495);
  Command9.create(Frame1, "&Liners", 1560, 1080, 1215, 495);
  Command1.create(*this, "So&rt", 9600, 480, 1095, 495);
  Command3.create(*this, "&Print All", 9600, 1200, 1095, 495);
  Command4.create(*this, "Print &Range", 9600, 1920, 1095, 495);
  sortOn_ = false;
  printOn_ = false;
  updateButtons();
  Command21.create(*this, "R&estart", 9600, 2640, 1095, 495);
  Command2.create(*this, "&Quit", 9600, 3360, 1095, 495);

  Frame2.create(*this, "Select Sort:", 3600, 2880, 3615, 1935);
  Command15.create(Frame2, "&File Name", 240, 360, 1455, 495);
  Command15.setToolTipText("Display in Alphabetical Order by File Name");
  Command16.create(Frame2, "&Account/Artist", 1920, 360, 1455, 495);
  Command16.setToolTipText("Display in Alphabetical Order by Account/Artist");
  Command19.create(Frame2, "&Title", 240, 1080, 1455, 495);
  Command19.setToolTipText("Arrange in Order of Play ('All' Only)");
  Command17.create(Frame2, "&Cancel", 1920, 1080, 1455, 495);
  Frame2.setVisible(false);

  // Over the foot of the grid, clear of the status and the report's title.
  Frame3.create(*this, "Select Range", 3120, 4020, 4215, 1095);
  Frame3.setToolTipText("Select Lowest and Highest Values");
  Label2.create(Frame3, "Lowest:", 240, 360, 700, 255);
  Text2.create(Frame3, 960, 240, 735, 285);
  Label1.create(Frame3, "Highest:", 240, 720, 700, 255);
  Text3.create(Frame3, 960, 600, 735, 285);
  Command23.create(Frame3, "&Done", 1920, 360, 975, 495);
  Command24.create(Frame3, "&Cancel", 3000, 360, 975, 495);
  Frame3.setVisible(false);

  Text5.create(*this, 240, 5250, 2775, 285);
  Label3.create(*this, "", 5640, 5280, 2535, 255);
  Label3.setFontBold(true);
  Label4.create(*this, "", 7080, 5640, 3735, 615);
  Label4.setToolTipText(
      "To change Default Printer:  Start>Settings>Printers>Dbl Click on Desired Printer > Click on 'Set as Default'");
  Text1.create(*this, 120, 6360, 9615, 285);
  Text1.setText(banner());
  Text1.setLocked(true);
  Text1.setBackColor(ui::qbColor(7));
  Image1.create(*this, 9840, 5040, 975, 495);
  Timer1.create(0, true);

  Command7.onClick = [this] { Command7_Click(); };
  Command8.onClick = [this] { Command8_Click(); };
  Command9.onClick = [this] { Command9_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
  Command21.onClick = [this] { Command21_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command15.onClick = [this] { Command15_Click(); };
  Command16.onClick = [this] { Command16_Click(); };
  Command19.onClick = [this] { Command19_Click(); };
  Command17.onClick = [this] { Command17_Click(); };
  Command23.onClick = [this] { Command23_Click(); };
  Command24.onClick = [this] { Command24_Click(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
}

void PrintRecordingsMDI::Form_Load() {
  // Each opening starts afresh.
  ReportKind = 0;
  RowCount = 0;
  for (auto& list : ReportList) list.clear();
  RangePrintMode = 0;
  listShown_ = false;
  load_.cancel();
  loadingList_.clear();
  try {
    platform::fs::ChDrive("C");
    platform::fs::ChDir("C:\\ZDDATA");
  } catch (const platform::fs::FileError&) {
    // No catalogue folder yet: every kind loads as having no record.
  }
  SortMode = 0;
  sortOn_ = false;
  updateButtons();
  Frame1.setVisible(true);
  Timer1.setInterval(2500);
}

void PrintRecordingsMDI::Form_Unload(int& /*Cancel*/) {
  // A kind being loaded is dropped with the window; a printout being laid out goes on to
  // the printer (it holds its own copy of the list).
  load_.cancel();
  loadingList_.clear();
}

void PrintRecordingsMDI::updateButtons() {
  const bool busy = load_.running() || printing_.running();
  Command1.setEnabled(sortOn_ && !busy);
  Command3.setEnabled(printOn_ && !busy);
  Command4.setEnabled(printOn_ && !busy);
}

void PrintRecordingsMDI::Command7_Click() {
  ReportKind = kSpots;
  Frame1.setVisible(false);
  Text5.setText("Loading Spots, Please Wait...");
  Text5.Refresh();
  LoadSpotList();
}

void PrintRecordingsMDI::Command8_Click() {
  ReportKind = kMusic;
  Frame1.setVisible(false);
  Text5.setText("Loading Music, Please Wait...");
  Text5.Refresh();
  LoadMusicList();
}

void PrintRecordingsMDI::Command9_Click() {
  ReportKind = kLiners;
  Frame1.setVisible(false);
  LoadLinerList();
}

void PrintRecordingsMDI::LoadSpotList() { loadKind(kSpots); }
void PrintRecordingsMDI::LoadMusicList() { loadKind(kMusic); }
void PrintRecordingsMDI::LoadLinerList() { loadKind(kLiners); }

void PrintRecordingsMDI::loadKind(int kind) {
  const Layout& k = layoutOf(kind);
  Label3.setCaption(k.title);
  Label3.Refresh();
  try {
    platform::fs::ChDrive("C");
    platform::fs::ChDir("C:\\ZDDATA");
  } catch (const platform::fs::FileError&) {
    // no catalogue folder: the listing below finds no record
  }
  loadingKind_ = kind;
  loadingList_.clear();
  // The catalogue is read beside the window thread; the grid fills from the rows in batches.
  const auto readRow = [kind](platform::fs::FolderReader& data, const QString& name) -> std::optional<LoadedRow> {
    const Layout& k = layoutOf(kind);
    QStringList values;
    try {
      records::readValues(data, name, k.fieldsRead, values);
    } catch (const platform::fs::FileError&) {
      // A record that cannot be read lists with empty fields.
    }
    // A short record shows its missing fields empty.
    while (values.size() < k.fieldsKept) values << QString();
    LoadedRow row;
    row.entry = values.mid(0, k.fieldsKept);
    row.cells.resize(12);
    for (int c = 1; c <= 9; ++c)
      if (k.cols[c - 1].field != 0) row.cells[c - 1] = field(row.entry, k.cols[c - 1].field).toStdString();
    for (int key = 0; key < 3; ++key) {
      QString text;
      for (int f : k.keys[key]) text += field(row.entry, f);
      row.cells[kFirstKeyCol - 1 + key] = text.toStdString();
    }
    return row;
  };
  const auto listNames = [pattern = QStringLiteral("C:\\ZDDATA\\") + k.pattern] {
    QStringList names = platform::fs::dir(pattern);
    // The listing's second name goes last: a, b, c, d load as a, c, d, b.
    if (names.size() > 2) names.move(1, names.size() - 1);
    return names;
  };
  load_.start({.read = ui::readFolder<LoadedRow>(QStringLiteral("C:\\ZDDATA"), listNames, readRow),
               .take = [this](LoadedRow& row) { takeRow(row); },
               .progress = [this](int done, int total) { Text5.setText(ui::loadingText(done, total)); },
               .done = [this] { finishLoad(); }});
  updateButtons();
}

void PrintRecordingsMDI::takeRow(LoadedRow& row) {
  const Layout& k = layoutOf(loadingKind_);
  ui::Grid& g = MSFlexGrid1;
  if (loadingList_.isEmpty()) {
    // The first record found: the grid takes the kind's columns, headings only.
    g.setRows(1);
    g.setCols(13);
    g.setColWidth(0, 750);
    for (int c = 1; c <= 9; ++c) g.setColWidth(c, k.cols[c - 1].width);
    for (int c = kFirstKeyCol; c < kFirstKeyCol + 3; ++c) g.setColWidth(c, 0);
    g.setAllowUserResizing(ui::flexResizeColumns);
    for (int c = 1; c <= 9; ++c) g.setTextMatrix(0, c, k.cols[c - 1].heading);
  }
  loadingList_.append(std::move(row.entry));
  // Built by appending: " " + std::string draws a false -Wrestrict from GCC 12.
  const std::string number = std::string(" ").append(std::to_string(loadingList_.size()));
  std::array<std::string_view, 13> cells;
  std::array<unsigned char, 13> aligns;
  cells[0] = number;
  aligns[0] = ui::flexAlignGeneral;
  for (int c = 1; c <= 12; ++c) {
    cells[c] = row.cells[c - 1];
    aligns[c] = c <= 9 && k.cols[c - 1].leftTop ? ui::flexAlignLeftTop : ui::flexAlignGeneral;
  }
  g.AddCells(cells, aligns);
}

void PrintRecordingsMDI::finishLoad() {
  const int kind = loadingKind_;
  const Layout& k = layoutOf(kind);
  const int n = static_cast<int>(loadingList_.size());
  ReportList[kind] = std::move(loadingList_);
  loadingList_.clear();
  updateButtons();
  if (n == 0) {
    Text5.setText(k.noneStatus);
    platform::dialogs().MsgBox(k.noneBox, platform::vbOKOnly + platform::vbExclamation, "");
    MSFlexGrid1.Clear();
    listShown_ = false;
    Frame1.setVisible(true);
    return;
  }
  RowCount = n;
  listShown_ = true;
  sortOn_ = true;
  printOn_ = true;
  updateButtons();
  Command16.setEnabled(kind != kLiners);
  Text5.setText(k.loaded);
}

void PrintRecordingsMDI::Command21_Click() {
  if (platform::dialogs().MsgBox("Do you want to start again?", platform::vbOKCancel + platform::vbQuestion,
                                 "Restart?") != platform::vbOK)
    return;
  ui::Grid& g = MSFlexGrid1;
  if (load_.running()) {
    // The kind being loaded is dropped: the list loaded before stays, as after a load.
    load_.cancel();
    loadingList_.clear();
    Text5.setText(QString());
    updateButtons();
  }
  // Down to the heading row and one empty data row, then every cell emptied: the same grid
  // as emptying first, without going through the texts of a long list's rows.
  if (g.Rows() > 2) g.RemoveItems(1, g.Rows() - 2);
  if (g.Rows() < 2) g.setRows(2);
  g.Clear();
  g.Refresh();
  listShown_ = false;
  Frame1.setVisible(true);
}

void PrintRecordingsMDI::Command2_Click() { unload(); }

void PrintRecordingsMDI::Command1_Click() { Frame2.setVisible(true); }

void PrintRecordingsMDI::Command15_Click() { sortRows(); }

void PrintRecordingsMDI::Command16_Click() {
  SortMode = 2;
  sortRows();
}

void PrintRecordingsMDI::Command19_Click() {
  SortMode = 3;
  sortRows();
}

void PrintRecordingsMDI::Command17_Click() { Frame2.setVisible(false); }

void PrintRecordingsMDI::sortRows() {
  ui::Grid& g = MSFlexGrid1;
  const int kind = ReportKind;
  const int rows = std::min({RowCount, static_cast<int>(ReportList[kind].size()), g.Rows() - 1});
  if (!listShown_ || rows < 1) {
    // Nothing listed (after "R&estart"): there is nothing to sort.
    Frame2.setVisible(false);
    SortMode = 0;
    return;
  }
  Text5.setText("Sorting.  Please Wait...");
  Text5.Refresh();
  Frame2.setVisible(false);
  const int keyCol = SortMode == 2 ? kFirstKeyCol + 1 : SortMode == 3 ? kFirstKeyCol + 2 : kFirstKeyCol;
  g.setCol(keyCol);
  g.setSort(ui::flexSortStringAscending);
  g.Refresh();
  const Layout& k = layoutOf(kind);
  for (int r = 1; r <= rows; ++r) {
    g.setTextMatrix(r, 0, " " + QString::number(r));
    QStringList entry(k.fieldsKept);
    for (int c = 1; c <= 9; ++c)
      if (k.cols[c - 1].field != 0) entry[k.cols[c - 1].field - 1] = g.TextMatrix(r, c);
    ReportList[kind][r - 1] = entry;
  }
  Text5.setText(SortMode == 2 ? "Sorted By Account Name" : SortMode == 3 ? "Sorted By Title" : "Sorted By File Name");
  SortMode = 0;
}

void PrintRecordingsMDI::Command3_Click() { PrintReport(); }

void PrintRecordingsMDI::Command4_Click() {
  RangePrintMode = 1;
  printOn_ = false;
  updateButtons();
  Text1.setBackColor(ui::qbColor(14));
  Text1.setText("Enter A Beginning Through Ending Number to Print - Then <Done>");
  Frame3.setBackColor(ui::qbColor(11));
  Label1.setBackColor(ui::qbColor(11));
  Label2.setBackColor(ui::qbColor(11));
  Frame3.setCaption("Select Range to Print:");
  Frame3.setVisible(true);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Label2, &Text2, &Text3}) {
    c->setVisible(true);
    c->setEnabled(true);
  }
}

void PrintRecordingsMDI::Command23_Click() {
  if (!ui::checkRange(Text2, Text3, RowCount)) return;
  if (RangePrintMode == 1) PrintReport();
}

void PrintRecordingsMDI::Command24_Click() {
  endRangeEntry();
  RangePrintMode = 0;
}

void PrintRecordingsMDI::endRangeEntry() {
  Text1.setBackColor(ui::qbColor(7));
  Text1.setText(banner());
  printOn_ = true;
  updateButtons();
  Frame3.setVisible(false);
}

void PrintRecordingsMDI::printHeader(print::Printer& p, int kind, bool firstPage) {
  const QString date = records::shortDate(platform::time::clock().now().date());
  QString title, label, heading;
  switch (kind) {
    case kMusic:
      title = "  The Zedra MUSIC Listings     -  Created on: ";
      label = "    Page: ";
      heading = "     I.D.         Artist            Title        Len.   (Min.)   Start  From  Dr";
      break;
    case kLiners:
      title = "  The Zedra LINER Listings     -  Created: ";
      label = "   Page: ";
      heading = "     I.D.    Description      Anc Typ Len.  (Min.)    Start      Kill    Dr";
      break;
    default:
      title = firstPage ? "Zedra SPOT Listings    -  Created on: " : "Zedra SPOT Recordings  -  Printed on: ";
      label = "    Page: ";
      heading = firstPage ? " I.D.      Account         Title             Len.  (Min.)  Start    Kill  P A D "
                          : "      I.D.    Account         Title         Len.  (Min.)  Start    Kill   P A D";
      break;
  }
  p.Print(QString(80, '^'));
  p.Print({{0, title}, {0, date}, {0, label}, {0, print::Num(p.Page())}});
  p.Print(QString(80, '-'));
  p.Print(heading);
  p.Print(QString(80, '-'));
}

void PrintRecordingsMDI::printRow(print::Printer& p, int kind, int i, const QStringList& e) {
  const QString minutes = "(" + minutesText(field(e, 1)) + ")";
  const QString number = print::Num(i);
  switch (kind) {
    case kMusic:
      p.Print({{1, number}, {7, field(e, 2)}, {14, field(e, 4).left(17)}, {32, field(e, 5).left(17)},
                              {50, field(e, 1)}, {57, minutes}, {64, field(e, 7)}, {73, field(e, 8)}, {79, field(e, 3)}});
      break;
    case kLiners:
      p.Print({{1, number}, {6, field(e, 2)}, {13, field(e, 4)}, {34, field(e, 5)}, {37, field(e, 6)},
                              {40, field(e, 1)}, {46, minutes}, {54, field(e, 7)}, {64, field(e, 8)}, {75, field(e, 3)}});
      break;
    default:
      p.Print({{1, number}, {6, field(e, 2)}, {13, field(e, 4)}, {29, field(e, 5)}, {45, field(e, 1)},
                              {51, minutes}, {57, field(e, 6)}, {66, field(e, 7)}, {75, field(e, 8)},
                              {77, field(e, 9)}, {79, field(e, 3)}});
      break;
  }
}

void PrintRecordingsMDI::PrintReport() {
  // A document of its own, so that another window's printout never mixes into it while
  // this one is laid out in batches.
  auto job = std::make_shared<print::Printer>();
  job->setBackend(&print::printer().backend());
  const int answer = platform::dialogs().MsgBox("Make sure printer is ready, then press OK",
                                                platform::vbOKCancel + platform::vbInformation, "Ready to Print");
  job->setFontName("Terminal");
  job->setFontSize(10);
  if (RangePrintMode == 1) endRangeEntry();
  if (answer == platform::vbCancel) {
    job->EndDoc();
    RangePrintMode = 0;
    return;
  }
  const int kind = ReportKind;
  printHeader(*job, kind, true);
  int lowest = 1;
  int highest = RowCount;
  if (RangePrintMode == 1) {
    lowest = ui::wholeNumber(Text2.Text());
    highest = ui::wholeNumber(Text3.Text());
  }
  RangePrintMode = 0;
  // The rows as they stand now (a sort meanwhile does not reorder this printout). Never
  // past the rows of the list (after a load that found nothing it is empty).
  const QList<QStringList> list = ReportList[kind];
  highest = std::min(highest, static_cast<int>(list.size()));
  // One row a step: 53 rows to a page, each later page under its own header; a listing
  // that fills its last page exactly ends with a page of the header alone.
  int i = std::max(lowest, 1) - 1;
  int lines = 0;
  const auto step = [job, kind, list, highest, i, lines]() mutable {
    if (i >= highest) return false;
    ++i;
    ++lines;
    printRow(*job, kind, i, list[i - 1]);
    if (lines == 53) {
      job->NewPage();
      printHeader(*job, kind, false);
      lines = 0;
    }
    return i < highest;
  };
  printing_.start(step, [this, job] {
    job->EndDocInBackground();
    if (isLoaded()) updateButtons();
  });
  updateButtons();
}

void PrintRecordingsMDI::Timer1_Timer() {
  Label4.setCaption("Default Printer: " + print::printer().DeviceName());
  Label4.Refresh();
}
