#include "MDIMainMenu/cattools/ArtistTitle.h"

#include <memory>

#include "platform/fs/Fs.h"
#include "platform/ui/QuoteGuard.h"
#include "records/Catalogue.h"
#include "records/Paths.h"
#include "records/RecordChange.h"
#include "records/TextRecord.h"

using platform::dialogs;
using platform::fs::FileError;
namespace fs = platform::fs;
namespace paths = records::paths;
using records::MusicField::Artist;
using records::MusicField::AudioDrive;
using records::MusicField::FromYear;
using records::MusicField::LengthSeconds;
using records::MusicField::RecordId;
using records::MusicField::Rotation;
using records::MusicField::StartDate;
using records::MusicField::Title;

namespace {

constexpr int kFields = 8;

const QString kHelp = QStringLiteral(
    "Select the position at which to start by clicking the appropriate item.  Items are listed in the order they "
    "appear on the hard drive (not alphabetical).  Edit the item selected.  The only editable fields are artist, "
    "title, rotation, and from year.  When the item has been edited, press 'save item'.  That particular item will "
    "be saved and the next item in the list will then appear - ready for editing.  Again, when you have edited that "
    "item press 'Save Item' to save and load the next entry. If you do not press 'Save Item' before moving another "
    "item, any changes made will be lost.  Use Quit to end the editing session at anytime.  NEVER use double quotes "
    "in the data fields as this will damage the data file.  Use this utility at your own risk.");

const QString kHint = QStringLiteral("Select the number at which to begin editing.   Then click.");

QString recordPath(const QString& fileName) { return paths::DataDir() + QStringLiteral("\\") + fileName; }

// The first eight fields of a record file, read from empty fields: a short file never
// keeps another record's values.
QStringList readFields(fs::FolderReader& data, const QString& fileName) {
  records::CatalogueRecord record;
  for (int i = 0; i < kFields; ++i) record.fields.append(QString());
  records::readCatalogueFile(data, fileName, kFields, record);
  return record.fields.mid(0, kFields);
}

// The record id a list file stands for: its name without ".DAT".
QString recordIdOf(const QString& fileName) {
  return fileName.endsWith(QStringLiteral(".DAT"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
}

// Whether `now` is `was` with only its length (field 1) rewritten.
bool lengthOnlyChanged(const QByteArray& was, const QByteArray& now) {
  // Every line the file may hold, the recorder's two extra ones included.
  constexpr int kAllLines = 11;
  QStringList a = records::recordFields(was, kAllLines), b = records::recordFields(now, kAllLines);
  a[LengthSeconds - 1].clear();
  b[LengthSeconds - 1].clear();
  return a == b;
}

}  // namespace

ArtistTitle::ArtistTitle() : ui::Form(ui::FormKind::MdiChild) {}

void ArtistTitle::build() {
  setCaption(QStringLiteral("Data File Editor"));
  // Created in the tab order: list, artist, title, from year, rotation, the buttons.
  Label1.create(*this, QStringLiteral("Select Start Item:"), 240, 120, 2400, 255);
  List1.create(*this, 240, 400, 2900, 3300);
  List1.setFontName(QStringLiteral("Terminal"));

  auto row = [this](ui::Label& label, const QString& caption, ui::TextBox& box, int top, int width) {
    label.create(*this, caption, 3400, top + 30, 1300, 255);
    box.create(*this, 4750, top, width, 300);
  };
  row(Label3, QStringLiteral("Artist:"), artisttext, 400, 3000);
  artisttext.setMaxLength(20);
  row(Label4, QStringLiteral("Title:"), titletext, 780, 3000);
  titletext.setMaxLength(20);
  row(Label6, QStringLiteral("From Year:"), fromyeartext, 1160, 700);
  fromyeartext.setMaxLength(4);
  row(Label5, QStringLiteral("Rotation:"), RotationText, 1540, 400);
  RotationText.setMaxLength(1);
  for (ui::TextBox* b : {&artisttext, &titletext, &fromyeartext, &RotationText}) ui::guardQuotes(*b);

  row(Label7, QStringLiteral("Start Date: *"), startdatetext, 1920, 1100);
  row(Label8, QStringLiteral("Length: *"), lengthtext, 2300, 1100);
  row(Label9, QStringLiteral("I.D.: *"), idtext, 2680, 1100);
  row(Label10, QStringLiteral("Drive: *"), drivetext, 3060, 400);
  for (ui::TextBox* b : {&startdatetext, &lengthtext, &idtext, &drivetext}) {
    b->setLocked(true);
    b->setTabStop(false);
  }

  Command1.create(*this, QStringLiteral("&Save Item"), 3400, 3500, 1300, 375);
  Command1.setEnabled(false);
  Command2.create(*this, QStringLiteral("&Quit"), 4800, 3500, 1300, 375);
  Command3.create(*this, QStringLiteral("&Help"), 6200, 3500, 1300, 375);

  Label2.create(*this, QStringLiteral("Number of Music Files Present ="), 240, 3850, 3300, 255);
  Text1.create(*this, 3550, 3820, 700, 300);
  Text1.setLocked(true);
  Text1.setTabStop(false);
  Text2.create(*this, 240, 4200, 7300, 300);
  Text2.setLocked(true);
  Text2.setTabStop(false);
  Text2.setText(kHint);
  Label11.create(*this, QStringLiteral("* = Read Only"), 5300, 4600, 2000, 255);
  Label12.create(*this, QStringLiteral("DO NOT use double quotes (\") in data fields"), 240, 4600, 4900, 255);
  setSize(7900, 5300);

  List1.onDblClick = [this] { List1_DblClick(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void ArtistTitle::Form_Load() {
  N = 0;
  Lines.clear();
  CurrentLine = 0;
  Reselect = false;
  BoundFile.clear();
}

void ArtistTitle::Form_Activate() { Rebuild(); }

void ArtistTitle::Form_Unload(int& /*Cancel*/) {
  load_.cancel();
  read_.clear();
  readTexts_.clear();
}

void ArtistTitle::Rebuild() {
  List1.Clear();
  // The last list's lines are let go by the reader: tens of thousands of records take the
  // window thread tens of milliseconds to free.
  auto last = std::make_shared<QList<Line>>(std::move(Lines));
  Lines.clear();
  try {
    fs::ChDrive(QStringLiteral("C"));
    fs::ChDir(QStringLiteral("c:\\zddata"));
  } catch (const FileError&) {
    // No catalogue folder: the listing finds no music to edit.
  }
  // The boxes stay; what they were loaded from is saved once the list stands again.
  Command1.setEnabled(false);
  read_.clear();
  readTexts_.clear();
  const auto listNames = [] {
    QStringList names = fs::listFiles(paths::DataDir(), QStringLiteral("M*.DAT"));
    // First, third, fourth ... last, then second.
    if (names.size() > 2) names.move(1, names.size() - 1);
    return names;
  };
  const auto readLine = [](fs::FolderReader& data, const QString& name) -> std::optional<Line> {
    // Errors while reading the records are passed over: the line shows empty fields.
    try {
      return Line{name, readFields(data, name)};
    } catch (const FileError&) {
      return Line{name, QStringList(kFields, QString())};
    }
  };
  load_.start({.read =
                   [last, read = ui::readFolder<Line>(paths::DataDir(), listNames, readLine)](
                       ui::LoadOutput<Line>& out) mutable {
                     last.reset();
                     read(out);
                   },
               .take =
                   [this](Line& line) {
                     readTexts_.append(QString::number(read_.size() + 1) + QStringLiteral("  ") + line.fileName);
                     read_.append(std::move(line));
                   },
               .progress = [this](int done, int total) { Text2.setText(ui::loadingText(done, total)); },
               .done = [this] { rebuilt(); }});
}

void ArtistTitle::rebuilt() {
  Text2.setText(kHint);
  N = records::countOfListed(read_.size()) + 1;
  if (N < 2) {
    read_.clear();
    readTexts_.clear();
    dialogs().MsgBox(QStringLiteral("You must record at least two song files before\n"
                                    "using this module. Please make at least two\n"
                                    "music recordings and then try again..."),
                     platform::vbOKOnly + platform::vbCritical, QStringLiteral("Not Enough Music!"));
    unload();
    return;
  }
  N = static_cast<int>(read_.size());
  Lines = std::move(read_);
  read_.clear();
  List1.AddItems(readTexts_);
  readTexts_.clear();
  Text1.setText(QString::number(N));
  Command1.setEnabled(!BoundFile.isEmpty());

  if (Reselect) {
    // Records removed meanwhile: the last line stands for the current one.
    if (CurrentLine > N) CurrentLine = N;
    if (CurrentLine >= 1) {
      List1.setListIndex(CurrentLine - 1);
      loadLine(CurrentLine);
    }
    Reselect = false;
  }
}

void ArtistTitle::loadLine(int line) {
  CurrentLine = line;
  const Line& l = Lines[line - 1];
  BoundFile = l.fileName;
  loadBoundFile(l.fields);
}

void ArtistTitle::loadBoundFile(const QStringList& listed) {
  QStringList fields = listed;
  Loaded = {};
  try {
    // Read again: the boxes show the record as it is now, and the save compares with exactly that.
    Loaded = records::loadRecord(recordPath(BoundFile), recordIdOf(BoundFile));
    fields = records::recordFields(*Loaded.bytes, kFields);
  } catch (const FileError&) {
    // Gone or unreadable since the list was read: the list's values are shown, and the save
    // finds out what the file holds by then.
    Loaded.id = recordIdOf(BoundFile);
  }
  LoadedFields = fields;
  artisttext.setText(fields[Artist - 1]);
  titletext.setText(fields[Title - 1]);
  RotationText.setText(fields[Rotation - 1]);
  fromyeartext.setText(fields[FromYear - 1]);
  startdatetext.setText(fields[StartDate - 1]);
  lengthtext.setText(fields[LengthSeconds - 1]);
  idtext.setText(fields[RecordId - 1]);
  drivetext.setText(fields[AudioDrive - 1]);
  Command1.setEnabled(true);
}

void ArtistTitle::List1_DblClick() {
  const int index = List1.ListIndex();
  if (index < 0 || index >= Lines.size()) return;
  loadLine(index + 1);
}

void ArtistTitle::Command1_Click() {
  // Nothing loaded yet, or the list is being read (the save moves on along it).
  if (BoundFile.isEmpty() || Loading()) return;
  const QString path = recordPath(BoundFile);
  QStringList values = LoadedFields;
  values[Artist - 1] = artisttext.Text();
  values[Title - 1] = titletext.Text();
  values[Rotation - 1] = RotationText.Text();
  values[FromYear - 1] = fromyeartext.Text();
  // The same audio with only the length rewritten is the song loaded, measured again by an
  // importer: the save goes into it without a question. Anything else (another artist or
  // title, a record made again, other audio) may be another song that took the id.
  const bool sameAudio = records::audioAsLoaded(Loaded);
  std::optional<QByteArray> agreed = Loaded.bytes;  // what the file may hold for the save to go in
  bool written = false;
  try {
    if (fs::fileExists(path)) {
      if (afterSaveLooks) afterSaveLooks();
      for (;;) {
        // Read and written under the record's lock, as the importers rewrite a length: the
        // length, id, drive and start date are those the file holds as it is replaced, so a
        // rewrite by another window a moment before is never undone. A file gone is not made again.
        std::optional<QByteArray> seen;
        written = fs::rewriteFromCurrent(path, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
          if (!current) return std::nullopt;
          if (current != agreed && !(sameAudio && agreed && lengthOnlyChanged(*agreed, *current))) {
            seen = current;
            return std::nullopt;
          }
          const QStringList now = records::recordFields(*current, kFields);
          QStringList merged = records::mergeChanges(values, LoadedFields, now);
          merged[RecordId - 1] = now[RecordId - 1];  // read-only here, as the drive and start date
          records::Record record;
          for (const QString& v : merged) record.append(records::Value(v));
          return records::TextWriter().values(record).bytes();
        });
        if (written || !seen) break;
        if (!saveIntoChanged(*seen)) return;
        agreed = seen;
      }
    }
  } catch (const FileError& e) {
    // The file stays as it was (it is replaced whole or not at all); the edits stay in the boxes.
    dialogs().MsgBox(QStringLiteral("%1 could not be written (error %2: %3).  Nothing was saved.")
                         .arg(path)
                         .arg(e.number())
                         .arg(fs::errorText(e.number())),
                     platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Data File Editor"));
    return;
  }
  if (!written) {
    dialogs().MsgBox(BoundFile + QStringLiteral(" is no longer in C:\\ZDDATA.  Nothing was saved."),
                     platform::vbOKOnly + platform::vbExclamation, QStringLiteral("File Not Found"));
    return;
  }

  // On to the next line, except from the last three.
  if (CurrentLine + 3 <= N) ++CurrentLine;
  for (ui::TextBox* b : {&artisttext, &titletext, &RotationText, &fromyeartext, &startdatetext, &lengthtext, &idtext,
                         &drivetext})
    b->setText(QString());
  Reselect = true;
  Rebuild();
}

bool ArtistTitle::saveIntoChanged(const QByteArray& now) {
  const QStringList fields = records::recordFields(now, kFields);
  const QString id = recordIdOf(BoundFile);
  const QString text = id + QStringLiteral(" was changed in another window after it was loaded here.\n") +
                       QStringLiteral("It now holds: %1 - %2, length %3.\n")
                           .arg(fields[Artist - 1], fields[Title - 1], fields[LengthSeconds - 1]) +
                       QStringLiteral("Do you want to save your changes into it?  What you did not change stays as "
                                      "it is now.\n"
                                      "[Click 'NO' to load it as it is now]");
  if (dialogs().MsgBox(text, platform::vbYesNo + platform::vbQuestion, id + QStringLiteral(".dat Was Changed")) ==
      platform::vbYes)
    return true;
  // Start over from the record as it is: the boxes show it and the next save compares with it.
  loadBoundFile(fields);
  return false;
}

void ArtistTitle::Command2_Click() { unload(); }

void ArtistTitle::Command3_Click() {
  dialogs().MsgBox(kHelp, platform::vbOKOnly + platform::vbQuestion, QStringLiteral("How to use the data file editor"));
}
