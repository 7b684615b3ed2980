#pragma once
// The pick-list player: plays a lineup (a pick-list template, an immediate list or an
// on-air-assist list) event by event, and resumes a run that a crash or a power cut broke off.
//
// The window's state and its five event tables are members: they outlive the widgets, so a
// second opening of the window in the same run of the program finds what the last one left
// (the notes toggle, the tables beyond the lineup) and resets only what a load renews.
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "MDIMainMenu/players/RunConsole.h"
#include "MDIMainMenu/players/StartRule.h"
#include "MDIMainMenu/players/StartTimePanel.h"
#include "MDIMainMenu/players/SwitchValue.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/ui/Ui.h"

namespace platform::fs {
class FolderReader;
}

class PickListForm1 : public ui::Form {
 public:
  PickListForm1();
  ~PickListForm1() override;

  static constexpr int MaxEvents = 2000;
  using SwitchValue = players::SwitchValue;

  // ---- Controls ----
  // Lineup and status
  ui::TextBox Text1{this};  // status line
  ui::TextBox Text2{this};  // date line
  ui::TextBox Text3{this};  // logging warning
  ui::TextBox Text4{this};  // notes
  ui::Label Label7{this};   // template name
  ui::Label Label4{this};   // "Immediate Playback"
  ui::Label Label3{this};   // picture caption of the window
  ui::PictureBox Picture1{this};
  ui::CommandButton VolumeCommand{this};  // shortcut to the desktop's volume control
  ui::ListBox List1{this};  // the lineup, to choose the first event
  ui::ListBox List3{this};  // the lineup during a run
  ui::Label Label1{this};   // "Set First Event: (1)"
  ui::Label Label5{this};   // "Overlap (Seconds):"
  ui::ListBox List2{this};  // overlap seconds "0".."9"
  ui::CommandButton Command3{this};  // "Sa&ve" the overlap
  ui::Label Label2{this};            // "Start Time: (MANUAL)"
  ui::CommandButton Command4{this};  // "Set Start &Time"
  ui::ListBox List6{this};           // error list
  ui::CommandButton Command1{this};  // notes toggle (no caption)

  // Switches
  ui::CheckBox Check1{this};  // "Repeat:"
  ui::CheckBox Check2{this};  // "Verification Log: "
  ui::CheckBox Check3{this};  // " 'Begin Next' Pause"
  ui::CheckBox Check4{this};  // "Spot Date Check:"

  // Ready screen and console
  ui::CommandButton Start{this};     // "&START"
  ui::CommandButton Command2{this};  // "&QUIT"
  ui::CommandButton PauseCommand{this};
  ui::CommandButton ContinueCommand{this};
  ui::CommandButton BeginNextCommand{this};
  ui::CommandButton RequeueCommand{this};
  ui::CommandButton GoLive{this};
  ui::CommandButton EndRunCommand{this};

  // Run screen
  ui::Label EventLbl{this};
  ui::Frame Next2Frame{this};  // "Next Up #2"
  ui::ControlArray<ui::Label> Next2Label{this};
  ui::Frame Next1Frame{this};  // "Next Up #1"
  ui::ControlArray<ui::Label> Next1Label{this};
  ui::Frame CurrFrame{this};  // "Currently Playing"
  ui::ControlArray<ui::Label> CurrLabel{this};
  ui::Frame LastFrame{this};  // "Last Played"
  ui::ControlArray<ui::Label> LastLabel{this};
  ui::Frame Remaining{this};  // "Total Remaining:"
  ui::ControlArray<ui::Label> TotalRemain{this};
  ui::Frame Lineup{this};  // "Total in Lineup:"
  ui::ControlArray<ui::Label> TotalLineup{this};
  ui::Frame ChannelFrame{this};  // "Channel Activity:"
  ui::ControlArray<ui::Label> Label6{this};

