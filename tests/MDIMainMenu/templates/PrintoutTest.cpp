// Template printouts: loading a template with its catalogue data, the range list and its
// checks, the printed pages (page blocks, 53 rows a page, the total line), and real printouts.
#include <QDir>
#include <QStandardPaths>

#include "MDIMainMenu/templates/PrintPickListTemplate.h"
#include "MDIMainMenu/templates/PrintSatTemplateMDI.h"
#include "RecordingPrinter.h"
#include "ToolsFixture.h"
#include "platform/print/Backends.h"

namespace templatestest {
namespace {

using platform::vbCancel;
using platform::vbOK;

class PrintoutTest : public ToolsTest {
 protected:
  platform::print::test::RecordingPrinter printer;

  void SetUp() override {
    ToolsTest::SetUp();
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
  }

  PrintPickListTemplate& w() { return forms::get<PrintPickListTemplate>(); }
  void open(TemplatePrintout& f) {
    event([&f] { f.show(); });
  }
  // Opens the window and double-clicks the template in whichever list holds it.
  void choose(TemplatePrintout& f, const QString& name) {
    open(f);
    for (ui::FileListBox* list : {&f.File1, &f.File2})
      for (int i = 0; i < list->ListCount(); ++i)
        if (list->List(i) == name) {
          list->setListIndex(i);
          event([list] { list->onDblClick(); });
          return;
        }
    ADD_FAILURE() << "not listed: " << name.toStdString();
  }
  void printAll(TemplatePrintout& f, int answer = vbOK) {
    boxes().expectMsgBox(answer);
    event([&f] { f.Command3.click(); });
  }
  // Print Range, the two boxes filled, Done.
  void range(TemplatePrintout& f, const QString& lowest, const QString& highest) {
    event([&f] { f.Command4.click(); });
    f.Text2.setText(lowest);
    f.Text3.setText(highest);
    event([&f] { f.Command1.click(); });
  }
  // n music entries M1..Mn, each 60 seconds long (records written once per test).
  QList<TemplateRecord> songs(int n) {
    QList<TemplateRecord> out;
    for (int i = 1; i <= n; ++i) {
      const QString id = QStringLiteral("M%1").arg(i);
      out.append({id, "t"});
      // Plain host writes: a durable write per record would make the test wait on the disk.
      if (i > songsWritten_)
        testsupport::writeHostFile("C:\\ZDDATA\\" + id + ".DAT",
                                   "\"60\"\r\n\"" + id.toLatin1() + "\"\r\n\"C\"\r\n\"Artist\"\r\n\"Title\"\r\n");
    }
    songsWritten_ = std::max(songsWritten_, n);
    return out;
  }

 private:
  int songsWritten_ = 0;

 protected:
  static QStringList pageBlock(const QString& name, int page) {
    return {QString(74, '^'),
            " The Zedra    TEMPLATE: " + name + "  Printed on: 1/5/2026    Page:  " + QString::number(page) + " ",
            QString(74, '-'), "     File:      Account:            Title:           Len.   (Min.)  Notes:",
            QString(74, '-')};
  }
};

TEST_F(PrintoutTest, MinutesTextIsTheLengthInMinutesCutToFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"210", "3.5"}, {"200", "3.3"}, {"30", ".5"}, {"605", "10."}, {"0", "0"}, {"", "0"}, {"[New]", "0"}};
  for (const auto& [seconds, minutes] : cases) EXPECT_EQ(TemplatePrintout::minutesText(seconds), minutes) << seconds;
}

