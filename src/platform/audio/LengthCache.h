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
//
// A measurement is remembered in memory at once and written down by the cache's own
// writer thread: a sync can take hundreds of milliseconds on a slow or busy disk, and
// the thread that measured is often the window thread, which runs the players' timers.
// The writer takes whatever is waiting in one go (several lines in one write and one
// fdatasync, or one rewrite). It is a thread of its own, not the file layer's kept
// threads: those run a task on the caller's thread when they are all busy, which would
// bring the wait back to the window thread. The process-wide cache is flushed when the
// program ends normally (an exit hook); a crash may lose the last few measurements,
// which costs only a scan of those files at their next open.
#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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
  // Writes down what is waiting, then ends the writer thread.
  ~LengthCache();
  LengthCache(const LengthCache&) = delete;
  LengthCache& operator=(const LengthCache&) = delete;
  // The process-wide cache, in the current data root. Never destroyed (a measurement may
  // still arrive from another thread while the program ends); flushed by an exit hook.
  static LengthCache& instance();

  // The version of the file behind an open descriptor; nullopt when it cannot be read.
  static std::optional<FileVersion> versionOf(int fd, const std::filesystem::path& path);

  std::optional<MeasuredLength> find(const FileVersion& version);
  // Remembers (or replaces) the measurement of a file and returns without waiting for the
  // disk; failures to write are passed over. A staging file of the file layer (platform::fs::isStagingName) is remembered in memory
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
  // Waits until every measurement handed over so far is written down (or its write failed).
  void flush();
  // Forgets what was read, so that the next use reads the file again (tests); what is
  // waiting is written down first.
  void reload();
  // Tests: while held, the writer starts no new disk work (flush() and reload() still
  // write what is waiting).
  void holdWrites(bool held);

 private:
  struct Entry {
    qint64 size = 0;
    qint64 mtimeNs = 0;
    MeasuredLength length;
    quint64 order = 0;  // when it was remembered
  };
  using Lock = std::unique_lock<std::mutex>;
  void loadLocked(Lock& lock);
  // Drops the oldest entries beyond the bound; true when any went.
  bool evictLocked();
  // Hands one entry to the writer.
  void handOverLocked(Lock& lock, const std::string& path, const Entry& e);
  bool busyLocked() const { return !pending_.empty() || rewriteWanted_ || writing_; }
  // Waits until the writer has nothing left (the hold does not apply).
  void waitIdleLocked(Lock& lock);
  void writerLoop();
  // Writes what is pending: appended, or the file rewritten when it must be. The lock is
  // let go while the disk works.
  void writePendingLocked(Lock& lock);

  const int maxEntries_;
  std::mutex mutex_;
  bool loaded_ = false;
  std::filesystem::path file_;  // the file the entries were read from
  std::unordered_map<std::string, Entry> entries_;
  quint64 next_ = 0;

  // What the file holds (kept by the writer).
  qint64 lines_ = 0;       // lines in the file, valid or not
  bool haveHeader_ = false;    // the file exists and starts as ours
  bool needsRewrite_ = false;  // the file ends in a torn line

  // The writer thread, started at the first hand-over.
  std::vector<std::pair<std::string, Entry>> pending_;  // lines to append, oldest first
  bool rewriteWanted_ = false;  // entries went from memory: the file is rewritten whole
  bool writing_ = false;        // the writer is at the disk
  bool held_ = false;
  int waiters_ = 0;  // flush() calls waiting: the hold does not apply
  bool stop_ = false;
  std::condition_variable wake_;  // the writer: work or stop
  std::condition_variable idle_;  // flush(): nothing left
  std::thread writer_;
};

}  // namespace platform::audio
