// The printer: the column rule, pages and their numbers, what an empty or failed document
// sends, a real PDF read back with pdftotext, and a job through the private print queue.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "RecordingPrinter.h"
#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/print/Backends.h"
#include "platform/print/Printer.h"

using platform::print::test::lineWith;
using platform::print::test::newQueueJob;
using platform::print::test::pdfPages;

namespace print = platform::print;
using print::Item;

namespace {

class PrinterTest : public testsupport::ZedraTest {
 protected:
  print::test::RecordingPrinter recorder;
  print::Printer& p = print::printer();
  static platform::ui::test::ScriptedDialogs& boxes() { return platform::ui::test::dialogs(); }
};

// A listing as the reports print it: a five-line page header, then rows of 53 a page.
void printListing(print::Printer& p, int rows) {
  auto header = [&] {
    p.Print(QString(80, '^'));
    p.Print({{0, "  The Zedra MUSIC Listings     -  Created on: 12-13-2026    Page: "}, {0, print::Num(p.Page())}});
    p.Print(QString(80, '-'));
    p.Print("     I.D.         Artist            Title        Len.   (Min.)   Start  From  Dr");
    p.Print(QString(80, '-'));
  };
  p.setFontName("Terminal");
  p.setFontSize(10);
  header();
  int onPage = 0;
  for (int i = 1; i <= rows; ++i) {
    p.Print({{1, print::Num(i)}, {7, QString("M%1").arg(i, 4, 10, QChar('0'))}, {14, "ARTIST"}, {32, "TITLE"},
             {50, "183.456"}, {57, "(3.05)"}, {64, "01-02-26"}, {73, "1999"}, {79, "C"}});
    if (++onPage == 53 && i < rows) {
      onPage = 0;
      p.NewPage();
      header();
    }
  }
}

TEST(ColumnRule, ItemsGoToTheirColumnOrTheNextLine) {
  struct Case {
    const char* what;
    QList<Item> items;
    QStringList lines;
  };
  const QString far = QString(84, ' ') + "X";
  const Case cases[] = {
      {"columns after a short text", {{1, "A"}, {6, "B"}}, {"A    B"}},
      {"text ending just before the column", {{0, "ABCDE"}, {6, "X"}}, {"ABCDEX"}},
      {"a reached column goes to the next line", {{0, "ABCDEF"}, {6, "X"}}, {"ABCDEF", "     X"}},
      {"blanks count as reached", {{1, print::Num(7)}, {3, "Y"}}, {" 7 ", "  Y"}},
      {"a number with its blanks", {{1, print::Num(7)}, {6, "S1"}}, {" 7   S1"}},
      {"row 1000 pushes the id to the next line", {{1, print::Num(1000)}, {6, "S1"}}, {" 1000 ", "     S1"}},
      {"an 8-character length pushes the minutes", {{50, " 183.456"}, {57, "(3.05)"}},
       {QString(49, ' ') + " 183.456", QString(56, ' ') + "(3.05)"}},
      {"an item past column 80 keeps its column", {{85, "X"}}, {far}},
      {"column 0 follows on", {{0, "Page: "}, {0, print::Num(12)}}, {"Page:  12 "}},
      {"no items is an empty line", {}, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(print::layoutLine(c.items), c.lines) << c.what;
  EXPECT_EQ(print::Num(-2), "-2 ");
  EXPECT_EQ(print::Num(0), " 0 ");
}

TEST(PageGeometry, SixtyFourLinesOfEightyColumnsFitLetterAndA4) {
  for (auto paper : {QPageSize::Letter, QPageSize::A4}) {
    const QRectF area = print::standardLayout(QPageSize(paper)).paintRect(QPageLayout::Point);
    const auto g = print::geometryOf(print::fixedFamily(), 10);
    EXPECT_GE(int(area.height() / g.lineHeight), 64) << QPageSize(paper).name().toStdString();
    EXPECT_GE(int(area.width() / g.charWidth), 80) << QPageSize(paper).name().toStdString();
  }
}

TEST_F(PrinterTest, PagesAreNumberedFromOneAndEndDocSendsThem) {
  EXPECT_EQ(p.Page(), 1);
  p.Print("first");
  p.NewPage();
  EXPECT_EQ(p.Page(), 2);
  p.Print({{0, "Page:"}, {0, print::Num(p.Page())}});
  p.EndDoc();
  ASSERT_EQ(recorder.documents.size(), 1u);
  EXPECT_EQ(recorder.documents[0], (QList<QStringList>{{"first"}, {"Page: 2 "}}));
  EXPECT_EQ(p.Page(), 1) << "the next document starts again at page 1";
  EXPECT_FALSE(p.hasDocument());
}

TEST_F(PrinterTest, NothingPrintedSendsNothing) {
  p.EndDoc();
  p.NewPage();
  p.EndDoc();
  p.Print("dropped");
  p.KillDoc();
  EXPECT_EQ(p.Page(), 1);
  p.EndDoc();
  EXPECT_TRUE(recorder.documents.empty());
  EXPECT_TRUE(boxes().transcript().empty());
}

TEST_F(PrinterTest, AHeaderOnlyLastPageIsKeptAnEmptyOneIsNot) {
  p.Print("row");
  p.NewPage();
  p.Print("header");
  p.NewPage();
  p.EndDoc();
  ASSERT_EQ(recorder.documents.size(), 1u);
  EXPECT_EQ(recorder.documents[0], (QList<QStringList>{{"row"}, {"header"}}));
}

TEST_F(PrinterTest, ALineThatWouldRunOffThePaperStartsANewPage) {
  for (int i = 1; i <= 70; ++i) p.Print(QString::number(i));
  EXPECT_EQ(p.Page(), 2);
  p.EndDoc();
  ASSERT_EQ(recorder.documents.size(), 1u);
  const auto& pages = recorder.documents[0];
  ASSERT_EQ(pages.size(), 2);
  EXPECT_GE(pages[0].size(), 64);
  EXPECT_EQ(pages[0].size() + pages[1].size(), 70);
  EXPECT_EQ(pages[1].last(), "70");
  // 58 lines, the longest page the reports make, never break by themselves.
  for (int i = 0; i < 58; ++i) p.Print(QString(80, 'x'));
  EXPECT_EQ(p.Page(), 1);
  p.KillDoc();
}

TEST_F(PrinterTest, ALineWiderThanThePaperGoesOnOnTheNextLine) {
  const QString text = "THE END OF A VERY LONG LINE";
  p.Print({{90, text}});
  p.EndDoc();
  const QStringList lines = recorder.lines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0] + lines[1], QString(89, ' ') + text);
  EXPECT_LT(lines[0].size(), 89 + text.size());
}

TEST_F(PrinterTest, TerminalAndNoFontAreTheFixedPitchFont) {
  EXPECT_EQ(p.FontName(), print::fixedFamily());
  p.setFontName("Terminal");
  p.setFontSize(10);
  EXPECT_EQ(p.FontName(), print::fixedFamily());
  p.Print("x");
  p.EndDoc();
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0].pages[0].lines[0].family, print::fixedFamily());
  EXPECT_DOUBLE_EQ(recorder.sent[0].pages[0].lines[0].size, 10);
  EXPECT_EQ(p.DeviceName(), "Test Printer");
}

