// Test hooks: failures injected on paths, the observer of folder syncs, and the listing hook.
#include "platform/fs/FsInternal.h"
#include "platform/fs/ListingHook.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::fs {

namespace {

QString faultKey(const QString& winPath) {
  try {
    return parse(winPath, true).full().toCaseFolded();
  } catch (const FileError&) {
    return winPath.toCaseFolded();
  }
}

bool faultCovers(const QString& faultKey, const QString& key) {
  if (key == faultKey) return true;
  if (faultKey.endsWith(QLatin1Char('\\'))) return key.startsWith(faultKey);
  return key.size() > faultKey.size() && key.startsWith(faultKey) &&
         key[faultKey.size()] == QLatin1Char('\\');
}

std::optional<int> findFault(const std::vector<Fault>& faults, const QString& key) {
  for (const Fault& f : faults) {
    if (faultCovers(f.key, key)) return f.number;
  }
  return std::nullopt;
}

void setFault(std::vector<Fault>& faults, const QString& key, int number) {
  std::erase_if(faults, [&](const Fault& f) { return f.key == key; });
  if (number != 0) faults.push_back({key, number});
}

struct ListingHook {
  std::atomic<bool> set{false};  // a pass asks for the lock only while a test has set one
  std::mutex mutex;
  std::function<void(const stdfs::path&)> hook;
};

ListingHook& listingHook() {
  static ListingHook h;
  return h;
}

}  // namespace

namespace detail {

void listingRead(const stdfs::path& folder) {
  ListingHook& h = listingHook();
  if (!h.set.load(std::memory_order_acquire)) return;
  std::function<void(const stdfs::path&)> hook;
  {
    std::lock_guard lock(h.mutex);
    hook = h.hook;
  }
  if (hook) hook(folder);
}

// Test hook: a failure after the data is written but before it is committed.
void checkCommitFault(const QString& fullWinPath) {
  const QString key = faultKey(fullWinPath);
  std::optional<int> n;
  {
    std::lock_guard lock(mutex());
    n = findFault(state().commitFaults, key);
  }
  if (n) fail(*n, fullWinPath);
}

bool faultsSet() {
  std::lock_guard lock(mutex());
  return !state().faults.empty();
}

}  // namespace detail

void setFolderSyncObserver(std::function<void(const std::filesystem::path&)> observer) {
  std::lock_guard lock(mutex());
  state().folderSyncObserver = std::move(observer);
}

void setListingHook(std::function<void(const std::filesystem::path&)> hook) {
  ListingHook& h = listingHook();
  std::lock_guard lock(h.mutex);
  h.set.store(bool(hook), std::memory_order_release);
  h.hook = std::move(hook);
}

void injectFault(const QString& winPath, int number) {
  const QString key = faultKey(winPath);
  std::lock_guard lock(mutex());
  setFault(state().faults, key, number);
}

void injectCommitFault(const QString& winPath, int number) {
  const QString key = faultKey(winPath);
  std::lock_guard lock(mutex());
  setFault(state().commitFaults, key, number);
}

void clearFaults() {
  std::lock_guard lock(mutex());
  state().faults.clear();
  state().commitFaults.clear();
}

void checkFault(const QString& fullWinPath) {
  {
    std::lock_guard lock(mutex());
    if (state().faults.empty()) return;
  }
  const QString key = faultKey(fullWinPath);
  std::optional<int> n;
  {
    std::lock_guard lock(mutex());
    n = findFault(state().faults, key);
  }
  if (n) fail(*n, fullWinPath);
}

}  // namespace platform::fs
