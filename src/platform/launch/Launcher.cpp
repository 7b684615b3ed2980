#include "platform/launch/Launcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dialogs.h"

namespace platform::launch {
namespace {

Launcher* installedLauncher = nullptr;
KeySender* installedKeySender = nullptr;

// An end with an error within this time is told as an end "at once" (xdg-open with no viewer
// for the file gives up within it on a machine at rest); a later one says when it came.
constexpr qint64 kQuickExitMs = 5000;
// Set while Shell() starts a program: only its starts show a box of their own.
bool shellStarting = false;
// The programs started and not yet ended. Their process objects live until the program
// ends: destroying one would end its program.
QList<QProcess*>& running() {
  static QList<QProcess*> list;
  return list;
}
QString failureText(const QString& program, const QStringList& hostArgs, const QString& tried, const QString& why);

// A program that ends with an error before it showed a window failed as surely as one that
// could not start: the same box, shown whenever its end is seen (xdg-open may take half a
// minute to give up on a busy machine), and the window thread never waits for it. One that
// showed a window was seen by the operator.
void watch(QProcess* p, const QString& program, const QStringList& hostArgs, bool report) {
  running().append(p);
  const QDateTime started = platform::time::clock().now();
  const qint64 pid = p->processId();
  auto shown = std::make_shared<bool>(false);
  if (report) windowWatch().watch(pid, [shown] { *shown = true; });
  const QString tried = (QStringList{QFileInfo(p->program()).fileName()} + p->arguments()).join(QLatin1Char(' '));
  QObject::connect(p, &QProcess::finished, p,
                   [p, pid, program, hostArgs, tried, report, started, shown](int code, QProcess::ExitStatus status) {
                     if (report) windowWatch().forget(pid);
                     running().removeAll(p);
                     p->deleteLater();
                     if (!report || *shown || (status == QProcess::NormalExit && code == 0)) return;
                     const qint64 ms = std::max<qint64>(0, started.msecsTo(platform::time::clock().now()));
                     const bool normal = status == QProcess::NormalExit;
                     QString why;
                     if (ms < kQuickExitMs)
                       why = normal ? QStringLiteral("It ended at once with exit status %1.").arg(code)
                                    : QStringLiteral("It ended at once (it crashed).");
                     else
                       why = normal ? QStringLiteral("It ended with exit status %1, %2 s after it was started.")
                                          .arg(code)
                                          .arg(ms / 1000)
                                    : QStringLiteral("It crashed %1 s after it was started.").arg(ms / 1000);
                     platform::dialogs().MsgBox(failureText(program, hostArgs, tried, why),
                                                platform::vbOKOnly + platform::vbExclamation, QString());
                   });
}

bool isDrivePath(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z]:\\\\"));
  return re.match(s).hasMatch();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString runnable(const QString& path) {
  const QFileInfo fi(path);
  return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
}

QString onPath(const QString& name) { return QStandardPaths::findExecutable(name); }

// The first of the names found on PATH.
QString firstOnPath(const QStringList& names) {
  for (const QString& n : names)
    if (QString p = onPath(n); !p.isEmpty()) return p;
  return {};
}

// Our own programs lie beside zdmain when installed; in the build tree each program has
// its own folder (src/MDIMainMenu, src/logmaint; the tests run from tests/).
QString ownProgram(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath();
  for (const QString& p : {dir + "/" + name, dir + "/../logmaint/" + name, dir + "/../src/logmaint/" + name})
    if (QString r = runnable(p); !r.isEmpty()) return QDir::cleanPath(r);
  return {};
}

// A drive-letter path becomes the host path of the data root; anything else stays.
QString hostArgument(const QString& arg) {
  if (!isDrivePath(arg)) return arg;
  try {
    return QString::fromStdString(platform::fs::resolve(arg).string());
  } catch (const platform::fs::FileError&) {
    return arg;
  }
}

QString currentHostDirectory() {
  try {
    const QString p = QString::fromStdString(platform::fs::resolve(platform::fs::CurDir()).string());
    if (QFileInfo(p).isDir()) return p;
  } catch (const platform::fs::FileError&) {
  }
  return QDir::homePath();
}

// The desktop's mixer: pavucontrol, else alsamixer in a terminal.
Command mixer(bool allowTerminal) {
  Command c;
  if (QString p = onPath("pavucontrol"); !p.isEmpty()) {
    c.executable = p;
    return c;
  }
  if (allowTerminal) {
    const QString alsamixer = onPath("alsamixer");
    const QString terminal = firstOnPath({"x-terminal-emulator", "xterm"});
    if (!alsamixer.isEmpty() && !terminal.isEmpty()) {
      c.executable = terminal;
      c.args = {"-e", alsamixer};
      return c;
    }
    c.error = "No mixer is installed (pavucontrol, or alsamixer with a terminal).";
  } else {
    c.error = "No sound settings program is installed (pavucontrol).";
  }
  return c;
}

}  // namespace

Command DesktopLauncher::commandFor(const QString& program, const QStringList& args) {
  Command c;
  QStringList hostArgs;
  for (const QString& a : args) hostArgs << hostArgument(a);

  if (same(program, programs::Quendrel())) {
    c.executable = ownProgram("quendrel");
    if (c.executable.isEmpty()) c.error = "The log program quendrel was not found beside zdmain.";
    c.args = hostArgs;
  } else if (same(program, programs::SoundRecorder())) {
    c.executable = firstOnPath({"gnome-sound-recorder", "audacity"});
    if (c.executable.isEmpty()) c.error = "No sound recorder is installed (gnome-sound-recorder or audacity).";
  } else if (same(program, programs::VolumeControl())) {
    c = mixer(true);
  } else if (same(program, programs::ControlPanel())) {
    // The sound page of the desktop. No terminal fallback: the shortcut types keys into
    // the program it starts, and keys typed into a terminal mixer would change levels.
    c = mixer(false);
  } else if (same(program, programs::Explorer())) {
    c.executable = onPath("xdg-open");
    c.args = {QString::fromStdString((platform::fs::dataRoot() / "drives").string())};
    if (c.executable.isEmpty()) c.error = "xdg-open is not installed.";
  } else if (same(program, programs::TextViewer())) {
    c.executable = onPath("xdg-open");
    c.args = hostArgs;
    if (c.executable.isEmpty()) c.error = "xdg-open is not installed.";
    else if (hostArgs.isEmpty()) c.error = "No document was named.";
  } else if (same(program, programs::Registration())) {
    // Our audio layer has no controls to register.
    c.nothingToDo = true;
  } else {
    // Any other program: a host path, or a file on the data root's drives.
    QString host = program;
    if (isDrivePath(program)) {
      try {
        host = QString::fromStdString(platform::fs::resolve(program).string());
      } catch (const platform::fs::FileError& e) {
        c.error = QString::fromUtf8(e.what());
        return c;
      }
    }
    const QFileInfo fi(host);
    if (!fi.exists()) c.error = "The program file does not exist.";
    else if (!fi.isFile() || !fi.isExecutable()) c.error = "The file is not a program this computer can run.";
    else c.executable = fi.absoluteFilePath();
    c.args = hostArgs;
  }
  if (!c.error.isEmpty()) c.executable.clear();
  c.workingDirectory = currentHostDirectory();
  return c;
}

Started DesktopLauncher::start(const QString& program, const QStringList& args, int /*windowStyle*/) {
  // The window style cannot be imposed on another program under X11 or Wayland: the
  // desktop places the new window.
  const Command c = commandFor(program, args);
  if (!c.error.isEmpty()) return {false, 0, c.error};
  if (c.nothingToDo) return {true, 0, {}};
  auto* p = new QProcess;
  p->setProgram(c.executable);
  p->setArguments(c.args);
  p->setWorkingDirectory(c.workingDirectory);
  p->setStandardInputFile(QProcess::nullDevice());
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->start();
  if (!p->waitForStarted()) {
    delete p;
    return {false, 0, "The system could not start " + c.executable + "."};
  }
  const qint64 pid = p->processId();
  watch(p, program, c.args, shellStarting);
  return {true, pid, {}};
}

int waitForStartedPrograms(int msecs) {
  const QDeadlineTimer deadline(msecs);
  while (!running().isEmpty() && !deadline.hasExpired())
    running().first()->waitForFinished(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  return static_cast<int>(running().size());
}

Launcher& launcher() {
  static DesktopLauncher desktop;
  return installedLauncher ? *installedLauncher : desktop;
}

void setLauncher(Launcher* l) { installedLauncher = l; }

namespace {
// The desktop tools the menus start: what the operator knows each as, the Linux programs
// tried for it, and how to set one up when none would start.
struct DesktopTool {
  QString program;
  const char* name;
  const char* candidates;
  const char* setUp;
};
const DesktopTool* desktopTool(const QString& program) {
  static const DesktopTool tools[] = {
      {programs::VolumeControl(), "The volume control", "pavucontrol, or alsamixer in a terminal",
       "To set one up, install the desktop's mixer, for example:\n    sudo apt-get install pavucontrol"},
      {programs::ControlPanel(), "The sound settings", "pavucontrol",
       "To set them up, install the desktop's sound settings, for example:\n    sudo apt-get install pavucontrol"},
      {programs::SoundRecorder(), "The sound recorder", "gnome-sound-recorder or audacity",
       "To set one up, install a sound recorder, for example:\n    sudo apt-get install gnome-sound-recorder"},
      {programs::Explorer(), "The file manager", "xdg-open",
       "No program may be set up on this computer to open folders. To set one up, install a file manager and "
       "make it the program for folders, in the desktop's settings (Default Applications) or in a terminal, "
       "for example:\n"
       "    sudo apt-get install xdg-utils thunar\n"
       "    xdg-mime default thunar.desktop inode/directory"},
  };
  for (const DesktopTool& t : tools)
    if (same(program, t.program)) return &t;
  return nullptr;
}

// What the operator knows a program as; the maker's programs go by their file.
QString displayName(const QString& program) {
  if (same(program, programs::Quendrel())) return "The log program (" + program + ")";
  return "The program " + program;
}

// The documents go to the desktop's viewer for text files (xdg-open): when it gives up, or is
// not there, what the station lacks is that viewer, and the box says how to set one up. A
// desktop tool's box names the Linux program tried (`tried`: the command run, or empty when
// none was found) and how to set one up.
QString failureText(const QString& program, const QStringList& hostArgs, const QString& tried, const QString& why) {
  if (same(program, programs::TextViewer()))
    return QStringLiteral(
               "No text viewer is set up on this computer to open %1.\n"
               "To set one up, install a text editor and make it the program for text files, in the desktop's "
               "settings (Default Applications) or in a terminal, for example:\n"
               "    sudo apt-get install xdg-utils mousepad\n"
               "    xdg-mime default mousepad.desktop text/plain")
        .arg(hostArgs.value(0));
  if (const DesktopTool* t = desktopTool(program)) {
    const QString what = tried.isEmpty() ? QString::fromUtf8(t->candidates) : tried;
    return QString::fromUtf8(t->name) + " (" + what + ") could not be started.\n" + why + "\n" +
           QString::fromUtf8(t->setUp);
  }
  return displayName(program) + " could not be started.\n" + why;
}
}  // namespace

Started Shell(const QString& program, const QStringList& args, int windowStyle) {
  shellStarting = true;
  Started s;
  try {
    s = launcher().start(program, args, windowStyle);
  } catch (...) {
    shellStarting = false;
    throw;
  }
  shellStarting = false;
  if (!s.ok) {
    QStringList hostArgs;
    for (const QString& a : args) hostArgs << hostArgument(a);
    platform::dialogs().MsgBox(failureText(program, hostArgs, QString(), s.error),
                               platform::vbOKOnly + platform::vbExclamation, QString());
  }
  return s;
}

QStringList DesktopKeySender::keyNames(const QString& keys) {
  QStringList out;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    const QChar ch = keys[i];
    if (ch == '{') {
      const qsizetype end = keys.indexOf('}', i + 1);
      if (end > i) {
        const QString name = keys.mid(i + 1, end - i - 1).toUpper();
        if (name == "ENTER") out << "Return";
        else if (name == "TAB") out << "Tab";
        else if (name == "ESC") out << "Escape";
        else out << name;
        i = end;
        continue;
      }
    }
    if (ch == '~') out << "Return";
    else if (ch == ' ') out << "space";
    else out << QString(ch);
  }
  return out;
}

bool DesktopKeySender::sendKeys(qint64 pid, const QString& keys) {
  if (pid <= 0) return false;
  const QString tool = onPath("xdotool");
  if (tool.isEmpty()) return false;
  QProcess search;
  search.start(tool, {"search", "--pid", QString::number(pid)});
  if (!search.waitForFinished(3000) || search.exitCode() != 0) return false;
  const QString window = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
  if (window.isEmpty()) return false;
  QProcess send;
  send.start(tool, QStringList{"key", "--window", window} + keyNames(keys));
  return send.waitForFinished(3000) && send.exitCode() == 0;
}

KeySender& keySender() {
  static DesktopKeySender desktop;
  return installedKeySender ? *installedKeySender : desktop;
}

void setKeySender(KeySender* k) { installedKeySender = k; }

}  // namespace platform::launch
