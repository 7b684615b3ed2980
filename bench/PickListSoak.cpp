// The pick-list player left running alone for days: the real window (offscreen) on a ManualClock
// moved tick by tick, the audio engine rendered by hand in step, real WAV and MP3 files. The
// lineup is what an operator leaves on air overnight: the day templates MON.TPT to SUN.TPT, each
// about a day of songs of 30 s to 4 min, liners, spot breaks, a legal ID and the time at the top
// of each hour and the time again at the half hour, overlap 3 s, Repeat off, the day log on; near
// each template's end a song whose audio is missing and a spot whose audio is empty. The player
// rolls over into the next day's template at the end of each, so each is as long as a day. The
// run starts at 23:55 on a Sunday, on SUN.TPT from the event about five minutes before its end,
// so that the first roll-over comes at the first midnight.
//
//   build-bench/bench/PickListSoak [--days N] [--hours H] [--minutes M] [--faults N] [--seed S]
//                                  [--kill-every M]
//   (1 day by default; --hours: a short look at the first hours; --minutes: shorter still, with
//   items a fifth as long (10 crosses the first midnight and its roll-over); --faults N: print
//   the first N faults, 20 by default; --seed S: the run of a printed seed again; --kill-every M:
//   kill the program about every M simulated minutes, 0 never; 180 by default, 4 in a run of
//   minutes)
//
// Every few simulated hours (at a seeded instant) the program is killed and started again as
// the operator-sequence checkers crash it: the windows dropped without their close handling,
// zdmain's start-up run again on the same data root with Auto-Restart on. Checked at each: the
// record named an event still on air (or the one after it), never one whose item had ended; the
// main window's start-up resumed the same template and lineup and started at once the event
// the record named, its item again from its start (logged again: the day log holds a line for
// each start, so the item the kill cut has two); every check below runs on across the kill
// (the air too: a restart takes no simulated time, so the resume is due within the same 2 s);
// one "Auto-Restart Complete" line in the error log for each kill; the roll-over may come later
// by what the resumes played again.
//
// Checked at every tick: no gap over 2 s in which no channel plays and moves on (dead air: the
// fault prints both channels and the run's flags, and what the start rule says of the event
// that comes next, so that a stall says where it waits); a spot or a time announcement never
// plays while the other channel plays, and no item goes back with no new start; events start
// in lineup order, each event that has audio once, passing over only the two that have none,
// and each pass of a template to its end before the next day's; the roll-over goes to the next
// weekday's template, within 15 minutes of its midnight; every song, spot and legal ID started
// has its one line in the day log, in order, and no line names an item that did not start; a
// time announcement says the minute it starts in; RESET.DTA names the run, its template and
// the event on air; no box while the station runs alone. Every simulated hour and at the end:
// the missing and the empty file reported once for each pass over them, and no other error.
// At each day's end RSS and open descriptors are sampled: after day 1 RSS may grow 2 MB at
// most, descriptors not at all. Prints per day the items by kind, the events started, the
// roll-over's time from midnight, RSS, descriptors, wall time and the longest window-thread
// stall (the stall probe's longest gap); exits 1 on any fault.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "ConsoleCheck.h"
#include "CrashCheck.h"
#include "RandomStarts.h"
#include "SoakGround.h"
#include "StallProbe.h"
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/players/RunConsole.h"
#include "MDIMainMenu/players/StartRule.h"
#include "platform/audio/AudioEngine.h"
#include "platform/time/Clock.h"
#include "platform/ui/Form.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

