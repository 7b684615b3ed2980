// Folder listings (kept for large folders while they are unchanged), name patterns, and the
// order that sorts names ignoring case.
#include "platform/fs/FsInternal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::fs {

namespace {

// Ordinary files and folders of a host folder as (name, isFolder), skipping our temporaries.
// The entry type comes with the listing; only links and entries of unknown type cost a
// stat (a link counts as what it points to).
struct Entry {
  QString name;
  bool folder;
};
std::vector<Entry> readFolder(const stdfs::path& folder, const QString& winPath) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) failErrno(errno, folder, winPath, true);
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{d};
  const int dfd = ::dirfd(d);
  std::vector<Entry> out;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) failErrno(errno, folder, winPath, true);
      break;
    }
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    if (std::strncmp(name, kTempMark, sizeof kTempMark - 1) == 0) continue;
    bool regular = e->d_type == DT_REG, directory = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(dfd, name, &st, 0) != 0) continue;
      regular = S_ISREG(st.st_mode);
      directory = S_ISDIR(st.st_mode);
    }
    if (regular || directory) out.push_back({QString::fromUtf8(name), directory});
  }
  return out;
}

bool isAscii(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Sorts entries by name ignoring case, equal names by exact name.
void sortEntries(std::vector<Entry>& entries) {
  QStringList names;
  names.reserve(qsizetype(entries.size()));
  for (const Entry& e : entries) names << e.name;
  const std::vector<qsizetype> order = orderIgnoringCase(names, true);
  names.clear();
  // Each name is copied afresh in the sorted order, so that the names lie in memory in the
  // order every pass over the listing walks them, not in the order the folder gave them.
  std::vector<Entry> out;
  out.reserve(entries.size());
  for (const qsizetype i : order) out.push_back({QString(entries[size_t(i)].name.constData(), entries[size_t(i)].name.size()), entries[size_t(i)].folder});
  entries = std::move(out);
}

// Listings of large folders (the catalogue holds a file per recording, and a load lists it
// once per kind) are kept while the folder is unchanged, on the same rule as the name
// index: the folder's identity and modification time are the same, and it was not changed
// in the last two seconds (a coarse clock could hide a later change). This layer's own
// changes to a folder drop its listing at once.
constexpr size_t kCachedListingSize = 512;
struct CachedListing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::shared_ptr<const std::vector<Entry>> entries;
};
std::mutex& listingMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, CachedListing>& listings() {
  static std::unordered_map<std::string, CachedListing> m;
  return m;
}

}  // namespace

namespace detail {

// Forgets what is known of a folder's names after this layer changed them.
void forgetFolder(const stdfs::path& folder) {
  {
    std::lock_guard lock(listingMutex());
    listings().erase(folder.string());
  }
  forgetIndexOf(folder);
}

}  // namespace detail

namespace {

// Files and folders of a host folder in the listing order.
std::shared_ptr<const std::vector<Entry>> folderEntries(const stdfs::path& folder, const QString& winPath) {
  struct stat st {};
  bool cacheable = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (cacheable) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    cacheable = now.tv_sec - st.st_mtim.tv_sec >= 2;
  }
  const std::string key = folder.string();
  if (cacheable) {
    std::lock_guard lock(listingMutex());
    const auto it = listings().find(key);
    if (it != listings().end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.entries;
  }
  std::vector<Entry> entries = readFolder(folder, winPath);
  sortEntries(entries);
  auto shared = std::make_shared<const std::vector<Entry>>(std::move(entries));
  std::lock_guard lock(listingMutex());
  if (cacheable && shared->size() >= kCachedListingSize) listings()[key] = {st.st_dev, st.st_ino, st.st_mtim, shared};
  else listings().erase(key);
  return shared;
}

char16_t foldChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
  return c.toCaseFolded().unicode();
}

// * any run of characters, ? one character, ignoring case.
bool matchOne(QStringView pattern, QStringView name) {
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == QLatin1Char('?') || foldChar(pattern[p]) == foldChar(name[n]))) {
      ++p;
      ++n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

QStringList splitPatterns(const QString& patterns) {
  QStringList out;
  for (const QString& raw : patterns.split(QLatin1Char(';'))) {
    QString p = raw.trimmed();
    if (p.isEmpty()) continue;
    if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // classic: "*.*" is every file
    out << p;
  }
  if (out.isEmpty()) out << QStringLiteral("*");
  return out;
}

bool matchesAny(const QStringList& patterns, const QString& name) {
  for (const QString& p : patterns) {
    if (matchOne(p, name)) return true;
  }
  return false;
}

Target prepareFolder(const QString& winDir) {
  Target t = prepare(winDir);
  if (!isDir(t.host)) fail(PathNotFound, t.win);
  return t;
}

}  // namespace

