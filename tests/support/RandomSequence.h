#pragma once
// The random player's operator-sequence checker (see ConsoleCheck.h): a seeded random
// sequence of what an operator can do to the player, the real window offscreen on a
// ManualClock, the engine rendered in step, real WAV files. The catalogue: songs of 4 to 25 s
// (one without audio), liners, legal IDs, rotation spots (one without audio); day templates
// with a local break every 6 minutes: spots, a missing entry, the time, a song of its own for
// each day, and a pause at the start or the end of each break; the stop sets are on at the start. The steps: time
// passing (unattended; now and then minutes, ending early when a stop set falls due), START,
// Pause, Continue, Begin Next, Re-Queue, Go Live, End Run, QUIT, the close box, opening the
// window again, a crash and restart of the program (the window resumes; mostly in a live
// break, an overlap or a stop set), zdmain started a second time, the timed start, the overlap
// and its Save, the Begin Next pause box, the template frame (a day template, "&Quit",
// "&Refresh"), the settings editor and "&Refresh Settings", a regular liner taken from and put
// back into the catalogue, the pick-list player run and stopped while the window is closed,
// the Verification Log box, the settings list and the text editor. Every run meets a midnight
// (odd seeds start at 23:55, even ones at 23:50), the last minutes before it step by step with
// a run mostly on air.
//
// Checked after every 50 ms of time passing: audio plays (a channel's position moves) within 2 s
// unless the screen says paused, live or ended (no run on screen), never by the window's own
// flags; nothing plays while the screen shows no run; the elapsed time shown follows the
// position of the item started last (plus the time paused), is never negative, nor past the
// longest item on the channels while one plays; an enabled Begin Next starts an item or ends the
// run within a tick unless the screen says why not (a stop-set pause, live, the Begin Next
// pause); no item starts while a box is open, nor by itself while Go Live is armed; while a live
// break holds the run RESET.DTA holds it too, and not after; a start time armed before START is
// disarmed by it; a run on air at midnight with a day template plays the new day's within a tick
// or two (its stop sets listed, its name in RESET.DTA). After every step: every started item has
// its one day-log line, in order; RESET.DTA names the run while one is on screen (with the stop-
// set template it plays) and none after End Run or QUIT; no box came during time passing; the
// window's reload during its run starts no item and cuts none. After a crash: the run on air is
// on air again, with its stop-set template; one held in a live break shows the break and starts
// nothing before the operator acts (with Auto-Restart off, now and then, nothing resumes). A
// second start of zdmain never goes on. At every look, as the pick-list checker: a spot, a time
// announcement, a stop set's entry or the liner that opens an internal break never plays while
// the other channel plays; after Continue from a Re-Queue only the current item plays; no item
// is heard twice; nothing plays under the operator's pause; Begin Next's pause follows its box;
// while Go Live is armed the item on air plays to its end, and the break is taken only once it
// has ended; Re-Queue sends the item on air back to its start and never closes it; a time
// announcement that starts is the one of its minute, and a stop set's time entry is never passed
// by while that announcement exists.
#include <QApplication>
#include <QFile>
#include <cstdint>
#include <limits>
#include <map>

#include "ConsoleCheck.h"
#include "CrashCheck.h"
#include "RandomStarts.h"
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/random/RandomSetup.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/ui/Form.h"
#include "records/DateText.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

namespace consolecheck {

namespace randomseq {

using platform::audio::MediaPlayer;

constexpr int kSliceMs = 50;

// The catalogue and templates of a run.
inline bool writeRandomWorld(Chance& chance) {
  namespace crash = bench::crash;
  const auto tone = [](double hz) -> crash::WavWriter {
    return [hz](const QString& path, double seconds) {
      return bench::writeStereoWav(path.toStdString(), 8000, seconds, [hz](double t, float& l, float& r) {
        l = r = static_cast<float>(0.1 * std::sin(2 * M_PI * hz * t));
      });
    };
  };
  QList<crash::Master> songMasters = {{4, false, {}}, {8, false, {}}, {20, false, {}}, {25, false, {}}};
  QList<crash::Master> shortMasters = {{3, false, {}}, {5, false, {}}};
  int n = 0;
  for (QList<crash::Master>* list : {&songMasters, &shortMasters})
    for (crash::Master& m : *list) {
      if (!crash::writeMaster(m, n, tone(200.0 + 30 * n))) return false;
      ++n;
    }
  for (int i = 1; i <= 12; ++i) {
    const QString id = QStringLiteral("M%1").arg(i);
    // Mostly songs long enough (20, 25 s) to be past the competing-overlap guard's 10 s when
    // the next starts under them at any overlap: overlaps, and the breaks after them, are
    // common.
    const crash::Master& m = songMasters[chance.weighted({1, 1, 2, 2})];
    crash::writeCatalogueRecord(id, {QString::number(m.seconds), id, "C", QStringLiteral("Artist %1").arg(i),
                                     "Title " + id, "A", "06-15-01", "1999"});
    if (i != 12) crash::linkAudio(id, m);  // M12: its audio is missing
  }
  for (const char* id : {"LA", "LB", "LC"}) {
    crash::writeCatalogueRecord(id, {"3.0", id, "C", "Liner", "J", "1", "06-15-01", ""});
    crash::linkAudio(id, shortMasters[0]);
  }
  for (const char* id : {"LL1", "LL2"}) {
    crash::writeCatalogueRecord(id, {"3.0", id, "C", "Station ID", "J", "1", "06-15-01", ""});
    crash::linkAudio(id, shortMasters[0]);
  }
  QList<records::TemplateRecord> rotation;
  for (int i = 1; i <= 5; ++i) {
    const QString id = QStringLiteral("S%1").arg(i);
    crash::writeCatalogueRecord(
        id, {"5.0", id, "C", "Account " + id, "Sale", "01-01-20", "12-31-40", QString(QChar('A' + i % 3)), "J", "30"});
    if (i != 5) crash::linkAudio(id, shortMasters[1]);  // S5: its audio is missing
    rotation << records::TemplateRecord{id, QStringLiteral("Sale")};
  }
  records::writeTemplate(QStringLiteral("ROTATWIN.DTA"), rotation);
  crash::writeTimeAnnouncements(2, tone(660));
  // A local break every 6 minutes of every day; each day's breaks play other songs, so that
  // the day's template in play shows.
  for (int day = 1; day <= 7; ++day) {
    QList<records::TemplateRecord> entries;
    int k = 0;
    for (int m = 3; m < 24 * 60; m += 6, ++k) {
      entries << records::TemplateRecord{records::timeHhMmAmPm(QTime(m / 60, m % 60)), records::LocalBreakText()};
      // Every other break opens with a pause: the presenter's slot, where Go Live meets the
      // pause override.
      if (k % 2 == 1) entries << records::TemplateRecord{records::PauseEntryId(), QStringLiteral("Pause")};
      entries << records::TemplateRecord{QStringLiteral("S%1").arg(1 + k % 4), QStringLiteral("Sale")};
      if (k % 3 == 0) entries << records::TemplateRecord{QStringLiteral("S99"), QStringLiteral("Gone")};
      entries << records::TemplateRecord{records::TimeEntryId(), QStringLiteral("Time")};
      entries << records::TemplateRecord{QStringLiteral("M%1").arg(1 + (k + day) % 11), QStringLiteral("Song")};
      if (k % 2 == 0) entries << records::TemplateRecord{records::PauseEntryId(), QStringLiteral("Pause")};
    }
    records::writeTemplate(records::paths::dayTemplateName(day, QStringLiteral(".TPD")), entries);
  }
  records::RandomSettings settings;
  // Mostly the scheduled stop sets; the settings editor changes the kind now and then.
  // Internal breaks every 2 to 4 songs until the settings editor changes them (before
  // midnight mostly to the stop sets): a break after an overlapped song.
  const QStringList values = {"0", "3", QString::number(chance.between(2, 4)), "2", "1", "0",
                              "1", "1", "1", chance.oneIn(2) ? "0" : "20"};
  for (int i = 1; i <= 10; ++i) settings.line(i) = values[i - 1];
  records::writeRandomSettings(settings);
  records::writeSwitch(records::PlayerSwitch::RandomLog, QStringLiteral("0"));
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, QStringLiteral("1"));
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(chance.between(1, 5)));
  records::writeSwitch(records::PlayerSwitch::AutoRestart, QStringLiteral("1"));
  return true;
}