namespace {

namespace paths = records::paths;
using bench::crash::fault;
using bench::crash::Master;
using platform::audio::MediaPlayer;
using players::ItemKind;

constexpr int kStepMs = 210;  // a monitor tick
constexpr int kRate = 44100;
constexpr int kOverlapSeconds = 3;
// How much earlier than the end of the item before an item that may overlap starts (the overlap
// tick looks every second, within the 3 s; the hand-back from channel 2 within 4 s), and how
// much later an item that follows the end of the one before starts (the next tick): measured
// on runs of a day, so that a day's template ends within a minute or two of midnight.
constexpr double kOverlapLead = 2.9;
constexpr double kFollowLag = 0.32;
const QString kMissingSong = QStringLiteral("M999");
const QString kEmptySpot = QStringLiteral("S99");

// One catalogue item: its id, kind and length.
struct Item {
  QString id;
  ItemKind kind;
  double seconds;
};

// The catalogue: its records and audio, the masters linked under each id.
struct Catalogue {
  QList<Item> songs, spots, liners, legalIds;
};

// The kind of an event for the lineup's estimate: the time announcement by its id.
bool overlaps(ItemKind a, ItemKind b) {
  return !players::heardAlone(a) && !players::heardAlone(b) && a != ItemKind::Silent && b != ItemKind::Silent;
}

// A day template as it is built: its events and an estimate of the air time they take.
class LineupBuilder {
 public:
  explicit LineupBuilder(double timeSeconds) : timeSeconds_(timeSeconds) {}
  // An item that starts nothing (its audio missing or empty) takes no time.
  void add(const Item& it, bool playable = true) {
    ids << it.id;
    // Under the end of the item before, or after everything that sounds has ended.
    double start = end_;
    if (playable && last_)
      start = overlaps(*last_, it.kind) ? lastEnd_ - std::min(kOverlapLead, lastSeconds_) : end_ + kFollowLag;
    startsAt << start;
    if (!playable) return;
    lastEnd_ = start + it.seconds;
    end_ = std::max(end_, lastEnd_);
    last_ = it.kind;
    lastSeconds_ = it.seconds;
  }
  void addTime() { add({records::TimeEntryId(), ItemKind::TimeAnnouncement, timeSeconds_}); }
  double seconds() const { return end_; }
  QStringList ids;
  QList<double> startsAt;  // the estimated second of each event's start from the lineup's

