#include "platform/ui/GridStore.h"

#include <QLocale>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

#include "records/Numbers.h"

namespace platform::ui {

// A row block: [uint16 n][n alignment bytes][n uint32 cell ends][the cells' UTF-8 bytes].
// A row without cells is a null block.
namespace {

struct RowView {
  const unsigned char* p;
  int count() const {
    if (!p) return 0;
    std::uint16_t n;
    std::memcpy(&n, p, 2);
    return n;
  }
  static std::size_t headerSize(int n) { return 2 + static_cast<std::size_t>(n) * 5; }
  std::uint32_t end(int i) const {
    std::uint32_t e;
    std::memcpy(&e, p + 2 + count() + static_cast<std::size_t>(i) * 4, 4);
    return e;
  }
  std::uint32_t start(int i) const { return i == 0 ? 0 : end(i - 1); }
  int align(int i) const { return i < count() ? p[2 + i] : flexAlignGeneral; }
  const char* text() const { return reinterpret_cast<const char*>(p + headerSize(count())); }
  std::size_t total() const { return p ? headerSize(count()) + (count() ? end(count() - 1) : 0) : 0; }
  // The bytes of cell i ("" past the row's cells).
  std::pair<const char*, std::uint32_t> cell(int i) const {
    if (i >= count()) return {"", 0};
    const std::uint32_t s = start(i);
    return {text() + s, end(i) - s};
  }
};

void putEnd(unsigned char* p, int n, int i, std::uint32_t e) { std::memcpy(p + 2 + n + static_cast<std::size_t>(i) * 4, &e, 4); }

bool parseNumber(const std::pair<const char*, std::uint32_t>& c, double& v) {
  bool ok = false;
  v = QLocale::c().toDouble(QString::fromUtf8(c.first, c.second).trimmed(), &ok);
  return ok;
}

}  // namespace

GridStore::GridStore(int rows, int cols) : cols_(std::max(0, cols)) { setRows(rows); }

GridStore::Blob GridStore::pack(const std::vector<Cell>& cells) {
  int n = static_cast<int>(cells.size());
  while (n > 0 && cells[n - 1].utf8.isEmpty() && cells[n - 1].align == flexAlignGeneral) --n;
  if (n == 0) return nullptr;
  std::size_t textBytes = 0;
  for (int i = 0; i < n; ++i) textBytes += cells[i].utf8.size();
  const std::size_t header = RowView::headerSize(n);
  Blob b(new unsigned char[header + textBytes]);
  const auto n16 = static_cast<std::uint16_t>(n);
  std::memcpy(b.get(), &n16, 2);
  std::uint32_t at = 0;
  for (int i = 0; i < n; ++i) {
    b[2 + i] = static_cast<unsigned char>(cells[i].align);
    std::memcpy(b.get() + header + at, cells[i].utf8.constData(), cells[i].utf8.size());
    at += static_cast<std::uint32_t>(cells[i].utf8.size());
    putEnd(b.get(), n, i, at);
  }
  return b;
}

std::vector<GridStore::Cell> GridStore::unpack(const unsigned char* blob) {
  RowView v{blob};
  std::vector<Cell> cells(v.count());
  for (int i = 0; i < v.count(); ++i) {
    auto [s, len] = v.cell(i);
    cells[i] = {QByteArray(s, len), v.align(i)};
  }
  return cells;
}

void GridStore::check(int row, int col) const {
  if (row < 0 || row >= rows()) throw GridError(kGridBadRow, "Invalid Row value");
  if (col < 0 || col >= cols_) throw GridError(kGridBadCol, "Invalid Column value");
}

void GridStore::setRows(int n) {
  rows_.resize(static_cast<std::size_t>(std::max(0, n)));
}

void GridStore::setCols(int n) {
  n = std::max(0, n);
  if (n < cols_) {
    for (auto& row : rows_) {
      if (RowView{row.get()}.count() <= n) continue;
      std::vector<Cell> cells = unpack(row.get());
      cells.resize(n);
      row = pack(cells);
    }
  }
  cols_ = n;
}

QString GridStore::text(int row, int col) const {
  check(row, col);
  auto [s, len] = RowView{rows_[row].get()}.cell(col);
  return QString::fromUtf8(s, len);
}

void GridStore::setText(int row, int col, const QString& text) {
  check(row, col);
  Blob& blob = rows_[row];
  const QByteArray utf8 = text.toUtf8();
  RowView v{blob.get()};
  if (col >= v.count()) {
    if (utf8.isEmpty()) return;
    // A row grows to every column at once, so filling it cell by cell splices bytes only.
    std::vector<Cell> cells = unpack(blob.get());
    cells.resize(cols_, Cell{QByteArray(), flexAlignGeneral});
    cells[col].utf8 = utf8;
    blob = pack(cells);
    return;
  }
  const int n = v.count();
  const auto [old, oldLen] = v.cell(col);
  const std::size_t header = RowView::headerSize(n);
  const std::uint32_t textBytes = n ? v.end(n - 1) : 0;
  const std::uint32_t start = v.start(col);
  const std::uint32_t newBytes = textBytes - oldLen + static_cast<std::uint32_t>(utf8.size());
  Blob b(new unsigned char[header + newBytes]);
  std::memcpy(b.get(), blob.get(), header);
  const auto delta = static_cast<std::int64_t>(utf8.size()) - oldLen;
  for (int i = col; i < n; ++i) putEnd(b.get(), n, i, static_cast<std::uint32_t>(v.end(i) + delta));
  unsigned char* t = b.get() + header;
  std::memcpy(t, v.text(), start);
  std::memcpy(t + start, utf8.constData(), utf8.size());
  std::memcpy(t + start + utf8.size(), old + oldLen, textBytes - start - oldLen);
  blob = std::move(b);
}

int GridStore::alignment(int row, int col) const {
  check(row, col);
  return RowView{rows_[row].get()}.align(col);
}

void GridStore::setAlignment(int row, int col, int code) {
  check(row, col);
  Blob& blob = rows_[row];
  RowView v{blob.get()};
  if (col < v.count()) {
    blob[2 + col] = static_cast<unsigned char>(code);
    return;
  }
  if (code == flexAlignGeneral) return;
  std::vector<Cell> cells = unpack(blob.get());
  cells.resize(cols_, Cell{QByteArray(), flexAlignGeneral});
  cells[col].align = code;
  blob = pack(cells);
}

void GridStore::insertRow(int at, QStringView tabbed) {
  if (at < 0 || at > rows()) throw GridError(kGridBadRow, "Invalid Row value");
  // One conversion into a buffer kept between calls, and one block: a loader adds a
  // million rows this way.
  thread_local std::vector<char> buffer;
  thread_local std::vector<std::uint32_t> ends;
  QStringEncoder encoder(QStringEncoder::Utf8);
  buffer.resize(static_cast<std::size_t>(encoder.requiredSpace(tabbed.size())) + 1);
  const char* utf8 = buffer.data();
  const auto size = static_cast<std::uint32_t>(encoder.appendToBuffer(buffer.data(), tabbed) - buffer.data());
  ends.clear();
  for (std::uint32_t i = 0; i < size && static_cast<int>(ends.size()) < cols_; ++i)
    if (utf8[i] == '\t') ends.push_back(i);
  if (static_cast<int>(ends.size()) < cols_) ends.push_back(size);
  int n = static_cast<int>(ends.size());
  // Cell i is utf8[start_i, ends[i]) with start_i = ends[i-1] + 1 (past the tab).
  const std::uint32_t textBytes = n ? ends[n - 1] - (n - 1) : 0;
  if (n == 0 || (textBytes == 0)) {
    rows_.insert(rows_.begin() + at, nullptr);
    return;
  }
  const std::size_t header = RowView::headerSize(n);
  Blob b(new unsigned char[header + textBytes]);
  const auto n16 = static_cast<std::uint16_t>(n);
  std::memcpy(b.get(), &n16, 2);
  std::memset(b.get() + 2, flexAlignGeneral, n);
  std::uint32_t out = 0;
  std::uint32_t from = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t len = ends[i] - from;
    std::memcpy(b.get() + header + out, utf8 + from, len);
    out += len;
    putEnd(b.get(), n, i, out);
    from = ends[i] + 1;
  }
  rows_.insert(rows_.begin() + at, std::move(b));
}

