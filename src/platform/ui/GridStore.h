#pragma once
// The rows of a Grid: each row one block of memory holding its cells as UTF-8 with their
// alignment codes, so that a day log of a million rows costs about a hundred bytes a row
// and sorting moves pointers, not texts. Rows and columns count from 0, fixed ones included.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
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
  GridStore(GridStore&& other) noexcept;
  GridStore& operator=(GridStore&& other) noexcept;
  ~GridStore();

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
  // Appends a row of these cells (UTF-8, from column 0 on, tabs kept as text) with their
  // alignment codes, built straight into its block: a loader's way to add a million rows
  // without a text per cell. Cells beyond the last column are dropped.
  void appendRow(std::span<const std::string_view> utf8Cells, std::span<const unsigned char> alignments);
  void removeRows(int first, int count);
  // Empties every cell's text; alignments stay.
  void clearTexts();
  // Sorts rows first..last (whole rows) by the text of column `col`; stable.
  void sortRows(int first, int last, int col, int setting);

  // Bytes held for the rows (for the benchmark).
  std::size_t bytes() const;

 private:
  struct Cell {
    QByteArray utf8;
    int align;
  };
  // Row blocks live in chunks owned by the store: one allocation per megabyte of rows, not
  // one per row.
  unsigned char* allocate(std::size_t n);
  // A block no row uses any more; reclaim() moves the live rows to fresh chunks once the
  // dead blocks outweigh them.
  void release(const unsigned char* row);
  void replace(unsigned char*& row, unsigned char* block);
  void reclaim();
  unsigned char* build(std::span<const std::string_view> utf8Cells, std::span<const unsigned char> alignments);
  unsigned char* pack(const std::vector<Cell>& cells);
  static std::vector<Cell> unpack(const unsigned char* blob);
  void check(int row, int col) const;
  void sortByBytes(int first, int last, int col, bool descending);

  std::vector<unsigned char*> rows_;  // null: a row without cells
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  using Chunk = std::unique_ptr<unsigned char, Free>;
  std::vector<Chunk> chunks_;
  unsigned char* next_ = nullptr;  // the free end of the last chunk
  std::size_t free_ = 0;
  std::size_t held_ = 0;  // bytes of all chunks
  std::size_t live_ = 0;  // bytes of the rows' blocks
  int cols_ = 0;
};

}  // namespace platform::ui