 private:
  double timeSeconds_;
  double end_ = 0, lastEnd_ = 0, lastSeconds_ = 0;
  std::optional<ItemKind> last_;
};

// Day `day`'s template (1 Monday .. 7 Sunday): about `seconds` of air. Each hour opens with a
// legal ID and the time; the half hour has the time after a song; between them songs, liners
// (a spot after a liner that followed songs: it waits for the songs' tail) and spot breaks. Its
// end: a short song, the song with no audio (passed over under the overlap), a song, a spot
// break with the empty spot in it, a liner and a song.
LineupBuilder dayLineup(int day, double seconds, const Catalogue& c, double timeSeconds) {
  LineupBuilder b(timeSeconds);
  int song = day * 37, spot = day * 11, liner = day, legal = day;
  const auto nextSong = [&] { return c.songs[song++ % c.songs.size()]; };
  const auto nextSpot = [&] { return c.spots[spot++ % c.spots.size()]; };
  enum Slot { Song, Liner, Spot };
  static const Slot pattern[] = {Song, Song, Liner, Song, Song, Spot, Spot, Song, Song, Liner, Spot, Spot, Spot,
                                 Song, Song, Song, Liner, Song, Spot, Spot};
  // The end, shorter songs: about three minutes at full length.
  const auto shortSong = [&](int length) {
    for (;;) {
      const Item& s = nextSong();
      if (s.seconds == c.songs[length].seconds) return s;
    }
  };
  const double endLength = 2 * c.songs[0].seconds + c.songs[1].seconds + 3 * c.spots[1].seconds + c.liners[0].seconds;
  int hour = 0, half = 0, slot = 0;
  while (b.seconds() < seconds - endLength) {
    if (b.seconds() >= hour * 3600.0) {
      b.add(c.legalIds[legal++ % c.legalIds.size()]);
      b.addTime();
      ++hour;
      half = hour;
      continue;
    }
    if (half == hour && b.seconds() >= (hour - 0.5) * 3600.0) {
      b.addTime();
      ++half;
      continue;
    }
    switch (pattern[slot++ % std::size(pattern)]) {
      case Song: b.add(nextSong()); break;
      case Liner: b.add(c.liners[liner++ % c.liners.size()]); break;
      case Spot: b.add(nextSpot()); break;
    }
  }
  b.add(shortSong(0));
  b.add({kMissingSong, ItemKind::Song, c.songs[0].seconds}, false);
  b.add(shortSong(1));
  b.add(nextSpot());
  b.add({kEmptySpot, ItemKind::Spot, c.spots[0].seconds}, false);
  b.add(nextSpot());
  b.add(c.liners[liner % c.liners.size()]);
  b.add(shortSong(0));
  return b;
}

QString modeName(int mode) {
  switch (mode) {
    case MediaPlayer::ModeNotOpen: return QStringLiteral("not open");
    case MediaPlayer::ModeStopped: return QStringLiteral("stopped");
    case MediaPlayer::ModePlaying: return QStringLiteral("playing");
    case MediaPlayer::ModePaused: return QStringLiteral("paused");
    default: return QString::number(mode);
  }
}

QString channelState(int number, const MediaPlayer& ch) {
  return QStringLiteral("channel %1: %2 \"%3\" at %4 of %5 ms")
      .arg(number)
      .arg(modeName(ch.Mode()), ch.FileName())
      .arg(ch.Position())
      .arg(ch.Length());
}

QString eventId(const PickListForm1& w, int n) {
  return n >= 1 && n <= w.EventCount ? w.EventIds[n] : QStringLiteral("(past the end)");
}

// A run flag as it stands; "-" never set since the window loaded.
QString flag(const players::SwitchValue& v) { return v.text().isEmpty() ? QStringLiteral("-") : v.text(); }

// What the window holds, for a fault: both channels, the run's flags, and what the start rule
// says now of the event that comes next, so that a stall says where it waits.
QString stateOf(PickListForm1& w) {
  if (!w.isLoaded()) return QStringLiteral(" (window closed)");
  const int next = w.EventIndex + 1;
  QString rule = QStringLiteral("none past the end");
  if (next <= w.EventCount) {
    players::StartQuestion q;
    q.item = players::itemKindOfId(w.EventIds[next]);
    const bool overlap = w.OverlapRequested == 1;
    q.path = overlap ? players::StartPath::Overlap : players::StartPath::Follow;
    q.tailSeconds = overlap ? std::numeric_limits<double>::infinity() : 0;
    q.channels[0] = players::soundingOn(w.MMControl1, w.CurrentChannel == 2 || w.CurrentChannel == 99);
    q.channels[1] = players::soundingOn(w.MMControl2, w.CurrentChannel != 2);
    rule = players::mayStartNow(q) == players::StartAnswer::Wait ? QStringLiteral("wait") : QStringLiteral("start now");
  }
  return QStringLiteral("\n    status \"%1\"; %2 event %3 of %4 \"%5\"; next event %6 \"%7\": the start rule says %8"
                        "\n    %9\n    %10"
                        "\n    CurrentChannel %11, OverlapRequested %12, HandBackPending %13, Paused %14, "
                        "LiveBreakPending %15, RequeuePending %16; monitor %17 ms, overlap timer %18 ms")
      .arg(w.Text1.Text().trimmed(), w.TemplateName)
      .arg(w.EventIndex)
      .arg(w.EventCount)
      .arg(eventId(w, w.EventIndex))
      .arg(next)
      .arg(eventId(w, next), rule, channelState(1, w.MMControl1), channelState(2, w.MMControl2),
           flag(w.CurrentChannel), flag(w.OverlapRequested), flag(w.HandBackPending), flag(w.Paused),
           flag(w.LiveBreakPending), flag(w.RequeuePending))
      .arg(w.Timer2.Interval())
      .arg(w.Timer3.Interval());
}

// The items started on one day, by kind.
struct DayCounts {
  int songs = 0, spots = 0, liners = 0, legalIds = 0, times = 0, events = 0;
  DayCounts& operator+=(const DayCounts& o) {
    songs += o.songs, spots += o.spots, liners += o.liners, legalIds += o.legalIds, times += o.times;
    events += o.events;
    return *this;
  }
};

QString nextDayTemplate(const QString& name) {
  for (int day = 1; day <= 7; ++day)
    if (paths::dayTemplateName(day, ".TPT") == name) return paths::dayTemplateName(day % 7 + 1, ".TPT");
  return QString();
}

}  // namespace

