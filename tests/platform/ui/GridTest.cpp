// The grid: its rows and cells, adding and removing rows (the last data row stays: 30015),
// the sort of whole rows by character codes, hidden columns, Clear, and what the view shows.
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <numeric>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

class GridForm : public ui::Form {
 public:
  ui::Grid MSFlexGrid1{this};

 protected:
  void build() override {
    setCaption("Grid");
    setSize(9000, 6000);
    MSFlexGrid1.create(*this, 240, 480, 8000, 4000);
  }
};

class GridTest : public testsupport::ZedraTest {
 protected:
  ui::Grid& grid() { return forms::get<GridForm>().MSFlexGrid1; }

  // Fills data rows: the row number in column 0, the key in 1, the row's first number in 2.
  void fill(const QStringList& keys) {
    grid().setCols(3);
    grid().setRows(1);
    int n = 0;
    for (const QString& k : keys) {
      ++n;
      grid().AddItem(QString(" %1\t%2\t%3").arg(n).arg(k).arg(n));
    }
  }
  QStringList column(int col) {
    QStringList out;
    for (int r = 1; r < grid().Rows(); ++r) out << grid().TextMatrix(r, col);
    return out;
  }
  int errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ui::GridError& e) {
      return e.number();
    }
    return 0;
  }
};

TEST_F(GridTest, DesignStateAndCurrentCell) {
  EXPECT_EQ(grid().Rows(), 2);
  EXPECT_EQ(grid().Cols(), 2);
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().Col(), 1);
  grid().setCols(4);
  grid().setRow(0);
  grid().setCol(3);
  grid().setText("Title");
  grid().setRow(1);
  grid().setText("Song");
  EXPECT_EQ(grid().TextMatrix(0, 3), "Title");
  EXPECT_EQ(grid().TextMatrix(1, 3), "Song");
  EXPECT_EQ(grid().Text(), "Song");
  EXPECT_EQ(errorOf([&] { grid().setRow(2); }), ui::kGridBadRow);
  EXPECT_EQ(errorOf([&] { grid().setCol(4); }), ui::kGridBadCol);
  EXPECT_EQ(errorOf([&] { grid().TextMatrix(0, 9); }), ui::kGridBadCol);
  // Unloading and loading the window gives the design state again.
  forms::get<GridForm>().unload();
  ui::processPendingUnloads();
  EXPECT_EQ(grid().Cols(), 2);
  EXPECT_EQ(grid().TextMatrix(1, 1), "");
}

TEST_F(GridTest, AddAndRemoveRows) {
  struct Case {
    const char* what;
    std::function<void(ui::Grid&)> step;
    QStringList keys;  // column 1 of the data rows after the step
    int error;
  };
  const Case cases[] = {
      {"AddItem appends, tabs fill the cells", [](ui::Grid&) {}, {"a", "b", "c", "d"}, 0},
      {"AddItem at an index inserts", [](ui::Grid& g) { g.AddItem(" x\tnew", 2); }, {"a", "new", "b", "c", "d"}, 0},
      {"RemoveItem", [](ui::Grid& g) { g.RemoveItem(2); }, {"a", "c", "d"}, 0},
      {"a range in one step", [](ui::Grid& g) { g.RemoveItems(2, 3); }, {"a", "d"}, 0},
      {"removing every row keeps the first: 30015", [](ui::Grid& g) { g.RemoveItems(1, 4); }, {"a"}, ui::kGridLastRow},
      {"the last data row cannot go: 30015",
       [](ui::Grid& g) {
         g.RemoveItems(2, 4);
         g.RemoveItem(1);
       },
       {"a"}, ui::kGridLastRow},
      {"the fixed row is not an item", [](ui::Grid& g) { g.RemoveItem(0); }, {"a", "b", "c", "d"}, ui::kGridBadRow},
      {"past the end", [](ui::Grid& g) { g.RemoveItems(3, 5); }, {"a", "b", "c", "d"}, ui::kGridBadRow},
      {"setRows drops rows from the end", [](ui::Grid& g) { g.setRows(3); }, {"a", "b"}, 0},
      {"setRows adds empty rows", [](ui::Grid& g) { g.setRows(6); }, {"a", "b", "c", "d", ""}, 0},
  };
  for (const Case& c : cases) {
    fill({"a", "b", "c", "d"});
    EXPECT_EQ(errorOf([&] { c.step(grid()); }), c.error) << c.what;
    EXPECT_EQ(column(1), c.keys) << c.what;
    EXPECT_LT(grid().Row(), grid().Rows()) << c.what;
  }
}

