// The recordings report: loading each kind into the grid, the sorts, the range checks, the
// printed listing (pages, headers, columns), the printer label, and real printouts.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "MDIMainMenu/utilities/PrintRecordingsMDI.h"
#include "RecordingPrinter.h"
#include "WindowTestKit.h"
#include "platform/print/Backends.h"
#include "records/DateText.h"

namespace {

using platform::vbCancel;
using platform::vbOK;

class PrintRecordingsTest : public testsupport::WindowTest {
 protected:
  platform::print::test::RecordingPrinter printer;

  PrintRecordingsMDI& w() { return forms::get<PrintRecordingsMDI>(); }
  PrintRecordingsMDI& open() {
    w().show();
    return w();
  }

  // A spot of 10 fields with its id as account, title and product code where not given.
  static void spot(const QString& id, const QString& title = "TITLE", const QString& length = "30.0",
                   const QString& account = "ACCOUNT") {
    writeRecord(id, {length, id, "C", account, title, "01-02-26", "12-31-26", "P", "A", "30"});
  }
  static void music(const QString& id, const QString& artist = "ARTIST", const QString& length = "183.5") {
    writeRecord(id, {length, id, "D", artist, "SONG TITLE", "R", "03-04-26", "1999"});
  }
  static void liner(const QString& id) { writeRecord(id, {"[New]", id, "C", "LINER TITLE", "J", "2", "05-06-26", "", ""}); }

