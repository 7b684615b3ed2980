// The classic error number each failure gives, and what a failed write leaves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

TEST_F(FsIo, ReadErrorsTellFileFolderAndDriveApart) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1");
  struct Case {
    const char* path;
    int number;
  } cases[] = {
      {"C:\\ZEDRA\\MISSING.DTA", fs::FileNotFound},
      {"C:\\NOWHERE\\RESET.DTA", fs::PathNotFound},
      {"C:\\ZEDRA\\RESET.DTA\\X", fs::PathNotFound},
      {"Q:\\ZEDRA\\RESET.DTA", fs::DeviceUnavailable},
      {"C:\\ZEDRA", fs::PathFileAccess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf([&] { fs::readAll(c.path); }), c.number) << c.path;
    EXPECT_EQ(errorOf([&] { fs::FileLen(c.path); }), c.number) << c.path;
    EXPECT_EQ(errorOf([&] { fs::FileDateTime(c.path); }), c.number) << c.path;
  }
  EXPECT_EQ(fs::FileLen("c:\\zedra\\reset.dta"), 1);
  const QDateTime written(QDate(2026, 1, 5), QTime(23, 58, 7));
  const timespec times[2] = {{written.toSecsSinceEpoch(), 0}, {written.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, fs::resolve("C:\\ZEDRA\\RESET.DTA").c_str(), times, 0), 0);
  EXPECT_EQ(fs::FileDateTime("c:\\zedra\\reset.dta"), written);
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("1"));
}

TEST_F(FsIo, FullDiskIsErrorSixtyOneAndLosesNothing) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "one\r\n");
  fs::writeAtomic("C:\\ZDTEMPLT\\ROCK.TPT", "template");

  fs::injectFault("C:\\ZDTEMPLT\\MON.LOG", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT\\Mon.LOG", "two\r\n"); }), fs::DiskFull);
  fs::injectFault("C:\\ZDTEMPLT\\MON.LOG", 0);

  // Found only at flush: the record is cut back off, never left half written.
  fs::injectCommitFault("C:\\ZDTEMPLT\\MON.LOG", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "two\r\n"); }), fs::DiskFull);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("one\r\n"));

  fs::injectCommitFault("C:\\ZDTEMPLT\\COPY.TPT", fs::DiskFull);
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\ZDTEMPLT\\ROCK.TPT", "C:\\ZDTEMPLT\\COPY.TPT"); }), fs::DiskFull);
  EXPECT_FALSE(fs::exists("C:\\ZDTEMPLT\\COPY.TPT"));
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDTEMPLT")), (std::vector<std::string>{"MON.LOG", "ROCK.TPT"}));
}

TEST_F(FsIo, RealNoSpaceFromTheDeviceIsDiskFull) {
  // /dev/full answers every write with ENOSPC, as a full disk does.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  fs::MkDir("C:\\ZEDRA");
  stdfs::create_symlink("/dev/full", fs::resolve("C:\\ZEDRA\\ZDERROR.LOG"));
  EXPECT_EQ(errorOf([] { fs::appendDurable("C:\\ZEDRA\\ZDERROR.LOG", "\"R 01-02-03 x\"\r\n"); }), fs::DiskFull);
}

TEST_F(FsIo, PermissionDeniedIsSeventy) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  fs::MkDir("C:\\LOCKED");
  fs::writeAtomic("C:\\LOCKED\\A.DAT", "x");
  const stdfs::path host = fs::resolve("C:\\LOCKED");
  ::chmod((host / "A.DAT").c_str(), 0);
  ::chmod(host.c_str(), 0555);
  EXPECT_EQ(errorOf([] { fs::readAll("C:\\LOCKED\\A.DAT"); }), fs::PermissionDenied);
  EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\LOCKED\\B.DAT", "x"); }), fs::PermissionDenied);
  ::chmod(host.c_str(), 0755);
}

}  // namespace
}  // namespace fstest
