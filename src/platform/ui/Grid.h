#pragma once
// The sortable grid of the reports and the log program: a table view over a GridStore
// (no item object per cell; a million rows scroll smoothly, the view asks only for the rows
// it shows). One fixed row (row 0, the headings) and one fixed column (column 0) stay in
// place while the data cells scroll.
//
//   MSFlexGrid1.create(*this, 240, 480, 9255, 4695);      // design: 2 rows, 2 columns
//   MSFlexGrid1.setCols(13);
//   MSFlexGrid1.setColWidth(10, 0);                         // twips; 0 hides the column
//   MSFlexGrid1.AddItem("");                                // a row at the end
//   MSFlexGrid1.setRow(1); MSFlexGrid1.setCol(2);
//   MSFlexGrid1.setText("ACME");                            // the current cell
//   MSFlexGrid1.setCellAlignment(ui::flexAlignLeftTop);
//   MSFlexGrid1.setCol(10); MSFlexGrid1.setSort(ui::flexSortStringAscending);
//
// Rows and columns count from 0, the fixed ones included. A Row, Col or index outside the
// grid throws GridError 30009 or 30010; removing the last data row throws 30015.
#include <QHash>
#include <QPointer>

#include "platform/ui/Controls.h"
#include "platform/ui/GridStore.h"

class QTableView;

namespace platform::ui {

namespace detail {
class GridModel;
}

constexpr int flexResizeNone = 0;
constexpr int flexResizeColumns = 1;

class Grid : public Control {
 public:
  using Control::Control;
  ~Grid() override;
  void create(Container& parent, int left, int top, int width, int height);

  int Rows();
  void setRows(int n);  // at least the fixed row
  int Cols();
  void setCols(int n);  // at least the fixed column
  int FixedRows() const { return 1; }
  int FixedCols() const { return 1; }

  // Width in twips; -1 (or never set) is the default width; 0 hides the column.
  int ColWidth(int col);
  void setColWidth(int col, int twips);
  int AllowUserResizing() const { return resizing_; }
  void setAllowUserResizing(int mode);  // flexResizeNone, flexResizeColumns

  // The current cell; the operator's click moves it too.
  int Row() const { return row_; }
  void setRow(int row);
  int Col() const { return col_; }
  void setCol(int col);
  QString Text();  // the current cell's text
  void setText(const QString& text);
  int CellAlignment();
  void setCellAlignment(int code);
  QString TextMatrix(int row, int col);
  void setTextMatrix(int row, int col, const QString& text);

  // Adds a row at index (the end when -1); tabs in the text fill the cells from column 0.
  void AddItem(const QString& item, int index = -1);
  // Adds a row at the end from its cells (UTF-8, from column 0 on, tabs kept as text) and
  // their alignment codes: a loader's way to add a million rows without a text per cell.
  void AddCells(std::span<const std::string_view> utf8Cells, std::span<const unsigned char> alignments);
  void RemoveItem(int index);
  // Removes rows first..last in one step, as RemoveItem from last down to first would:
  // when that would remove every data row, row `first` stays and 30015 is thrown.
  void RemoveItems(int first, int last);
  // Empties every cell's text; rows, columns and widths stay.
  void Clear();
  // Sorts the data rows as whole rows by the text of column Col (flexSort... settings).
  void setSort(int setting);
  // Data rows 1..n show their place in column 0 (" 1", " 2", ...), and TextMatrix reads it
  // so, wherever sorts and removals move the rows: nothing is stored or rewritten per row.
  // 0 (the default) shows column 0's own texts.
  int NumberedRows() const { return numbered_; }
  void setNumberedRows(int n);
  // The first data row shown at the top.
  int TopRow();
  void setTopRow(int row);
  // Shows what changed now.
  void Refresh();

  // The whole store (benchmarks and tests read it).
  const GridStore& store() const { return store_; }
  QTableView* view();

 private:
  friend class detail::GridModel;
  void applyColumns();
  void flush();  // tells the view about rows added since it last heard
  void cellChanged(int row, int col);
  static QString placeText(int row);

  GridStore store_;
  QPointer<detail::GridModel> model_;
  QHash<int, int> widths_;  // twips per column
  int resizing_ = flexResizeNone;
  int row_ = 1;
  int col_ = 1;
  bool syncing_ = false;
  int numbered_ = 0;
};

}  // namespace platform::ui
