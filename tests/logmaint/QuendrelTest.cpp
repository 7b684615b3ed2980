// The log program's window: loading the day logs, "ALL" and other logs; sorting, cutting and
// printing; saving, erasing and restarting; and what the players append meanwhile.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <memory>

#include "LaunchTesting.h"
#include "RecordingPrinter.h"
#include "WindowTestKit.h"
#include "logmaint/Quendrel.h"
#include "platform/print/Backends.h"
#include "records/DateText.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

namespace {

using platform::vbCancel;
using platform::vbOK;
using records::PlayLogRecord;

// A record as the players write it.
struct Rec {
  QString date, time, file, account, source;
};

QByteArray logBytes(const QList<Rec>& recs) {
  QString text;
  for (const Rec& r : recs) text += records::playLogLine({r.date, r.time, r.file, r.account, r.source});
  return records::encodeText(text);
}

// Records 1..n of one day: file M<i>, account A<i>, a minute apart.
QList<Rec> numbered(int n, const QString& date = "01-05-2026") {
  QList<Rec> recs;
  for (int i = 1; i <= n; ++i)
    recs << Rec{date, QString("09:%1:00 AM").arg(i % 60, 2, 10, QChar('0')), "M" + QString::number(i),
                "A" + QString::number(i), "R"};
  return recs;
}

class QuendrelTest : public testsupport::WindowTest {
 protected:
  platform::print::test::RecordingPrinter printer;
  platform::launch::test::RecordingLauncher launcher;

  void SetUp() override {
    WindowTest::SetUp();
    makeDir("C:\\ZDTEMPLT");
    platform::launch::setLauncher(&launcher);
  }
  void TearDown() override {
    platform::launch::setLauncher(nullptr);
    WindowTest::TearDown();
  }