enum Act {
  Pass, PassLong, PassMinutes, StartButton, Pause, Continue, BeginNext, Requeue, GoLive, EndRun, Quit, CloseBox, Reopen,
  Restart, TimedStart, Overlap, BeginNextPauseBox, ChooseTemplate, TemplateQuit, TemplateRefresh, SettingsEditor,
  RefreshSettings, CatalogueChange, OtherPlayer, PlayLogBox, DisplaySwitches, BothOnAir, StartAgain, ActCount
};

inline const char* actName(int a) {
  static const char* const names[] = {
      "time passes", "time passes (long)", "time passes (minutes)", "START", "Pause", "Continue", "Begin Next", "Re-Queue", "Go Live",
      "End Run", "QUIT", "close box", "open the window", "crash and restart", "timed start", "overlap",
      "Begin Next pause box", "choose a template", "template frame Quit", "template frame Refresh",
      "settings editor", "Refresh Settings", "catalogue change", "the pick-list player runs and stops",
      "Verification Log box", "settings list and text editor",
      "the pick-list player starts or ends a run beside this one", "zdmain started again"};
  return names[a];
}

class RandomChecker {
 public:
  // Every run meets a midnight (odd seeds five minutes after their start, even ones ten): the
  // day's template, log and date change under it.
  RandomChecker(std::uint64_t seed)
      : ground_(seed, QDateTime(QDate(2026, 1, 5), seed % 2 ? QTime(23, 55, 0) : QTime(23, 50, 0))),
        trace_("random", seed),
        chance_(seed) {}

  Result run(long steps, bool everyStep) {
    if (everyStep) trace_.keepEveryStep();
    if (!writeRandomWorld(chance_)) {
      trace_.fail(QStringLiteral("the catalogue could not be written"));
      return trace_.result(0);
    }
    ground_.boxes.onUnattended = [this](const QString& why) { trace_.fail(why); };
    watch();
    long done = 0;
    for (long step = 1; step <= steps && !trace_.failed(); ++step) {
      // A Begin Next gets its tick before anything else happens.
      if (const qint64 wait = beginNext_.remainingMs(ground_.elapsedMs())) pass(wait);
      if (trace_.failed()) break;
      const int act = pickAct();
      trace_.step(step, QString::fromLatin1(actName(act)), ground_.clock.now());
      perform(act);
      ground_.settle();
      checkStep();
      if (trace_.keepsEveryStep()) trace_.observed(observed());
      done = step;
    }
    return trace_.result(done);
  }

 private:
  RandomForm1& p() { return platform::ui::forms::get<RandomForm1>(); }
  bool loaded() { return p().isLoaded(); }
  // The screen shows a run: its console (End Run) is up. What the checks excuse goes by the
  // screen, never by the window's own flags.
  bool runScreen() { return loaded() && p().EndRunCommand.Visible(); }
  QString status() { return loaded() ? p().Text1.Text() : QString(); }
  bool says(const char* what) { return status().contains(QLatin1String(what), Qt::CaseInsensitive); }
  bool usable(platform::ui::Control& c) { return loaded() && c.Visible() && c.Enabled(); }
  static constexpr qint64 kMidnightApproachMs = 3 * 60 * 1000;
  qint64 untilMidnightMs() {
    const QDateTime now = ground_.clock.now();
    return now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
  }
  // The live break held: its status line, or its "LIVE !" line under a pause pressed in it.
  // (After Continue the line stays until the next item starts, which may wait for a tail.)
  bool liveOnScreen() {
    return runScreen() &&
           (says("LIVE BREAK") || (says("PAUSED") && p().CurrLabel[0].Caption() == QLatin1String(" LIVE !")));
  }
  // Paused by the screen: its status line, or a stop set's pause entry on the Currently
  // Playing line (Go Live armed in that pause takes the status line).
  bool pausedOnScreen() {
    return says("PAUSED") || (runScreen() && p().CurrLabel[0].Caption().startsWith(QLatin1String(" >P"), Qt::CaseInsensitive));
  }
  // "Go Live Next" armed: the break waits for the item on air to end.
  bool armedLive() { return runScreen() && p().GoLive.Caption() == QLatin1String("Cancel &Live"); }
  // A stop set held at a pause: its own pause entry, or the operator's Pause in it.
  bool stopSetPause() { return runScreen() && p().StopSetDue == 1 && p().PausedFlag == 1 && !liveOnScreen(); }
  // A stop set due or playing.
  bool inStopSet() {
    return runScreen() && (p().Text1.Text().contains(QLatin1String("[Stop Set]")) || p().StopSetDue == 1);
  }
  MediaPlayer& channel(int i) { return i == 0 ? p().MMControl1 : p().MMControl2; }
  bool sounding(int i) { return loaded() && channel(i).Mode() == MediaPlayer::ModePlaying; }
  bool bothSound() {
    return loaded() && p().MMControl1.Mode() == MediaPlayer::ModePlaying &&
           p().MMControl2.Mode() == MediaPlayer::ModePlaying;
  }

  // A random run on air at midnight with the ending day's template plays the new day's
  // within a tick or two: its stop sets in the list, its name in RESET.DTA.
  void checkMidnight() {
    const QDate today = ground_.clock.now().date();
    if (today != day_) {
      const QString ending = records::weekdayAbbrevUpper(day_) + QStringLiteral(".TPD");
      const QString starting = records::weekdayAbbrevUpper(today) + QStringLiteral(".TPD");
      trace_.note(QStringLiteral("midnight: run on screen %1, template \"%2\", break type %3")
                      .arg(runScreen())
                      .arg(loaded() ? p().StopSetTemplate : QString())
                      .arg(p().BreakType));
      if (runScreen()) trace_.reach("midnight with a run on air");
      // The ending day's template, or the new day's chosen ahead of midnight.
      if (runScreen() && (p().StopSetTemplate == ending || p().StopSetTemplate == starting) && p().BreakType == 2) {
        midnightDueMs_ = ground_.elapsedMs() + 500;
        midnightTemplate_ = records::weekdayAbbrevUpper(today) + QStringLiteral(".TPD");
        trace_.reach("midnight with a day template on air");
      }
      day_ = today;
    }
    if (midnightDueMs_ < 0 || ground_.elapsedMs() < midnightDueMs_ || trace_.failed()) return;
    midnightDueMs_ = -1;
    if (!runScreen()) return;
    auto& f = p();
    QList<records::TemplateRecord> entries;
    try {
      records::readTemplateRecords(midnightTemplate_, entries);
    } catch (const platform::fs::FileError&) {
    }
    QStringList listed, expected;
    for (int i = 1; i < f.List7.ListCount(); ++i) listed << QString(f.List7.List(i)).remove(u'*');
    for (const records::TemplateRecord& e : entries)
      if (!e.EntryId.isEmpty()) expected << e.EntryId;
    if (listed != expected)
      trace_.fail(QStringLiteral("midnight passed with a day template on air and the stop-set list does not hold %1 (%2 "
                                 "entries listed, %3 in the template)")
                      .arg(midnightTemplate_)
                      .arg(listed.size())
                      .arg(expected.size()) +
                  state());
    else if (!pickOnAir() && records::currentRestartRecord().RestartTemplate != midnightTemplate_)
      trace_.fail(QStringLiteral("midnight passed and RESET.DTA names \"%1\", not %2")
                      .arg(records::currentRestartRecord().RestartTemplate, midnightTemplate_) +
                  state());
  }
  void event(const std::function<void()>& fn) { platform::ui::runHandler(fn); }
  void click(platform::ui::CommandButton& b) { event([&] { b.click(); }); }

