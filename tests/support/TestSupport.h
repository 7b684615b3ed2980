#pragma once
// Shared test ground: every test that derives from ZedraTest starts with a fresh
// data root (XDG_DATA_HOME in a new temporary folder, drive C created), a
// ManualClock installed as the program clock, and every registered reset hook run.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/time/Clock.h"

namespace testsupport {

// Hooks run before each ZedraTest (window registry, dialogs, audio engine...).
void addResetHook(std::function<void()> hook);
void runResetHooks();

// Host path of a Windows path, for assertions on files.
QString hostPath(const QString& winPath);
// Whole file as bytes; empty when missing.
QByteArray readHostFile(const QString& winPath);
void writeHostFile(const QString& winPath, const QByteArray& bytes);
// A process id that no process has (a child that has exited and been reaped): the owner of
// files a crashed program left.
int deadProcessId();

class ZedraTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::time::ManualClock clock;
  std::unique_ptr<QTemporaryDir> dataHome;
};

}  // namespace testsupport