  // Start-time panel
  ui::Frame TimeFrame2{this};
  ui::Label TimeLabel1{this};
  ui::Label TimeLabel2{this};
  ui::Label TimeLabel4{this};
  ui::Label TimeLabel5{this};
  ui::Label TimeLabel6{this};
  ui::ListBox TimeList1{this};
  ui::ListBox TimeList2{this};
  ui::ListBox TimeList3{this};
  ui::CommandButton TimeCommand1{this};  // "&Done"
  ui::CommandButton TimeCommand2{this};  // "&Cancel"

  ui::WindowTimer Timer1{this};  // timed start
  ui::WindowTimer Timer2{this};  // monitor
  ui::WindowTimer Timer3{this};  // overlap

  // The four channels: items play on 1 and, overlapped, on 2; 3 takes the console's
  // commands; 4 is only shown.
  platform::audio::MediaPlayer MMControl1;
  platform::audio::MediaPlayer MMControl2;
  platform::audio::MediaPlayer MMControl3;
  platform::audio::MediaPlayer MMControl4;

  // ---- Window state: survives unload and reload ----
  SwitchValue ActivationGuard;
  SwitchValue RestartPending;
  SwitchValue NextDayLoad;
  SwitchValue LineupMode;
  QString TemplateName;
  int EventCount = 0;
  int LineupSeconds = 0;
  double LineupTotalSeconds = 0;
  int EventIndex = 0;
  int FirstEvent = 0;  // 0: not set, START begins at 1
  SwitchValue BeginNextUsed;
  double SecondsBeforeCurrent = 0;
  double SecondsThroughCurrent = 0;
  double SecondsRemaining = 0;
  QString VerificationLogState;
  SwitchValue VerificationLogSwitch;
  SwitchValue RepeatSwitch;
  SwitchValue BeginNextPause;
  QString OverlapValue;
  SwitchValue Paused;
  SwitchValue RequeuePending;
  SwitchValue LiveBreakPending;
  SwitchValue NotesShown;

  // Run state of the monitor, the overlap timer and the console.
  double ItemStartTime = 0;
  double TickTime = 0;
  double ElapsedSeconds = 0;
  double PauseStartTime = 0;
  SwitchValue CurrentChannel;
  SwitchValue OverlapRequested;
  SwitchValue HandBackPending;
  SwitchValue PauseAfterBeginNext;
  SwitchValue CountedByBeginNext;
  int ExpiredSkipCount = 0;
  QString StartTimeText;

  // Per-event tables, events 1..2000 (slot 0 unused). Slots beyond EventCount keep what an
  // earlier load left.
  std::array<QString, MaxEvents + 1> EventIds;
  std::array<QString, MaxEvents + 1> EventLengths;
  std::array<QString, MaxEvents + 1> EventDrives;
  std::array<QString, MaxEvents + 1> EventAccountArtist;
  std::array<QString, MaxEvents + 1> EventTitles;

  // An event that reads no catalogue record: pause, time announcement, marker, "EMPTY!!!".
  static bool MarkerEvent(const QString& id);
  // The event's line in List1 and List3: number, id and the first 8 characters of its title.
  QString LineupEventLine(int event) const;

  // ---- Actions ----
  // The first activation after a load (also the day roll-over's reload): reads the switches
  // and the lineup, and resumes a broken-off run.
  void LineupLoad();
  void Start_Click();
  void Command1_Click();  // notes
  void Command2_Click();  // QUIT
  void EndRunCommand_Click();
  void List1_Click();
  void List2_Click();
  void Check1_Click();
  void Check2_Click();
  void Check3_Click();
  void Check4_Click();

  // The monitor (every 190 ms once an item has started): channel display, elapsed and
  // remaining time, and the end rules that move the run on. The overlap timer (every
  // second while an overlap is set): the competing-overlap guard and the start of the next
  // item on channel 2. The timed start (every 500 ms once armed).
  void Timer1_Timer();
  void Timer2_Timer();
  void Timer3_Timer();

