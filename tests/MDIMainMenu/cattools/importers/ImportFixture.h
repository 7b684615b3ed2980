#pragma once
// Ground of the importer tests: drives C and D with their audio folders, a source folder
// D:\MUSIC, and helpers that write records and read back what the importers wrote.
#include <QDir>
#include <QFile>
#include <functional>
#include <utility>

#include "MDIMainMenu/cattools/CopyAndMeasure.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "WindowTestKit.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"

namespace importtest {

namespace fs = platform::fs;
using platform::vbCancel;
using platform::vbOK;

// Another window that does one thing once, 1.5 s after it opens (while a run waits).
class ActingForm : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};
  std::function<void()> act;

 protected:
  void build() override {
    setCaption("Acting");
    Timer1.create(1500, true);
    Timer1.onTimer = [this] {
      Timer1.setEnabled(false);
      if (act) std::exchange(act, nullptr)();
    };
  }
};

class ImportTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDrive('D');
    makeDirs({"D:\\ZDWAVE", "D:\\MUSIC"});
  }
  void TearDown() override {
    cattools::setImportWaits(1000, 2000);
    WindowTest::TearDown();
  }

  static void removeFile(const QString& winPath) {
    if (fs::fileExists(winPath)) fs::Kill(winPath);
  }
  // The values of a record file, unquoted.
  static QStringList recordValues(const QString& id) {
    QStringList out;
    for (const QString& l : lines(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"))) {
      QString v = l;
      if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) v = v.mid(1, v.size() - 2);
      out << v;
    }
    return out;
  }
  // The current folder as it is on air, the audio folder C:\ZDWAVE, with two audio files
  // (the source lists show A.mp3, b.WAV), a text file and a sub-folder OLD; and a file
  // beside the records that the record list leaves out.
  static void onAirFolders() {
    testsupport::writeHostFile("C:\\ZDDATA\\NOTES.TXT", "x");
    writeWav("C:\\ZDWAVE\\b.WAV", 300);
    writeMp3("C:\\ZDWAVE\\A.mp3", 10);
    testsupport::writeHostFile("C:\\ZDWAVE\\list.txt", "x");
    makeDir("C:\\ZDWAVE\\OLD");
    fs::ChDrive("C");
    fs::ChDir("C:\\ZDWAVE");
  }
  // What a file list shows, in its order.
  static QStringList items(ui::FileListBox& list) {
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i) out << list.List(i);
    return out;
  }
  // The files of a folder as listed (hidden staging files are not).
  static QStringList filesIn(const QString& winDir) { return fs::listFiles(winDir, QStringLiteral("*")); }
  // Every name in a host folder, hidden ones too.
  static QStringList allHostNames(const QString& winDir) {
    return QDir(testsupport::hostPath(winDir)).entryList(QDir::Files | QDir::Hidden);
  }
  // A file whose name the Windows form cannot spell (a wildcard, a quote), made on the host.
  static void writeOddFile(const QString& winDir, const QString& name, const QByteArray& bytes) {
    QFile f(testsupport::hostPath(winDir) + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

}  // namespace importtest
