#pragma once
// The pick-list player's operator-sequence checker (ConsoleCheck.h): seeded random
// sequences of what an operator does to the window (START, Pause, Continue, Begin Next,
// Re-Queue, Go Live, End Run, QUIT, the close box, reopening on a new lineup, a crash and
// restart of the program (the window resumes the run; mostly in a live break or an overlap;
// now and then with Auto-Restart off, when nothing may resume), a random run started and ended
// beside the list,
// zdmain started a second time, the timed start, the overlap setting and its Save, the
// 'Begin Next' Pause box, the Repeat box, the main menu's entries and the template chooser
// that rewrite the hand-over files while a run plays, and the template on air edited (an
// entry inserted at the top, saved) or erased), with time passing between them on the manual
// clock and the engine rendered in step. The lineups mix songs,
// spots, a liner, pause events (">PAUSE<" and the lower-case ">pause<"), time announcements,
// an item whose audio is missing, an id with no record, a spot with no record and one past its
// kill date, legal IDs; half are made to put a spot or a time announcement right after a liner,
// a legal ID, a pause event or a skipped event that follows two songs, with an overlap of 1 to
// 5 s (the tail it must wait for; the hand-back reaches a pause event there under the second
// song, and a few times in a run the operator waits for it, presses Continue and the program
// crashes while that song plays out); of the rest a quarter are day templates (MON.TPT to
// SUN.TPT, Wednesday's missing) that roll over into the next day's, and some are on-air-assist
// lists, whose end brings the template editor back. Odd seeds start before midnight.
//
// After every step and every 50 ms of time passing: no dead air (a channel plays within 2 s
// unless the status line says paused, live, stopped or quitting, or no run is on screen);
// nothing plays while the screen shows no run; the elapsed time shown follows the position of
// the item started last (plus the time paused), and is never negative nor longer than the
// window has been open; an enabled Begin Next starts an item or ends the run within a tick
// unless the screen says why not; right after each tick of the monitor while an item plays,
// "Total Remaining" is the lineup's time less the stated lengths of the events passed and the
// elapsed part of the one on air; events start in rising order within a pass of the lineup;
// while an item sounds RESET.DTA names the event started last, or the event a pause event or a
// live break holds (with the hold line while a live break holds it), and no longer an event
// whose item played to its end while nothing else plays; once Repeat or the day roll-over has
// begun the next pass while the last item's tail plays, it names where the run is in that pass;
// the run screen's status line never asks for the START it hides; every started song and spot has its
// one day-log line, in order; RESET.DTA names the run on air (and its template) and no run when
// none is; no box while the station runs alone; an armed start time presses START when its
// minute comes, and one overtaken by the operator's START is disarmed by it. After a crash: the
// run on air is resumed with its lineup, from the event on air (or the next one), starting no
// event that had ended (a record past a day template's last event resumes the next day's
// template from its first event, as the run would have gone on); one held in a live break shows
// the break and starts nothing before the operator acts. A second start of zdmain never goes on.
// At every look (ConsoleCheck.h): a spot or a time announcement never plays while the other
// channel plays; after Continue from a Re-Queue only the current item plays; no item is heard
// twice (its position goes back with no new start, but for the current item sent back by
// Re-Queue); nothing plays under the operator's pause; Begin Next pauses the item it started
// exactly when the 'Begin Next' Pause box is ticked at the click; while Go Live is armed the
// item on air plays to its end, and the break is taken only once it has ended; Re-Queue sends
// the item on air back to its start and never closes it; a time announcement that starts is the
// one of its minute, and a time event is never passed over as missing while that announcement
// exists; with Repeat on the run neither ends nor rolls over by itself;
// with a random run beside, the record names it once the list has nothing left or has ended.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <map>

#include "BenchAudio.h"
#include "ConsoleCheck.h"
#include "records/DateText.h"
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/picklist/PickPlayTemplate.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/templates/BuildTemplate.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/audio/MediaPlayer.h"
#include "records/Templates.h"
#include "records/TextRecord.h"

namespace consolecheck {

namespace picklistcheck {

using platform::audio::MediaPlayer;

struct Item {
  const char* id;
  double seconds;  // the audio's and the record's length; 0: no audio file
  bool record;     // a catalogue record exists
};
// Short items, so that a few thousand steps play many lineups to their end. Two songs, two
// spots and two liners at least: the template editor an on-air-assist ending opens sets up.
// Legal IDs of 1 and 4 s; S8 has no record (skipped without a word) and S9's kill date has
// passed (skipped for its dates); M6, a longer song, leaves a tail of seconds under a hand-back.
inline const Item kItems[] = {{"M1", 1.5, true},  {"M2", 2.0, true},  {"M3", 2.5, true}, {"M4", 3.0, true},
                              {"M5", 4.0, true},  {"S1", 1.0, true},  {"S2", 1.5, true}, {"L1", 1.0, true},
                              {"L2", 1.0, true},  {"M8", 0, true},    {"M9", 0, false},  {"LL1", 1.0, true},
                              {"LL2", 4.0, true}, {"S8", 1.0, false}, {"S9", 1.5, true}, {"M6", 7.0, true}};

// The length a lineup states for an event: its record's length; 0 for a marker, a pause, a
// time announcement, an id with no record.
inline double statedSeconds(const QString& id) {
  for (const Item& it : kItems)
    if (it.record && id == QLatin1String(it.id)) return it.seconds;
  return 0;
}

inline QString hostPath(const QString& win) { return QString::fromStdString(platform::fs::resolve(win).string()); }

// The catalogue, the audio and the time announcements; the player's switches.
inline bool layOutCatalogue() {
  for (const Item& it : kItems) {
    const QString id = QString::fromLatin1(it.id);
    if (it.record) {
      const QString len = QString::number(it.seconds, 'f', 1);
      records::Record r;
      const QString kill = id == QLatin1String("S9") ? QStringLiteral("01-01-21") : QStringLiteral("12-31-40");
      const QStringList values =
          id.startsWith('S')    ? QStringList{len, id, "C", "Account " + id, "Sale", "01-01-20", kill, "A", "J", "30"}
          : id.startsWith('L')  ? QStringList{len, id, "C", id.startsWith("LL") ? "Station ID" : "Liner", "J", "1", "06-15-01", ""}
                                : QStringList{len, id, "C", "Artist " + id, "Title " + id, "A", "06-15-01", "1999"};
      for (const QString& v : values) r << records::Value(v);
      records::writeValues("C:\\ZDDATA\\" + id + ".DAT", r);
    }
    if (it.seconds <= 0) continue;
    const double hz = 200.0 + 50.0 * (&it - kItems);
    if (!bench::writeStereoWav(hostPath("C:\\ZDWAVE\\" + id + ".WAV").toStdString(), 44100, it.seconds,
                               [hz](double t, float& l, float& r) { l = r = float(0.1 * std::sin(2 * M_PI * hz * t)); }))
      return false;
  }
  const QString master = hostPath("C:\\ZDTIME\\master.bin");
  if (!bench::writeStereoWav(master.toStdString(), 44100, 1.0, [](double, float& l, float& r) { l = r = 0.05f; }))
    return false;
  for (int h = 1; h <= 12; ++h)
    for (int m = 0; m < 60; ++m)
      QFile::link(master, hostPath(QString("C:\\ZDTIME\\T%1%2.WAV").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0'))));
  records::writeSwitch(records::PlayerSwitch::PickListLog, "0");  // the verification log on
  records::writeSwitch(records::PlayerSwitch::PickListRepeat, "0");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "0");
  records::writeSwitch(records::PlayerSwitch::AutoRestart, "1");  // a crash resumes the run
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "1");  // S9 is refused for its dates
  // A random run beside the list now and then: the catalogue above, no breaks, no log.
  records::RandomSettings settings;
  const QStringList randomValues = {"0", "3", "4", "2", "1", "0", "0", "0", "0", "0"};
  for (int i = 1; i <= 10; ++i) settings.line(i) = randomValues[i - 1];
  records::writeRandomSettings(settings);
  records::writeTemplate(QStringLiteral("ROTATWIN.DTA"), {{QStringLiteral("S1"), QStringLiteral("Sale")},
                                                         {QStringLiteral("S2"), QStringLiteral("Sale")}});
  records::writeSwitch(records::PlayerSwitch::RandomLog, "1");
  return true;
}

// The pool a lineup draws from, by weight.
inline QString poolEntry(Chance& chance) {
  static const char* pool[] = {"M1", "M2",      "M3",      "M4",     "M5",  "S1",  "S2", "L1", "M8",
                               "M9", ">PAUSE<", ">pause<", ">TIME<", "LL1", "LL2", "S8", "S9"};
  return QString::fromLatin1(pool[chance.weighted({10, 10, 10, 10, 6, 6, 6, 3, 2, 2, 3, 2, 3, 2, 2, 1, 1})]);
}

// A lineup where an item that sounds alone comes right after a short one or one that is
// skipped: songs, then a liner or a legal ID (1 or 4 s) or an event with nothing to play (no
// audio, no record, a spot past its kill date), then a spot or a time announcement. With an
// overlap set, the song's tail is still on air when the short item ends or the skip lands.
inline QStringList trapLineup(Chance& chance) {
  static const char* songs[] = {"M3", "M4", "M5", "M6", "M6"};
  // A pause event there is reached by the hand-back as soon as the first song has ended: it
  // holds the run while the second still plays.
  static const char* between[] = {"L1", "L2", "LL1", "LL2", "M8", "M9", "S8", "S9", ">pause<", ">PAUSE<"};
  static const char* alone[] = {"S1", "S2", ">TIME<"};
  QStringList ids;
  for (int round = chance.between(1, 3); round > 0; --round) {
    // Two different songs: the second starts as an overlap on channel 2, and the next item is
    // handed back to channel 1 under its tail.
    const int first = chance.below(5), second = (first + chance.between(1, 4)) % 5;
    ids << QString::fromLatin1(songs[first]) << QString::fromLatin1(songs[second]);
    for (int i = chance.oneIn(4) ? 2 : 1; i > 0; --i) ids << QString::fromLatin1(between[chance.below(10)]);
    ids << QString::fromLatin1(alone[chance.below(3)]);
  }
  if (chance.oneIn(2)) ids << QString::fromLatin1(songs[chance.below(5)]);
  return ids;
}

// The day templates MON.TPT to SUN.TPT, short lineups that roll over to the next day's at
// their end; Wednesday's is missing (the roll-over passes on to Thursday's).
inline void writeDayTemplates(Chance& chance) {
  for (int day = 1; day <= 7; ++day) {
    if (day == 3) continue;
    QList<records::TemplateRecord> entries;
    const int count = chance.between(1, 5);
    for (int i = 0; i < count; ++i) entries.append({poolEntry(chance), QStringLiteral("Entry")});
    records::writeTemplate(records::paths::dayTemplateName(day, QStringLiteral(".TPT")), entries);
  }
}

class Checker {
 public:
  // Odd seeds start three minutes before midnight: the day's log changes under a run, and the
  // day templates roll over into the next day.
  Checker(std::uint64_t seed, long steps)
      : ground_(seed, QDateTime(QDate(2026, 1, 5), seed % 2 ? QTime(23, 57, 0) : QTime(10, 0, 0))),
        trace_("picklist", seed),
        chance_(seed),
        steps_(steps) {}

