// The log program's window as the operator reads it: every caption and status text fits its
// control in each use of the window, the caption line stands over the grid's columns, and
// the sort keys never scroll into view.
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include "LayoutCheck.h"
#include "platform/ui/CaptionLine.h"
#include "RecordingPrinter.h"
#include "WindowTestKit.h"
#include "logmaint/Quendrel.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

namespace {

class QuendrelLayoutTest : public testsupport::WindowTest {
 protected:
  platform::print::test::RecordingPrinter printer;

  void SetUp() override {
    WindowTest::SetUp();
    makeDir("C:\\ZDTEMPLT");
    QString text;
    for (int i = 1; i <= 40; ++i)
      text += records::playLogLine({"01-05-2026", QString("09:%1:00 AM").arg(i % 60, 2, 10, QChar('0')),
                                    "M" + QString::number(i), "ABCDEFGHIJKLMNOPQRST", "R"});
    testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", records::encodeText(text));
  }
  static Quendrel& w() { return forms::get<Quendrel>(); }
  void check(const QString& mode) { misfits << testsupport::layoutMisfits(w(), mode); }

  QStringList misfits;
};

TEST_F(QuendrelLayoutTest, EveryCaptionAndStatusFitsInEachUseOfTheWindow) {
  event([] { w().show(); });
  check("open");
  event([] { w().OpenOtherLog.click(); });
  check("open other");
  event([] { w().Command25.click(); });
  event([] { w().Command7.click(); });
  check("loaded");
  event([] { w().Command1.click(); });
  check("sort");
  event([] { w().Command17.click(); });
  event([] { w().Command4.click(); });
  check("print range");
  event([] { w().Command24.click(); });
  event([] { w().Command22.click(); });
  check("cut range");
  event([] { w().Command24.click(); });
  event([] { w().Command5.click(); });
  check("save");
  w().Text6.setText("MON.LOG");
  boxes().expectMsgBox(platform::vbOK);  // over the log itself
  event([] { w().Command20.click(); });
  check("saved");
  EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
}

TEST_F(QuendrelLayoutTest, TheCaptionLineStandsOverTheGridColumnsAndTheSortKeysStayOutOfView) {
  event([] { w().show(); });
  event([] { w().Command7.click(); });
  QCoreApplication::sendPostedEvents();
  auto* grid = w().MSFlexGrid1.view();
  // Each caption word over the text of its grid column, in window x, as the grid scrolls.
  auto check = [&](const QString& where) {
    const QStringList words = {"#", "Date", "Time", "File", "Account/Artist", "Source"};
    QList<testsupport::ColumnHead> heads;
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int col = 0; col < words.size(); ++col) {
      QRect cell;
      if (col == 0) {
        cell = QRect(grid->verticalHeader()->mapTo(grid->window(), QPoint(0, 0)), grid->verticalHeader()->size());
      } else {
        cell = grid->visualRect(grid->model()->index(0, col - 1));
        cell.moveTopLeft(grid->viewport()->mapTo(grid->window(), cell.topLeft()));
      }
      heads.append({words[col], cell.left() + margin, cell.right() + 1});
    }
    // A column scrolled out of view takes its caption with it: only the columns shown count.
    const int viewLeft = grid->viewport()->mapTo(grid->window(), QPoint(0, 0)).x();
    QList<testsupport::ColumnHead> shown;
    for (const auto& h : heads)
      if (h.word == "#" || h.left >= viewLeft) shown << h;
    misfits << testsupport::captionMisfits(w().Text4, shown, where);
    misfits << testsupport::layoutMisfits(w(), where);
  };
  check("loaded");
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum() / 2);
  check("scrolled halfway");
  // Scrolled as far right as the grid goes, no sort key shows.
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  check("scrolled right");
  for (int col = 6; col <= 8; ++col) {
    const int x = grid->horizontalHeader()->sectionViewportPosition(col - 1);
    const bool shown = !grid->isColumnHidden(col - 1) && grid->horizontalHeader()->sectionSize(col - 1) > 0 &&
                       x < grid->viewport()->width();
    EXPECT_FALSE(shown) << "column " << col;
  }
  EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls";
  // The words of columns scrolled out of view are not drawn over the fixed column.
  const int scrolledLeft = grid->viewport()->mapTo(grid->window(), QPoint(0, 0)).x();
  const int lineLeft = w().Text4.widget()->mapTo(w().widget(), QPoint(0, 0)).x();
  for (const auto& word : ui::captionLineWords(w().Text4))
    if (word.text != "#") {
      EXPECT_GE(word.rect.left() + lineLeft, scrolledLeft) << word.text.toStdString();
    }
  EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
}

TEST_F(QuendrelLayoutTest, AStatusLongerThanItsBoxShowsItsStart) {
  event([] { w().show(); });
  auto* status = static_cast<QLineEdit*>(w().Text5.widget());
  w().Text5.setText(QString(200, 'x') + " Has Been Saved");
  EXPECT_EQ(status->cursorPosition(), 0);
  EXPECT_EQ(w().Text5.SelStart(), 0);
}

}  // namespace
