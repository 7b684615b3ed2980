#pragma once
// Exact lengths of sound files that were measured once, remembered across runs.
//
// A full MP3 scan of a one-hour file takes most of a second; the players open their
// items on the window thread. Every measurement (the first open of a file, whoever
// opens it: entry screens, recorders, importers, players) is remembered here, keyed
// by the file's path, size and modification time, so that the next open of the same
// version of the file does no scan. A file that changed in any of the three is
// measured again.
//
// The cache lives in <data root>/lengths.cache: one line per file, each with its own
// checksum, appended durably (one write and fdatasync) and rewritten whole (temporary
// file, fsync, rename, folder fsync) when it has grown past its bound or holds a torn
// line. A damaged line or file is passed over: the cache only ever saves work, it
// never decides what a file holds. It is safe to use from any thread.
#include <QString>
#include <QtGlobal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::audio {

// One version of a file on disk.
struct FileVersion {
  std::string path;  // absolute host path, as opened
  qint64 size = 0;
  qint64 mtimeNs = 0;  // modification time, nanoseconds since the epoch
};

// What a measurement found.
struct MeasuredLength {
  qint64 frames = 0;
  int rate = 0;
  int channels = 0;
  std::string kind;  // the decoder that measured it ("mpg123")
  bool operator==(const MeasuredLength&) const = default;
};

class LengthCache {
 public:
  explicit LengthCache(int maxEntries = kMaxEntries) : maxEntries_(maxEntries) {}
  // The process-wide cache, in the current data root.
  static LengthCache& instance();

  // The version of the file behind an open descriptor; nullopt when it cannot be read.
  static std::optional<FileVersion> versionOf(int fd, const std::filesystem::path& path);

  std::optional<MeasuredLength> find(const FileVersion& version);
  // Remembers (or replaces) the measurement of a file; failures to write are passed over.
  // A staging file of the file layer (platform::fs::isStagingName) is remembered in memory
  // only: it is renamed or removed moments later, so a line for it would only ever be dead.
  void remember(const FileVersion& version, const MeasuredLength& length);
  // A measured file was renamed from `from` to `to` (absolute host paths, as opened): its
  // measurement is remembered under the new name, if the file there is the same version.
  void renamed(const std::filesystem::path& from, const std::filesystem::path& to);

  // Files remembered at most (by default); the oldest measurements go first.
  static constexpr int kMaxEntries = 10000;
  // <data root>/lengths.cache
  static std::filesystem::path filePath();
  int size();
  // Forgets what was read, so that the next use reads the file again (tests).
  void reload();

 private:
  struct Entry {
    qint64 size = 0;
    qint64 mtimeNs = 0;
    MeasuredLength length;
    quint64 order = 0;  // when it was remembered
  };
  void loadLocked();
  void rewriteLocked();
  bool appendLocked(const std::string& path, const Entry& e);
  // Writes one entry: appended, or the file rewritten when it must be.
  void writeLocked(const std::string& path, const Entry& e);

  const int maxEntries_;
  std::mutex mutex_;
  bool loaded_ = false;
  std::filesystem::path file_;  // the file the entries were read from
  std::unordered_map<std::string, Entry> entries_;
  quint64 next_ = 0;
  qint64 lines_ = 0;       // lines in the file, valid or not
  bool haveHeader_ = false;    // the file exists and starts as ours
  bool needsRewrite_ = false;  // the file ends in a torn line
};

}  // namespace platform::audio
