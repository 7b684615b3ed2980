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

// How long a second start waits for the running one to say it came forward. Its window
// thread answers between two events; only a start-up still loading takes longer.
constexpr int kComeForwardWaitMs = 5000;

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

std::unique_ptr<StationGuard> claimStation() {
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
  if (!guard->askToComeForward(kComeForwardWaitMs)) {
    platform::dialogs().MsgBox(
        QStringLiteral("zdmain is already running on this station's data (%1).\n"
                       "This start ends; the running zdmain goes on.")
            .arg(QString::fromStdString(root.string())),
        platform::vbOKOnly + platform::vbInformation, QStringLiteral("Zedra"));
  }
  return nullptr;
}

}  // namespace shell