  QStringList column(int col) {
    QStringList out;
    for (int r = 1; r < w().MSFlexGrid1.Rows(); ++r) out << w().MSFlexGrid1.TextMatrix(r, col);
    return out;
  }
  // Opens the window and loads a kind, the button of that kind pressed.
  void load(int kind) {
    open();
    if (kind == PrintRecordingsMDI::kSpots) w().Command7.click();
    else if (kind == PrintRecordingsMDI::kMusic) w().Command8.click();
    else w().Command9.click();
    finish();
  }
  void printAll(int answer = vbOK) {
    boxes().expectMsgBox(answer);
    w().Command3.click();
    finish();
  }
  void range(const QString& lowest, const QString& highest) {
    w().Command4.click();
    w().Text2.setText(lowest);
    w().Text3.setText(highest);
    w().Command23.click();
    finish();
  }
  QString today() const { return records::shortDate(clock.now().date()); }
  // The load or printout a click started runs to its end.
  static void finish() {
    platform::ui::test::finishLoads();
    platform::print::finishPrinting();
  }
};

TEST_F(PrintRecordingsTest, OpensOnTheKindChoiceWithSortAndPrintDisabled) {
  open();
  EXPECT_EQ(w().Caption(), "Print Recordings Utility");
  EXPECT_TRUE(w().Frame1.Visible());
  EXPECT_FALSE(w().Frame2.Visible());
  EXPECT_FALSE(w().Frame3.Visible());
  EXPECT_FALSE(w().Command1.Enabled());
  EXPECT_FALSE(w().Command3.Enabled());
  EXPECT_FALSE(w().Command4.Enabled());
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZDDATA");
  EXPECT_EQ(w().MSFlexGrid1.Rows(), 2);
  EXPECT_EQ(w().Label4.Caption(), "");
}

TEST_F(PrintRecordingsTest, EachKindLoadsItsColumnsWidthsAndKeys) {
  spot("S1", "T1", "30.0", "ACME");
  music("M7", "ABBA");
  liner("L1");
  liner("LL2");
  liner("LM3");
  struct Case {
    int kind;
    QStringList headings;  // columns 1..9
    QList<int> widths;     // columns 0..12
    QStringList row1;      // columns 0..12
    int rows;
    QString status;
    QString heading;
    bool accountSort;
  };
  const Case cases[] = {
      {PrintRecordingsMDI::kSpots,
       {"Filename", "Account", "Title", "Start Date", "Kill Date", "Length", "Prod.", "Annc.", "Drive"},
       {750, 1000, 1500, 1500, 900, 900, 1000, 500, 500, 500, 0, 0, 0},
       {" 1", "S1", "ACME", "T1", "01-02-26", "12-31-26", "30.0", "P", "A", "C", "S1ACMET101-02-26P", "ACMES1T101-02-26",
        "T1S1ACME01-02-26"},
       1, "Spots Loaded", "PRINT SPOTS", true},
      {PrintRecordingsMDI::kMusic,
       {"Filename", "Artist", "Title", "Start Date", "Length", "From", "Rotat", "Drive", ""},
       {750, 1000, 1750, 2000, 900, 900, 500, 500, 500, 0, 0, 0, 0},
       {" 1", "M7", "ABBA", "SONG TITLE", "03-04-26", "183.5", "1999", "R", "D", "", "M7ABBASONG TITLE03-04-261999",
        "ABBAM7SONG TITLE", "SONG TITLEM7ABBA"},
       1, "Music Loaded", "PRINT MUSIC", true},
      {PrintRecordingsMDI::kLiners,
       {"Filename", "Title", "Announcer", "Type", "Length", "Start Date", "Kill Date", "Drive", ""},
       {750, 1000, 1750, 500, 500, 900, 1000, 1000, 500, 0, 0, 0, 0},
       {" 1", "L1", "LINER TITLE", "J", "2", "[New]", "05-06-26", "", "C", "", "L1LINER TITLEJ05-06-26", "",
        "LINER TITLEL1J05-06-26"},
       3, "Liners Loaded", "PRINT LINERS", false},
  };
  for (const Case& c : cases) {
    load(c.kind);
    ui::Grid& g = w().MSFlexGrid1;
    EXPECT_EQ(g.Cols(), 13);
    EXPECT_EQ(g.Rows(), c.rows + 1) << c.heading.toStdString();
    EXPECT_EQ(w().RowCount, c.rows);
    QStringList headings, row1;
    QList<int> widths;
    for (int col = 1; col <= 9; ++col) headings << g.TextMatrix(0, col);
    for (int col = 0; col <= 12; ++col) {
      widths << g.ColWidth(col);
      row1 << g.TextMatrix(1, col);
    }
    EXPECT_EQ(headings, c.headings);
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(row1, c.row1);
    EXPECT_EQ(g.TextMatrix(0, 0), "");
    EXPECT_EQ(g.AllowUserResizing(), ui::flexResizeColumns);
    g.setRow(1);
    g.setCol(2);
    EXPECT_EQ(g.CellAlignment(), ui::flexAlignLeftTop);
    // Column 4 is left and top in music, loaded before the liners in the same row.
    g.setCol(c.kind == PrintRecordingsMDI::kLiners ? 4 : 3);
    EXPECT_EQ(g.CellAlignment(), ui::flexAlignGeneral);
    EXPECT_EQ(w().Text5.Text(), c.status);
    EXPECT_EQ(w().Label3.Caption(), c.heading);
    EXPECT_EQ(w().Command16.Enabled(), c.accountSort);
    EXPECT_TRUE(w().Command1.Enabled() && w().Command3.Enabled() && w().Command4.Enabled());
    EXPECT_FALSE(w().Frame1.Visible());
    boxes().expectMsgBox(vbOK);
    w().Command21.click();
  }
  EXPECT_EQ(column(1), (QStringList{""})) << "R&estart leaves one empty data row";
  EXPECT_EQ(w().ReportList[PrintRecordingsMDI::kLiners].size(), 3) << "the list stays for a later print";
}

TEST_F(PrintRecordingsTest, TheSecondListedFileGoesLastAndTheRecordsOwnIdIsShown) {
  spot("S1");
  spot("S2");
  spot("S3");
  writeRecord("S4", {"30.0", "SX9", "C", "A", "T", "", "", "", "", ""});
  load(PrintRecordingsMDI::kSpots);
  EXPECT_EQ(column(1), (QStringList{"S1", "S3", "SX9", "S2"}));
  EXPECT_EQ(column(0), (QStringList{" 1", " 2", " 3", " 4"}));
  // The count shows while loading; the load ends with its own status.
  EXPECT_EQ(w().Text5.Text(), "Spots Loaded");
}

TEST_F(PrintRecordingsTest, NoRecordOfAKindShowsTheBoxAndTheKindChoiceAgain) {
  spot("S1");
  load(PrintRecordingsMDI::kSpots);
  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  boxes().expectMsgBox(vbOK);
  w().Command8.click();
  finish();
  EXPECT_EQ(lastBox().text, "No Music Files Found");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbExclamation);
  EXPECT_EQ(w().Text5.Text(), "NO MUSIC FILES FOUND");
  EXPECT_TRUE(w().Frame1.Visible());
  EXPECT_EQ(w().RowCount, 1) << "left as it was";
  EXPECT_TRUE(w().ReportList[PrintRecordingsMDI::kMusic].isEmpty());
  // A print now gives the music headers only.
  printAll();
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_EQ(printer.lines().size(), 5);
  EXPECT_TRUE(printer.lines()[1].startsWith("  The Zedra MUSIC Listings"));
}