TEST_F(PrinterTest, NoPrinterOrAFailingOneShowsOneBoxAndPrintsNothing) {
  struct Case {
    const char* name;
    const char* failure;
    const char* reason;
  };
  for (const Case& c : {Case{"", "", "No default printer is set up."}, Case{"Test Printer", "The printer is out of paper.", "The printer is out of paper."}}) {
    recorder.name = c.name;
    recorder.failure = c.failure;
    boxes().clear();
    boxes().expectMsgBox(platform::vbOK);
    for (int i = 0; i < 120; ++i) p.Print("row");
    p.EndDoc();
    EXPECT_TRUE(recorder.documents.empty());
    ASSERT_EQ(boxes().transcript().size(), 1u);
    EXPECT_EQ(boxes().transcript()[0].title, "Printer Not Available");
    EXPECT_EQ(boxes().transcript()[0].text, QString(c.reason) + "\nNothing was printed.");
    EXPECT_EQ(boxes().transcript()[0].style, platform::vbOKOnly + platform::vbExclamation);
    EXPECT_EQ(p.Page(), 1);
  }
  EXPECT_EQ(p.DeviceName(), "Test Printer");
}

TEST_F(PrinterTest, APdfOfThreePagesReadsBackInOrderWithItsColumns) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const QString file = dataHome->filePath("listing.pdf");
  print::PdfBackend pdf(file);
  p.setBackend(&pdf);
  printListing(p, 120);
  p.EndDoc();
  p.setBackend(&recorder);
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(file + ".part"));
  const auto pages = pdfPages(file);
  ASSERT_EQ(pages.size(), 3);
  int expected = 1;
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(lineWith(pages[n], "Page:").endsWith(QString("Page:  %1").arg(n + 1))) << lineWith(pages[n], "Page:").toStdString();
    for (const QString& line : pages[n]) {
      const qsizetype at = line.indexOf(QRegularExpression("M\\d{4}"));
      if (at < 0) continue;
      EXPECT_EQ(line.mid(at, 5), QString("M%1").arg(expected, 4, 10, QChar('0')));
      ++expected;
    }
  }
  EXPECT_EQ(expected, 121) << "every row once, in order";
  // Columns: the id at 7, the artist at 14, the length at 50, the drive at 79, counted from
  // the left margin, where the rule of "^" starts.
  const qsizetype margin = pages[1][0].indexOf('^');
  const QString row = lineWith(pages[1], "M0054");
  EXPECT_EQ(row.indexOf(" 54 ") - margin, 0);
  EXPECT_EQ(row.indexOf("M0054") - margin, 6);
  EXPECT_EQ(row.indexOf("ARTIST") - margin, 13);
  EXPECT_EQ(row.indexOf("183.456") - margin, 49);
  EXPECT_EQ(row.lastIndexOf(" C") + 1 - margin, 78);
}

