#include "platform/ui/GridStore.h"

#include <sys/mman.h>

#include <QLocale>
#include <QStringEncoder>
#include <algorithm>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <new>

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

GridStore::GridStore(GridStore&& o) noexcept { *this = std::move(o); }

GridStore& GridStore::operator=(GridStore&& o) noexcept {
  if (this == &o) return *this;
  rows_ = std::exchange(o.rows_, {});
  chunks_ = std::exchange(o.chunks_, {});
  next_ = std::exchange(o.next_, nullptr);
  free_ = std::exchange(o.free_, 0);
  held_ = std::exchange(o.held_, 0);
  live_ = std::exchange(o.live_, 0);
  cols_ = std::exchange(o.cols_, 0);
  return *this;
}

GridStore::~GridStore() = default;

unsigned char* GridStore::allocate(std::size_t n) {
  if (n > free_) {
    // Chunks grow with the store: a small report's grid holds a few kilobytes, a day log's
    // a hundred chunks of 2 MB, each asked to sit on one huge page (the first touch of
    // every small page of 200 MB costs more than filling it).
    constexpr std::size_t kSmallest = 4096;
    constexpr std::size_t kHuge = 2 << 20;
    const std::size_t size = std::max(n, std::clamp(held_, kSmallest, kHuge));
    void* p = nullptr;
    if (posix_memalign(&p, size >= kHuge ? kHuge : 16, size) != 0) throw std::bad_alloc();
    if (size >= kHuge) madvise(p, size, MADV_HUGEPAGE);
    chunks_.emplace_back(static_cast<unsigned char*>(p));
    next_ = chunks_.back().get();
    free_ = size;
    held_ += size;
  }
  unsigned char* p = next_;
  next_ += n;
  free_ -= n;
  live_ += n;
  return p;
}

void GridStore::release(const unsigned char* row) { live_ -= RowView{row}.total(); }

void GridStore::reclaim() {
  // The blocks of changed and removed rows stay in their chunks until they outweigh the
  // live ones; then the live rows move to fresh chunks in one pass.
  constexpr std::size_t kWorthIt = 1 << 20;
  if (held_ < kWorthIt || held_ <= 2 * live_) return;
  std::vector<Chunk> old = std::exchange(chunks_, {});
  next_ = nullptr;
  free_ = held_ = live_ = 0;
  for (auto& row : rows_) {
    if (!row) continue;
    const std::size_t size = RowView{row}.total();
    unsigned char* p = allocate(size);
    std::memcpy(p, row, size);
    row = p;
  }
}

unsigned char* GridStore::build(std::span<const std::string_view> utf8Cells, std::span<const unsigned char> alignments) {
  auto alignOf = [&](int i) { return i < static_cast<int>(alignments.size()) ? alignments[i] : flexAlignGeneral; };
  int n = std::min(static_cast<int>(utf8Cells.size()), cols_);
  // Trailing cells with no text and the general alignment take no room; a row of none is
  // a null block.
  while (n > 0 && utf8Cells[n - 1].empty() && alignOf(n - 1) == flexAlignGeneral) --n;
  if (n == 0) return nullptr;
  std::size_t textBytes = 0;
  for (int i = 0; i < n; ++i) textBytes += utf8Cells[i].size();
  const std::size_t header = RowView::headerSize(n);
  unsigned char* b = allocate(header + textBytes);
  const auto n16 = static_cast<std::uint16_t>(n);
  std::memcpy(b, &n16, 2);
  std::uint32_t at = 0;
  for (int i = 0; i < n; ++i) {
    b[2 + i] = static_cast<unsigned char>(alignOf(i));
    if (!utf8Cells[i].empty()) std::memcpy(b + header + at, utf8Cells[i].data(), utf8Cells[i].size());
    at += static_cast<std::uint32_t>(utf8Cells[i].size());
    putEnd(b, n, i, at);
  }
  return b;
}

