#include "logmaint/Quendrel.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <initializer_list>
#include <optional>

#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "platform/print/Printer.h"
#include "platform/time/Clock.h"
#include "platform/ui/RangeBoxes.h"
#include "records/DateText.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace {

namespace fs = platform::fs;
namespace print = platform::print;
using platform::dialogs;
using platform::vbCancel;
using platform::vbCritical;
using platform::vbExclamation;
using platform::vbInformation;
using platform::vbOK;
using platform::vbOKCancel;
using platform::vbOKOnly;
using platform::vbQuestion;

constexpr int kRowsPerPage = 53;
constexpr int kSourceColumn = 66;

QString templateDir() { return records::paths::TemplateDir(); }

// The column captions above the grid, spaced to stand over their columns.
QString captionLine() {
  return " #" + QString(20, ' ') + "Date" + QString(22, ' ') + "Time" + QString(28, ' ') + "File" + QString(28, ' ') +
         "Account/Artist" + QString(27, ' ') + "Source";
}

void invalidNameBox() {
  dialogs().MsgBox("You Have Probably Entered an Invalid File Name - Try Again", vbOKOnly + vbCritical,
                   "Path/File Access Error");
}

// Whether two Windows paths name one file (names match ignoring case).
bool sameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  try {
    return fs::resolve(a) == fs::resolve(b);
  } catch (const fs::FileError&) {
    return false;
  }
}

// The first or last n characters of a UTF-8 text. Texts read from the code page are all
// in the Basic Multilingual Plane, so characters count here as they do in a QString.
std::string_view firstChars(std::string_view s, int n) {
  std::size_t i = 0;
  for (; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n-- == 0) break;
  return s.substr(0, i);
}

std::string_view lastChars(std::string_view s, int n) {
  std::size_t i = s.size();
  while (i > 0 && n > 0)
    if ((static_cast<unsigned char>(s[--i]) & 0xC0) != 0x80) --n;
  return s.substr(i);
}

