#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "UiTesting.h"

namespace launch = platform::launch;
using launch::DesktopLauncher;

namespace {

// A fresh data root and a PATH that holds only the programs a test puts there.
class LauncherTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    savedPath = qgetenv("PATH");
    ASSERT_TRUE(bin.isValid());
    qputenv("PATH", bin.path().toUtf8());
  }
  void TearDown() override {
    qputenv("PATH", savedPath);
    ZedraTest::TearDown();
  }
  QString install(const QString& name) {
    const QString p = bin.path() + "/" + name;
    makeProgram(p);
    return p;
  }
  static void makeProgram(const QString& hostPath, int exitStatus = 0) {
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile f(hostPath);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(exitStatus).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QByteArray savedPath;
  QTemporaryDir bin;
};

TEST_F(LauncherTest, DesktopToolsMapToTheInstalledLinuxPrograms) {
  struct Case {
    QStringList installed;
    QString program;
    QString expectExecutable;  // file name; empty: not available
    QStringList expectArgs;    // "<alsamixer>" stands for the full path of alsamixer
  };
  const std::vector<Case> cases = {
      {{"pavucontrol", "alsamixer", "xterm"}, launch::programs::VolumeControl(), "pavucontrol", {}},
      {{"alsamixer", "xterm"}, launch::programs::VolumeControl(), "xterm", {"-e", "<alsamixer>"}},
      {{"alsamixer", "x-terminal-emulator", "xterm"}, launch::programs::VolumeControl(), "x-terminal-emulator", {"-e", "<alsamixer>"}},
      {{"alsamixer"}, launch::programs::VolumeControl(), "", {}},
      {{"pavucontrol"}, launch::programs::ControlPanel(), "pavucontrol", {}},
      // Keys go into the started control panel: never a terminal mixer.
      {{"alsamixer", "xterm"}, launch::programs::ControlPanel(), "", {}},
      {{"gnome-sound-recorder", "audacity"}, launch::programs::SoundRecorder(), "gnome-sound-recorder", {}},
      {{"audacity"}, launch::programs::SoundRecorder(), "audacity", {}},
      {{}, launch::programs::SoundRecorder(), "", {}},
      {{}, launch::programs::Explorer(), "", {}},
      {{}, launch::programs::TextViewer(), "", {}},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    qputenv("PATH", dir.path().toUtf8());
    for (const QString& p : c.installed) makeProgram(dir.path() + "/" + p);
    const launch::Command cmd = DesktopLauncher::commandFor(c.program, {});
    SCOPED_TRACE(c.program.toStdString() + " with " + c.installed.join(",").toStdString());
    if (c.expectExecutable.isEmpty()) {
      EXPECT_TRUE(cmd.executable.isEmpty());
      EXPECT_FALSE(cmd.error.isEmpty());
      continue;
    }
    EXPECT_TRUE(cmd.error.isEmpty()) << cmd.error.toStdString();
    EXPECT_EQ(cmd.executable, dir.path() + "/" + c.expectExecutable);
    QStringList args = c.expectArgs;
    args.replaceInStrings("<alsamixer>", dir.path() + "/alsamixer");
    EXPECT_EQ(cmd.args, args);
  }
}

TEST_F(LauncherTest, TextViewerAndExplorerOpenHostPathsOfTheDataRoot) {
  const QString xdg = install("xdg-open");
  const auto viewer = DesktopLauncher::commandFor("C:\\Program Files\\Accessories\\wordpad.exe",
                                                  {"C:\\ZEDRA\\ZDERROR.LOG"});
  EXPECT_EQ(viewer.executable, xdg);
  EXPECT_EQ(viewer.args, QStringList{testsupport::hostPath("C:\\ZEDRA\\ZDERROR.LOG")});

  // A host path (a shipped manual chapter) passes unchanged, blanks and all.
  const auto chapter = DesktopLauncher::commandFor(launch::programs::TextViewer(), {"/opt/zedra/manual/1 start.txt"});
  EXPECT_EQ(chapter.args, QStringList{"/opt/zedra/manual/1 start.txt"});

  const auto explorer = DesktopLauncher::commandFor(launch::programs::Explorer(), {});
  EXPECT_EQ(explorer.executable, xdg);
  EXPECT_EQ(explorer.args, QStringList{QString::fromStdString((platform::fs::dataRoot() / "drives").string())});
}