  Result run(bool everyStep) {
    if (everyStep) trace_.keepEveryStep();
    if (!layOutCatalogue()) {
      trace_.fail("the catalogue's audio could not be written");
      return trace_.result(0);
    }
    writeDayTemplates(chance_);
    // A box with the player closed waits for nobody on air: the template editor an
    // on-air-assist ending brings back sets itself up from PIKMODE.DTA, which a menu may have
    // rewritten meanwhile, and may ask its questions then.
    ground_.boxes.onUnattended = [this](const QString& why) {
      if (loaded()) trace_.fail(why);
      else trace_.note(why);
    };
    watchStarts();
    long n = 0;
    while (n < steps_ && !trace_.failed()) {
      ++n;
      stepOnce(n);
    }
    return trace_.result(n);
  }

 private:
  PickListForm1& p() { return ui::forms::get<PickListForm1>(); }
  bool loaded() { return p().isLoaded(); }
  bool runScreen() { return loaded() && p().EndRunCommand.Visible(); }
  bool readyScreen() { return loaded() && p().Start.Visible(); }
  static bool usable(ui::CommandButton& b) { return b.Visible() && b.Enabled(); }

  void act(const QString& name, const std::function<void()>& fn) {
    trace_.step(number_, name, ground_.clock.now());
    lastActMs_ = ground_.elapsedMs();
    ground_.boxes.unattended = false;
    // The operator's steps may move the item's clock; waiting does not.
    if (!name.startsWith(QLatin1String("wait"))) {
      elapsed_.unsettle(ground_.elapsedMs());
      liveResume_.operatorActed();
      beginNextPause_.operatorActed();
      liveCut_.operatorActed();
      liveTaken_.forget();
    }
    for (const char* pauses : {"Pause", "Continue", "Begin Next", "Re-Queue"})
      if (name == QLatin1String(pauses)) elapsed_.pauseMoved();
    platform::ui::runHandler(fn);
    ground_.settle();
  }

  QString status() { return loaded() ? p().Text1.Text() : QString(); }
  // The live break held: its status line, or its "LIVE !" line under a pause pressed in it (after
  // Continue the line stays until the next item starts, which may wait for a tail).
  bool liveOnScreen() {
    return runScreen() &&
           (says("LIVE BREAK") || (says("PAUSED") && p().CurrLabel[0].Caption() == QLatin1String(" LIVE !")));
  }
  bool says(const char* what) { return status().contains(QLatin1String(what), Qt::CaseInsensitive); }
  // A state reached fewer than three times so far in this run.
  bool few(const char* what) const { return trace_.reachedCount(what) < 3; }

  void stepOnce(long n) {
    number_ = n;
    // A Begin Next gets its tick before anything else happens.
    // The tick counts again from each move of the event shown (an entry that cannot start is
    // passed a tick at a time): the wait ends only when the watch has seen its answer.
    while (const qint64 wait = beginNext_.remainingMs(ground_.elapsedMs())) {
      passTime(wait);
      if (trace_.failed()) return;
    }
    if (trace_.failed()) return;
    struct Choice {
      const char* name;
      int weight;
      std::function<void()> fn;
    };
    QList<Choice> choices;
    auto& w = p();
    const bool bothPlay = loaded() && w.MMControl1.Mode() == MediaPlayer::ModePlaying &&
                          w.MMControl2.Mode() == MediaPlayer::ModePlaying;
    const auto button = [&](const char* name, ui::CommandButton& b, int weight) {
      if (loaded() && usable(b)) choices.append({name, weight, [&b] { b.click(); }});
    };
    if (!loaded()) {
      choices.append({"reopen", 4, [this] { reopen(); }});
    } else if (readyScreen()) {
      const bool armed = !armedText_.isEmpty();
      if (usable(w.Start))
        choices.append({"START", armed ? 1 : 8, [this] {
                          timed_.operatorStarted(loaded() && p().Timer1.Interval() > 0);
                          p().Start.click();
                        }});
      button("QUIT", w.Command2, 1);
      choices.append({"overlap", 2, [this] {
                        const QString v = QString::number(chance_.below(6));
                        p().List2.setText(v);
                        noteStep("overlap " + v);
                      }});
      button("Sa&ve overlap", w.Command3, 1);
      if (!armed && !w.TimeFrame2.Visible()) choices.append({"arm timed start", 2, [this] { armTimedStart(); }});
      choices.append({"wait long", armed ? 12 : 1, [this] { passTime(chance_.between(3000, 15000)); }});
    } else {
      if (usable(w.PauseCommand))
        choices.append({"Pause", bothPlay ? 10 : 3, [this] {
                          auto& f = p();
                          if (f.MMControl1.Mode() == MediaPlayer::ModePlaying && f.MMControl2.Mode() == MediaPlayer::ModePlaying)
                            trace_.reach("Pause during an overlap");
                          f.PauseCommand.click();
                        }});
      // Continue mostly at a lower-case pause event held while the item before it plays out: the
      // run then waits past it for that item, and a crash meanwhile must resume past it.
      const bool pauseUnderItem = says("Press <Begin Next>") && currentIdOf(w).startsWith(QLatin1String(">p")) &&
                                  soundingNow().any && few("crash after a pause event left under the item before it");
      if (usable(w.ContinueCommand))
        choices.append({"Continue", pauseUnderItem ? 40 : 3, [this] {
                          if (requeued_ && bothPlayedAtRequeue_) trace_.reach("Continue after a Re-Queue during an overlap");
                          p().ContinueCommand.click();
                          requeued_ = false;
                          oneItem_.continued();
                        }});
      if (usable(w.BeginNextCommand))
        choices.append({"Begin Next", 3, [this] {
                          const long before = totalStarts_;
                          const bool box = p().Check3.Value() == 1;
                          p().BeginNextCommand.click();
                          requeued_ = false;
                          beginNext_.clicked(ground_.elapsedMs(), before, p().EventLbl.Caption());
                          beginNextPause_.clicked(ground_.elapsedMs(), box, totalStarts_ > before);
                          if (totalStarts_ > before) trace_.reach(box ? "Begin Next with its pause box ticked" : "Begin Next with its pause box clear");
                        }});
      // Re-Queue mostly while two items play: the outgoing one must not come back.
      const bool twoPlay = bothPlay;
      if (usable(w.RequeueCommand))
        choices.append({"Re-Queue", twoPlay ? 12 : 2, [this, twoPlay] {
                          auto& f = p();
                          const ChannelLook one = lookAt(f.MMControl1), two = lookAt(f.MMControl2);
                          f.RequeueCommand.click();
                          requeued_ = true;
                          newPass_ = true;
                          bothPlayedAtRequeue_ = twoPlay;
                          if (twoPlay) trace_.reach("Re-Queue during an overlap");
                          if (auto why = oneItem_.requeued(one, two, lookAt(f.MMControl1), lookAt(f.MMControl2),
                                                           !runAtLastStart()))
                            trace_.fail(*why + state());
                        }});
      // Go Live mostly while an overlapped item plays out alone on channel 2 with events after it:
      // the hand-back is due in its last seconds, and the break must wait for its end.
      const bool overlappedAlone = w.MMControl2.Mode() == MediaPlayer::ModePlaying &&
                                   w.MMControl1.Mode() == MediaPlayer::ModeNotOpen && runAtLastStart() &&
                                   w.EventIndex < w.EventCount;
      if (usable(w.GoLive))
        choices.append({"Go Live", overlappedAlone && few("Go Live with an overlapped item playing out alone") ? 12 : 2,
                        [this, overlappedAlone] {
                          if (overlappedAlone) trace_.reach("Go Live with an overlapped item playing out alone");
                          auto& f = p();
                          const ChannelLook one = lookAt(f.MMControl1), two = lookAt(f.MMControl2);
                          f.GoLive.click();
                          if (f.GoLive.Caption() == QLatin1String("Cancel &Live"))
                            if (auto why = liveCut_.armedByOperator(one, two, lookAt(f.MMControl1), lookAt(f.MMControl2)))
                              trace_.fail(*why + state());
                        }});
      button("End Run", w.EndRunCommand, 1);
      choices.append({"wait long", 2, [this] { passTime(chance_.between(2000, 8000)); }});
      // The template on air edited or erased: a resume still plays the lineup as it began.
      const QString name = w.TemplateName;
      const bool custom = name.endsWith(QLatin1String(".TPP"), Qt::CaseInsensitive);
      if (custom || name.endsWith(QLatin1String(".TPT")))
        choices.append({"edit the template on air", 1, [this] { editTemplateOnAir(); }});
      if (custom) choices.append({"erase the template on air", 1, [this] { eraseTemplateOnAir(); }});
    }
    // A crash where a resume has most to get right: in a live break or an overlap.
    const bool pauseLeft = pauseLeftUnderItem() && few("crash after a pause event left under the item before it");
    choices.append({"crash and restart", pauseLeft ? 40 : liveOnScreen() || bothPlay ? 8 : 1, [this] { crashAndRestart(); }});
    choices.append({"zdmain started again", 1, [this] {
                      if (auto why = ground_.station.startedAgain()) trace_.fail(*why + state());
                    }});
    choices.append({"a menu or editor writes the hand-over files", 1, [this] { menuHandOver(); }});
    choices.append({"a random run beside", 1, [this] { randomBeside(); }});
    if (loaded()) {
      choices.append({"Repeat", 1, [this] {
                        p().Check1.setValue(p().Check1.Value() == 1 ? 0 : 1);
                        noteStep(p().Check1.Caption());
                      }});
      choices.append({"close box", 1, [this] {
                        QCloseEvent close;
                        QCoreApplication::sendEvent(p().widget(), &close);
                      }});
      choices.append({"'Begin Next' Pause", 1, [this] { p().Check3.setValue(p().Check3.Value() == 1 ? 0 : 1); }});
    }
    // Left alone, a run nears a lower-case pause event that the hand-back reaches under the
    // song before it: the state a crash after Continue there needs.
    choices.append({"wait", pauseAhead() && few("crash after a pause event left under the item before it") ? 200 : 4, [] {}});
    QList<int> weights;
    for (const Choice& c : choices) weights << c.weight;
    const Choice& c = choices[chance_.weighted(weights)];
    act(QString::fromLatin1(c.name), c.fn);
    observeBeginNext();
    check();
    if (trace_.keepsEveryStep()) trace_.observed(observed());
    passTime(chance_.between(0, 1500));
  }

