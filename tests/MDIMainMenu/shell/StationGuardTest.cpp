// One zdmain per data root: a second start never plays, never touches the station's files,
// and the guard dies with the process that holds it.
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstring>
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

// A user no station belongs to, for the requests and answers of another user: nobody, or
// when the tests run as nobody, the user before it.
uid_t otherUid() { return ::geteuid() == 65534 ? 65533 : 65534; }

// In a forked child: from now on runs as `uid` (the test runs as root). False when the
// test's environment does not allow it.
bool becomeUser(uid_t uid) {
  return uid == ::geteuid() || (::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0);
}

// A forked child, killed and reaped whatever the test's outcome.
struct Forked {
  pid_t pid = -1;
  ~Forked() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// A descriptor closed whatever the test's outcome.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

sockaddr_un socketAddress(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
  return addr;
}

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
                ") as process " + QString::number(::getpid()) + ".\nThis start ends; the running zdmain goes on.");
  EXPECT_EQ(dialogs().transcript()[0].style, platform::vbOKOnly + platform::vbInformation);
}

// A running zdmain that is stopped or hung holds the station and takes a later start's request
// without answering: the later start names its process, says it did not answer and may be
// hung, and how to end it, after a bounded wait. Requests that pile up unanswered past the
// holder's queue are told the same. Continued, it answers again.
TEST_F(ShellTest, ALaterStartNamesARunningZdmainThatDoesNotAnswerAndHowToEndIt) {
  const stdfs::path root = platform::fs::dataRoot();
  testsupport::ChildProcess holder({STATION_GUARD_CHILD, QString::fromStdString(root.string()), "serve"});
  ASSERT_TRUE(holder.readUntil("\n").startsWith("held ")) << "the holder serves";
  const pid_t pid = holder.pid();
  Guard later(root);
  ASSERT_EQ(later.state(), Guard::State::Running);
  EXPECT_EQ(later.holderPid(), pid) << "the kernel's table of locks names the holder";
  const Guard::Reply awake = later.ask(60000);
  EXPECT_TRUE(awake.answered);
  EXPECT_FALSE(awake.silent);
  EXPECT_EQ(awake.pid, pid);

  holder.kill(SIGSTOP);
  dialogs().expectMsgBox(platform::vbOK);
  EXPECT_EQ(shell::claimStation(200), nullptr);
  ASSERT_EQ(dialogs().transcript().size(), 1u);
  const QString p = QString::number(pid);
  EXPECT_EQ(dialogs().transcript()[0].text,
            "zdmain is already running on this station's data (" + QString::fromStdString(root.string()) +
                ") as process " + p +
                ", but it did not answer: it may be hung.\nThis start ends and leaves that zdmain as it is. If the "
                "station is silent, end it in a terminal with\n    kill -9 " + p + "\nthen start zdmain again.");
  EXPECT_EQ(dialogs().transcript()[0].style, platform::vbOKOnly + platform::vbExclamation);
  EXPECT_EQ(dialogs().transcript()[0].title, "Zedra");

  // Past its queue of requests a connection is refused at once: still silent, still named.
  for (int attempt = 0; attempt < 12; ++attempt) {
    SCOPED_TRACE(attempt);
    const Guard::Reply stopped = later.ask(0);
    EXPECT_FALSE(stopped.answered);
    EXPECT_TRUE(stopped.silent);
    EXPECT_EQ(stopped.pid, pid);
  }

  // Continued, it takes the requests queued meanwhile and answers again; until it has, a
  // request may still find the queue full (the bound only turns no answer into a failure).
  holder.kill(SIGCONT);
  QElapsedTimer waited;
  waited.start();
  bool answered = false;
  while (!answered && waited.elapsed() < 60000)
    if (!(answered = later.askToComeForward(1000))) ::poll(nullptr, 0, 10);
  EXPECT_TRUE(answered) << "continued, it answers again";
}

// What each side trusts: a peer of this user, and a socket file of this user's that no one
// else may open.
TEST(StationGuardTrust, OnlyThisUsersPeerAndSocketFile) {
  const uid_t self = ::geteuid();
  EXPECT_TRUE(shell::trustsPeer(self));
  EXPECT_FALSE(shell::trustsPeer(self + 1));
  EXPECT_FALSE(shell::trustsPeer(self == 0 ? otherUid() : 0)) << "root's process is another user's too";
  struct Case {
    mode_t mode;
    uid_t owner;
    bool trusted;
  };
  for (const Case& c : std::vector<Case>{{S_IFSOCK | 0600, self, true},
                                         {S_IFSOCK | 0700, self, true},
                                         {S_IFSOCK | 0660, self, false},
                                         {S_IFSOCK | 0602, self, false},
                                         {S_IFSOCK | 0610, self, false},
                                         {S_IFSOCK | 0600, self + 1, false},
                                         {S_IFREG | 0600, self, false},
                                         {S_IFLNK | 0600, self, false}}) {
    struct stat file {};
    file.st_mode = c.mode;
    file.st_uid = c.owner;
    EXPECT_EQ(shell::trustsSocketFile(file), c.trusted) << std::oct << c.mode << std::dec << " of " << c.owner;
  }
}