TEST_F(LauncherTest, RegistrationHasNothingToDoAndCountsAsStarted) {
  DesktopLauncher l;
  const auto s = l.start(launch::programs::Registration(), {"MMTypesX.OCX", "MMWaveX.OCX"}, launch::vbNormalFocus);
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.pid, 0);
}

TEST_F(LauncherTest, MakersProgramsRunOnlyWhenARunnableFileIsOnTheDrive) {
  const QString prog = launch::programs::NetworkSwitching();
  auto missing = DesktopLauncher::commandFor(prog, {});
  EXPECT_TRUE(missing.executable.isEmpty());
  EXPECT_EQ(missing.error, "The program file does not exist.");

  // A copied DOS program is no Linux program.
  testsupport::writeHostFile(prog, "MZ");
  auto dos = DesktopLauncher::commandFor(prog, {});
  EXPECT_EQ(dos.error, "The file is not a program this computer can run.");

  // The station may put a runnable program there; it starts in the current directory.
  makeProgram(testsupport::hostPath(prog));
  platform::fs::MkDir("C:\\ZEDRA\\WORK");
  platform::fs::ChDir("C:\\ZEDRA\\WORK");
  auto ok = DesktopLauncher::commandFor(prog, {"C:\\ZEDRA\\EDITSAT.DTA", "plain"});
  EXPECT_TRUE(ok.error.isEmpty());
  EXPECT_EQ(ok.executable, QFileInfo(testsupport::hostPath(prog)).absoluteFilePath());
  EXPECT_EQ(ok.args, (QStringList{testsupport::hostPath("C:\\ZEDRA\\EDITSAT.DTA"), "plain"}));
  EXPECT_EQ(QFileInfo(ok.workingDirectory).canonicalFilePath(),
            QFileInfo(testsupport::hostPath("C:\\ZEDRA\\WORK")).canonicalFilePath());

  DesktopLauncher l;
  const auto s = l.start(prog, {}, launch::vbNormalFocus);
  EXPECT_TRUE(s.ok) << s.error.toStdString();
  EXPECT_GT(s.pid, 0);
}

TEST_F(LauncherTest, ShellNamesAProgramThatCannotStartAndGoesOn) {
  launch::setLauncher(nullptr);
  platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
  const auto s = launch::Shell(launch::programs::DiskMonitor(), {}, launch::vbMinimizedFocus);
  EXPECT_FALSE(s.ok);
  const auto& box = platform::ui::test::dialogs().transcript().back();
  EXPECT_EQ(box.text, "The program C:\\ZEDRA\\DISKMON.EXE could not be started.\nThe program file does not exist.");
  EXPECT_EQ(box.title, "Zedra");
  EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbExclamation);

}

