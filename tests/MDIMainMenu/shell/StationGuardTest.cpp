// One zdmain per data root: a second start never plays, never touches the station's files,
// and the guard dies with the process that holds it.
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <csignal>
#include <filesystem>

#include "MDIMainMenu/shell/StationGuard.h"
#include "ShellFixture.h"

namespace shelltest {
namespace {

using Guard = shell::StationGuard;
namespace stdfs = std::filesystem;

// Runs the window thread's events until `done` or a minute has passed: the bound only
// turns a missing answer into a failure, it decides nothing.
template <class Done>
void runEventsUntil(Done done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 200);
}

// A program started by the holder that outlives it; killed whatever the test's outcome.
struct Orphan {
  pid_t pid = 0;
  ~Orphan() {
    if (pid > 0) ::kill(pid, SIGKILL);
  }
};

// The station as the running zdmain has it mid-run (a random run recorded, its day log with
// an append under way) and zdmain itself started again on it, as the menu entry clicked a
// second time or a second autostart entry does: the second ends, the first is asked to
// come forward, and no file of the station changes.
TEST_F(ShellTest, SecondZdmainOnTheDataRootEndsAndBringsTheFirstForward) {
  put(paths::RegOcxDta(), "1\r\n");
  put(paths::ResetOnDta(), "\"1\"\r\n");
  const QByteArray reset = "\"1\"\r\n\"RANDOM\"\r\n\"\"\r\n\"\"\r\n";
  put(paths::ResetDta(), reset);
  putRandomCatalogue();
  const QByteArray log = "\"01-05-2026\",\"09:00:00 AM\",\"M1\",\"A\",\"R\"\r\n\"01-05-2026\",\"09:03";
  put("C:\\ZDTEMPLT\\MON.LOG", log);

  Guard first(platform::fs::dataRoot());
  ASSERT_EQ(first.state(), Guard::State::Held);
  int cameForward = 0;
  ASSERT_TRUE(first.serve([&] { ++cameForward; })) << first.error().toStdString();

  // The child has this test's data root, config home, offscreen windows and no sound card.
  testsupport::ChildProcess second({ZDMAIN_PROGRAM});
  ASSERT_TRUE(second.started());
  runEventsUntil([&] { return cameForward > 0; });
  EXPECT_EQ(cameForward, 1);
  if (cameForward == 0) second.kill(SIGKILL);  // it plays beside the first
  const int status = second.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

  EXPECT_EQ(file(paths::ResetDta()), reset);
  EXPECT_EQ(file("C:\\ZDTEMPLT\\MON.LOG"), log) << "the append under way was cut";
  EXPECT_FALSE(exists(paths::ZdErrorLog())) << file(paths::ZdErrorLog()).toStdString();
  EXPECT_FALSE(exists("C:\\ZEDRA\\RESETRND.DTA")) << "the random player was loaded";
}

// The guard is the holder's: killed, it leaves its lock file and socket on disk and a
// program it started still running, and the next start is the station's zdmain.
TEST_F(ShellTest, StationGuardDiesWithItsHolderNotWithWhatItStarted) {
  const stdfs::path root = platform::fs::dataRoot();
  testsupport::ChildProcess holder({STATION_GUARD_CHILD, QString::fromStdString(root.string()), "serve", "spawn"});
  const QByteArray said = holder.readUntil("\n");
  ASSERT_TRUE(said.startsWith("held ")) << said.toStdString();
  Orphan started{pid_t(said.mid(5).trimmed().toInt())};
  ASSERT_GT(started.pid, 0);
  {
    Guard second(root);
    EXPECT_EQ(second.state(), Guard::State::Running);
    EXPECT_TRUE(second.askToComeForward(60000)) << "the holder answers from its own event loop";
  }
  holder.kill(SIGKILL);
  holder.wait();
  ASSERT_EQ(::kill(started.pid, 0), 0) << "the program the holder started still runs";
  EXPECT_TRUE(stdfs::exists(root / "zdmain.lock"));
  EXPECT_TRUE(stdfs::exists(root / "zdmain.socket"));

  Guard next(root);
  EXPECT_EQ(next.state(), Guard::State::Held) << next.error().toStdString();
  EXPECT_TRUE(next.serve([] {})) << next.error().toStdString();
  Guard third(root);
  EXPECT_EQ(third.state(), Guard::State::Running);
}

// Guards in one process behave as in two (each is its own open of the lock file): one per
// data root, released when its holder lets go, stale files no obstacle.
TEST_F(ShellTest, StationGuardIsOnePerDataRoot) {
  const stdfs::path a = platform::fs::dataRoot();
  const stdfs::path b = stdfs::path(dataHome->path().toStdString()) / "other station" / "zedra";
  {
    Guard first(a);
    ASSERT_EQ(first.state(), Guard::State::Held);
    EXPECT_EQ(Guard(a).state(), Guard::State::Running);
    Guard elsewhere(b);  // a data root not made yet: made, and its own station
    EXPECT_EQ(elsewhere.state(), Guard::State::Held);
    EXPECT_TRUE(stdfs::is_directory(b));
    // Without a listener the holder cannot be asked: the second start gets no answer.
    EXPECT_FALSE(Guard(b).askToComeForward(0));
  }
  // Released: the next takes it, over a lock file and a "socket" that are stale junk.
  {
    QFile junk(QString::fromStdString((a / "zdmain.socket").string()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("stale");
  }
  Guard again(a);
  EXPECT_EQ(again.state(), Guard::State::Held);
  EXPECT_TRUE(again.serve([] {})) << again.error().toStdString();

  // A data root too deep for a local socket keeps the guard; only the asking is lost.
  const stdfs::path deep = stdfs::path(dataHome->path().toStdString()) / std::string(120, 'd') / "zedra";
  Guard held(deep);
  EXPECT_EQ(held.state(), Guard::State::Held);
  EXPECT_FALSE(held.serve([] {}));
  EXPECT_FALSE(held.error().isEmpty());
  Guard later(deep);
  EXPECT_EQ(later.state(), Guard::State::Running);
  EXPECT_FALSE(later.askToComeForward(1000));
}

// Asked by a later start, the running zdmain's main window comes forward.
TEST_F(ShellTest, AskedByALaterStartTheMainWindowComesForward) {
  startSetUp();
  clock.advance(2800);  // past the splash
  auto station = shell::claimStation();
  ASSERT_NE(station, nullptr);
  ASSERT_EQ(station->state(), Guard::State::Held);
  QWidget* window = menu().widget();
  window->showMinimized();
  ASSERT_TRUE(window->isMinimized());

  const QString root = QString::fromStdString(platform::fs::dataRoot().string());
  testsupport::ChildProcess later({STATION_GUARD_CHILD, root, "ask"});
  runEventsUntil([&] { return !window->isMinimized(); });
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(later.readUntil("\n"), "answered\n");
}

// The start-up's claim: the first start holds the guard; a later one whose running zdmain
// cannot be asked says so in a box and ends.
TEST_F(ShellTest, ClaimStationHoldsOrSaysThatZdmainRuns) {
  auto station = shell::claimStation();
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->state(), Guard::State::Held);
  station.reset();

  Guard running(platform::fs::dataRoot());  // holds, does not answer
  ASSERT_EQ(running.state(), Guard::State::Held);
  dialogs().expectMsgBox(platform::vbOK);
  EXPECT_EQ(shell::claimStation(), nullptr);
  ASSERT_EQ(dialogs().transcript().size(), 1u);
  EXPECT_EQ(dialogs().transcript()[0].title, "Zedra");
  EXPECT_EQ(dialogs().transcript()[0].text,
            "zdmain is already running on this station's data (" + QString::fromStdString(platform::fs::dataRoot().string()) +
                ").\nThis start ends; the running zdmain goes on.");
  EXPECT_EQ(dialogs().transcript()[0].style, platform::vbOKOnly + platform::vbInformation);
}

}  // namespace
}  // namespace shelltest
