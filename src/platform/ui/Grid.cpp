#include "platform/ui/Grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "platform/ui/Colors.h"

namespace platform::ui {

namespace {
constexpr int kDefaultColTwips = 960;
constexpr int kRowTwips = 240;

Qt::Alignment flagsOf(int code, const QString& text) {
  switch (code) {
    case flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case flexAlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case flexAlignCenterCenter: return Qt::AlignCenter;
    case flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: {
      bool number = false;
      QLocale::c().toDouble(text.trimmed(), &number);
      return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
  }
}
}  // namespace

namespace detail {

// Model row r is grid row r + 1 and model column c grid column c + 1: the fixed row and
// column are the view's headers, so they stay in place while the cells scroll.
class GridModel : public QAbstractTableModel {
 public:
  GridModel(Grid* grid, QObject* parent) : QAbstractTableModel(parent), g_(grid), shown_(grid->store_.rows()) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : std::max(0, shown_ - 1); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, g_->store_.cols() - 1);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() + 1 >= g_->store_.rows()) return {};
    const int r = index.row() + 1;
    const int c = index.column() + 1;
    if (role == Qt::DisplayRole) return g_->store_.text(r, c);
    if (role == Qt::TextAlignmentRole) {
      // The rows are one line of text high: a line aligned to the top or the bottom of its row
      // stands where a centred one does, as in the rest of the row (Qt would draw it a pixel
      // or two higher or lower). The cell keeps the alignment code it was given.
      const Qt::Alignment a = flagsOf(g_->store_.alignment(r, c), g_->store_.text(r, c));
      return QVariant::fromValue((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return section + 1 < g_->store_.cols() ? g_->store_.text(0, section + 1) : QString();
    if (section + 1 <= g_->numbered_) return g_->placeText(section + 1);
    return section + 1 < g_->store_.rows() && g_->store_.cols() > 0 ? g_->store_.text(section + 1, 0) : QString();
  }

  int shown() const { return shown_; }
  // Announces the rows appended since the view last heard.
  void flush() {
    pending_ = false;
    const int rows = g_->store_.rows();
    if (rows <= shown_) return;
    beginInsertRows({}, std::max(0, shown_ - 1), rows - 2);
    shown_ = rows;
    endInsertRows();
  }
  void appended() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
  }
  template <class F>
  void removing(int first, int last, F remove) {
    beginRemoveRows({}, first - 1, last - 1);
    remove();
    shown_ = g_->store_.rows();
    endRemoveRows();
  }
  template <class F>
  void inserting(int first, int last, F insert) {
    beginInsertRows({}, first - 1, last - 1);
    insert();
    shown_ = g_->store_.rows();
    endInsertRows();
  }
  template <class F>
  void resetting(F change) {
    beginResetModel();
    change();
    shown_ = g_->store_.rows();
    endResetModel();
  }
  template <class F>
  void reordering(F change) {
    emit layoutAboutToBeChanged();
    change();
    emit layoutChanged();
    everything();
  }
  void cell(int r, int c) {
    if (r >= shown_) return;  // not shown yet: the view reads it when it hears of the row
    if (r == 0 && c > 0) emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
    else if (c == 0 && r > 0) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
    else if (r > 0 && c > 0) emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
  }
  void everything() {
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  }

 private:
  Grid* g_;
  int shown_;
  bool pending_ = false;
};

}  // namespace detail

Grid::~Grid() = default;

void Grid::create(Container& parent, int left, int top, int width, int height) {
  store_ = GridStore(2, 2);
  numbered_ = 0;
  widths_.clear();
  resizing_ = flexResizeNone;
  row_ = 1;
  col_ = 1;
  auto* v = new QTableView(parent.containerWidget());
  auto* m = new detail::GridModel(this, v);
  model_ = m;
  v->setModel(m);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setSelectionBehavior(QAbstractItemView::SelectItems);
  v->setWordWrap(false);
  v->setTextElideMode(Qt::ElideNone);
  v->setCornerButtonEnabled(false);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // Fixed row heights: the view never measures a row, whatever the number of rows.
  v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  v->verticalHeader()->setDefaultSectionSize(twipsToPixels(kRowTwips));
  v->verticalHeader()->setMinimumSectionSize(1);
  v->verticalHeader()->setHighlightSections(false);
  v->horizontalHeader()->setHighlightSections(false);
  v->horizontalHeader()->setMinimumSectionSize(1);
  v->horizontalHeader()->setDefaultSectionSize(twipsToPixels(kDefaultColTwips));
  v->horizontalHeader()->setFixedHeight(twipsToPixels(kRowTwips) + 2);
  attach(parent, v, left, top, width, height);
  QWidget* mine = v;
  QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, context(),
                   [this, mine](const QModelIndex& current) {
                     if (widget() != mine || syncing_ || !current.isValid()) return;
                     row_ = current.row() + 1;
                     col_ = current.column() + 1;
                   });
  QObject::connect(v->horizontalHeader(), &QHeaderView::sectionResized, context(),
                   [this, mine](int logical, int, int size) {
                     if (widget() != mine || syncing_ || size == 0) return;
                     widths_[logical + 1] = pixelsToTwips(size);
                   });
  applyColumns();
}

QTableView* Grid::view() { return as<QTableView>(); }

void Grid::flush() {
  w();
  if (model_) model_->flush();
}

void Grid::applyColumns() {
  QTableView* v = view();
  syncing_ = true;
  v->horizontalHeader()->setSectionResizeMode(resizing_ == flexResizeColumns ? QHeaderView::Interactive
                                                                              : QHeaderView::Fixed);
  for (int c = 1; c < store_.cols(); ++c) {
    const int twips = widths_.value(c, -1);
    v->setColumnHidden(c - 1, twips == 0);
    if (twips != 0) v->horizontalHeader()->resizeSection(c - 1, twipsToPixels(twips < 0 ? kDefaultColTwips : twips));
  }
  const int first = widths_.value(0, -1);
  v->verticalHeader()->setVisible(first != 0);
  if (first != 0) v->verticalHeader()->setFixedWidth(twipsToPixels(first < 0 ? kDefaultColTwips : first));
  syncing_ = false;
}