namespace detail {

bool hasWildcard(const QString& s) {
  return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// Splits "C:\ZDDATA\M*.DAT" into the folder "C:\ZDDATA" and the pattern "M*.DAT".
std::pair<QString, QString> splitFolderAndPattern(const QString& winPattern) {
  qsizetype cut = -1;
  for (qsizetype i = winPattern.size() - 1; i >= 0; --i) {
    if (isSeparator(winPattern[i])) {
      cut = i;
      break;
    }
  }
  const bool hasDrive =
      winPattern.size() >= 2 && winPattern[1] == QLatin1Char(':') && isAsciiLetter(winPattern[0]);
  QString folder, pattern;
  if (cut >= 0) {
    folder = winPattern.left(cut + 1);
    pattern = winPattern.mid(cut + 1);
  } else if (hasDrive) {
    folder = winPattern.left(2);
    pattern = winPattern.mid(2);
  } else {
    folder = QString();
    pattern = winPattern;
  }
  return {folder, pattern};
}

QString folderOrCurrent(const QString& folder) {
  return folder.isEmpty() ? CurDir() : folder;
}

// Ordinary files of a folder matching any of the ";"-joined patterns, sorted.
QStringList matchingFiles(const Target& t, const QString& patterns) {
  const QStringList pats = splitPatterns(patterns);
  QStringList out;
  const auto entries = folderEntries(t.host, t.win);
  // A name beginning with "." is a hidden file: listings show ordinary files only.
  for (const Entry& e : *entries)
    if (!e.folder && !e.name.startsWith(u'.') && matchesAny(pats, e.name)) out << e.name;
  return out;
}

}  // namespace detail

bool matchesPattern(QStringView pattern, QStringView name) { return matchOne(pattern, name); }

std::vector<qsizetype> orderIgnoringCase(const QStringList& texts, bool exactTies) {
  std::vector<qsizetype> order(size_t(texts.size()));
  for (size_t i = 0; i < order.size(); ++i) order[i] = qsizetype(i);
  const auto tie = [&texts, exactTies](qsizetype a, qsizetype b) { return exactTies && texts[a] < texts[b]; };
  if (!std::all_of(texts.begin(), texts.end(), isAscii)) {
    std::stable_sort(order.begin(), order.end(), [&texts, &tie](qsizetype a, qsizetype b) {
      const int c = QString::compare(texts[a], texts[b], Qt::CaseInsensitive);
      return c != 0 ? c < 0 : tie(a, b);
    });
    return order;
  }
  // ASCII texts (nearly all) sort by lower-case keys made once, the same order as the
  // comparison ignoring case, kept side by side in one buffer: a catalogue's hundred
  // thousand names make no text per key.
  std::string keys;
  keys.reserve(size_t(std::accumulate(texts.begin(), texts.end(), qsizetype(0),
                                      [](qsizetype n, const QString& t) { return n + t.size(); })));
  std::vector<size_t> ends(order.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    for (const QChar c : texts[qsizetype(i)]) {
      const char16_t u = c.unicode();
      keys += char(u >= u'A' && u <= u'Z' ? u - u'A' + u'a' : u);
    }
    ends[i] = keys.size();
  }
  const std::string_view all(keys);
  const auto key = [&all, &ends](qsizetype i) {
    const size_t begin = i == 0 ? 0 : ends[size_t(i) - 1];
    return all.substr(begin, ends[size_t(i)] - begin);
  };
  std::stable_sort(order.begin(), order.end(), [&key, &tie](qsizetype a, qsizetype b) {
    const std::string_view ka = key(a);
    const std::string_view kb = key(b);
    return ka != kb ? ka < kb : tie(a, b);
  });
  return order;
}


QStringList listFiles(const QString& winDir, const QString& patterns) {
  return matchingFiles(prepareFolder(winDir), patterns);
}

QStringList listDirs(const QString& winDir) {
  const Target t = prepareFolder(winDir);
  QStringList out;
  const auto entries = folderEntries(t.host, t.win);
  for (const Entry& e : *entries)
    if (e.folder) out << e.name;
  return out;
}

QStringList dir(const QString& winPattern) {
  auto [folder, pattern] = splitFolderAndPattern(winPattern);
  folder = folderOrCurrent(folder);
  validateParts(splitComponents(pattern), winPattern, true);
  const Target t = prepare(folder);
  if (!isDir(t.host)) return {};
  return matchingFiles(t, pattern);
}

}  // namespace platform::fs