TEST_F(GridTest, SortSevenMovesWholeRowsByCharacterCodesAndIsStable) {
  fill({"b", "B", "ABS1", "a", "\u00e9", "b", "ABCS0", ""});
  grid().setCol(1);
  grid().setSort(ui::flexSortStringAscending);
  EXPECT_EQ(column(1), (QStringList{"", "ABCS0", "ABS1", "B", "a", "b", "b", "\u00e9"}));
  // Whole rows: the other cells went with their key; equal keys keep their order.
  EXPECT_EQ(column(2), (QStringList{"8", "7", "3", "2", "4", "1", "6", "5"}));
  EXPECT_EQ(column(0), (QStringList{" 8", " 7", " 3", " 2", " 4", " 1", " 6", " 5"}));
  grid().setSort(ui::flexSortStringDescending);
  EXPECT_EQ(column(1).first(), "\u00e9");
  grid().setCol(2);
  grid().setSort(ui::flexSortNumericAscending);
  EXPECT_EQ(column(2), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_THROW(grid().setSort(9), std::invalid_argument);
}

TEST_F(GridTest, WidthsHideColumnsAndClearEmptiesTextsOnly) {
  fill({"a", "b"});
  grid().setCols(5);
  grid().setColWidth(0, 750);
  grid().setColWidth(3, 0);
  grid().setColWidth(4, 1500);
  grid().setAllowUserResizing(ui::flexResizeColumns);
  grid().setRow(1);
  grid().setCol(2);
  grid().setCellAlignment(ui::flexAlignLeftTop);
  EXPECT_EQ(grid().ColWidth(1), 960) << "unset is the default width";
  EXPECT_EQ(grid().ColWidth(3), 0);
  EXPECT_EQ(grid().ColWidth(4), 1500);
  QTableView* v = grid().view();
  EXPECT_TRUE(v->isColumnHidden(2)) << "grid column 3 is view column 2";
  EXPECT_FALSE(v->isColumnHidden(3));
  EXPECT_EQ(v->columnWidth(3), ui::twipsToPixels(1500));
  EXPECT_EQ(v->verticalHeader()->width(), ui::twipsToPixels(750));
  EXPECT_EQ(v->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  grid().setColWidth(0, 0);
  EXPECT_TRUE(v->verticalHeader()->isHidden());

  grid().Clear();
  EXPECT_EQ(grid().Rows(), 3);
  EXPECT_EQ(grid().Cols(), 5);
  EXPECT_EQ(column(1), (QStringList{"", ""}));
  EXPECT_EQ(grid().CellAlignment(), ui::flexAlignLeftTop);
  EXPECT_EQ(grid().ColWidth(4), 1500);

  // Fewer columns drop their cells: growing again shows them empty.
  grid().setTextMatrix(1, 4, "gone");
  grid().setCols(3);
  grid().setCols(5);
  EXPECT_EQ(grid().TextMatrix(1, 4), "");
  EXPECT_EQ(grid().ColWidth(4), 960);
}

TEST_F(GridTest, TheViewShowsTheFixedRowAndColumnAsHeadersAndEveryRow) {
  grid().setCols(3);
  grid().setTextMatrix(0, 1, "Filename");
  grid().setTextMatrix(1, 0, " 1");
  grid().setTextMatrix(1, 1, "S1");
  grid().setTextMatrix(1, 2, "42");
  for (int i = 2; i <= 1000; ++i) grid().AddItem(QString(" %1\tS%1").arg(i));
  grid().Refresh();
  QAbstractItemModel* m = grid().view()->model();
  EXPECT_EQ(m->rowCount(), 1000);
  EXPECT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Filename");
  EXPECT_EQ(m->headerData(999, Qt::Vertical).toString(), " 1000");
  EXPECT_EQ(m->index(999, 0).data().toString(), "S1000");
  EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight)
      << "numbers stand right by default";
  // A cell aligned left and top stands on the line of the row's other cells.
  grid().setRow(1);
  grid().setCol(1);
  grid().setCellAlignment(ui::flexAlignLeftTop);
  EXPECT_EQ(grid().CellAlignment(), ui::flexAlignLeftTop);
  EXPECT_EQ(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
  forms::get<GridForm>().show();
  grid().setTopRow(500);
  EXPECT_EQ(grid().TopRow(), 500);
  EXPECT_EQ(grid().view()->rowAt(0), 499);
  grid().RemoveItems(10, 1000);
  EXPECT_EQ(m->rowCount(), 9);
}

TEST_F(GridTest, NumberedRowsShowTheirPlaceWhereverTheRowsMove) {
  fill({"c", "a", "b", "d"});
  for (int r = 1; r <= 4; ++r) grid().setTextMatrix(r, 0, "");
  grid().setNumberedRows(3);
  QAbstractItemModel* m = grid().view()->model();
  EXPECT_EQ(column(0), (QStringList{" 1", " 2", " 3", ""})) << "rows past the numbered ones show their own text";
  EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), " 3");
  EXPECT_EQ(m->headerData(3, Qt::Vertical).toString(), "");
  grid().setCol(1);
  grid().setSort(ui::flexSortStringAscending);
  EXPECT_EQ(column(1), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(column(0), (QStringList{" 1", " 2", " 3", ""}));
  grid().RemoveItems(1, 2);
  grid().setNumberedRows(2);
  EXPECT_EQ(column(1), (QStringList{"c", "d"}));
  EXPECT_EQ(column(0), (QStringList{" 1", " 2"}));
  EXPECT_EQ(errorOf([&] { grid().TextMatrix(3, 0); }), ui::kGridBadRow);
  grid().setNumberedRows(0);
  EXPECT_EQ(column(0), (QStringList{"", ""}));
}

TEST(GridStore, ARowGrowsAndShrinksByItsCells) {
  ui::GridStore s(3, 4);
  s.setText(1, 2, "middle");
  s.setText(1, 0, "first");
  s.setText(1, 3, "last");
  s.setText(1, 2, "");
  s.setText(1, 2, "\u20ac uro");
  EXPECT_EQ(s.text(1, 0), "first");
  EXPECT_EQ(s.text(1, 1), "");
  EXPECT_EQ(s.text(1, 2), "\u20ac uro");
  EXPECT_EQ(s.text(1, 3), "last");
  s.setAlignment(2, 3, ui::flexAlignRightTop);
  EXPECT_EQ(s.alignment(2, 3), ui::flexAlignRightTop);
  EXPECT_EQ(s.alignment(2, 1), ui::flexAlignGeneral);
  EXPECT_EQ(s.text(2, 3), "");
}

TEST(GridStore, ByteOrderSortsLongKeysAndPrefixesAndKeepsEqualKeysInOrder) {
  // Keys that agree in their first eight or sixteen bytes, end at or near those, or differ
  // only past them; characters past ASCII; and repeats, whose rows must keep their order.
  const QStringList keys{"ABCDEFGH",  "ABCDEFG",   "ABCDEFGHI", "ABCDEFGH\u00e9", "ABCDEFGHA", "ABCDEFGH",
                         "ABCDEFGI",  "",          "ABCDEFGH ", "ABCDEFGHI",      "\u00e9",    "ABCDEFG\u00e9",
                         "ABCDEFGHZZZZZZZZZZZZ1", "ABCDEFGHZZZZZZZZZZZZ0", "ABCDEFGHI", "z",
                         "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP\u00e9",
                         "ABCDEFGHIJKLMNOP"};
  for (const bool descending : {false, true}) {
    ui::GridStore s(1, 3);
    for (int i = 0; i < keys.size(); ++i) s.insertRow(s.rows(), QString("x\t%1\t%2").arg(keys[i]).arg(i));
    s.sortRows(1, s.rows() - 1, 1, descending ? ui::flexSortStringDescending : ui::flexSortStringAscending);
    QList<int> expected(keys.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      const QByteArray ka = keys[a].toUtf8(), kb = keys[b].toUtf8();
      return descending ? kb < ka : ka < kb;
    });
    QList<int> got;
    for (int r = 1; r < s.rows(); ++r) {
      got << s.text(r, 2).toInt();
      EXPECT_EQ(s.text(r, 1), keys[got.last()]) << "the row moved whole";
    }
    EXPECT_EQ(got, expected) << (descending ? "descending" : "ascending");
  }
}