TEST_F(PrintRecordingsTest, AMissingCatalogueFolderIsAKindWithoutRecords) {
  platform::fs::RmDir("C:\\ZDDATA");
  boxes().expectMsgBox(vbOK);
  load(PrintRecordingsMDI::kLiners);
  EXPECT_EQ(lastBox().text, "No Liner Files Found");
  EXPECT_EQ(w().Text5.Text(), "NO LINER FILES FOUND");
}

TEST_F(PrintRecordingsTest, AShortRecordShowsItsMissingFieldsEmpty) {
  spot("S1");
  writeRecord("S2", {"30.0", "S2", "C", "B", "T", "01-01-26", "", "P"});  // 8 lines: no "Annc."
  spot("S3");
  load(PrintRecordingsMDI::kSpots);
  // Rows: S1, S3, S2.
  EXPECT_EQ(w().MSFlexGrid1.TextMatrix(3, 1), "S2");
  EXPECT_EQ(w().MSFlexGrid1.TextMatrix(3, 8), "") << "not the announcer of the spot before";
  EXPECT_EQ(w().ReportList[PrintRecordingsMDI::kSpots][2][8], "");
}

TEST_F(PrintRecordingsTest, EachSortReordersRowsAndListAndNumbersThemAgain) {
  spot("S0", "ABC", "30.0", "ZED");
  spot("S1", "AB", "60.0", "ACME");
  spot("S2", "AA", "90.0", "BETA");
  load(PrintRecordingsMDI::kSpots);
  EXPECT_EQ(column(1), (QStringList{"S0", "S2", "S1"}));
  struct Case {
    ui::CommandButton PrintRecordingsMDI::*button;
    QStringList ids;
    QString status;
  };
  const Case cases[] = {
      {&PrintRecordingsMDI::Command19, {"S2", "S0", "S1"}, "Sorted By Title"},  // AAS2, ABCS0, ABS1
      {&PrintRecordingsMDI::Command16, {"S1", "S2", "S0"}, "Sorted By Account Name"},
      {&PrintRecordingsMDI::Command15, {"S0", "S1", "S2"}, "Sorted By File Name"},
  };
  for (const Case& c : cases) {
    w().Command1.click();
    EXPECT_TRUE(w().Frame2.Visible());
    (w().*c.button).click();
    EXPECT_FALSE(w().Frame2.Visible());
    EXPECT_EQ(column(1), c.ids) << c.status.toStdString();
    EXPECT_EQ(column(0), (QStringList{" 1", " 2", " 3"}));
    EXPECT_EQ(w().Text5.Text(), c.status);
    EXPECT_EQ(w().SortMode, 0);
    QStringList listed;
    for (const QStringList& e : w().ReportList[PrintRecordingsMDI::kSpots]) listed << e[1];
    EXPECT_EQ(listed, c.ids) << "the report prints the new order";
  }
  EXPECT_EQ(w().ReportList[PrintRecordingsMDI::kSpots][1],
            (QStringList{"60.0", "S1", "C", "ACME", "AB", "01-02-26", "12-31-26", "P", "A"}));
  w().Command1.click();
  w().Command17.click();
  EXPECT_FALSE(w().Frame2.Visible());
  // After "R&estart" the sort has no rows and only hides its frame.
  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  w().Command1.click();
  w().Command19.click();
  EXPECT_FALSE(w().Frame2.Visible());
  EXPECT_EQ(column(1), (QStringList{""}));
  EXPECT_EQ(w().Text5.Text(), "Sorted By File Name");
}