void changeDir(const QString& dir) {
  try {
    fs::ChDrive("C");
    fs::ChDir(dir);
  } catch (const fs::FileError&) {
    // A missing folder shows when a log is read or written there.
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// LogRecordList

int LogRecordList::size() const { return owner_.RowCount; }

records::PlayLogRecord LogRecordList::entry(int k) const {
  const ui::GridStore& s = owner_.MSFlexGrid1.store();
  return {s.text(k, 1), s.text(k, 2), s.text(k, 3), s.text(k, 4), s.text(k, 5)};
}

// ---------------------------------------------------------------------------------------
// Window

Quendrel::Quendrel() { forms::setMainForm(this); }

QString Quendrel::banner() { return QStringLiteral("Zedra 4  -  Verification Log Maintenance"); }

bool Quendrel::isBareFileName(const QString& name) {
  return fs::isSafeName(name) && !name.contains('*') && !name.contains('?');
}

void Quendrel::build() {
  setCaption("Zedra Verification Log Maintenance");
  setSize(9465, 6795);
  centre();

  MSFlexGrid1.create(*this, 0, 480, 8535, 4815);
  Text4.create(*this, 0, 240, 8535, 285);
  Text4.setLocked(true);
  Text5.create(*this, 240, 5280, 2775, 285);
  Text5.setLocked(true);
  Label3.create(*this, "", 5640, 5280, 2535, 255);
  Label3.setFontBold(true);
  // Inside the window, with the same margin as on its left (the design's 9615 ran past the edge).
  Text1.create(*this, 120, 6360, 9225, 285);
  Text1.setText(banner());
  Text1.setLocked(true);
  Text1.setFontBold(true);
  Text1.setBackColor(ui::qbColor(7));
  Image1.create(*this, 600, 5640, 2040, 630);

  Command1.create(*this, "So&rt", 3480, 5760, 1215, 375);
  Command1.setEnabled(false);
  Command3.create(*this, "&Print All", 4800, 5760, 1215, 375);
  Command3.setEnabled(false);
  Command4.create(*this, "Print &Range", 6120, 5760, 1215, 375);
  Command4.setEnabled(false);
  Command22.create(*this, "&Cut Range", 7440, 5760, 1215, 375);
  Command22.setEnabled(false);
  Command22.setToolTipText("Cut a section from the display");
  Command6.create(*this, "&Erase a Log", 8640, 840, 795, 495);
  Command6.setEnabled(false);
  Command6.setToolTipText("Clear contents of Log File from Hard Drive");
  Command5.create(*this, "&Save Log", 8640, 1440, 795, 495);
  Command5.setEnabled(false);
  Command5.setToolTipText("Clear a range of this log from the Hard Drive");
  Command21.create(*this, "R&estart", 8640, 2040, 795, 495);
  Command2.create(*this, "&Quit", 8640, 2640, 795, 495);
  // The narrow column beside the grid takes its captions in a smaller type.
  for (ui::CommandButton* b : {&Command6, &Command5, &Command21, &Command2}) b->setFontSize(7);

  // The frames stand over the grid: each hides what lies under it.
  Frame1.create(*this, "Select a Day to Work with:", 2280, 960, 4095, 3735);
  Frame1.setBackColor(ui::buttonFaceColor());
  Command7.create(Frame1, "&Monday", 720, 360, 1215, 495);
  Command8.create(Frame1, "&Tuesday", 2280, 360, 1215, 495);
  Command9.create(Frame1, "&Wednesday", 720, 1080, 1215, 495);
  Command10.create(Frame1, "Th&ursday", 2280, 1080, 1215, 495);
  Command11.create(Frame1, "&Friday", 720, 1800, 1215, 495);
  Command12.create(Frame1, "&Saturday", 2280, 1800, 1215, 495);
  Command13.create(Frame1, "Su&nday", 720, 2520, 1215, 495);
  Command14.create(Frame1, "&All", 2280, 2520, 1215, 495);
  OpenOtherLog.create(Frame1, "&Other", 1560, 3120, 1215, 495);

  Frame4.create(*this, "SAVE LOG:", 840, 1560, 6135, 3375);
  Frame4.setFontBold(true);
  Frame4.setBackColor(ui::buttonFaceColor());
  Drive1.create(Frame4, 240, 240, 1935, 315);
  Dir1.create(Frame4, 240, 720, 1935, 1440);
  File1.create(Frame4, 2280, 240, 2055, 2040);
  Label4.create(Frame4, "Filename:", 1800, 2560, 1275, 255);
  Label4.setAlignment(ui::Label::RightJustify);
  Text6.create(Frame4, 3120, 2520, 2655, 285);
  Label5.create(Frame4, "Save as type:", 1560, 2920, 1515, 255);
  Label5.setAlignment(ui::Label::RightJustify);
  Combo1.create(Frame4, 3120, 2880, 2655, 315);
  Combo1.setText("Log Files: (*.LOG)");
  Command20.create(Frame4, "&Save", 4560, 600, 1335, 495);
  Command20.setEnabled(false);
  Command25.create(Frame4, "&Cancel", 4560, 1680, 1335, 495);
  Frame4.setVisible(false);

  Frame2.create(*this, "Select Sort:", 3120, 1800, 3615, 1935);
  Frame2.setBackColor(ui::buttonFaceColor());
  Command15.create(Frame2, "&File Name", 240, 360, 1455, 495);
  Command15.setToolTipText("Display in Alphabetical Order by File Name");
  Command16.create(Frame2, "&Account/Artist", 1920, 360, 1455, 495);
  Command16.setToolTipText("Display in Alphabetical Order by Account/Artist");
  Command19.create(Frame2, "&Play Order", 240, 1080, 1455, 495);
  Command19.setToolTipText("Arrange in Order of Play ('All' Only)");
  Command17.create(Frame2, "&Cancel", 1920, 1080, 1455, 495);
  Frame2.setVisible(false);

  // Over the foot of the grid, clear of the status, the file label and the button row.
  Frame3.create(*this, "Select Range", 2760, 4080, 4215, 1095);
  Frame3.setToolTipText("Select Lowest and Highest Values");
  Label2.create(Frame3, "Lowest:", 240, 360, 700, 255);
  Text2.create(Frame3, 960, 240, 735, 285);
  Label1.create(Frame3, "Highest:", 240, 720, 700, 255);
  Text3.create(Frame3, 960, 600, 735, 285);
  Command23.create(Frame3, "&Done", 1920, 360, 975, 495);
  Command24.create(Frame3, "&Cancel", 3000, 360, 975, 495);
  Frame3.setVisible(false);

  Command7.onClick = [this] { Command7_Click(); };
  Command8.onClick = [this] { Command8_Click(); };
  Command9.onClick = [this] { Command9_Click(); };
  Command10.onClick = [this] { Command10_Click(); };
  Command11.onClick = [this] { Command11_Click(); };
  Command12.onClick = [this] { Command12_Click(); };
  Command13.onClick = [this] { Command13_Click(); };
  Command14.onClick = [this] { Command14_Click(); };
  OpenOtherLog.onClick = [this] { OpenOtherLog_Click(); };
  Drive1.onChange = [this] { Drive1_Change(); };
  Dir1.onChange = [this] { Dir1_Change(); };
  File1.onClick = [this] { File1_Click(); };
  Text6.onChange = [this] { Text6_Change(); };
  Combo1.onChange = [this] { Combo1_Change(); };
  Combo1.onClick = [this] { Combo1_Click(); };
  Command20.onClick = [this] { Command20_Click(); };
  Command25.onClick = [this] { Command25_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command17.onClick = [this] { Command17_Click(); };
  Command15.onClick = [this] { Command15_Click(); };
  Command16.onClick = [this] { Command16_Click(); };
  Command19.onClick = [this] { Command19_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
  Command22.onClick = [this] { Command22_Click(); };
  Command23.onClick = [this] { Command23_Click(); };
  Command24.onClick = [this] { Command24_Click(); };
  Command5.onClick = [this] { Command5_Click(); };
  Command6.onClick = [this] { Command6_Click(); };
  Command21.onClick = [this] { Command21_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
}

void Quendrel::Form_Load() {
  // A crash or power cut of the players may have left a log ending in part of a record.
  records::cutTornLogTails();
  changeDir(templateDir());
  // The file frame's lists start where the logs are.
  try {
    Dir1.setPath(fs::CurDir('C'));
    File1.setPath(Dir1.Path());
  } catch (const fs::FileError&) {
  }
  Command1.setEnabled(false);
  ui::Grid& g = MSFlexGrid1;
  g.setCols(9);
  // The sort keys (columns 6 to 8) are the sorts' own: no width, so no scrolling shows them.
  const int widths[] = {750, 1500, 1500, 1500, 2750, 550, 0, 0, 0};
  for (int c = 0; c < 9; ++c) g.setColWidth(c, widths[c]);
  g.setAllowUserResizing(ui::flexResizeNone);
  Text4.setVisible(false);
  Frame1.setVisible(true);
}

// ---------------------------------------------------------------------------------------
// Choosing and loading a log

void Quendrel::chooseDay(const QString& logName) {
  LogName = logName;
  LoadLog();
}

void Quendrel::Command7_Click() { chooseDay("MON.LOG"); }
void Quendrel::Command8_Click() { chooseDay("TUE.LOG"); }
void Quendrel::Command9_Click() { chooseDay("WED.LOG"); }
void Quendrel::Command10_Click() { chooseDay("THU.LOG"); }
void Quendrel::Command11_Click() { chooseDay("FRI.LOG"); }
void Quendrel::Command12_Click() { chooseDay("SAT.LOG"); }
void Quendrel::Command13_Click() { chooseDay("SUN.LOG"); }
void Quendrel::Command14_Click() { chooseDay("ALL"); }

void Quendrel::enableLogButtons(bool enabled) {
  for (ui::CommandButton* b : {&Command1, &Command3, &Command4, &Command22, &Command5}) b->setEnabled(enabled);
  // "ALL" names no file of its own: there is nothing to erase.
  Command6.setEnabled(enabled && LogName != QLatin1String("ALL"));
}

QString Quendrel::dayLogPath(const QString& name) const { return templateDir() + '\\' + name; }

Quendrel::KnownLog* Quendrel::knownLog(const QString& path) {
  for (KnownLog& l : knownLogs_)
    if (sameFile(path, l.path)) return &l;
  return nullptr;
}

void Quendrel::rememberLog(const QString& path, const fs::ReadMark& mark) {
  if (KnownLog* known = knownLog(path)) known->mark = mark;
  else knownLogs_.append({path, mark});
}

void Quendrel::LoadLog() {
  SortedFlag = 0;
  Label3.setCaption("File in Use: " + LogName);
  Label3.Refresh();
  Text5.setText("Loading - Please Wait...");
  Text5.Refresh();
  Frame1.setVisible(false);
  enableLogButtons(true);
  Text4.setVisible(true);
  Text4.setText(captionLine());
  ui::placeCaptionLine(Text4, MSFlexGrid1);

  ui::Grid& g = MSFlexGrid1;
  // The grid holds one empty data row below the rows loaded so far; records are added
  // after it, and it goes when the load ends.
  const int spare = g.Rows() - 1;
  const bool all = LogName == QLatin1String("ALL");
  loadingAll_ = all;
  knownLogs_.clear();
  for (const QString& name : all ? records::paths::dayLogNames() : QStringList{LogName}) {
    LogName = name;
    if (!loadFile(name)) return;
  }
  if (all) LogName = QStringLiteral("ALL");
  try {
    g.RemoveItem(spare);
    g.setNumberedRows(RowCount);
  } catch (const ui::GridError& e) {
    if (e.number() == ui::kGridLastRow)
      dialogs().MsgBox("Log File " + LogName + " May Be Empty.\nError # 30015 was Encountered", vbOKOnly + vbCritical,
                       "Will try to Continue");
    else
      dialogs().MsgBox("Error # " + QString::number(e.number()) + " Loading " + LogName, vbOKOnly + vbCritical,
                       "Will try to continue...");
  }
  g.Refresh();
  Text5.setText(LogName + " is Loaded");
}

bool Quendrel::loadFile(const QString& name) {
  changeDir(templateDir());
  const QString path = dayLogPath(name);
  QByteArray bytes;
  try {
    // Only a bare name: a log is always a file of C:\ZDTEMPLT.
    if (!isBareFileName(name)) throw fs::FileError(fs::PathFileAccess, path);
    bytes = fs::readAll(path);
  } catch (const fs::FileError& e) {
    const int n = e.number() == fs::BadFileName ? int(fs::PathFileAccess) : e.number();
    if (n == fs::FileNotFound) {
      dialogs().MsgBox("Log File " + name + " Doesn't Exist.", vbOKOnly + vbCritical, "File not Found");
      if (loadingAll_) return true;
      platform::endProgram();
    }
    if (n == fs::PathFileAccess) {
      invalidNameBox();
      Frame4.setVisible(false);
      Frame1.setVisible(true);
      return false;
    }
    // Any other failure to read: this file adds no rows, and a save over it keeps it whole.
    dialogs().MsgBox("Error # " + QString::number(n) + " Loading " + name, vbOKOnly + vbCritical,
                     "Will try to continue...");
    rememberLog(path, fs::ReadMark::of({}));
    return true;
  }
  Text5.setText("Loading " + name);
  Text5.Refresh();
  // A last record with no line end is no row (it is passed over), so it is not counted as
  // read either: the save keeps it once an append has ended it.
  rememberLog(path, fs::ReadMark::of(bytes.left(bytes.lastIndexOf('\n') + 1)));
  addRows(bytes);
  return true;
}

int Quendrel::addRows(const QByteArray& bytes) {
  const int added = records::scanPlayLog(bytes, [this](const records::PlayLogFields& f) { addRow(f); });
  if (added > 0) {
    MSFlexGrid1.setRow(MSFlexGrid1.Rows() - 1);
    MSFlexGrid1.setCol(2);
  }
  return added;
}

void Quendrel::addRow(const records::PlayLogFields& f) {
  const auto& [date, time, file, account, source] = f;
  // FileKey, AccountKey and PlayOrderKey: plain concatenations, no separators, built in one
  // buffer kept between rows.
  std::string& keys = keyBuffer_;
  keys.clear();
  keys.append(file).append(account).append(date).append(time);
  const std::size_t fileKeyEnd = keys.size();
  keys.append(account).append(file).append(date).append(time);
  const std::size_t accountKeyEnd = keys.size();
  keys.append(lastChars(date, 4)).append(firstChars(date, 5)).append(lastChars(time, 2)).append(time);
  const std::string_view all(keys);
  // Column 0 stays empty: the grid shows each row's place there.
  const std::array<std::string_view, 9> cells{
      std::string_view(), date, time, file, account, source, all.substr(0, fileKeyEnd),
      all.substr(fileKeyEnd, accountKeyEnd - fileKeyEnd), all.substr(accountKeyEnd)};
  static constexpr unsigned char alignments[] = {ui::flexAlignGeneral, ui::flexAlignLeftTop, ui::flexAlignLeftTop};
  MSFlexGrid1.AddCells(cells, alignments);
  ++RowCount;
}

// ---------------------------------------------------------------------------------------
// The file frame

void Quendrel::OpenOtherLog_Click() {
  OpenMode = 1;
  SaveMode = 0;
  Frame1.setVisible(false);
  Frame4.setVisible(true);
  Frame4.setCaption("OPEN FILE:");
  Command20.setCaption("&Open");
  Label5.setCaption("Open as Type:");
  Text6.setText("");
  setFileFrameTypes();
}

void Quendrel::setFileFrameTypes() {
  // The entries are the frame's two, however often it opens.
  while (Combo1.ListCount() > 0) Combo1.RemoveItem(0);
  Combo1.setText("*.LOG");
  Combo1.AddItem("Log files:  (*.LOG)");
  Combo1.AddItem("All files: (*.*)");
  try {
    File1.setPattern("*.log");
  } catch (const fs::FileError&) {
  }
}

void Quendrel::Drive1_Change() {
  try {
    Dir1.setPath(Drive1.Drive());
    File1.setPath(Dir1.Path());
    File1.setPattern("*.log");
    File1.Refresh();
  } catch (const fs::FileError& e) {
    if (e.number() != fs::DeviceUnavailable) return;
    dialogs().MsgBox("This Drive is unavailable, try again...", vbOKOnly + vbCritical,
                     "Drive " + Drive1.Drive() + " not available");
    if (Drive1.Drive().startsWith('c', Qt::CaseInsensitive)) return;
    try {
      Drive1.setDrive("C");
    } catch (const fs::FileError&) {
    }
  }
}

void Quendrel::Dir1_Change() {
  try {
    File1.setPath(Dir1.Path());
    File1.Refresh();
  } catch (const fs::FileError&) {
  }
}

void Quendrel::File1_Click() {
  Text6.setText(File1.FileName());
  Command20.setEnabled(true);
}

void Quendrel::Text6_Change() {
  if (!Text6.Text().isEmpty()) Command20.setEnabled(true);
}

void Quendrel::Combo1_Change() {
  const QString t = Combo1.Text();
  try {
    if (t.startsWith(QLatin1String("Log"))) {
      File1.setPattern("*.log");
      File1.Refresh();
    } else if (t.startsWith(QLatin1String("All"))) {
      File1.setPattern("*.*");
      File1.Refresh();
    } else {
      File1.setPattern(t);
    }
  } catch (const fs::FileError&) {
  }
}

void Quendrel::Combo1_Click() { Combo1_Change(); }

void Quendrel::Command20_Click() {
  if (Text6.Text().isEmpty()) {
    dialogs().MsgBox("Select a File Name Before Continuing", vbOKOnly + vbCritical, "No File Name Selected!");
    Text6.SetFocus();
    return;
  }
  if (OpenMode == 1) {
    Frame4.setVisible(false);
    LogName = Text6.Text();
    LoadLog();
    OpenMode = 0;
  } else if (SaveMode == 1) {
    saveFile(Text6.Text());
  }
}

void Quendrel::Command25_Click() {
  if (OpenMode == 1) {
    Frame1.setVisible(true);
    Frame4.setVisible(false);
    Command20.setEnabled(false);
    OpenMode = 0;
  } else if (SaveMode == 1) {
    Frame4.setVisible(false);
    enableLogButtons(true);
    SaveMode = 0;
  }
}

// ---------------------------------------------------------------------------------------
// Sorting

void Quendrel::Command1_Click() { Frame2.setVisible(true); }
void Quendrel::Command17_Click() { Frame2.setVisible(false); }
void Quendrel::Command15_Click() { sortBy(kFileKeyCol, 1, "Sorted By File Name"); }
void Quendrel::Command16_Click() { sortBy(kAccountKeyCol, 1, "Sorted By Account Name"); }
void Quendrel::Command19_Click() { sortBy(kPlayOrderKeyCol, 0, "Sorted In Order of Play"); }

void Quendrel::sortBy(int keyCol, int flag, const QString& done) {
  Text5.setText("Sorting.  Please Wait...");
  Text5.Refresh();
  Frame2.setVisible(false);
  ui::Grid& g = MSFlexGrid1;
  g.setCol(keyCol);
  g.setSort(ui::flexSortStringAscending);
  g.Refresh();  // the rows keep their numbers 1..RowCount from the top
  SortedFlag = flag;
  Text5.setText(done);
}


// ---------------------------------------------------------------------------------------
// The range frame: printing and cutting

void Quendrel::Command3_Click() {
  RangePrintMode = 0;
  PrintLog();
}

void Quendrel::Command4_Click() {
  RangePrintMode = 1;
  Command3.setEnabled(false);
  Command4.setEnabled(false);
  Command22.setEnabled(false);
  Text1.setBackColor(ui::qbColor(14));
  Text1.setText("Enter A Beginning Through Ending Number to Print - Then <Done>");
  Frame3.setBackColor(ui::qbColor(11));
  Frame3.setCaption("Select Range to Print:");
  Label1.setBackColor(ui::qbColor(11));
  Label2.setBackColor(ui::qbColor(11));
  Frame3.setVisible(true);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Label2, &Text2, &Text3}) {
    c->setVisible(true);
    c->setEnabled(true);
  }
}

void Quendrel::Command22_Click() {
  CutMode = 1;
  Text2.setText("");
  Text3.setText("");
  Text1.setBackColor(ui::qbColor(14));
  Text1.setText("Enter A Beginning Through Ending Number to Cut - Then <Done>");
  Frame3.setVisible(true);
  Frame3.setBackColor(ui::qbColor(13));
  Frame3.setCaption("Select Range to Cut:");
  Label1.setBackColor(ui::qbColor(13));
  Label2.setBackColor(ui::qbColor(13));
}

void Quendrel::Command23_Click() {
  if (!ui::checkRange(Text2, Text3, RowCount)) return;
  if (RangePrintMode == 1) PrintLog();
  if (CutMode != 1) return;
  cutRange(ui::wholeNumber(Text2.Text()), ui::wholeNumber(Text3.Text()));
}

void Quendrel::cutRange(int lowest, int highest) {
  ui::Grid& g = MSFlexGrid1;
  Text5.setText("Removing items " + Text2.Text() + " through " + Text3.Text());
  try {
    g.RemoveItems(lowest, highest);
  } catch (const ui::GridError& e) {
    if (e.number() != ui::kGridLastRow) throw;
    // Every row was cut: the grid keeps one data row, now an empty one.
    for (int c = 0; c < g.Cols(); ++c) g.setTextMatrix(1, c, "");
  }
  g.Refresh();
  CutMode = 0;
  Text5.setText("Items " + Text2.Text() + " through " + Text3.Text() + " have been removed.");
  Frame3.setVisible(false);
  Text1.setBackColor(ui::qbColor(7));
  Text1.setText(banner());
  RowCount -= highest - lowest + 1;
  g.setNumberedRows(RowCount);
}

void Quendrel::Command24_Click() {
  endRangeEntry();
  RangePrintMode = 0;
  CutMode = 0;
}

void Quendrel::endRangeEntry() {
  Text1.setBackColor(ui::qbColor(7));
  Text1.setText(banner());
  Command3.setEnabled(true);
  Command4.setEnabled(true);
  Command22.setEnabled(true);
  Frame3.setVisible(false);
}

void Quendrel::printHeader() {
  print::Printer& p = print::printer();
  const QString today = records::shortDate(platform::time::clock().now().date());
  p.Print(QString(74, '^'));
  p.Print({{0, "Zedra Verification: " + LogName + "  Printed on: " + today + "    Page: "}, {0, print::Num(p.Page())}});
  p.Print(QString(74, '-'));
  p.Print(" #   Date:          Time:         Filename:     Accnt/Artist:    Source:   ");
  p.Print(QString(74, '-'));
}

void Quendrel::PrintLog() {
  print::Printer& p = print::printer();
  const int answer =
      dialogs().MsgBox("Make sure printer is ready, then press OK", vbOKCancel + vbInformation, "Ready to Print");
  if (RangePrintMode == 1) endRangeEntry();
  if (answer == vbCancel) {
    p.KillDoc();
    RangePrintMode = 0;
    return;
  }
  // The fixed-pitch font keeps the columns under their headings.
  p.setFontName("Terminal");
  p.setFontSize(10);
  printHeader();
  int low = 1;
  int high = RowCount;
  if (RangePrintMode == 1) {
    low = ui::wholeNumber(Text2.Text());
    high = ui::wholeNumber(Text3.Text());
  }
  high = std::min(high, RowCount);
  int lines = 0;
  for (int i = std::max(low, 1); i <= high; ++i) {
    const records::PlayLogRecord r = LogRecords.entry(i);
    // The source stands under its heading ("Source:" from column 66): an account or artist
    // reaching that column puts the source on the next line rather than under the heading.
    p.Print({{1, print::Num(i)}, {7, r.PlayDate}, {21, r.PlayTime}, {35, r.PlayFile}, {48, r.AccountArtist},
             {kSourceColumn, r.PlaySource}});
    if (++lines == kRowsPerPage) {
      p.NewPage();
      printHeader();
      lines = 0;
    }
  }
  p.EndDoc();
  RangePrintMode = 0;
}

// ---------------------------------------------------------------------------------------
// Saving, erasing, restarting

void Quendrel::Command5_Click() {
  if (records::paths::dayLogNames().contains(LogName) && SortedFlag == 1)
    dialogs().MsgBox(
        "This data has been changed from the original run-order.  If this log is\nactively being added to, you may "
        "want to save it as a different file name",
        vbOKOnly + vbExclamation, "Sort Warning");
  SaveMode = 1;
  OpenMode = 0;
  Frame4.setVisible(true);
  try {
    Drive1.setDrive("C");
    Dir1.setPath(templateDir());
  } catch (const fs::FileError&) {
  }
  enableLogButtons(false);
  Frame4.setCaption("SAVE FILE:");
  Command20.setCaption("&Save");
  Label5.setCaption("Save as type:");
  setFileFrameTypes();
  Text6.setText(LogName);
  if (!Text6.Text().isEmpty()) Command20.setEnabled(true);
}

QByteArray Quendrel::gridBytes() const {
  QString text;
  for (int k = 1; k <= RowCount; ++k) text += records::playLogLine(LogRecords.entry(k));
  return records::encodeText(text);
}

void Quendrel::saveFile(const QString& name) {
  if (!isBareFileName(name)) {
    invalidNameBox();
    Text6.SetFocus();
    return;
  }
  auto closeFrame = [this] {
    Frame4.setVisible(false);
    SaveMode = 0;
    enableLogButtons(true);
  };
  try {
    File1.setPattern(name);
  } catch (const fs::FileError&) {
  }
  const QString dir = Dir1.Path();
  const QString target = dir.size() <= 3 ? dir + name : dir + '\\' + name;
  // What the save replaces: a log as the window read it (or last wrote it), else the file as
  // it stands when the operator is asked (nothing, for a new file). Lines the players append
  // after that are kept.
  std::optional<fs::ReadMark> mark;
  if (const KnownLog* known = knownLog(target)) {
    mark = known->mark;
  } else {
    try {
      mark = fs::markRecords(fs::readAll(target), records::isWholePlayLogTail);
    } catch (const fs::FileError& e) {
      if (e.number() == fs::FileNotFound) mark = fs::ReadMark::of({});  // else the write meets the error and says so
    }
  }
  if (File1.ListCount() == 1 &&
      dialogs().MsgBox("File already exists on destination drive.\nSelecting <OK> will overwrite the file.",
                       vbOKCancel + vbQuestion, "Overwrite " + name) != vbOK)
    return closeFrame();
  Text5.setText("Saving " + name + " Please Wait...");
  Text5.Refresh();
  const QByteArray bytes = gridBytes();
  for (;;) {
    try {
      if (mark) {
        // Records appended since follow the saved rows, and the grid shows them too.
        const fs::KeptAppends r = fs::rewriteKeepingAppends(target, *mark, bytes, records::isWholePlayLogTail);
        if (!r.written) {
          // Another window saved or erased the file meantime: what it wrote is not this
          // window's to drop unasked. OK writes over the file as it is now.
          if (dialogs().MsgBox(name + " was changed by another window since it was loaded here.\nSelecting <OK> "
                               "will overwrite it with the rows shown here; what they do not show will be lost.",
                               vbOKCancel + vbExclamation, "Log Changed") != vbOK) {
            Text5.setText(name + " Was Not Saved");
            return closeFrame();
          }
          mark = r.mark;
          continue;
        }
        rememberLog(target, r.mark);
        if (!r.appended.isEmpty()) {
          ui::Grid& g = MSFlexGrid1;
          const bool emptyRowLeft = RowCount == 0;
          const int before = RowCount;
          addRows(r.appended);
          if (emptyRowLeft && RowCount > before) g.RemoveItem(1);
          g.setNumberedRows(RowCount);
          g.Refresh();
        }
      } else {
        fs::writeAtomic(target, bytes);
      }
      break;
    } catch (const fs::FileError& e) {
      if (e.number() == fs::PathFileAccess || e.number() == fs::BadFileName) {
        invalidNameBox();
        Text6.SetFocus();
        return;
      }
      if (dialogs().MsgBox("There is a problem with this file. Press <OK> to try to resume anyway",
                           vbOKCancel + vbCritical, "Unanticipated Error # " + QString::number(e.number())) != vbOK)
        return;
    }
  }
  Text5.setText(name + " Has Been Saved");
  closeFrame();
}

void Quendrel::Command6_Click() {
  if (dialogs().MsgBox("Do you really want to erase this entire log?", vbOKCancel + vbCritical, "Warning") != vbOK)
    return;
  if (dialogs().MsgBox(LogName + " will be erased from the hard drive if you continue", vbOKCancel + vbCritical,
                       "Last Chance") != vbOK)
    return;
  changeDir(templateDir());
  const QString path = dayLogPath(LogName);
  try {
    if (!isBareFileName(LogName)) throw fs::FileError(fs::PathFileAccess, path);
    fs::Kill(path);
  } catch (const fs::FileError& e) {
    if (e.number() == fs::FileNotFound)
      dialogs().MsgBox("Log File " + LogName + " Doesn't Exist.", vbOKOnly + vbCritical, "File not Found");
    else
      dialogs().MsgBox(LogName + " could not be erased.", vbOKOnly + vbCritical,
                       "Unanticipated Error # " + QString::number(e.number()));
    return;
  }
  Text5.setText(LogName + " has been erased..");
  // Created by an append that writes nothing: a record a player appended since the delete
  // stays, and the players go on appending to this same file.
  try {
    fs::appendDurable(path, QByteArray(), records::isWholePlayLogTail);
  } catch (const fs::FileError& e) {
    dialogs().MsgBox(LogName + " could not be created again; the players create it with their next entry.",
                     vbOKOnly + vbExclamation, "Unanticipated Error # " + QString::number(e.number()));
  }
  // The erase is this window's own change: what is appended after it is kept by a save.
  if (KnownLog* known = knownLog(path)) known->mark = fs::ReadMark::of({});
  changeDir(records::paths::ZedraDir());
  Command21_Click();
}

void Quendrel::Command21_Click() {
  if (dialogs().MsgBox("Do you want to load a different template?", vbOKCancel + vbQuestion, "Restart?") != vbOK)
    return;
  namespace launch = platform::launch;
  if (!launch::Shell(launch::programs::Quendrel(), {}, launch::vbNormalFocus).ok) return;  // the launcher said why
  MSFlexGrid1.Clear();
  platform::endProgram();
}

void Quendrel::Command2_Click() { platform::endProgram(); }
