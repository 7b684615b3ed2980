// The drive, directory and file lists, over platform/fs.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <stdexcept>

#include "platform/fs/Fs.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/ControlSupport.h"

namespace platform::ui {

namespace fs = platform::fs;
using detail::invalidValue;
using detail::listen;

namespace {

// "c: [music]" or "c:" for a drive list entry.
QString driveEntry(QChar letter) {
  const QString label = fs::driveLabel(letter);
  QString text = QString(letter.toLower()) + ':';
  if (!label.isEmpty()) text += " [" + label + ']';
  return text;
}

// "d", "D:", "d: [label]" -> 'D'; anything else -> null.
QChar driveOfEntry(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z])(:(\\s*\\[.*\\])?)?\\s*$"));
  const auto m = re.match(s);
  return m.hasMatch() ? m.captured(1).at(0).toUpper() : QChar();
}

QString childPath(const QString& folder, const QString& name) {
  return folder.endsWith('\\') ? folder + name : folder + '\\' + name;
}

// The full Windows form of a folder named by a program or a drive list entry;
// throws 68 for a missing drive and 76 for a missing folder.
QString folderPath(const QString& path) {
  if (const QChar d = driveOfEntry(path); !d.isNull()) {
    if (!fs::driveExists(d)) throw fs::FileError(fs::DeviceUnavailable, "Device unavailable");
    return fs::CurDir(d);
  }
  QString full = fs::fullPath(path.trimmed());
  while (full.size() > 3 && full.endsWith('\\')) full.chop(1);
  if (full.size() == 2 && full.at(1) == ':') full += '\\';
  if (full.size() < 3 || full.at(1) != ':') throw fs::FileError(fs::PathNotFound, "Path not found");
  if (!fs::driveExists(full.at(0))) throw fs::FileError(fs::DeviceUnavailable, "Device unavailable");
  if (!fs::dirExists(full)) throw fs::FileError(fs::PathNotFound, "Path not found");
  // The folders' own names, as the list shows them ("c:\zdtemplt" is C:\ZDTEMPLT).
  QString real = full.left(3);
  for (const QString& part : full.mid(3).split('\\', Qt::SkipEmptyParts)) {
    QString name = part;
    try {
      const QStringList subs = fs::listDirs(real);
      if (!subs.contains(part)) {
        for (const QString& s : subs)
          if (s.compare(part, Qt::CaseInsensitive) == 0) {
            name = s;
            break;
          }
      }
    } catch (const fs::FileError&) {
    }
    real = childPath(real, name);
  }
  return real;
}

QStringList subFolderNames(const QString& folder) {
  try {
    return fs::listDirs(folder);
  } catch (const fs::FileError&) {
    return {};  // a folder that went away since: no sub-folders to show
  }
}

// Starts `load` for a list control: `list` runs on a reader (a FileError lists nothing), and
// its names go to `show` on the window thread once the reader is done, unless the window
// was unloaded meanwhile (and perhaps loaded again: the control's widget is another one). The names wait for
// the reader's end, so that they and what `show` sets up come in one dispatch: no click
// reaches a list that is filled but not yet set up.
void startListing(std::unique_ptr<BackgroundLoad<QStringList>>& load, Control& control,
                  std::function<QStringList()> list, std::function<void(QStringList&)> show) {
  if (!load) load = std::make_unique<BackgroundLoad<QStringList>>();
  auto names = std::make_shared<QStringList>();
  const QPointer<QWidget> listedIn = control.widget();
  load->start({.read =
                   [list = std::move(list)](LoadOutput<QStringList>& out) {
                     QStringList found;
                     try {
                       found = list();
                     } catch (const fs::FileError&) {
                       found.clear();
                     }
                     out.add(std::move(found), 0);
                   },
               .take = [names](QStringList& found) { *names = std::move(found); },
               .done =
                   [&control, names, listedIn, show = std::move(show)] {
                     if (!control.parentForm().isLoaded() || !listedIn || listedIn != control.widget()) return;
                     show(*names);
                   }});
}

}  // namespace

// ---------------------------------------------------------------------------------------
// DriveListBox

void DriveListBox::create(Container& parent, int left, int top, int width, int height) {
  auto* c = new QComboBox(parent.containerWidget());
  c->setEditable(false);
  attach(parent, c, left, top, width, height);
  current_ = fs::currentDrive();
  quiet_ = false;
  fill();
  listen(this, c, &QComboBox::currentIndexChanged, [this, c] {
    if (quiet_) return;
    const QChar d = c->currentData().toChar();
    if (d.isNull() || d == current_) return;
    current_ = d;
    fire(onChange);
  });
}

QWidget* DriveListBox::keyWidget() { return widget(); }

void DriveListBox::fill() {
  auto* c = static_cast<QComboBox*>(widget());
  quiet_ = true;
  c->clear();
  int currentRow = -1;
  for (QChar d : fs::drives()) {
    if (d == current_) currentRow = c->count();
    c->addItem(driveEntry(d), d);
  }
  if (currentRow < 0 && c->count() > 0) {
    currentRow = 0;
    current_ = c->itemData(0).toChar();
  }
  c->setCurrentIndex(currentRow);
  quiet_ = false;
}