int main(int argc, char** argv) {
  bench::soak::Ground ground(argc, argv);
  const int days = ground.options.days;
  // A run of hours or minutes; 0: of days.
  const int minutes = ground.options.minutes > 0 ? ground.options.minutes : ground.options.hours * 60;
  platform::time::ManualClock& clock = ground.clock;
  const QDate& sunday = ground.sunday;
  auto& engine = platform::audio::AudioEngine::instance();
  engine.useManualRendering();

  std::printf("writing the catalogue and its audio...\n");
  const bench::crash::WavWriter tone = bench::crash::writeTone;
  QList<Master> songMasters = {{30, false, {}}, {75, false, {}}, {150, false, {}}, {240, false, {}},
                               {95, true, {}},  {200, true, {}}};
  // Spots of 10 s to 1 min; liners and legal IDs of 10 s, and of 3 s (shorter than the tail of
  // the song under which they start: a spot or the time after one waits for that tail).
  QList<Master> shortMasters = {{10, false, {}}, {30, false, {}}, {20, true, {}}, {60, false, {}}, {3, false, {}}};
  double timeSeconds = 3;
  // A run of under an hour has items a fifth as long (6 s to 48 s), so that it sees a few.
  const bool shortItems = minutes > 0 && minutes < 60;
  if (shortItems) {
    for (QList<Master>* list : {&songMasters, &shortMasters})
      for (Master& m : *list) m.seconds /= 5;
    timeSeconds = 1;
  }
  int n = 0;
  for (QList<Master>* list : {&songMasters, &shortMasters})
    for (Master& m : *list)
      if (!bench::crash::writeMaster(m, n++, tone)) return 2;
  Catalogue c;
  const auto record = [](const Item& it, const Master& m, const QStringList& values) {
    bench::crash::writeCatalogueRecord(it.id, QStringList{QString::number(m.seconds), it.id, "C"} + values);
    if (it.id == kEmptySpot) QFile(bench::crash::host("C:\\ZDWAVE\\" + it.id + ".WAV")).open(QIODevice::WriteOnly);
    else if (it.id != kMissingSong) bench::crash::linkAudio(it.id, m);
  };
  for (int i = 1; i <= 120; ++i) {
    const Master& m = songMasters[(i - 1) % songMasters.size()];
    c.songs << Item{QString("M%1").arg(i), ItemKind::Song, m.seconds};
    record(c.songs.back(), m, {QString("Artist %1").arg(i), QString("Title M%1").arg(i), "A", "06-15-01", "1999"});
  }
  record({kMissingSong, ItemKind::Song, 0}, songMasters[0], {"Artist 999", "Title M999", "A", "06-15-01", "1999"});
  for (int i = 1; i <= 30; ++i) {
    const Master& m = shortMasters[(i - 1) % 4];
    c.spots << Item{QString("S%1").arg(i), ItemKind::Spot, m.seconds};
    record(c.spots.back(), m, {"Account S" + QString::number(i), "Sale", "01-01-20", "12-31-40", "A", "J", "30"});
  }
  record({kEmptySpot, ItemKind::Spot, 0}, shortMasters[1], {"Account S99", "Sale", "01-01-20", "12-31-40", "A", "J", "30"});
  for (int i = 1; i <= 6; ++i) {
    const Master& m = shortMasters[i % 2 ? 0 : 4];
    c.liners << Item{QString("L%1").arg(i), ItemKind::Liner, m.seconds};
    record(c.liners.back(), m, {"Liner", "J", "1", "06-15-01", ""});
  }
  for (int i = 1; i <= 4; ++i) {
    const Master& m = shortMasters[i % 2 ? 0 : 4];
    c.legalIds << Item{QString("LL%1").arg(i), ItemKind::LegalId, m.seconds};
    record(c.legalIds.back(), m, {"Station ID", "J", "1", "06-15-01", ""});
  }
  bench::crash::writeTimeAnnouncements(timeSeconds, tone);

  // The day templates: a day each (a short run needs less of Monday's).
  const double daySeconds = shortItems ? std::min(86400.0, minutes * 60.0 + 1200) : 86400.0;
  // How far from midnight a roll-over may come: the templates are sized by an estimate of the
  // overlaps, which is off by a fraction of a second an item.
  const qint64 rollOverLimitMs = (shortItems ? 3 : 15) * 60 * 1000;
  std::map<QString, QStringList> lineups;
  int firstEvent = 1;
  for (int day = 1; day <= 7; ++day) {
    const LineupBuilder b = dayLineup(day, daySeconds, c, timeSeconds);
    const QString name = paths::dayTemplateName(day, ".TPT");
    if (b.ids.size() >= PickListForm1::MaxEvents) {
      std::fprintf(stderr, "%s has %lld events, more than a template holds\n", qPrintable(name), (long long)b.ids.size());
      return 2;
    }
    QList<records::TemplateRecord> entries;
    for (const QString& id : b.ids) entries.append({id, QStringLiteral("Entry")});
    records::writeTemplate(name, entries);
    lineups[name] = b.ids;
    // Sunday's run begins about five minutes before its end.
    if (day == 7)
      while (firstEvent < b.ids.size() && b.seconds() - b.startsAt[firstEvent - 1] > 300) ++firstEvent;
  }
  const auto playable = [](const QString& id) { return id != kMissingSong && id != kEmptySpot; };
  // The first event of `tpl` after `event` that starts an item (past the end: 0).
  const auto nextPlayable = [&](const QString& tpl, int event) {
    const QStringList& ids = lineups[tpl];
    for (int e = event + 1; e <= ids.size(); ++e)
      if (playable(ids[e - 1])) return e;
    return 0;
  };

  records::writeSwitch(records::PlayerSwitch::PickListLog, "0");  // the day log on
  records::writeSwitch(records::PlayerSwitch::PickListRepeat, "0");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "1");
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(kOverlapSeconds));
  // SUN.TPT handed over as the chooser hands it.
  records::writePickModeBare(records::PickTemplateMode);
  records::writeStorePik("SUN.TPT");

  // The window: a kill drops it and the restart makes another.
  PickListForm1* window = &forms::get<PickListForm1>();
  const auto p = [&]() -> PickListForm1& { return *window; };
  struct Pass {
    QString tpl;
    int first = 0, last = 0;  // the first and last event started
  };
  Pass pass;
  std::map<QString, int> passesOver;  // by the id with no audio: the ended passes that went past it
  QString startedFile[2];
  int startedEvent[2] = {0, 0};
  int lastChannel = 0;
  bench::soak::DayLogCheck dayLog{u'P'};
  consolecheck::OneItemWatch oneItem;
  // After a kill: the event the resumed run must start first (0: none due).
  int resumeAt = 0;
  // How much later than planned the template on air ends: what the resumes played again.
  qint64 lateMs = 0;
  std::map<QDate, DayCounts> counts;
  std::map<QDate, qint64> rollOverMs;  // by the day whose template began: ms from its midnight
  const auto lineupShown = [&] {
    QStringList ids;
    for (int e = 1; e <= p().EventCount; ++e) ids << p().EventIds[e];
    return ids;
  };
  // Whether the pass on air has gone past the event of `id` (its next start lies past it).
  const auto pastIn = [&](const Pass& ps, const QString& id) {
    const int event = static_cast<int>(lineups[ps.tpl].indexOf(id)) + 1;
    return ps.first <= event && ps.last > event;
  };
  const auto endPass = [&] {
    if (pass.tpl.isEmpty()) return;
    for (const QString& id : {kMissingSong, kEmptySpot})
      if (pastIn(pass, id)) ++passesOver[id];
  };
  const auto onStart = [&](int k, const MediaPlayer& channel) {
    const QDateTime now = clock.now();
    const QString when = now.toString("ddd hh:mm:ss.zzz");
    const QString file = channel.FileName();
    const int event = p().EventIndex;
    const ItemKind kind = players::itemKindOfFile(file);
    startedFile[k] = file;
    startedEvent[k] = event;
    lastChannel = k;
    oneItem.started(k, file, players::heardAlone(kind));
    DayCounts& today = counts[now.date()];
    ++today.events;
    switch (kind) {
      case ItemKind::Song: ++today.songs; break;
      case ItemKind::Spot: ++today.spots; break;
      case ItemKind::Liner: ++today.liners; break;
      case ItemKind::LegalId: ++today.legalIds; break;
      case ItemKind::TimeAnnouncement: ++today.times; break;
      default: break;
    }
    // Lineup order: each event with audio once, in turn; a new template only after the last
    // one's end, and only the next weekday's.
    if (p().TemplateName != pass.tpl) {
      if (!pass.tpl.isEmpty()) {
        if (nextPlayable(pass.tpl, pass.last) != 0)
          fault(when + QString(": %1 began while %2 had played to event %3 of %4")
                           .arg(p().TemplateName, pass.tpl)
                           .arg(pass.last)
                           .arg(lineups[pass.tpl].size()) + stateOf(p()));
        if (p().TemplateName != nextDayTemplate(pass.tpl))
          fault(when + ": " + pass.tpl + " rolled over to " + p().TemplateName + stateOf(p()));
        const QDate day = now.time() < QTime(12, 0) ? now.date() : now.date().addDays(1);
        const qint64 fromMidnight = QDateTime(day, QTime(0, 0)).msecsTo(now);
        rollOverMs[day] = fromMidnight;
        if (fromMidnight < -rollOverLimitMs || fromMidnight > rollOverLimitMs + lateMs)
          fault(when + ": " + p().TemplateName +
                QString(" began more than %1 s from midnight").arg((rollOverLimitMs + (fromMidnight > 0 ? lateMs : 0)) / 1000));
      }
      lateMs = 0;
      resumeAt = 0;  // a resume with only the tail of the last event left goes on with the next day
      endPass();
      const QStringList shown = lineupShown();
      if (shown != lineups[p().TemplateName])
        fault(when + QString(": %1 loaded with %2 events, not the %3 written").arg(p().TemplateName).arg(shown.size()).arg(lineups[p().TemplateName].size()));
      const int expected = pass.tpl.isEmpty() ? firstEvent : nextPlayable(p().TemplateName, 0);
      pass = Pass{p().TemplateName, event, event};
      if (event != expected) fault(when + QString(": %1 began at event %2, not %3").arg(pass.tpl).arg(event).arg(expected) + stateOf(p()));
    } else {
      // A resume starts at the event the restart record named, playing it again from its start.
      const int expected = resumeAt > 0 ? resumeAt : nextPlayable(pass.tpl, pass.last);
      if (event != expected)
        fault(when + QString(": event %1 (%2) started after event %3; event %4 was next%5")
                         .arg(event)
                         .arg(eventId(p(), event))
                         .arg(pass.last)
                         .arg(expected)
                         .arg(resumeAt > 0 ? QStringLiteral(" (the first of the resume)") : QString()) + stateOf(p()));
      resumeAt = 0;
      pass.last = event;
    }
    if (event < 1 || event > p().EventCount) return;
    const QString id = p().EventIds[event];
    const QString fileId = file.mid(file.lastIndexOf(u'\\') + 1).section(u'.', 0, 0);
    if (kind == ItemKind::TimeAnnouncement) {
      if (id != records::TimeEntryId()) fault(when + ": a time announcement for event " + QString::number(event) + " " + id);
      const auto minuteOf = [](const QDateTime& t) { return t.time().toString("hhmm AP").left(4); };
      const QString said = file.mid(11, 4);
      if (said != minuteOf(now) && said != minuteOf(now.addSecs(-1))) fault(when + ": time announcement " + file);
      return;
    }
    if (fileId.compare(id, Qt::CaseInsensitive) != 0) fault(when + ": event " + QString::number(event) + " " + id + " played " + file);
    dayLog.started(id, now.date());
  };
  // Again on each new window object a restart makes, before it opens (its resume starts at once).
  const auto watch = [&] {
    bench::watchStarts(p().MMControl1, p().MMControl2, [&](int number, const MediaPlayer& ch) { onStart(number - 1, ch); });
  };
  watch();

  platform::ui::runHandler([&] { p().show(); });
  QCoreApplication::processEvents();
  if (!p().isLoaded() || p().TemplateName != "SUN.TPT" || p().EventCount != lineups["SUN.TPT"].size()) {
    std::printf("SUN.TPT did not load: %s, %d events\n", qPrintable(p().TemplateName), p().EventCount);
    return 1;
  }
  // The first event chosen in the lineup, as the operator clicks it.
  platform::ui::runHandler([&] {
    p().List1.setListIndex(firstEvent - 1);
    p().List1_Click();
  });
  if (p().FirstEvent != firstEvent) {
    std::printf("the first event chosen is %d, not %d\n", p().FirstEvent, firstEvent);
    return 1;
  }
  platform::ui::runHandler([&] { p().Start.click(); });

  // The errors each pass over the end of a template reports: each file with no audio once.
  bench::soak::KillPlan kills(ground, clock.now());
  const auto checkErrors = [&] {
    std::map<QString, int> reported;
    const QStringList errors = bench::crash::checkErrorLog();
    // Each resume says so once.
    const int resumes = bench::soak::autoRestartLines(errors);
    if (resumes != kills.kills) fault(QString("%1 \"Auto-Restart Complete\" lines after %2 kills").arg(resumes).arg(kills.kills));
    for (const QString& e : errors) {
      bool known = e.contains(QLatin1String("Auto-Restart Complete: "));
      for (const QString& id : {kMissingSong, kEmptySpot})
        if (e.contains("C:\\ZDWAVE\\" + id, Qt::CaseInsensitive) && e.contains("Empty!!!")) {
          ++reported[id];
          known = true;
        }
      if (!known) fault("error log: " + e);
    }
    for (const QString& id : {kMissingSong, kEmptySpot}) {
      const int passes = passesOver[id] + (!pass.tpl.isEmpty() && pastIn(pass, id) ? 1 : 0);
      // The event may have been reported already while the start after it waits.
      const int event = static_cast<int>(lineups[pass.tpl].indexOf(id)) + 1;
      const bool reaching = !pass.tpl.isEmpty() && pass.last < event && nextPlayable(pass.tpl, pass.last) > event;
      if (reported[id] < passes || reported[id] > passes + (reaching ? 1 : 0))
        fault(QString("C:\\ZDWAVE\\%1 reported %2 times in %3 passes over it").arg(id).arg(reported[id]).arg(passes));
    }
  };

  const QDateTime begin = clock.now();
  QDateTime nextHour(begin.date(), QTime(begin.time().hour(), 0));
  nextHour = nextHour.addSecs(3600);
  // A run of days goes on until the roll-over after its last midnight (later by what the
  // resumes of that day played again).
  const QDateTime lastMidnight(sunday.addDays(days + 1), QTime(0, 0));
  const auto finish = [&] {
    return minutes > 0 ? begin.addSecs(minutes * 60 + 1)
                       : lastMidnight.addMSecs(rollOverLimitMs + (rollOverMs.count(lastMidnight.date()) ? 0 : lateMs) + 1000);
  };
  QElapsedTimer wall;
  wall.start();
  std::printf("%-4s %6s %6s %6s %6s %6s %7s %9s %8s %5s %8s %9s\n", "day", "songs", "spots", "liners", "legal", "times",
              "events", "roll-over", "RSS MB", "fds", "wall s", "stall ms");
  bench::StallProbe probe;
  std::vector<float> buffer(size_t(kRate) * kStepMs / 1000 * 2);
  bench::soak::AirCheck air;
  qint64 ms = 0;
  double dayOneRss = 0;
  QStringList dayOneTargets;
  const auto rollOverText = [&](const QDate& day) {
    const auto it = rollOverMs.find(day);
    if (it == rollOverMs.end()) return QStringLiteral("-");
    const qint64 s = std::abs(it->second) / 1000;
    return QStringLiteral("%1%2:%3").arg(it->second < 0 ? '-' : '+').arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
  };
  const auto dayRow = [&](const QString& name, const DayCounts& d, const QString& rollOver, double rss, int fds) {
    std::printf("%-4s %6d %6d %6d %6d %6d %7d %9s %8.1f %5d %8.1f %9.0f\n", qPrintable(name), d.songs, d.spots,
                d.liners, d.legalIds, d.times, d.events, qPrintable(rollOver), rss, fds,
                double(wall.restart()) / 1000.0, probe.longestMs());
    std::fflush(stdout);
    probe.reset();
  };
  while (clock.now() < finish()) {
    engine.render(buffer.data(), int(buffer.size() / 2));
    probe.resume();  // the checks and the rendering are the benchmark's, not the window thread's
    clock.advance(kStepMs);
    ms += kStepMs;
    QCoreApplication::processEvents();
    if (!p().isLoaded()) {
      fault("the window closed at " + clock.now().toString("ddd hh:mm:ss"));
      break;
    }
    const QString when = clock.now().toString("ddd hh:mm:ss.zzz");
    const consolecheck::ChannelLook one = consolecheck::lookAt(p().MMControl1), two = consolecheck::lookAt(p().MMControl2);
    // Dead air: no channel plays on.
    if (auto why = air.observe(ms, one, two, false)) fault(when + ": " + *why + stateOf(p()));
    // A spot or a time announcement alone; no item heard twice.
    if (auto why = oneItem.observe(one, two)) fault(when + ": " + *why + stateOf(p()));
    // The day log against the items started.
    if (auto why = dayLog.check()) fault(when + ": " + *why);
    // RESET.DTA names the run, its template and the event on air: the one started last while
    // it sounds; once it has ended while the one before still sounds, the event after it.
    const records::RestartRecord r = records::currentRestartRecord();
    if (!r.isPickListRun() || r.RestartTemplate != p().TemplateName) {
      fault(when + QString(": RESET.DTA holds \"%1\", \"%2\", \"%3\" for a run of %4")
                       .arg(r.RunFlag, r.PlayerMode, r.RestartTemplate, p().TemplateName) + stateOf(p()));
    } else {
      const auto sounds = [&](int k, const consolecheck::ChannelLook& ch) {
        return ch.heard() && ch.file == startedFile[k] && startedEvent[k] > 0;
      };
      const bool any = sounds(0, one) || sounds(1, two);
      const bool last = sounds(lastChannel, lastChannel == 0 ? one : two);
      const int onAir = last ? startedEvent[lastChannel] : std::max(p().EventIndex, startedEvent[lastChannel] + 1);
      if (any && r.RestartEvent.toInt() != onAir)
        fault(when + QString(": RESET.DTA names event %1, event %2 is on air").arg(r.RestartEvent).arg(onAir) + stateOf(p()));
    }
    // The program killed and started again: it resumes the run the restart record names.
    if (kills.due(clock.now()) && r.isPickListRun()) {
      const int named = r.RestartEvent.toInt();
      const QString tpl = p().TemplateName;
      const QStringList lineup = lineupShown();
      // The events still on air: those whose items sound (both in an overlap). The record may
      // name one of them, or the event after them once the last one started has ended; never
      // an event whose item had ended before the kill.
      int firstOnAir = p().EventIndex;
      qint64 replayMs = 0;
      for (int c = 0; c < 2; ++c) {
        const consolecheck::ChannelLook& ch = c == 0 ? one : two;
        if (!ch.heard() || ch.file != startedFile[c] || startedEvent[c] < 1) continue;
        firstOnAir = std::min(firstOnAir, startedEvent[c]);
        if (startedEvent[c] == named) replayMs = std::max(replayMs, ch.position);
      }
      if (named < firstOnAir)
        fault(when + QString(": the kill came with RESET.DTA naming event %1, whose item had ended; event %2 was on air")
                         .arg(named)
                         .arg(firstOnAir) + stateOf(p()));
      bench::soak::killAndRestart(ground, [&] {
        window = &forms::get<PickListForm1>();
        oneItem.forget();
        startedFile[0].clear(), startedFile[1].clear();
        startedEvent[0] = startedEvent[1] = 0;
        // Played again from its start: the template ends that much later (and a few seconds
        // of overlap the replay leaves out).
        lateMs += replayMs + 5000;
        resumeAt = named <= lineup.size() ? nextPlayable(tpl, named - 1) : 0;
        watch();
      });
      kills.done();
      if (!p().isLoaded() || p().TemplateName != tpl || lineupShown() != lineup)
        fault(when + QString(": the run of %1 at event %2 was not resumed").arg(tpl).arg(named) + stateOf(p()) +
              bench::soak::lastErrors() + QStringLiteral("\n    RESET.DTA \"%1\", \"%2\", \"%3\", \"%4\"")
                                              .arg(r.RunFlag, r.PlayerMode, r.RestartTemplate, r.RestartEvent));
      else if (resumeAt > 0)
        fault(when + QString(": the resume started nothing; event %1 was due").arg(resumeAt) + stateOf(p()));
    }
    if (clock.now() < nextHour) continue;

    checkErrors();
    if (nextHour.time() == QTime(0, 0) && nextHour > begin.addSecs(3600)) {
      const int day = int(sunday.daysTo(nextHour.date())) - 1;  // the day that ended
      const double rss = bench::soak::rssMb();
      const QStringList fdTargets = bench::soak::openDescriptorTargets();
      if (day == 1) {
        dayOneRss = rss;
        dayOneTargets = fdTargets;
      } else {
        if (rss > dayOneRss + 2.0) fault(QString("RSS %1 MB after day %2, %3 MB after day 1").arg(rss).arg(day).arg(dayOneRss));
        if (fdTargets.size() > dayOneTargets.size()) {
          QStringList added = fdTargets;
          for (const QString& t : dayOneTargets) added.removeOne(t);
          fault(QString("%1 descriptors after day %2, %3 after day 1; new: %4")
                    .arg(fdTargets.size())
                    .arg(day)
                    .arg(dayOneTargets.size())
                    .arg(added.join(' ')));
        }
      }
      const QDate ended = nextHour.date().addDays(-1);
      dayRow(ended.toString("ddd"), counts[ended], rollOverText(ended), rss, int(fdTargets.size()));
      counts.erase(counts.begin(), counts.find(nextHour.date()));
    }
    nextHour = nextHour.addSecs(3600);
  }
  if (minutes > 0) {
    DayCounts part;
    for (const auto& [date, d] : counts) part += d;
    dayRow("part", part, rollOverText(sunday.addDays(1)), bench::soak::rssMb(),
           int(bench::soak::openDescriptorTargets().size()));
  }
  // Every midnight the run had time to roll over at.
  for (QDate day = sunday.addDays(1); QDateTime(day, QTime(0, 0)).addMSecs(rollOverLimitMs) < finish(); day = day.addDays(1))
    if (!rollOverMs.count(day)) fault(paths::dayTemplateName(day.dayOfWeek(), ".TPT") + " never began");
  checkErrors();
  if (minutes == 0)
    std::printf("roll-over into %s at %s\n", qPrintable(sunday.addDays(days + 1).toString("ddd")),
                qPrintable(rollOverText(sunday.addDays(days + 1))));
  std::printf("kills %d, underruns %lld, faults %d (seed %llu)\n", kills.kills, static_cast<long long>(engine.underruns()),
              bench::crash::faults, static_cast<unsigned long long>(ground.options.seed));
  return bench::crash::faults == 0 ? 0 : 1;
}