TEST_F(PrintRecordingsTest, RangeChecksRefuseBadBoundsAndPrintGoodOnes) {
  for (int i = 1; i <= 12; ++i) spot(QString("S%1").arg(i, 2, 10, QChar('0')));
  load(PrintRecordingsMDI::kSpots);
  struct Case {
    QString lowest, highest;
    QString message;  // "" prints
    QString emptied;  // "Text2" or "Text3"
    QList<int> printed;
  };
  const Case cases[] = {
      {"0", "5", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", "Text2", {}},
      {"", "5", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", "Text2", {}},
      {"13", "13", "'Lowest' Number is Too High", "Text2", {}},
      {"5", "3", "'Highest' Number is Less Than 'Lowest' Number", "Text3", {}},
      {"5", "", "'Highest' Number is Less Than 'Lowest' Number", "Text3", {}},
      {"4", "13", "'Highest' Number is Too High", "Text3", {}},
      {"3", "10", "", "", {3, 4, 5, 6, 7, 8, 9, 10}},
      {"2.7", "3.9", "", "", {2, 3}},
      {"7", "7", "", "", {7}},
  };
  for (const Case& c : cases) {
    printer.documents.clear();
    boxes().clear();
    boxes().expectMsgBox(vbOK);
    range(c.lowest, c.highest);
    QList<int> printed;
    for (const QString& line : printer.lines()) {
      static const QRegularExpression row("^ (\\d+) +S\\d\\d");
      if (auto m = row.match(line); m.hasMatch()) printed << m.captured(1).toInt();
    }
    if (c.message.isEmpty()) {
      EXPECT_EQ(lastBox().title, "Ready to Print") << c.lowest.toStdString();
      EXPECT_EQ(printed, c.printed);
      EXPECT_FALSE(w().Frame3.Visible());
      EXPECT_TRUE(w().Command3.Enabled() && w().Command4.Enabled());
      EXPECT_EQ(w().RangePrintMode, 0);
      EXPECT_EQ(w().Text1.Text(), PrintRecordingsMDI::banner());
    } else {
      EXPECT_EQ(lastBox().title, "Invalid Entry");
      EXPECT_EQ(lastBox().text, c.message);
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbExclamation);
      EXPECT_TRUE(printer.documents.empty());
      EXPECT_TRUE(w().Frame3.Visible());
      EXPECT_EQ((c.emptied == "Text2" ? w().Text2 : w().Text3).Text(), "");
      EXPECT_EQ(w().Text1.Text(), "Enter A Beginning Through Ending Number to Print - Then <Done>");
      EXPECT_EQ(w().Text1.BackColor(), ui::qbColor(14));
      EXPECT_EQ(w().Frame3.Caption(), "Select Range to Print:");
      EXPECT_FALSE(w().Command3.Enabled());
      w().Command24.click();
      EXPECT_FALSE(w().Frame3.Visible());
      EXPECT_EQ(w().RangePrintMode, 0);
      EXPECT_TRUE(w().Command3.Enabled());
      EXPECT_EQ(w().Text1.BackColor(), ui::qbColor(7));
    }
  }
}

TEST_F(PrintRecordingsTest, PagesHoldFiftyThreeRowsUnderTheirKindsHeaders) {
  struct Case {
    int rows;
    QList<int> perPage;  // rows on each page
  };
  for (const Case& c : {Case{53, {53, 0}}, Case{54, {53, 1}}, Case{2, {2}}}) {
    for (int i = 1; i <= c.rows; ++i) spot(QString("S%1").arg(i, 3, 10, QChar('0')));
    load(PrintRecordingsMDI::kSpots);
    printer.documents.clear();
    printAll();
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto& pages = printer.documents[0];
    ASSERT_EQ(pages.size(), c.perPage.size()) << c.rows;
    for (int p = 0; p < pages.size(); ++p) {
      const bool first = p == 0;
      EXPECT_EQ(pages[p].size(), 5 + c.perPage[p]) << c.rows << " rows, page " << p + 1;
      EXPECT_EQ(pages[p][0], QString(80, '^'));
      EXPECT_EQ(pages[p][1], (first ? "Zedra SPOT Listings    -  Created on: " : "Zedra SPOT Recordings  -  Printed on: ") +
                                 today() + "    Page:  " + QString::number(p + 1) + " ");
      EXPECT_EQ(pages[p][2], QString(80, '-'));
      EXPECT_EQ(pages[p][3], first ? " I.D.      Account         Title             Len.  (Min.)  Start    Kill  P A D "
                                   : "      I.D.    Account         Title         Len.  (Min.)  Start    Kill   P A D");
      EXPECT_EQ(pages[p][4], QString(80, '-'));
    }
    if (c.rows == 54) {
      EXPECT_TRUE(pages[1][5].startsWith(" 54  S0")) << pages[1][5].toStdString();
    }
    w().Command2.click();
    for (int i = 1; i <= c.rows; ++i) platform::fs::Kill(QString("C:\\ZDDATA\\S%1.DAT").arg(i, 3, 10, QChar('0')));
  }
}

TEST_F(PrintRecordingsTest, RowsPrintAtTheirKindsColumnsWithMinutesCut) {
  spot("S1", "SPOT TITLE", "30.0", "ACME");
  load(PrintRecordingsMDI::kSpots);
  printAll();
  EXPECT_EQ(printer.lines()[5], " 1   S1     ACME            SPOT TITLE      30.0  (0.5) 01-02-26 12-31-26 P A C");

  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  music("M1", "AN ARTIST WITH A VERY LONG NAME", " 183.456");
  music("M2", "SHORT", "[New]");
  w().Command8.click();
  finish();
  printAll();
  QStringList lines = printer.lines(1);
  // An 8-character length ends in column 57 and pushes the minutes to the next line.
  EXPECT_EQ(lines[5], " 1    M1     AN ARTIST WITH A  SONG TITLE         183.456");
  EXPECT_EQ(lines[6], QString(56, ' ') + "(3.05) 03-04-26 1999  D");
  EXPECT_EQ(lines[7], " 2    M2     SHORT             SONG TITLE        [New]  (0)    03-04-26 1999  D");
  EXPECT_EQ(lines[1], "  The Zedra MUSIC Listings     -  Created on: " + today() + "    Page:  1 ");

  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  liner("L1");
  w().Command9.click();
  finish();
  printAll();
  lines = printer.lines(2);
  EXPECT_EQ(lines[1], "  The Zedra LINER Listings     -  Created: " + today() + "   Page:  1 ");
  EXPECT_EQ(lines[3], "     I.D.    Description      Anc Typ Len.  (Min.)    Start      Kill    Dr");
  EXPECT_EQ(lines[5], " 1   L1     LINER TITLE          J  2  [New] (0)     05-06-26             C");
  EXPECT_EQ(PrintRecordingsMDI::minutesText("183.456"), "3.05");
  EXPECT_EQ(PrintRecordingsMDI::minutesText("30.0"), "0.5");
  EXPECT_EQ(PrintRecordingsMDI::minutesText("[New]"), "0");
}

TEST_F(PrintRecordingsTest, CancelPrintsNothingAndClosesTheRangeFrame) {
  spot("S1");
  load(PrintRecordingsMDI::kSpots);
  printAll(vbCancel);
  boxes().expectMsgBox(vbCancel);
  range("1", "1");
  EXPECT_TRUE(printer.documents.empty());
  EXPECT_FALSE(w().Frame3.Visible());
  EXPECT_EQ(w().RangePrintMode, 0);
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbInformation);
}

