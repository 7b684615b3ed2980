// The start of zdmain against a copy already running on the same data root (the menu
// entry clicked again, a second autostart entry, a desktop restoring its session).
#include <QWidget>
#include <cstdio>

#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/shell/StationGuard.h"
#include "MDIMainMenu/shell/frmSplash.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Ui.h"

namespace shell {

namespace {

void bringWindowForward(QWidget* w) {
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->raise();
  w->activateWindow();
}

// The running zdmain's answer to a later start: its main window comes forward (or the
// splash, while the main window waits for the hand-over).
void comeForward() {
  auto& menu = forms::get<MDIFormMainMenu>();
  if (menu.isVisible()) {
    bringWindowForward(menu.widget());
    return;
  }
  auto& splash = forms::get<frmSplash>();
  if (splash.isVisible()) bringWindowForward(splash.widget());
}

}  // namespace

std::unique_ptr<StationGuard> claimStation(int comeForwardWaitMs) {
  const std::filesystem::path root = platform::fs::dataRoot();
  auto guard = std::make_unique<StationGuard>(root);
  switch (guard->state()) {
    case StationGuard::State::Held:
      if (!guard->serve(comeForward))
        std::fprintf(stderr, "zedra: a later start cannot bring this one forward: %s\n", qPrintable(guard->error()));
      return guard;
    case StationGuard::State::Unguarded:
      // Dead air is worse than the risk of a second copy: the station starts.
      std::fprintf(stderr, "zedra: %s; starting without the check for a running zdmain\n", qPrintable(guard->error()));
      return guard;
    case StationGuard::State::Running:
      break;
  }
  const StationGuard::Reply reply = guard->ask(comeForwardWaitMs);
  if (reply.answered) return nullptr;
  const QString data = QString::fromStdString(root.string());
  // The process asked, or else the lock's holder: the operator may have to end it.
  const pid_t pid = reply.pid > 0 ? reply.pid : guard->holderPid();
  const QString process = QString::number(pid);
  if (reply.silent) {
    // Its window thread does not run: a stopped or hung copy holds the station, which may be
    // silent. Saying it "goes on" would hide that; say what it is and how to end it.
    // kill -9: a stopped copy keeps a plain kill pending until it is continued. Ended so, it
    // loses nothing a crash would not: the next start finds the station as after one.
    const QString ending =
        pid > 0 ? QStringLiteral("end it in a terminal with\n    kill -9 %1\nthen start zdmain again.").arg(process)
                : QStringLiteral("end it (the system's process list shows it as zdmain), then start zdmain again.");
    platform::dialogs().MsgBox(
        QStringLiteral("zdmain is already running on this station's data (%1)%2, but it did not answer: it may be "
                       "hung.\nThis start ends and leaves that zdmain as it is. If the station is silent, %3")
            .arg(data, pid > 0 ? QStringLiteral(" as process ") + process : QString(), ending),
        platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Zedra"));
    return nullptr;
  }
  platform::dialogs().MsgBox(
      QStringLiteral("zdmain is already running on this station's data (%1)%2.\n"
                     "This start ends; the running zdmain goes on.")
          .arg(data, pid > 0 ? QStringLiteral(" as process ") + process : QString()),
      platform::vbOKOnly + platform::vbInformation, QStringLiteral("Zedra"));
  return nullptr;
}

}  // namespace shell
