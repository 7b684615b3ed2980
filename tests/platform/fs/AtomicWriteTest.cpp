// Rewrites and copies that replace a file whole, rewrites that keep what was appended
// meanwhile, and new files that never go over another.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

TEST_F(FsIo, WriteAtomicReplacesWholeAndKeepsNoTemporary) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\PIKNAME.DTA", QByteArray(100000, 'a'));
  fs::writeAtomic("C:\\ZEDRA\\PIKNAME.DTA", "short");
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\PIKNAME.DTA"), QByteArray("short"));
  fs::writeAtomic("C:\\ZEDRA\\EMPTY.DTA", QByteArray());
  EXPECT_EQ(fs::FileLen("C:\\ZEDRA\\EMPTY.DTA"), 0);
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZEDRA")), (std::vector<std::string>{"EMPTY.DTA", "PIKNAME.DTA"}));
  EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\NOWHERE\\X.DTA", "x"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\ZEDRA", "x"); }), fs::PathFileAccess);
}

TEST_F(FsIo, RewriteInterruptedBeforeItsRenameLeavesTheOldFileWhole) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "old contents\r\n");
  const auto before = hostEntries(fs::resolve("C:\\ZEDRA"));
  for (int number : {int(fs::DiskFull), int(fs::DiskNotReady)}) {
    fs::injectCommitFault("c:\\zedra\\reset.dta", number);
    EXPECT_EQ(errorOf([] { fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", QByteArray(70000, 'n')); }), number);
    EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\ZEDRA\\RESET.DTA", "C:\\ZEDRA\\RESET.DTA"); }), fs::PermissionDenied);
    EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("old contents\r\n"));
    EXPECT_EQ(hostEntries(fs::resolve("C:\\ZEDRA")), before);
  }
  fs::injectCommitFault("C:\\ZEDRA\\RESET.DTA", 0);
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "new");
  EXPECT_EQ(fs::readAll("C:\\ZEDRA\\RESET.DTA"), QByteArray("new"));
}

TEST_F(FsIo, FileCopyReplacesTheTargetAndRefusesCopyingOntoItself) {
  linkDriveD("usb");
  fs::MkDir("C:\\IMPORT");
  fs::MkDir("D:\\ZDWAVE");
  QByteArray audio(300000, '\0');
  for (int i = 0; i < audio.size(); ++i) audio[i] = char(i * 7);
  fs::writeAtomic("C:\\IMPORT\\M1.wav", audio);
  fs::writeAtomic("D:\\ZDWAVE\\m1.WAV", "old");
  fs::FileCopy("c:\\import\\m1.wav", "D:\\ZDWAVE\\M1.wav");
  EXPECT_EQ(fs::readAll("D:\\ZDWAVE\\M1.WAV"), audio);
  EXPECT_EQ(fs::listFiles("D:\\ZDWAVE", "*"), QStringList{"m1.WAV"});

  // The same file under another spelling, or through the current directory.
  fs::ChDir("C:\\IMPORT");
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\M1.wav", "m1.WAV"); }), fs::PermissionDenied);
  EXPECT_EQ(fs::readAll("C:\\IMPORT\\M1.wav"), audio);

  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\NONE.wav", "D:\\ZDWAVE\\X.wav"); }), fs::FileNotFound);
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\M1.wav", "D:\\NOWHERE\\X.wav"); }), fs::PathNotFound);
  EXPECT_EQ(errorOf([] { fs::FileCopy("C:\\IMPORT\\M1.wav", "E:\\ZDWAVE\\X.wav"); }), fs::DeviceUnavailable);
}

// What must be durable before a rewrite replaces a file is waited for in its hook: the
// file still holds its old contents there, and a hook that fails leaves them.
TEST_F(FsIo, WriteAtomicRunsItsHookJustBeforeReplacing) {
  fs::MkDir("C:\\ZDDATA");
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "old");
  QByteArray atHook;
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "new", [&] {
    QFile f(QString::fromStdString(fs::resolve("C:\\ZDDATA\\M1.DAT").string()));  // the writer holds its lock
    if (f.open(QIODevice::ReadOnly)) atHook = f.readAll();
  });
  EXPECT_EQ(atHook, QByteArray("old"));
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("new"));
  EXPECT_EQ(errorOf([] {
              fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "newer", [] { throw fs::FileError(fs::PermissionDenied, "audio"); });
            }),
            fs::PermissionDenied);
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("new"));
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDDATA")), std::vector<std::string>{"M1.DAT"});
}

