// Drive, directory and file lists over the drive-letter file layer.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <filesystem>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

class Picker : public ui::Form {
 public:
  ui::DriveListBox Drive1{this};
  ui::DirListBox Dir1{this};
  ui::FileListBox File1{this};
  int driveChanges = 0, dirChanges = 0, fileClicks = 0, fileDbl = 0;
  std::vector<int> fileKeys;

 protected:
  void build() override {
    setSize(6135, 3375);
    Drive1.create(*this, 240, 240, 1935, 315);
    Dir1.create(*this, 240, 720, 1935, 1440);
    File1.create(*this, 2280, 240, 2055, 2040);
    Drive1.onChange = [this] { ++driveChanges; };
    Dir1.onChange = [this] { ++dirChanges; };
    File1.onClick = [this] { ++fileClicks; };
    File1.onDblClick = [this] { ++fileDbl; };
    File1.onKeyPress = [this](int& k) { fileKeys.push_back(k); };
  }
};

// The lists of a window that lists its own folders as it opens.
class LaterPicker : public ui::Form {
 public:
  ui::DirListBox Dir1{this};
  ui::FileListBox File1{this};
  int dirClicks = 0;

 protected:
  void build() override {
    setSize(6135, 3375);
    Dir1.create(*this, 240, 720, 1935, 1440, ui::FirstList::Later);
    File1.create(*this, 2280, 240, 2055, 2040, ui::FirstList::Later);
    Dir1.onClick = [this] { ++dirClicks; };
  }
};

class FileControlsTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    for (const char* name : {"C:\\ZDTEMPLT\\b.tpp", "C:\\ZDTEMPLT\\A.TPT", "C:\\ZDTEMPLT\\c.TPT", "C:\\ZDTEMPLT\\x.txt",
                             "C:\\ZDTEMPLT\\OLD\\z.TPT", "C:\\ZDTEMPLT\\archive\\y.TPT"})
      testsupport::writeHostFile(name, "x");
    stdfs::create_directories(fs::driveFolder('D'));
    const stdfs::path music = stdfs::path(dataHome->path().toStdString()) / "media" / "music";
    stdfs::create_directories(music);
    stdfs::create_symlink(music, fs::driveFolder('E'));
  }
  Picker& picker() {
    auto& p = forms::get<Picker>();
    p.show();
    return p;
  }
};

QStringList entries(ui::FileListBox& l) {
  QStringList out;
  for (int i = 0; i < l.ListCount(); ++i) out << l.List(i);
  return out;
}

TEST_F(FileControlsTest, FileListShowsMatchingFilesIgnoringCaseInOrder) {
  auto& p = picker();
  p.File1.setPath("C:\\ZDTEMPLT");
  p.File1.setPattern("*.TPT;*.TPP");
  EXPECT_EQ(entries(p.File1), (QStringList{"A.TPT", "b.tpp", "c.TPT"}));
  EXPECT_EQ(p.File1.ListIndex(), -1);
  EXPECT_EQ(p.File1.FileName(), "");

  p.File1.setPattern("*.*");
  EXPECT_EQ(entries(p.File1), (QStringList{"A.TPT", "b.tpp", "c.TPT", "x.txt"}));

  testsupport::writeHostFile("C:\\ZDTEMPLT\\B2.TPT", "x");
  p.File1.setPattern("*.tpt");
  EXPECT_EQ(entries(p.File1), (QStringList{"A.TPT", "B2.TPT", "c.TPT"}));
  fs::Kill("C:\\ZDTEMPLT\\B2.TPT");
  p.File1.Refresh();
  EXPECT_EQ(entries(p.File1), (QStringList{"A.TPT", "c.TPT"}));

  p.File1.setFileName("c.tpt");
  EXPECT_EQ(p.File1.ListIndex(), 1);
  EXPECT_EQ(p.File1.FileName(), "c.TPT");
  EXPECT_EQ(p.fileClicks, 1);
}

TEST_F(FileControlsTest, FileListClickDoubleClickAndEnter) {
  auto& p = picker();
  p.File1.setPath("C:\\ZDTEMPLT");
  p.File1.setPattern("*.TPT");
  auto* lw = static_cast<QListView*>(p.File1.widget());
  const QPoint pos = lw->visualRect(lw->model()->index(1, 0)).center();
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                    QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, pos, lw->viewport()->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lw->viewport(), &e);
  }
  EXPECT_EQ(p.File1.FileName(), "c.TPT");
  EXPECT_EQ(p.fileClicks, 1);
  EXPECT_EQ(p.fileDbl, 1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(lw, &enter);
  EXPECT_EQ(p.fileKeys, std::vector<int>{13});
  EXPECT_EQ(p.fileDbl, 1);
}