TEST_F(PrintoutTest, PrintAllPrintsFiftyThreeRowsAPageWithItsBlockAndTheTotal) {
  struct Case {
    int entries;
    QList<int> rowsPerPage;
  };
  for (const Case& c : {Case{120, {53, 53, 14}}, Case{53, {53, 0}}, Case{0, {0}}}) {
    SCOPED_TRACE(c.entries);
    printer.documents.clear();
    put("SHOW.TPP", songs(c.entries));
    choose(w(), "SHOW.TPP");
    EXPECT_EQ(w().EntryCount, c.entries);
    EXPECT_EQ(w().Text1.Text(), "SHOW.TPP  Has been Loaded...");
    printAll(w());
    EXPECT_FALSE(w().isLoaded());
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto& pages = printer.documents[0];
    ASSERT_EQ(pages.size(), c.rowsPerPage.size());
    int row = 0;
    for (int p = 0; p < pages.size(); ++p) {
      const QStringList& lines = pages[p];
      EXPECT_EQ(lines.mid(0, 5), pageBlock("SHOW.TPP", p + 1));
      for (int r = 0; r < c.rowsPerPage[p]; ++r) {
        ++row;
        EXPECT_TRUE(lines[5 + r].startsWith(" " + QString::number(row) + " ")) << lines[5 + r].toStdString();
      }
      const bool last = p == pages.size() - 1;
      EXPECT_EQ(lines.size(), 5 + c.rowsPerPage[p] + (last ? 2 : 0));
    }
    const QString total = QStringLiteral("Total Length of Events 1 through %1 = %2 seconds (%3) min.")
                              .arg(c.entries)
                              .arg(c.entries * 60)
                              .arg(QString::number(c.entries) + ".0");
    EXPECT_EQ(pages.last().mid(pages.last().size() - 2), (QStringList{"", total}));
  }
}

TEST_F(PrintoutTest, RowsCarryTheCatalogueDataAtTheirColumns) {
  writeRecord("M12", {"210", "M12", "C", "Miles Davis", "So What", "A", "06-15-01", "1959"});
  writeRecord("S7", {"[New]", "S7", "C", "Acme Hardware", "Spring Sale", "06-15-01", "07-01-01", "H", "J", ""});
  put("SHOW.TPP", {{"M12", "So What"}, {">PAUSE<", ""}, {"S7", "Spring Sale"}, {"M99", "Gone"}, {">TIME<", ""}});
  choose(w(), "SHOW.TPP");
  printAll(w());
  const QStringList lines = printer.lines();
  //                         1     7      14                 31                    53      61
  EXPECT_EQ(lines[5], " 1    M12    Miles Davis      So What               210     (3.5)");
  EXPECT_EQ(lines[6], " 2    >PAUSE<                                               ()");
  EXPECT_EQ(lines[7], " 3    S7     Acme Hardware    Spring Sale           [New]   (0)");
  EXPECT_EQ(lines[8], " 4    M99                                                   (0)");
  EXPECT_EQ(lines[9], " 5    >TIME<                                                ()");
  EXPECT_EQ(lines.last(), "Total Length of Events 1 through 5 = 210 seconds (3.5) min.");
}

TEST_F(PrintoutTest, SatelliteTemplatesPrintAtTheirOwnColumnsWithLocalBreaks) {
  auto& sat = forms::get<PrintSatTemplateMDI>();
  writeRecord("S7", {"30", "S7", "C", "Acme Hardware", "Spring Sale", "06-15-01", "07-01-01", "H", "J", ""});
  put("NIGHT.TPL", {{"07:30 PM", "****LOCAL BREAK***"}, {"S7", "Spring Sale"}});
  put("MON.TPD", {});
  open(sat);
  EXPECT_EQ(sat.Caption(), "Print Template (Simple-Sat)");
  EXPECT_EQ(sat.File1.List(0), "MON.TPD");
  EXPECT_EQ(sat.File2.List(0), "NIGHT.TPL");
  choose(sat, "NIGHT.TPL");
  printAll(sat);
  const QStringList lines = printer.lines();
  //                         1     7         17                 35                      59      67
  EXPECT_EQ(lines[5], " 1    07:30 PM  ****LOCAL BREAK***                                ()");
  EXPECT_EQ(lines[6], " 2    S7        Acme Hardware     Spring Sale             30      (.5)");
}