TEST_F(PrinterTest, APdfThatCannotBeWrittenGivesTheBox) {
  print::PdfBackend pdf(dataHome->filePath("no-such-folder/listing.pdf"));
  p.setBackend(&pdf);
  boxes().expectMsgBox(platform::vbOK);
  p.Print("row");
  p.EndDoc();
  p.setBackend(&recorder);
  ASSERT_EQ(boxes().transcript().size(), 1u);
  EXPECT_EQ(boxes().transcript()[0].title, "Printer Not Available");
  EXPECT_TRUE(boxes().transcript()[0].text.endsWith("Nothing was printed."));
}

TEST_F(PrinterTest, ADocumentDrawnBesideTheWindowThreadArrivesWholeAndAFailureStillGivesItsBox) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const QString file = dataHome->filePath("background.pdf");
  print::PdfBackend pdf(file);
  p.setBackend(&pdf);
  printListing(p, 120);
  p.EndDocInBackground();
  EXPECT_FALSE(p.hasDocument()) << "the printer is free for the next document at once";
  print::finishPrinting();
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(file + ".part"));
  EXPECT_EQ(pdfPages(file).size(), 3);

  // A file that cannot be written: the box comes from the window thread's queued calls.
  print::PdfBackend nowhere(dataHome->filePath("no-such-folder/listing.pdf"));
  p.setBackend(&nowhere);
  p.Print("row");
  p.EndDocInBackground();
  boxes().expectMsgBox(platform::vbOK);
  print::finishPrinting();
  p.setBackend(&recorder);
  ASSERT_EQ(boxes().transcript().size(), 1u);
  EXPECT_EQ(boxes().transcript()[0].title, "Printer Not Available");

  // A back end that must stay on the window thread (the tests' recorder) is sent at once.
  p.Print("row");
  p.EndDocInBackground();
  EXPECT_EQ(recorder.documents.size(), 1u);
}

// The private queue of scripts/print-queue.sh: a raw default queue whose jobs land as files.
TEST_F(PrinterTest, TwoPagesReachTheDefaultQueueThroughThePrintingSystem) {
  const QString jobs = qEnvironmentVariable("ZEDRA_PRINT_QUEUE_JOBS");
  if (jobs.isEmpty())
    GTEST_SKIP() << "no private print queue: run the tests through scripts/test.sh (needs cupsd), "
                    "or scripts/print-queue.sh run -- <command>";
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  print::DefaultPrinterBackend real;
  p.setBackend(&real);
  EXPECT_EQ(p.DeviceName(), qEnvironmentVariable("ZEDRA_PRINT_QUEUE_NAME"));
  const QStringList before = QDir(jobs).entryList({"job-*.bin"}, QDir::Files);
  printListing(p, 60);
  p.EndDoc();
  p.setBackend(&recorder);
  EXPECT_TRUE(boxes().transcript().empty());
  const QString job = newQueueJob(jobs, before);
  ASSERT_FALSE(job.isEmpty()) << "no job arrived in " << jobs.toStdString();
  const auto pages = pdfPages(job);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_FALSE(lineWith(pages[0], "The Zedra MUSIC Listings").isEmpty());
  EXPECT_TRUE(lineWith(pages[1], "Page:").endsWith("Page:  2"));
  EXPECT_FALSE(lineWith(pages[1], "M0060").isEmpty());
  EXPECT_TRUE(lineWith(pages[0], "M0001").contains("ARTIST"));
}

}  // namespace
