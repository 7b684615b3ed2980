// The data root, drive letters, and the current drive and directories.
#include <functional>

#include "FsFixture.h"

namespace fstest {
namespace {

TEST_F(FsPaths, DataRootFollowsXdgDataHomeAndDriveCIsCreated) {
  EXPECT_EQ(fs::dataRoot(), stdfs::path(dataHome->path().toStdString()) / "zedra");
  EXPECT_EQ(fs::driveFolder(QChar('c')), fs::dataRoot() / "drives" / "C");
  EXPECT_TRUE(stdfs::is_directory(fs::driveFolder(QChar('C'))));
  EXPECT_EQ(fs::drives(), QList<QChar>{QChar('C')});
  EXPECT_EQ(fs::currentDrive(), QChar('C'));
  EXPECT_EQ(fs::CurDir(), "C:\\");
}

TEST_F(FsPaths, RelativeNamesFollowTheCurrentDriveAndThatDrivesDirectory) {
  linkDriveD("usb");
  fs::MkDir("D:\\ZDWAVE");
  fs::MkDir("C:\\ZDDATA");
  fs::writeAtomic("D:\\ZDWAVE\\M12.wav", "d-wave");
  fs::writeAtomic("C:\\ZDDATA\\M12.wav", "c-data");

  // ChDir on another drive sets that drive's directory only.
  fs::ChDir("D:\\zdwave");
  EXPECT_EQ(fs::currentDrive(), QChar('C'));
  EXPECT_EQ(fs::CurDir(QChar('d')), "D:\\ZDWAVE");
  EXPECT_EQ(fs::CurDir(), "C:\\");
  EXPECT_EQ(fs::readAll("D:M12.WAV"), QByteArray("d-wave"));
  EXPECT_EQ(errorOf([] { fs::readAll("M12.wav"); }), fs::FileNotFound);

  fs::ChDir("ZDDATA");  // relative: the current drive's directory
  EXPECT_EQ(fs::CurDir(), "C:\\ZDDATA");
  EXPECT_EQ(fs::readAll("m12.wav"), QByteArray("c-data"));

  fs::ChDrive("d:\\anything");
  EXPECT_EQ(fs::currentDrive(), QChar('D'));
  EXPECT_EQ(fs::CurDir(), "D:\\ZDWAVE");
  EXPECT_EQ(fs::readAll("m12.wav"), QByteArray("d-wave"));
  EXPECT_EQ(fs::fullPath("\\x"), "D:\\x");

  fs::ChDir("D:\\");
  EXPECT_EQ(fs::CurDir(), "D:\\");
  // The process working directory never moves.
  EXPECT_NE(stdfs::current_path(), fs::driveFolder(QChar('D')));
}

TEST_F(FsPaths, DriveAndDirectoryChangesFailWithoutChangingState) {
  fs::MkDir("C:\\ZEDRA");
  fs::ChDir("C:\\ZEDRA");
  EXPECT_EQ(errorOf([] { fs::ChDrive("Q"); }), fs::DeviceUnavailable);
  EXPECT_EQ(errorOf([] { fs::ChDrive("1"); }), fs::DeviceUnavailable);
  EXPECT_EQ(errorOf([] { fs::ChDir("Q:\\ZDWAVE"); }), fs::DeviceUnavailable);
  EXPECT_EQ(errorOf([] { fs::ChDir("C:\\NOWHERE"); }), fs::PathNotFound);
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1");
  EXPECT_EQ(errorOf([] { fs::ChDir("C:\\ZEDRA\\RESET.DTA"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::CurDir(QChar('Q')); }), fs::DeviceUnavailable);
  EXPECT_EQ(fs::currentDrive(), QChar('C'));
  EXPECT_EQ(fs::CurDir(), "C:\\ZEDRA");
}

TEST_F(FsPaths, ResetForgetsCurrentDirectoriesAndFaults) {
  fs::MkDir("C:\\ZEDRA");
  fs::ChDir("C:\\ZEDRA");
  fs::injectFault("C:\\ZEDRA", fs::DiskNotReady);
  fs::resetForTests();
  EXPECT_EQ(fs::CurDir(), "C:\\");
  EXPECT_TRUE(fs::dirExists("C:\\ZEDRA"));
}

TEST_F(FsPaths, AbsentDriveIsDeviceUnavailable) {
  EXPECT_FALSE(fs::driveExists(QChar('E')));
  const std::function<void()> ops[] = {
      [] { fs::readAll("E:\\ZDWAVE\\M1.wav"); },
      [] { fs::writeAtomic("E:\\M1.DAT", "x"); },
      [] { fs::appendDurable("E:\\M1.LOG", "x"); },
      [] { fs::listFiles("E:\\", "*"); },
      [] { fs::dir("E:\\*.wav"); },
      [] { fs::MkDir("E:\\ZDWAVE"); },
      [] { fs::FileLen("E:\\x"); },
      [] { fs::Kill("E:\\x"); },
      [] { fs::resolve("E:\\x"); },
  };
  for (const auto& op : ops) EXPECT_EQ(errorOf(op), fs::DeviceUnavailable);
  EXPECT_FALSE(fs::exists("E:\\"));
  EXPECT_FALSE(fs::fileExists("E:\\x"));
}

TEST_F(FsPaths, SymlinkedDriveExistsAndShowsItsTargetNameAsLabel) {
  const stdfs::path usb = linkDriveD("MUSIC_USB");
  stdfs::create_directories(fs::driveFolder(QChar('F')));  // a plain folder: no label
  EXPECT_EQ(fs::drives(), (QList<QChar>{QChar('C'), QChar('D'), QChar('F')}));
  EXPECT_EQ(fs::driveLabel(QChar('d')), "MUSIC_USB");
  EXPECT_EQ(fs::driveLabel(QChar('C')), "");
  EXPECT_EQ(fs::driveLabel(QChar('F')), "");
  EXPECT_EQ(fs::driveLabel(QChar('Q')), "");

  fs::MkDir("D:\\ZDWAVE");
  fs::writeAtomic("D:\\ZDWAVE\\M1.wav", "RIFF");
  EXPECT_TRUE(stdfs::is_regular_file(usb / "ZDWAVE" / "M1.wav"));

  // A link to a vanished target is an absent drive.
  stdfs::remove_all(usb);
  EXPECT_FALSE(fs::driveExists(QChar('D')));
  EXPECT_EQ(errorOf([] { fs::readAll("D:\\ZDWAVE\\M1.wav"); }), fs::DeviceUnavailable);
}

}  // namespace
}  // namespace fstest