  Quendrel& w() { return forms::get<Quendrel>(); }
  Quendrel& open() {
    w().show();
    return w();
  }
  static void writeLog(const QString& name, const QList<Rec>& recs) {
    testsupport::writeHostFile("C:\\ZDTEMPLT\\" + name, logBytes(recs));
  }
  // Loads MON.LOG holding these records by "&Monday".
  Quendrel& loadMonday(const QList<Rec>& recs) {
    writeLog("MON.LOG", recs);
    open().Command7.click();
    return w();
  }
  QStringList column(int col) {
    QStringList out;
    for (int r = 1; r < w().MSFlexGrid1.Rows(); ++r) out << w().MSFlexGrid1.TextMatrix(r, col);
    return out;
  }
  QStringList entries(int field = 3) {
    QStringList out;
    for (int k = 1; k <= w().LogRecords.size(); ++k) {
      const PlayLogRecord r = w().LogRecords.entry(k);
      out << (field == 3 ? r.PlayFile : field == 4 ? r.AccountArtist : r.PlayDate + " " + r.PlayTime);
    }
    return out;
  }
  bool logButtons() {
    return w().Command1.Enabled() && w().Command3.Enabled() && w().Command4.Enabled() && w().Command22.Enabled() &&
           w().Command5.Enabled();
  }
  void range(ui::CommandButton& opener, const QString& lowest, const QString& highest) {
    opener.click();
    w().Text2.setText(lowest);
    w().Text3.setText(highest);
    w().Command23.click();
  }
  void cut(int lowest, int highest) { range(w().Command22, QString::number(lowest), QString::number(highest)); }
  void printAll(int answer = vbOK) {
    boxes().expectMsgBox(answer);
    w().Command3.click();
  }
  // "&Save Log", then "&Save" with the name in the Filename box.
  void save(const QString& name, std::initializer_list<int> answers = {}, bool sortWarning = false) {
    if (sortWarning) boxes().expectMsgBox(vbOK);
    w().Command5.click();
    w().Text6.setText(name);
    for (int a : answers) boxes().expectMsgBox(a);
    w().Command20.click();
  }
  QString today() const { return records::shortDate(clock.now().date()); }
  static QString log(const QString& name) { return QString::fromLatin1(testsupport::readHostFile("C:\\ZDTEMPLT\\" + name)); }
};

TEST_F(QuendrelTest, OpensOnTheDayChoiceWithTheLogButtonsOff) {
  open();
  EXPECT_EQ(w().Caption(), "Zedra Verification Log Maintenance");
  EXPECT_TRUE(w().Frame1.Visible());
  EXPECT_FALSE(w().Frame2.Visible() || w().Frame3.Visible() || w().Frame4.Visible() || w().Text4.Visible());
  EXPECT_FALSE(w().Command1.Enabled() || w().Command3.Enabled() || w().Command4.Enabled() ||
               w().Command22.Enabled() || w().Command5.Enabled() || w().Command6.Enabled());
  EXPECT_TRUE(w().Command21.Enabled() && w().Command2.Enabled());
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZDTEMPLT");
  ui::Grid& g = w().MSFlexGrid1;
  EXPECT_EQ(g.Cols(), 9);
  QList<int> widths;
  for (int c = 0; c < 7; ++c) widths << g.ColWidth(c);
  EXPECT_EQ(widths, (QList<int>{750, 1500, 1500, 1500, 2750, 550, 0}));
  EXPECT_EQ(g.AllowUserResizing(), ui::flexResizeNone);
  EXPECT_EQ(w().Command19.ToolTipText(), "Arrange in Order of Play ('All' Only)");
  EXPECT_EQ(w().Command5.ToolTipText(), "Clear a range of this log from the Hard Drive");
  EXPECT_EQ(w().Frame3.ToolTipText(), "Select Lowest and Highest Values");
}

TEST_F(QuendrelTest, EachDayButtonLoadsItsLogWithRowsKeysAndStatus) {
  struct Case {
    ui::CommandButton Quendrel::*button;
    const char* name;
  };
  const Case cases[] = {{&Quendrel::Command7, "MON.LOG"},  {&Quendrel::Command8, "TUE.LOG"},
                        {&Quendrel::Command9, "WED.LOG"},  {&Quendrel::Command10, "THU.LOG"},
                        {&Quendrel::Command11, "FRI.LOG"}, {&Quendrel::Command12, "SAT.LOG"},
                        {&Quendrel::Command13, "SUN.LOG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The players name the file in mixed case ("Tue.LOG"): the same file.
    const QString onDisk = QString(c.name).left(1) + QString(c.name).mid(1, 2).toLower() + ".LOG";
    writeLog(onDisk, {{"01-05-2026", "01:02:03 PM", "S12", "ACME", "P"}, {"01-05-2026", "01:05:00 PM", "M7", "ABBA", "R"}});
    open();
    (w().*c.button).click();
    EXPECT_EQ(w().LogName, c.name);
    EXPECT_EQ(w().RowCount, 2);
    EXPECT_EQ(w().Label3.Caption(), QString("File in Use: ") + c.name);
    EXPECT_EQ(w().Text5.Text(), QString(c.name) + " is Loaded");
    EXPECT_TRUE(w().Text4.Visible());
    EXPECT_TRUE(w().Text4.Text().startsWith(" #                    Date  "));
    EXPECT_TRUE(w().Text4.Text().endsWith("Account/Artist                           Source"));
    EXPECT_FALSE(w().Frame1.Visible());
    EXPECT_TRUE(logButtons() && w().Command6.Enabled());
    ui::Grid& g = w().MSFlexGrid1;
    ASSERT_EQ(g.Rows(), 3);
    QStringList row1;
    for (int col = 0; col < 9; ++col) row1 << g.TextMatrix(1, col);
    EXPECT_EQ(row1, (QStringList{" 1", "01-05-2026", "01:02:03 PM", "S12", "ACME", "P", "S12ACME01-05-202601:02:03 PM",
                                 "ACMES1201-05-202601:02:03 PM", "202601-05PM01:02:03 PM"}));
    EXPECT_EQ(g.TextMatrix(2, 0), " 2");
    EXPECT_EQ(g.TextMatrix(0, 1), "");
    g.setRow(2);
    g.setCol(2);
    EXPECT_EQ(g.CellAlignment(), ui::flexAlignLeftTop);
    g.setCol(3);
    EXPECT_EQ(g.CellAlignment(), ui::flexAlignGeneral);
    EXPECT_EQ(entries(4), (QStringList{"ACME", "ABBA"}));
    EXPECT_EQ(w().SortedFlag, 0);
    platform::ui::resetForTests();  // the next case is a fresh run
    testsupport::writeHostFile("C:\\ZDTEMPLT\\" + onDisk, {});
    platform::fs::Kill("C:\\ZDTEMPLT\\" + onDisk);
  }
}

TEST_F(QuendrelTest, AllLoadsTheSevenDaysInOrderAndMissingDaysGetOneBoxEach) {
  const QStringList days = records::paths::dayLogNames();
  for (bool tuesdayMissing : {false, true}) {
    SCOPED_TRACE(tuesdayMissing ? "TUE.LOG missing" : "all present");
    for (int d = 0; d < 7; ++d)
      writeLog(days[d], {{"01-05-2026", "09:00:00 AM", days[d].left(3) + "1", "X", "R"},
                         {"01-05-2026", "09:01:00 AM", days[d].left(3) + "2", "X", "R"}});
    if (tuesdayMissing) platform::fs::Kill("C:\\ZDTEMPLT\\TUE.LOG");
    open();
    if (tuesdayMissing) boxes().expectMsgBox(vbOK);
    w().Command14.click();
    if (tuesdayMissing) {
      ASSERT_EQ(boxes().transcript().size(), 1u);
      EXPECT_EQ(lastBox().title, "File not Found");
      EXPECT_EQ(lastBox().text, "Log File TUE.LOG Doesn't Exist.");
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
    }
    QStringList expected;
    for (int d = 0; d < 7; ++d)
      if (!(tuesdayMissing && d == 1)) expected << days[d].left(3) + "1" << days[d].left(3) + "2";
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(column(3), expected);
    EXPECT_EQ(w().RowCount, expected.size());
    EXPECT_EQ(column(0).last(), " " + QString::number(expected.size())) << "numbering runs on across days";
    EXPECT_EQ(w().LogName, "ALL");
    EXPECT_EQ(w().Label3.Caption(), "File in Use: ALL");
    EXPECT_EQ(w().Text5.Text(), "ALL is Loaded");
    EXPECT_TRUE(logButtons());
    EXPECT_FALSE(w().Command6.Enabled()) << "ALL names no file to erase";
    // Closing the save frame enables the log buttons again, but never the erase.
    w().Command5.click();
    w().Command25.click();
    EXPECT_TRUE(logButtons());
    EXPECT_FALSE(w().Command6.Enabled());
    platform::ui::resetForTests();
    boxes().clear();
  }
}

TEST_F(QuendrelTest, AMissingSingleDayEndsTheProgram) {
  open();
  boxes().expectMsgBox(vbOK);
  EXPECT_THROW(w().Command8.click(), platform::ProgramEnded);
  EXPECT_EQ(lastBox().title, "File not Found");
  EXPECT_EQ(lastBox().text, "Log File TUE.LOG Doesn't Exist.");
}

TEST_F(QuendrelTest, AnEmptyLogGivesThe30015BoxAndOneEmptyRow) {
  writeLog("MON.LOG", {});
  open();
  boxes().expectMsgBox(vbOK);
  w().Command7.click();
  EXPECT_EQ(lastBox().title, "Will try to Continue");
  EXPECT_EQ(lastBox().text, "Log File MON.LOG May Be Empty.\nError # 30015 was Encountered");
  EXPECT_EQ(w().RowCount, 0);
  EXPECT_TRUE(w().LogRecords.isEmpty());
  EXPECT_EQ(column(1), (QStringList{""}));
  EXPECT_EQ(w().Text5.Text(), "MON.LOG is Loaded");
  EXPECT_TRUE(logButtons() && w().Command6.Enabled());
  // An empty log prints page 1 with its headers only, and saves as an empty file.
  printAll();
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_EQ(printer.lines().size(), 5);
  save("EMPTY.LOG");
  EXPECT_TRUE(exists("C:\\ZDTEMPLT\\EMPTY.LOG"));
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\EMPTY.LOG"), QByteArray());
}

TEST_F(QuendrelTest, ALastRecordCutShortShowsItsMissingFieldsEmpty) {
  testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG",
                             "\"01-05-2026\",\"09:00:00 AM\",\"M1\",\"AB\tBA\",\"R\"\r\n"
                             "\"01-05-2026\",\"09:05:00 AM\",\"M2\"\r\n");
  open().Command7.click();
  EXPECT_EQ(w().RowCount, 2);
  QStringList row2;
  for (int col = 1; col <= 5; ++col) row2 << w().MSFlexGrid1.TextMatrix(2, col);
  EXPECT_EQ(row2, (QStringList{"01-05-2026", "09:05:00 AM", "M2", "", ""}));
  // A tab inside a field stays in its cell.
  EXPECT_EQ(w().MSFlexGrid1.TextMatrix(1, 4), "AB\tBA");
  EXPECT_EQ(w().MSFlexGrid1.TextMatrix(1, 5), "R");
  EXPECT_EQ(w().MSFlexGrid1.TextMatrix(1, 7), "AB\tBAM101-05-202609:00:00 AM");
}

TEST_F(QuendrelTest, SortsOrderByTheirKeysAndNumberTheRowsAgain) {
  loadMonday({{"01-05-2026", "12:05:00 PM", "S1", "ZED", "P"},
              {"12-31-2025", "11:00:00 PM", "M9", "ABBA", "R"},
              {"01-05-2026", "11:50:00 PM", "S12", "ABC", "P"},
              {"01-05-2026", "11:59:00 AM", "M3", "CHER", "R"},
              {"01-05-2026", "12:01:00 AM", "M4", "abba", "R"}});
  struct Case {
    ui::CommandButton Quendrel::*button;
    QStringList files;
    int flag;
    const char* status;
  };
  const Case cases[] = {
      // Keys have no separators: S12 continues with "2", before S1's "Z" of ZED.
      {&Quendrel::Command15, {"M3", "M4", "M9", "S12", "S1"}, 1, "Sorted By File Name"},
      // Case-sensitive: "ZED" before "abba".
      {&Quendrel::Command16, {"M9", "S12", "M3", "S1", "M4"}, 1, "Sorted By Account Name"},
      // Year first; AM before PM; 12 after 11 within AM or PM (12:05 PM after 11:50 PM).
      {&Quendrel::Command19, {"M9", "M3", "M4", "S12", "S1"}, 0, "Sorted In Order of Play"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    w().Command1.click();
    EXPECT_TRUE(w().Frame2.Visible());
    (w().*c.button).click();
    EXPECT_FALSE(w().Frame2.Visible());
    EXPECT_EQ(column(3), c.files);
    EXPECT_EQ(entries(), c.files) << "the records follow the grid";
    EXPECT_EQ(column(0), (QStringList{" 1", " 2", " 3", " 4", " 5"}));
    EXPECT_EQ(w().SortedFlag, c.flag);
    EXPECT_EQ(w().Text5.Text(), c.status);
  }
  w().Command1.click();
  w().Command17.click();
  EXPECT_FALSE(w().Frame2.Visible());
}

TEST_F(QuendrelTest, CutsRemoveTheirRangeAndRenumber) {
  loadMonday(numbered(10));
  w().Command15.click();  // sorted by file name first: the flag stays through the cut
  cut(3, 5);
  EXPECT_EQ(w().RowCount, 7);
  EXPECT_EQ(column(3), (QStringList{"M10", "M1", "M5", "M6", "M7", "M8", "M9"}));
  EXPECT_EQ(entries(), column(3));
  EXPECT_EQ(column(0), (QStringList{" 1", " 2", " 3", " 4", " 5", " 6", " 7"}));
  EXPECT_EQ(w().Text5.Text(), "Items 3 through 5 have been removed.");
  EXPECT_FALSE(w().Frame3.Visible());
  EXPECT_EQ(w().Text1.BackColor(), ui::qbColor(7));
  EXPECT_EQ(w().Text1.Text(), Quendrel::banner());
  EXPECT_EQ(w().CutMode, 0);
  EXPECT_EQ(w().SortedFlag, 1);

  // Everything: one empty row is left, and nothing is in the list.
  cut(1, 7);
  EXPECT_EQ(w().RowCount, 0);
  EXPECT_TRUE(w().LogRecords.isEmpty());
  EXPECT_EQ(w().MSFlexGrid1.Rows(), 2);
  QStringList row1;
  for (int col = 0; col < 9; ++col) row1 << w().MSFlexGrid1.TextMatrix(1, col);
  EXPECT_EQ(row1.join(""), "");
  EXPECT_EQ(w().Text5.Text(), "Items 1 through 7 have been removed.");
  save("CUT.LOG", {}, true);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\CUT.LOG"), QByteArray());
}

TEST_F(QuendrelTest, TheRangeChecksRefuseBadNumbers) {
  loadMonday(numbered(7));
  struct Case {
    const char* lowest;
    const char* highest;
    const char* message;
    bool lowestEmptied;
  };
  const Case cases[] = {
      {"0", "3", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", true},
      {"", "3", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", true},
      {"a3", "3", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", true},
      {"0.9", "3", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", true},
      {"8", "8", "'Lowest' Number is Too High", true},
      {"5", "3", "'Highest' Number is Less Than 'Lowest' Number", false},
      {"3", "8", "'Highest' Number is Too High", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes().expectMsgBox(vbOK);
    range(w().Command22, c.lowest, c.highest);
    EXPECT_EQ(lastBox().title, "Invalid Entry");
    EXPECT_EQ(lastBox().text, c.message);
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbExclamation);
    EXPECT_EQ((c.lowestEmptied ? w().Text2 : w().Text3).Text(), "");
    EXPECT_TRUE(w().Frame3.Visible());
    EXPECT_EQ(w().RowCount, 7);
  }
  // "3a" reads 3 and "5.9" reads 5: the fraction is dropped.
  w().Text2.setText("3a");
  w().Text3.setText("5.9");
  w().Command23.click();
  EXPECT_EQ(w().RowCount, 4);
  w().Command22.click();
  w().Command24.click();
  EXPECT_FALSE(w().Frame3.Visible());
  EXPECT_EQ(w().CutMode, 0);
}

TEST_F(QuendrelTest, PrintAllPrintsTheHeadersAndRowsAtTheirColumns) {
  loadMonday({{"01-05-2026", "09:05:03 AM", "M12", "Miles Davis", "R"},
              {"01-05-2026", "09:09:00 AM", "S1234567890123", "ACME", "P"},
              {"01-05-2026", "09:10:00 AM", "S2", "A very long account name", "P"},
              {"01-05-2026", "09:11:00 AM", "M3", "ABCDEFGHIJKLMNOPQRST", "R"},
              {"01-05-2026", "09:12:00 AM", "M4", "ABCDEFGHIJKLMNOPQ", "R"}});
  printAll();
  ASSERT_EQ(printer.documents.size(), 1u);
  const QStringList l = printer.lines();
  EXPECT_EQ(l[0], QString(74, '^'));
  EXPECT_EQ(l[1], "Zedra Verification: MON.LOG  Printed on: " + today() + "    Page:  1 ");
  EXPECT_EQ(l[2], QString(74, '-'));
  EXPECT_EQ(l[3], " #   Date:          Time:         Filename:     Accnt/Artist:    Source:   ");
  EXPECT_EQ(l[3].size(), 75);
  EXPECT_EQ(l[4], QString(74, '-'));
  // The source stands under its heading, from column 66.
  EXPECT_EQ(l[5], " 1    01-05-2026    09:05:03 AM   M12          Miles Davis       R");
  EXPECT_EQ(l[5].indexOf(" R") + 1, l[3].indexOf("Source:"));
  // A file name reaching column 48 moves the account to column 48 of the next line; an
  // account reaching column 66 (a 20-character artist) moves the source so, never under the
  // heading beside it.
  EXPECT_EQ(l[6], " 2    01-05-2026    09:09:00 AM   S1234567890123");
  EXPECT_EQ(l[7], QString(47, ' ') + "ACME              P");
  EXPECT_EQ(l[8], " 3    01-05-2026    09:10:00 AM   S2           A very long account name");
  EXPECT_EQ(l[9], QString(65, ' ') + "P");
  EXPECT_EQ(l[10], " 4    01-05-2026    09:11:00 AM   M3           ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(l[11], QString(65, ' ') + "R");
  EXPECT_EQ(l[12], " 5    01-05-2026    09:12:00 AM   M4           ABCDEFGHIJKLMNOPQ R");
  EXPECT_EQ(printer.sent[0].pages[0].lines[0].family, platform::print::fixedFamily());
  EXPECT_EQ(lastBox().title, "Ready to Print");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbInformation);
}

TEST_F(QuendrelTest, PagesHoldFiftyThreeRows) {
  for (int rows : {53, 54}) {
    SCOPED_TRACE(rows);
    printer.documents.clear();
    platform::ui::resetForTests();
    loadMonday(numbered(rows));
    printAll();
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto& pages = printer.documents[0];
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].size(), 58);
    EXPECT_EQ(pages[1].size(), 5 + rows - 53) << "53 rows leave a page of headers only";
    EXPECT_EQ(pages[1][1], "Zedra Verification: MON.LOG  Printed on: " + today() + "    Page:  2 ");
    if (rows == 54) {
      EXPECT_TRUE(pages[1][5].startsWith(" 54   01-05-2026"));
    }
  }
}

TEST_F(QuendrelTest, RangePrintsAndCutThenPrintRangePrintsThenCuts) {
  loadMonday(numbered(10));
  boxes().expectMsgBox(vbOK);
  range(w().Command4, "3", "5");
  EXPECT_FALSE(w().Frame3.Visible());
  EXPECT_TRUE(w().Command3.Enabled() && w().Command4.Enabled() && w().Command22.Enabled());
  EXPECT_EQ(w().RangePrintMode, 0);
  QStringList rows = printer.lines().mid(5);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[0].startsWith(" 3    01-05-2026    09:03:00 AM   M3"));
  EXPECT_TRUE(rows[2].startsWith(" 5 "));

  // "&Cut Range", then "Print &Range" over it: "&Done" prints the range, then cuts it.
  w().Command22.click();
  EXPECT_EQ(w().Frame3.Caption(), "Select Range to Cut:");
  EXPECT_EQ(w().Frame3.BackColor(), ui::qbColor(13));
  EXPECT_EQ(w().Text1.BackColor(), ui::qbColor(14));
  EXPECT_TRUE(w().Command3.Enabled());
  w().Command4.click();
  EXPECT_EQ(w().Frame3.Caption(), "Select Range to Print:");
  EXPECT_EQ(w().Frame3.BackColor(), ui::qbColor(11));
  EXPECT_EQ(w().Text1.Text(), "Enter A Beginning Through Ending Number to Print - Then <Done>");
  EXPECT_FALSE(w().Command3.Enabled() || w().Command4.Enabled() || w().Command22.Enabled());
  w().Text2.setText("2");
  w().Text3.setText("4");
  boxes().expectMsgBox(vbOK);
  w().Command23.click();
  ASSERT_EQ(printer.documents.size(), 2u);
  rows = printer.lines(1).mid(5);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[0].startsWith(" 2 "));
  EXPECT_EQ(w().RowCount, 7);
  EXPECT_EQ(column(3).mid(0, 3), (QStringList{"M1", "M5", "M6"}));
  printAll();
  EXPECT_EQ(printer.lines(2).size(), 5 + 7);

  // Cancel at "Ready to Print" closes the frame and prints nothing.
  boxes().expectMsgBox(vbCancel);
  range(w().Command4, "1", "2");
  EXPECT_EQ(printer.documents.size(), 3u);
  EXPECT_FALSE(w().Frame3.Visible());
  EXPECT_EQ(w().RangePrintMode, 0);
  EXPECT_EQ(w().Text1.BackColor(), ui::qbColor(7));
}

TEST_F(QuendrelTest, NoPrinterGivesThePrintersBoxAndTheWindowGoesOn) {
  loadMonday(numbered(2));
  printer.name = "";
  boxes().expectMsgBox(vbOK);
  printAll();
  EXPECT_EQ(lastBox().title, "Printer Not Available");
  EXPECT_TRUE(printer.documents.empty());
  EXPECT_TRUE(logButtons());
}

TEST_F(QuendrelTest, SaveWritesFiveQuotedFieldsARowInTheOrderShown) {
  loadMonday(numbered(10));
  w().Command5.click();
  EXPECT_TRUE(w().Frame4.Visible());
  EXPECT_EQ(w().Frame4.Caption(), "SAVE FILE:");
  EXPECT_EQ(w().Command20.Caption(), "&Save");
  EXPECT_EQ(w().Label5.Caption(), "Save as type:");
  EXPECT_EQ(w().Text6.Text(), "MON.LOG");
  EXPECT_EQ(w().Dir1.Path(), "C:\\ZDTEMPLT");
  EXPECT_TRUE(w().Command20.Enabled());
  EXPECT_FALSE(w().Command1.Enabled() || w().Command3.Enabled() || w().Command4.Enabled() ||
               w().Command22.Enabled() || w().Command5.Enabled() || w().Command6.Enabled());
  w().Command25.click();
  EXPECT_FALSE(w().Frame4.Visible());
  EXPECT_TRUE(logButtons() && w().Command6.Enabled());

  w().Command16.click();
  cut(3, 5);
  save("NEW.LOG", {}, true);  // a new name: no question
  const QStringList saved = lines("C:\\ZDTEMPLT\\NEW.LOG");
  ASSERT_EQ(saved.size(), 7);
  // In the order shown: "A10..." sorts before "A1M1...".
  EXPECT_EQ(saved[0], "\"01-05-2026\",\"09:10:00 AM\",\"M10\",\"A10\",\"R\"");
  EXPECT_EQ(saved[1], "\"01-05-2026\",\"09:01:00 AM\",\"M1\",\"A1\",\"R\"");
  EXPECT_EQ(saved[2], "\"01-05-2026\",\"09:05:00 AM\",\"M5\",\"A5\",\"R\"");
  EXPECT_TRUE(testsupport::readHostFile("C:\\ZDTEMPLT\\NEW.LOG").endsWith("\"R\"\r\n"));
  EXPECT_EQ(w().Text5.Text(), "NEW.LOG Has Been Saved");
  EXPECT_FALSE(w().Frame4.Visible());
  EXPECT_EQ(w().LogName, "MON.LOG") << "the window goes on naming the loaded log";
  EXPECT_TRUE(logButtons() && w().Command6.Enabled());

  // Over an existing file: the question is titled with the name being written; Cancel writes nothing.
  save("new.log", {vbCancel}, true);
  EXPECT_EQ(lastBox().title, "Overwrite new.log");
  EXPECT_EQ(lastBox().text, "File already exists on destination drive.\nSelecting <OK> will overwrite the file.");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbQuestion);
  EXPECT_FALSE(w().Frame4.Visible());
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\NEW.LOG").size(), 7);
  cut(1, 1);
  save("NEW.LOG", {vbOK}, true);
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\NEW.LOG").size(), 6);

  // A file this window never read, its last line without a line end (made by hand): the
  // save replaces it whole and keeps none of it.
  testsupport::writeHostFile("C:\\ZDTEMPLT\\HAND.LOG", "\"01-01-2026\",\"08:00:00 AM\",\"M77\",\"OLD\",\"R\"");
  save("HAND.LOG", {vbOK}, true);
  const QByteArray hand = testsupport::readHostFile("C:\\ZDTEMPLT\\HAND.LOG");
  EXPECT_FALSE(hand.contains("M77")) << hand.toStdString();
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\HAND.LOG").size(), 6);
}

TEST_F(QuendrelTest, SaveIntoADrivesRootHasNoDoubledBackslash) {
  makeDrive('D');
  loadMonday(numbered(2));
  w().Command5.click();
  w().Drive1.setDrive("D");
  EXPECT_EQ(w().Dir1.Path(), "D:\\");
  w().Text6.setText("ROOT.LOG");
  w().Command20.click();
  EXPECT_EQ(lines("D:\\ROOT.LOG").size(), 2);
}

TEST_F(QuendrelTest, SaveRefusesNamesWithAFolderOrWildcard) {
  loadMonday(numbered(2));
  for (const char* name : {"..\\ZEDRA\\RESET.DTA", "a/b.log", "*.LOG", "..", "D:X.LOG"}) {
    SCOPED_TRACE(name);
    boxes().expectMsgBox(vbOK);
    save(name);
    EXPECT_EQ(lastBox().title, "Path/File Access Error");
    EXPECT_EQ(lastBox().text, "You Have Probably Entered an Invalid File Name - Try Again");
    EXPECT_TRUE(w().Frame4.Visible()) << "the frame stays open";
    EXPECT_EQ(w().SaveMode, 1);
    w().Command25.click();
  }
  EXPECT_FALSE(exists("C:\\ZEDRA\\RESET.DTA"));
  EXPECT_EQ(QDir(testsupport::hostPath("C:\\ZDTEMPLT")).entryList(QDir::Files), (QStringList{"MON.LOG"}));
}

TEST_F(QuendrelTest, AFailedSaveAsksAndLeavesTheTargetAsItWas) {
  loadMonday(numbered(3));
  writeLog("OLD.LOG", numbered(5));
  const QByteArray before = testsupport::readHostFile("C:\\ZDTEMPLT\\OLD.LOG");
  platform::fs::injectCommitFault("C:\\ZDTEMPLT\\OLD.LOG", 61);
  save("OLD.LOG", {vbOK, vbCancel});
  EXPECT_EQ(lastBox().title, "Unanticipated Error # 61");
  EXPECT_EQ(lastBox().text, "There is a problem with this file. Press <OK> to try to resume anyway");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbCritical);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\OLD.LOG"), before);
  EXPECT_TRUE(w().Frame4.Visible());
  EXPECT_EQ(w().SaveMode, 1);
  // OK tries again: once the disk has room, the save goes through.
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK, [] { platform::fs::clearFaults(); });
  w().Command20.click();
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\OLD.LOG").size(), 3);
  EXPECT_EQ(w().Text5.Text(), "OLD.LOG Has Been Saved");
  EXPECT_FALSE(w().Frame4.Visible());
}