  void noteStep(const QString& what) { trace_.note(what); }

  // A new lineup handed over as the chooser or the editor does, and the window opened.
  void reopen() {
    QStringList ids;
    const bool trap = chance_.oneIn(2);
    if (trap) {
      // An overlap of 1 to 5 s: the tail the item that sounds alone must wait for.
      ids = trapLineup(chance_);
      records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(chance_.between(1, 5)));
    } else {
      const int count = chance_.between(1, 10);
      for (int i = 0; i < count; ++i) ids << poolEntry(chance_);
    }
    if (!trap && chance_.oneIn(4)) {
      // A day template, mostly today's.
      const QDate day = ground_.clock.now().date().addDays(chance_.oneIn(3) ? chance_.between(1, 6) : 0);
      templateName_ = records::paths::dayTemplateName(day.dayOfWeek(), QStringLiteral(".TPT"));
      records::writePickModeBare(records::PickTemplateMode);
      records::writeStorePik(templateName_);
      ids = QStringList{QStringLiteral("(day template)")};
    } else if (chance_.oneIn(3)) {
      // An immediate or an on-air-assist list (whose end brings the template editor back).
      records::writePickMode(chance_.oneIn(2) ? records::ImmediateMode : records::OnAirAssistMode);
      records::writePickList(ids);
      templateName_ = QStringLiteral("X");
    } else {
      QList<records::TemplateRecord> entries;
      for (const QString& id : ids) entries.append({id, QStringLiteral("Entry")});
      templateName_ = QStringLiteral("SEQ%1.TPP").arg(++lineups_);
      records::writeTemplate(templateName_, entries);
      records::writePickModeBare(records::PickTemplateMode);
      records::writeStorePik(templateName_);
    }
    noteStep("lineup " + templateName_ + ": " + ids.join(u' '));
    // A new lineup begins a new pass, whatever its name (an immediate list is always "X").
    newPass_ = true;
    openedAtMs_ = ground_.elapsedMs();
    heldMs_ = 0;
    startsThisRun_ = 0;
    armedText_.clear();
    timed_.forget();
    edited_ = false;
    p().show();
  }

  // The editor opened on the template on air from the menu's chooser: an entry inserted at the
  // top (added, when the template has fewer than two), saved, and the editor closed.
  void editTemplateOnAir() {
    const QString name = p().TemplateName;
    auto& menu = ui::forms::get<MDIFormMainMenu>();
    menu.EditTemplate_Click();
    QCoreApplication::sendPostedEvents();
    auto& chooser = ui::forms::get<BuildTemplate>();
    bool chosen = false;
    if (chooser.isLoaded()) {
      if (name.endsWith(QLatin1String(".TPT"))) {
        for (int i = 0; i < chooser.List1.ListCount(); ++i)
          if (chooser.List1.List(i) == name) {
            chooser.List1.setListIndex(i);
            chosen = true;
          }
      } else {
        chooser.File1.setFileName(name);
        chooser.File1.onClick();
        chosen = chooser.File1.FileName() == name;
      }
      if (chosen) chooser.Command2.onClick();
    }
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    auto& editor = ui::forms::get<BuildTemplate1>();
    QString what = QStringLiteral("not opened");
    if (chosen && editor.isLoaded() && editor.isVisible()) {
      const QString id = QStringLiteral("M%1").arg(chance_.between(1, 5));
      const bool insert = editor.List2.ListCount() >= 2;
      if (insert) {
        editor.Command2.onClick();
        editor.List2.setListIndex(0);
        editor.List2.onDblClick();
      }
      for (int i = 0; i < editor.List1.ListCount(); ++i)
        if (editor.List1.List(i).startsWith(id + u' ')) {
          editor.List1.setListIndex(i);
          editor.List1.onDblClick();
          break;
        }
      editor.Command1.onClick();  // Save, OK
      what = (insert ? QStringLiteral("inserted %1 at the top, saved") : QStringLiteral("added %1, saved")).arg(id);
      edited_ = true;
    }
    noteStep(name + QStringLiteral(": ") + what);
    closeEditors();
  }

  // The custom template on air erased as the erase utility erases it (its window is a child of
  // the main window, whose start-up the checker does not run).
  void eraseTemplateOnAir() {
    const QString name = p().TemplateName;
    bool erased = false;
    try {
      records::deleteTemplate(name);
      erased = true;
    } catch (const platform::fs::FileError&) {
    }
    noteStep(name + (erased ? QStringLiteral(" erased") : QStringLiteral(" not erased")));
    if (erased) edited_ = true;
  }

  // The editor an on-air-assist ending brings back: the operator closes it at once, its
  // catalogue read beside the window thread finished first, so that when its set-up asks
  // its questions does not depend on that thread.
  // It is the on-air-assist editor, whatever a menu item wrote to PIKMODE.DTA meanwhile.
  void closeAssistEditor() {
    auto& editor = ui::forms::get<BuildTemplate1>();
    if (loaded() || !editor.isLoaded()) return;
    trace_.reach("on-air-assist ending brought the editor back");
    const bool alone = ground_.boxes.unattended;
    ground_.boxes.unattended = false;
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    if (editor.isLoaded() && (editor.Label2.Caption() != QLatin1String("ON-AIR ASSIST") || editor.m.EditorMode != 1))
      trace_.fail(QStringLiteral("the on-air-assist ending brought the editor back as \"%1\" (%2), not as the on-air-assist editor")
                      .arg(editor.Label2.Caption(), editor.Caption()));
    closeEditors();
    ground_.boxes.unattended = alone;
  }

