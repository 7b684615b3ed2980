#include "MDIMainMenu/shell/AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <functional>

namespace autostart {

QString folder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString entryPath() { return folder() + QStringLiteral("/zedra-zdmain.desktop"); }

QString folderForPeople() {
  const QString f = QDir::cleanPath(folder());
  const QString home = QDir::cleanPath(QDir::homePath());
  if (f.startsWith(home + u'/')) return QStringLiteral("~") + f.mid(home.size());
  return f;
}

namespace {
QString runnableFile(const QString& path) {
  const QFileInfo fi(path);
  return fi.isFile() && fi.isExecutable() ? QDir::cleanPath(fi.absoluteFilePath()) : QString();
}
}  // namespace

QString zdmainProgram() {
  const QString running = QCoreApplication::applicationFilePath();
  if (QFileInfo(running).fileName() == QStringLiteral("zdmain")) return running;
  if (QString beside = runnableFile(QCoreApplication::applicationDirPath() + QStringLiteral("/zdmain"));
      !beside.isEmpty())
    return beside;
  if (QString onPath = QStandardPaths::findExecutable(QStringLiteral("zdmain")); !onPath.isEmpty())
    return QDir::cleanPath(onPath);
  return running;
}

QString execLine(const QString& program) {
  // A bare word needs no quotes; anything else goes in double quotes with the quote, the
  // backtick, the dollar and the backslash escaped, and every backslash of that is doubled
  // again because Exec is a string value.
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
  bool plain = !program.isEmpty();
  for (QChar c : program)
    if (reserved.contains(c)) plain = false;
  if (plain) return program;
  QString quoted;
  for (QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') {
      quoted += QStringLiteral("%%");
      continue;
    }
    quoted += c;
  }
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  return u'"' + quoted + u'"';
}

QByteArray entryText(const QString& program) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Zedra 4\n"
             "Comment=Station automation: starts at login so that an interrupted run resumes\n"
             "Exec=%1\n"
             "Icon=zedra\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Audio;\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(execLine(program))
      .toUtf8();
}

QString programOfExec(const QString& exec) {
  // The value is a string first (\s, \n, \t, \r and \\ are its escapes), then a command line
  // whose first word may be quoted with \", \`, \$ and \\ escaped inside, "%%" a percent sign.
  QString line;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (c != u'\\' || i + 1 == exec.size()) {
      line += c;
      continue;
    }
    const QChar n = exec[++i];
    if (n == u's') line += u' ';
    else if (n == u'n') line += u'\n';
    else if (n == u't') line += u'\t';
    else if (n == u'r') line += u'\r';
    else if (n == u'\\') line += u'\\';
    else line += QString(c) + n;
  }
  QString word;
  qsizetype i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == u'"') {
        quoted = false;
      } else if (c == u'\\' && i + 1 < line.size() && QStringLiteral("\"`$\\").contains(line[i + 1])) {
        word += line[++i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == u' ' || c == u'\t') break;
    if (c == u'"') quoted = true;
    else word += c;
  }
  word.replace(QStringLiteral("%%"), QStringLiteral("%"));
  return word;
}

bool entryExists() { return QFileInfo::exists(entryPath()); }

namespace {

// The lines of an entry's file, and where the keys that decide what the desktop starts stand
// in its [Desktop Entry] group (-1: not there; the first of a repeated key counts).
struct AutostartFile {
  QStringList lines;
  qsizetype group = -1;  // the [Desktop Entry] line
  qsizetype exec = -1, tryExec = -1, hidden = -1, gnomeEnabled = -1, onlyShowIn = -1, notShowIn = -1;
};

AutostartFile readAutostartFile(const QString& path) {
  AutostartFile e;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return e;
  e.lines = QString::fromUtf8(f.readAll()).split(u'\n');
  bool inMain = false;
  for (qsizetype i = 0; i < e.lines.size(); ++i) {
    const QString t = e.lines[i].trimmed();
    if (t.startsWith(u'[')) {
      inMain = t == QStringLiteral("[Desktop Entry]");
      if (inMain && e.group < 0) e.group = i;
      continue;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (!inMain || eq < 0) continue;
    const QString key = t.left(eq).trimmed();
    qsizetype* slot = key == QStringLiteral("Exec")                        ? &e.exec
                      : key == QStringLiteral("TryExec")                   ? &e.tryExec
                      : key == QStringLiteral("Hidden")                    ? &e.hidden
                      : key == QStringLiteral("X-GNOME-Autostart-enabled") ? &e.gnomeEnabled
                      : key == QStringLiteral("OnlyShowIn")                ? &e.onlyShowIn
                      : key == QStringLiteral("NotShowIn")                 ? &e.notShowIn
                                                                           : nullptr;
    if (slot && *slot < 0) *slot = i;
  }
  return e;
}

QString autostartValue(const AutostartFile& file, qsizetype line) {
  if (line < 0) return QString();
  const QString& l = file.lines[line];
  return l.mid(l.indexOf(u'=') + 1).trimmed();
}

// A string value with its escapes (\s, \n, \t, \r, \\) undone.
QString unescapedString(const QString& v) {
  QString out;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] != u'\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const QChar n = v[++i];
    out += n == u's' ? QChar(u' ') : n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
  }
  return out;
}

