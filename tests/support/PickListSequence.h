#pragma once
// The pick-list player's operator-sequence checker (ConsoleCheck.h): seeded random
// sequences of what an operator does to the window (START, Pause, Continue, Begin Next,
// Re-Queue, Go Live, End Run, QUIT, the close box, reopening on a new lineup, a crash and
// restart of the program (the window resumes the run; mostly in a live break or an overlap),
// zdmain started a second time, the timed start, the overlap setting and its Save, the
// 'Begin Next' Pause box, the Repeat box, the main menu's entries and the template chooser
// that rewrite the hand-over files while a run plays, and the template on air edited (an
// entry inserted at the top, saved) or erased), with time passing between them on the manual
// clock and the engine rendered in step. The lineups mix songs,
// spots, a liner, pause events (">PAUSE<" and the lower-case ">pause<"), time announcements,
// an item whose audio is missing and an id with no record; a quarter are day templates (MON.TPT
// to SUN.TPT, Wednesday's missing) that roll over into the next day's, and some are
// on-air-assist lists, whose end brings the template editor back. Odd seeds start before
// midnight.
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
// whose item played to its end while nothing else plays; every started song and spot has its
// one day-log line, in order; RESET.DTA names the run on air (and its template) and no run when
// none is; no box while the station runs alone; an armed start time presses START when its
// minute comes, and one overtaken by the operator's START is disarmed by it. After a crash: the
// run on air is resumed with its lineup, from the event on air (or the next one), starting no
// event that had ended; one held in a live break shows the break and starts nothing before the
// operator acts. A second start of zdmain never goes on.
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
inline const Item kItems[] = {{"M1", 1.5, true}, {"M2", 2.0, true}, {"M3", 2.5, true}, {"M4", 3.0, true},
                              {"M5", 4.0, true}, {"S1", 1.0, true}, {"S2", 1.5, true}, {"L1", 1.0, true},
                              {"L2", 1.0, true}, {"M8", 0, true},   {"M9", 0, false}};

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
      const QStringList values = id.startsWith('S')
                                     ? QStringList{len, id, "C", "Account " + id, "Sale", "01-01-20", "12-31-40", "A", "J", "30"}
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
  return true;
}