  void closeEditors() {
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    for (ui::Form* f : std::initializer_list<ui::Form*>{&ui::forms::get<BuildTemplate1>(), &ui::forms::get<BuildTemplate>(),
                                                        &ui::forms::get<PickPlayTemplate>()})
      if (f->isLoaded()) f->unload();
  }

  // What the main menu's entries and the template choosers write before they open, while the
  // player may be on air: PIKMODE.DTA, PIKNAME.DTA, STOREPIK.DTA. The windows they open are
  // closed again; a run on air plays on, and a crash resumes that run, not what was written.
  void menuHandOver() {
    auto& menu = ui::forms::get<MDIFormMainMenu>();
    const int which = chance_.below(6);
    static const char* const names[] = {"Immediate Playback", "On-Air Assist", "Edit Template (Pick-List)",
                                        "Edit Template (Satellite/Random)", "Edit Spot/PSA File",
                                        "Run Template, choosing a day template"};
    noteStep(QString::fromLatin1(names[which]));
    switch (which) {
      case 0: menu.ImmediatePickList_Click(); break;
      case 1: menu.OnAirAssist_Click(); break;
      case 2: menu.EditTemplate_Click(); break;
      case 3: menu.EditSatTemplate_Click(); break;
      case 4: menu.EditSpotPSAFile_Click(); break;
      default: {
        menu.RunTemplate_Click();
        auto& chooser = ui::forms::get<PickPlayTemplate>();
        // An open player keeps its lineup and is only brought forward.
        if (chooser.isLoaded() && loaded() && chooser.File2.ListCount() > 0) {
          chooser.File2.setListIndex(chance_.below(chooser.File2.ListCount()));
          chooser.File2_DblClick();
        }
        break;
      }
    }
    closeEditors();
  }

  void armTimedStart() {
    auto& w = p();
    w.Command4_Click();
    const QTime at = ground_.clock.now().time().addSecs(60 * chance_.between(1, 2));
    const QString text = records::timeHhMmAmPm(at);
    w.TimeList1.setText(text.left(2));
    w.TimeList2.setText(text.mid(3, 2));
    w.TimeList3.setText(text.right(2));
    w.TimeCommand1_Click();
    armedText_ = w.StartTimeText;
    armedAt_ = QDateTime(ground_.clock.now().date(), QTime(at.hour(), at.minute()));
    if (armedAt_ < ground_.clock.now()) armedAt_ = armedAt_.addDays(1);
    noteStep("armed for " + armedText_);
  }

  // The program stops at once and starts again: no close handling runs, and the main window
  // opens the player when the restart record names its run, which it resumes alone.
  void crashAndRestart() {
    // What is on air, to be resumed: the template and the lineup.
    const bool onAir = runScreen() && p().Timer2.Interval() != 0;
    const QString name = onAir ? p().TemplateName : QString();
    const QStringList lineup = onAir ? lineupOf(p()) : QStringList();
    const QString mode = onAir ? p().LineupMode.text() : QString();
    // On its last event the resumed run may end at once (an item that cannot play).
    const bool lastEvent = onAir && p().EventIndex >= p().EventCount;
    // The events on air: those whose items still sound (both during an overlap) and the event
    // that holds the run (a pause event, a live break), also while the item before it still
    // sounds. The resume starts at one of them or the next: an event before them had ended.
    int firstOnAir = onAir ? p().EventIndex : 0, lastOnAir = firstOnAir;
    const bool wasLive = onAir && liveOnScreen();
    const bool heldEvent = onAir && (wasLive || says("Press <Begin Next>"));
    if (onAir) {
      bool sounding = false;
      for (int k = 0; k < 2; ++k) {
        MediaPlayer* ch = k == 0 ? &p().MMControl1 : &p().MMControl2;
        const int mode = ch->Mode();
        if ((mode != MediaPlayer::ModePlaying && mode != MediaPlayer::ModePaused) || ch->FileName() != startedFile_[k])
          continue;
        // The last item of the pass before, playing out under the next pass begun: no event of it.
        if (earlierPass(k)) {
          trace_.reach("crash while the next pass waits for the last item's tail");
          firstOnAir = std::max(firstOnAir, 1);
          lastOnAir = std::max(lastOnAir, 1);
          continue;
        }
        firstOnAir = sounding || heldEvent ? std::min(firstOnAir, startedEvent_[k]) : startedEvent_[k];
        lastOnAir = sounding || heldEvent ? std::max(lastOnAir, startedEvent_[k]) : startedEvent_[k];
        if (mode == MediaPlayer::ModePlaying && sounding) trace_.reach("crash in an overlap");
        sounding = true;
      }
      // A pause event left by Continue while the item before it still sounds: the run is past
      // it, and resumes at the event after it.
      if (sounding && !heldEvent && currentIdOf(p()).startsWith(QLatin1String(">p"), Qt::CaseInsensitive)) {
        lastOnAir = std::max(lastOnAir, p().EventIndex);
        trace_.reach("crash after a pause event left under the item before it");
      }
      // The item started last has ended while the one before still sounds: the run has moved
      // past it (or waits for that one to end before moving on), and resumes where it is,
      // never at the ended item.
      const Sounding heard = soundingNow();
      if (heard.lastSounds && !earlierPass(heard.lastChannel) && pausePassedSince(startedEvent_[heard.lastChannel]))
        lastOnAir = std::max(lastOnAir, p().EventIndex);
      if (heard.any && !heard.lastSounds && !earlierPass(heard.lastChannel))
        lastOnAir = std::max({lastOnAir, p().EventIndex - 1, startedEvent_[heard.lastChannel]});
      if (wasLive) trace_.reach("crash in a live break");
      else if (heldEvent) trace_.reach("crash on a pause event");
      if (edited_) trace_.reach("crash after the template on air was edited or erased");
      noteStep(QStringLiteral("on air: events %1 to %2 of %3").arg(firstOnAir).arg(lastOnAir).arg(p().EventCount));
    }
    const bool besideWas = randomOnAir();
    // Now and then the crash comes with Auto-Restart disabled: nothing may resume then.
    const bool autoOff = chance_.oneIn(6);
    if (autoOff) records::writeSwitch(records::PlayerSwitch::AutoRestart, QStringLiteral("0"));
    platform::ui::resetForTests();
    if (auto why = ground_.station.restarted()) trace_.fail(*why);
    watched_ = nullptr;  // the new window object may take the old one's address
    elapsed_.forget();
    oneItem_.forget();
    liveTaken_.forget();
    lastLook_[0] = lastLook_[1] = ChannelLook{};
    watchStarts();
    armedText_.clear();
    timed_.forget();
    edited_ = false;
    newPass_ = true;
    endedEvent_ = 0;
    const long startsBefore = totalStarts_;
    openedAtMs_ = ground_.elapsedMs();
    heldMs_ = 0;
    startsThisRun_ = 0;
    const records::RestartRecord record = records::currentRestartRecord();
    if (autoOff) {
      // The main window opens no player; the operator opens each that was on air from the menu,
      // and neither resumes its run: each waits for START.
      if (onAir || besideWas) trace_.reach("crash with Auto-Restart off");
      // The operator opens the list from a menu, which hands a lineup over first.
      if (onAir) reopen();
      if (besideWas) rnd().show();
      QCoreApplication::sendPostedEvents();
      ground_.settle();
      if (runScreen() || randomOnAir() || totalStarts_ != startsBefore)
        trace_.fail(QStringLiteral("Auto-Restart is off and the %1 run resumed after the crash")
                        .arg(runScreen() || totalStarts_ != startsBefore ? QStringLiteral("pick-list")
                                                                          : QStringLiteral("random")) +
                    state());
      noteStep(QStringLiteral("Auto-Restart off: opened, not resumed"));
      records::writeSwitch(records::PlayerSwitch::AutoRestart, QStringLiteral("1"));
      // The record names the crashed run until a START or a close rewrites it.
      staleRecord_ = records::currentRestartRecord().RunFlag == QLatin1String("1");
      resumedAt_ = -1;
      return;
    }
    // The main window opens the player the record names.
    if (record.isRandomRun()) {
      ground_.boxes.unattended = true;
      rnd().show();
      QCoreApplication::sendPostedEvents();
      ground_.boxes.unattended = false;
    }
    resumedAt_ = 0;
    if (record.isPickListRun()) {
      ground_.boxes.unattended = true;
      p().show();
      QCoreApplication::sendPostedEvents();
      ground_.boxes.unattended = false;
      noteStep(loaded() ? QStringLiteral("resumed from event %1, first start at event %2, mode %3")
                                .arg(record.RestartEvent)
                                .arg(resumedAt_)
                                .arg(p().LineupMode.text())
                          : QString("not resumed"));
    }
    // Of two runs on air the record names one, and that one resumes.
    if (besideWas && onAir && record.isRandomRun()) {
      if (!randomOnAir()) trace_.fail(QStringLiteral("the random run RESET.DTA named was not resumed") + state());
      resumedAt_ = -1;
      return;
    }
    if (besideWas && onAir && !runScreen() && !randomOnAir())
      trace_.fail(QStringLiteral("neither of the two runs on air was resumed") + state());
    if (auto why = liveResume_.resumed(wasLive, runScreen(), liveOnScreen(), totalStarts_ - startsBefore))
      trace_.fail(*why + state());
    // A record past a day template's last event (only the tail of its last item was left) resumes
    // with the lineup's end: Repeat off, that is the next day's template from its first event,
    // as the run itself goes on.
    QString resumedName = name;
    QStringList resumedLineup = lineup;
    const bool pastDayEnd = onAir && record.isPickListRun() && record.RestartTemplate == name &&
                            record.RestartEvent.toInt() > lineup.size() && name.endsWith(QLatin1String(".TPT")) &&
                            records::readSwitch(records::PlayerSwitch::PickListRepeat).value_or(QString()) != "1";
    if (pastDayEnd) {
      resumedName = nextDayTemplateOnDisk(name);
      resumedLineup = templateLineup(resumedName);
      trace_.reach("crash past a day template's end resumed the next day's");
    }
    if (onAir && !(lastEvent && !loaded()) &&
        (!runScreen() || p().TemplateName != resumedName || lineupOf(p()) != resumedLineup ||
         p().LineupMode.text() != mode))
      trace_.fail("the run on air (" + name + ", mode " + mode + ") was not resumed as it played" +
                  (pastDayEnd ? ", with " + resumedName + " from its first event" : QString()) + state());
    else if (onAir && runScreen()) {
      const int from = record.RestartEvent.toInt();
      if (from < firstOnAir || from > lastOnAir + 1)
        trace_.fail(QStringLiteral("the resume started from event %1; events %2 to %3 were on air at the crash")
                        .arg(record.RestartEvent)
                        .arg(firstOnAir)
                        .arg(lastOnAir));
      // A record past the last event (only the tail of an item was left) resumes with the
      // lineup's end: with Repeat on that is a new pass from event 1, as the run itself goes on.
      else if (resumedAt_ > 0 && resumedAt_ < firstOnAir && from <= lineup.size())
        trace_.fail(QStringLiteral("the resume started event %1 again, which had ended before the crash").arg(resumedAt_));
    }
    resumedAt_ = -1;
  }

