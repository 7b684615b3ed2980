// The entry screens' record write, with another window at work on the same record: the
// importers create records and replace audio and lengths while a screen stands open with
// the record it read, or with a new id it found free.
#include "MDIMainMenu/catalogue/EntryScreen.h"

#include "platform/fs/Fs.h"
#include "records/RecordChange.h"
#include "records/TextRecord.h"

namespace catalogue {

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;

void EntryScreen::readShownRecord(const QString& fileId, records::CatalogueRecord& record) {
  shown_ = {};
  // One read: what is shown is exactly what the later write compares against.
  const records::LoadedRecord loaded = records::loadRecord(records::catalogueRecordPath(fileId), fileId);
  records::TextReader(*loaded.bytes).read(k_.fieldsRead, record.fields);
  shown_ = loaded;
}

QString EntryScreen::nextFreeTypedId(const QString& typed) const {
  qsizetype digits = 0;
  while (digits < typed.size() && typed[typed.size() - 1 - digits].isDigit()) ++digits;
  const QString stem = typed.left(typed.size() - digits);
  qlonglong n = digits > 0 ? typed.right(digits).toLongLong() : 0;
  // Bounded: a look-up each, on the window thread.
  for (int tries = 0; tries < 2000; ++tries) {
    const QString candidate = stem + QStringLiteral("%1").arg(++n, static_cast<int>(digits), 10, QLatin1Char('0'));
    if (candidate.size() > 5) return {};
    try {
      if (!fs::fileExists(records::catalogueRecordPath(k_.prefix + candidate))) return candidate;
    } catch (const FileError&) {
      return {};
    }
  }
  return {};
}

bool EntryScreen::takeNextFreeId(QStringList& values) {
  const QString taken = values[1];
  const QString next = nextFreeTypedId(Text2.Text());
  const QString made = taken + QStringLiteral(" was created in another window after you entered it here.\n");
  int answer = platform::vbNo;
  if (next.isEmpty()) {
    dialogs().MsgBox(made + QStringLiteral("Please enter a different I.D."), platform::vbOKOnly + platform::vbExclamation,
                     QStringLiteral("File Already Exists"));
  } else {
    answer = dialogs().MsgBox(made + QStringLiteral("Do you want to save this item as ") + k_.prefix + next +
                                  QStringLiteral(" instead?\n[Click 'NO' to enter a different I.D.]"),
                              platform::vbYesNo + platform::vbQuestion, QStringLiteral("File Already Exists"));
  }
  if (answer == platform::vbYes) {
    setIdText(next);
    freeIdTyped_ = next;
    values[1] = k_.prefix + next;
    return true;
  }
  // Back to the id box, with everything typed still there.
  Text2.setEnabled(true);
  Drive1.setEnabled(true);
  for (ui::TextBox* b : dataBoxes()) b->setEnabled(true);
  Text1.setText(taken + QStringLiteral(" already exists.  Enter a different I.D."));
  Text2.SetFocus();
  return false;
}

bool EntryScreen::writeRecordChecked(QStringList& values) {
  const auto form = records::RecordForm::EntryScreen;
  if (NewDataFile != 0) {
    // The id was free when looked up; it is taken only where it still is.
    while (!records::createCatalogueRecord(records::CatalogueRecord{values}, form)) {
      if (!takeNextFreeId(values)) return false;
    }
    return true;
  }
  if (!shown_.bytes || shown_.id.compare(values[1], Qt::CaseInsensitive) != 0) {
    records::writeCatalogueRecord(records::CatalogueRecord{values}, form);
    return true;
  }

  const QString path = records::catalogueRecordPath(values[1]);
  // Replaces the record only while it holds `expected`; `seen` gets what it holds otherwise.
  auto replaceIf = [&](const std::optional<QByteArray>& expected, const QStringList& v,
                       std::optional<QByteArray>& seen) {
    const QByteArray bytes = records::TextWriter().values(records::catalogueValues(records::CatalogueRecord{v}, form)).bytes();
    return records::replaceRecordIf(path, expected, bytes, seen);
  };

  std::optional<QByteArray> current;
  if (records::audioAsLoaded(shown_)) {
    if (replaceIf(shown_.bytes, values, current)) return true;
  } else {
    // The audio was replaced: the record's length is the other window's to write.
    try {
      current = fs::readAll(path);
    } catch (const FileError& e) {
      if (e.number() != fs::FileNotFound) throw;
    }
  }

  for (;;) {
    const QString id = values[1];
    QString text;
    if (current) {
      records::CatalogueRecord now;
      records::TextReader(*current).read(1, now.fields);
      text = id + QStringLiteral(" was changed in another window after it was loaded here.\n");
      const QString caption = Command9.Caption();
      if (caption == QLatin1String("&Save"))
        text += QStringLiteral("Do you want to save your changes into it?  Its length stays ") + now.LengthSeconds() +
                QStringLiteral(".\n");
      else if (caption == QLatin1String("I&mport Now"))
        text += QStringLiteral("Do you want to import into it, keeping your changes?\n");
      else
        text += QStringLiteral("Do you want to record it again, keeping your changes?\n");
      text += QStringLiteral("[Click 'NO' to leave it as it is now and start over]");
    } else {
      text = id + QStringLiteral(" was erased in another window after it was loaded here.\n"
                                 "Do you want to write it again with this data?\n"
                                 "[Click 'NO' to start over]");
    }
    const int answer =
        dialogs().MsgBox(text, platform::vbYesNo + platform::vbQuestion, id + QStringLiteral(".dat Was Changed"));
    if (answer != platform::vbYes) {
      Command8_Click();
      return false;
    }

    // The other window's length, and its value of every field the operator left as loaded.
    QStringList merged = values;
    if (current) {
      const int n = static_cast<int>(values.size());
      merged = records::mergeChanges(values, records::recordFields(*shown_.bytes, n), records::recordFields(*current, n));
    }
    std::optional<QByteArray> seen;
    if (replaceIf(current, merged, seen)) {
      values = merged;
      return true;
    }
    current = seen;  // changed again while the question stood
  }
}

}  // namespace catalogue
