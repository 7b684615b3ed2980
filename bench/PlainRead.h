#pragma once
// The baseline of the load benchmarks: a catalogue read as plainly as the system allows,
// without the project's own file layer. One listing of the folder, then each file opened,
// read whole and closed. Returns the seconds it took; says so when it read nothing.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double plainRead(const std::string& folder, const std::vector<std::string>& files) {
  const auto t0 = std::chrono::steady_clock::now();
  size_t names = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (readdir(d)) ++names;
    closedir(d);
  }
  char buf[4096];
  size_t bytes = 0;
  for (const std::string& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes += size_t(n);
    ::close(fd);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (names == 0 || bytes == 0) std::fprintf(stderr, "plain read found nothing in %s\n", folder.c_str());
  return seconds;
}

}  // namespace bench