  // The random player beside the list: started (on the catalogue above, no breaks) or its run
  // ended. Whichever run ends, the other plays on and keeps the record.
  RandomForm1& rnd() { return ui::forms::get<RandomForm1>(); }
  bool randomOnAir() { return rnd().isLoaded() && rnd().EndRunCommand.Visible(); }
  void randomBeside() {
    if (randomOnAir()) {
      noteStep(QStringLiteral("random End Run"));
      rnd().EndRunCommand.click();
      return;
    }
    noteStep(QStringLiteral("random START"));
    if (runScreen()) trace_.reach("random run started beside the list");
    rnd().show();
    QCoreApplication::sendPostedEvents();
    ground_.settle();
    if (rnd().isLoaded() && rnd().Start.Visible()) rnd().Start.click();
  }

  // The day template the roll-over after `name` plays: the next weekday's that exists, past any
  // in which every event starts nothing (the run passes it over and rolls over again).
  static QString nextDayTemplateOnDisk(const QString& name) {
    const QStringList days = records::paths::dayTemplateNames(QStringLiteral(".TPT"));
    const int at = static_cast<int>(days.indexOf(name));
    if (at < 0) return name;
    for (int step = 1; step <= days.size(); ++step) {
      const QString next = days[(at + step) % days.size()];
      if (!QFile::exists(hostPath(records::templatePath(next)))) continue;
      const QStringList ids = templateLineup(next);
      const bool startsNothing = std::all_of(ids.begin(), ids.end(), [](const QString& id) {
        return QStringList{"M8", "M9", "S8", "S9", "EMPTY!!!"}.contains(id);
      });
      if (!startsNothing) return next;
    }
    return QString();
  }
  // A template's lineup as the player loads it.
  static QStringList templateLineup(const QString& name) {
    QList<records::TemplateRecord> entries;
    try {
      records::readTemplateToEnd(name, PickListForm1::MaxEvents + 1, entries);
    } catch (const platform::fs::FileError&) {
    }
    QStringList ids;
    for (int i = 0; i < entries.size() && i < PickListForm1::MaxEvents; ++i)
      ids << (entries[i].EntryId.isEmpty() ? QStringLiteral("EMPTY!!!") : entries[i].EntryId);
    return ids;
  }
  static QStringList lineupOf(PickListForm1& w) {
    QStringList ids;
    for (int i = 1; i <= w.EventCount; ++i) ids << w.EventIds[i];
    return ids;
  }

  // A spot or a time announcement sounds alone.
  static bool soundsAlone(const QString& file) {
    if (file.startsWith(QLatin1String("C:\\ZDTIME\\"), Qt::CaseInsensitive)) return true;
    const QString id = file.mid(file.lastIndexOf(u'\\') + 1);
    return id.startsWith(u'S') || id.startsWith(u's');
  }
  // An item started: the one-item watch, and how often an item that sounds alone came due
  // while another item still sounded (the tail it must wait for).
  void noteAloneStart(int k, const QString& file) {
    auto& w = p();
    const bool alone = soundsAlone(file);
    oneItem_.started(k, file, alone);
    if (!alone) return;
    // The other channel still sounded at the last look (or had just ended there, not yet
    // closed) with an item of an earlier event than the one before: the event before ended
    // first or had nothing to play, and this one came due under that tail.
    const ChannelLook& other = lastLook_[1 - k];
    const int n = w.EventIndex;
    const bool tail = (other.playing() || other.mode == MediaPlayer::ModeStopped) && !other.file.isEmpty() &&
                      other.file == startedFile_[1 - k] && startedEvent_[1 - k] != n - 1;
    if (!tail) return;
    trace_.reach("spot or time announcement due under the tail of an earlier event");
    const QString before = n > 1 && n <= w.EventCount ? w.EventIds[n - 1] : QString();
    if (before.startsWith(u'L')) trace_.reach("spot or time announcement after a liner or legal ID that ended first");
    for (const char* skipped : {"M8", "M9", "S8", "S9"})
      if (before == QLatin1String(skipped)) trace_.reach("spot or time announcement after a skipped event");
  }

  // Items started on channels 1 and 2, as "Play" makes them sound: the songs and spots among
  // them are what the day log must hold.
  void watchStarts() {
    auto& w = p();
    if (&w == watched_) return;
    watched_ = &w;
    for (int k = 0; k < 2; ++k) {
      MediaPlayer* channel = k == 0 ? &w.MMControl1 : &w.MMControl2;
      auto before = std::make_shared<int>(MediaPlayer::ModeNotOpen);
      QObject::connect(channel, &MediaPlayer::modeChanged, channel, [this, channel, before, k](int mode) {
        const int was = *before;
        *before = mode;
        if (mode != MediaPlayer::ModePlaying || was != MediaPlayer::ModeStopped || channel->Position() > 100) return;
        const QString file = channel->FileName();
        ++startsThisRun_;
        ++totalStarts_;
        requeued_ = false;
        startedFile_[k] = file;
        startedEvent_[k] = p().EventIndex;
        startedTemplate_[k] = p().TemplateName;
        startedSeq_[k] = ++startSeq_;
        endedEvent_ = 0;
        noteAloneStart(k, file);
        if (auto why = liveResume_.started(file)) trace_.fail(*why + state());
        checkOrder(p().EventIndex);
        if (p().LineupMode.text() == QLatin1String("4")) trace_.reach("on-air-assist item");
        // The first item a resume starts is the event it resumed at.
        if (!resumedAt_) resumedAt_ = p().EventIndex;
        elapsed_.started(ground_.elapsedMs(), channel, p().CurrLabel[0].Caption());
        if (isAnnouncement(file)) {
          trace_.reach("time announcement heard");
          if (auto why = announcementStartProblem(file, ground_.clock.now().time())) trace_.fail(*why + state());
          return;
        }
        const QString id = file.mid(file.lastIndexOf(u'\\') + 1).section(u'.', 0, 0);
        if (!records::isPlayLogged(id)) return;
        started_ << id;
        const QDate today = ground_.clock.now().date();
        if (!dates_.contains(today)) dates_ << today;
      });
    }
  }