QString escapedString(const QString& v) {
  QString out = v;
  out.replace(u'\\', QStringLiteral("\\\\"));
  if (out.startsWith(u' ')) out = QStringLiteral("\\s") + out.mid(1);
  return out;
}

// A list value: its items split at the semicolons that are not escaped ("\\;"), each
// with its string escapes undone.
QStringList autostartList(const AutostartFile& file, qsizetype line) {
  QStringList items;
  const QString v = autostartValue(file, line);
  QString item;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == u'\\' && i + 1 < v.size()) {
      if (v[i + 1] != u';') item += v[i];
      item += v[++i];
    } else if (v[i] == u';') {
      items << unescapedString(item);
      item.clear();
    } else {
      item += v[i];
    }
  }
  if (!item.isEmpty()) items << unescapedString(item);
  return items;
}

QString escapedListItem(const QString& item) { return escapedString(item).replace(u';', QStringLiteral("\\;")); }

// The names of the session's desktop ("ubuntu:GNOME"), as the login manager set them.
QStringList currentDesktops() { return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts); }

enum class ShownHere { Yes, NotInOnlyShowIn, InNotShowIn };

// OnlyShowIn and NotShowIn against the session's desktop names: the first name that either
// list holds decides; when neither holds one, only an entry without OnlyShowIn is started
// (one with an empty OnlyShowIn never is).
ShownHere shownOnThisDesktop(const AutostartFile& file, const QStringList& desktops) {
  const QStringList only = autostartList(file, file.onlyShowIn);
  const QStringList notIn = autostartList(file, file.notShowIn);
  for (const QString& d : desktops) {
    if (only.contains(d)) return ShownHere::Yes;
    if (notIn.contains(d)) return ShownHere::InNotShowIn;
  }
  return file.onlyShowIn < 0 ? ShownHere::Yes : ShownHere::NotInOnlyShowIn;
}

QString notShownReason(const AutostartFile& file, const QStringList& desktops) {
  const ShownHere shown = shownOnThisDesktop(file, desktops);
  if (shown == ShownHere::Yes) return QString();
  const qsizetype line = shown == ShownHere::InNotShowIn ? file.notShowIn : file.onlyShowIn;
  const QString key = shown == ShownHere::InNotShowIn ? QStringLiteral("NotShowIn") : QStringLiteral("OnlyShowIn");
  const QString desktop = desktops.isEmpty() ? QStringLiteral("XDG_CURRENT_DESKTOP names no desktop")
                                             : QStringLiteral("this desktop is ") + desktops.join(u':');
  return QStringLiteral("%1=%2 and %3").arg(key, autostartValue(file, line), desktop);
}

// Lets this desktop start the entry, changing no more than that needs: this desktop's names
// leave NotShowIn (the line goes when no name is left), then an OnlyShowIn that holds none
// of them goes. Returns the lines to remove, the lines of `file` otherwise as they were.
QList<qsizetype> letThisDesktopStart(AutostartFile& file, const QStringList& desktops) {
  QList<qsizetype> drop;
  if (shownOnThisDesktop(file, desktops) == ShownHere::Yes) return drop;
  if (file.notShowIn >= 0) {
    const QStringList notIn = autostartList(file, file.notShowIn);
    QStringList kept;
    for (const QString& d : notIn)
      if (!desktops.contains(d)) kept << escapedListItem(d);
    if (kept.size() != notIn.size()) {
      if (kept.isEmpty()) drop << file.notShowIn;
      else file.lines[file.notShowIn] = QStringLiteral("NotShowIn=") + kept.join(u';') + u';';
    }
  }
  bool onlyHere = false;
  for (const QString& d : autostartList(file, file.onlyShowIn)) onlyHere = onlyHere || desktops.contains(d);
  if (file.onlyShowIn >= 0 && !onlyHere) drop << file.onlyShowIn;
  return drop;
}