TEST_F(PrintRecordingsTest, APrintAfterRestartPrintsTheListLoadedBefore) {
  spot("S1");
  spot("S2");
  load(PrintRecordingsMDI::kSpots);
  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  EXPECT_EQ(lastBox().title, "Restart?");
  EXPECT_EQ(lastBox().text, "Do you want to start again?");
  EXPECT_TRUE(w().Frame1.Visible());
  EXPECT_EQ(w().MSFlexGrid1.Rows(), 2);
  printAll();
  EXPECT_EQ(printer.lines().size(), 7);
  EXPECT_TRUE(printer.lines()[6].startsWith(" 2   S2"));
  // Cancel keeps the list.
  boxes().expectMsgBox(vbCancel);
  w().Command21.click();
}

TEST_F(PrintRecordingsTest, ThePrinterLabelFollowsTheDefaultPrinter) {
  open();
  clock.advance(2499);
  EXPECT_EQ(w().Label4.Caption(), "");
  clock.advance(1);
  EXPECT_EQ(w().Label4.Caption(), "Default Printer: Test Printer");
  printer.name = "Office Laser";
  clock.advance(2500);
  EXPECT_EQ(w().Label4.Caption(), "Default Printer: Office Laser");
  printer.name = "";
  clock.advance(2500);
  EXPECT_EQ(w().Label4.Caption(), "Default Printer: ");
}