  // Item starts, for the day-log check; again on a new window object after a restart.
  void watch() {
    RandomForm1* form = &p();
    if (form == watched_) return;
    watched_ = form;
    bench::watchRandomStarts(*form, [this, form](int number, const MediaPlayer& channel) {
      if (form != watched_) return;
      ++starts_;
      requeued_ = false;
      noteAloneStart(number - 1, channel);
      elapsed_.started(ground_.elapsedMs(), &channel, form->CurrLabel[0].Caption());
      if (boxOpen_) trace_.fail(QStringLiteral("an item started behind a box of the load: ") + channel.FileName());
      if (auto why = liveResume_.started(channel.FileName())) trace_.fail(*why + state());
      if (isAnnouncement(channel.FileName())) trace_.reach("time announcement heard");
      if (isAnnouncement(channel.FileName()) && ground_.clock.now().date() != startDate_)
        trace_.reach("time announcement heard after midnight");
      if (auto why = announcementStartProblem(channel.FileName(), ground_.clock.now().time())) trace_.fail(*why + state());
      observeWalk();
      // The live break the operator armed is taken when the item on air ends: nothing starts
      // meanwhile unless the operator acts (Continue, Begin Next, Go Live again).
      if (liveArmed_)
        trace_.fail(QStringLiteral("an item started by itself while a live break was armed: ") + channel.FileName() +
                    state());
      if (channel.FileName().startsWith(QLatin1String("C:\\ZDTIME\\"), Qt::CaseInsensitive)) return;
      const QString id = form->ChosenItem.RecordId;
      if (form->VerificationLogState == QLatin1String("ON") && records::isPlayLogged(id)) {
        started_ << id;
        const QDate today = ground_.clock.now().date();
        if (!dates_.contains(today)) dates_ << today;
      }
    });
  }

  // An item of a break sounds alone: a spot, a time announcement, a stop set's entry, the liner
  // that opens an internal break. How often one came due while the song overlapped on channel 2
  // still sounded (the tail the break must wait for).
  void noteAloneStart(int k, const MediaPlayer& channel) {
    auto& f = p();
    const QString file = channel.FileName();
    const QString id = f.ChosenItem.RecordId;
    const bool time = file.startsWith(QLatin1String("C:\\ZDTIME\\"), Qt::CaseInsensitive);
    const bool spot = !time && (id.startsWith(u'S') || id.startsWith(u's'));
    const bool stopSet = f.StopSetDue == 1;
    const bool openingLiner = !time && !spot && f.Chooser.BreakStartLinerDone == 1;
    const bool alone = time || spot || stopSet || openingLiner;
    if (openingLiner)
      trace_.note(QStringLiteral("%1 opens an internal break (songs since the last %2 of %3, break type %4)")
                      .arg(id)
                      .arg(f.Chooser.SongsSinceBreak)
                      .arg(f.SongsBetweenBreaks)
                      .arg(f.BreakType));
    oneItem_.started(k, file, alone);
    if (!alone || k != 0) return;
    const ChannelLook& two = lastLook_[1];
    const bool songTail = (two.playing() || two.mode == MediaPlayer::ModeStopped) && two.file.size() >= 11 &&
                          two.file.at(10) == u'M';
    if (!songTail) return;
    trace_.reach(stopSet ? "stop set due after an overlapped song" : "internal break due after an overlapped song");
    trace_.note(QStringLiteral("%1 %2 after the overlapped %3 on channel 2")
                    .arg(time ? QStringLiteral("the time") : id, stopSet ? QStringLiteral("opens a stop set") : QStringLiteral("opens a break"),
                         two.file.mid(10)));
  }

  // A state reached fewer than three times so far in this run (breaks after overlaps: twice).
  bool few(const char* what) const { return trace_.reachedCount(what) < 3; }
  // A run on air with no stop-set template: with the stop sets set on disk, a crash's resume
  // brings the template frame up with the run, where its reload meets the run.
  bool wantFrameDuringRun() { return few("reload during a run") && runScreen() && p().StopSetTemplate.isEmpty(); }
  bool fewBreaksAfterOverlaps() const {
    return trace_.reachedCount("internal break due after an overlapped song") +
               trace_.reachedCount("stop set due after an overlapped song") <
           2;
  }
  // After midnight the stop sets stay on until a few of their time announcements were heard:
  // the new day's first hour is the one whose announcements a wrong name would pass over.
  bool announcementsWanted() const {
    return ground_.clock.now().date() != startDate_ && few("time announcement heard after midnight");
  }
  bool noStopSetAfterOverlap() const { return trace_.reachedCount("stop set due after an overlapped song") == 0; }
  // The internal break after an overlap is wanted first (the run starts with internal breaks);
  // then the stop sets, whose one after an overlap needs the next scheduled set to fall due
  // while the overlapped song on channel 2 is the one on air.
  bool internalBreakAfterOverlapWanted() const {
    return fewBreaksAfterOverlaps() && trace_.reachedCount("internal break due after an overlapped song") == 0;
  }
  // The day templates' stop sets: every 6 minutes from 12:03 AM. The time until the next one
  // falls due (0 within its minute).
  qint64 untilNextStopSetMs() {
    constexpr qint64 period = 6 * 60 * 1000, offset = 3 * 60 * 1000;
    const qint64 now = ground_.clock.now().time().msecsSinceStartOfDay();
    qint64 at = now / period * period + offset;
    if (at + 60 * 1000 <= now) at += period;
    return std::max<qint64>(0, at - now);
  }
  static constexpr qint64 kStopSetApproachMs = 75 * 1000;
  // A stop set after an overlapped song still to be met and the next stop set near: as before
  // midnight, the run is kept on air with its stop sets, an overlap set, and time passes up
  // to the set in steps of seconds (no operator step that holds or ends the run).
  bool stopSetAfterOverlapWanted() const { return noStopSetAfterOverlap() && !internalBreakAfterOverlapWanted(); }
  bool stopSetAfterOverlapNear() { return stopSetAfterOverlapWanted() && untilNextStopSetMs() < kStopSetApproachMs; }

