#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/fs/Fs.h"

namespace testsupport {
namespace {
std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
}  // namespace

void addResetHook(std::function<void()> hook) { hooks().push_back(std::move(hook)); }
void runResetHooks() {
  for (auto& h : hooks()) h();
}

QString hostPath(const QString& winPath) {
  return QString::fromStdString(platform::fs::resolve(winPath).string());
}

int deadProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

ChildProcess::ChildProcess(const QStringList& command, const QStringList& env) {
  std::vector<std::string> args, vars;
  for (const QString& a : command) args.push_back(a.toStdString());
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  for (const QString& v : env) vars.push_back(v.toStdString());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& v : vars) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // Its input is a pipe this process holds open until the child has ended: a child that
  // waits for the end of its input waits until then, whatever input the test runner gave.
  int outPipe[2], inPipe[2];
  if (args.empty() || ::pipe2(outPipe, O_CLOEXEC) != 0) return;
  if (::pipe2(inPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(inPipe[0]);
  out_ = outPipe[0];
  in_ = inPipe[1];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && status_ == -1) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (out_ >= 0) ::close(out_);
  if (in_ >= 0) ::close(in_);
}

QByteArray ChildProcess::readUntil(const QByteArray& text) {
  char buf[65536];
  while (out_ >= 0 && (text.isEmpty() || !said_.contains(text))) {
    pollfd p{out_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 60000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said_.append(buf, n);
  }
  return said_;
}

void ChildProcess::kill(int signal) {
  if (pid_ > 0 && status_ == -1) ::kill(pid_, signal);
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  if (status_ == -1) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
  }
  return status_;
}

QByteArray readHostFile(const QString& winPath) {
  QFile f(hostPath(winPath));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeHostFile(const QString& winPath, const QByteArray& bytes) {
  const QString p = hostPath(winPath);
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
  f.write(bytes);
}

void ZedraTest::SetUp() {
  dataHome = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dataHome->isValid());
  qputenv("XDG_DATA_HOME", dataHome->path().toUtf8());
  // The desktop's autostart folder lies under the config home: never the tester's own.
  qputenv("XDG_CONFIG_HOME", (dataHome->path() + "/config").toUtf8());
  platform::time::setClock(&clock);
  platform::fs::resetForTests();
  runResetHooks();
}

void ZedraTest::TearDown() {
  runResetHooks();
  platform::time::setClock(nullptr);
  platform::time::setRandom(nullptr);
}

}  // namespace testsupport
