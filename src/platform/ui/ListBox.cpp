// The list-shaped controls' common part and the list box.
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "platform/fs/Fs.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ListOrder.h"

namespace platform::ui {

using detail::invalidValue;
using detail::listen;
using detail::sortedPosition;

// ---------------------------------------------------------------------------------------
// ListControl, ListBox

namespace detail {

// The rows of a list control: texts and item data side by side, never an item object per
// row (a catalogue load fills a list with tens of thousands of lines).
class ListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(texts_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= texts_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return texts_[index.row()];
    if (role == Qt::UserRole) return itemData(index.row());
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  const QStringList& texts() const { return texts_; }
  // Item data beside the texts: empty while every item's is 0.
  const QList<int>& allData() const { return data_; }
  QString text(int row) const { return texts_[row]; }
  int itemData(int row) const { return data_.isEmpty() ? 0 : data_[row]; }

  void replace(QStringList texts, QList<int> data) {
    beginResetModel();
    texts_ = std::move(texts);
    data_ = std::move(data);
    if (!data_.isEmpty()) data_.resize(texts_.size());
    findLongest();
    endResetModel();
  }
  void insert(int row, const QString& text) {
    beginInsertRows(QModelIndex(), row, row);
    texts_.insert(row, text);
    if (!data_.isEmpty()) data_.insert(row, 0);
    if (longest_ >= row) ++longest_;
    if (longest_ < 0 || text.size() > texts_[longest_].size()) longest_ = row;
    endInsertRows();
  }
  void remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    texts_.removeAt(row);
    if (!data_.isEmpty()) data_.removeAt(row);
    if (row == longest_) findLongest();
    else if (row < longest_) --longest_;
    endRemoveRows();
  }
  void setText(int row, const QString& text) {
    texts_[row] = text;
    if (row == longest_) findLongest();
    else if (text.size() > texts_[longest_].size()) longest_ = row;
    emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::EditRole});
  }
  // The row with the most characters (-1 when empty): the list's widest line, near enough.
  int longestRow() const { return longest_; }
  void setItemData(int row, int value) {
    if (data_.isEmpty()) {
      if (value == 0) return;
      data_.resize(texts_.size());
    }
    data_[row] = value;
  }

 private:
  void findLongest() {
    longest_ = -1;
    for (int r = 0; r < texts_.size(); ++r)
      if (longest_ < 0 || texts_[r].size() > texts_[longest_].size()) longest_ = r;
  }

  QStringList texts_;
  QList<int> data_;
  int longest_ = -1;
};

}  // namespace detail

QListView* ListControl::list() { return as<QListView>(); }
detail::ListModel* ListControl::model() { return static_cast<detail::ListModel*>(list()->model()); }
QModelIndex ListControl::indexOf(int row) { return list()->model()->index(row, 0); }

namespace {

// Every line of a list is as high as the first, and as wide as its longest: the view measures
// one line only (a catalogue list holds tens of thousands), and a line longer than the list is
// reached with the horizontal scroll bar instead of being cut.
class LongestLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* m = dynamic_cast<const detail::ListModel*>(index.model());
    const int longest = m ? m->longestRow() : -1;
    return QStyledItemDelegate::sizeHint(option, longest >= 0 ? m->index(longest, 0) : index);
  }
};

// A list view that, like a classic list box, selects the focused line on the first key that
// moves through the list while nothing is selected, even when the key cannot move (Home on
// the first line, any arrow in a one-line list).
class ClassicListView : public QListView {
 public:
  using QListView::QListView;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool nothingSelected = selectionMode() == SingleSelection && !selectionModel()->hasSelection();
    QListView::keyPressEvent(e);
    switch (e->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        break;
      default:
        return;
    }
    if (!nothingSelected || selectionModel()->hasSelection() || model()->rowCount() == 0) return;
    const QModelIndex at = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  }
};

}  // namespace