  // A run on air set for a break after an overlapped song: an overlap, breaks by the song count
  // with more than one spot (one spot holds back every overlap), nothing held. Minutes passing
  // unattended meet one: the operator's steps seldom leave two songs to play out.
  bool breakAfterOverlapSet() {
    if (!fewBreaksAfterOverlaps() || !runScreen() || liveOnScreen() || says("PAUSED")) return false;
    auto& f = p();
    return f.BreakType != 0 && f.MaxSpotsPerBreak >= 2 && f.List2.Text() != QLatin1String("0") && !f.List2.Text().isEmpty();
  }
  // The stop sets on air with an overlap set, a stop set after an overlap still to be met:
  // minutes passing meet the next stop set's approach.
  bool stopSetsSetForOverlap() {
    if (!stopSetAfterOverlapWanted() || !runScreen() || liveOnScreen() || says("PAUSED")) return false;
    auto& f = p();
    return f.BreakType == 2 && !f.StopSetTemplate.isEmpty() && f.List2.Text() != QLatin1String("0") &&
           !f.List2.Text().isEmpty();
  }
  // A break (internal or a stop set) waits for the overlapped song on channel 2 to end: time
  // left to pass meets its start; Begin Next or a crash here would start it on a free air.
  bool breakWaitsForOverlap() {
    if (!runScreen() || liveOnScreen() || says("PAUSED") || !sounding(1) || sounding(0)) return false;
    auto& f = p();
    const QString two = f.MMControl2.FileName();
    if (two.size() < 11 || two.at(10) != u'M') return false;
    const bool due = f.StopSetDue == 1 || f.Chooser.BreakStartLinerDone == 1 ||
                     (f.BreakType != 0 && f.Pools.RotationPoolCount >= 1 &&
                      f.Chooser.SongsSinceBreak >= f.SongsBetweenBreaks);
    return due && (fewBreaksAfterOverlaps() || (f.StopSetDue == 1 && noStopSetAfterOverlap()));
  }

  int pickAct() {
    QList<int> w(ActCount, 0);
    const bool isLoaded = loaded();
    w[Pass] = 40;
    // The last minutes before midnight pass step by step, and a run is mostly on air then: the
    // midnight switch is to meet one (no long wait with none on screen). So do those before a
    // stop set that is to fall due after an overlapped song.
    const bool stopSetNear = stopSetAfterOverlapNear();
    const bool nearMidnight = untilMidnightMs() < kMidnightApproachMs || stopSetNear;  // or a stop set
    w[PassLong] = breakWaitsForOverlap()                  ? 60
                  : nearMidnight && !runScreen()          ? 0
                  : stopSetNear && !pausedOnScreen()      ? 30
                                                          : 2;
    w[PassMinutes] = nearMidnight ? 0 : breakAfterOverlapSet() || stopSetsSetForOverlap() ? 8 : 1;
    if (isLoaded) {
      auto& f = p();
      // A run started with the template frame still up now and then: its reload meets the run.
      if (usable(f.Start)) w[StartButton] = nearMidnight ? 30 : f.Frame2.Visible() ? 12 : 6;
      // A state a check needs, reached too rarely so far in this run, is taken when it is there.
      if (usable(f.PauseCommand)) w[Pause] = bothSound() ? (few("Pause during an overlap") ? 100 : 30) : 5;
      if (usable(f.ContinueCommand)) w[Continue] = requeued_ ? 20 : stopSetNear ? 30 : 6;
      if (usable(f.BeginNextCommand)) w[BeginNext] = stopSetNear ? 1 : 5;
      // ... and while the song overlapped on channel 2 plays on alone, its outgoing item ended.
      const bool overlappedAlone = sounding(1) && !sounding(0) && oneItem_.lastChannel() == 1 && f.Channel2Outgoing == 0;
      if (usable(f.RequeueCommand))
        w[Requeue] = bothSound()                                                                   ? (few("Re-Queue during an overlap") ? 200 : 60)
                     : overlappedAlone && few("Re-Queue after the outgoing item of an overlap ended") ? 100
                                                                                                     : 3;
      if (usable(f.GoLive)) w[GoLive] = stopSetNear ? 0 : 4;
      // Go Live armed: time passes to the end of the item on air, where the break is taken.
      if (armedLive() && few("live break taken after the item on air")) w[PassLong] = std::max(w[PassLong], 20);
      // Go Live armed in a stop set's pause, mostly left to meet the pause override.
      if (stopSetPause()) {
        if (usable(f.GoLive)) w[GoLive] = armedLive() ? 1 : 30;
        if (armedLive()) w[PassLong] = 20;
      }
      if (usable(f.EndRunCommand)) w[EndRun] = nearMidnight ? 0 : 2;
      if (usable(f.Command2)) w[Quit] = nearMidnight ? 0 : 1;
      w[CloseBox] = nearMidnight ? 0 : 1;
      // A crash where a resume has most to get right: in a live break, an overlap, a stop set.
      // ... and in a run of stop sets, whose resume brings the template frame up with the run.
      // A run with no stop-set template and the stop sets set on disk: its resume brings the
      // template frame up with the run.
      w[Restart] = liveOnScreen()                                                                 ? 12
                   : inStopSet() && few("crash in a stop set")                                    ? 20
                   : bothSound() || inStopSet()                                                   ? 6
                   : runScreen() && f.StopSetTemplate.isEmpty() && settingsType_ == kStopSets
                       ? (few("reload during a run") || stopSetAfterOverlapWanted() ? 30 : 3)
                                                                                                  : 1;
      if (usable(f.Command4)) w[TimedStart] = 3;
      // No overlap set: mostly set one (an overlapped song before a break).
      if (f.List2.Visible() && f.List2.Enabled())
        w[Overlap] = f.List2.Text() == QLatin1String("0") ? (fewBreaksAfterOverlaps() || stopSetAfterOverlapWanted() ? 30 : 8) : 3;
      if (f.Check3.Visible() && f.Check3.Enabled()) w[BeginNextPauseBox] = 2;
      if (f.Frame2.Visible()) {
        w[ChooseTemplate] = nearMidnight || stopSetAfterOverlapWanted() ? 30 : runScreen() ? 2 : 4;
        // Its Quit leaves "Null" for every later load, and the frame comes up no more: not
        // before the midnight the run is to meet with a day template.
        w[TemplateQuit] = untilMidnightMs() > 60 * 60 * 1000 ? 1 : 0;
        // The frame up during a run (a resume): its reload meets the run.
        w[TemplateRefresh] = runScreen() ? (few("reload during a run") ? 200 : 30) : 2;
      }
      if (usable(f.Command5))
        w[RefreshSettings] = (nearMidnight || (stopSetAfterOverlapWanted() && settingsType_ == kStopSets)) && f.BreakType != 2 ? 10 : 2;
      if (f.Check2.Visible() && f.Check2.Enabled()) w[PlayLogBox] = 1;
      w[DisplaySwitches] = 1;
      w[BothOnAir] = 2;
    } else {
      w[Reopen] = nearMidnight ? 30 : 10;
      w[Restart] = 1;
      w[OtherPlayer] = 3;
    }
    // Before midnight the station is set for the night's stop sets.
    const bool stopSetsOff = isLoaded && p().BreakType != 2;
    w[SettingsEditor] = nearMidnight                                                 ? (stopSetsOff ? 10 : 0)
                        : wantFrameDuringRun() && settingsType_ != kStopSets               ? 8
                        : isLoaded && p().BreakType != 1 && internalBreakAfterOverlapWanted() && !announcementsWanted() ? 6
                        : isLoaded && settingsType_ != kStopSets && stopSetAfterOverlapWanted() ? 6
                                                                                             : 1;
    w[CatalogueChange] = 1;
    w[StartAgain] = 1;
    return chance_.weighted(w);
  }

