#pragma once
// The writes that end a run for good: RESET.DTA cleared or handed to the other player's run
// on air, and the pick-list's hand-over files emptied. A write left undone would bring the
// ended run back (Auto-Restart resumes what RESET.DTA names) or load its lineup again, so a
// failure is told while the operator is there, before the window goes, and may be retried.
#include <QChar>
#include <QString>
#include <functional>
#include <vector>

#include "MDIMainMenu/players/OnAir.h"
#include "platform/ui/Ui.h"

namespace players {

struct EndWrite {
  QString file;                 // as told: C:\ZEDRA\RESET.DTA
  QString unwritten;            // what follows while the file stays as it is
  std::function<void()> write;  // throws platform::fs::FileError
  // Asked after a failed write: whether the file still needs it. Empty: it does.
  std::function<bool()> needed = {};
};

// RESET.DTA at the end of the run of `who` (whose run is already off air): handed to the
// other player's run when that one is on air, else cleared; the pick-list player leaves a
// random run's record, which that player resumes. A record that no longer names a run of
// `who` has nothing of it to undo: a failed write then needs no second try.
EndWrite endOfRunRecord(ui::ListBox& errorList, QChar source, Player who);

// Performs `writes` in order. Each that fails is reported as a write failure (error list and
// error log); while any still needed is left, a box names each with its cause and what
// follows, and offers Retry (those writes again, once the drive is writable) and Cancel (they
// stay undone). Returns whether every needed write was done.
bool endRun(ui::ListBox& errorList, QChar source, std::vector<EndWrite> writes);
// The same for a window with no error list (the main window's Exit): failures go to the error
// log alone.
bool endRun(QChar source, std::vector<EndWrite> writes);

// RESET.DTA cleared as the program ends (the main window's Exit or close): whatever run it
// names would otherwise come back at the next start.
EndWrite clearedRestartRecord();

}  // namespace players
