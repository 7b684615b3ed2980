// Windows paths taken apart, checked, and found on the host (by exact name, else ignoring case).
#include "platform/fs/FsInternal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform::fs {

namespace detail {

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}
QChar upperLetter(QChar c) { return c.toUpper(); }
int driveIndex(QChar upper) { return upper.unicode() - u'A'; }

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

// Characters a Windows file name can never hold; ":" after the drive is ordinary.
bool isForbiddenInName(QChar c) {
  switch (c.unicode()) {
    case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
      return true;
    default:
      return isControl(c);
  }
}

QString toQ(const stdfs::path& p) { return QString::fromStdString(p.string()); }
std::string toHost(const QString& s) { return s.toStdString(); }

QStringList splitComponents(QStringView text) {
  QStringList out;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      if (i > start) out << text.mid(start, i - start).toString();
      start = i + 1;
    }
  }
  return out;
}

void validateParts(const QStringList& parts, const QString& winPath, bool allowWildcards) {
  for (const QString& part : parts) {
    if (part == QLatin1String(".") || part == QLatin1String("..")) fail(BadFileName, winPath);
    for (QChar c : part) {
      if (allowWildcards && (c == QLatin1Char('*') || c == QLatin1Char('?'))) continue;
      if (isForbiddenInName(c)) fail(BadFileName, winPath);
    }
  }
}

// Splits a Windows path; relative names take the current drive and that drive's
// current directory. Throws 52 for empty names, "." / "..", control characters.
Parsed parse(const QString& winPath, bool allowWildcards) {
  if (winPath.isEmpty()) fail(BadFileName, winPath);
  Parsed p;
  QStringView rest(winPath);
  QString curDir;
  {
    std::lock_guard lock(mutex());
    State& s = state();
    if (winPath.size() >= 2 && winPath[1] == QLatin1Char(':') && isAsciiLetter(winPath[0])) {
      p.drive = upperLetter(winPath[0]);
      rest = rest.mid(2);
    } else {
      p.drive = s.drive;
    }
    curDir = s.dirs[driveIndex(p.drive)];
  }
  if (rest.isEmpty() || !isSeparator(rest[0])) p.parts = splitComponents(curDir);
  p.parts += splitComponents(rest);
  validateParts(p.parts, winPath, allowWildcards);
  return p;
}

bool isDir(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::is_directory(p, ec);
}
bool isRegular(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::is_regular_file(p, ec);
}
bool lexists(const stdfs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace detail

namespace {

bool equalAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

namespace detail {

std::string foldAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::vector<std::string> allSpellings(const stdfs::path& folder, const QString& name) {
  const std::string hostName = toHost(name);
  const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    if (auto indexed = spellingsInIndex(folder, hostName)) return std::move(*indexed);
  }
  std::vector<std::string> found;
  countFolderPass();
  forEachName(folder, [&](const char* entry) {
    if (ascii) {
      // Large audio folders: a plain byte comparison settles the common case.
      if (!equalAsciiIgnoringCase(entry, hostName)) return;
    } else if (QString::fromUtf8(entry).compare(name, Qt::CaseInsensitive) != 0) {
      return;
    }
    found.emplace_back(entry);
  });
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace detail

namespace {

// The name in a folder that equals `name` ignoring case; the smallest by exact
// name when several do, so that the choice never depends on directory order.
std::optional<std::string> findIgnoringCase(const stdfs::path& folder, const QString& name) {
  std::vector<std::string> all = allSpellings(folder, name);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

}  // namespace

namespace detail {

// Host path of parsed components: existing components matched exactly, then ignoring case.
// The host path the components name exactly. When it exists, the component-by-component
// look-up below gives the same path (every component matches by exact name), so callers
// try it first and walk only when it is missing.
stdfs::path exactPath(const Parsed& p) {
  std::string host = rootPath().string();
  host.reserve(host.size() + 16 + size_t(p.parts.size()) * 16);
  host += "/drives/";
  host += char(p.drive.unicode());
  for (const QString& part : p.parts) {
    host += '/';
    host += toHost(part);
  }
  return stdfs::path(std::move(host));
}

stdfs::path resolveParsed(const Parsed& p, const QString& winPath) {
  const stdfs::path base = rootPath() / "drives" / std::string(1, char(p.drive.unicode()));
  stdfs::path cur = base;
  qsizetype walked = 0;  // components matched so far
  if (!p.parts.isEmpty()) {
    stdfs::path exact = exactPath(p);
    if (lexists(exact)) return exact;
    // A new or missing file in a folder named exactly (the common case): only its own
    // name is looked for.
    if (p.parts.size() > 1 && isDir(exact.parent_path())) {
      cur = exact.parent_path();
      walked = p.parts.size() - 1;
    }
  }
  if (walked == 0 && !isDir(base)) fail(DeviceUnavailable, winPath);
  bool existing = true;
  for (qsizetype i = walked; i < p.parts.size(); ++i) {
    const QString& part = p.parts[i];
    const std::string name = toHost(part);
    if (existing) {
      if (lexists(cur / name)) {
        cur /= name;
        continue;
      }
      // A staging name is this layer's own and exact: no other case of it is looked for.
      if (name.rfind(kTempMark, 0) != 0) {
        if (auto found = findIgnoringCase(cur, part)) {
          cur /= *found;
          continue;
        }
      }
      existing = false;
    }
    cur /= name;
  }
  // Components are checked above; this guards the rule itself: nothing below a
  // drive folder may climb out of it (the drive folder itself may be a link).
  for (const auto& element : cur.lexically_relative(base)) {
    if (element == "..") fail(BadFileName, winPath);
  }
  return cur;
}

Target prepare(const QString& winPath) {
  Target t;
  t.parsed = parse(winPath);
  t.win = t.parsed.full();
  checkFault(t.win);
  t.host = resolveParsed(t.parsed, t.win);
  return t;
}

}  // namespace detail

QString fullPath(const QString& winPath) { return parse(winPath).full(); }

stdfs::path resolve(const QString& winPath) {
  const Parsed p = parse(winPath);
  return resolveParsed(p, p.full());
}

bool exists(const QString& winPath) {
  try {
    const Target t = prepare(winPath);
    return lexists(t.host) && (isDir(t.host) || isRegular(t.host));
  } catch (const FileError&) {
    return false;
  }
}

bool fileExists(const QString& winPath) {
  try {
    return isRegular(prepare(winPath).host);
  } catch (const FileError&) {
    return false;
  }
}

bool dirExists(const QString& winPath) {
  try {
    return isDir(prepare(winPath).host);
  } catch (const FileError&) {
    return false;
  }
}

bool isSafeName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || isControl(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::fs