  // Time passes with nobody at the window: the station runs alone.
  void passTime(qint64 ms) {
    ground_.boxes.unattended = true;
    for (qint64 done = 0; done < ms && !trace_.failed(); done += 50) {
      const bool held = loaded() && p().Paused == 1;
      const bool repeatOn = runScreen() && p().Check1.Value() == 1;
      const QString template_ = repeatOn ? p().TemplateName : QString();
      ground_.pass(50, 50);
      ground_.settle();
      closeAssistEditor();
      if (held) heldMs_ += 50;
      observeAir();
      // Begin Next first: a click that did nothing also leaves the clock it should have moved.
      observeBeginNext();
      if (!trace_.failed()) observeElapsed();
      checkTimedStart();
      if (!trace_.failed()) observeRecord();
      if (!trace_.failed()) observeRemaining();
      if (!trace_.failed()) observeStatus();
      if (auto why = timed_.observe(runScreen(), loaded() && p().Timer1.Interval() > 0)) trace_.fail(*why + state());
      if (!trace_.failed()) observeChannels(true);
      if (!trace_.failed()) observeRepeat(repeatOn, template_);
      if (trace_.keepsEveryStep()) trace_.observed(observed());
    }
    ground_.boxes.unattended = false;
    check();
  }

  // The channels at a look: one item where one is expected, nothing plays under the
  // operator's pause, the Begin Next pause as the box asked, and (while only time passes) the
  // item before a live break played to its end.
  void observeChannels(bool timePassing) {
    if (!loaded()) {
      lastLook_[0] = lastLook_[1] = ChannelLook{};
      return;
    }
    auto& w = p();
    const ChannelLook one = lookAt(w.MMControl1), two = lookAt(w.MMControl2);
    std::optional<QString> why = oneItem_.observe(one, two);
    if (!why) why = playsUnderPause(status(), one, two);
    if (!why)
      why = beginNextPause_.observe(ground_.elapsedMs(), says("Click Continue"),
                                    !runScreen() || says("LIVE") || says("Press <Begin Next>") ||
                                        says("Playback Stopped") || says("Endless Loop"));
    const int errors = w.List6.ListCount();
    const bool guardFired = errors > errorLines_ && w.List6.List(errors - 1) == QLatin1String("Competing Overlap Aborted");
    // A time event passed over as missing ("C:\ZDTIME\T1203.WAV = Empty!!!") while the
    // announcement of the minute exists: the player looked it up under another name.
    for (int i = std::max(0, errorLines_); i < errors && !why; ++i) {
      const QString line = w.List6.List(i);
      if (isAnnouncement(line) && line.endsWith(QLatin1String(" = Empty!!!")))
        why = announcementPassedOver(ground_.clock.now().time(), QStringLiteral("a time event"),
                                     line.section(u' ', 0, 0));
    }
    errorLines_ = errors;
    const bool armed = runScreen() && w.GoLive.Caption() == QLatin1String("Cancel &Live");
    if (!why && timePassing) why = liveCut_.observe(one, two, armed, guardFired);
    if (!why && timePassing) {
      const int k = startedSeq_[0] > startedSeq_[1] ? 0 : 1;
      why = liveTaken_.observe(one, two, runAtLastStart() ? k : -1, armed, liveOnScreen());
    }
    if (timePassing && armedLook_ && liveOnScreen()) trace_.reach("live break taken after the item on air");
    armedLook_ = armed;
    lastLook_[0] = one;
    lastLook_[1] = two;
    if (why) trace_.fail(*why + state());
  }

