#pragma once
// Starting outside programs.
//
// Windows name the programs they start by the paths the station has always used
// ("C:\ZEDRA\QUENDREL.EXE", "C:\WINDOWS\sndvol32.exe"); the launcher maps each such
// logical path to a Linux command and starts it detached with QProcess::startDetached
// (program and arguments apart, never a shell string). Arguments written as
// drive-letter paths ("C:\ZEDRA\ZDERROR.LOG") are handed over as host paths.
//
//   platform::launch::Shell("C:\\ZEDRA\\QUENDREL.EXE", {}, vbNormalFocus);
//
// Shell() shows a message box naming the program when it cannot be started, or when it
// ends with an error before it showed a window (xdg-open with no viewer for the file, which
// may take half a minute to give up on a busy machine): that box comes whenever the end is
// seen, and the window thread never waits for it. A program that showed a window was seen by
// the operator; how it ends is its own affair. The program goes on; launcher().start() only
// reports. Tests install a recording launcher (tests/support/LaunchTesting.h).
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace platform::launch {

// Window styles of a started program (each with the focus).
constexpr int vbHide = 0;
constexpr int vbNormalFocus = 1;
constexpr int vbMinimizedFocus = 2;
constexpr int vbMaximizedFocus = 3;

struct Started {
  bool ok = false;
  qint64 pid = 0;  // 0 when nothing was started (a program with nothing to do) or unknown
  QString error;   // why it could not be started
};

// The logical paths this system starts (the maker's own programs keep their C:\ZEDRA
// paths and run only when the station has put a runnable program there).
namespace programs {
inline QString Quendrel() { return QStringLiteral("C:\\ZEDRA\\QUENDREL.EXE"); }
inline QString SoundRecorder() { return QStringLiteral("C:\\WINDOWS\\SNDREC32.EXE"); }
inline QString VolumeControl() { return QStringLiteral("C:\\WINDOWS\\sndvol32.exe"); }
inline QString Explorer() { return QStringLiteral("C:\\WINDOWS\\EXPLORER.EXE"); }
inline QString ControlPanel() { return QStringLiteral("C:\\Windows\\Control.exe"); }
inline QString TextViewer() { return QStringLiteral("C:\\Program Files\\Accessories\\WordPad.exe"); }
// The audio kit's control registration, copied to the system folder and run there.
inline QString RegistrationName() { return QStringLiteral("ZDREGOCX.EXE"); }
inline QString Registration() { return QStringLiteral("C:\\Windows\\System\\ZDREGOCX.EXE"); }
// The maker's companion programs.
inline QString DiskMonitor() { return QStringLiteral("C:\\ZEDRA\\DISKMON.EXE"); }
inline QString SatelliteOptions() { return QStringLiteral("C:\\ZEDRA\\SATOPTS.EXE"); }
inline QString AnnouncerSchedule() { return QStringLiteral("C:\\ZEDRA\\ANNOUNCE.EXE"); }
inline QString NetworkSwitching() { return QStringLiteral("C:\\ZEDRA\\NETSWTCH.EXE"); }
inline QString DosMenu() { return QStringLiteral("C:\\ZEDRA\\DOSMENU.EXE"); }
// The break configuration, started with a satellite template handed over.
inline QString BreakConfiguration() { return QStringLiteral("C:\\ZEDRA\\BRKCONF.EXE"); }
}  // namespace programs

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program with its arguments; not waited for, its result not read.
  virtual Started start(const QString& program, const QStringList& args, int windowStyle) = 0;
};

// What a logical path becomes on this machine.
struct Command {
  QString executable;   // absolute path of the program to run; empty with nothingToDo or error
  QStringList args;
  QString workingDirectory;  // host folder of the current drive's current directory
  bool nothingToDo = false;  // the step has no work on Linux (control registration)
  QString error;             // set when the program is not available
};

// The real launcher: maps the logical paths and starts them. A started program runs on
// after this one ends.
class DesktopLauncher : public Launcher {
 public:
  Started start(const QString& program, const QStringList& args, int windowStyle) override;
  // The mapping alone (the executables are looked up on PATH and beside the program).
  static Command commandFor(const QString& program, const QStringList& args);
};

// Whether a started program has shown a window, for the programs Shell() watches.
class WindowWatch {
 public:
  virtual ~WindowWatch() = default;
  // Watches the process `pid` and the processes it starts; `shown` runs on the window thread
  // once, when a window of one of them is first seen, and not after forget(pid).
  virtual void watch(qint64 pid, std::function<void()> shown) = 0;
  virtual void forget(qint64 pid) = 0;
};

// Under X11 looks, about once a second while a watched program has shown nothing, for a
// top-level window whose _NET_WM_PID is that program or one it started. Elsewhere (no X11
// display) it sees no window, and a program's failed end is always told.
class DesktopWindowWatch : public WindowWatch {
 public:
  void watch(qint64 pid, std::function<void()> shown) override;
  void forget(qint64 pid) override;

 private:
  void look();
  QList<QPair<qint64, std::function<void()>>> watched_;
  QPointer<QTimer> timer_;
};

WindowWatch& windowWatch();
// Installs a window watch; the caller keeps ownership. nullptr restores the desktop's.
void setWindowWatch(WindowWatch* w);

// Tests only: waits up to msecs for the programs the desktop launcher started to end,
// delivering their ends (and a box for one that failed); returns how many run on.
int waitForStartedPrograms(int msecs);

// The program's launcher (a DesktopLauncher unless a test installed another).
Launcher& launcher();
// Installs a launcher; the caller keeps ownership. nullptr restores the desktop launcher.
void setLauncher(Launcher* l);

// Starts the program; when it cannot be started, a message box names it and says why.
Started Shell(const QString& program, const QStringList& args = {}, int windowStyle = vbNormalFocus);

// Keystrokes into another program: sent only to a window of the process `pid` (a program
// this one just started), never to whatever window is active. Keys in the classic notation:
// plain characters, "{ENTER}" for the Enter key.
class KeySender {
 public:
  virtual ~KeySender() = default;
  // True when a window of the process was found and the keys were delivered.
  virtual bool sendKeys(qint64 pid, const QString& keys) = 0;
};

// Finds the process's window through the desktop's window tool (xdotool) where one is
// installed; without one, or without such a window, nothing is sent.
class DesktopKeySender : public KeySender {
 public:
  bool sendKeys(qint64 pid, const QString& keys) override;
  // The key names the window tool is given for a classic key text ("mu{ENTER}" -> m u Return).
  static QStringList keyNames(const QString& keys);
};

KeySender& keySender();
void setKeySender(KeySender* k);

}  // namespace platform::launch