  // Time passes by `ms`: the audio, then the clock, checking the air after each slice. With
  // `untilStopSet`, it ends early when a stop set falls due, so that the steps after meet it.
  void pass(qint64 ms, bool untilStopSet = false) {
    auto& engine = platform::audio::AudioEngine::instance();
    const auto stopSetDue = [this] { return runScreen() && p().StopSetDue == 1; };
    const bool wasDue = stopSetDue();
    for (qint64 t = 0; t < ms && !trace_.failed(); t += kSliceMs) {
      if (untilStopSet && !wasDue && stopSetDue()) break;
      // A start time armed on a window with no run: when its timer goes idle (its minute
      // came), a run is on air.
      const bool armed = loaded() && p().Timer1.Interval() > 0 && !p().StartTimeText.isEmpty() && !runScreen();
      liveArmed_ = armedLive();
      const bool armedInPause = liveArmed_ && stopSetPause();
      engine.render(buffer_.data(), static_cast<int>(buffer_.size() / 2));
      ground_.clock.advance(kSliceMs);
      // The readers first: a call a reader queued must not run before or after the others
      // by how soon it came.
      ground_.settle();
      ground_.leaveUnpainted();
      QCoreApplication::processEvents();
      ground_.settle();
      liveArmed_ = false;
      if (armedInPause && liveOnScreen()) trace_.reach("live break armed in a stop-set pause taken");
      watch();
      if (armed && loaded() && p().Timer1.Interval() == 0 && !runScreen())
        trace_.fail(QStringLiteral("the start time ") + p().StartTimeText + QStringLiteral(" came and no run started"));
      if (auto why = timed_.observe(runScreen(), loaded() && p().Timer1.Interval() > 0)) trace_.fail(*why + state());
      checkSlice();
      if (!trace_.failed()) observeChannels(true);
      checkMidnight();
      if (trace_.keepsEveryStep()) trace_.observed(observed());
    }
  }
  // What a slice saw, for a comparison of two runs of the seed.
  QString observed() { return ground_.observedState() + QStringLiteral("; %1 starts").arg(starts_) + state(); }
  // Unattended: no operator, so a box would wait for nobody.
  void passAlone(qint64 ms, bool untilStopSet = false) {
    ground_.boxes.unattended = true;
    pass(ms, untilStopSet);
    ground_.boxes.unattended = false;
  }