QString DriveListBox::Drive() { return as<QComboBox>()->currentText(); }

void DriveListBox::setDrive(const QString& drive) {
  auto* c = as<QComboBox>();
  const QString s = drive.trimmed();
  const QChar d = s.isEmpty() || !s.at(0).isLetter() ? QChar() : s.at(0).toUpper();
  if (d.isNull() || !fs::driveExists(d)) throw fs::FileError(fs::DeviceUnavailable, "Device unavailable");
  int row = c->findData(d);
  if (row < 0) {  // a drive that appeared since the list was read
    fill();
    row = c->findData(d);
  }
  if (row < 0) throw fs::FileError(fs::DeviceUnavailable, "Device unavailable");
  c->setItemText(row, driveEntry(d));
  c->setCurrentIndex(row);  // runs onChange when the drive changed
}

int DriveListBox::ListCount() { return as<QComboBox>()->count(); }

QString DriveListBox::List(int index) {
  auto* c = as<QComboBox>();
  return index >= 0 && index < c->count() ? c->itemText(index) : QString();
}

int DriveListBox::ListIndex() { return as<QComboBox>()->currentIndex(); }

void DriveListBox::setListIndex(int index) {
  auto* c = as<QComboBox>();
  if (index < 0 || index >= c->count()) invalidValue();
  c->setCurrentIndex(index);
}

void DriveListBox::Refresh() {
  w();
  fill();
}

// ---------------------------------------------------------------------------------------
// DirListBox

// Out of line: the members hold a type the header only names.
DirListBox::DirListBox(Form* form) : Control(form) {}
DirListBox::~DirListBox() = default;

void DirListBox::create(Container& parent, int left, int top, int width, int height, FirstList first) {
  if (listing_) listing_->cancel();
  auto* lw = new QListWidget(parent.containerWidget());
  lw->setSelectionMode(QAbstractItemView::SingleSelection);
  attach(parent, lw, left, top, width, height);
  lastIndex_ = -1;
  quiet_ = false;
  levels_ = 0;
  ancestors_.clear();
  subs_.clear();
  try {
    path_ = fs::CurDir();
  } catch (const fs::FileError&) {
    path_ = QStringLiteral("C:\\");
  }
  if (first == FirstList::Now) fill();
  listen(this, lw, &QListWidget::currentRowChanged, [this, lw] {
    if (quiet_) return;
    const int i = lw->currentRow() - levels_;
    if (i == lastIndex_) return;
    lastIndex_ = i;
    fire(onClick);
  });
  QObject::connect(lw, &QListWidget::itemDoubleClicked, context(), [this, lw](QListWidgetItem* item) {
    if (widget() != lw) return;
    const QString target = item->data(Qt::UserRole).toString();
    runHandler([this, target] {
      try {
        setPath(target);
      } catch (const fs::FileError&) {
        fill();  // the folder went away: show what is there now
      }
    });
  });
}

int DirListBox::backRole() const { return QPalette::Base; }
int DirListBox::foreRole() const { return QPalette::Text; }

void DirListBox::fill() {
  if (beside_) {
    RefreshBeside();
    return;
  }
  if (listing_) listing_->cancel();
  show(subFolderNames(path_));
}

void DirListBox::show(const QStringList& names) {
  auto* lw = static_cast<QListWidget*>(widget());
  ancestors_.clear();
  subs_.clear();
  // Root first: "C:\", then each folder down to Path.
  const QString root = path_.left(3);
  ancestors_ << root;
  const QStringList parts = path_.mid(3).split('\\', Qt::SkipEmptyParts);
  QString acc = root;
  for (const QString& p : parts) {
    acc = childPath(acc, p);
    ancestors_ << acc;
  }
  for (const QString& name : names) subs_ << childPath(path_, name);
  levels_ = static_cast<int>(ancestors_.size());
  QStyle* st = lw->style();
  const QIcon open = st->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = st->standardIcon(QStyle::SP_DirClosedIcon);
  quiet_ = true;
  lw->clear();
  for (int i = 0; i < ancestors_.size(); ++i) {
    const QString name = i == 0 ? ancestors_[0].toLower() : parts[i - 1];
    auto* item = new QListWidgetItem(open, QString(i * 2, ' ') + name);
    item->setData(Qt::UserRole, ancestors_[i]);
    lw->addItem(item);
  }
  for (const QString& s : subs_) {
    auto* item = new QListWidgetItem(closed, QString(levels_ * 2, ' ') + s.mid(s.lastIndexOf('\\') + 1));
    item->setData(Qt::UserRole, s);
    lw->addItem(item);
  }
  lw->setCurrentRow(levels_ - 1);
  quiet_ = false;
  lastIndex_ = -1;
}

QString DirListBox::Path() {
  w();
  return path_;
}