// A boolean key as the desktop reads it: "true" or "1", "false" or "0"; anything else is
// the default.
bool autostartBool(const AutostartFile& file, qsizetype line, bool byDefault) {
  const QString v = autostartValue(file, line);
  if (v == QStringLiteral("true") || v == QStringLiteral("1")) return true;
  if (v == QStringLiteral("false") || v == QStringLiteral("0")) return false;
  return byDefault;
}

// The file a program of an Exec or TryExec line is, a bare name looked up on PATH as the
// desktop does.
QString execProgramFile(const QString& program) {
  if (program.contains(u'/')) return program;
  const QString found = QStandardPaths::findExecutable(program);
  return found.isEmpty() ? program : found;
}

bool sameProgramFile(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Whether a system-wide autostart entry of this file name exists, which a user's entry of
// the same name hides.
bool systemEntryNamed(const QString& name) {
  const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  for (qsizetype i = 1; i < dirs.size(); ++i)
    if (QFileInfo::exists(dirs[i] + QStringLiteral("/autostart/") + name)) return true;
  return false;
}

// Whether the entry has a TryExec key whose program the desktop does not find: it then
// passes over the entry.
bool tryExecMissing(const AutostartFile& file) {
  if (file.tryExec < 0) return false;
  const QString tryExec = unescapedString(autostartValue(file, file.tryExec));
  const QFileInfo found(execProgramFile(tryExec));
  return tryExec.isEmpty() || !found.isFile() || !found.isExecutable();
}

Entry inspectFile(const QString& path, const AutostartFile& file) {
  Entry e;
  e.path = path;
  e.program = programOfExec(autostartValue(file, file.exec));
  const QString program = execProgramFile(e.program);
  const bool zdmain = QFileInfo(program).fileName() == QStringLiteral("zdmain");
  const bool exists = !e.program.isEmpty() && QFileInfo(program).isFile();
  if (!zdmain) e.state = exists ? Entry::OtherProgram : Entry::OtherProgramGone;
  else if (!exists) e.state = Entry::ZdmainGone;
  else e.state = sameProgramFile(program, zdmainProgram()) ? Entry::ThisZdmain : Entry::OtherZdmain;

  if (autostartBool(file, file.hidden, false)) {
    e.skipped = QStringLiteral("Hidden=") + autostartValue(file, file.hidden);
  } else if (!autostartBool(file, file.gnomeEnabled, true)) {
    e.skipped = QStringLiteral("X-GNOME-Autostart-enabled=") + autostartValue(file, file.gnomeEnabled);
  } else if (const QString notHere = notShownReason(file, currentDesktops()); !notHere.isEmpty()) {
    e.skipped = notHere;
  } else if (tryExecMissing(file)) {
    e.skipped = QStringLiteral("its TryExec program %1 does not exist")
                    .arg(unescapedString(autostartValue(file, file.tryExec)));
  }
  return e;
}

}  // namespace

QList<Entry> inspect() {
  QList<Entry> found;
  const QDir dir(folder());
  const QString ours = QFileInfo(entryPath()).fileName();
  for (const QString& name : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
    const QString path = dir.filePath(name);
    const AutostartFile file = readAutostartFile(path);
    const Entry e = inspectFile(path, file);
    // A hidden entry that shadows the system-wide one of its name is how that one is
    // turned off: it starts nothing.
    if (name != ours && autostartBool(file, file.hidden, false) && systemEntryNamed(name)) continue;
    if (e.startsZdmain() || name == ours) found << e;
  }
  // The one "Enabled" keeps first: one the desktop starts with this zdmain, else ours if it
  // starts a zdmain, else the first that does.
  qsizetype keep = -1;
  for (qsizetype i = 0; i < found.size() && keep < 0; ++i)
    if (found[i].startsThisAtLogin() && found[i].path == entryPath()) keep = i;
  for (qsizetype i = 0; i < found.size() && keep < 0; ++i)
    if (found[i].startsThisAtLogin()) keep = i;
  for (qsizetype i = 0; i < found.size() && keep < 0; ++i)
    if (found[i].startsZdmain() && found[i].path == entryPath()) keep = i;
  for (qsizetype i = 0; i < found.size() && keep < 0; ++i)
    if (found[i].startsZdmain()) keep = i;
  // Ours, when it starts another program, is shown first too.
  for (qsizetype i = 0; i < found.size() && keep < 0; ++i)
    if (found[i].path == entryPath()) keep = i;
  if (keep > 0) found.move(keep, 0);
  return found;
}