TEST_F(QuendrelTest, SavingOverTheLoadedLogKeepsWhatThePlayersAppendedMeanwhile) {
  const QDate monday(2026, 1, 5);
  loadMonday(numbered(10));
  cut(3, 5);
  records::appendPlayLog(records::makePlayLogRecord(monday, QTime(10, 0), "M99", "LATE", 'R'), monday);
  save("MON.LOG", {vbOK});
  QStringList saved = lines("C:\\ZDTEMPLT\\MON.LOG");
  ASSERT_EQ(saved.size(), 8);
  EXPECT_EQ(saved.filter("\"M3\"").size() + saved.filter("\"M4\"").size() + saved.filter("\"M5\"").size(), 0);
  EXPECT_EQ(saved.filter("\"M99\"").size(), 1);
  EXPECT_EQ(saved.last(), "\"01-05-2026\",\"10:00:00 AM\",\"M99\",\"LATE\",\"R\"");
  EXPECT_EQ(column(3).last(), "M99") << "the grid shows the appended record too";
  EXPECT_EQ(w().RowCount, 8);

  // Saved again with another append: each line once.
  records::appendPlayLog(records::makePlayLogRecord(monday, QTime(10, 5), "M100", "LATER", 'R'), monday);
  save("MON.LOG", {vbOK});
  saved = lines("C:\\ZDTEMPLT\\MON.LOG");
  ASSERT_EQ(saved.size(), 9);
  EXPECT_EQ(saved.filter("\"M99\"").size(), 1);
  EXPECT_EQ(saved.filter("\"M100\"").size(), 1);

  // Another name gets the grid only.
  records::appendPlayLog(records::makePlayLogRecord(monday, QTime(10, 9), "M101", "X", 'R'), monday);
  save("COPY.LOG");
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\COPY.LOG").size(), 9);
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\MON.LOG").size(), 10);
}

