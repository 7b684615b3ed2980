// Failures injected on paths (the test hooks).
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

TEST_F(FsIo, InjectedFaultsReachTheCallerForAPathAndEverythingBelowIt) {
  fs::MkDir("C:\\ZDWAVE");
  fs::writeAtomic("C:\\ZDWAVE\\M1.wav", "RIFF");
  fs::writeAtomic("C:\\ZDWAVEX.DAT", "other");
  fs::injectFault("c:/zdwave", fs::PathNotFound);
  const std::function<void()> ops[] = {
      [] { fs::readAll("C:\\ZDWAVE\\M1.wav"); },
      [] { fs::writeAtomic("C:\\ZDWAVE\\M2.wav", "x"); },
      [] { fs::appendDurable("C:\\ZDWAVE\\M1.wav", "x"); },
      [] { fs::FileCopy("C:\\ZDWAVEX.DAT", "C:\\ZDWAVE\\M3.wav"); },
      [] { fs::FileLen("C:\\ZDWAVE\\M1.wav"); },
      [] { fs::Kill("C:\\ZDWAVE\\M1.wav"); },
      [] { fs::listFiles("C:\\ZDWAVE", "*"); },
      [] { fs::ChDir("C:\\ZDWAVE"); },
      [] { fs::checkFault("C:\\ZDWAVE\\SUB\\M1.wav"); },
  };
  for (const auto& op : ops) EXPECT_EQ(errorOf(op), fs::PathNotFound);
  EXPECT_FALSE(fs::fileExists("C:\\ZDWAVE\\M1.wav"));
  // A sibling whose name merely starts the same is untouched.
  EXPECT_EQ(fs::readAll("C:\\ZDWAVEX.DAT"), QByteArray("other"));
  fs::ChDir("C:\\");
  EXPECT_EQ(errorOf([] { fs::checkFault("zdwave\\m1.wav"); }), fs::PathNotFound);

  fs::clearFaults();
  EXPECT_EQ(fs::readAll("C:\\ZDWAVE\\M1.wav"), QByteArray("RIFF"));
  fs::checkFault("C:\\ZDWAVE\\M1.wav");
}

TEST_F(FsIo, ResolveAndCheckFaultAreSafeFromAnotherThread) {
  fs::MkDir("C:\\ZDWAVE");
  fs::MkDir("C:\\ZDDATA");
  std::thread audio([] {
    for (int i = 0; i < 2000; ++i) {
      (void)fs::resolve("C:\\ZDWAVE\\M1.wav");
      try {
        fs::checkFault("C:\\ZDWAVE\\M1.wav");
      } catch (const fs::FileError&) {
      }
    }
  });
  for (int i = 0; i < 2000; ++i) {
    fs::ChDir(i % 2 ? "C:\\ZDWAVE" : "C:\\ZDDATA");
    fs::injectFault("C:\\ZDWAVE\\M1.wav", i % 2 ? fs::DiskNotReady : 0);
  }
  audio.join();
  EXPECT_EQ(fs::CurDir(), "C:\\ZDWAVE");
}

}  // namespace
}  // namespace fstest
