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
  auto* line = static_cast<QLineEdit*>(w().Text4.widget());
  auto* grid = w().MSFlexGrid1.view();
  const QFontMetrics fm = line->fontMetrics();
  const QString text = line->text();
  // Where each caption word starts, and the grid column it must stand over, in window pixels.
  const int textLeft =
      line->x() + line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, line) + line->textMargins().left() + 2;
  auto columnSpan = [&](int col) {
    const int x0 = grid->x() + grid->frameWidth();
    if (col == 0) return std::pair{x0, x0 + grid->verticalHeader()->width()};
    const int left = x0 + grid->verticalHeader()->width() + grid->horizontalHeader()->sectionViewportPosition(col - 1);
    return std::pair{left, left + grid->horizontalHeader()->sectionSize(col - 1)};
  };
  const QStringList words = {"#", "Date", "Time", "File", "Account/Artist", "Source"};
  for (int col = 0; col < words.size(); ++col) {
    const int at = text.indexOf(words[col]);
    ASSERT_GE(at, 0);
    const int x = textLeft + fm.horizontalAdvance(text.left(at));
    const auto [left, right] = columnSpan(col);
    EXPECT_GE(x, left) << words[col].toStdString();
    EXPECT_LE(x + fm.horizontalAdvance(words[col]), right) << words[col].toStdString() << " ends past its column";
  }
  // Scrolled as far right as the grid goes, no sort key shows.
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  for (int col = 6; col <= 8; ++col) {
    const int x = grid->horizontalHeader()->sectionViewportPosition(col - 1);
    const bool shown = !grid->isColumnHidden(col - 1) && grid->horizontalHeader()->sectionSize(col - 1) > 0 &&
                       x < grid->viewport()->width();
    EXPECT_FALSE(shown) << "column " << col;
  }
}

TEST_F(QuendrelLayoutTest, AStatusLongerThanItsBoxShowsItsStart) {
  event([] { w().show(); });
  auto* status = static_cast<QLineEdit*>(w().Text5.widget());
  w().Text5.setText(QString(200, 'x') + " Has Been Saved");
  EXPECT_EQ(status->cursorPosition(), 0);
  EXPECT_EQ(w().Text5.SelStart(), 0);
}

}  // namespace