// What the players append to any log the window read, or to a log while the window asks
// whether to overwrite it, stays: after the saved rows, and in the grid.
TEST_F(QuendrelTest, SavingAnyGridOverADayLogKeepsWhatThePlayersAppendedToIt) {
  const QDate monday(2026, 1, 5), tuesday(2026, 1, 6);
  auto late = [](const QDate& day, int minute, const char* id) {
    records::appendPlayLog(records::makePlayLogRecord(day, QTime(10, minute), id, "LATE", 'R'), day);
  };
  {
    SCOPED_TRACE("ALL saved over MON.LOG and then over TUE.LOG");
    writeLog("MON.LOG", numbered(3));
    writeLog("TUE.LOG", numbered(2, "01-06-2026"));
    for (const QString& d : records::paths::dayLogNames())
      if (d != "MON.LOG" && d != "TUE.LOG") writeLog(d, {});
    open().Command14.click();
    ASSERT_EQ(w().RowCount, 5);
    late(monday, 0, "M90");
    save("MON.LOG", {vbOK});
    EXPECT_EQ(lastBox().title, "Overwrite MON.LOG");
    QStringList saved = lines("C:\\ZDTEMPLT\\MON.LOG");
    ASSERT_EQ(saved.size(), 6);
    EXPECT_EQ(saved.last(), "\"01-05-2026\",\"10:00:00 AM\",\"M90\",\"LATE\",\"R\"");
    EXPECT_EQ(column(3).last(), "M90");
    late(tuesday, 1, "M91");
    save("TUE.LOG", {vbOK});
    saved = lines("C:\\ZDTEMPLT\\TUE.LOG");
    ASSERT_EQ(saved.size(), 7);
    EXPECT_EQ(saved.filter("\"M90\"").size(), 1);
    EXPECT_EQ(saved.last(), "\"01-06-2026\",\"10:01:00 AM\",\"M91\",\"LATE\",\"R\"");
    // Saved over MON.LOG again: the line it gained before is in the grid now, written once.
    save("MON.LOG", {vbOK});
    EXPECT_EQ(lines("C:\\ZDTEMPLT\\MON.LOG"), saved);
  }
  {
    SCOPED_TRACE("TUE.LOG's grid saved over MON.LOG, a player appending during the question");
    platform::ui::resetForTests();
    boxes().clear();
    writeLog("MON.LOG", numbered(3));
    writeLog("TUE.LOG", numbered(2, "01-06-2026"));
    open().Command8.click();
    w().Command5.click();
    w().Text6.setText("MON.LOG");
    boxes().expectMsgBox(vbOK, [&] { late(monday, 2, "M92"); });
    w().Command20.click();
    EXPECT_EQ(lastBox().title, "Overwrite MON.LOG");
    const QStringList saved = lines("C:\\ZDTEMPLT\\MON.LOG");
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.filter("01-05-2026\",\"09:").size(), 0) << "what was asked about is overwritten";
    EXPECT_EQ(saved.last(), "\"01-05-2026\",\"10:02:00 AM\",\"M92\",\"LATE\",\"R\"");
    EXPECT_EQ(w().RowCount, 3);
  }
}