// A desktop tool's box names the Linux program tried (the ones looked for when none is
// installed, the command run when it ended at once with an error) and how to set one up.
TEST_F(LauncherTest, ADesktopToolThatWillNotStartNamesTheLinuxProgramAndHowToSetOneUp) {
  launch::setLauncher(nullptr);
  const QString drives = QString::fromStdString((platform::fs::dataRoot() / "drives").string());
  const QString mixerSetUp = "To set one up, install the desktop's mixer, for example:\n    sudo apt-get install pavucontrol";
  const QString settingsSetUp =
      "To set them up, install the desktop's sound settings, for example:\n    sudo apt-get install pavucontrol";
  const QString recorderSetUp =
      "To set one up, install a sound recorder, for example:\n    sudo apt-get install gnome-sound-recorder";
  const QString folderSetUp =
      "No program may be set up on this computer to open folders. To set one up, install a file manager and make it "
      "the program for folders, in the desktop's settings (Default Applications) or in a terminal, for example:\n"
      "    sudo apt-get install xdg-utils thunar\n"
      "    xdg-mime default thunar.desktop inode/directory";
  struct Case {
    QString program;
    QString installed;  // a program on PATH that ends at once with status 3; empty: none
    QString text;
  };
  const std::vector<Case> cases = {
      {launch::programs::VolumeControl(), "",
       "The volume control (pavucontrol, or alsamixer in a terminal) could not be started.\n"
       "No mixer is installed (pavucontrol, or alsamixer with a terminal).\n" + mixerSetUp},
      {launch::programs::VolumeControl(), "pavucontrol",
       "The volume control (pavucontrol) could not be started.\nIt ended at once with exit status 3.\n" + mixerSetUp},
      {launch::programs::ControlPanel(), "",
       "The sound settings (pavucontrol) could not be started.\n"
       "No sound settings program is installed (pavucontrol).\n" + settingsSetUp},
      {launch::programs::SoundRecorder(), "",
       "The sound recorder (gnome-sound-recorder or audacity) could not be started.\n"
       "No sound recorder is installed (gnome-sound-recorder or audacity).\n" + recorderSetUp},
      {launch::programs::SoundRecorder(), "audacity",
       "The sound recorder (audacity) could not be started.\nIt ended at once with exit status 3.\n" + recorderSetUp},
      {launch::programs::Explorer(), "",
       "The file manager (xdg-open) could not be started.\nxdg-open is not installed.\n" + folderSetUp},
      {launch::programs::Explorer(), "xdg-open",
       "The file manager (xdg-open " + drives + ") could not be started.\nIt ended at once with exit status 3.\n" +
           folderSetUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.toStdString() + " with " + c.installed.toStdString());
    for (const QString& name : QDir(bin.path()).entryList(QDir::Files)) QFile::remove(bin.path() + "/" + name);
    if (!c.installed.isEmpty()) makeProgram(bin.path() + "/" + c.installed, 3);
    platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
    launch::Shell(c.program, {}, launch::vbNormalFocus);
    EXPECT_EQ(launch::waitForStartedPrograms(10000), 0);
    ASSERT_FALSE(platform::ui::test::dialogs().transcript().empty());
    EXPECT_EQ(platform::ui::test::dialogs().transcript().back().text, c.text);
  }
  EXPECT_EQ(platform::ui::test::dialogs().transcript().size(), cases.size());
}

// xdg-open with no viewer for the file ends at once with an error: that is a failed start
// too, with the same box; a program that ends well shows none.
TEST_F(LauncherTest, AProgramThatEndsAtOnceWithAnErrorGetsTheSameBox) {
  launch::setLauncher(nullptr);
  makeProgram(bin.path() + "/xdg-open", 1);
  const auto s = launch::Shell(launch::programs::Explorer(), {}, launch::vbNormalFocus);
  EXPECT_TRUE(s.ok);  // it did start
  EXPECT_GT(s.pid, 0);
  platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
  EXPECT_EQ(launch::waitForStartedPrograms(10000), 0);
  ASSERT_EQ(platform::ui::test::dialogs().transcript().size(), 1u);
  const auto& box = platform::ui::test::dialogs().transcript().back();
  EXPECT_TRUE(box.text.startsWith("The file manager (xdg-open ") &&
              box.text.contains(") could not be started.\nIt ended at once with exit status 1.\n"))
      << box.text.toStdString();
  EXPECT_EQ(box.title, "Zedra");
  EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbExclamation);

  // Ending well is no failure; a start made without Shell only reports.
  makeProgram(bin.path() + "/xdg-open", 0);
  launch::Shell(launch::programs::Explorer(), {}, launch::vbNormalFocus);
  EXPECT_EQ(launch::waitForStartedPrograms(10000), 0);
  makeProgram(bin.path() + "/xdg-open", 3);
  EXPECT_TRUE(launch::launcher().start(launch::programs::Explorer(), {}, launch::vbNormalFocus).ok);
  EXPECT_EQ(launch::waitForStartedPrograms(10000), 0);
  EXPECT_EQ(platform::ui::test::dialogs().transcript().size(), 1u);
}