  // The operator console.
  void PauseCommand_Click();
  void ContinueCommand_Click();
  void BeginNextCommand_Click();
  void RequeueCommand_Click();
  void GoLive_Click();
  // The Pause and Continue actions, also performed by the monitor, Re-Queue, Begin Next
  // and the channels' events.
  void PauseAction();
  void ContinueAction();
  // The channels' two handled events: the end of a file (Done) and the Play button of a
  // channel's own transport.
  void MMControl_Done(int channel);
  void MMControl_PlayClick(int channel);

  // Start time and the overlap setting.
  void Command3_Click();  // "Sa&ve"
  void Command4_Click();  // "Set Start &Time"
  void TimeList_Click();
  void TimeCommand1_Click();  // "&Done"
  void TimeCommand2_Click();  // "&Cancel"

  // Starts the event EventIndex: the labels, the restart record, the spot check, then by its
  // kind an item on channel 1 (or 2 for an overlap), a time announcement, a pause or a marker;
  // past the last event it repeats, rolls over to the next day template or ends the run.
  // Events that cannot play are passed in a loop, never by a nested call.
  void PlayNext();

  // Events passed since something last started (skips, markers, events with no drive), and
  // roll-overs since then: past the lineup's length, or seven roll-overs, the run stops.
  int PassedWithoutStart = 0;
  int RollOversWithoutStart = 0;
  // How deep PlayNext runs now, and the deepest it ran (a roll-over's START nests once).
  int PlayNextDepth = 0;
  int MaxPlayNextDepth = 0;
  // Where PlayNext's time goes, in nanoseconds, for the benchmark: the restart record, the
  // reads of the spot check, opening the audio, the day log. Added up; the reader resets it.
  std::array<qint64, 4> StepNanos{};

  // The one ending of the window (QUIT, End Run, the window box, the end of the lineup):
  // empties the hand-over files, clears the restart record, closes the channels and
  // unloads. It runs once per close.
  void EndRunAction();
  void closeKeepingFiles();
  void closeRun(bool endRun);

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  enum class LoadOutcome { Loaded, Closed };
  // Steps 9 to 11: the lineup into the tables; the count read, or Closed when the lineup's
  // file is missing and the window has closed.
  LoadOutcome readLineup(int& count);
  // The lineup files into EventIds (and a template's texts); `count` holds the events read
  // also when a file error is thrown.
  void readPickList(int& count);
  // The ids of a list into EventIds ("" as the empty entry); `count` the events kept.
  void keepListIds(const QStringList& ids, int& count);
  // Where a load takes its lineup: the hand-over files, or, on a resume, the lineup on air
  // when the run began: the player's own copy of it, or, when an older run kept none of its
  // template, the record's template as it is now.
  enum class LineupSource { HandOver, OnAirTemplate, OnAirKept, Nothing };
  LineupSource lineupSourceOfResume();
  void readTemplate(int& count);
  // A failure of the lineup file `name` by its number; false when the window closed.
  bool lineupFailed(int number, const QString& name);
  // A box of the load, or, while no operator opened the window (a resume, a roll-over), the
  // same as one line in the error list and the error log.
  void loadBox(const QString& text, int style, const QString& title);
  bool unattended() const;
  // One line in List6 and the same message in the error log.
  void reportError(const QString& line);
  // The event's catalogue fields; `data` reads the catalogue folder for the whole lineup.
  void catalogueFields(int event, platform::fs::FolderReader& data);
  void addLength(const QString& lengthText);
  void resetRunState();
  void showReadyScreen();