TEST_F(PrintoutTest, RangeEntriesAreCheckedAsWholeNumbers) {
  struct Case {
    const char* lowest;
    const char* highest;
    QString refusal;  // "" prints
    int emptied;      // 2: Text2, 3: Text3
    QList<int> rows;
  };
  const Case cases[] = {
      {"0", "5", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", 2, {}},
      {"x", "5", "'Lowest' Number is Too Low or\nYou Didn't Enter a Valid Character", 2, {}},
      {"16", "16", "'Lowest' Number is Too High", 2, {}},
      {"6", "5", "'Highest' Number is Less Than 'Lowest' Number", 3, {}},
      {"10", "20", "'Highest' Number is Too High", 3, {}},
      {"2.5", "5", "", 0, {2, 3, 4, 5}},
      {"5", "5", "", 0, {5}},
      {"14", "15.9", "", 0, {14, 15}},
  };
  put("SHOW.TPP", songs(15));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lowest) + "-" + c.highest);
    boxes().clear();
    printer.documents.clear();
    choose(w(), "SHOW.TPP");
    boxes().expectMsgBox(vbOK);
    range(w(), c.lowest, c.highest);
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(lastBox().title, "Invalid Entry");
      EXPECT_EQ(lastBox().text, c.refusal);
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbExclamation);
      EXPECT_EQ((c.emptied == 2 ? w().Text2 : w().Text3).Text(), "");
      EXPECT_EQ((c.emptied == 2 ? w().Text3 : w().Text2).Text(), c.emptied == 2 ? c.highest : c.lowest);
      EXPECT_TRUE(printer.documents.empty());
      EXPECT_TRUE(w().isLoaded());
      event([this] { w().Command2.click(); });
      continue;
    }
    EXPECT_EQ(lastBox().title, "Ready to Print");
    const QStringList lines = printer.lines();
    ASSERT_EQ(lines.size(), 5 + c.rows.size() + 2);
    for (int i = 0; i < c.rows.size(); ++i)
      EXPECT_TRUE(lines[5 + i].startsWith(" " + QString::number(c.rows[i]) + " ")) << lines[5 + i].toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Total Length of Events %1 through %2 = %3 seconds")
                                            .arg(c.rows.first())
                                            .arg(c.rows.last())
                                            .arg(60 * c.rows.size())));
    EXPECT_FALSE(w().isLoaded());
  }
}

TEST_F(PrintoutTest, TheRangeListShowsEveryEntryAndAnActivationKeepsDoneEnabled) {
  writeRecord("M1", {"60", "M1", "C", "Miles Davis", "So What", "A", "06-15-01", "1959"});
  put("SHOW.TPP", {{"M1", ""}, {">PAUSE<", ""}, {"LONGID12", ""}, {"M1234567", ""}});
  choose(w(), "SHOW.TPP");
  event([this] { w().Command4.click(); });
  EXPECT_TRUE(w().List1.Visible());
  EXPECT_FALSE(w().File1.Visible());
  EXPECT_TRUE(w().Text2.Visible());
  EXPECT_TRUE(w().Command1.Enabled());
  EXPECT_FALSE(w().Command3.Enabled());
  EXPECT_EQ(w().Text1.Text(), "Enter A Beginning Through Ending Number to Print - Then <Done>");
  QStringList listed;
  for (int i = 0; i < w().List1.ListCount(); ++i) listed << w().List1.List(i);
  EXPECT_EQ(listed, (QStringList{"1 M1     Miles Da  So What", "2 >PAUSE<  ", "3 LONGID12   ", "4 M1234567   "}));
  // Coming back from another window keeps Done, which prints the range.
  event([this] { w().hide(); });
  open(w());
  EXPECT_TRUE(w().Command1.Enabled());
}