// The pool a lineup draws from, by weight.
inline QString poolEntry(Chance& chance) {
  static const char* pool[] = {"M1", "M2", "M3", "M4", "M5", "S1", "S2", "L1", "M8", "M9", ">PAUSE<", ">pause<", ">TIME<"};
  return QString::fromLatin1(pool[chance.weighted({10, 10, 10, 10, 6, 6, 6, 3, 2, 2, 3, 2, 3})]);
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
    }
    for (const char* pauses : {"Pause", "Continue", "Begin Next", "Re-Queue"})
      if (name == QLatin1String(pauses)) elapsed_.pauseMoved();
    platform::ui::runHandler(fn);
    ground_.settle();
  }

  QString status() { return loaded() ? p().Text1.Text() : QString(); }
  // The live break held: its status line, or its "LIVE !" line under a pause pressed in it.
  bool liveOnScreen() {
    return runScreen() && (says("LIVE BREAK") || p().CurrLabel[0].Caption() == QLatin1String(" LIVE !"));
  }
  bool says(const char* what) { return status().contains(QLatin1String(what), Qt::CaseInsensitive); }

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
                        const QString v = QString::number(chance_.below(4));
                        p().List2.setText(v);
                        noteStep("overlap " + v);
                      }});
      button("Sa&ve overlap", w.Command3, 1);
      if (!armed && !w.TimeFrame2.Visible()) choices.append({"arm timed start", 2, [this] { armTimedStart(); }});
      choices.append({"wait long", armed ? 12 : 1, [this] { passTime(chance_.between(3000, 15000)); }});
    } else {
      button("Pause", w.PauseCommand, 3);
      if (usable(w.ContinueCommand))
        choices.append({"Continue", 3, [this] {
                          p().ContinueCommand.click();
                          requeued_ = false;
                        }});
      if (usable(w.BeginNextCommand))
        choices.append({"Begin Next", 3, [this] {
                          const long before = totalStarts_;
                          p().BeginNextCommand.click();
                          requeued_ = false;
                          beginNext_.clicked(ground_.elapsedMs(), before, p().EventLbl.Caption());
                        }});
      if (usable(w.RequeueCommand))
        choices.append({"Re-Queue", 2, [this] {
                          p().RequeueCommand.click();
                          requeued_ = true;
                          newPass_ = true;
                        }});
      button("Go Live", w.GoLive, 2);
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
    const bool bothPlay = loaded() && w.MMControl1.Mode() == MediaPlayer::ModePlaying &&
                          w.MMControl2.Mode() == MediaPlayer::ModePlaying;
    choices.append({"crash and restart", liveOnScreen() || bothPlay ? 8 : 1, [this] { crashAndRestart(); }});
    choices.append({"zdmain started again", 1, [this] {
                      if (auto why = ground_.station.startedAgain()) trace_.fail(*why + state());
                    }});
    choices.append({"a menu or editor writes the hand-over files", 1, [this] { menuHandOver(); }});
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
    choices.append({"wait", 4, [] {}});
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
    const int count = chance_.between(1, 10);
    for (int i = 0; i < count; ++i) ids << poolEntry(chance_);
    if (chance_.oneIn(4)) {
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
        firstOnAir = sounding || heldEvent ? std::min(firstOnAir, startedEvent_[k]) : startedEvent_[k];
        lastOnAir = sounding || heldEvent ? std::max(lastOnAir, startedEvent_[k]) : startedEvent_[k];
        if (mode == MediaPlayer::ModePlaying && sounding) trace_.reach("crash in an overlap");
        sounding = true;
      }
      // The item started last has ended while the one before still sounds: the run has moved
      // past it (or waits for that one to end before moving on), and resumes where it is,
      // never at the ended item.
      const Sounding heard = soundingNow();
      if (heard.any && !heard.lastSounds)
        lastOnAir = std::max({lastOnAir, p().EventIndex - 1, startedEvent_[heard.lastChannel]});
      if (wasLive) trace_.reach("crash in a live break");
      else if (heldEvent) trace_.reach("crash on a pause event");
      if (edited_) trace_.reach("crash after the template on air was edited or erased");
      noteStep(QStringLiteral("on air: events %1 to %2 of %3").arg(firstOnAir).arg(lastOnAir).arg(p().EventCount));
    }
    platform::ui::resetForTests();
    if (auto why = ground_.station.restarted()) trace_.fail(*why);
    watched_ = nullptr;  // the new window object may take the old one's address
    elapsed_.forget();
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
    if (auto why = liveResume_.resumed(wasLive, runScreen(), liveOnScreen(), totalStarts_ - startsBefore))
      trace_.fail(*why + state());
    if (onAir && !(lastEvent && !loaded()) &&
        (!runScreen() || p().TemplateName != name || lineupOf(p()) != lineup || p().LineupMode.text() != mode))
      trace_.fail("the run on air (" + name + ", mode " + mode + ") was not resumed as it played" + state());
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

  static QStringList lineupOf(PickListForm1& w) {
    QStringList ids;
    for (int i = 1; i <= w.EventCount; ++i) ids << w.EventIds[i];
    return ids;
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
        startedSeq_[k] = ++startSeq_;
        endedEvent_ = 0;
        if (auto why = liveResume_.started(file)) trace_.fail(*why + state());
        checkOrder(p().EventIndex);
        if (p().LineupMode.text() == QLatin1String("4")) trace_.reach("on-air-assist item");
        // The first item a resume starts is the event it resumed at.
        if (!resumedAt_) resumedAt_ = p().EventIndex;
        elapsed_.started(ground_.elapsedMs(), channel, p().CurrLabel[0].Caption());
        if (file.startsWith(QLatin1String("C:\\ZDTIME\\"), Qt::CaseInsensitive)) return;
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
      if (auto why = timed_.observe(runScreen(), loaded() && p().Timer1.Interval() > 0)) trace_.fail(*why + state());
      if (trace_.keepsEveryStep()) trace_.observed(observed());
    }
    ground_.boxes.unattended = false;
    check();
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
    return QStringLiteral(" (status \"%1\"; %19 event %2 of %3 \"%4\"; repeat %20; channels %5 %6 at %7 of %8 / %9 %10 at %11 of %12; "
                          "current channel %13, overlap %14, paused %15, live %16; item start %17, tick %18)")
        .arg(status().trimmed())
        .arg(w.EventIndex)
        .arg(w.EventCount)
        .arg(currentIdOf(w))
        .arg(w.MMControl1.Mode())
        .arg(w.MMControl1.FileName())
        .arg(w.MMControl1.Position())
        .arg(w.MMControl1.Length())
        .arg(w.MMControl2.Mode())
        .arg(w.MMControl2.FileName())
        .arg(w.MMControl2.Position())
        .arg(w.MMControl2.Length())
        .arg(w.CurrentChannel.text())
        .arg(w.OverlapRequested.text())
        .arg(w.Paused.text())
        .arg(w.LiveBreakPending.text())
        .arg(w.ItemStartTime, 0, 'f', 2)
        .arg(w.TickTime, 0, 'f', 2)
        .arg(w.TemplateName)
        .arg(w.RepeatSwitch.text());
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
    records::RestartRecord r = records::currentRestartRecord();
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
    if (heard.lastSounds) onAir << lastEvent;
    // The item started last has ended: the run is past its event, also while it waits there
    // for the item before to end.
    else if (heard.any) onAir << std::max(w.EventIndex, lastEvent + 1);
    if (held) onAir << w.EventIndex;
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
    snapshotChannels();
    if (loaded() && p().Check1.Value() == 1) repeatSeen_ = true;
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
    // The restart record.
    const bool onAir = runScreen();
    if (auto why = restartRecordProblem(onAir, QStringLiteral("PICKLIST"))) trace_.fail(*why);
    if (onAir) {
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
  QString startedFile_[2];   // what channels 1 and 2 last started, and for which event
  int startedEvent_[2] = {0, 0};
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