  // Repeat on: the lineup's end starts event 1 again; the run neither ends nor rolls over.
  void observeRepeat(bool repeatBefore, const QString& templateBefore) {
    if (!repeatBefore) return;
    if (!runScreen())
      trace_.fail(QStringLiteral("Repeat was on and the run of %1 ended by itself").arg(templateBefore) + state());
    else if (p().TemplateName != templateBefore)
      trace_.fail(QStringLiteral("Repeat was on and the run of %1 went on to %2").arg(templateBefore, p().TemplateName) +
                  state());
  }
  // What a slice saw, for a comparison of two runs of the seed.
  QString observed() {
    return ground_.observedState() + QStringLiteral("; %1 starts; editor %2").arg(totalStarts_).arg(editorState()) +
           state();
  }
  static QString editorState() {
    auto& e = ui::forms::get<BuildTemplate1>();
    return e.isLoaded() ? (e.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")) : QStringLiteral("closed");
  }

  void observeAir() {
    bool sounding = false;
    if (loaded()) {
      auto& w = p();
      int k = 0;
      for (MediaPlayer* ch : {&w.MMControl1, &w.MMControl2}) {
        const qint64 pos = ch->Position();
        if (ch->Mode() == MediaPlayer::ModePlaying && pos != lastPos_[k]) sounding = true;
        lastPos_[k++] = pos;
      }
    }
    if (auto why = air_.observe(ground_.elapsedMs(), sounding, excused())) {
      trace_.fail(*why + state());
    }
  }

  void observeElapsed() {
    if (!runScreen()) {
      // A run off the screen is off the air: nothing of it sounds with no console to stop it.
      for (MediaPlayer* ch : {&p().MMControl1, &p().MMControl2})
        if (ch->Mode() == MediaPlayer::ModePlaying)
          trace_.fail(loaded() ? QStringLiteral("the screen shows no run and a channel still plays") + state()
                               : QStringLiteral("the window is closed and a channel still plays"));
      return;
    }
    if (auto why = elapsed_.observe(ground_.elapsedMs(), p().CurrLabel[3].Caption(), says("PAUSED"), requeued_,
                                    p().CurrLabel[0].Caption()))
      trace_.fail(*why + state());
  }

  void observeBeginNext() {
    const bool excused = !runScreen() || says("Press <Begin Next>") || says("LIVE") || says("Playback Stopped") ||
                         says("Endless Loop Aborted") || says("Quitting") ||
                         (p().Check3.Value() == 1 && says("PAUSED"));
    if (auto why = beginNext_.observe(ground_.elapsedMs(), totalStarts_, excused,
                                      loaded() ? p().EventLbl.Caption() : QString()))
      trace_.fail(*why + state());
  }

  // What the window holds, for a failure's report.
  QString state() {
    auto& w = p();
    if (!w.isLoaded()) return QStringLiteral(" (window closed)");
    // Put together piece by piece: the comparison of two runs (--twice) builds it at every
    // slice, and twenty .arg() passes over the text were some 7% of such a run.
    using N = QString;
    return QStringLiteral(" (status \"") + status().trimmed() + QStringLiteral("\"; ") + w.TemplateName +
           QStringLiteral(" event ") + N::number(w.EventIndex) + QStringLiteral(" of ") + N::number(w.EventCount) +
           QStringLiteral(" \"") + currentIdOf(w) + QStringLiteral("\"; repeat ") + w.RepeatSwitch.text() +
           QStringLiteral("; channels ") + N::number(w.MMControl1.Mode()) + u' ' + w.MMControl1.FileName() +
           QStringLiteral(" at ") + N::number(w.MMControl1.Position()) + QStringLiteral(" of ") +
           N::number(w.MMControl1.Length()) + QStringLiteral(" / ") + N::number(w.MMControl2.Mode()) + u' ' +
           w.MMControl2.FileName() + QStringLiteral(" at ") + N::number(w.MMControl2.Position()) +
           QStringLiteral(" of ") + N::number(w.MMControl2.Length()) + QStringLiteral("; current channel ") +
           w.CurrentChannel.text() + QStringLiteral(", overlap ") + w.OverlapRequested.text() +
           QStringLiteral(", paused ") + w.Paused.text() + QStringLiteral(", live ") + w.LiveBreakPending.text() +
           QStringLiteral("; item start ") + N::number(w.ItemStartTime, 'f', 2) + QStringLiteral(", tick ") +
           N::number(w.TickTime, 'f', 2) + u')';
  }
  static QString currentIdOf(PickListForm1& w) {
    return w.EventIndex >= 1 && w.EventIndex <= w.EventCount ? w.EventIds[w.EventIndex] : QString();
  }

  // Events start in rising order within one pass of a lineup: none twice, none back, unless a
  // new run, a resume, Re-Queue, Repeat or a roll-over came between.
  void checkOrder(int event) {
    const QString name = p().TemplateName;
    // Repeat's way back to event 1 may pass over events that start nothing (a pause event).
    const bool repeat = event <= passLast_ && (repeatSeen_ || p().Check1.Value() == 1);
    repeatSeen_ = p().Check1.Value() == 1;
    if (repeat && !newPass_ && name == passTemplate_) trace_.reach("Repeat started the lineup again");
    if (newPass_ || name != passTemplate_ || repeat) {
      newPass_ = false;
      passTemplate_ = name;
      passLast_ = event;
      return;
    }
    if (event <= passLast_)
      trace_.fail(QStringLiteral("event %1 started after event %2 in the same pass of the lineup").arg(event).arg(passLast_) +
                  state());
    passLast_ = event;
  }

  // RESET.DTA names what is on air: while an item sounds, the event started last, or the event a
  // pause event or a live break holds (with its hold line); never an event whose item has played
  // to its end. An item handed back within the end of the one before may end first: the run has
  // moved past it while the item before still sounds, and the record names where the run is.
  void observeRecord() {
    if (!runScreen()) {
      endedEvent_ = 0;
      snapshotChannels();
      newPass_ = newPass_ || readyScreen();
      return;
    }
    auto& w = p();
    const qint64 now = ground_.elapsedMs();
    // An item that played to its end since the last look.
    MediaPlayer* chs[] = {&w.MMControl1, &w.MMControl2};
    for (int k = 0; k < 2; ++k) {
      const bool nearEnd = seenLength_[k] > 0 && seenPosition_[k] >= seenLength_[k] - 250;
      if (seenMode_[k] == MediaPlayer::ModePlaying && nearEnd && seenFile_[k] == startedFile_[k] &&
          (chs[k]->Mode() != MediaPlayer::ModePlaying || chs[k]->FileName() != seenFile_[k] ||
           chs[k]->Position() < seenPosition_[k]) &&
          startSeq_ == seenSeq_) {
        endedEvent_ = startedEvent_[k];
        endedAtMs_ = now;
      }
    }
    snapshotChannels();
    if (w.Check1.Value() == 1) repeatSeen_ = true;
    records::RestartRecord r = ground_.restartRecord();
    if (!r.isPickListRun()) return;  // a roll-over's record: the step's check
    const bool live = liveOnScreen();
    // A pause event reached holds the run (a lower-case one until Continue), also while the
    // item before it plays out.
    const bool held = live || says("Press <Begin Next>") || currentIdOf(w).startsWith(QLatin1String(">p"), Qt::CaseInsensitive);
    if (auto why = liveHoldProblem(r, QStringLiteral("PICKLIST"), live, w.EventIndex)) {
      trace_.fail(*why + state());
      return;
    }
    QList<int> onAir;
    const Sounding heard = soundingNow();
    const int lastEvent = startedEvent_[heard.lastChannel];
    const bool nextPass = earlierPass(heard.lastChannel);
    if (heard.lastSounds) onAir << lastEvent;
    // A pause event after it, left by Continue while it plays out: the run is past the pause
    // event (the record moved past it then), and the hand-back may have moved it on since.
    if (heard.lastSounds && !nextPass && pausePassedSince(lastEvent)) onAir << w.EventIndex;
    // The item started last has ended: the run is past its event, also while it waits there
    // for the item before to end. Past the lineup's last event Repeat or the roll-over has
    // begun the next pass meanwhile: the record names where the run is in that pass (event 1,
    // or the last event it passed over, while the next waits for the tail).
    else if (heard.any && nextPass) {
      onAir << std::max(1, w.EventIndex);
      if (startSeq_ != nextPassSeen_) trace_.reach("next pass begun under the last item's tail");
      nextPassSeen_ = startSeq_;
    } else if (heard.any) {
      onAir << std::max(w.EventIndex, lastEvent + 1);
    }
    if (held) onAir << w.EventIndex;
    // Left by Continue, a pause event is passed: the run goes on at the event after it, at
    // once or once the item before it has played out.
    if (!live && !says("Press <Begin Next>") && currentIdOf(w).startsWith(QLatin1String(">p"), Qt::CaseInsensitive))
      onAir << w.EventIndex + 1;
    const int named = r.RestartEvent.toInt();
    if (!onAir.isEmpty()) {
      endedEvent_ = 0;
      if (!onAir.contains(named))
        trace_.fail(QStringLiteral("RESET.DTA names event %1; on air: event %2%3")
                        .arg(named)
                        .arg(heard.lastSounds ? QString::number(lastEvent)
                             : heard.any      ? QStringLiteral("%1 ended, the run at event %2 while the item before sounds")
                                              .arg(lastEvent)
                                              .arg(w.EventIndex)
                                             : QStringLiteral("(none sounding)"))
                        .arg(held ? QStringLiteral(", held at event %1").arg(w.EventIndex) : QString()) +
                    state());
      return;
    }
    if (endedEvent_ > 0 && now - endedAtMs_ > 500 && named == endedEvent_)
      trace_.fail(QStringLiteral("event %1 played to its end %2 ms ago, nothing plays, and RESET.DTA still names it")
                      .arg(endedEvent_)
                      .arg(now - endedAtMs_) +
                  state());
  }
  // The run is at one of the two songs before a lower-case pause event, with an overlap set: the
  // hand-back reaches the pause event while the second song plays out.
  bool pauseAhead() {
    if (!runScreen() || p().List2.Text() == QLatin1String("0")) return false;
    auto& w = p();
    for (int ahead = 1; ahead <= 2; ++ahead) {
      const int at = w.EventIndex + ahead;
      if (at < 3 || at > w.EventCount || !w.EventIds[at].startsWith(QLatin1String(">p"))) continue;
      const QString a = w.EventIds[at - 2], b = w.EventIds[at - 1];
      return a.startsWith(u'M') && b.startsWith(u'M') && a != b;
    }
    return false;
  }
  // A pause event lies between the event `started` and the one the run is at.
  bool pausePassedSince(int started) {
    auto& w = p();
    for (int j = started + 1; j < w.EventIndex && j <= w.EventCount; ++j)
      if (w.EventIds[j].startsWith(QLatin1String(">p"), Qt::CaseInsensitive)) return true;
    return false;
  }
  // A pause event left by Continue while the item before it still plays out.
  bool pauseLeftUnderItem() {
    return runScreen() && !says("Press <Begin Next>") && !liveOnScreen() &&
           currentIdOf(p()).startsWith(QLatin1String(">p"), Qt::CaseInsensitive) && soundingNow().any;
  }
  // The item started last on channel k (0 or 1) belongs to an earlier pass of the lineup than
  // the one the run is in: Repeat went back to event 1, or the roll-over began the next day's
  // template, while it played out. Within a pass the run never goes back below an item started.
  bool earlierPass(int k) {
    auto& w = p();
    return startedSeq_[k] > 0 && (startedTemplate_[k] != w.TemplateName || w.EventIndex < startedEvent_[k]);
  }
  // The run is still at the event of the item started last (that item, while it sounds, is the
  // item on air): not moved past it to an event with nothing to play.
  bool runAtLastStart() {
    const int k = startedSeq_[0] > startedSeq_[1] ? 0 : 1;
    return startedSeq_[k] > 0 && startedEvent_[k] == p().EventIndex;
  }
  // Whether an item started on channel 1 or 2 still sounds (playing or paused), and whether
  // the one started last does.
  struct Sounding {
    bool any = false;
    bool lastSounds = false;
    int lastChannel = 0;
  };
  Sounding soundingNow() {
    auto& w = p();
    MediaPlayer* chs[] = {&w.MMControl1, &w.MMControl2};
    Sounding s;
    s.lastChannel = startedSeq_[0] > startedSeq_[1] ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
      const int mode = chs[k]->Mode();
      const bool sounds = (mode == MediaPlayer::ModePlaying || mode == MediaPlayer::ModePaused) &&
                          chs[k]->FileName() == startedFile_[k] && startedSeq_[k] > 0;
      s.any = s.any || sounds;
      if (k == s.lastChannel) s.lastSounds = sounds;
    }
    return s;
  }
  void snapshotChannels() {
    auto& w = p();
    MediaPlayer* chs[] = {&w.MMControl1, &w.MMControl2};
    for (int k = 0; k < 2; ++k) {
      seenMode_[k] = chs[k]->Mode();
      seenFile_[k] = chs[k]->FileName();
      seenPosition_[k] = chs[k]->Position();
      seenLength_[k] = chs[k]->Length();
    }
    seenSeq_ = startSeq_;
  }

  // Right after each tick of the monitor while an item plays, "Total Remaining" is the
  // lineup's time less the stated lengths of the events passed and the elapsed part of the
  // one on air (at most its stated length), within the rounding of the figures shown.
  void observeRemaining() {
    if (!runScreen()) {
      lastTick_ = -1;
      return;
    }
    auto& w = p();
    const bool ticked = w.TickTime != lastTick_;
    const bool sameEvent = w.EventIndex == lastEventIndex_ && w.TemplateName == lastTemplate_;
    lastTick_ = w.TickTime;
    lastEventIndex_ = w.EventIndex;
    lastTemplate_ = w.TemplateName;
    if (!ticked || !sameEvent || !says("Playback in Progress")) return;
    // Judged while the item of the event shown plays: an item that sounds alone and waits for
    // the tail of another (at the lineup's end with Repeat, the new pass's figures already)
    // has no elapsed part yet.
    const Sounding heard = soundingNow();
    if (!heard.lastSounds || startedEvent_[heard.lastChannel] != w.EventIndex) return;
    const QString current = currentIdOf(w);
    if (current.startsWith(QLatin1String(">T"), Qt::CaseInsensitive)) return;  // the monitor leaves the figure
    const auto elapsed = secondsAfter(w.CurrLabel[3].Caption(), QStringLiteral("Elapsed:"));
    const auto shown = secondsAfter(w.TotalRemain[0].Caption(), QString());
    const auto lineup = secondsAfter(w.TotalLineup[0].Caption(), QString());
    if (!elapsed || !shown || !lineup) return;
    double passed = 0;
    for (int j = 1; j < w.EventIndex && j <= w.EventCount; ++j) passed += statedSeconds(w.EventIds[j]);
    const double expected = *lineup - passed - std::min(*elapsed, statedSeconds(current));
    if (std::abs(*shown - expected) > 0.2)
      trace_.fail(QStringLiteral("\"Total Remaining\" shows %1 s; the lineup's %2 s less %3 s passed and %4 s of event %5 "
                                 "make %6 s")
                      .arg(*shown)
                      .arg(*lineup)
                      .arg(passed)
                      .arg(std::min(*elapsed, statedSeconds(current)))
                      .arg(w.EventIndex)
                      .arg(expected) +
                  state());
  }