TEST_F(PrintoutTest, ALargeTemplateLoadsItsFirstThousandEntries) {
  QList<TemplateRecord> many;
  for (int i = 1; i <= 1200; ++i) many.append({QStringLiteral("M%1").arg(i), ""});
  put("BIG.TPP", many);
  choose(w(), "BIG.TPP");
  EXPECT_EQ(w().EntryCount, 1000);
  event([this] { w().Command4.click(); });
  EXPECT_EQ(w().List1.ListCount(), 1000);
  EXPECT_TRUE(w().List1.List(999).startsWith("1000 M1000"));
}

TEST_F(PrintoutTest, CancelPrinterFailureAndAnUnreadableTemplate) {
  put("SHOW.TPP", songs(2));
  // Cancel at the question: nothing printed, the window closes.
  choose(w(), "SHOW.TPP");
  printAll(w(), vbCancel);
  EXPECT_FALSE(w().isLoaded());
  EXPECT_TRUE(printer.documents.empty());
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZEDRA");

  // No printer: its box, nothing printed, the window closes as after Cancel.
  printer.name.clear();
  choose(w(), "SHOW.TPP");
  boxes().expectMsgBox(vbOK);
  printAll(w());
  EXPECT_EQ(lastBox().title, "Printer Not Available");
  EXPECT_EQ(lastBox().text, "No default printer is set up.\nNothing was printed.");
  EXPECT_FALSE(w().isLoaded());
  EXPECT_TRUE(printer.documents.empty());

  // A template that cannot be read: named in a box; the window stays to choose another.
  platform::fs::injectFault("C:\\ZDTEMPLT\\SHOW.TPP", 70);
  boxes().expectMsgBox(vbOK);
  choose(w(), "SHOW.TPP");
  EXPECT_EQ(lastBox().title, "Cannot Read Template");
  EXPECT_EQ(lastBox().text,
            "C:\\ZDTEMPLT\\SHOW.TPP could not be read.  Nothing can be printed from it.\nPermission denied (error 70)");
  EXPECT_TRUE(w().isLoaded());
  EXPECT_TRUE(w().File1.Enabled());
  EXPECT_FALSE(w().Command3.Enabled());
  EXPECT_EQ(w().EntryCount, 0);
}

TEST_F(PrintoutTest, ATemplatePrintedThroughThePrivateQueueReadsBack) {
  const QString jobs = qEnvironmentVariable("ZEDRA_PRINT_QUEUE_JOBS");
  if (jobs.isEmpty()) GTEST_SKIP() << "no private print queue: run the tests through scripts/test.sh (needs cupsd)";
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  writeRecord("M12", {"210", "M12", "C", "Miles Davis", "So What", "A", "06-15-01", "1959"});
  put("SHOW.TPP", {{"M12", "So What"}, {">PAUSE<", ""}});
  choose(w(), "SHOW.TPP");
  const QStringList before = QDir(jobs).entryList({"job-*.bin"}, QDir::Files);
  platform::print::DefaultPrinterBackend real;
  platform::print::printer().setBackend(&real);
  printAll(w());
  platform::print::finishPrinting();
  platform::print::printer().setBackend(&printer);
  const QString job = platform::print::test::newQueueJob(jobs, before);
  ASSERT_FALSE(job.isEmpty()) << "no job arrived in " << jobs.toStdString();
  const QStringList lines = platform::print::test::pdfLines(job);
  using platform::print::test::lineWith;
  EXPECT_EQ(lineWith(lines, "TEMPLATE").trimmed(),
            "The Zedra    TEMPLATE: SHOW.TPP  Printed on: 1/5/2026    Page:  1");
  EXPECT_EQ(lineWith(lines, "M12").trimmed(), "1    M12    Miles Davis      So What               210     (3.5)");
  EXPECT_EQ(lineWith(lines, ">PAUSE<").trimmed(), "2    >PAUSE<                                               ()");
  EXPECT_EQ(lineWith(lines, "Total").trimmed(), "Total Length of Events 1 through 2 = 210 seconds (3.5) min.");
}

}  // namespace
}  // namespace templatestest