TEST(GridStore, RowsSurviveTheStoreReclaimingChangedAndRemovedRows) {
  // Enough rows for the store to move its live rows to fresh memory after the changes.
  ui::GridStore s(1, 4);
  const int rows = 20000;
  for (int i = 0; i < rows; ++i) s.insertRow(s.rows(), QString("%1\t%2\t\u20ac%3").arg(i).arg(QString(40, 'k')).arg(i));
  const std::size_t full = s.bytes();
  for (int r = 1; r <= rows; r += 2) s.setText(r, 1, "short");
  s.setAlignment(2, 3, ui::flexAlignRightTop);
  s.removeRows(100, rows - 200);
  EXPECT_LT(s.bytes(), full / 4);
  ASSERT_EQ(s.rows(), 201);
  for (int r = 1; r < s.rows(); ++r) {
    const int i = r < 100 ? r - 1 : r - 1 + rows - 200;
    EXPECT_EQ(s.text(r, 0), QString::number(i));
    EXPECT_EQ(s.text(r, 1), r % 2 ? "short" : QString(40, 'k'));
    EXPECT_EQ(s.text(r, 2), "\u20ac" + QString::number(i));
  }
  EXPECT_EQ(s.alignment(2, 3), ui::flexAlignRightTop);
  // A moved store starts empty again and its rows went along.
  ui::GridStore moved = std::move(s);
  EXPECT_EQ(moved.text(200, 0), QString::number(rows - 1));
  s = ui::GridStore(2, 2);
  s.setText(1, 1, "again");
  EXPECT_EQ(s.text(1, 1), "again");
}

}  // namespace