  // START is hidden on the run screen: its status line never asks for it (a day roll-over
  // waiting for the last day's item says when the new day starts).
  void observeStatus() {
    const bool waiting = runScreen() && says("Starts When the Item on Air Ends");
    if (waiting && !rollOverWaiting_) trace_.reach("roll-over waiting for the last day's item");
    rollOverWaiting_ = waiting;
    if (runScreen() && says("Press START"))
      trace_.fail(QStringLiteral("the run screen's status line asks for START, which it hides") + state());
  }

  bool excused() {
    if (!runScreen()) return true;
    const QString s = p().Text1.Text();
    for (const char* why : {"PAUSED", "LIVE BREAK", "Playback Stopped", "Endless Loop Aborted", "Quitting on Event"})
      if (s.contains(QLatin1String(why), Qt::CaseInsensitive)) return true;
    return false;
  }

  void checkTimedStart() {
    if (armedText_.isEmpty()) return;
    if (!readyScreen() || p().StartTimeText != armedText_) {
      armedText_.clear();
      return;
    }
    if (ground_.clock.now() > armedAt_.addSecs(1)) {
      trace_.fail("the start time " + armedText_ + " came and START was not pressed");
      armedText_.clear();
    }
  }

  void check() {
    if (trace_.failed()) return;
    closeAssistEditor();
    // A lineup off the screen is no pass of it any more: the next START begins a new one.
    if (!runScreen()) newPass_ = true;
    observeChannels(false);
    if (trace_.failed()) return;
    snapshotChannels();
    if (loaded() && p().Check1.Value() == 1) repeatSeen_ = true;
    observeStatus();
    if (trace_.failed()) return;
    if (loaded()) {
      auto& w = p();
      const double openSeconds = (ground_.elapsedMs() - openedAtMs_) / 1000.0 + 1;
      if (auto why = timeProblem(w.CurrLabel[3].Caption(), QStringLiteral("Elapsed:"), openSeconds)) trace_.fail(*why);
      // The monitor shows the remaining time at its ticks: a step that rolled the lineup over
      // to the next day's shows the new figure at the next tick.
      if (runScreen() && ground_.elapsedMs() - lastActMs_ >= 250) {
        // The lineup's total is rounded at each event it adds (a half to the even number), so
        // the stated lengths of a long lineup may add up to seconds more than it.
        double stated = 0;
        for (int j = 1; j <= w.EventCount; ++j) stated += statedSeconds(w.EventIds[j]);
        const double slack = heldMs_ / 1000.0 + 0.3 * startsThisRun_ + 2 + std::max(0.0, stated - w.LineupTotalSeconds);
        const auto left = secondsAfter(w.TotalRemain[0].Caption(), QString());
        if (left && (*left > w.LineupTotalSeconds + 0.05 || *left < -slack))
          trace_.fail(QStringLiteral("remaining time \"%1\" outside %2 .. %3 s")
                          .arg(w.TotalRemain[0].Caption())
                          .arg(-slack)
                          .arg(w.LineupTotalSeconds) +
                      QStringLiteral(" (template %1, lineup seconds %2, before current %3, through %4)")
                          .arg(w.TemplateName)
                          .arg(w.LineupSeconds)
                          .arg(w.SecondsBeforeCurrent)
                          .arg(w.SecondsThroughCurrent) +
                      state());
      }
    }
    // The day log against the items started.
    log_.readNew(dates_);
    if (auto why = dayLogProblem(started_, log_.ids)) trace_.fail(*why);
    // Matched: only what comes next is compared, so a long sequence stays fast.
    started_.clear();
    log_.ids.clear();
    // The restart record. A random run on air beside the list may hold it; once the list has
    // nothing left to play (or has ended) that run must.
    const bool onAir = runScreen();
    const bool besideOnAir = randomOnAir();
    if (onAir || besideOnAir) staleRecord_ = false;
    if (besideOnAir && !onAir && listWasOnAir_) trace_.reach("list ended with a random run beside");
    listWasOnAir_ = onAir;
    if (besideOnAir) {
      const records::RestartRecord r = records::currentRestartRecord();
      const bool listDone = !onAir || (p().EventIndex > p().EventCount && !soundingNow().lastSounds);
      if (listDone ? !r.isRandomRun() : !r.isRandomRun() && !r.isPickListRun())
        trace_.fail(QStringLiteral("a random run is on air beside the list, %1, and RESET.DTA names \"%2\", \"%3\"")
                        .arg(onAir ? QStringLiteral("which has nothing left to play") : QStringLiteral("which has ended"),
                             r.RunFlag, r.PlayerMode) +
                    state());
    } else if (!staleRecord_) {
      if (auto why = restartRecordProblem(onAir, QStringLiteral("PICKLIST"))) trace_.fail(*why);
    }
    if (onAir && records::currentRestartRecord().isPickListRun()) {
      records::RestartRecord r;
      try {
        records::readRestartRecord(r);
      } catch (const platform::fs::FileError&) {
      }
      if (r.RestartTemplate != p().TemplateName)
        trace_.fail("RESET.DTA names the template \"" + r.RestartTemplate + "\", the run on air plays \"" +
                    p().TemplateName + "\"");
    }
  }

  Ground ground_;
  Trace trace_;
  Chance chance_;
  long steps_;
  long number_ = 0;
  AirWatch air_;
  ElapsedWatch elapsed_;
  BeginNextWatch beginNext_;
  long totalStarts_ = 0;     // items started, time announcements too
  bool requeued_ = false;    // a Re-Queue holds the item at its start until Continue
  QString startedFile_[2];   // what channels 1 and 2 last started, and for which event (of which template)
  int startedEvent_[2] = {0, 0};
  QString startedTemplate_[2];
  int resumedAt_ = -1;       // 0 while a resume has started nothing yet; the event of its first start
  DayLogReader log_{u'P'};
  QStringList started_;
  QList<QDate> dates_;
  PickListForm1* watched_ = nullptr;  // the window object whose starts are watched
  qint64 lastPos_[2] = {-1, -1};
  qint64 openedAtMs_ = 0, heldMs_ = 0;
  qint64 lastActMs_ = 0;
  int startsThisRun_ = 0;
  int lineups_ = 0;
  QString templateName_;
  QString armedText_;
  QDateTime armedAt_;
  TimedStartWatch timed_;
  LiveResumeWatch liveResume_;
  OneItemWatch oneItem_;
  BeginNextPauseWatch beginNextPause_;
  LiveCutWatch liveCut_;
  LiveTakenWatch liveTaken_;
  ChannelLook lastLook_[2];        // the channels at the last look
  int errorLines_ = 0;             // the error list's lines at the last look
  bool armedLook_ = false;         // Go Live was armed at the last look
  bool bothPlayedAtRequeue_ = false;
  bool staleRecord_ = false;       // a crash with Auto-Restart off left the record naming its run
  bool listWasOnAir_ = false;      // the list's run was on air at the last step's check
  bool edited_ = false;  // the template on air was edited or erased in this run
  // The rising order of starts within a pass of the lineup.
  bool newPass_ = true;
  bool repeatSeen_ = false;  // Repeat was on at a look since the last start
  int passLast_ = 0;
  QString passTemplate_;
  // The starts in order, and what each channel showed at the last look: an item that played
  // to its end, and when.
  qint64 startSeq_ = 0, startedSeq_[2] = {0, 0}, seenSeq_ = 0;
  int seenMode_[2] = {MediaPlayer::ModeNotOpen, MediaPlayer::ModeNotOpen};
  QString seenFile_[2];
  qint64 seenPosition_[2] = {0, 0}, seenLength_[2] = {0, 0};
  int endedEvent_ = 0;
  qint64 nextPassSeen_ = 0;        // the starts counted when a next pass was last seen under a tail
  bool rollOverWaiting_ = false;   // a roll-over waited for the last day's item at the last look
  qint64 endedAtMs_ = 0;
  // The monitor's last tick seen, and the event and template then.
  double lastTick_ = -1;
  int lastEventIndex_ = -1;
  QString lastTemplate_;
};

}  // namespace picklistcheck

inline Result runPickList(std::uint64_t seed, long steps, bool everyStep) {
  return picklistcheck::Checker(seed, steps).run(everyStep);
}

}  // namespace consolecheck
