// The name index of large folders: case-insensitive look-ups without a pass over the folder.
#include "platform/fs/FsInternal.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::fs {

namespace {

// Case-insensitive look-ups in large folders: an audio folder holds a file or two per
// catalogue id, and a player asks for names that do not exist (".wav" of an MP3 item) at
// every item. A folder's names are read once into an index. On a local file system the
// kernel tells of every name made, renamed or removed in a watched folder (inotify),
// whoever changes it, so the index follows the changes as they come, this program's own
// and another program's alike, and a folder being written (an import into the on-air
// drive) is never read whole again. Elsewhere (a network mount, whose changes made on
// other machines are never told) the index is trusted only while the folder's modification
// time is unchanged and at least two seconds old, so that a coarse clock never hides a
// file created since; a folder changed more recently is read afresh.
struct NameIndex {
  int watch = -1;  // the kernel's watch; -1: the time rule applies
  timespec mtime{};
  // Being read: the notices that come meanwhile wait here, to be applied over what is read.
  bool reading = false;
  // Which pass it was made for: a pass whose index was dropped meanwhile (notices were lost)
  // never fills the one a later pass made in its place.
  unsigned long long pass = 0;
  std::thread::id reader;
  std::vector<std::pair<bool, std::string>> noticed;  // (added, name)
  std::unordered_map<std::string, std::vector<std::string>> byFolded;  // folded -> exact names, sorted
  void add(std::string name) {
    auto& names = byFolded[foldAscii(name)];
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) names.insert(at, std::move(name));
  }
  void remove(const std::string& name) {
    const auto slot = byFolded.find(foldAscii(name));
    if (slot == byFolded.end()) return;
    std::erase(slot->second, name);
    if (slot->second.empty()) byFolded.erase(slot);
  }
};

using FolderKey = std::pair<dev_t, ino_t>;

struct Indexes {
  std::mutex mutex;
  std::condition_variable read;  // a folder's names have been read
  int notices = -2;  // the inotify descriptor; -1 when none could be had, -2 not tried yet
  unsigned long long passes = 0;
  std::map<FolderKey, NameIndex> byFolder;
  std::unordered_map<int, FolderKey> folderOfWatch;
};

Indexes& indexes() {
  static Indexes i;
  return i;
}

std::atomic<long> g_folderPasses{0};

// File systems whose changes the kernel may not hear of: those made on another machine.
bool toldOfEveryChange(const stdfs::path& folder) {
  struct statfs fsInfo {};
  if (::statfs(folder.c_str(), &fsInfo) != 0) return false;
  switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and the like)
    case 0x00C36400UL:  // Ceph
    case 0x01021997UL:  // 9P
    case 0x5346414FUL:  // AFS
    case 0x564C:        // NCP
      return false;
    default:
      return true;
  }
}

// Applies the notices that came since the last look (the caller holds the mutex).
void takeNotices(Indexes& x) {
  if (x.notices < 0) return;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(x.notices, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: none left
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        // Notices were lost: every index is read afresh when next asked.
        for (auto& [key, index] : x.byFolder)
          if (index.watch >= 0) ::inotify_rm_watch(x.notices, index.watch);
        x.byFolder.clear();
        x.folderOfWatch.clear();
        x.read.notify_all();
        continue;
      }
      const auto folder = x.folderOfWatch.find(e->wd);
      if (folder == x.folderOfWatch.end()) continue;
      if (e->mask & IN_IGNORED) {  // the folder is gone, or its watch was removed
        x.byFolder.erase(folder->second);
        x.folderOfWatch.erase(folder);
        x.read.notify_all();
        continue;
      }
      const auto index = x.byFolder.find(folder->second);
      if (index == x.byFolder.end() || e->len == 0) continue;
      const bool added = e->mask & (IN_CREATE | IN_MOVED_TO);
      if (!added && !(e->mask & (IN_DELETE | IN_MOVED_FROM))) continue;
      if (index->second.reading) index->second.noticed.emplace_back(added, e->name);
      else if (added) index->second.add(e->name);
      else index->second.remove(e->name);
    }
  }
}

