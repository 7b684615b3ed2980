#pragma once
// The random player window. Its load builds the catalogue pools the run draws on, reads
// the player switches, the overlap and the random settings, and leaves the window waiting
// for START. The members below the controls are the window's run state: they outlive
// unload, so a window opened again finds its counters, settings and template as left.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QSet>
#include <memory>
#include <optional>
#include <QDate>
#include <QTime>

#include "MDIMainMenu/players/RunConsole.h"
#include "MDIMainMenu/players/StartRule.h"
#include "MDIMainMenu/players/StartTimePanel.h"
#include "MDIMainMenu/random/RandomChooser.h"
#include "MDIMainMenu/random/RandomPools.h"
#include "records/Catalogue.h"
#include "records/Templates.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/ui/Ui.h"

// One entry of the stop-set template in play, at its List7 position (row 0 is "-top-").
struct StopSetRow {
  QString EntryId, AudioDrive, ItemText1, ItemText2, LengthSeconds;
};

class RandomForm1 : public ui::Form {
 public:
  RandomForm1();
  ~RandomForm1() override;

  // Channels 1 to 4: items play on 1, overlapped starts on 2; 3 only takes commands,
  // 4 only shows in the channel display.
  platform::audio::MediaPlayer MMControl1, MMControl2, MMControl3, MMControl4;
  QPointer<platform::audio::MediaTransport> MMControl1Transport, MMControl2Transport, MMControl3Transport,
      MMControl4Transport;

  ui::WindowTimer Timer1{this};  // timed start
  ui::WindowTimer Timer2{this};  // run monitor
  ui::WindowTimer Timer3{this};  // overlap
  ui::WindowTimer Timer4{this};  // periodic settings reload: never armed

  // Now playing and last played.
  ui::Label Label3{this};
  ui::ControlArray<ui::Label> CurrLabel{this};
  ui::Label Label4{this};
  ui::ControlArray<ui::Label> LastLabel{this};
  ui::TextBox Text1{this};  // status line
  ui::TextBox Text2{this};  // date line
  ui::TextBox Text3{this};  // notice box
  ui::TextBox Text5{this};  // what's up next

  // Console.
  ui::CommandButton Start{this};
  ui::CommandButton Command2{this};  // QUIT
  ui::CommandButton Command4{this};  // Set Start Time
  ui::CommandButton PauseCommand{this};
  ui::CommandButton ContinueCommand{this};
  ui::CommandButton BeginNextCommand{this};
  ui::CommandButton RequeueCommand{this};
  ui::CommandButton GoLive{this};
  ui::CommandButton EndRunCommand{this};
  ui::Label Label2{this};  // start mode

  // Switches.
  ui::CheckBox Check2{this};  // play log
  ui::CheckBox Check3{this};  // Begin Next pause
  ui::CheckBox Check4{this};  // spot date check
  ui::Label Label5{this};
  ui::ListBox List2{this};  // overlap seconds
  ui::CommandButton Command6{this};  // saves the overlap

  // Channel display.
  ui::ControlArray<ui::Label> Label6{this};

  // Catalogue and stop-set lists.
  ui::Label Label12{this};
  ui::ListBox List3{this};  // random material
  ui::Label Label1{this};
  ui::ListBox List5{this};  // spot/PSA rotation ids
  ui::Label Label7{this};
  ui::Label Label8{this};
  ui::ListBox List7{this};  // stop-set list
  ui::Label Label13{this};
  ui::ListBox List6{this};  // error list
  ui::Label Label14{this};
  ui::ListBox List1{this};  // stop-set entries to start from
  ui::Label Label9{this};   // day notice
  ui::TextBox Text7{this};  // stop-set status

  // Settings display and the text editor.
  ui::ListBox List4{this};
  ui::TextBox Text4{this};
  ui::CommandButton Command3{this};  // hide/show settings
  ui::CommandButton Command5{this};  // Refresh Settings
  ui::CommandButton Command1{this};  // text editor