TEST_F(FileControlsTest, FileListOfAMissingFolderIsAnError76) {
  auto& p = picker();
  try {
    p.File1.setPath("C:\\NOSUCH");
    FAIL() << "no error";
  } catch (const fs::FileError& e) {
    EXPECT_EQ(e.number(), 76);
  }
}

// Created without a listing, then listed beside the window thread: nothing until the names
// arrive, then what the window-thread listing shows; a listing that something newer replaced,
// or whose window went, never shows.
TEST_F(FileControlsTest, ListsMadeLaterAndListedBesideShowWhatTheyWouldHaveShown) {
  fs::ChDir("C:\\ZDTEMPLT");
  auto& p = forms::get<LaterPicker>();
  p.show();
  EXPECT_EQ(p.File1.ListCount(), 0);
  EXPECT_EQ(p.File1.Path(), "C:\\ZDTEMPLT");
  EXPECT_EQ(p.Dir1.Path(), "C:\\ZDTEMPLT");
  EXPECT_EQ(p.Dir1.ListCount(), 0);
  EXPECT_EQ(p.Dir1.List(-1), "");

  int arrived = 0;
  p.File1.listBeside("c:\\zdtemplt", "*.TPT;*.TPP", [&] {
    ++arrived;
    EXPECT_EQ(entries(p.File1).size(), 3);  // the names are there when `arrived` runs
  });
  p.Dir1.RefreshBeside();
  EXPECT_TRUE(p.File1.Listing());
  EXPECT_TRUE(p.Dir1.Listing());
  EXPECT_EQ(p.File1.ListCount(), 0);
  EXPECT_EQ(p.Dir1.List(-1), "C:\\ZDTEMPLT");  // the folders above come at once
  EXPECT_EQ(p.Dir1.ListCount(), 0);
  ui::test::finishLoads();
  EXPECT_FALSE(p.File1.Listing());
  EXPECT_FALSE(p.Dir1.Listing());
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(p.File1.Path(), "C:\\ZDTEMPLT");
  EXPECT_EQ(p.File1.Pattern(), "*.TPT;*.TPP");
  EXPECT_EQ(entries(p.File1), (QStringList{"A.TPT", "b.tpp", "c.TPT"}));
  EXPECT_EQ(p.File1.ListIndex(), -1);
  ASSERT_EQ(p.Dir1.ListCount(), 2);
  EXPECT_EQ(p.Dir1.List(0), "C:\\ZDTEMPLT\\archive");
  EXPECT_EQ(p.Dir1.ListIndex(), -1);
  EXPECT_EQ(p.dirClicks, 0);

  // One listing for a new folder and pattern on the window thread, as setPath and
  // setPattern give.
  p.File1.setFolder("C:\\ZDTEMPLT\\OLD", "*.*");
  EXPECT_EQ(entries(p.File1), QStringList{"z.TPT"});

  // A listing something newer replaced never shows.
  p.File1.listBeside("C:\\ZDTEMPLT", "*.*", [&] { ++arrived; });
  p.File1.setPattern("*.txt");
  ui::test::finishLoads();
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(entries(p.File1), QStringList{"x.txt"});
  // A missing folder is an error 76 at once, and the list stays as it was.
  try {
    p.File1.listBeside("C:\\NOSUCH", "*.*");
    FAIL() << "no error";
  } catch (const fs::FileError& e) {
    EXPECT_EQ(e.number(), 76);
  }
  EXPECT_FALSE(p.File1.Listing());
  EXPECT_EQ(entries(p.File1), QStringList{"x.txt"});

  // The window goes before the names arrive: its next opening gets none of them.
  p.File1.listBeside("C:\\ZDTEMPLT", "*.*", [&] { ++arrived; });
  p.Dir1.RefreshBeside([&] { ++arrived; });
  p.unload();
  ui::test::finishLoads();
  p.show();
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(p.File1.ListCount(), 0);
  EXPECT_EQ(p.Dir1.ListCount(), 0);
}