unsigned char* GridStore::pack(const std::vector<Cell>& cells) {
  std::vector<std::string_view> texts;
  std::vector<unsigned char> aligns;
  texts.reserve(cells.size());
  aligns.reserve(cells.size());
  for (const Cell& c : cells) {
    texts.emplace_back(c.utf8.constData(), static_cast<std::size_t>(c.utf8.size()));
    aligns.push_back(static_cast<unsigned char>(c.align));
  }
  return build(texts, aligns);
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

void GridStore::replace(unsigned char*& row, unsigned char* block) {
  release(row);
  row = block;
}

void GridStore::check(int row, int col) const {
  if (row < 0 || row >= rows()) throw GridError(kGridBadRow, "Invalid Row value");
  if (col < 0 || col >= cols_) throw GridError(kGridBadCol, "Invalid Column value");
}

void GridStore::setRows(int n) {
  const auto size = static_cast<std::size_t>(std::max(0, n));
  for (std::size_t r = size; r < rows_.size(); ++r) release(rows_[r]);
  rows_.resize(size, nullptr);
  reclaim();
}

void GridStore::setCols(int n) {
  n = std::max(0, n);
  if (n < cols_) {
    for (auto& row : rows_) {
      if (RowView{row}.count() <= n) continue;
      std::vector<Cell> cells = unpack(row);
      cells.resize(n);
      replace(row, pack(cells));
    }
  }
  cols_ = n;
  reclaim();
}

QString GridStore::text(int row, int col) const {
  check(row, col);
  auto [s, len] = RowView{rows_[row]}.cell(col);
  return QString::fromUtf8(s, len);
}

void GridStore::setText(int row, int col, const QString& text) {
  check(row, col);
  unsigned char*& blob = rows_[row];
  const QByteArray utf8 = text.toUtf8();
  RowView v{blob};
  if (col >= v.count()) {
    if (utf8.isEmpty()) return;
    // A row grows to every column at once, so filling it cell by cell splices bytes only.
    std::vector<Cell> cells = unpack(blob);
    cells.resize(cols_, Cell{QByteArray(), flexAlignGeneral});
    cells[col].utf8 = utf8;
    replace(blob, pack(cells));
  } else {
    const int n = v.count();
    const auto [old, oldLen] = v.cell(col);
    const std::size_t header = RowView::headerSize(n);
    const std::uint32_t textBytes = n ? v.end(n - 1) : 0;
    const std::uint32_t start = v.start(col);
    const std::uint32_t newBytes = textBytes - oldLen + static_cast<std::uint32_t>(utf8.size());
    unsigned char* b = allocate(header + newBytes);
    std::memcpy(b, blob, header);
    const auto delta = static_cast<std::int64_t>(utf8.size()) - oldLen;
    for (int i = col; i < n; ++i) putEnd(b, n, i, static_cast<std::uint32_t>(v.end(i) + delta));
    unsigned char* t = b + header;
    std::memcpy(t, v.text(), start);
    std::memcpy(t + start, utf8.constData(), utf8.size());
    std::memcpy(t + start + utf8.size(), old + oldLen, textBytes - start - oldLen);
    replace(blob, b);
  }
  reclaim();
}

int GridStore::alignment(int row, int col) const {
  check(row, col);
  return RowView{rows_[row]}.align(col);
}

void GridStore::setAlignment(int row, int col, int code) {
  check(row, col);
  unsigned char*& blob = rows_[row];
  RowView v{blob};
  if (col < v.count()) {
    blob[2 + col] = static_cast<unsigned char>(code);
    return;
  }
  if (code == flexAlignGeneral) return;
  std::vector<Cell> cells = unpack(blob);
  cells.resize(cols_, Cell{QByteArray(), flexAlignGeneral});
  cells[col].align = code;
  replace(blob, pack(cells));
  reclaim();
}

void GridStore::insertRow(int at, QStringView tabbed) {
  if (at < 0 || at > rows()) throw GridError(kGridBadRow, "Invalid Row value");
  // One conversion into a buffer kept between calls, and one block.
  thread_local std::vector<char> buffer;
  thread_local std::vector<std::string_view> cells;
  QStringEncoder encoder(QStringEncoder::Utf8);
  buffer.resize(static_cast<std::size_t>(encoder.requiredSpace(tabbed.size())) + 1);
  const std::string_view utf8(buffer.data(), encoder.appendToBuffer(buffer.data(), tabbed) - buffer.data());
  cells.clear();
  std::size_t from = 0;
  while (static_cast<int>(cells.size()) < cols_) {
    const std::size_t tab = utf8.find('\t', from);
    cells.push_back(utf8.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  rows_.insert(rows_.begin() + at, build(cells, {}));
}

void GridStore::appendRow(std::span<const std::string_view> utf8Cells, std::span<const unsigned char> alignments) {
  rows_.push_back(build(utf8Cells, alignments));
}

void GridStore::removeRows(int first, int count) {
  if (count <= 0) return;
  if (first < 0 || first + count > rows()) throw GridError(kGridBadRow, "Invalid Row value");
  for (int r = first; r < first + count; ++r) release(rows_[r]);
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  reclaim();
}

void GridStore::clearTexts() {
  for (auto& row : rows_) {
    RowView v{row};
    if (v.count() == 0 || v.end(v.count() - 1) == 0) continue;
    std::vector<Cell> cells = unpack(row);
    for (auto& c : cells) c.utf8.clear();
    replace(row, pack(cells));
  }
  reclaim();
}

void GridStore::sortRows(int first, int last, int col, int setting) {
  if (setting < flexSortGenericAscending || setting > flexSortStringDescending)
    throw std::invalid_argument("unsupported sort setting");
  if (last <= first) return;
  check(first, col);
  check(last, col);
  if (setting == flexSortStringAscending || setting == flexSortStringDescending)
    return sortByBytes(first, last, col, setting == flexSortStringDescending);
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
    auto c = RowView{rows_[r]}.cell(col);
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
  std::vector<unsigned char*> sorted;
  sorted.reserve(keys.size());
  for (const Key& k : keys) sorted.push_back(rows_[k.row]);
  std::copy(sorted.begin(), sorted.end(), rows_.begin() + first);
}

void GridStore::sortByBytes(int first, int last, int col, bool descending) {
  // Each key's first sixteen bytes as two big-endian numbers decide nearly every comparison
  // without touching the rows; only equal heads compare the rest. Equal keys keep their
  // order.
  struct Key {
    std::uint64_t head[2];
    const char* s;
    std::uint32_t len;
    int row;
  };
  constexpr std::uint32_t kHead = sizeof(Key::head);
  std::vector<Key> keys(static_cast<std::size_t>(last - first + 1));
  for (int r = first; r <= last; ++r) {
    auto [s, len] = RowView{rows_[r]}.cell(col);
    unsigned char bytes[kHead] = {};
    std::memcpy(bytes, s, std::min(len, kHead));
    Key& k = keys[r - first];
    for (int w = 0; w < 2; ++w) {
      std::uint64_t h = 0;
      for (int i = 0; i < 8; ++i) h = h << 8 | bytes[w * 8 + i];
      k.head[w] = h;
    }
    k.s = s;
    k.len = len;
    k.row = r;
  }
  auto compare = [](const Key& a, const Key& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0] ? -1 : 1;
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1] ? -1 : 1;
    // Equal heads: the first min(len, 16) bytes are equal.
    const std::uint32_t common = std::min(a.len, b.len);
    if (common > kHead)
      if (const int c = std::memcmp(a.s + kHead, b.s + kHead, common - kHead)) return c;
    return a.len < b.len ? -1 : a.len > b.len ? 1 : 0;
  };
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    const int c = compare(a, b);
    if (c != 0) return descending ? c > 0 : c < 0;
    return a.row < b.row;
  });
  std::vector<unsigned char*> sorted;
  sorted.reserve(keys.size());
  for (const Key& k : keys) sorted.push_back(rows_[k.row]);
  std::copy(sorted.begin(), sorted.end(), rows_.begin() + first);
}

std::size_t GridStore::bytes() const { return rows_.capacity() * sizeof(rows_[0]) + held_; }

}  // namespace platform::ui