  // Template selection.
  ui::Frame Frame2{this};
  ui::Label Label10{this};
  ui::FileListBox File1{this};
  ui::Label Label11{this};
  ui::FileListBox File2{this};
  ui::CommandButton Done{this};
  ui::CommandButton Refresh{this};
  ui::CommandButton Quit{this};
  ui::TextBox Text6{this};

  // Start-time panel.
  ui::Frame TimeFrame2{this};
  ui::Label TimeLabel1{this};
  ui::Label TimeLabel2{this};
  ui::Label TimeLabel4{this};
  ui::Label TimeLabel5{this};
  ui::Label TimeLabel6{this};
  ui::ListBox TimeList1{this};
  ui::ListBox TimeList2{this};
  ui::ListBox TimeList3{this};
  ui::CommandButton TimeCommand1{this};
  ui::CommandButton TimeCommand2{this};

  // ---- Pools, rebuilt at every load.
  randomplayer::RandomPools Pools;

  // ---- Settings as LoadStatus and Refresh Settings leave them (0 until first read).
  double SongsBetweenLiners = 0;
  double SongsBetweenBreaks = 0;
  double MaxSpotsPerBreak = 0;
  double LinerPlaybackOn = 0;
  double BreakType = 0;
  double LinerAtBreakStart = 0;
  double LinerAtBreakEnd = 0;
  double PauseOverrideSeconds = 0;
  QString LinerDisabledText, BreakDisabledText, StartLinerText, EndLinerText;  // "YES" / "NO"
  QString RestartRun, RestartPlayerMode, RestartTemplate;                      // RESET.DTA lines 1-3

  // ---- Switches.
  QString VerificationLogState;  // "ON" / "OFF": whether PlayNext logs
  QString VerificationLogValue;  // RNDVERLG.DTA as last read or written
  QString OverlapSeconds;        // overlap.dta as last read

  // ---- Run state shared by the chooser, the play step, the monitor and the console.
  // The choice's counters and histories (SongsSinceLiner, SongsSinceBreak, BreakSpotCount,
  // MusicHistoryTop, SpotHistoryNext, LegalIdArmed...) and the item it chose last.
  randomplayer::RandomChooser Chooser;
  randomplayer::ChosenItem ChosenItem;
  QString CurrentLengthText;
  QString LastPlayedLine;
  int RestartPending = 0;
  int BeginNextRequested = 0;
  int PausedFlag = 0;
  int PauseAfterStart = 0;
  int LiveBreakPending = 0;
  double ItemStartClock = 0;
  double ElapsedSeconds = 0;
  int OverlapPending = 0;
  int ChannelPhase = 0;
  int Channel2Outgoing = 0;
  int EventCount = 0;
  int FirstEventNumber = 0;
  QString StopSetTemplate;
  QList<StopSetRow> StopSetTable;
  int StopSetCount = 0;
  int StopSetIndex = 0;
  int StopSetDue = 0;
  int StopSetTotalSeconds = 0;
  int TemplateMissing = 0;
  int RestartNotice = 0;
  int TemplatePrepared = 0;
  QString StartTimeText;
  int RequeuePending = 0;
  double PauseStartClock = 0;
  int TextEditorShown = 0;
  int SettingsHidden = 0;

  // Audio files reported empty in this run: each gets its error line once.
  QSet<QString> ReportedEmpty;
  // 1 after a PlayNext that found nothing playable within its tries; the clock of that call.
  int PlayNextGaveUp = 0;
  double GaveUpClock = 0;
  // How deep PlayNext runs now (START inside it nests once).
  int PlayNextDepth = 0;

  // The clock of the monitor's last tick, seconds since midnight.
  double TickClock = 0;
  // The date of the monitor's last tick: the midnight switch acts on the first tick of a new
  // date. Empty at START, so the first tick takes its own date, except after a resume, which
  // starts from the date the restart record was last written.
  QDate PreviousTickDate;
  // The date of the restart record a resume found, kept for the START that resumes the run.
  QDate ResumedRecordDate;
  // 1 from START until End Run or QUIT.
  int RunActive = 0;