TEST_F(PrintRecordingsTest, NoPrinterGivesThePrintersBoxAndTheWindowGoesOn) {
  spot("S1");
  load(PrintRecordingsMDI::kSpots);
  printer.name = "";
  boxes().expectMsgBox(vbOK);
  printAll();
  EXPECT_EQ(lastBox().title, "Printer Not Available");
  EXPECT_TRUE(printer.documents.empty());
  EXPECT_TRUE(w().Command3.Enabled());
}

// The printed line that holds text, without the margin's blanks.
QString lineWith(const QStringList& lines, const QString& text) {
  return platform::print::test::lineWith(lines, text).trimmed();
}

TEST_F(PrintRecordingsTest, AReportPrintedToPdfReadsBack) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  spot("S1", "SPOT TITLE", "30.0", "ACME");
  load(PrintRecordingsMDI::kSpots);
  const QString file = dataHome->filePath("spots.pdf");
  platform::print::PdfBackend pdf(file);
  platform::print::printer().setBackend(&pdf);
  printAll();
  platform::print::printer().setBackend(&printer);
  const QStringList lines = platform::print::test::pdfLines(file);
  EXPECT_EQ(lineWith(lines, "Zedra SPOT"), "Zedra SPOT Listings    -  Created on: " + today() + "    Page:  1");
  EXPECT_EQ(lineWith(lines, "ACME"), "1   S1     ACME            SPOT TITLE      30.0  (0.5) 01-02-26 12-31-26 P A C");
}

TEST_F(PrintRecordingsTest, PrintAllOfMusicReachesThePrivateQueue) {
  const QString jobs = qEnvironmentVariable("ZEDRA_PRINT_QUEUE_JOBS");
  if (jobs.isEmpty())
    GTEST_SKIP() << "no private print queue: run the tests through scripts/test.sh (needs cupsd)";
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  music("M1", "ABBA", "200.0");
  load(PrintRecordingsMDI::kMusic);
  const QStringList before = QDir(jobs).entryList({"job-*.bin"}, QDir::Files);
  platform::print::DefaultPrinterBackend real;
  platform::print::printer().setBackend(&real);
  printAll();
  platform::print::printer().setBackend(&printer);
  const QString job = platform::print::test::newQueueJob(jobs, before);
  ASSERT_FALSE(job.isEmpty()) << "no job arrived in " << jobs.toStdString();
  const QStringList lines = platform::print::test::pdfLines(job);
  EXPECT_EQ(lineWith(lines, "MUSIC"), "The Zedra MUSIC Listings     -  Created on: " + today() + "    Page:  1");
  EXPECT_EQ(lineWith(lines, "ABBA"), "1    M1     ABBA              SONG TITLE        200.0  (3.33) 03-04-26 1999  D");
}