  enum class SpotCheck { Plays, Skip, Escape };
  enum class LineupEnd { Repeat, RolledOver, Ended, Waiting };
  QString idAt(int event) const;  // "" outside the tables
  void showEventLabels(ui::Label& id, ui::Label& title, int event);
  void showLastPlayed(int n);
  void showRunScreen(int n);
  // "Next Up #1" and "#2": the events after event n.
  void showNextUp(int n);
  void showRemaining(const QString& lengthText);
  void lowerLineupSeconds(double seconds);
  SpotCheck checkSpot(int n);
  // Counts an event passed with nothing started; true when the run has stopped for it.
  bool passedWithoutStart(int n);
  void startedSomething();
  void stopNothingPlayable(int n);
  QString audioFileOf(int n);
  void logPlay(int n, const QTime& started);
  void finishEvent();
  void takeLiveBreak(int n);
  // RESET.DTA names event n of this run (held in a live break or not); the run's record as
  // last written, which the random player's ending hands back to while this run is on air.
  void writeRestartRecord(int n, bool liveBreakHeld);
  // Event n's item now plays on this channel; whether the item of the event the record names
  // still plays.
  void recordStarted(int n, int channel);
  bool recordItemPlays();
  void recordPastEndedItem();
  // RESET.DTA names the event after the current one, or nothing left past the last.
  void recordPastCurrent();
  void recordNothingLeft();
  // A pause event or a live break begins now: the pause is counted from this moment.
  void startPauseClock();
  LineupEnd endOfLineup();
  // The start rule's question for the event `id` by `path`: what sounds on channels 1 and 2
  // now, and how much of the item on air a start may overlap. `secondsLeftOn2` in place of
  // channel 2's position (the hand-back measures it by the clock).
  players::StartQuestion startQuestion(const QString& id, players::StartPath path, double tailSeconds,
                                       std::optional<double> secondsLeftOn2 = std::nullopt);
  // Whether event n may not start now: it waits until what sounds has ended.
  bool mustWait(int n);
  // Event n waits for what sounds, the run left at `eventIndex` meanwhile; a live break held in
  // RESET.DTA ends there.
  void leaveWaiting(int n, int eventIndex);
  bool rollOver();

  players::Channels channels();
  players::Console console();
  players::StartTimePanel panel();
  QString currentId() const;  // "" outside the lineup
  // A ">P" pause event holds the run: Continue leaves it as it is, Begin Next moves on.
  bool heldByPauseEvent() const;
  // Continue (or Begin Next) ends the hold of a live break or a pause event: RESET.DTA names
  // the event that plays next, no longer the hold.
  void recordHoldEnded();
  QString nextId() const;     // "" past the last event: nothing stale is looked at
  void showElapsed();
  void showTotals(const QString& secondsText);
  // One tick of the monitor: Timer2's, and the end of an item on channel 1 or 2.
  void monitorTick();
  void monitorEndRules();
  // Whether the tick may go on after a rule moved the run: it has not ended, stopped or paused.
  bool runGoesOn();
  // Runs a handler of the window: ticks and channel events that arrive meanwhile are dropped.
  std::function<void()> guarded(std::function<void()> fn);

  bool busy_ = false;           // a handler of this window runs
  bool liveBreakTaken_ = false;  // the live break has begun (not only been asked for)
  bool stoppedForNothing_ = false;  // the run stopped with nothing playable: its console is held
  // The lineup seconds of the event on air: its stated length once its item started (a time
  // announcement, a pause or a live break hold none), added to SecondsBeforeCurrent once, when
  // the run moves past the event, however it moves.
  double currentEventSeconds_ = 0;
  std::unique_ptr<players::OutputWatch> outputWatch_;
  bool ending_ = false;     // the window is closing (End Run, or a failed load)
  bool loadQueued_ = false;  // a LineupLoad posted after the show
  QString restartTemplate_;  // line 3 of the restart record read by this load
  bool resumeIntoLiveBreak_ = false;  // the record read by this load holds a live break
  QStringList lineupOnAir_;  // the ids a resume plays, from the player's own copy
  int recordEvent_ = 0;      // the event RESET.DTA names for this run, as last written
  bool recordLive_ = false;  // ... and whether a live break holds it
  int recordChannel_ = 0;    // ... and the channel its item plays on (0: none started)
  int waitingEvent_ = 0;     // the event the last PlayNext left waiting for what sounds (0: none)
};