// A later start asks only a socket file that the holder made as this user left it: opened to
// others, handed to another user, or a link to the real one, it is not the holder's and the
// start gets no answer from it. As it was, the holder answers again.
TEST_F(ShellTest, ALaterStartAsksOnlyASocketFileOfThisUsersThatNoOneElseMayOpen) {
  const stdfs::path root = platform::fs::dataRoot();
  testsupport::ChildProcess holder({STATION_GUARD_CHILD, QString::fromStdString(root.string()), "serve"});
  ASSERT_TRUE(holder.readUntil("\n").startsWith("held ")) << "the holder serves";
  const std::string socketFile = (root / "zdmain.socket").string();
  const std::string moved = (root / "real.socket").string();
  struct Case {
    const char* name;
    std::function<bool()> tamper, restore;  // false: this environment cannot do it
    bool answered;
  };
  const auto chmodTo = [&](mode_t m) { return [&, m] { return ::chmod(socketFile.c_str(), m) == 0; }; };
  const auto chownTo = [&](uid_t u) { return [&, u] { return ::chown(socketFile.c_str(), u, gid_t(-1)) == 0; }; };
  const std::vector<Case> cases = {
      {"as the holder made it", [] { return true; }, [] { return true; }, true},
      {"open to everyone", chmodTo(0666), chmodTo(0600), false},
      {"open to the group", chmodTo(0660), chmodTo(0600), false},
      {"another user's", chownTo(otherUid()), chownTo(::geteuid()), false},
      {"a link to the holder's socket",
       [&] { return ::rename(socketFile.c_str(), moved.c_str()) == 0 && ::symlink(moved.c_str(), socketFile.c_str()) == 0; },
       [&] { return ::unlink(socketFile.c_str()) == 0 && ::rename(moved.c_str(), socketFile.c_str()) == 0; }, false},
  };
  Guard later(root);
  ASSERT_EQ(later.state(), Guard::State::Running);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.tamper()) {
      ASSERT_NE(::geteuid(), 0u) << std::strerror(errno);
      continue;  // only root hands a file to another user
    }
    EXPECT_EQ(later.askToComeForward(60000), c.answered);
    ASSERT_TRUE(c.restore()) << std::strerror(errno);
    EXPECT_TRUE(later.askToComeForward(60000)) << "restored, the holder answers";
  }
}

// A process of another user is neither heard nor believed, with the socket's mode as the
// only barrier gone: the holder neither comes forward nor answers a request whose sender runs
// as another user, and a later start does not take an answer from a listener that runs as
// another user for the holder's. The same requests and answers from this user are taken,
// which shows it is the user that decides. Needs root, to run a process as another user.
TEST_F(ShellTest, StationGuardHearsAndBelievesOnlyThisUsersProcesses) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root";
  const stdfs::path root = platform::fs::dataRoot();
  const std::string socketFile = (root / "zdmain.socket").string();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0) << "another user finds the socket in the data root";

  for (const uid_t sender : {::geteuid(), otherUid()}) {
    SCOPED_TRACE(sender == otherUid() ? "a request from another user" : "a request from this user");
    Guard holder(root);
    ASSERT_EQ(holder.state(), Guard::State::Held);
    int cameForward = 0;
    ASSERT_TRUE(holder.serve([&] { ++cameForward; })) << holder.error().toStdString();
    ASSERT_EQ(::chmod(socketFile.c_str(), 0666), 0);  // everyone may connect: only the check refuses
    // The sender connects (the kernel notes its user then) and leaves the connection to the
    // test, which reads the holder's answer.
    Fd request{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    ASSERT_GE(request.fd, 0);
    Forked child{::fork()};
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      const sockaddr_un there = socketAddress("zdmain.socket");
      if (::chdir(root.c_str()) != 0 || !becomeUser(sender)) ::_exit(2);
      ::_exit(::connect(request.fd, reinterpret_cast<const sockaddr*>(&there), sizeof there) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    child.pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot run a process as another user";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sender connected";
    pollfd p{request.fd, POLLIN, 0};
    runEventsUntil([&] { return ::poll(&p, 1, 0) > 0; });
    char reply[8] = {};
    const ssize_t got = ::recv(request.fd, reply, sizeof reply, MSG_DONTWAIT);
    if (sender == otherUid()) {
      EXPECT_EQ(got, 0) << "the holder closes without an answer";
      EXPECT_EQ(cameForward, 0);
    } else {
      EXPECT_EQ(QByteArray(reply, int(std::max<ssize_t>(got, 0))), "ok\n");
      EXPECT_EQ(cameForward, 1);
    }
  }

  for (const uid_t listener : {::geteuid(), otherUid()}) {
    SCOPED_TRACE(listener == otherUid() ? "an answer from another user" : "an answer from this user");
    // A listener that answers every request as the holder would, on a socket file that passes
    // as the holder's: this user's, mode 0600. The kernel notes its user when it listens.
    ::unlink(socketFile.c_str());
    Fd listening{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const sockaddr_un here = socketAddress(socketFile);
    ASSERT_EQ(::bind(listening.fd, reinterpret_cast<const sockaddr*>(&here), sizeof here), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(socketFile.c_str(), 0600), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    Fd readyRead{ready[0]}, readyWrite{ready[1]};
    Forked child{::fork()};
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      if (!becomeUser(listener) || ::listen(listening.fd, 8) != 0) ::_exit(2);
      (void)!::write(readyWrite.fd, "r", 1);
      for (;;) {
        const int c = ::accept(listening.fd, nullptr, nullptr);
        if (c < 0) continue;
        (void)::send(c, "ok\n", 3, MSG_NOSIGNAL);
        ::close(c);
      }
    }
    ::close(readyWrite.fd);
    readyWrite.fd = -1;
    char r = 0;
    if (::read(readyRead.fd, &r, 1) != 1) GTEST_SKIP() << "cannot run a process as another user";
    ::close(listening.fd);
    listening.fd = -1;
    EXPECT_EQ(Guard(root).askToComeForward(60000), listener != otherUid());
  }
}

}  // namespace
}  // namespace shelltest
