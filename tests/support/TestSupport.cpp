#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
