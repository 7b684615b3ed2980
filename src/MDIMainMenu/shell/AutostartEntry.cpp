#include "MDIMainMenu/shell/AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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

// The lines of the entry's file, and where its Exec key stands in the [Desktop Entry] group
// (-1: it has none there).
struct AutostartFile {
  QStringList lines;
  qsizetype execLine = -1;
};

AutostartFile readAutostartFile() {
  AutostartFile e;
  QFile f(entryPath());
  if (!f.open(QIODevice::ReadOnly)) return e;
  e.lines = QString::fromUtf8(f.readAll()).split(u'\n');
  bool inMain = false;
  for (qsizetype i = 0; i < e.lines.size(); ++i) {
    const QString t = e.lines[i].trimmed();
    if (t.startsWith(u'[')) {
      inMain = t == QStringLiteral("[Desktop Entry]");
      continue;
    }
    if (inMain && e.execLine < 0 && t.startsWith(QStringLiteral("Exec")) &&
        t.mid(4).trimmed().startsWith(u'=')) {
      e.execLine = i;
    }
  }
  return e;
}

QString autostartExecValue(const QString& line) { return line.mid(line.indexOf(u'=') + 1).trimmed(); }

// The file a program of an Exec line is, a bare name looked up on PATH as the desktop does.
QString execProgramFile(const QString& program) {
  if (program.contains(u'/')) return program;
  const QString found = QStandardPaths::findExecutable(program);
  return found.isEmpty() ? program : found;
}

bool sameProgramFile(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

Entry inspect() {
  Entry e;
  if (!entryExists()) return e;
  const AutostartFile file = readAutostartFile();
  if (file.execLine >= 0) e.program = programOfExec(autostartExecValue(file.lines[file.execLine]));
  const QString path = execProgramFile(e.program);
  const bool zdmain = QFileInfo(path).fileName() == QStringLiteral("zdmain");
  const bool exists = !e.program.isEmpty() && QFileInfo(path).isFile();
  if (!zdmain) e.state = exists ? Entry::OtherProgram : Entry::OtherProgramGone;
  else if (!exists) e.state = Entry::ZdmainGone;
  else e.state = sameProgramFile(path, zdmainProgram()) ? Entry::ThisZdmain : Entry::OtherZdmain;
  return e;
}

Written writeEntryIfNeeded() {
  Written w;
  const Entry found = inspect();
  if (!found.rewrite()) return w;
  const QString program = zdmainProgram();
  if (program.contains(u'\n') || program.contains(u'\r')) {
    // A line break would end the Exec line and start another key.
    w.error = QStringLiteral("The program's path holds a line break: %1").arg(program);
    return w;
  }
  QByteArray text = entryText(program);
  if (found.state != Entry::Missing) {
    // Only the program changes: whatever else the entry says (a delay, a comment) stays.
    AutostartFile file = readAutostartFile();
    file.lines[file.execLine] = QStringLiteral("Exec=") + execLine(program);
    text = file.lines.join(u'\n').toUtf8();
    w.replaced = found.program;
  }
  if (!QDir().mkpath(folder())) {
    w.error = QStringLiteral("The folder %1 cannot be made.").arg(folder());
    return w;
  }
  QSaveFile f(entryPath());
  if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit()) {
    w.error = f.errorString();
    return w;
  }
  w.wrote = true;
  return w;
}

}  // namespace autostart