// Loads and printouts run beside the window thread: the states in their middle.
TEST_F(PrintRecordingsTest, WhileAKindLoadsItCountsAndKeepsSortAndPrintDisabled) {
  for (int i = 1; i <= 5; ++i) spot(QString("S%1").arg(i));
  open();
  w().Command7.click();
  platform::ui::test::takeLoadRows(2);
  EXPECT_TRUE(w().loading());
  EXPECT_EQ(w().Text5.Text(), "Loading 2 of 5 ...");
  EXPECT_FALSE(w().Command1.Enabled() || w().Command3.Enabled() || w().Command4.Enabled());
  EXPECT_EQ(w().RowCount, 0) << "the list counts once it is whole";
  finish();
  EXPECT_EQ(w().Text5.Text(), "Spots Loaded");
  EXPECT_EQ(column(1), (QStringList{"S1", "S3", "S4", "S5", "S2"}));
  EXPECT_TRUE(w().Command1.Enabled() && w().Command3.Enabled() && w().Command4.Enabled());
}

TEST_F(PrintRecordingsTest, RestartOrQuitMidLoadDropsThatLoadAndTheNextKindLoadsAlone) {
  for (int i = 1; i <= 4; ++i) spot(QString("S%1").arg(i));
  music("M1");
  music("M2");
  load(PrintRecordingsMDI::kSpots);
  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  w().Command8.click();  // music, stopped half way by "R&estart"
  platform::ui::test::takeLoadRows(1);
  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  EXPECT_FALSE(w().loading());
  EXPECT_EQ(w().MSFlexGrid1.Rows(), 2);
  EXPECT_EQ(column(1), (QStringList{""}));
  EXPECT_EQ(w().Text5.Text(), "");
  EXPECT_TRUE(w().Command3.Enabled()) << "the spots loaded before still print";
  EXPECT_EQ(w().RowCount, 4);
  w().Command9.click();  // liners: none
  boxes().expectMsgBox(vbOK);
  finish();
  EXPECT_EQ(lastBox().text, "No Liner Files Found");
  EXPECT_TRUE(w().ReportList[PrintRecordingsMDI::kMusic].isEmpty()) << "the dropped music load left nothing";

  // Closed mid-load and opened again: nothing of the old load reaches the new window.
  w().Command7.click();
  platform::ui::test::takeLoadRows(1);
  w().Command2.click();
  open();
  finish();
  EXPECT_TRUE(w().Frame1.Visible());
  EXPECT_EQ(w().MSFlexGrid1.Rows(), 2);
  EXPECT_EQ(w().Text5.Text(), "");
  EXPECT_FALSE(w().Command3.Enabled());
}

TEST_F(PrintRecordingsTest, ALongPrintoutIsLaidOutInBatchesAndPrintsTheRowsAsTheyStoodAtItsStart) {
  for (int i = 1; i <= 60; ++i) spot(QString("S%1").arg(i, 3, 10, QChar('0')), "T", "30.0", QString("A%1").arg(61 - i, 2, 10, QChar('0')));
  load(PrintRecordingsMDI::kSpots);
  boxes().expectMsgBox(vbOK);
  w().Command3.click();
  platform::ui::test::takeLoadRows(10);
  EXPECT_TRUE(w().printing());
  EXPECT_TRUE(printer.documents.empty());
  EXPECT_FALSE(w().Command3.Enabled() || w().Command4.Enabled() || w().Command1.Enabled());
  // The window closes meanwhile; the printout still reaches the printer whole.
  w().Command2.click();
  finish();
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_EQ(printer.documents[0].size(), 2);
  EXPECT_EQ(printer.documents[0][0].size(), 5 + 53);
  EXPECT_TRUE(printer.documents[0][1].back().startsWith(" 60  S002")) << printer.documents[0][1].back().toStdString();
  EXPECT_FALSE(w().isLoaded()) << "the end of the printout does not open the window again";

  // A sort while a printout is laid out does not reorder that printout.
  load(PrintRecordingsMDI::kSpots);
  boxes().expectMsgBox(vbOK);
  w().Command3.click();
  platform::ui::test::takeLoadRows(2);
  w().Command16.click();  // by account: A1 (S060) first
  finish();
  EXPECT_EQ(w().MSFlexGrid1.TextMatrix(1, 1), "S060");
  ASSERT_EQ(printer.documents.size(), 2u);
  EXPECT_TRUE(printer.documents[1][0][5].startsWith(" 1   S001"));
  EXPECT_TRUE(w().Command3.Enabled());
}

}  // namespace