TEST_F(FsShared, ARewriteKeepsAndHandsBackTheRecordsAppendedSinceItsRead) {
  fs::MkDir("C:\\ZDTEMPLT");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "b\r\n");
  fs::appendDurable("C:\\ZDTEMPLT\\MON.LOG", "a\r\n");
  const QByteArray read = fs::readAll("C:\\ZDTEMPLT\\MON.LOG");
  fs::appendDurable("C:\\ZDTEMPLT\\Mon.LOG", "c\r\n");
  testsupport::writeHostFile("C:\\ZDTEMPLT\\MON.LOG", fs::readAll("C:\\ZDTEMPLT\\MON.LOG") + "torn");

  fs::KeptAppends r = fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\MON.LOG", fs::ReadMark::of(read), "a\r\nb\r\n");
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.appended, QByteArray("c\r\n"));
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\MON.LOG"), QByteArray("a\r\nb\r\nc\r\n"));
  EXPECT_EQ(r.mark, fs::ReadMark::of("a\r\nb\r\nc\r\n")) << "the mark of what was written, for the next rewrite";

  // Nothing appended: nothing handed back. A missing file that was read as nothing is made.
  r = fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\MON.LOG", r.mark, "x\r\n");
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.appended, QByteArray());
  r = fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\TUE.LOG", fs::ReadMark::of({}), "new\r\n");
  EXPECT_TRUE(r.written);
  EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\TUE.LOG"), QByteArray("new\r\n"));

  // A tail the format finds whole is kept with its line end; one it does not is dropped.
  const fs::WholeTail whole = [](const QByteArray& tail) { return tail.startsWith("whole"); };
  for (const char* tail : {"whole", "whole\r", "part"}) {
    SCOPED_TRACE(tail);
    testsupport::writeHostFile("C:\\ZDTEMPLT\\WED.LOG", QByteArray("one\r\ntwo\r\n") + tail);
    r = fs::rewriteKeepingAppends("C:\\ZDTEMPLT\\WED.LOG", fs::ReadMark::of("one\r\n"), "1\r\n", whole);
    EXPECT_EQ(fs::readAll("C:\\ZDTEMPLT\\WED.LOG"),
              QByteArray(tail) == "part" ? QByteArray("1\r\ntwo\r\n") : QByteArray("1\r\ntwo\r\nwhole\r\n"));
  }
}

// A file that no longer begins with exactly what was read (another window saved, sorted or
// erased it) is never written unasked; the mark handed back writes over it as it is then,
// keeping only what is appended after that.
TEST_F(FsShared, ARewriteOfAFileChangedOtherwiseWritesNothingUntilToldTo) {
  fs::MkDir("C:\\ZDTEMPLT");
  const QString log = "C:\\ZDTEMPLT\\TUE.LOG";
  const fs::ReadMark read = fs::ReadMark::of("r1\r\nr2\r\nr3\r\n");
  const fs::WholeTail whole = [](const QByteArray& tail) { return tail.startsWith("whole"); };
  struct Case {
    const char* name;
    std::optional<QByteArray> now;  // the file when the rewrite comes; none: erased
    QByteArray marked;              // what the mark handed back covers
  } cases[] = {
      {"first record cut", QByteArray("r2\r\nr3\r\na1\r\n"), "r2\r\nr3\r\na1\r\n"},
      {"sorted", QByteArray("r3\r\nr2\r\nr1\r\na1\r\n"), "r3\r\nr2\r\nr1\r\na1\r\n"},
      {"same length, one byte other", QByteArray("r1\r\nr2\r\nr4\r\n"), "r1\r\nr2\r\nr4\r\n"},
      {"erased, then appended to", QByteArray("a1\r\na2\r\nto"), "a1\r\na2\r\n"},
      {"erased, a whole tail", QByteArray("a1\r\nwhole"), "a1\r\nwhole"},
      {"shorter", QByteArray("r1\r\n"), "r1\r\n"},
      {"erased and gone", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)::unlink(fs::resolve(log).c_str());
    if (c.now) testsupport::writeHostFile(log, *c.now);
    const fs::KeptAppends r = fs::rewriteKeepingAppends(log, read, "mine\r\n", whole);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.appended, QByteArray());
    EXPECT_EQ(fs::exists(log), c.now.has_value());
    if (c.now) {
      EXPECT_EQ(testsupport::readHostFile(log), *c.now);
    }
    EXPECT_EQ(r.mark, fs::ReadMark::of(c.marked));
    // Told to write over it: what was appended since is kept, whole.
    if (c.now) fs::appendDurable(log, "late\r\n", whole);
    const fs::KeptAppends over = fs::rewriteKeepingAppends(log, r.mark, "mine\r\n", whole);
    EXPECT_TRUE(over.written);
    EXPECT_EQ(testsupport::readHostFile(log), c.now ? QByteArray("mine\r\nlate\r\n") : QByteArray("mine\r\n"));
  }
}