int Grid::Rows() {
  w();
  return store_.rows();
}

void Grid::setRows(int n) {
  flush();
  n = std::max(1, n);
  const int rows = store_.rows();
  if (n > rows) model_->inserting(rows, n - 1, [&] { store_.setRows(n); });
  else if (n < rows) model_->removing(n, rows - 1, [&] { store_.setRows(n); });
  row_ = std::min(row_, n - 1);
}

int Grid::Cols() {
  w();
  return store_.cols();
}

void Grid::setCols(int n) {
  flush();
  n = std::max(1, n);
  model_->resetting([&] { store_.setCols(n); });
  for (auto it = widths_.begin(); it != widths_.end();) it = it.key() >= n ? widths_.erase(it) : std::next(it);
  col_ = std::min(col_, n - 1);
  applyColumns();
}

int Grid::ColWidth(int col) {
  w();
  if (col < 0 || col >= store_.cols()) throw GridError(kGridBadCol, "Invalid Column value");
  const int twips = widths_.value(col, -1);
  return twips < 0 ? kDefaultColTwips : twips;
}

void Grid::setColWidth(int col, int twips) {
  w();
  if (col < 0 || col >= store_.cols()) throw GridError(kGridBadCol, "Invalid Column value");
  widths_[col] = twips < 0 ? -1 : twips;
  applyColumns();
}

void Grid::setAllowUserResizing(int mode) {
  w();
  resizing_ = mode == flexResizeColumns ? flexResizeColumns : flexResizeNone;
  applyColumns();
}

void Grid::setRow(int row) {
  w();
  if (row < 0 || row >= store_.rows()) throw GridError(kGridBadRow, "Invalid Row value");
  row_ = row;
}

void Grid::setCol(int col) {
  w();
  if (col < 0 || col >= store_.cols()) throw GridError(kGridBadCol, "Invalid Column value");
  col_ = col;
}

QString Grid::Text() { return TextMatrix(row_, col_); }
void Grid::setText(const QString& text) { setTextMatrix(row_, col_, text); }

QString Grid::TextMatrix(int row, int col) {
  w();
  const QString text = store_.text(row, col);  // checks the cell
  return col == 0 && row >= 1 && row <= numbered_ ? placeText(row) : text;
}

QString Grid::placeText(int row) { return QLatin1Char(' ') + QString::number(row); }

void Grid::setNumberedRows(int n) {
  flush();
  n = std::max(0, n);
  if (n == numbered_) return;
  numbered_ = n;
  model_->everything();
}

void Grid::setTextMatrix(int row, int col, const QString& text) {
  w();
  store_.setText(row, col, text);
  cellChanged(row, col);
}

int Grid::CellAlignment() {
  w();
  return store_.alignment(row_, col_);
}

void Grid::setCellAlignment(int code) {
  w();
  if (code < flexAlignLeftTop || code > flexAlignGeneral) throw std::invalid_argument("Invalid property value");
  store_.setAlignment(row_, col_, code);
  cellChanged(row_, col_);
}

void Grid::cellChanged(int row, int col) {
  if (model_) model_->cell(row, col);
}

void Grid::AddItem(const QString& item, int index) {
  w();
  const int rows = store_.rows();
  if (index == -1 || index == rows) {
    store_.insertRow(rows, QStringView(item));
    model_->appended();
    return;
  }
  if (index < 1 || index > rows) throw GridError(kGridBadRow, "Invalid Row value");
  flush();
  model_->inserting(index, index, [&] { store_.insertRow(index, QStringView(item)); });
}

void Grid::AddCells(std::span<const std::string_view> utf8Cells, std::span<const unsigned char> alignments) {
  w();
  store_.appendRow(utf8Cells, alignments);
  model_->appended();
}

void Grid::RemoveItem(int index) { RemoveItems(index, index); }

void Grid::RemoveItems(int first, int last) {
  flush();
  const int rows = store_.rows();
  if (first < 1 || last < first || last >= rows) throw GridError(kGridBadRow, "Invalid Row value");
  const bool all = last - first + 1 >= rows - 1;
  const int from = all ? first + 1 : first;  // the last data row cannot go
  if (from <= last) model_->removing(from, last, [&] { store_.removeRows(from, last - from + 1); });
  row_ = std::min(row_, store_.rows() - 1);
  if (all) throw GridError(kGridLastRow, "Cannot remove last non-fixed row");
}

void Grid::Clear() {
  flush();
  store_.clearTexts();
  model_->everything();
}

void Grid::setSort(int setting) {
  flush();
  if (setting < flexSortGenericAscending || setting > flexSortStringDescending)
    throw std::invalid_argument("Invalid property value");
  const int last = store_.rows() - 1;
  if (last < 2) return;
  model_->reordering([&] { store_.sortRows(1, last, col_, setting); });
}

int Grid::TopRow() {
  flush();
  return view()->verticalScrollBar()->value() + 1;
}

void Grid::setTopRow(int row) {
  flush();
  if (row < 1 || row >= store_.rows()) throw GridError(kGridBadRow, "Invalid Row value");
  QTableView* v = view();
  v->doItemsLayout();  // the scroll range follows the rows now, not at the next paint
  v->verticalScrollBar()->setValue(row - 1);
}

void Grid::Refresh() {
  flush();
  view()->viewport()->update();
  Control::Refresh();
}

}  // namespace platform::ui