  void perform(int act) {
    // A box of the operator's step stays open a few seconds while the timers tick on.
    ground_.boxes.whileOpen = [this] {
      // Behind a box of the player's own load nothing may start (its channels are closed).
      boxOpen_ = loaded() && p().LoadRunning;
      pass(chance_.between(200, 4000));
      boxOpen_ = false;
    };
    // A step that may reload the window or its settings leaves the midnight switch unjudged.
    if (!QList<int>{Pass, PassLong, PassMinutes, Pause, Continue, BeginNext, Requeue, GoLive, Overlap, BeginNextPauseBox,
                    PlayLogBox, DisplaySwitches}
             .contains(act))
      midnightDueMs_ = -1;
    // The operator's steps may move the item's clock; time passing alone does not.
    if (act != Pass && act != PassLong && act != PassMinutes) {
      elapsed_.unsettle(ground_.elapsedMs());
      liveResume_.operatorActed();
      beginNextPause_.operatorActed();
      liveCut_.operatorActed();
      liveTaken_.forget();
    }
    if (act == Pause || act == Continue || act == BeginNext || act == Requeue) elapsed_.pauseMoved();
    switch (act) {
      case Pass: passAlone(chance_.between(50, 400)); break;
      case PassLong: passAlone(chance_.between(1500, 10000)); break;
      case PassMinutes:
        // ... and, while a stop set after an overlap is wanted, at the next stop set's approach.
        passAlone(std::min({qint64{chance_.between(30000, 120000)}, untilMidnightMs() - kMidnightApproachMs,
                            stopSetAfterOverlapWanted() ? untilNextStopSetMs() - kStopSetApproachMs + 1000
                                                    : std::numeric_limits<qint64>::max()}),
                  true);
        break;
      case StartButton:
        timed_.operatorStarted(p().Timer1.Interval() > 0);
        click(p().Start);
        break;
      case Pause:
        if (bothSound()) trace_.reach("Pause during an overlap");
        click(p().PauseCommand);
        break;
      case Continue:
        if (requeued_ && bothAtRequeue_) trace_.reach("Continue after a Re-Queue during an overlap");
        click(p().ContinueCommand);
        requeued_ = false;
        oneItem_.continued();
        break;
      case BeginNext: {
        const long before = starts_;
        const bool box = p().Check3.Value() == 1;
        click(p().BeginNextCommand);
        requeued_ = false;
        beginNext_.clicked(ground_.elapsedMs(), before);
        beginNextPause_.clicked(ground_.elapsedMs(), box, starts_ > before);
        if (starts_ > before)
          trace_.reach(box ? "Begin Next with its pause box ticked" : "Begin Next with its pause box clear");
        observeBeginNext();
        break;
      }
      case Requeue: {
        bothAtRequeue_ = bothSound();
        if (bothAtRequeue_) trace_.reach("Re-Queue during an overlap");
        // The hand-back's item could not start: the run has moved past the song on channel 2.
        const bool movedPast = oneItem_.lastChannel() == 1 && p().Channel2Outgoing == 1;
        if (!bothAtRequeue_ && sounding(1) && !sounding(0) && !movedPast)
          trace_.reach("Re-Queue after the outgoing item of an overlap ended");
        const ChannelLook one = lookAt(p().MMControl1), two = lookAt(p().MMControl2);
        click(p().RequeueCommand);
        requeued_ = true;
        if (auto why = oneItem_.requeued(one, two, lookAt(p().MMControl1), lookAt(p().MMControl2), movedPast))
          trace_.fail(*why + state());
        break;
      }
      case GoLive: {
        const ChannelLook one = lookAt(p().MMControl1), two = lookAt(p().MMControl2);
        click(p().GoLive);
        if (armedLive())
          if (auto why = liveCut_.armedByOperator(one, two, lookAt(p().MMControl1), lookAt(p().MMControl2)))
            trace_.fail(*why + state());
        break;
      }
      case EndRun:
        click(p().EndRunCommand);
        if (auto why = restartRecordProblem(false, QStringLiteral("RANDOM"))) trace_.fail(QStringLiteral("End Run: ") + *why);
        break;
      case Quit:
        click(p().Command2);
        if (auto why = restartRecordProblem(false, QStringLiteral("RANDOM"))) trace_.fail(QStringLiteral("QUIT: ") + *why);
        break;
      case CloseBox:
        event([this] { p().unload(platform::ui::vbFormControlMenu); });
        timed_.forget();
        break;
      case Reopen: event([this] { p().show(); }); break;
      case Restart: {
        // The program stops at once and starts again: the main window opens the player when
        // the restart record names its run.
        const bool wasOnAir = runScreen();
        const bool pickWasOnAir = pickOnAir();
        const bool wasLive = wasOnAir && liveOnScreen();
        // The resume loads the template when the settings it reads ask for stop sets.
        records::RandomSettings onDisk;
        try {
          records::readRandomSettings(onDisk);
        } catch (const platform::fs::FileError&) {
        }
        const bool stopSetsResume = wasOnAir && onDisk.BreakType.toDouble() == 2;
        const QString templateOnAir = wasOnAir ? p().StopSetTemplate : QString();
        if (wasLive) trace_.reach("crash in a live break");
        if (wasOnAir && bothSound()) trace_.reach("crash in an overlap");
        if (wasOnAir && inStopSet()) trace_.reach("crash in a stop set");
        // Now and then the crash comes with Auto-Restart disabled: nothing may resume then.
        const bool autoOff = chance_.oneIn(6);
        if (autoOff) records::writeSwitch(records::PlayerSwitch::AutoRestart, QStringLiteral("0"));
        platform::ui::resetForTests();
        if (auto why = ground_.station.restarted()) trace_.fail(*why);
        watched_ = nullptr;  // the new window object may take the old one's address
        elapsed_.forget();
        timed_.forget();
        oneItem_.forget();
        liveTaken_.forget();
        lastLook_[0] = lastLook_[1] = ChannelLook{};
        watch();
        const long startsBefore = starts_;
        if (autoOff) {
          // The main window opens no player; the operator opens this one from the menu, and
          // it waits for START.
          if (wasOnAir) trace_.reach("crash with Auto-Restart off");
          event([this] { p().show(); });
          ground_.settle();
          if (runScreen() || starts_ != startsBefore)
            trace_.fail(QStringLiteral("Auto-Restart is off and the random run resumed after the crash") + state());
          trace_.note(QStringLiteral("Auto-Restart off: opened, not resumed"));
          records::writeSwitch(records::PlayerSwitch::AutoRestart, QStringLiteral("1"));
          // The record names the crashed run until a START or the player's close rewrites it.
          staleRecord_ = records::currentRestartRecord().isRandomRun();
          break;
        }
        // Nobody is there: the program restarts by itself.
        ground_.boxes.unattended = true;
        const records::RestartRecord record = records::currentRestartRecord();
        if (record.isRandomRun()) event([this] { p().show(); });
        if (record.isPickListRun()) {
          event([this] { pick().show(); });
          QCoreApplication::sendPostedEvents();
        }
        ground_.boxes.unattended = false;
        trace_.note(runScreen() ? QStringLiteral("resumed") : QStringLiteral("not resumed"));
        // The run that was on air is the one on air again; of two, the record names one.
        if (wasOnAir && !pickWasOnAir && !runScreen())
          trace_.fail(QStringLiteral("the random run on air was not resumed") + state());
        if (wasOnAir && pickWasOnAir && !runScreen() && !pickOnAir())
          trace_.fail(QStringLiteral("neither of the two runs on air was resumed") + state());
        if (!trace_.failed() && stopSetsResume && runScreen() && p().StopSetTemplate != templateOnAir)
          trace_.fail(QStringLiteral("the random run on air played the stop-set template \"%1\" and resumed with \"%2\"")
                          .arg(templateOnAir, p().StopSetTemplate) +
                      state());
        if (!trace_.failed())
          if (auto why = liveResume_.resumed(wasLive && !pickWasOnAir, runScreen(), liveOnScreen(), starts_ - startsBefore))
            trace_.fail(*why + state());
        break;
      }
      case TimedStart: {
        click(p().Command4);
        auto& f = p();
        if (!f.TimeFrame2.Visible()) break;
        const QTime at = ground_.clock.now().time().addSecs(60 * chance_.between(0, 2));
        const QString text = records::timeHhMmAmPm(at);
        trace_.note(QStringLiteral("start time ") + text);
        event([&] {
          f.TimeList1.setText(text.left(2));
          f.TimeList2.setText(text.mid(3, 2));
          f.TimeList3.setText(text.right(2));
        });
        click(f.TimeCommand1);
        break;
      }
      case Overlap: {
        auto& f = p();
        const QString seconds = QString::number(chance_.oneIn(5) ? 0 : chance_.between(1, 9));
        trace_.note(QStringLiteral("overlap ") + seconds);
        event([&] { f.List2.setText(seconds); });
        if (usable(f.Command6)) click(f.Command6);
        break;
      }
      case BeginNextPauseBox: {
        auto& f = p();
        event([&] { f.Check3.setValue(f.Check3.Value() == 1 ? 0 : 1); });
        break;
      }
      case ChooseTemplate: {
        auto& f = p();
        // Mostly today's day template; now and then another day's.
        const QDate day = ground_.clock.now().date().addDays(chance_.oneIn(5) ? 1 : 0);
        const QString name = records::paths::dayTemplateName(day.dayOfWeek(), QStringLiteral(".TPD"));
        trace_.note(QStringLiteral("template ") + name);
        event([&] {
          for (int i = 0; i < f.File2.ListCount(); ++i)
            if (f.File2.List(i).compare(name, Qt::CaseInsensitive) == 0) f.File2.setListIndex(i);
          f.File2_DblClick();
        });
        break;
      }
      case TemplateQuit: click(p().Quit); break;
      case TemplateRefresh: {
        // A reload during the run leaves it as it is: the items on air play on, none starts.
        const bool during = runScreen();
        QString before[2];
        for (int i = 0; i < 2; ++i) before[i] = sounding(i) ? channel(i).FileName() : QString();
        const long startsBefore = starts_;
        if (during) trace_.reach("reload during a run");
        click(p().Refresh);
        if (!during || !runScreen()) break;
        if (starts_ != startsBefore)
          trace_.fail(QStringLiteral("the window's reload during its run started an item") + state());
        for (int i = 0; i < 2 && !trace_.failed(); ++i)
          if (!before[i].isEmpty() && (!sounding(i) || channel(i).FileName() != before[i]))
            trace_.fail(QStringLiteral("the window's reload during its run cut the item on channel %1: %2")
                            .arg(i + 1)
                            .arg(before[i]) +
                        state());
        break;
      }
      case SettingsEditor: settingsEditor(); break;
      case RefreshSettings: click(p().Command5); break;
      case CatalogueChange: {
        // A regular liner taken out (the next load refuses the catalogue) or put back.
        const QString lb = QStringLiteral("C:\\ZDDATA\\LB.DAT");
        if (platform::fs::fileExists(lb)) {
          platform::fs::Name(lb, QStringLiteral("C:\\ZDDATA\\LB.OUT"));
          trace_.note(QStringLiteral("LB.DAT taken out"));
        } else {
          platform::fs::Name(QStringLiteral("C:\\ZDDATA\\LB.OUT"), lb);
          trace_.note(QStringLiteral("LB.DAT put back"));
        }
        break;
      }
      case PlayLogBox: {
        auto& f = p();
        event([&] { f.Check2.setValue(f.Check2.Value() == 1 ? 0 : 1); });
        trace_.note(QStringLiteral("log ") + f.VerificationLogState);
        break;
      }
      case DisplaySwitches: click(chance_.oneIn(2) ? p().Command3 : p().Command1); break;
      case BothOnAir: pickListBeside(); break;
      case StartAgain:
        if (auto why = ground_.station.startedAgain()) trace_.fail(*why + state());
        break;
      case OtherPlayer:
        // Its stop writes the cleared restart record: the random window opens without a resume.
        // A pick-list run started beside this one is ended for real.
        if (pickOnAir()) pickListBeside();
        else records::writeClearedRestartRecord();
        break;
      default: break;
    }
    ground_.boxes.whileOpen = nullptr;
    watch();
  }