// A crash or power cut of the players leaves a log ending in part of a record or in NUL
// bytes: the start cuts it back, and a tail torn later is no row and no part of a save.
TEST_F(QuendrelTest, ATornLogTailIsCutAtStartAndNeverShownOrKept) {
  const QByteArray two = logBytes(numbered(2));
  const QByteArray error = "\"R 01-05-26 9:00:00 a D:\\ZDWAVE\\M12.wav = Empty!!!\"\r\n";
  testsupport::writeHostFile("C:\\ZDTEMPLT\\Mon.LOG", two + QByteArray(48, '\0'));
  testsupport::writeHostFile("C:\\ZDTEMPLT\\SAT.LOG", two + "\"01-10-2026\",\"09:0");
  testsupport::writeHostFile("C:\\ZDTEMPLT\\SUN.LOG", two);
  testsupport::writeHostFile(records::paths::ZdErrorLog(), error + QByteArray(48, '\0'));
  open();
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\Mon.LOG"), two);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\SAT.LOG"), two);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\SUN.LOG"), two);
  EXPECT_EQ(testsupport::readHostFile(records::paths::ZdErrorLog()), error);
  w().Command7.click();
  EXPECT_EQ(w().RowCount, 2);

  // Torn after the start (the other program died inside an append): no row; the player's
  // next append cuts it and starts afresh, and a save keeps that record whole.
  platform::ui::resetForTests();
  open();
  testsupport::writeHostFile("C:\\ZDTEMPLT\\SAT.LOG", two + QByteArray(48, '\0'));
  w().Command12.click();
  EXPECT_EQ(w().RowCount, 2);
  EXPECT_EQ(column(3), (QStringList{"M1", "M2"}));
  const QDate saturday(2026, 1, 10);
  records::appendPlayLog(records::makePlayLogRecord(saturday, QTime(10, 0), "M93", "LATE", 'R'), saturday);
  save("SAT.LOG", {vbOK});
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\SAT.LOG"),
            two + "\"01-10-2026\",\"10:00:00 AM\",\"M93\",\"LATE\",\"R\"\r\n");
}