// Reads a folder's names into its index: a whole pass over it, made without the lock so
// that look-ups in other folders go on meanwhile (one in this folder waits for it). The
// notices that come during the pass are applied over it. Called and returns with `lock`
// held; false when the folder could not be read (its index is gone then).
bool build(Indexes& x, std::unique_lock<std::mutex>& lock, const stdfs::path& folder, const FolderKey& key) {
  NameIndex* index = &x.byFolder[key];
  if (x.notices == -2) x.notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (x.notices >= 0 && index->watch < 0 && toldOfEveryChange(folder)) {
    index->watch = ::inotify_add_watch(x.notices, folder.c_str(),
                                       IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    if (index->watch >= 0) x.folderOfWatch[index->watch] = key;
  }
  index->reading = true;
  index->noticed.clear();
  const unsigned long long pass = ++x.passes;
  index->pass = pass;
  index->reader = std::this_thread::get_id();
  lock.unlock();
  NameIndex names;
  countFolderPass();
  const bool complete = forEachName(folder, [&](const char* name) { names.add(name); });
  lock.lock();
  takeNotices(x);
  const auto found = x.byFolder.find(key);
  // Dropped meanwhile (its folder went, or notices were lost), perhaps made again by a later
  // look-up whose pass is under way or done: what this pass read may miss changes since.
  if (found == x.byFolder.end() || found->second.pass != pass) {
    x.read.notify_all();
    return false;
  }
  index = &found->second;
  if (!complete) {
    x.byFolder.erase(found);  // a watch made stays without an index: its notices are passed over
    x.read.notify_all();
    return false;
  }
  for (auto& [added, name] : index->noticed) {
    if (added) names.add(std::move(name));
    else names.remove(name);
  }
  index->byFolded = std::move(names.byFolded);
  index->noticed.clear();
  index->reading = false;
  x.read.notify_all();
  return true;
}

}  // namespace

long folderPasses() { return g_folderPasses; }

namespace detail {

void countFolderPass() { ++g_folderPasses; }

// Every exact spelling of `hostName` in the folder (sorted); nullopt when the folder cannot
// be indexed now (it is read by the caller).
std::optional<std::vector<std::string>> spellingsInIndex(const stdfs::path& folder, const std::string& hostName) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  const FolderKey key{st.st_dev, st.st_ino};
  Indexes& x = indexes();
  std::unique_lock lock(x.mutex);
  takeNotices(x);
  // A pass under way over this folder is waited for; one asked from inside this thread's own
  // pass (a test's listing hook) reads the folder itself rather than wait for ever.
  bool ownPass = false;
  x.read.wait(lock, [&] {
    const auto it = x.byFolder.find(key);
    if (it == x.byFolder.end() || !it->second.reading) return true;
    ownPass = it->second.reader == std::this_thread::get_id();
    return ownPass;
  });
  if (ownPass) return std::nullopt;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const bool fresh = now.tv_sec - st.st_mtim.tv_sec < 2;
  auto it = x.byFolder.find(key);
  const bool sameTime = it != x.byFolder.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
                        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (it == x.byFolder.end() || (it->second.watch < 0 && !sameTime && !fresh)) {
    if (!build(x, lock, folder, key)) return std::nullopt;
    it = x.byFolder.find(key);
    if (it == x.byFolder.end()) return std::nullopt;
    it->second.mtime = st.st_mtim;
  }
  const NameIndex& index = it->second;
  // Without notices, a folder changed in the last two seconds may change again within the
  // same tick of its clock: its index is not trusted yet.
  if (index.watch < 0 && (fresh || index.mtime.tv_sec != st.st_mtim.tv_sec || index.mtime.tv_nsec != st.st_mtim.tv_nsec))
    return std::nullopt;
  const auto found = index.byFolded.find(foldAscii(hostName));
  if (found == index.byFolded.end()) return std::vector<std::string>();
  return found->second;
}

void forgetIndexOf(const stdfs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return;
  Indexes& x = indexes();
  std::lock_guard lock(x.mutex);
  const auto it = x.byFolder.find({st.st_dev, st.st_ino});
  // A watched folder's index follows its changes by itself; one being read is read afresh
  // when next asked, once its pass is over.
  if (it != x.byFolder.end() && it->second.watch < 0 && !it->second.reading) x.byFolder.erase(it);
}

}  // namespace detail

}  // namespace platform::fs
