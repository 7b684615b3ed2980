#pragma once
// The writes that end a run for good: RESET.DTA cleared or handed to the other player's run
// on air, and the pick-list's hand-over files emptied. A write left undone would bring the
// ended run back (Auto-Restart resumes what RESET.DTA names) or load its lineup again, so a
// failure is told while the operator is there, before the window goes, and may be retried.
// Nothing airs while it is told: every end holds the air first.
#include <QChar>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "MDIMainMenu/players/OnAir.h"
#include "MDIMainMenu/players/RunConsole.h"
#include "platform/ui/Ui.h"

namespace players {

// A player window names its channels and the flag that each of its ticks and channel events
// checks (Busy) for the life of the window object, so that any end, its own or the program's,
// can hold its air. A later call for the same player replaces the first; forgetting the
// flag of one replaced already leaves the later one named.
void nameAir(Player who, const Channels& channels, bool& busy);
void forgetAir(Player who, const bool& busy);

// The air of one player, or of every player (the program's end), held from its making until
// it goes: channels 1 to 3 closed, the run off air (RESET.DTA is handed to nothing of it), and
// every tick and channel event of the window dropped, as under any of its handlers. Every end
// makes one before it asks anything, so that nothing starts, sounds or is logged while its box
// stands; the window goes before the hold does.
//
//   players::AirHold held(players::Player::Random);
//   players::endRun(List6, 'R', {...});
//   unload();
class AirHold {
 public:
  explicit AirHold(Player who);
  AirHold();  // both players
  ~AirHold();
  AirHold(const AirHold&) = delete;
  AirHold& operator=(const AirHold&) = delete;

 private:
  void hold(Player who);
  std::vector<std::pair<Player, bool*>> entered_;  // the flags this hold set, and so lets go
};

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

// Performs `writes` of a player closing, in order. Each that fails is reported as a write
// failure (error list and error log); while any still needed is left, a box names each with
// its cause and what follows, and offers Retry (those writes again, once the drive is
// writable) and Cancel (they stay undone, and the player closes). Returns whether every
// needed write was done. The caller holds the player's air (AirHold) before.
bool endRun(ui::ListBox& errorList, QChar source, std::vector<EndWrite> writes);
// The same as the program ends (the main window's Exit or close, which has no error list):
// failures go to the error log alone, and the box speaks of the program ending. The caller
// holds every player's air before.
bool endRun(QChar source, std::vector<EndWrite> writes);

// RESET.DTA cleared as the program ends (the main window's Exit or close): whatever run it
// names would otherwise come back at the next start.
EndWrite clearedRestartRecord();

}  // namespace players