// A last record that is whole but lacks its CR LF (a log edited by hand) is kept at the start
// and shown; logs with nothing to mend are not written at all.
TEST_F(QuendrelTest, AWholeLastRecordWithoutItsLineEndIsKeptAtStart) {
  const QByteArray three = logBytes(numbered(3));
  const QByteArray unended = three.left(three.size() - 2);
  testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", unended);
  testsupport::writeHostFile("C:\\ZDTEMPLT\\TUE.LOG", three);
  testsupport::writeHostFile("C:\\ZDTEMPLT\\WED.LOG", unended + "\n");
  const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
  for (const char* name : {"TUE.LOG", "WED.LOG"}) {
    QFile f(testsupport::hostPath(QString("C:\\ZDTEMPLT\\") + name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  open();
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\MON.LOG"), three);
  for (const char* name : {"TUE.LOG", "WED.LOG"})
    EXPECT_EQ(QFileInfo(testsupport::hostPath(QString("C:\\ZDTEMPLT\\") + name)).lastModified(), old) << name;
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\WED.LOG"), unended + "\n");
  w().Command7.click();
  EXPECT_EQ(column(3), (QStringList{"M1", "M2", "M3"}));
}

TEST_F(QuendrelTest, TheSortWarningComesForASortedDayLogOnly) {
  struct Case {
    const char* what;
    std::function<void(Quendrel&)> load;
    ui::CommandButton Quendrel::*sort;  // nullptr: no sort
    bool warns;
  };
  auto byDay = [](Quendrel& q) { q.Command7.click(); };
  auto byOther = [](Quendrel& q) {
    q.OpenOtherLog.click();
    q.Text6.setText("mon.log");
    q.Command20.click();
  };
  auto all = [this](Quendrel& q) {
    for (const QString& d : records::paths::dayLogNames())
      if (d != "MON.LOG") writeLog(d, numbered(1));
    q.Command14.click();
  };
  const Case cases[] = {
      {"MON.LOG by file name", byDay, &Quendrel::Command15, true},
      {"MON.LOG by account", byDay, &Quendrel::Command16, true},
      {"MON.LOG in order of play", byDay, &Quendrel::Command19, false},
      {"MON.LOG unsorted", byDay, nullptr, false},
      {"ALL by file name", all, &Quendrel::Command15, false},
      {"mon.log by Other, by file name", byOther, &Quendrel::Command15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ui::resetForTests();
    boxes().clear();
    writeLog("MON.LOG", numbered(3));
    open();
    c.load(w());
    if (c.sort) (w().*c.sort).click();
    if (c.warns) boxes().expectMsgBox(vbOK);
    w().Command5.click();
    EXPECT_EQ(boxes().transcript().size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(lastBox().title, "Sort Warning");
      EXPECT_EQ(lastBox().text,
                "This data has been changed from the original run-order.  If this log is\nactively being added to, you "
                "may want to save it as a different file name");
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbExclamation);
    }
    EXPECT_TRUE(w().Frame4.Visible());
  }
}

// Two windows on one day log while a player appends to it: window A loaded Tuesday, the
// player appended, window B loaded it and changed it. A's save never writes a torn line, nor
// drops or brings back a record unasked: the file no longer begins with what A loaded, so it
// asks; Cancel writes nothing and says so; OK writes A's rows over the file as it is then and
// keeps what is appended after that.
TEST_F(QuendrelTest, ASaveOverALogAnotherWindowChangedAsksFirstAndNeverTearsALine) {
  const QDate tuesday(2026, 1, 6);
  int played = 0;
  auto play = [&](int n) {
    for (int i = 0; i < n; ++i, ++played)
      records::appendPlayLog(
          records::makePlayLogRecord(tuesday, QTime(11, played), "M" + QString::number(11 + played), "NEW", 'R'),
          tuesday);
  };
  auto saveIn = [&](Quendrel& q, std::initializer_list<int> answers, bool sortWarning) {
    if (sortWarning) boxes().expectMsgBox(vbOK);
    q.Command5.click();
    q.Text6.setText("TUE.LOG");
    for (int a : answers) boxes().expectMsgBox(a);
    q.Command20.click();
  };
  auto everyLineWhole = [](const QByteArray& file) {
    if (!file.isEmpty() && !file.endsWith("\r\n")) return false;
    for (const QByteArray& line : file.split('\n'))
      if (!line.isEmpty() && !records::isWholePlayLogTail(line)) return false;
    return true;
  };
  struct Sequence {
    const char* name;
    int playsAfter;  // new plays after B's change
    std::function<void(Quendrel& b)> change;
  };
  const Sequence sequences[] = {
      {"B cuts row 1 and saves", 0,
       [&](Quendrel& b) {
         b.Command22.click();
         b.Text2.setText("1");
         b.Text3.setText("1");
         b.Command23.click();
         saveIn(b, {vbOK}, false);
       }},
      {"B sorts and saves", 0,
       [&](Quendrel& b) {
         b.Command1.click();
         b.Command15.click();
         saveIn(b, {vbOK}, true);
       }},
      {"B erases the log", 6,
       [&](Quendrel& b) {
         for (int a : {vbOK, vbOK, vbCancel}) boxes().expectMsgBox(a);
         b.Command6.click();
       }},
  };
  for (const Sequence& seq : sequences) {
    SCOPED_TRACE(seq.name);
    platform::ui::resetForTests();
    boxes().clear();
    writeLog("TUE.LOG", numbered(10, "01-06-2026"));
    open().Command8.click();
    ASSERT_EQ(w().RowCount, 10);
    play(5);
    // The second window is unloaded before it goes, also when an assertion ends the case.
    const auto unloadAndDelete = [](Quendrel* q) {
      q->unload();
      delete q;
    };
    std::unique_ptr<Quendrel, decltype(unloadAndDelete)> b(new Quendrel, unloadAndDelete);
    b->show();
    b->Command8.click();
    ASSERT_EQ(b->RowCount, 15);
    seq.change(*b);
    play(seq.playsAfter);
    const QByteArray changed = testsupport::readHostFile("C:\\ZDTEMPLT\\TUE.LOG");

    saveIn(w(), {vbOK, vbCancel}, false);
    EXPECT_EQ(lastBox().title, "Log Changed");
    EXPECT_EQ(lastBox().text,
              "TUE.LOG was changed by another window since it was loaded here.\nSelecting <OK> will overwrite it with "
              "the rows shown here; what they do not show will be lost.");
    EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbExclamation);
    EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\TUE.LOG"), changed) << "Cancel writes nothing";
    EXPECT_EQ(w().Text5.Text(), "TUE.LOG Was Not Saved");
    EXPECT_FALSE(w().Frame4.Visible());
    EXPECT_EQ(w().RowCount, 10);

    // OK: A's rows replace the file as it was when asked; a play appended meanwhile stays.
    w().Command5.click();
    w().Text6.setText("TUE.LOG");
    boxes().expectMsgBox(vbOK);
    boxes().expectMsgBox(vbOK, [&] { play(1); });
    w().Command20.click();
    EXPECT_EQ(lastBox().title, "Log Changed");
    const QByteArray saved = testsupport::readHostFile("C:\\ZDTEMPLT\\TUE.LOG");
    EXPECT_TRUE(everyLineWhole(saved)) << saved.toStdString();
    const QStringList rows = lines("C:\\ZDTEMPLT\\TUE.LOG");
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.mid(0, 10), QString::fromLatin1(logBytes(numbered(10, "01-06-2026"))).split("\r\n").mid(0, 10));
    EXPECT_TRUE(rows.last().contains("\"M" + QString::number(10 + played) + "\""));
    EXPECT_EQ(w().Text5.Text(), "TUE.LOG Has Been Saved");
    EXPECT_EQ(w().RowCount, 11);

    // From there on, A's saves keep what is appended to what A wrote, asking nothing.
    play(2);
    saveIn(w(), {vbOK}, false);
    EXPECT_EQ(lastBox().title, "Overwrite TUE.LOG");
    EXPECT_EQ(lines("C:\\ZDTEMPLT\\TUE.LOG").size(), 13);
    EXPECT_TRUE(everyLineWhole(testsupport::readHostFile("C:\\ZDTEMPLT\\TUE.LOG")));
  }
}

TEST_F(QuendrelTest, EraseLeavesOneEmptyLogThatThePlayersGoOnAppendingTo) {
  const QDate monday(2026, 1, 5);
  loadMonday(numbered(3));
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbCancel);
  w().Command6.click();
  const auto& t = boxes().transcript();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].title, "Warning");
  EXPECT_EQ(t[0].text, "Do you really want to erase this entire log?");
  EXPECT_EQ(t[0].style, platform::vbOKCancel + platform::vbCritical);
  EXPECT_EQ(t[1].title, "Last Chance");
  EXPECT_EQ(t[1].text, "MON.LOG will be erased from the hard drive if you continue");
  EXPECT_EQ(t[2].title, "Restart?");
  EXPECT_EQ(w().Text5.Text(), "MON.LOG has been erased..");
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\MON.LOG"), QByteArray());
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZEDRA");
  EXPECT_EQ(w().RowCount, 3) << "Cancel at the restart question leaves the grid as it was";
  EXPECT_TRUE(launcher.starts.empty());

  records::appendPlayLog(records::makePlayLogRecord(monday, QTime(10, 0), "M99", "LATE", 'R'), monday);
  EXPECT_EQ(QDir(testsupport::hostPath("C:\\ZDTEMPLT")).entryList(QDir::Files), (QStringList{"MON.LOG"}));
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\MON.LOG").size(), 1);
  // A save over it now keeps that append and writes the rows shown before it.
  save("MON.LOG", {vbOK});
  const QStringList saved = lines("C:\\ZDTEMPLT\\MON.LOG");
  ASSERT_EQ(saved.size(), 4);
  EXPECT_EQ(saved.filter("\"M99\"").size(), 1);
}

