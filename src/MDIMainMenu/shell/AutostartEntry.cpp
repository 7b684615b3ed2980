#include "MDIMainMenu/shell/AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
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

bool entryExists() { return QFileInfo::exists(entryPath()); }

Written writeEntryIfMissing() {
  Written w;
  if (entryExists()) return w;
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
  QSaveFile f(entryPath());
  if (!f.open(QIODevice::WriteOnly) || f.write(entryText(program)) < 0 || !f.commit()) {
    w.error = f.errorString();
    return w;
  }
  w.wrote = true;
  return w;
}

}  // namespace autostart