// The manual and the error log go to the desktop's viewer for text files. When none is set
// up (xdg-open gives up at once, or is not there), the box says so and how to set one up,
// naming the file in its place on this computer.
TEST_F(LauncherTest, ADocumentWithNoTextViewerSaysHowToSetOneUp) {
  launch::setLauncher(nullptr);
  const QString log = testsupport::hostPath("C:\\ZEDRA\\ZDERROR.LOG");
  const QString expected =
      "No text viewer is set up on this computer to open " + log +
      ".\nTo set one up, install a text editor and make it the program for text files, in the desktop's settings "
      "(Default Applications) or in a terminal, for example:\n"
      "    sudo apt-get install xdg-utils mousepad\n"
      "    xdg-mime default mousepad.desktop text/plain";
  for (int status : {3, 4}) {
    SCOPED_TRACE(status);
    makeProgram(bin.path() + "/xdg-open", status);
    platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
    EXPECT_TRUE(launch::Shell("C:\\Program Files\\Accessories\\wordpad.exe", {"C:\\ZEDRA\\ZDERROR.LOG"}).ok);
    EXPECT_EQ(launch::waitForStartedPrograms(10000), 0);
    ASSERT_FALSE(platform::ui::test::dialogs().transcript().empty());
    EXPECT_EQ(platform::ui::test::dialogs().transcript().back().text, expected);
  }
  QFile::remove(bin.path() + "/xdg-open");
  platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
  EXPECT_FALSE(launch::Shell(launch::programs::TextViewer(), {"C:\\ZEDRA\\ZDERROR.LOG"}).ok);
  EXPECT_EQ(platform::ui::test::dialogs().transcript().back().text, expected);
  EXPECT_EQ(platform::ui::test::dialogs().transcript().size(), 3u);
}

// A window watch the test drives: a program has shown a window when the test says so.
class ScriptedWindowWatch : public launch::WindowWatch {
 public:
  void watch(qint64 pid, std::function<void()> shown) override { watched[pid] = std::move(shown); }
  void forget(qint64 pid) override { watched.erase(pid); }
  void show(qint64 pid) {
    auto it = watched.find(pid);
    ASSERT_NE(it, watched.end()) << "the program is watched until it ends";
    auto shown = std::move(it->second);
    watched.erase(it);
    shown();
  }
  std::map<qint64, std::function<void()>> watched;
};