  // The settings the choice reads, as the window holds them now.
  randomplayer::ChoiceSettings choiceSettings() const;

  // START: the run record, the run screen and the counters, then the first item.
  void Start_Click();
  // The next item: restart check, label shift, live break, the choice and the play step. An
  // item that cannot play is replaced by another try of the whole call, at most
  // 50 + RotationPoolCount tries; then the call ends with nothing started.
  void PlayNext();

  // The monitor and the overlap timer.
  void Timer2_Timer();
  void Timer3_Timer();
  void Timer1_Timer();
  void List1_Click();

  // The console.
  void PauseCommand_Click();
  void ContinueCommand_Click();
  void BeginNextCommand_Click();
  void RequeueCommand_Click();
  void GoLive_Click();
  void EndRunCommand_Click();
  void Command3_Click();  // hide/show settings
  void Command1_Click();  // text editor
  // The players' notifications on channels 1 to 3: the end of a file, and the Play button.
  void MMControl_Done();
  void MMControl_PlayClick();
  // The start-time panel.
  void Command4_Click();
  void TimeList_Click();
  void TimeCommand1_Click();
  void TimeCommand2_Click();

  // True while the load runs: timer ticks that arrive inside it (while one of its boxes
  // is open) are skipped, and nothing runs the load again from outside.
  bool LoadRunning = false;

  // The load; Refresh of the template frame runs it again on the open window.
  void LoadWindow();
  void LoadStatus();
  // The catalogue counter of this window: makes C:\ZDDATA current on drive C first.
  int GetFileMuscount(const QString& pattern);
  int GetFileLinerCount(const QString& pattern);
  int GetFilelegalcount(const QString& pattern);

  void Check2_Click();
  void Check3_Click();
  void Check4_Click();
  void List2_Click();
  void Command6_Click();
  void Command5_Click();
  void Command2_Click();
  void Refresh_Click();

  // ---- Scheduled stop sets: the template frame and the template load.
  void File1_Click();
  void File2_Click();
  void File1_DblClick() { templateDblClick(File1, true); }
  void File2_DblClick() { templateDblClick(File2, false); }
  void Done_Click();
  void Quit_Click();
  // Loads StopSetTemplate into List7 and StopSetTable; a resume's load presses START.
  void LoadSatTemp();

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  // Reads RANDDATA.DTA into the eight settings, applies the defaults and sets the words.
  void readRandomSettings();
  void fillSettingsList();
  // Ends the load at a minimum test: its box, then this window closes and the run
  // record that would reopen it into the same box is cleared.
  void refuseCatalogue(const QString& title, const QString& line1, const QString& line2);
  void readSwitchFiles();
  void readOverlap();
  void readRotationFile();
  void stopSetLines();

  players::Channels channels() { return {&MMControl1, &MMControl2, &MMControl3, &MMControl4}; }
  players::Console console();
  players::StartTimePanel panel();
  // The actions as other code performs them (the monitor, Begin Next, Re-Queue).
  void pauseAction();
  // With `keepLiveBreak` (the monitor's pause override), an armed live break is not dropped
  // but taken by the PlayNext that follows.
  void continueAction(bool fromBeginNext = false, bool keepLiveBreak = false);
  void beginNextAction(bool keepLiveBreak = false);
  // True while PlayNext or a console action runs: ticks and notifications then wait.
  bool busy_ = false;
  std::unique_ptr<players::OutputWatch> outputWatch_;