void DirListBox::setPath(const QString& path) {
  w();
  const QString full = folderPath(path);
  const bool changed = full.compare(path_, Qt::CaseInsensitive) != 0;
  path_ = full;
  fill();
  if (changed) fire(onChange);
}

int DirListBox::ListCount() {
  w();
  return static_cast<int>(subs_.size());
}

QString DirListBox::List(int index) {
  w();
  if (index >= 0) return index < subs_.size() ? subs_[index] : QString();
  const int row = levels_ + index;
  return row >= 0 ? ancestors_[row] : QString();
}

int DirListBox::ListIndex() { return as<QListWidget>()->currentRow() - levels_; }

void DirListBox::setListIndex(int index) {
  auto* lw = as<QListWidget>();
  const int row = index + levels_;
  if (row < 0 || row >= lw->count()) invalidValue();
  lw->setCurrentRow(row);
}

void DirListBox::Refresh() {
  w();
  fill();
}

void DirListBox::RefreshBeside(std::function<void()> arrived) {
  w();
  // The rows of the folder shown stay until the new ones are there (a click on one of them
  // meanwhile picks it); another folder shows the folders down to it at once.
  if (ancestors_.isEmpty() || ancestors_.last() != path_) show({});
  startListing(listing_, *this, [path = path_] { return fs::listDirs(path); },
               [this, arrived = std::move(arrived)](QStringList& names) {
                 // The folder the operator picked meanwhile stays picked when it is still listed.
                 auto* lw = static_cast<QListWidget*>(widget());
                 const int pickedRow = lw->currentRow();
                 const QString picked = pickedRow >= 0 ? lw->item(pickedRow)->data(Qt::UserRole).toString() : QString();
                 show(names);
                 for (int row = 0; !picked.isEmpty() && picked != path_ && row < lw->count(); ++row)
                   if (lw->item(row)->data(Qt::UserRole).toString() == picked) {
                     quiet_ = true;
                     lw->setCurrentRow(row);
                     quiet_ = false;
                     lastIndex_ = row - levels_;
                     break;
                   }
                 if (arrived) arrived();
               });
}

bool DirListBox::Listing() const { return listing_ && listing_->running(); }

// ---------------------------------------------------------------------------------------
// FileListBox

FileListBox::FileListBox(Form* form) : ListControl(form) {}
FileListBox::~FileListBox() = default;

void FileListBox::create(Container& parent, int left, int top, int width, int height, FirstList first) {
  dropListing();
  createList(parent, left, top, width, height);
  pattern_ = QStringLiteral("*.*");
  try {
    path_ = fs::CurDir();
    if (first == FirstList::Now) Refresh();
  } catch (const fs::FileError&) {
    replaceItems({});
  }
}

QString FileListBox::Path() {
  w();
  return path_;
}

void FileListBox::setPath(const QString& path) {
  w();
  const QString full = folderPath(path);
  path_ = full;
  Refresh();
}

void FileListBox::setPattern(const QString& pattern) {
  w();
  pattern_ = pattern;
  try {
    Refresh();
  } catch (const fs::FileError&) {
    replaceItems({});  // the folder went away: an empty list, as the classic list shows
  }
}

void FileListBox::Refresh() {
  w();
  dropListing();
  if (path_.isEmpty()) {
    replaceItems({});
    return;
  }
  showNames(fs::listFiles(path_, pattern_));
}

void FileListBox::showNames(QStringList names) {
  if (keep_) names.removeIf([this](const QString& n) { return !keep_(n); });
  replaceItems(names);
}

void FileListBox::setFolder(const QString& path, const QString& pattern) {
  w();
  const QString full = folderPath(path);
  path_ = full;
  pattern_ = pattern;
  Refresh();
}

void FileListBox::listBeside(const QString& path, const QString& pattern, std::function<void()> arrived) {
  w();
  const QString full = folderPath(path);
  dropListing();
  path_ = full;
  pattern_ = pattern;
  replaceItems({});
  startListing(listing_, *this, [full, pattern] { return fs::listFiles(full, pattern); },
               [this, arrived = std::move(arrived)](QStringList& names) {
                 showNames(std::move(names));
                 if (arrived) arrived();
               });
}

bool FileListBox::Listing() const { return listing_ && listing_->running(); }

void FileListBox::dropListing() {
  if (listing_) listing_->cancel();
}

QString FileListBox::FileName() { return Text(); }

void FileListBox::setFileName(const QString& name) {
  w();
  QString n = name.trimmed();
  const int slash = n.lastIndexOf('\\');
  if (slash >= 0 || (n.size() >= 2 && n.at(1) == ':')) {
    const QString folder = slash >= 0 ? n.left(slash + 1) : n.left(2);
    setPath(folder);
    n = n.mid(slash >= 0 ? slash + 1 : 2);
  }
  if (n.contains('*') || n.contains('?')) {
    setPattern(n);
    return;
  }
  for (int i = 0; i < ListCount(); ++i)
    if (List(i).compare(n, Qt::CaseInsensitive) == 0) {
      setListIndex(i);
      return;
    }
}

}  // namespace platform::ui