void ListControl::createList(Container& parent, int left, int top, int width, int height) {
  auto* lv = new ClassicListView(parent.containerWidget());
  lv->setModel(new detail::ListModel(lv));
  lv->setItemDelegate(new LongestLineDelegate(lv));
  lv->setSelectionMode(QAbstractItemView::SingleSelection);
  lv->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  lv->setUniformItemSizes(true);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  attach(parent, lv, left, top, width, height);
  installOn(lv->viewport());
  rowAtPress_ = -2;
  lastIndex_ = -1;
  quiet_ = false;
  pendingTop_ = -1;
  mode_ = MultiSelect::None;
  listen(this, lv->selectionModel(), &QItemSelectionModel::selectionChanged, [this] { indexMaybeChanged(); });
  listen(this, lv->selectionModel(), &QItemSelectionModel::currentRowChanged, [this] { indexMaybeChanged(); });
  QListView* self = lv;
  QObject::connect(lv, &QAbstractItemView::clicked, context(), [this, self](const QModelIndex& index) {
    if (widget() != self) return;
    // A click on the item that already was the current one changes nothing, but is a click.
    const int row = index.row();
    const int before = rowAtPress_;
    rowAtPress_ = -2;
    if (row == before && row == ListIndex()) fire(onClick);
  });
  listen(this, lv, &QAbstractItemView::doubleClicked, [this] { fire(onDblClick); });
}

bool ListControl::widgetEvent(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && widget() && watched == list()->viewport()) rowAtPress_ = ListIndex();
  if (e->type() == QEvent::Show && watched == widget() && pendingTop_ >= 0) {
    const int top = pendingTop_;
    pendingTop_ = -1;
    if (top < ListCount()) setTopIndex(top);
  }
  return false;
}

void ListControl::indexMaybeChanged() {
  if (quiet_) return;
  const int i = ListIndex();
  if (i == lastIndex_) return;
  lastIndex_ = i;
  fire(onClick);
}

int ListControl::ListCount() { return model()->rowCount(); }

QString ListControl::List(int index) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) return QString();
  return m->text(index);
}

int ListControl::ListIndex() {
  auto* lv = list();
  if (mode_ == MultiSelect::None) {
    const QModelIndexList sel = lv->selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
  }
  return lv->currentIndex().row();
}