  // The pick-list player on air beside this run: a short list of songs started, or the run
  // it plays ended (End Run, QUIT). Whichever run ends, the other plays on and keeps the record.
  PickListForm1& pick() { return platform::ui::forms::get<PickListForm1>(); }
  bool pickOnAir() { return pick().isLoaded() && pick().EndRunCommand.Visible(); }
  void pickListBeside() {
    if (pickOnAir()) {
      const bool quit = chance_.oneIn(3);
      trace_.note(quit ? QStringLiteral("pick-list QUIT") : QStringLiteral("pick-list End Run"));
      event([this, quit] { (quit ? pick().Command2 : pick().EndRunCommand).click(); });
      return;
    }
    QStringList ids;
    for (int i = chance_.between(1, 4); i > 0; --i) ids << QStringLiteral("M%1").arg(chance_.between(1, 11));
    trace_.note(QStringLiteral("pick-list START: ") + ids.join(u' '));
    records::writePickMode(records::ImmediateMode);
    records::writePickList(ids);
    event([this] { pick().show(); });
    QCoreApplication::sendPostedEvents();
    if (pick().isLoaded() && pick().Start.Visible()) event([this] { pick().Start.click(); });
  }

  void settingsEditor() {
    auto& s = platform::ui::forms::get<RandomSetup>();
    event([&] { s.show(); });
    // One spot a break holds back every overlap (the break counts as complete between breaks):
    // not while a break after an overlapped song is still to be met.
    const QString liners = QString::number(chance_.between(1, 5)), breaks = QString::number(chance_.between(2, 6)),
                  spots = QString::number(chance_.between(fewBreaksAfterOverlaps() ? 2 : 1, 4));
    // Internal breaks mostly, stop sets before midnight (the midnight switch is to meet one).
    const bool nearMidnight = untilMidnightMs() < kMidnightApproachMs || stopSetAfterOverlapNear();
    const QString type = QStringList{"None", "Internal Random", "Scheduled Stop-Set"}[chance_.weighted(
        nearMidnight                       ? QList<int>{1, 1, 3}
        : wantFrameDuringRun()             ? QList<int>{0, 0, 1}
        : announcementsWanted()            ? QList<int>{0, 1, 3}
        : internalBreakAfterOverlapWanted() ? QList<int>{0, 1, 0}
        : stopSetAfterOverlapWanted()      ? QList<int>{0, 1, 4}
                                           : QList<int>{1, 4, 2})];
    settingsType_ = type;
    const QString pauseOverride = QStringList{"0", "5", "20"}[chance_.below(3)];
    trace_.note(QStringLiteral("settings: liners %1, breaks %2, spots %3, %4, override %5")
                    .arg(liners, breaks, spots, type, pauseOverride));
    event([&] {
      s.List2.setText(liners);
      s.List3.setText(breaks);
      s.List4.setText(spots);
      s.List8.setText(chance_.oneIn(4) ? QStringLiteral("Yes") : QStringLiteral("No"));
      s.List5.setText(type);
      s.List10.setText(pauseOverride);
    });
    click(s.Command1);
    click(s.Command3);
  }

  void checkSlice() {
    auto& f = p();
    const bool isLoaded = f.isLoaded();
    // Sounding: a channel plays and its position moved since the last slice.
    bool sounding = false;
    MediaPlayer* channels[] = {&f.MMControl1, &f.MMControl2};
    for (int i = 0; i < 2; ++i) {
      const qint64 pos = channels[i]->Mode() == MediaPlayer::ModePlaying ? channels[i]->Position() : -1;
      if (pos >= 0 && pos != lastPos_[i]) sounding = true;
      lastPos_[i] = pos;
    }
    // Silence is excused by what the screen says only: no run shown, paused, live, ended.
    const bool excused = !runScreen() || pausedOnScreen() || says("LIVE BREAK") || status().startsWith(QLatin1String("Quitting"));
    if (auto why = air_.observe(ground_.elapsedMs(), sounding, excused)) trace_.fail(*why + state());
    // A run off the screen is off the air: nothing of it sounds with no console to stop it.
    if (!runScreen())
      for (int i = 0; i < 2; ++i)
        if (channels[i]->Mode() == MediaPlayer::ModePlaying)
          trace_.fail((isLoaded ? QStringLiteral("the screen shows no run and channel %1 still plays")
                                : QStringLiteral("the window is closed and its channel %1 still plays"))
                          .arg(i + 1) +
                      state());
    // A live break held: RESET.DTA holds the run in it, so that a resume does not play over
    // the presenter; the break over, no longer. The record is the random run's alone.
    if (runScreen() && !pickOnAir() && !trace_.failed()) {
      const bool live = liveOnScreen();
      if (live || sawLive_)
        if (auto why = liveHoldProblem(ground_.restartRecord(), QStringLiteral("RANDOM"), live))
          trace_.fail(*why + state());
      sawLive_ = live;
      if (inStopSet()) trace_.reach("stop set on air");
    }
    if (!trace_.failed()) observeWalk();
    // Begin Next first: a click that did nothing also leaves the clock it should have moved.
    observeBeginNext();
    if (isLoaded && !trace_.failed())
      if (auto why = elapsed_.observe(ground_.elapsedMs(), f.CurrLabel[3].Caption(), pausedOnScreen(), requeued_,
                                      f.CurrLabel[0].Caption()))
        trace_.fail(*why + state());
    if (isLoaded) {
      // While an item plays, the time shown is within the longest item on the channels. The
      // time shown while paused counts the pause, and a tick shows the time before it starts
      // the next item: only a tick since the last pause and since the item's start counts.
      std::optional<double> upTo;
      const bool playing = f.MMControl1.Mode() == MediaPlayer::ModePlaying || f.MMControl2.Mode() == MediaPlayer::ModePlaying;
      const double now = platform::time::clock().secondsSinceMidnight();
      if (f.PausedFlag == 1 || !lastPausedAt_) lastPausedAt_ = now;
      const bool tickedSincePause = players::secondsBetween(*lastPausedAt_, f.TickClock) < 3600 && f.TickClock > *lastPausedAt_;
      if (f.RunActive == 1 && f.PausedFlag == 0 && playing && tickedSincePause && f.TickClock > f.ItemStartClock)
        upTo = std::max(f.MMControl1.Length(), f.MMControl2.Length()) / 1000.0 + 1.5;
      if (auto why = timeProblem(f.CurrLabel[3].Caption(), QStringLiteral("Elapsed:"), upTo)) trace_.fail(*why + state());
    }
  }

  // The walk through a stop set passes no time entry by while the announcement of the minute
  // exists: between two looks at one walk (the same window, template and list, the set due at
  // both) every time entry it moved past had started. Looked at each start and each slice.
  void observeWalk() {
    auto& f = p();
    const WalkSeen now{&f, f.StopSetTemplate, f.List7.ListCount(), f.StopSetIndex, f.isLoaded() && f.StopSetDue == 1};
    const WalkSeen was = walk_;
    walk_ = now;
    if (!was.due || !now.due || was.form != now.form || was.templ != now.templ || was.count != now.count) return;
    for (int j = was.index + 1; j < now.index && j < now.count; ++j) {
      const QString entry = f.List7.List(j);
      if (records::entryKindOf(entry) != records::EntryKind::Time) continue;
      if (auto why = announcementPassedOver(ground_.clock.now().time(),
                                            QStringLiteral("the stop set's time entry %1 (\"%2\")").arg(j).arg(entry))) {
        trace_.fail(*why + state());
        return;
      }
    }
  }

  void observeBeginNext() {
    const bool excused = !runScreen() || says("Press <Begin Next>") || says("LIVE") || says("Quitting") ||
                         (p().Check3.Value() == 1 && says("PAUSED"));
    if (auto why = beginNext_.observe(ground_.elapsedMs(), starts_, excused)) trace_.fail(*why + state());
  }

