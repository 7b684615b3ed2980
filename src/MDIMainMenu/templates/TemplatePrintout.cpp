#include "MDIMainMenu/templates/TemplatePrintout.h"

#include "MDIMainMenu/templates/TemplateTools.h"
#include "platform/fs/Fs.h"
#include "platform/print/Printer.h"
#include "platform/time/Clock.h"
#include "records/Catalogue.h"
#include "records/DateText.h"
#include "records/Numbers.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace {

namespace print = platform::print;
namespace fs = platform::fs;

bool isLookedUp(const TemplatePrintout::Entry& e) {
  if (e.text == records::LocalBreakText()) return false;
  const records::EntryKind kind = records::entryKindOf(e.id);
  return kind != records::EntryKind::Pause && kind != records::EntryKind::Time;
}

}  // namespace

TemplatePrintout::TemplatePrintout(Layout layout) : ui::Form(ui::FormKind::Normal), layout_(std::move(layout)) {}

QString TemplatePrintout::banner() { return QStringLiteral("Zedra 4  -  Template Printouts"); }

QString TemplatePrintout::minutesText(const QString& seconds) {
  return records::minutesText(records::Val(seconds) / 60, 4);
}

void TemplatePrintout::build() {
  setCaption(layout_.caption);
  setSize(7560, 5400);
  File1.create(*this, 240, 240, 2655, 2850);
  File1.setToolTipText("Double-Click or Enter to Select");
  File2.create(*this, 3120, 240, 2655, 2850);
  File2.setToolTipText("Double-Click or Enter to Select");
  List1.create(*this, 240, 240, 5535, 2850);
  List1.setFontName("Terminal");
  List1.setVisible(false);
  Command1.create(*this, "&Done", 6000, 240, 1215, 495);
  Command2.create(*this, "&Quit", 6000, 840, 1215, 495);
  Command3.create(*this, "&Print All", 6000, 1440, 1215, 495);
  Command3.setEnabled(false);
  Command4.create(*this, "Print &Range", 6000, 2040, 1215, 495);
  Command4.setEnabled(false);
  Label2.create(*this, "Lowest:", 240, 3300, 855, 255);
  Label2.setVisible(false);
  Text2.create(*this, 1080, 3240, 855, 315);
  Text2.setVisible(false);
  Label1.create(*this, "Highest:", 2160, 3300, 855, 255);
  Label1.setVisible(false);
  Text3.create(*this, 3000, 3240, 855, 315);
  Text3.setVisible(false);
  Text1.create(*this, 240, 3840, 6975, 735, true);
  Text1.setLocked(true);
  Text1.setText(banner());

  File1.onClick = [this] { File1_Click(); };
  File2.onClick = [this] { File2_Click(); };
  File1.onDblClick = [this] { File1_DblClick(); };
  File2.onDblClick = [this] { File2_DblClick(); };
  File1.onKeyPress = [this](int& k) { File1_KeyPress(k); };
  File2.onKeyPress = [this](int& k) { File2_KeyPress(k); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
}

void TemplatePrintout::Form_Load() {
  // Each opening starts from an empty state.
  ChosenName.clear();
  PrintAllRequested = 0;
  RangeRequested = 0;
  Entries.clear();
  EntryCount = 0;
}

void TemplatePrintout::Form_Activate() {
  templatetools::makeTemplateDirCurrent(false);
  for (auto [list, pattern] : {std::pair{&File1, layout_.pattern1}, std::pair{&File2, layout_.pattern2}}) {
    try {
      list->setPath(records::paths::TemplateDir());
    } catch (const fs::FileError&) {
      // No template folder: nothing to print.
    }
    list->setPattern(pattern);
  }
  // During range entry "&Done" is what prints: coming back to the window keeps it.
  if (RangeRequested == 0) Command1.setEnabled(false);
}

void TemplatePrintout::clickIn(ui::FileListBox& other) {
  Text1.setText("Double Click or Press <Done> to Select Entry");
  Command1.setEnabled(true);
  other.Refresh();  // clears its selection without a click of its own
}

void TemplatePrintout::File1_Click() { clickIn(File2); }
void TemplatePrintout::File2_Click() { clickIn(File1); }

void TemplatePrintout::chooseFrom(ui::FileListBox& list) {
  const QString name = list.FileName();
  if (name.isEmpty()) return;
  ChosenName = name;
  LoadTemplate();
}

void TemplatePrintout::File1_DblClick() { chooseFrom(File1); }
void TemplatePrintout::File2_DblClick() { chooseFrom(File2); }

void TemplatePrintout::File1_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) chooseFrom(File1);
}

void TemplatePrintout::File2_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) chooseFrom(File2);
}