// A directory list that lists beside the window thread: another folder shows the folders
// down to it at once and its sub-folders when they arrive; the folder shown keeps its rows
// meanwhile; a folder the operator picked meanwhile stays picked.
TEST_F(FileControlsTest, DirListListingBesideKeepsItsRowsAndThePickedOne) {
  auto& p = forms::get<LaterPicker>();
  p.show();
  p.Dir1.setListBeside(true);
  p.Dir1.setPath("C:\\ZDTEMPLT\\OLD");
  p.Dir1.setPath("C:\\ZDTEMPLT");
  EXPECT_TRUE(p.Dir1.Listing());
  EXPECT_EQ(p.Dir1.List(-1), "C:\\ZDTEMPLT");
  EXPECT_EQ(p.Dir1.ListCount(), 0);
  ui::test::finishLoads();
  ASSERT_EQ(p.Dir1.ListCount(), 2);

  p.Dir1.Refresh();
  EXPECT_TRUE(p.Dir1.Listing());
  EXPECT_EQ(p.Dir1.ListCount(), 2);
  p.Dir1.setListIndex(1);  // C:\ZDTEMPLT\OLD
  const int clicks = p.dirClicks;
  ui::test::finishLoads();
  EXPECT_EQ(p.Dir1.ListIndex(), 1);
  EXPECT_EQ(p.dirClicks, clicks);

  p.Dir1.RefreshBeside();
  p.Dir1.setListIndex(-2);  // the root
  ui::test::finishLoads();
  EXPECT_EQ(p.Dir1.ListIndex(), -2);
  EXPECT_EQ(p.dirClicks, clicks + 1);

  // A double-click opens the folder the same way.
  auto* lw = static_cast<QListWidget*>(p.Dir1.widget());
  emit lw->itemDoubleClicked(lw->item(lw->count() - 1));
  EXPECT_EQ(p.Dir1.Path(), "C:\\ZDTEMPLT\\OLD");
  EXPECT_TRUE(p.Dir1.Listing());
  ui::test::finishLoads();
  EXPECT_EQ(p.Dir1.ListCount(), 0);
  EXPECT_EQ(p.Dir1.ListIndex(), -1);
}

TEST_F(FileControlsTest, DriveListShowsOnlyExistingDrivesWithTheirLabels) {
  auto& p = picker();
  ASSERT_EQ(p.Drive1.ListCount(), 3);
  EXPECT_EQ(p.Drive1.List(0), "c:");
  EXPECT_EQ(p.Drive1.List(1), "d:");
  EXPECT_EQ(p.Drive1.List(2), "e: [music]");
  EXPECT_EQ(p.Drive1.Drive(), "c:");

  p.Drive1.setDrive("E:");
  EXPECT_EQ(p.Drive1.Drive(), "e: [music]");
  EXPECT_EQ(p.driveChanges, 1);
  p.Drive1.setDrive("e: [music]");
  EXPECT_EQ(p.driveChanges, 1);
  try {
    p.Drive1.setDrive("f");
    FAIL() << "no error";
  } catch (const fs::FileError& e) {
    EXPECT_EQ(e.number(), 68);
  }
  EXPECT_EQ(p.Drive1.Drive(), "e: [music]");

  // A drive that appears later shows after a refresh; one that goes, too.
  stdfs::create_directories(fs::driveFolder('G'));
  stdfs::remove(fs::driveFolder('D'));
  p.Drive1.Refresh();
  EXPECT_EQ(p.Drive1.ListCount(), 3);
  EXPECT_EQ(p.Drive1.List(2), "g:");
}

TEST_F(FileControlsTest, DirListFollowsItsPathAndTheDriveList) {
  auto& p = picker();
  p.Dir1.setPath("C:\\ZDTEMPLT");
  EXPECT_EQ(p.dirChanges, 1);
  EXPECT_EQ(p.Dir1.Path(), "C:\\ZDTEMPLT");
  ASSERT_EQ(p.Dir1.ListCount(), 2);
  EXPECT_EQ(p.Dir1.List(0), "C:\\ZDTEMPLT\\archive");
  EXPECT_EQ(p.Dir1.List(1), "C:\\ZDTEMPLT\\OLD");
  EXPECT_EQ(p.Dir1.List(-1), "C:\\ZDTEMPLT");
  EXPECT_EQ(p.Dir1.List(-2), "C:\\");
  EXPECT_EQ(p.Dir1.ListIndex(), -1);

  p.Dir1.setPath("c:\\zdtemplt");
  EXPECT_EQ(p.dirChanges, 1) << "the same folder is no change";

  // Opening a sub-folder with a double-click.
  auto* lw = static_cast<QListWidget*>(p.Dir1.widget());
  emit lw->itemDoubleClicked(lw->item(lw->count() - 1));
  EXPECT_EQ(p.Dir1.Path(), "C:\\ZDTEMPLT\\OLD");
  EXPECT_EQ(p.dirChanges, 2);

  // A drive list entry goes to that drive's current directory.
  p.Dir1.setPath("e: [music]");
  EXPECT_EQ(p.Dir1.Path(), "E:\\");
  EXPECT_EQ(p.Dir1.ListCount(), 0);
  try {
    p.Dir1.setPath("C:\\NOSUCH");
    FAIL() << "no error";
  } catch (const fs::FileError& e) {
    EXPECT_EQ(e.number(), 76);
  }
  try {
    p.Dir1.setPath("q: [gone]");
    FAIL() << "no error";
  } catch (const fs::FileError& e) {
    EXPECT_EQ(e.number(), 68);
  }
  EXPECT_EQ(p.Dir1.Path(), "E:\\");
}

}  // namespace