namespace {

bool saveAutostartFile(const QString& path, const QByteArray& text, QString& error) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit()) {
    error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
  }
  return true;
}

}  // namespace

Written writeEntryIfNeeded() {
  Written w;
  const QList<Entry> found = inspect();
  if (!found.isEmpty() && !found[0].startsZdmain()) return w;  // ours, for another program: the operator's
  const QString program = zdmainProgram();
  if (program.contains(u'\n') || program.contains(u'\r')) {
    // A line break would end the Exec line and start another key.
    w.error = QStringLiteral("The program's path holds a line break: %1").arg(program);
    return w;
  }
  if (!QDir().mkpath(folder())) {
    w.error = QStringLiteral("The folder %1 cannot be made.").arg(folder());
    return w;
  }
  if (found.isEmpty()) {
    w.entry = entryPath();
    if (!saveAutostartFile(w.entry, entryText(program), w.error)) return w;
    w.wrote = true;
    return w;
  }

  const Entry& keep = found[0];
  w.entry = keep.path;
  if (!keep.startsThisAtLogin()) {
    // Only what keeps the desktop from starting this zdmain changes: whatever else the entry
    // says (a delay, a comment) stays.
    AutostartFile file = readAutostartFile(keep.path);
    if (file.exec < 0) {
      w.error = QStringLiteral("%1 changed while it was read; open this window again.").arg(keep.path);
      return w;
    }
    const bool repoint = keep.state != Entry::ThisZdmain;
    if (repoint) {
      file.lines[file.exec] = QStringLiteral("Exec=") + execLine(program);
      w.replaced = keep.program;
    }
    // A TryExec that names the program it started before, or one that is gone.
    if (file.tryExec >= 0 && (repoint || tryExecMissing(file)))
      file.lines[file.tryExec] = QStringLiteral("TryExec=") + escapedString(program);
    if (autostartBool(file, file.hidden, false)) file.lines[file.hidden] = QStringLiteral("Hidden=false");
    if (!autostartBool(file, file.gnomeEnabled, true))
      file.lines[file.gnomeEnabled] = QStringLiteral("X-GNOME-Autostart-enabled=true");
    // Last: it removes lines, which moves the ones the keys above stand on.
    QList<qsizetype> drop = letThisDesktopStart(file, currentDesktops());
    std::sort(drop.begin(), drop.end(), std::greater<>());
    for (qsizetype line : drop) file.lines.removeAt(line);
    w.skipped = keep.skipped;
    if (!saveAutostartFile(keep.path, file.lines.join(u'\n').toUtf8(), w.error)) return w;
    w.wrote = true;
  }
  // One entry starts zdmain at login: a second would start a second copy.
  for (qsizetype i = 1; i < found.size(); ++i) {
    const Entry& other = found[i];
    if (!other.startsZdmain()) continue;
    const QString name = QFileInfo(other.path).fileName();
    if (systemEntryNamed(name)) {
      AutostartFile file = readAutostartFile(other.path);
      const QString hide = QStringLiteral("Hidden=true");
      if (file.hidden >= 0) file.lines[file.hidden] = hide;
      else file.lines.insert(file.group + 1, hide);
      if (!saveAutostartFile(other.path, file.lines.join(u'\n').toUtf8(), w.error)) return w;
      w.hidden << other.path;
      w.wrote = true;
      continue;
    }
    if (!QFile::remove(other.path)) {
      w.error = QStringLiteral("%1 cannot be removed.").arg(other.path);
      return w;
    }
    w.removed << other.path;
    w.wrote = true;
  }
  return w;
}

}  // namespace autostart