  // What the window holds, for a failure's report.
  QString state() {
    auto& f = p();
    if (!f.isLoaded()) return QStringLiteral(" (window closed)");
    QString errors;
    for (int i = std::max(0, f.List6.ListCount() - 3); i < f.List6.ListCount(); ++i) errors += u'[' + f.List6.List(i) + u']';
    const QString clocks = QStringLiteral("; item start %1, pause start %2, tick %3, now %4, positions %5/%6 of %7/%8, "
                                          "requeue %9, pause after start %10")
                               .arg(f.ItemStartClock, 0, 'f', 2)
                               .arg(f.PauseStartClock, 0, 'f', 2)
                               .arg(f.TickClock, 0, 'f', 2)
                               .arg(platform::time::clock().secondsSinceMidnight(), 0, 'f', 2)
                               .arg(f.MMControl1.Position())
                               .arg(f.MMControl2.Position())
                               .arg(f.MMControl1.Length())
                               .arg(f.MMControl2.Length())
                               .arg(f.RequeuePending)
                               .arg(f.PauseAfterStart);
    return QStringLiteral(" (status \"%1\"; playing \"%2\"; channels %3/%4; paused %5, live %6, overlap %7, phase %8, "
                          "gave up %9, stop set due %10 at %11, overlap list \"%12\"; errors %13")
               .arg(f.Text1.Text().trimmed(), f.CurrLabel[0].Caption().trimmed())
               .arg(f.MMControl1.Mode())
               .arg(f.MMControl2.Mode())
               .arg(f.PausedFlag)
               .arg(f.LiveBreakPending)
               .arg(f.OverlapPending)
               .arg(f.ChannelPhase)
               .arg(f.PlayNextGaveUp)
               .arg(f.StopSetDue)
               .arg(f.StopSetIndex)
               .arg(f.List2.Text(), errors) +
           clocks + u')';
  }

  // The channels at a look: one item where one is expected, nothing plays under the
  // operator's pause, the Begin Next pause as the box asked, and (while only time passes) the
  // item before a live break played to its end.
  void observeChannels(bool timePassing) {
    if (!loaded()) {
      lastLook_[0] = lastLook_[1] = ChannelLook{};
      return;
    }
    auto& f = p();
    const ChannelLook one = lookAt(f.MMControl1), two = lookAt(f.MMControl2);
    std::optional<QString> why = oneItem_.observe(one, two);
    if (!why) why = playsUnderPause(status(), one, two);
    if (!why)
      why = beginNextPause_.observe(ground_.elapsedMs(), says("Click Continue"),
                                    !runScreen() || says("LIVE") || says("Press <Begin Next>") ||
                                        (runScreen() && f.CurrLabel[0].Caption().startsWith(QLatin1String(" >P"), Qt::CaseInsensitive)));
    const int errors = f.List6.ListCount();
    const bool guardFired = errors > errorLines_ && f.List6.List(errors - 1) == QLatin1String("Competing Overlap Aborted");
    errorLines_ = errors;
    const bool armed = armedLive();
    if (!why && timePassing) why = liveCut_.observe(one, two, armed, guardFired);
    if (!why && timePassing) {
      // The item on air: the one started last, unless the hand-back moved past it.
      const int k = oneItem_.lastChannel();
      const ChannelLook& last = k == 0 ? one : two;
      const bool onAir = last.file == oneItem_.lastFile() && !(k == 1 && f.Channel2Outgoing == 1);
      why = liveTaken_.observe(one, two, onAir ? k : -1, armed, liveOnScreen());
    }
    if (timePassing && armedLook_ && liveOnScreen()) trace_.reach("live break taken after the item on air");
    armedLook_ = armed;
    lastLook_[0] = one;
    lastLook_[1] = two;
    if (why) trace_.fail(*why + state());
  }

  void checkStep() {
    if (trace_.failed()) return;
    observeChannels(false);
    if (trace_.failed()) return;
    logs_.readNew(dates_);
    QStringList logged = logs_.ids;
    if (auto why = dayLogProblem(started_, logged)) trace_.fail(*why);
    // While a run is on air RESET.DTA names one that is; with none, none of this player.
    const bool randomOnAir = runScreen(), pickListOnAir = pickOnAir();
    if (randomOnAir || pickListOnAir || !records::currentRestartRecord().isRandomRun()) staleRecord_ = false;
    if (randomOnAir && pickListOnAir) {
      const records::RestartRecord r = records::currentRestartRecord();
      if (!r.isRandomRun() && !r.isPickListRun())
        trace_.fail(QStringLiteral("both players are on air and RESET.DTA names neither: \"%1\", \"%2\"")
                        .arg(r.RunFlag, r.PlayerMode));
    } else if (pickListOnAir) {
      if (auto why = restartRecordProblem(true, QStringLiteral("PICKLIST"))) trace_.fail(*why);
    } else if (loaded() && !(staleRecord_ && !randomOnAir)) {
      if (auto why = restartRecordProblem(randomOnAir, QStringLiteral("RANDOM"))) trace_.fail(*why);
      // ... and the stop-set template the run plays, which a resume loads.
      const records::RestartRecord r = records::currentRestartRecord();
      if (!trace_.failed() && randomOnAir && r.RestartTemplate != p().StopSetTemplate)
        trace_.fail(QStringLiteral("the random run plays the stop-set template \"%1\" and RESET.DTA names \"%2\"")
                        .arg(p().StopSetTemplate, r.RestartTemplate) +
                    state());
    }
  }

  Ground ground_;
  Trace trace_;
  Chance chance_;
  AirWatch air_;
  ElapsedWatch elapsed_;
  BeginNextWatch beginNext_;
  long starts_ = 0;       // items started, time announcements too
  bool requeued_ = false;  // a Re-Queue holds the item at its start until Continue
  DayLogReader logs_{u'R'};
  QStringList started_;
  QList<QDate> dates_;
  RandomForm1* watched_ = nullptr;
  bool boxOpen_ = false;
  qint64 lastPos_[2] = {-1, -1};
  std::optional<double> lastPausedAt_;  // the clock at the last check that found the player paused
  TimedStartWatch timed_;
  LiveResumeWatch liveResume_;
  OneItemWatch oneItem_;
  BeginNextPauseWatch beginNextPause_;
  LiveCutWatch liveCut_;
  LiveTakenWatch liveTaken_;
  // The stop-set walk at the last look: the window, its template, its list's length, the entry.
  struct WalkSeen {
    const RandomForm1* form = nullptr;
    QString templ;
    int count = -1;
    int index = 0;
    bool due = false;
  };
  WalkSeen walk_;
  ChannelLook lastLook_[2];   // the channels at the last look
  int errorLines_ = 0;        // the error list's lines at the last look
  bool armedLook_ = false;    // Go Live was armed at the last look
  bool bothAtRequeue_ = false;
  bool staleRecord_ = false;  // a crash with Auto-Restart off left the record naming its run
  static constexpr const char* kStopSets = "Scheduled Stop-Set";
  QString settingsType_ = QStringLiteral("Internal Random");  // the break type the settings file holds
  bool sawLive_ = false;  // the last look found the live break on screen
  bool liveArmed_ = false;  // during a slice of time passing: Go Live was armed at its start
  QDate day_ = ground_.clock.now().date();
  const QDate startDate_ = ground_.clock.now().date();
  qint64 midnightDueMs_ = -1;  // when the new day's template is to be in play
  QString midnightTemplate_;
  std::vector<float> buffer_ = std::vector<float>(44100 * kSliceMs / 1000 * 2);
};

}  // namespace randomseq

inline Result runRandom(std::uint64_t seed, long steps, bool everyStep) {
  return randomseq::RandomChecker(seed).run(steps, everyStep);
}

}  // namespace consolecheck