  enum class Outcome { Done, Skipped };
  Outcome playNextOnce();
  // What the next PlayNext starts, as far as its start goes: a break's item while an internal
  // break or a stop set is due or on, else a song, a liner or a legal id.
  players::ItemKind nextItemKind() const;
  // The start rule's question for the next item by `path`: what sounds on channels 1 and 2,
  // and how much of the item on air a start may overlap. `secondsLeft` of the item on air
  // (channel 2 for the hand-back, by the clock), else each channel's by its position.
  players::StartQuestion startQuestion(players::StartPath path, double tailSeconds,
                                       std::optional<double> secondsLeftOn2 = std::nullopt);
  Outcome playStep();
  // Opens the chosen item on a channel and starts it; false when the file is empty or missing.
  bool startOnChannel(platform::audio::MediaPlayer& channel, int phase, QTime& started);
  // The same for a file: its name on the channel, "Open", and "Play" when it has a length;
  // an empty or missing file is reported and closed, and false returned.
  bool startFile(platform::audio::MediaPlayer& channel, int phase, const QString& file, QTime& started);
  // <drive>:\ZDWAVE\<id> with ".wav", else ".mp3", else no extension (which fails to open).
  static QString itemAudioFile(const QString& drive, const QString& id);
  // The spot date check of a spot's record: true when the spot may not play today; the
  // reason goes to the error list and the error log. SPOTDRST.DTA is read each time.
  bool spotRefused(const QString& id, const records::CatalogueRecord& record);
  // The status line while an item plays; inside a stop set after `stopSetBlanks` blanks.
  static QString playbackText(int stopSetDue, int stopSetBlanks);
  void emptyFile(platform::audio::MediaPlayer& channel, int phase);
  void takeLiveBreak();
  // RESET.DTA naming this run: its stop-set template, and the hold line while a live break
  // holds it. A failure is told in the error list.
  void writeRunRecord();
  // The same during the run, after its template or its hold changed: only while the record
  // names this run (a pick-list run on air that wrote it last keeps it). A failure is told.
  void rewriteRunRecord();
  void finishStart();
  void logStarted(const QTime& started);
  void reportError(const QString& line);
  // A file the run could not write: its line in the error list and the error log.
  void reportWriteFailure(const QString& file, int number);
  // The flags a run in progress may leave behind, back to their start (START and End Run).
  void resetRunFlags();

  // Stop sets.
  // One entry of the due stop set: a pause, a time announcement or a catalogue item; Done
  // also when the set ends at the next local break or the end of the list.
  Outcome walkStopSet();
  void prepareTemplateFrame();
  void templateDblClick(ui::FileListBox& list, bool custom);
  void templateChosen();
  // The template frame's texts in the status line, unless a run is on air.
  void frameStatus(const QString& text);
  void fillStopSetRows(const QList<records::TemplateRecord>& read, int listed);
  // The monitor's part in the stop sets: the day template of a new date, the notice while a
  // day template waits for its day (true: the tick ends), and the scan for a due local break.
  void midnightSwitch(const QDate& today);
  bool dayNotice(const QDate& today);
  void scanStopSets();
  void templateBox(const QString& text, int style, const QString& title);
  template <class F>
  void writeHandOff(const QString& path, F write);
  bool midnightLoad_ = false;  // LoadSatTemp is the midnight reload
  // The next START resumes a run: it rebuilds the histories from today's day log. The items
  // it read stay until the load that resumed has read the rotation file, whose spots they
  // replay then (a resume starts inside the load, before that file is read).
  bool resumeReplay_ = false;
  // The run is held in a live break taken at the end of an item (the record says so); the
  // next START comes back into a live break (a resume of a run held in one).
  bool liveBreakHeld_ = false;
  // What kept the last PlayNext from starting anything, and whether the screen says that
  // nothing plays (until the next start).
  QString nothingPlayableWhy_;
  bool nothingPlayableShown_ = false;
  bool resumeIntoLiveBreak_ = false;
  // A resume is in progress: the load found this player's run to resume (RestartRun, the
  // record's first line, also reads "1" for a pick-list run, which resumes nothing here).
  // The template load it makes presses START and reports into the error list, not boxes.
  bool resuming_ = false;
  QList<randomplayer::LoggedItem> resumedItems_;
  QList<randomplayer::LoggedItem> loggedToday() const;
  QStringList rotationIds();
};