bool TemplatePrintout::LoadTemplate() {
  const QString name = ChosenName;
  Text1.setText("File Selected for Printing = " + name);
  File1.setEnabled(false);
  File2.setEnabled(false);
  Command1.setEnabled(false);
  Command3.setEnabled(true);
  Command4.setEnabled(true);
  Text1.setText("Loading " + name);

  templatetools::makeTemplateDirCurrent(false);
  QList<records::TemplateRecord> records;
  try {
    records::readTemplateToEmpty(name, MaxEntries, records);
  } catch (const fs::FileError& e) {
    Entries.clear();
    EntryCount = 0;
    templatetools::fileErrorBox("Cannot Read Template", records::paths::TemplateDir() + "\\" + name +
                                                            " could not be read.  Nothing can be printed from it.",
                                e);
    // Back to choosing a file.
    File1.setEnabled(true);
    File2.setEnabled(true);
    Command3.setEnabled(false);
    Command4.setEnabled(false);
    PrintAllRequested = 0;
    Text1.setText(banner());
    return false;
  }

  try {
    fs::ChDir(records::paths::DataDir());
  } catch (const fs::FileError&) {
    // Every record then reads as missing.
  }
  Entries.clear();
  fs::FolderReader data(records::paths::DataDir());
  for (const records::TemplateRecord& r : records) {
    Entry e{r.EntryId, r.EntryText, {}, {}, {}};
    if (isLookedUp(e)) {
      records::CatalogueRecord c;
      try {
        records::readCatalogueRecord(data, e.id, 5, c);
      } catch (const fs::FileError&) {
        // A missing or unreadable record prints with the fields it did not give empty.
      }
      e.seconds = c.field(1);
      e.minutes = minutesText(e.seconds);
      e.text = c.field(4);
      e.title = c.field(5);
    }
    Entries.append(e);
  }
  EntryCount = static_cast<int>(Entries.size());
  Text1.setText(name + "  Has been Loaded...");
  return true;
}

void TemplatePrintout::Command1_Click() {
  if (RangeRequested == 0) {
    if (!File1.FileName().isEmpty()) {
      ChosenName = File1.FileName();
      if (!LoadTemplate()) return;
    }
    if (!File2.FileName().isEmpty()) {
      ChosenName = File2.FileName();
      if (!LoadTemplate()) return;
    }
  }
  if (PrintAllRequested == 1) {
    PrintTemplate();
    return;
  }
  if (RangeRequested == 1 && ui::checkRange(Text2, Text3, EntryCount)) PrintTemplate();
}

void TemplatePrintout::Command2_Click() { unload(); }

void TemplatePrintout::Command3_Click() {
  PrintAllRequested = 1;
  Command4.setEnabled(false);
  Command1_Click();
}

void TemplatePrintout::Command4_Click() {
  RangeRequested = 1;
  Command3.setEnabled(false);
  Command4.setEnabled(false);
  File1.setVisible(false);
  File2.setVisible(false);
  List1.setVisible(true);
  List1.Clear();
  QStringList lines;
  for (int p = 1; p <= EntryCount; ++p) {
    const Entry& e = Entries[p - 1];
    // A longer id than the padding keeps one blank after it, so that no entry is left out.
    const int blanks = e.id.size() > layout_.idPadding ? 1 : layout_.idPadding - static_cast<int>(e.id.size());
    lines << QString::number(p) + " " + e.id + QString(blanks, u' ') + e.text.left(8) + "  " + e.title.left(8);
  }
  List1.AddItems(lines);
  Text1.setText("Enter A Beginning Through Ending Number to Print - Then <Done>");
  Label1.setVisible(true);
  Label2.setVisible(true);
  Text2.setVisible(true);
  Text3.setVisible(true);
  Command1.setEnabled(true);
}

void TemplatePrintout::printPageBlock() {
  print::Printer& p = print::printer();
  p.Print(QString(74, u'^'));
  p.Print({{0, " The Zedra    TEMPLATE: "},
           {0, ChosenName},
           {0, "  Printed on: "},
           {0, records::shortDate(platform::time::clock().now().date())},
           {0, "    Page: "},
           {0, print::Num(p.Page())}});
  p.Print(QString(74, u'-'));
  p.Print("     File:      Account:            Title:           Len.   (Min.)  Notes:");
  p.Print(QString(74, u'-'));
}

void TemplatePrintout::PrintTemplate() {
  if (platform::dialogs().MsgBox("Make sure printer is ready, then press OK", platform::vbOKCancel,
                                 "Ready to Print") != platform::vbOK) {
    closeAfterPrint();
    return;
  }
  print::Printer& p = print::printer();
  p.setFontName("Terminal");
  p.setFontSize(10);
  printPageBlock();
  int first = 1;
  int last = EntryCount;
  if (RangeRequested == 1) {
    first = ui::wholeNumber(Text2.Text());
    last = ui::wholeNumber(Text3.Text());
  }
  const auto& c = layout_.columns;
  double total = 0;
  int rowsOnPage = 0;
  // Never outside the entries loaded, whatever the boxes say.
  for (int pos = std::max(first, 1); pos <= std::min(last, EntryCount); ++pos) {
    const Entry& e = Entries[pos - 1];
    p.Print({{1, print::Num(pos)},
             {c[0], e.id},
             {c[1], e.text},
             {c[2], e.title},
             {c[3], e.seconds},
             {c[4], "(" + e.minutes + ")"}});
    total += records::Val(e.seconds);
    if (++rowsOnPage == RowsPerPage) {
      p.NewPage();
      printPageBlock();
      rowsOnPage = 0;
    }
  }
  p.Print();
  p.Print("Total Length of Events " + records::CStr(first) + " through " + records::CStr(last) + " = " +
          records::CStr(total) + " seconds (" + records::Format(total / 60, "0.0") + ") min.");
  // A printer that is missing or refuses the job says so in a box; nothing is printed then.
  // The pages are drawn beside the window thread, which the players run on.
  p.EndDocInBackground();
  closeAfterPrint();
}

void TemplatePrintout::closeAfterPrint() {
  try {
    fs::ChDir(records::paths::ZedraDir());
  } catch (const fs::FileError&) {
  }
  unload();
}