// A rewrite made from the file as it is when replaced: the whole file (a last line without
// its line end too, found under another case), nothing for a missing one, and no change at
// all when the maker declines.
TEST_F(FsShared, ARewriteFromCurrentSeesTheWholeFileOrNone) {
  fs::MkDir("C:\\ZDDATA");
  std::vector<std::optional<QByteArray>> seen;
  auto append = [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
    seen.push_back(current);
    return current.value_or("new") + "+";
  };
  EXPECT_TRUE(fs::rewriteFromCurrent("C:\\ZDDATA\\M1.DAT", append));
  testsupport::writeHostFile("C:\\ZDDATA\\M1.DAT", "\"1.2\"\r\n\"M1\"");
  EXPECT_TRUE(fs::rewriteFromCurrent("C:\\ZDDATA\\m1.dat", append));
  EXPECT_EQ(seen, (std::vector<std::optional<QByteArray>>{std::nullopt, QByteArray("\"1.2\"\r\n\"M1\"")}));
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("\"1.2\"\r\n\"M1\"+"));

  const auto before = hostEntries(fs::resolve("C:\\ZDDATA"));
  EXPECT_FALSE(fs::rewriteFromCurrent("C:\\ZDDATA\\M1.DAT", [](const auto&) { return std::optional<QByteArray>(); }));
  EXPECT_FALSE(fs::rewriteFromCurrent("C:\\ZDDATA\\M2.DAT", [](const auto&) { return std::optional<QByteArray>(); }));
  EXPECT_EQ(hostEntries(fs::resolve("C:\\ZDDATA")), before);
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("\"1.2\"\r\n\"M1\"+"));
}

// A new file never takes the place of another of its name in any case, even one made while
// it was being written: the call says so and leaves the other as it is.
TEST_F(FsNew, ANewFileOrNameNeverGoesOverAnotherInAnyCase) {
  fs::MkDir("C:\\ZDDATA");
  const stdfs::path data = fs::resolve("C:\\ZDDATA");
  EXPECT_TRUE(fs::createNew("C:\\ZDDATA\\M1.DAT", "ours"));
  EXPECT_FALSE(fs::createNew("C:\\ZDDATA\\M1.DAT", "again"));
  EXPECT_FALSE(fs::createNew("C:\\ZDDATA\\m1.dat", "again"));
  EXPECT_EQ(fs::readAll("C:\\ZDDATA\\M1.DAT"), QByteArray("ours"));
  const struct {
    const char* theirs;
  } meanwhile[] = {{"M2.DAT"}, {"m2.dat"}};
  for (const auto& c : meanwhile) {
    SCOPED_TRACE(c.theirs);
    EXPECT_FALSE(fs::createNew("C:\\ZDDATA\\M2.DAT", "ours", [&] {
      std::FILE* f = std::fopen((data / c.theirs).c_str(), "w");
      std::fputs("theirs", f);
      std::fclose(f);
    }));
    EXPECT_EQ(hostEntries(data), (std::vector<std::string>{"M1.DAT", c.theirs}));
    EXPECT_EQ(testsupport::readHostFile(QStringLiteral("C:\\ZDDATA\\") + c.theirs), QByteArray("theirs"));
    stdfs::remove(data / c.theirs);
  }
  // A failure before the name is taken leaves nothing.
  EXPECT_EQ(errorOf([] { fs::createNew("C:\\ZDDATA\\M3.DAT", "x", [] { throw fs::FileError(fs::DiskFull, "x"); }); }),
            fs::DiskFull);
  EXPECT_EQ(hostEntries(data), std::vector<std::string>{"M1.DAT"});

  // A rename that takes no name of another file, in any case.
  fs::MkDir("C:\\ZDWAVE");
  const QString staged = "C:\\ZDWAVE\\" + fs::scratchName("M1.wav");
  fs::writeAtomic(staged, "new");
  const auto identity = fs::identityOf(staged);
  ASSERT_TRUE(identity.has_value());
  fs::writeAtomic("C:\\ZDWAVE\\M1.WAV", "theirs");
  EXPECT_FALSE(fs::NameIfFree(staged, "C:\\ZDWAVE\\M1.WAV"));
  EXPECT_FALSE(fs::NameIfFree(staged, "C:\\ZDWAVE\\m1.wav"));
  EXPECT_TRUE(fs::NameIfFree(staged, "C:\\ZDWAVE\\M2.wav"));
  EXPECT_EQ(fs::identityOf("C:\\ZDWAVE\\M2.wav"), identity);
  EXPECT_NE(fs::identityOf("C:\\ZDWAVE\\M1.WAV"), identity);
  EXPECT_FALSE(fs::identityOf(staged).has_value());
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\M1.WAV"), QByteArray("theirs"));
  EXPECT_EQ(errorOf([&] { fs::NameIfFree(staged, "C:\\ZDWAVE\\M3.wav"); }), fs::FileNotFound);
}

}  // namespace
}  // namespace fstest