// A desktop tool that gives up only after a while (xdg-open on a busy machine takes half a
// minute) is told whenever it ends, with when it ended, unless it showed a window first: the
// operator saw that. Each tool waits until the test releases it, the clock having moved on.
TEST_F(LauncherTest, AToolThatFailsLaterIsToldWhenItEndsUnlessItShowedAWindow) {
  launch::setLauncher(nullptr);
  ScriptedWindowWatch windows;
  launch::setWindowWatch(&windows);
  struct Restore {
    ~Restore() { launch::setWindowWatch(nullptr); }
  } restore;
  const QString drives = QString::fromStdString((platform::fs::dataRoot() / "drives").string());
  const QString folderSetUp =
      "No program may be set up on this computer to open folders. To set one up, install a file manager and make it "
      "the program for folders, in the desktop's settings (Default Applications) or in a terminal, for example:\n"
      "    sudo apt-get install xdg-utils thunar\n"
      "    xdg-mime default thunar.desktop inode/directory";
  const QString chapter = testsupport::hostPath("C:\\ZEDRA\\MANUAL.TXT");
  struct Case {
    const char* name;
    QString program;
    QStringList args;
    QString end;        // how the tool ends once released: "exit N" or a signal it sends itself
    qint64 afterMs;     // the clock's move before the release
    bool showsWindow;   // it showed a window before it ended
    QString text;       // the box; empty: none
  };
  const std::vector<Case> cases = {
      {"folder program that gives up after 31 s", launch::programs::Explorer(), {}, "exit 3", 31000, false,
       "The file manager (xdg-open " + drives + ") could not be started.\nIt ended with exit status 3, 31 s after it "
       "was started.\n" + folderSetUp},
      {"folder program that crashes after 8 s", launch::programs::Explorer(), {}, "kill -SEGV $$", 8000, false,
       "The file manager (xdg-open " + drives + ") could not be started.\nIt crashed 8 s after it was started.\n" +
           folderSetUp},
      {"text viewer that gives up after 20 s", launch::programs::TextViewer(), {"C:\\ZEDRA\\MANUAL.TXT"}, "exit 4",
       20000, false,
       "No text viewer is set up on this computer to open " + chapter +
           ".\nTo set one up, install a text editor and make it the program for text files, in the desktop's settings "
           "(Default Applications) or in a terminal, for example:\n"
           "    sudo apt-get install xdg-utils mousepad\n"
           "    xdg-mime default mousepad.desktop text/plain"},
      {"folder program that fails at once", launch::programs::Explorer(), {}, "exit 3", 0, false,
       "The file manager (xdg-open " + drives + ") could not be started.\nIt ended at once with exit status 3.\n" +
           folderSetUp},
      {"folder window closed after an hour with an error", launch::programs::Explorer(), {}, "exit 1", 3600000, true, ""},
      {"folder window that crashed after a minute", launch::programs::Explorer(), {}, "kill -SEGV $$", 60000, true, ""},
      {"folder program that ends well after a minute", launch::programs::Explorer(), {}, "exit 0", 60000, false, ""},
  };
  const QString release = bin.path() + "/release";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(release);
    {
      QFile tool(bin.path() + "/xdg-open");
      ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // Waits for the release (two minutes at most, then ends well: a test that stopped early
      // leaves nothing running), then ends as the case says.
      tool.write(QStringLiteral("#!/bin/sh\nn=0\nwhile [ ! -e '%1' ] && [ $n -lt 2400 ]; do /bin/sleep 0.05; n=$((n+1)); "
                                "done\n[ -e '%1' ] || exit 0\n%2\n")
                     .arg(release, c.end)
                     .toUtf8());
      tool.close();
      tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const launch::Started s = launch::Shell(c.program, c.args, launch::vbNormalFocus);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    ASSERT_EQ(windows.watched.count(s.pid), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(platform::ui::test::dialogs().transcript().empty()) << "nothing is told while it runs";
    clock.advance(c.afterMs);
    if (c.showsWindow) windows.show(s.pid);
    if (!c.text.isEmpty()) platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_EQ(launch::waitForStartedPrograms(60000), 0);
    EXPECT_TRUE(windows.watched.empty()) << "an ended program is no longer watched";
    if (c.text.isEmpty()) {
      EXPECT_TRUE(platform::ui::test::dialogs().transcript().empty());
    } else {
      ASSERT_EQ(platform::ui::test::dialogs().transcript().size(), 1u);
      const auto& box = platform::ui::test::dialogs().transcript().back();
      EXPECT_EQ(box.text, c.text);
      EXPECT_EQ(box.title, "Zedra");
      EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbExclamation);
    }
    platform::ui::test::dialogs().clear();
  }
}

TEST_F(LauncherTest, KeySenderTypesOnlyIntoAFoundWindow) {
  EXPECT_EQ(launch::DesktopKeySender::keyNames("mu{ENTER}"), (QStringList{"m", "u", "Return"}));
  EXPECT_EQ(launch::DesktopKeySender::keyNames("a~{TAB}"), (QStringList{"a", "Return", "Tab"}));
  launch::DesktopKeySender k;
  EXPECT_FALSE(k.sendKeys(0, "mu{ENTER}"));  // nothing was started
  EXPECT_FALSE(k.sendKeys(12345, "mu{ENTER}"));  // no window tool on this PATH
}

}  // namespace