void GridStore::removeRows(int first, int count) {
  if (count <= 0) return;
  if (first < 0 || first + count > rows()) throw GridError(kGridBadRow, "Invalid Row value");
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
}

void GridStore::clearTexts() {
  for (auto& row : rows_) {
    RowView v{row.get()};
    if (v.count() == 0 || v.end(v.count() - 1) == 0) continue;
    std::vector<Cell> cells = unpack(row.get());
    for (auto& c : cells) c.utf8.clear();
    row = pack(cells);
  }
}

void GridStore::sortRows(int first, int last, int col, int setting) {
  if (setting < flexSortGenericAscending || setting > flexSortStringDescending)
    throw std::invalid_argument("unsupported sort setting");
  if (last <= first) return;
  check(first, col);
  check(last, col);
  struct Key {
    const char* s;
    std::uint32_t len;
    double num;
    bool isNum;
    int row;
  };
  std::vector<Key> keys;
  keys.reserve(last - first + 1);
  for (int r = first; r <= last; ++r) {
    auto c = RowView{rows_[r].get()}.cell(col);
    Key k{c.first, c.second, 0, false, r};
    if (setting <= flexSortGenericDescending) k.isNum = parseNumber(c, k.num);
    else if (setting <= flexSortNumericDescending) k.num = records::Val(QString::fromUtf8(c.first, c.second));
    keys.push_back(k);
  }
  auto bytes = [](const Key& a, const Key& b) {
    const int c = std::memcmp(a.s, b.s, std::min(a.len, b.len));
    return c != 0 ? c : (a.len < b.len ? -1 : a.len > b.len ? 1 : 0);
  };
  auto noCase = [](const Key& a, const Key& b) {
    return QString::compare(QString::fromUtf8(a.s, a.len), QString::fromUtf8(b.s, b.len), Qt::CaseInsensitive);
  };
  auto compare = [&](const Key& a, const Key& b) -> int {
    switch (setting) {
      case flexSortGenericAscending:
      case flexSortGenericDescending:
        if (a.isNum && b.isNum) return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
        if (a.isNum != b.isNum) return a.isNum ? -1 : 1;  // numbers before texts
        return bytes(a, b);
      case flexSortNumericAscending:
      case flexSortNumericDescending: return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
      case flexSortStringNoCaseAscending:
      case flexSortStringNoCaseDescending: return noCase(a, b);
      default: return bytes(a, b);
    }
  };
  const bool descending = setting % 2 == 0;
  std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    const int c = compare(a, b);
    return descending ? c > 0 : c < 0;
  });
  std::vector<Blob> sorted;
  sorted.reserve(keys.size());
  for (const Key& k : keys) sorted.push_back(std::move(rows_[k.row]));
  std::move(sorted.begin(), sorted.end(), rows_.begin() + first);
}

std::size_t GridStore::bytes() const {
  std::size_t total = rows_.capacity() * sizeof(Blob);
  for (const auto& row : rows_) total += RowView{row.get()}.total();
  return total;
}

}  // namespace platform::ui
