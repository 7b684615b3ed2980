#pragma once
// Shared ground for the file-layer tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/fs/Fs.h"

// Readable QString output in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fstest {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

// Error number a call throws, 0 when it returns.
template <typename F>
int errorOf(F&& f) {
  try {
    f();
  } catch (const fs::FileError& e) {
    return e.number();
  }
  return 0;
}

// Writes bytes at a host path, as another program would.
inline void writeHost(const stdfs::path& path, const char* bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Sets a host folder's modification time `secondsAgo` in the past.
inline void ageFolder(const stdfs::path& folder, int secondsAgo) {
  stdfs::last_write_time(folder, stdfs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

class FsTest : public testsupport::ZedraTest {
 protected:
  // Every name in a host folder, temporaries included, sorted.
  static std::vector<std::string> hostEntries(const stdfs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Makes drive D a symbolic link to a folder named `target` outside the data root.
  stdfs::path linkDriveD(const std::string& target) {
    const stdfs::path outside = stdfs::path(dataHome->path().toStdString()) / "media" / target;
    stdfs::create_directories(outside);
    stdfs::create_directory_symlink(outside, fs::driveFolder(QChar('D')));
    return outside;
  }
};

// The suites the tests are named by, each on the same ground.
using FsPaths = FsTest;
using FsIo = FsTest;
using FsShared = FsTest;
using FsListing = FsTest;
using FsNew = FsTest;
using FsStale = FsTest;
using FsNameIndex = FsTest;

}  // namespace fstest