void ListControl::setListIndex(int index) {
  auto* lv = list();
  if (index < -1 || index >= ListCount()) invalidValue();
  QItemSelectionModel* sm = lv->selectionModel();
  if (index == -1) {
    sm->clearSelection();
    sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else if (mode_ == MultiSelect::None) {
    sm->setCurrentIndex(indexOf(index), QItemSelectionModel::ClearAndSelect);
  } else {
    sm->setCurrentIndex(indexOf(index), QItemSelectionModel::NoUpdate);
  }
  indexMaybeChanged();
}

QString ListControl::Text() {
  const int i = ListIndex();
  return i < 0 ? QString() : List(i);
}

int ListControl::TopIndex() {
  auto* lv = list();
  if (ListCount() == 0) return 0;
  if (pendingTop_ >= 0) return pendingTop_;
  lv->doItemsLayout();
  return lv->verticalScrollBar()->value();
}

void ListControl::setTopIndex(int index) {
  auto* lv = list();
  const int count = ListCount();
  if (index < 0 || index >= std::max(1, count)) invalidValue();
  if (count == 0) return;
  if (!lv->isVisible()) {  // scrolling needs the list's real size: do it when it shows
    pendingTop_ = index;
    return;
  }
  lv->doItemsLayout();
  lv->scrollTo(indexOf(index), QAbstractItemView::PositionAtTop);
  lv->verticalScrollBar()->setValue(index);
}

bool ListControl::Selected(int index) {
  if (index < 0 || index >= ListCount()) invalidValue();
  return list()->selectionModel()->isSelected(indexOf(index));
}

void ListControl::setSelected(int index, bool on) {
  if (index < 0 || index >= ListCount()) invalidValue();
  if (mode_ == MultiSelect::None) {
    if (on) setListIndex(index);
    else if (ListIndex() == index) setListIndex(-1);
    return;
  }
  list()->selectionModel()->select(indexOf(index), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int ListControl::SelCount() { return static_cast<int>(list()->selectionModel()->selectedIndexes().size()); }

void ListControl::setMultiSelect(MultiSelect mode) {
  auto* lv = list();
  mode_ = mode;
  lv->setSelectionMode(mode == MultiSelect::Simple     ? QAbstractItemView::MultiSelection
                       : mode == MultiSelect::Extended ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
  lastIndex_ = ListIndex();
}

void ListControl::Clear() {
  auto* m = model();
  pendingTop_ = -1;
  quiet_ = true;
  m->replace({}, {});
  quiet_ = false;
  lastIndex_ = -1;
}

void ListControl::replaceItems(const QStringList& items) { replaceItems(items, {}, -1); }

void ListControl::replaceItems(QStringList texts, QList<int> data, int current) {
  auto* lv = list();
  quiet_ = true;
  model()->replace(std::move(texts), std::move(data));
  QItemSelectionModel* sm = lv->selectionModel();
  if (current >= 0 && current < ListCount()) {
    sm->setCurrentIndex(indexOf(current), QItemSelectionModel::ClearAndSelect);
  } else {
    sm->clearSelection();
    sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  quiet_ = false;
  lastIndex_ = ListIndex();
}

void ListControl::insertItem(int index, const QString& text) {
  quiet_ = true;
  model()->insert(index, text);
  quiet_ = false;
  lastIndex_ = ListIndex();
}

void ListControl::removeItem(int index) {
  if (index < 0 || index >= ListCount()) invalidValue();
  quiet_ = true;
  model()->remove(index);
  quiet_ = false;
  lastIndex_ = ListIndex();
}

int ListControl::backRole() const { return QPalette::Base; }
int ListControl::foreRole() const { return QPalette::Text; }

void ListBox::create(Container& parent, int left, int top, int width, int height, std::source_location at) {
  createdAt(at);
  createList(parent, left, top, width, height);
  sorted_ = false;
  newIndex_ = -1;
}

void ListBox::setSorted(bool sorted) {
  w();
  sorted_ = sorted;
}

void ListBox::AddItem(const QString& item, int index) {
  auto* m = model();
  const int count = m->rowCount();
  if (index > count || index < -1) invalidValue();
  if (index == -1) index = sorted_ ? sortedPosition(count, item, [m](int i) { return m->text(i); }) : count;
  insertItem(index, item);
  newIndex_ = index;
}

void ListBox::AddItems(const QStringList& items, const QList<int>& itemData) {
  auto* m = model();
  if (!itemData.isEmpty() && itemData.size() != items.size()) invalidValue();
  const qsizetype before = m->rowCount();
  QStringList texts = m->texts();
  texts += items;
  // Item data only where some item has any.
  QList<int> data;
  if (!m->allData().isEmpty() || !itemData.isEmpty()) {
    data = m->allData();
    data.resize(before);
    if (itemData.isEmpty()) data.resize(texts.size());
    else data += itemData;
  }
  const int current = ListIndex();
  if (!sorted_) {
    replaceItems(std::move(texts), std::move(data), current);
    newIndex_ = -1;
    return;
  }
  // Stable: equal texts keep the order they came in, as AddItem puts an item after its equals.
  const std::vector<qsizetype> order = putInOrderIgnoringCase(texts, data);
  int newCurrent = -1;
  for (size_t i = 0; current >= 0 && i < order.size(); ++i)
    if (order[i] == current) newCurrent = int(i);
  replaceItems(std::move(texts), std::move(data), newCurrent);
  newIndex_ = -1;
}

std::vector<qsizetype> putInOrderIgnoringCase(QStringList& texts, QList<int>& data) {
  const std::vector<qsizetype> order = platform::fs::orderIgnoringCase(texts);
  QStringList orderedTexts;
  QList<int> orderedData;
  orderedTexts.reserve(texts.size());
  orderedData.reserve(data.size());
  for (const qsizetype at : order) {
    orderedTexts.append(std::move(texts[at]));
    if (at < data.size()) orderedData.append(data[at]);
  }
  texts = std::move(orderedTexts);
  data = std::move(orderedData);
  return order;
}

void ListBox::setItemsInOrder(QStringList items, QList<int> itemData) {
  if (!itemData.isEmpty() && itemData.size() != items.size()) invalidValue();
  replaceItems(std::move(items), std::move(itemData), -1);
  newIndex_ = -1;
}

void ListBox::RemoveItem(int index) { removeItem(index); }

void ListBox::setList(int index, const QString& text) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) invalidValue();
  m->setText(index, text);
}

int ListBox::ItemData(int index) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) invalidValue();
  return m->itemData(index);
}

void ListBox::setItemData(int index, int value) {
  auto* m = model();
  if (index < 0 || index >= m->rowCount()) invalidValue();
  m->setItemData(index, value);
}

void ListBox::setText(const QString& text) {
  auto* m = model();
  const QStringList& texts = m->texts();
  int found = -1;
  for (int i = 0; i < texts.size() && found < 0; ++i)
    if (texts[i] == text) found = i;
  for (int i = 0; i < texts.size() && found < 0; ++i)
    if (texts[i].compare(text, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) return;
  if (found == ListIndex()) fire(onClick);  // selecting by text runs the click even when already selected
  else setListIndex(found);
}

}  // namespace platform::ui
