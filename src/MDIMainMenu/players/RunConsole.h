#pragma once
// What the random player and the pick-list player share while a run plays: the channel
// display, the elapsed clock, the competing-overlap guard, the console's Pause, Continue,
// Re-Queue and Go Live, the live-break screen, and the guard that keeps ticks from nesting.
// Each player keeps its own run state (its flags have its own names) and calls these with
// the values they need; where the players differ, a PlayerRules value says how.
//
//   players::Console console{Text1, PauseCommand, ContinueCommand, BeginNextCommand,
//                            RequeueCommand, GoLive, CurrLabel,
//                            {&MMControl1, &MMControl2, &MMControl3, &MMControl4}};
//   // Pause:
//   if (Paused == 0) { PauseStartTime = TickTime; console.pause(text); Paused = 1; }
//   // Continue, while paused:
//   ItemStartTime = players::resumedItemStart(ItemStartTime, PauseStartTime, TickTime,
//                                             RequeuePending == 1, clock.secondsSinceMidnight());
//   console.resume(players::playingText(rules));
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "MDIMainMenu/players/StartRule.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/ui/Ui.h"

namespace players {

using platform::audio::MediaPlayer;

// Where the two players differ.
struct PlayerRules {
  int monitorMs;        // interval of the monitor timer
  double guardSeconds;  // the guard fires while both positions are below this
  char logSource;       // source letter of the error-log line
  int playingBlanks;    // blanks before "Digital Audio Playback in Progress" after Continue
};
inline constexpr PlayerRules RandomRules{210, 10.0, 'R', 48};
inline constexpr PlayerRules PickListRules{190, 1.0, 'P', 50};

// Channels 1 to 4 of a player window, in that order.
using Channels = std::array<MediaPlayer*, 4>;

// What a channel puts before the start rule: its item while it plays or is paused, else
// nothing. `secondsLeft`, when given, stands for the channel's own remaining time (a caller
// that judges by the item's exact length).
std::optional<Sounding> soundingOn(const MediaPlayer& channel, bool leaving,
                                   std::optional<double> secondsLeft = std::nullopt);

// Seconds from `from` to `to`, both read from the seconds-since-midnight clock. A
// negative difference spans midnight and counts a day more, so that an item begun at
// 23:59:50 has played 30 s at 00:00:20.
double secondsBetween(double from, double to);

// " Elapsed: " and the seconds formatted "0.0": element 3 of CurrLabel.
QString elapsedCaption(double seconds);

// The channel display: element n - 1 of `labels` reads "Ch-n = Open" while channel n
// plays and "Ch-n = Closed" while it is not open; stopped or paused leaves it as it is.
void showChannels(ui::ControlArray<ui::Label>& labels, const Channels& channels);

// The competing-overlap guard: two songs on channels 1 and 2 (the 11th character of both
// file names "M": the first letter of an id in <drive>:\ZDWAVE\<id>), both playing, both
// started less than rules.guardSeconds ago. Then it adds "Competing Overlap Aborted" to
// `errorList`, appends the same to C:\ZEDRA\ZDERROR.LOG (a failed append is passed over:
// the station plays on), closes channel 2 and returns true.
bool competingOverlapGuard(const Channels& channels, ui::ListBox& errorList, const PlayerRules& rules);

// Continue's clock: the item's start moved on by the length of the pause (so the elapsed
// time leaves the pause out), or, after a Re-Queue, the clock now (it counts from zero).
double resumedItemStart(double itemStart, double pauseStart, double tick, bool requeued, double now);

// The status line after Continue: rules.playingBlanks blanks and "Digital Audio Playback
// in Progress".
QString playingText(const PlayerRules& rules);

// The console's controls: one per player window, made where it is used.
struct Console {
  ui::TextBox& Text1;
  ui::CommandButton& PauseCommand;
  ui::CommandButton& ContinueCommand;
  ui::CommandButton& BeginNextCommand;
  ui::CommandButton& RequeueCommand;
  ui::CommandButton& GoLive;
  ui::ControlArray<ui::Label>& CurrLabel;
  Channels channels;

  // Pause, once the player has found itself playing: `statusText` in Text1, "Pause" to
  // each of channels 1-3 that plays, Pause, Re-Queue and Go Live disabled, the focus on
  // Continue.
  void pause(const QString& statusText);
  // Continue's resume of a pause: "Play" to each of channels 1-3 that is paused,
  // `statusText` in Text1, Pause, Re-Queue, Begin Next and Go Live enabled.
  void resume(const QString& statusText);
  // Re-Queue's first step: the current item, on channel `current` (1 or 2), goes back to its
  // start ("Prev", also to channel 3, which takes the console's commands). An item still
  // open on the other of channels 1 and 2 is the outgoing one of an overlap or a hand-back,
  // in its last seconds: it is closed, so that Continue brings back the current item alone
  // (rewound too, it would play again whole, or two songs back at their starts would meet
  // the competing-overlap guard). Returns true when it closed one: the player then leaves
  // the overlap as the outgoing item's end leaves it. With nothing outgoing, only "Prev".
  bool requeue(int current);
  // Go Live as a toggle: armed (`pending` false) shows the yellow "Going Live..." line
  // and "Cancel &Live"; cancelled shows "Live Cancelled!" on light green and "Go &Live
  // Next". Returns the new pending value.
  bool toggleGoLive(bool pending);
  // The live break taken at the end of an item: its status line, "LIVE NOW!" on the
  // disabled Go Live, " LIVE !" in the Currently Playing lines, Pause and Re-Queue
  // disabled, the focus on Continue.
  void showLiveBreak();
  // Continue's end of a live break: Pause, Re-Queue and Begin Next enabled, the light
  // green status line, "Go &Live Next" enabled.
  void endLiveBreak();
  // Nothing could be started (every file missing, a drive gone) and the monitor tries again
  // every `retrySeconds`: the status line says so on light red, and the Currently Playing
  // lines say that nothing plays and `why` (the last failure), with no item's length, time
  // or file left over from an attempt.
  void showNothingPlayable(const QString& why, int retrySeconds);
};

// The design colour of the status line, light green.
QColor statusGreen();

// Ticks never nest: a handler of the window marks the window busy, and a tick (or a
// player's event) that arrives meanwhile (a box inside it lets timers tick) is dropped.
//
//   players::Busy busy(busy_);
//   if (!busy) return;  // a handler runs: this tick is dropped
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~Busy() {
    if (entered_) flag_ = false;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

// Reports the audio engine's device faults: `report` gets " Audio Output Lost: " and the
// message once per fault, and " Audio Output Restored" when a device opens again. The
// run goes on meanwhile on the engine's silent clock. Lives as long as its owner.
class OutputWatch : public QObject {
 public:
  explicit OutputWatch(std::function<void(const QString&)> report);
};

}  // namespace players