TEST_F(QuendrelTest, EraseStopsAtEitherQuestionOrAFailedDelete) {
  loadMonday(numbered(1));
  boxes().expectMsgBox(vbCancel);
  w().Command6.click();
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbCancel);
  w().Command6.click();
  EXPECT_EQ(lines("C:\\ZDTEMPLT\\MON.LOG").size(), 1);

  // Gone meanwhile: the box, nothing created, no restart question.
  platform::fs::Kill("C:\\ZDTEMPLT\\MON.LOG");
  for (int a : {vbOK, vbOK, vbOK}) boxes().expectMsgBox(a);
  w().Command6.click();
  EXPECT_EQ(lastBox().title, "File not Found");
  EXPECT_EQ(lastBox().text, "Log File MON.LOG Doesn't Exist.");
  EXPECT_FALSE(exists("C:\\ZDTEMPLT\\MON.LOG"));

  writeLog("MON.LOG", numbered(1));
  platform::fs::injectFault("C:\\ZDTEMPLT\\MON.LOG", 70);
  for (int a : {vbOK, vbOK, vbOK}) boxes().expectMsgBox(a);
  w().Command6.click();
  EXPECT_EQ(lastBox().title, "Unanticipated Error # 70");
  EXPECT_EQ(lastBox().text, "MON.LOG could not be erased.");
  EXPECT_NE(w().Text5.Text(), "MON.LOG has been erased..");
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(QuendrelTest, RestartStartsTheProgramAgainAndEnds) {
  loadMonday(numbered(2));
  boxes().expectMsgBox(vbCancel);
  w().Command21.click();
  EXPECT_TRUE(launcher.starts.empty());

  // A program that cannot start: the launcher's box, and this one stays.
  launcher.fail(platform::launch::programs::Quendrel());
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  w().Command21.click();
  EXPECT_EQ(lastBox().title, "Zedra");
  EXPECT_EQ(w().RowCount, 2);
  launcher.failing.clear();

  boxes().expectMsgBox(vbOK);
  EXPECT_THROW(w().Command21.click(), platform::ProgramEnded);
  ASSERT_EQ(launcher.starts.size(), 2u);
  EXPECT_EQ(launcher.starts.back().program, "C:\\ZEDRA\\QUENDREL.EXE");
  EXPECT_TRUE(launcher.starts.back().args.isEmpty());
  EXPECT_EQ(launcher.starts.back().windowStyle, platform::launch::vbNormalFocus);
  EXPECT_EQ(boxes().transcript().back().title, "Restart?");
  EXPECT_EQ(boxes().transcript().back().text, "Do you want to load a different template?");
}

TEST_F(QuendrelTest, QuitEndsWithoutSaving) {
  loadMonday(numbered(4));
  w().Command15.click();
  cut(1, 2);
  const QByteArray before = testsupport::readHostFile("C:\\ZDTEMPLT\\MON.LOG");
  EXPECT_THROW(w().Command2.click(), platform::ProgramEnded);
  EXPECT_EQ(testsupport::readHostFile("C:\\ZDTEMPLT\\MON.LOG"), before);
}

