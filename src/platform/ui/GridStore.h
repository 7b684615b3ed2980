#pragma once
// The rows of a Grid: each row one block of memory holding its cells as UTF-8 with their
// alignment codes, so that a day log of a million rows costs about a hundred bytes a row
// and sorting moves pointers, not texts. Rows and columns count from 0, fixed ones included.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::ui {

// A grid operation refused, with the classic error number.
class GridError : public std::runtime_error {
 public:
  GridError(int number, const char* what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

constexpr int kGridBadRow = 30009;          // "Invalid Row value"
constexpr int kGridBadCol = 30010;          // "Invalid Column value"
constexpr int kGridLastRow = 30015;         // "Cannot remove last non-fixed row"

// Cell alignment codes.
constexpr int flexAlignLeftTop = 0;
constexpr int flexAlignLeftCenter = 1;
constexpr int flexAlignLeftBottom = 2;
constexpr int flexAlignCenterTop = 3;
constexpr int flexAlignCenterCenter = 4;
constexpr int flexAlignCenterBottom = 5;
constexpr int flexAlignRightTop = 6;
constexpr int flexAlignRightCenter = 7;
constexpr int flexAlignRightBottom = 8;
constexpr int flexAlignGeneral = 9;  // text left, numbers right

// Sort settings.
constexpr int flexSortGenericAscending = 1;
constexpr int flexSortGenericDescending = 2;
constexpr int flexSortNumericAscending = 3;
constexpr int flexSortNumericDescending = 4;
constexpr int flexSortStringNoCaseAscending = 5;
constexpr int flexSortStringNoCaseDescending = 6;
constexpr int flexSortStringAscending = 7;   // by character codes
constexpr int flexSortStringDescending = 8;

class GridStore {
 public:
  GridStore(int rows = 0, int cols = 0);

  int rows() const { return static_cast<int>(rows_.size()); }
  int cols() const { return cols_; }
  // Adds empty rows at the end or drops rows from the end.
  void setRows(int n);
  // Fewer columns drop the cells beyond them.
  void setCols(int n);

  QString text(int row, int col) const;
  void setText(int row, int col, const QString& text);
  int alignment(int row, int col) const;
  void setAlignment(int row, int col, int code);

  // Inserts a row at `at` (rows() appends) with these cells from column 0 on, separated by
  // tabs; cells beyond the last column are dropped.
  void insertRow(int at, QStringView tabbed);
  void removeRows(int first, int count);
  // Empties every cell's text; alignments stay.
  void clearTexts();
  // Sorts rows first..last (whole rows) by the text of column `col`; stable.
  void sortRows(int first, int last, int col, int setting);

  // Bytes of cell data held (for the benchmark).
  std::size_t bytes() const;

 private:
  struct Free {
    void operator()(unsigned char* p) const { delete[] p; }
  };
  using Blob = std::unique_ptr<unsigned char[], Free>;
  struct Cell {
    QByteArray utf8;
    int align;
  };
  static Blob pack(const std::vector<Cell>& cells);
  static std::vector<Cell> unpack(const unsigned char* blob);
  void check(int row, int col) const;

  std::vector<Blob> rows_;
  int cols_ = 0;
};

}  // namespace platform::ui
