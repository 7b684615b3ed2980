// Test hooks: failures injected on paths, and the observer of folder syncs.
#include "platform/fs/FsInternal.h"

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

}  // namespace

namespace detail {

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