TEST_F(QuendrelTest, OtherOpensALogOfTheTemplateFolderByItsName) {
  writeLog("OLD.LOG", numbered(2));
  makeDir("C:\\ZDDATA\\SUB");
  open().OpenOtherLog.click();
  EXPECT_FALSE(w().Frame1.Visible());
  EXPECT_TRUE(w().Frame4.Visible());
  EXPECT_EQ(w().Frame4.Caption(), "OPEN FILE:");
  EXPECT_EQ(w().Command20.Caption(), "&Open");
  EXPECT_EQ(w().Label5.Caption(), "Open as Type:");
  EXPECT_EQ(w().Combo1.Text(), "*.LOG");
  EXPECT_EQ(w().Combo1.ListCount(), 2);
  EXPECT_EQ(w().Combo1.List(0), "Log files:  (*.LOG)");
  EXPECT_EQ(w().File1.Pattern(), "*.log");
  // The type list sets the file list's pattern.
  w().Combo1.setListIndex(1);
  EXPECT_EQ(w().File1.Pattern(), "*.*");
  w().Combo1.setText("*.DAT");
  EXPECT_EQ(w().File1.Pattern(), "*.DAT");
  w().Combo1.setListIndex(0);
  EXPECT_EQ(w().File1.Pattern(), "*.log");
  // No name: the box, nothing else.
  EXPECT_FALSE(w().Command20.Enabled());
  boxes().expectMsgBox(vbOK);
  w().Command20.click();
  EXPECT_EQ(lastBox().title, "No File Name Selected!");
  EXPECT_EQ(lastBox().text, "Select a File Name Before Continuing");
  EXPECT_TRUE(w().Frame4.Visible());
  // "&Cancel" returns to the day choice.
  w().Command25.click();
  EXPECT_TRUE(w().Frame1.Visible());
  EXPECT_FALSE(w().Frame4.Visible());
  EXPECT_EQ(w().OpenMode, 0);
  // Picking a file fills the name box; the lists only help: the log is read from C:\ZDTEMPLT.
  w().OpenOtherLog.click();
  ASSERT_GE(w().File1.ListCount(), 1);
  w().File1.setFileName("OLD.LOG");
  EXPECT_EQ(w().Text6.Text(), "OLD.LOG");
  EXPECT_TRUE(w().Command20.Enabled());
  w().Command20.click();
  EXPECT_EQ(w().LogName, "OLD.LOG");
  EXPECT_EQ(w().RowCount, 2);
  EXPECT_EQ(w().Text5.Text(), "OLD.LOG is Loaded");
  EXPECT_FALSE(w().Frame4.Visible());
  EXPECT_EQ(w().OpenMode, 0);
}

TEST_F(QuendrelTest, OtherRefusesANameThatLeavesTheTemplateFolder) {
  writeLog("MON.LOG", numbered(1));
  testsupport::writeHostFile("C:\\ZEDRA\\RESET.DTA", "\"1\"\r\n\"PICKLIST\"\r\n\"X\"\r\n3\r\n\"\"\r\n");
  open();
  for (const char* name : {"..\\ZEDRA\\RESET.DTA", "C:\\ZEDRA\\RESET.DTA", "*.LOG", "..", "D:X"}) {
    SCOPED_TRACE(name);
    w().OpenOtherLog.click();
    w().Text6.setText(name);
    boxes().expectMsgBox(vbOK);
    w().Command20.click();
    EXPECT_EQ(lastBox().title, "Path/File Access Error");
    EXPECT_EQ(lastBox().text, "You Have Probably Entered an Invalid File Name - Try Again");
    EXPECT_TRUE(w().Frame1.Visible());
    EXPECT_FALSE(w().Frame4.Visible());
    EXPECT_EQ(w().RowCount, 0);
  }
  // Another log can be chosen after that.
  w().Command7.click();
  EXPECT_EQ(w().RowCount, 1);
  EXPECT_EQ(column(3), (QStringList{"M1"}));
}

TEST_F(QuendrelTest, AMistypedOtherNameEndsTheProgram) {
  writeLog("OLD.LOG", numbered(1));
  open().OpenOtherLog.click();
  w().Text6.setText("OLDE.LOG");
  boxes().expectMsgBox(vbOK);
  EXPECT_THROW(w().Command20.click(), platform::ProgramEnded);
  EXPECT_EQ(lastBox().text, "Log File OLDE.LOG Doesn't Exist.");
}

TEST_F(QuendrelTest, AnUnavailableDriveGoesBackToDriveC) {
  makeDrive('D');
  loadMonday(numbered(1));
  w().Command5.click();
  ASSERT_GE(w().Drive1.ListCount(), 2);
  std::filesystem::remove(platform::fs::driveFolder('D'));
  boxes().expectMsgBox(vbOK);
  w().Drive1.setListIndex(1);
  EXPECT_EQ(lastBox().title, "Drive d: not available");
  EXPECT_EQ(lastBox().text, "This Drive is unavailable, try again...");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_TRUE(w().Drive1.Drive().startsWith("c:"));
  EXPECT_TRUE(w().Dir1.Path().startsWith("C:\\"));
}

// The printed line that holds a text, without the margin's blanks.
QString printedLine(const QStringList& lines, const QString& text) {
  return platform::print::test::lineWith(lines, text).trimmed();
}

TEST_F(QuendrelTest, ALogPrintedToPdfReadsBack) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  loadMonday({{"01-05-2026", "09:05:03 AM", "M12", "Miles Davis", "R"}});
  const QString file = dataHome->filePath("log.pdf");
  platform::print::PdfBackend pdf(file);
  platform::print::printer().setBackend(&pdf);
  printAll();
  platform::print::printer().setBackend(&printer);
  const QStringList lines = platform::print::test::pdfLines(file);
  EXPECT_EQ(printedLine(lines, "Zedra Verification"),
            "Zedra Verification: MON.LOG  Printed on: " + today() + "    Page:  1");
  EXPECT_EQ(printedLine(lines, "Miles"), "1    01-05-2026    09:05:03 AM   M12          Miles Davis       R");
}

TEST_F(QuendrelTest, ALogReachesThePrivateQueue) {
  const QString jobs = qEnvironmentVariable("ZEDRA_PRINT_QUEUE_JOBS");
  if (jobs.isEmpty()) GTEST_SKIP() << "no private print queue: run the tests through scripts/test.sh (needs cupsd)";
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  loadMonday({{"01-05-2026", "09:05:03 AM", "M12", "Miles Davis", "R"}, {"01-05-2026", "09:09:00 AM", "S4", "ACME", "P"}});
  const QStringList before = QDir(jobs).entryList({"job-*.bin"}, QDir::Files);
  platform::print::DefaultPrinterBackend real;
  platform::print::printer().setBackend(&real);
  printAll();
  platform::print::printer().setBackend(&printer);
  const QString job = platform::print::test::newQueueJob(jobs, before);
  ASSERT_FALSE(job.isEmpty()) << "no job arrived in " << jobs.toStdString();
  const QStringList lines = platform::print::test::pdfLines(job);
  EXPECT_EQ(printedLine(lines, "Verification"), "Zedra Verification: MON.LOG  Printed on: " + today() + "    Page:  1");
  EXPECT_EQ(printedLine(lines, "ACME"), "2    01-05-2026    09:09:00 AM   S4           ACME              P");
}

}  // namespace
