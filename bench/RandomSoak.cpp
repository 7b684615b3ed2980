// The random player left running for days: the real window (offscreen) on a ManualClock moved
// tick by tick, the audio engine rendered by hand in step, real WAV and MP3 files of 10 s to
// 4 min. 500 songs, 60 spots (shared product codes, some out of date, the date check on),
// 8 liners, 4 legal IDs, one song whose audio is missing and one spot whose audio is empty;
// scheduled stop sets with internal breaks, a local break every 30 minutes with a time
// announcement and a pause (override 20 s), overlap 3 s. The run starts at 23:55 on a Sunday
// with SUN.TPD, so that each simulated day begins with a midnight.
//
//   build-bench/bench/RandomSoak [--days N] [--hours H] [--minutes M] [--faults N] [--seed S]
//                                [--kill-every M] [--overlap S]
//   (1 day by default; the full soak: --days 7; --hours: a short look at the first hours;
//   --minutes: shorter still, with items a fifth as long (10 crosses the first midnight and
//   checks its hour); --faults N: print the first N faults, 20 by default; --seed S: the run of a
//   printed seed again (the player's draws and the kills' instants come from it); --kill-every M:
//   kill the program about every M simulated minutes, 0 never, 180 by default, 4 in a run of
//   minutes; --overlap S: the overlap in seconds, 3 by default)
//
// Every few simulated hours (at a seeded instant) the program is killed and started again as
// the operator-sequence checkers crash it: the windows dropped without their close handling,
// zdmain's start-up run again on the same data root with Auto-Restart on. Checked at each: the
// main window's start-up resumed the run with the stop-set template the restart record named
// and started an item at once; the resume's first item plays under that template (the new
// day's comes at its first tick); it chooses against the music history it replayed from the
// day log (holding the songs heard that day since the history last cleared), its counts of songs since a liner and in a break begin anew;
// the local break whose minute the kill fell in after the break began may play once more; one
// "Auto-Restart Complete" line in the error log for each kill, and the missing and the empty
// file reported once in each run. Every check below runs on across the kill (the air too: a
// restart takes no simulated time, so the resume is due within the same 2 s).
//
// At every tick: no gap over 2 s in which no channel plays and moves on, outside the
// template's pauses (a fault prints the channels and the run's flags); a spot, a time
// announcement, a stop set's entry or the liner that opens a break never plays while the other
// channel plays, and no item goes back with no new start; every song, spot and legal ID
// started has its one line in the day log, in order, and no line names an item that did not
// start; RESET.DTA names the run and its stop-set template.
// Every simulated hour the rules of the hour that passed are checked: legal IDs in their
// window, at most one an hour, the first event of the window when one was armed, never in a
// stop set; no song twice between two clears of the music history; never more songs than
// SongsBetweenLiners without a liner or legal ID; never the same liner twice running; internal
// breaks of at most MaxSpotsPerBreak spots, no product code twice; no out-of-date spot; each
// local break due in its minute, once, its entries in order; the day's template from midnight;
// the missing and the empty file reported once in each run. At each day's end RSS and open descriptors are sampled: after day 1 RSS may
// grow 2 MB at most, descriptors not at all. Prints per day the items by kind, stop sets,
// legal IDs, RSS, descriptors, wall time and the longest window-thread stall (the stall
// probe's longest gap: the longest the loop of ticks held the window thread in one go);
// exits 1 on any fault.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "BenchAudio.h"
#include "CrashCheck.h"
#include "RandomStarts.h"
#include "SoakGround.h"
#include "StallProbe.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Form.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"
#include "records/TextRecord.h"

namespace fs = platform::fs;
namespace paths = records::paths;
using bench::crash::fault;
using bench::crash::host;
using bench::crash::linkAudio;
using bench::crash::Master;
using bench::crash::writeCatalogueRecord;
using bench::soak::openDescriptorTargets;
using bench::soak::rssMb;
using platform::audio::MediaPlayer;

namespace {

constexpr int kSongsBetweenLiners = 3;
constexpr int kMaxSpotsPerBreak = 3;
constexpr int kStepMs = 210;  // a monitor tick
constexpr int kRate = 44100;

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString dayTemplate(const QDate& d) { return paths::dayTemplateName(d.dayOfWeek(), ".TPD"); }
QString breakId(const QTime& t) { return t.toString("hh:mm AP"); }

enum class Kind { Song, Spot, Liner, LegalId, Time, Other };
Kind kindOf(const QString& id, const QString& file) {
  if (file.startsWith("C:\\ZDTIME\\", Qt::CaseInsensitive)) return Kind::Time;
  if (id.startsWith("LL")) return Kind::LegalId;
  if (id.startsWith('L')) return Kind::Liner;
  if (id.startsWith('M')) return Kind::Song;
  if (id.startsWith('S')) return Kind::Spot;
  return Kind::Other;
}

struct Start {
  QDateTime at;
  QString id, file, tpl;
  Kind kind;
  int stopSetDue, stopSetIndex, musicHistoryTop;
  int run;  // the kills before it: a resumed run is a new one
  // A stop set's own entry: its catalogue items carry the "*". A choice made while a stop set
  // is due (the spot after a liner that opened an internal break) is none.
  bool stopSetEntry() const { return stopSetDue == 1 && (id.endsWith('*') || kind == Kind::Time); }
};

struct DayCounts {
  int songs = 0, spots = 0, liners = 0, legalIds = 0, stopSets = 0, stopSetEntries = 0, times = 0;
  DayCounts& operator+=(const DayCounts& o) {
    songs += o.songs, spots += o.spots, liners += o.liners, legalIds += o.legalIds, stopSets += o.stopSets;
    stopSetEntries += o.stopSetEntries, times += o.times;
    return *this;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench::soak::Ground ground(argc, argv);
  const int days = ground.options.days, hours = ground.options.hours;
  int minutes = ground.options.minutes;
  int overlapSeconds = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--overlap") overlapSeconds = std::max(0, QByteArray(argv[i + 1]).toInt());
  std::printf("overlap %d s\n", overlapSeconds);
  const QDate& sunday = ground.sunday;
  platform::time::ManualClock& clock = ground.clock;
  auto& engine = platform::audio::AudioEngine::instance();
  engine.useManualRendering();

  std::printf("writing the catalogue and its audio...\n");
  // Master files, linked under each id; each WAV master a tone of its own.
  const auto tone = [](double hz, double level) -> bench::crash::WavWriter {
    return [hz, level](const QString& path, double seconds) {
      return bench::writeStereoWav(path.toStdString(), kRate, seconds, [hz, level](double t, float& l, float& r) {
        l = r = static_cast<float>(level * std::sin(2 * M_PI * hz * t));
      });
    };
  };
  QList<Master> songMasters = {{30, false, {}}, {75, false, {}}, {150, false, {}}, {240, false, {}},
                               {95, true, {}},  {200, true, {}}};
  QList<Master> shortMasters = {{10, false, {}}, {30, false, {}}, {20, true, {}}, {60, false, {}}};
  // A run of under an hour has items a fifth as long (6 s to 48 s), so that it sees a few.
  if (minutes > 0 && minutes < 60)
    for (QList<Master>* list : {&songMasters, &shortMasters})
      for (Master& m : *list) m.seconds /= 5;
  int n = 0;
  for (QList<Master>* list : {&songMasters, &shortMasters})
    for (Master& m : *list) {
      if (!bench::crash::writeMaster(m, n, tone(220.0 + 40 * (n + 1), 0.1))) return 2;
      ++n;
    }
  const QString missingSong = "M500", emptySpot = "S54";
  for (int i = 1; i <= 500; ++i) {
    const QString id = QString("M%1").arg(i);
    const Master& m = songMasters[i % songMasters.size()];
    writeCatalogueRecord(id, {QString::number(m.seconds), id, "C", QString("Artist %1").arg(i % 211), "Title " + id,
                              "A", "06-15-01", "1999"});
    if (id != missingSong) linkAudio(id, m);
  }
  std::map<QString, QString> productOf;
  std::set<QString> outOfDate;
  QString rotation;
  for (int i = 1; i <= 60; ++i) {
    const QString id = QString("S%1").arg(i);
    const Master& m = shortMasters[i % shortMasters.size()];
    // Four spots share each product code; the last few are out of date one way or the other.
    const QString product = QString(QChar('A' + i % 15));
    QString start = "01-01-20", kill = "12-31-40";
    if (i >= 57) (i % 2 ? kill : start) = i % 2 ? "01-01-21" : "12-31-39";
    if (i >= 57) outOfDate.insert(id);
    productOf[id] = product;
    writeCatalogueRecord(id,
                         {QString::number(m.seconds), id, "C", "Account " + id, "Sale", start, kill, product, "J", "30"});
    if (id == emptySpot) QFile(host("C:\\ZDWAVE\\" + id + ".WAV")).open(QIODevice::WriteOnly);
    else linkAudio(id, m);
    rotation += "\"" + id + "\",\"Sale\"\r\n";
  }
  {
    QFile rot(host("C:\\ZDTEMPLT\\ROTATWIN.DTA"));
    rot.open(QIODevice::WriteOnly);
    rot.write((rotation + "\"\",\"\"\r\n").toLatin1());
  }
  for (int i = 1; i <= 8; ++i) {
    const QString id = QString("L%1").arg(i);
    writeCatalogueRecord(id, {"10.0", id, "C", "Liner " + id, "J", "1", "06-15-01", ""});
    linkAudio(id, shortMasters[0]);
  }
  for (int i = 1; i <= 4; ++i) {
    const QString id = QString("LL%1").arg(i);
    writeCatalogueRecord(id, {"10.0", id, "C", "Station ID", "J", "1", "06-15-01", ""});
    linkAudio(id, shortMasters[0]);
  }
  bench::crash::writeTimeAnnouncements(3, tone(660, 0.1));

  // Day templates: a local break every 30 minutes, each two spots, the time and a pause.
  std::map<QString, QStringList> rowIds;  // by template: List7 rows, row 0 "-top-"
  for (int day = 1; day <= 7; ++day) {
    const QString tpl = paths::dayTemplateName(day, ".TPD");
    QList<records::TemplateRecord> entries;
    QStringList& ids = rowIds[tpl];
    ids << "-top-";
    int spot = day * 7;
    for (int m = 0; m < 24 * 60; m += 30) {
      const QString s1 = QString("S%1").arg(spot++ % 60 + 1), s2 = QString("S%1").arg(spot++ % 60 + 1);
      for (const records::TemplateRecord& e : QList<records::TemplateRecord>{
               {breakId(QTime(m / 60, m % 60)), records::LocalBreakText()},
               {s1, "Sale"},
               {records::TimeEntryId(), "Time"},
               {s2, "Sale"},
               {records::PauseEntryId(), "Pause"}}) {
        entries << e;
        ids << e.EntryId;
      }
    }
    records::writeTemplate(tpl, entries);
  }

  records::RandomSettings settings;
  const QStringList values = {"0", QString::number(kSongsBetweenLiners), "4", QString::number(kMaxSpotsPerBreak),
                              "1", "0", "2", "1", "1", "20"};
  for (int i = 1; i <= 10; ++i) settings.line(i) = values[i - 1];
  records::writeRandomSettings(settings);
  records::writeSwitch(records::PlayerSwitch::RandomLog, "0");
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "1");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(overlapSeconds));

  // The window, the template chosen in its frame, START. A kill drops the window object and
  // the restart makes another.
  RandomForm1* window = &forms::get<RandomForm1>();
  const auto p = [&]() -> RandomForm1& { return *window; };
  std::deque<Start> recent;  // the starts of the last two hours
  std::map<QDate, DayCounts> counts;  // by the date each start or stop set fell on
  bench::soak::DayLogCheck dayLog{u'R'};
  consolecheck::OneItemWatch oneItem;
  int kills = 0;
  long starts = 0;
  // Again on each new window object a restart makes, before it opens (its resume starts at once).
  const auto watch = [&] {
    bench::watchRandomStarts(p(), [&](int number, const MediaPlayer& channel) {
      auto& f = p();
      const QString id = f.ChosenItem.RecordId, file = channel.FileName();
      const Kind kind = kindOf(id, file);
      Start s{clock.now(), id, file, f.StopSetTemplate, kind, f.StopSetDue, f.StopSetIndex, f.Chooser.MusicHistoryTop,
              kills};
      recent.push_back(s);
      ++starts;
      // Heard alone: a spot, the time, a stop set's entry, the liner that opens an internal break.
      const bool alone = kind == Kind::Time || kind == Kind::Spot || f.StopSetDue == 1 || f.Chooser.BreakStartLinerDone == 1;
      oneItem.started(number - 1, file, alone);
      if (kind != Kind::Time) dayLog.started(id, s.at.date());
    });
  };
  watch();
  platform::ui::runHandler([&] { p().show(); });
  if (!p().isLoaded()) {
    std::printf("the load refused the catalogue\n");
    return 1;
  }
  platform::ui::runHandler([&] {
    for (int i = 0; i < p().File2.ListCount(); ++i)
      if (p().File2.List(i) == "SUN.TPD") p().File2.setListIndex(i);
    p().File2_DblClick();
  });
  if (p().StopSetTemplate != "SUN.TPD" || p().List7.ListCount() != rowIds["SUN.TPD"].size()) {
    std::printf("the template did not load: %s, %d rows\n", qPrintable(p().StopSetTemplate), p().List7.ListCount());
    return 1;
  }
  platform::ui::runHandler([&] { p().Start.click(); });

  // Streaming state of the rules.
  std::set<QString> songsSinceClear;
  int lastTop = 0;
  int songsWithoutLiner = 0;
  QString lastLiner;
  QStringList breakSpots;  // the internal break in progress
  int checked = 0;         // starts of `recent` already checked
  int prevDue = 0;
  struct StopSet {
    QDateTime at;
    QString tpl;
    int row;
    int run;
  };
  QList<StopSet> stopSetsDue;  // the matches of the last two hours
  bench::soak::AirCheck air;
  // The kills: when each fell, and the template the restart record named for the resume.
  QList<QDateTime> killedAt;
  QString resumeTemplate;
  int lastRun = 0;
  // The music history a resume replayed from the day log, taken at its first start: a resumed
  // run chooses against it (songs of the day before a midnight are not in it).
  QStringList resumedHistory;
  std::map<QDate, QStringList> songsOn;  // the songs drawn on each day, in order: the day log's
  double dayOneRss = 0;
  int dayOneFds = 0;
  QStringList dayOneTargets;
  std::vector<float> buffer(size_t(kRate) * kStepMs / 1000 * 2);

  const auto checkStart = [&](const Start& s) {
    DayCounts& today = counts[s.at.date()];
    const QString when = s.at.toString("ddd hh:mm:ss");
    const bool inStopSet = s.stopSetEntry();
    if (s.stopSetDue == 1 && s.kind == Kind::LegalId) fault(when + ": legal ID " + s.id + " in a stop set");
    if (inStopSet && s.kind != Kind::Time) ++today.stopSetEntries;
    if (s.kind == Kind::Time) {
      ++today.times;
      const auto minuteOf = [](const QDateTime& t) { return t.time().toString("hhmm AP").left(4); };
      const QString said = s.file.mid(11, 4);
      if (said != minuteOf(s.at) && said != minuteOf(s.at.addSecs(-1))) fault(when + ": time announcement " + s.file);
    }
    // A resume's first item plays under the template the restart record named; the new
    // day's comes at its first tick.
    const bool resumeFirst = s.run != lastRun;
    if (s.at.addSecs(-2).date() == s.at.date() && s.tpl != dayTemplate(s.at.date()) &&
        !(resumeFirst && s.tpl == resumeTemplate))
      fault(when + ": " + s.id + " under " + s.tpl);
    if (resumeFirst) {
      // The resume begins the rotation anew (the counts of songs since a liner and in a
      // break); its music history is the day log's songs of the day, replayed.
      lastRun = s.run;
      songsWithoutLiner = 0;
      lastLiner.clear();
      breakSpots.clear();
      songsSinceClear.clear();
      QStringList before = resumedHistory;
      if (s.kind == Kind::Song && !inStopSet && !before.isEmpty() && before.back() == s.id) before.removeLast();
      // The day log may hold a song twice, across a clear of the history the run made when its
      // draws kept repeating; the replay keeps both, and the resumed run avoids them all.
      for (const QString& id : before) songsSinceClear.insert(id);
      lastTop = s.musicHistoryTop - (s.kind == Kind::Song && !inStopSet ? 1 : 0);
    }
    if (outOfDate.count(s.id.chopped(s.id.endsWith('*') ? 1 : 0))) fault(when + ": out-of-date spot " + s.id);
    if (inStopSet) return;  // the rotation rules below are the choice's
    switch (s.kind) {
      case Kind::Song:
        ++today.songs;
        if (s.musicHistoryTop <= lastTop) songsSinceClear.clear();
        lastTop = s.musicHistoryTop;
        if (!songsSinceClear.insert(s.id).second) fault(when + ": song " + s.id + " twice since the history cleared");
        songsOn[s.at.date()] << s.id;
        if (++songsWithoutLiner > kSongsBetweenLiners) fault(when + QString(": %1 songs without a liner").arg(songsWithoutLiner));
        break;
      case Kind::Liner:
        ++today.liners;
        if (s.id == lastLiner) fault(when + ": liner " + s.id + " twice running");
        lastLiner = s.id;
        songsWithoutLiner = 0;
        break;
      case Kind::LegalId:
        ++today.legalIds;
        songsWithoutLiner = 0;
        break;
      case Kind::Spot: {
        ++today.spots;
        if (!breakSpots.isEmpty() && breakSpots.size() >= kMaxSpotsPerBreak)
          fault(when + ": a break of more than " + QString::number(kMaxSpotsPerBreak) + " spots: " + breakSpots.join(' ') + " " + s.id);
        for (const QString& b : breakSpots)
          if (!productOf[s.id].isEmpty() && productOf[b] == productOf[s.id])
            fault(when + ": " + s.id + " and " + b + " share product " + productOf[s.id] + " in one break");
        breakSpots << s.id;
        break;
      }
      default:
        break;
    }
    if (s.kind != Kind::Spot) breakSpots.clear();
  };

  // The hour that ended at `end`: legal IDs, the local breaks and their entries.
  const auto checkHour = [&](const QDateTime& end) {
    const QDateTime hourStart = end.addSecs(-3600);
    // The legal-ID window from hourStart-1h+16 min to hourStart+16 min, now fully past.
    const QDateTime wFrom = hourStart.addSecs(-3600 + 16 * 60), wArm = hourStart.addSecs(-4 * 60),
                    wTo = hourStart.addSecs(16 * 60);
    if (wFrom >= QDateTime(sunday, QTime(23, 55)).addSecs(60)) {
      bool armed = false;
      const Start* firstAfter = nullptr;
      int legal = 0;
      for (const Start& s : recent) {
        if (s.at < wFrom || s.at >= wTo || s.stopSetEntry()) continue;
        if (s.at < wArm) armed = true;
        else if (!firstAfter) firstAfter = &s;
        if (s.kind == Kind::LegalId) {
          ++legal;
          const int m = s.at.time().minute();
          if (m > 15 && m < 56) fault(s.at.toString("ddd hh:mm:ss") + ": legal ID out of its window");
        }
      }
      if (legal > 1) fault(QString("%1 legal IDs in the hour to %2").arg(legal).arg(wTo.toString("ddd hh:mm")));
      if (armed && firstAfter && firstAfter->kind != Kind::LegalId)
        fault(firstAfter->at.toString("ddd hh:mm:ss") + ": " + firstAfter->id + " where the legal ID was due");
    }
    // Each local break of the hour matched once, in its minute; once more when a kill fell
    // inside that minute after it (the resume starts anew and plays it again).
    for (QDateTime b = hourStart; b < end; b = b.addSecs(30 * 60)) {
      if (b <= QDateTime(sunday, QTime(23, 55))) continue;
      int matches = 0;
      QDateTime first;
      for (const StopSet& m : stopSetsDue)
        if (m.at >= b && m.at < b.addMSecs(60000 + kStepMs) && m.tpl == dayTemplate(b.date()) &&
            rowIds[m.tpl].value(m.row) == breakId(b.time())) {
          if (!matches) first = m.at;
          ++matches;
        }
      const bool again = std::any_of(killedAt.begin(), killedAt.end(), [&](const QDateTime& k) {
        return first.isValid() && k >= first && k < b.addMSecs(60000 + kStepMs);
      });
      if (matches != 1 && !(again && matches == 2))
        fault(QString("the local break of %1 matched %2 times").arg(b.toString("ddd hh:mm")).arg(matches));
    }
    // Each stop set's entries in template order, within it.
    for (const StopSet& m : stopSetsDue) {
      if (m.at < hourStart.addSecs(-600) || m.at >= end.addSecs(-600)) continue;
      int row = m.row;
      for (const Start& s : recent) {
        if (s.at < m.at || !s.stopSetEntry() || s.at > m.at.addSecs(600) || s.run != m.run) continue;
        if (s.stopSetIndex <= row || s.stopSetIndex > m.row + 4) {
          fault(QString("%1: stop-set row %2 after row %3: %4 %5").arg(s.at.toString("ddd hh:mm:ss")).arg(s.stopSetIndex).arg(row).arg(s.id, s.file));
          break;
        }
        row = s.stopSetIndex;
        if (row == m.row + 4) break;
      }
    }
    // The day's template.
    if (end.time() != QTime(0, 0) && p().StopSetTemplate != dayTemplate(end.date()))
      fault(end.toString("ddd hh:mm") + ": template in use " + p().StopSetTemplate);
    while (!recent.empty() && recent.front().at < end.addSecs(-7200)) {
      recent.pop_front();
      --checked;
    }
    while (!stopSetsDue.isEmpty() && stopSetsDue.front().at < end.addSecs(-7200)) stopSetsDue.removeFirst();
  };

  const QDateTime begin = clock.now();
  QDateTime nextHour(begin.date(), QTime(begin.time().hour(), 0));
  nextHour = nextHour.addSecs(3600);
  if (minutes == 0) minutes = hours * 60;
  const QDateTime finish =
      minutes > 0 ? begin.addSecs(minutes * 60 + 1) : QDateTime(sunday.addDays(days + 1), QTime(0, 0, 1));
  double wall = wallSeconds();
  std::printf("%-4s %6s %6s %6s %6s %9s %8s %6s %8s %5s %8s %9s\n", "day", "songs", "spots", "liners", "legal", "stop sets",
              "entries", "times", "RSS MB", "fds", "wall s", "stall ms");
  bench::StallProbe probe;
  bench::soak::KillPlan plan(ground, begin);
  // The state the player is in, so that a stall or a fault says where it waits.
  const auto stateOf = [&] {
    const auto channel = [](const MediaPlayer& c) {
      return QString("mode %1 %2 at %3 of %4 ms").arg(c.Mode()).arg(c.FileName()).arg(c.Position()).arg(c.Length());
    };
    return QString("\n  channel 1: %1\n  channel 2: %2\n  phase %3, overlap pending %4, channel 2 outgoing %5, "
                   "gave up %6, stop set due %7 (row %8), paused %9, live %10, break liner %11, songs since break %12")
        .arg(channel(p().MMControl1), channel(p().MMControl2))
        .arg(p().ChannelPhase)
        .arg(p().OverlapPending)
        .arg(p().Channel2Outgoing)
        .arg(p().PlayNextGaveUp)
        .arg(p().StopSetDue)
        .arg(p().StopSetIndex)
        .arg(p().PausedFlag)
        .arg(p().LiveBreakPending)
        .arg(p().Chooser.BreakStartLinerDone)
        .arg(p().Chooser.SongsSinceBreak);
  };
  while (clock.now() < finish) {
    engine.render(buffer.data(), int(buffer.size() / 2));
    probe.resume();  // the checks and the rendering are the benchmark's, not the window thread's
    clock.advance(kStepMs);
    QCoreApplication::processEvents();
    if (!p().isLoaded()) {
      fault("the window closed at " + clock.now().toString("ddd hh:mm:ss"));
      break;
    }
    for (; checked < int(recent.size()); ++checked) checkStart(recent[checked]);
    // A stop set falling due.
    if (p().StopSetDue == 1 && prevDue == 0) {
      stopSetsDue.append({clock.now(), p().StopSetTemplate, p().StopSetIndex, kills});  // its tick was within the step
      ++counts[clock.now().date()].stopSets;
    }
    prevDue = p().StopSetDue;
    const QString when = clock.now().toString("ddd hh:mm:ss.zzz");
    const consolecheck::ChannelLook one = consolecheck::lookAt(p().MMControl1), two = consolecheck::lookAt(p().MMControl2);
    // Dead air: no channel plays on, outside the template's pauses.
    if (auto why = air.observe(clock.advancedMs(), one, two, p().PausedFlag == 1)) fault(when + ": " + *why + stateOf());
    // A spot, the time or a break's item alone; no item heard twice.
    if (auto why = oneItem.observe(one, two)) fault(when + ": " + *why + stateOf());
    // The day log against the items started.
    if (auto why = dayLog.check()) fault(when + ": " + *why);
    // RESET.DTA names the run and the stop-set template it plays, which a resume loads.
    const records::RestartRecord r = records::currentRestartRecord();
    if (!r.isRandomRun() || r.RestartTemplate != p().StopSetTemplate)
      fault(when + QString(": RESET.DTA holds \"%1\", \"%2\", \"%3\" for a run of %4")
                       .arg(r.RunFlag, r.PlayerMode, r.RestartTemplate, p().StopSetTemplate));
    // The program killed and started again: it resumes the run the restart record names, with
    // its stop-set template, and starts an item at once.
    if (plan.due(clock.now()) && r.isRandomRun()) {
      const long startsBefore = starts;
      resumeTemplate = r.RestartTemplate;
      killedAt << clock.now();
      bench::soak::killAndRestart(ground, [&] {
        window = &forms::get<RandomForm1>();
        ++kills;
        oneItem.forget();
        prevDue = 0;
        watch();
      });
      plan.done();
      if (!p().isLoaded() || p().RunActive != 1)
        fault(when + ": the run was not resumed after the kill" + stateOf() + bench::soak::lastErrors());
      else if (p().StopSetTemplate != resumeTemplate)
        fault(when + ": the run played " + resumeTemplate + " and resumed with " + p().StopSetTemplate);
      if (starts == startsBefore) fault(when + ": the resume started nothing" + stateOf());
      resumedHistory.clear();
      for (int i = 1; i <= p().Chooser.MusicHistoryTop && i < p().Chooser.MusicHistory.size(); ++i)
        if (!p().Chooser.MusicHistory[i].isEmpty()) resumedHistory << p().Chooser.MusicHistory[i];
      // The resume replays the day's songs from the day log (its history clears as the run's
      // does, each time it holds the whole pool): a song heard today since the run's history
      // last cleared, and since the replay's last clear, is in the history the resume chooses
      // against, or it could be heard again.
      QStringList replayed;
      int top = 1;
      for (const QString& id : songsOn[clock.now().date()]) {
        if (top >= p().Pools.MusicPoolCount) replayed.clear(), top = 1;
        ++top;
        replayed << id;
      }
      // Only while the history is short against the pool: a choice that keeps drawing songs of
      // a long history clears it (as the resume's first choice may), and then it holds nothing
      // of the day.
      for (const QString& id : replayed.size() < 150 ? replayed : QStringList())
        if (songsSinceClear.count(id) && !resumedHistory.contains(id)) {
          fault(when + ": the resume's music history lacks " + id + ", heard today since the history last cleared" +
                QString(" (%1 songs today, %2 replayed, the history holds %3 to position %4 of a pool of %5)")
                    .arg(songsOn[clock.now().date()].size())
                    .arg(replayed.size())
                    .arg(resumedHistory.size())
                    .arg(p().Chooser.MusicHistoryTop)
                    .arg(p().Pools.MusicPoolCount));
          break;
        }
    }
    if (clock.now() < nextHour) continue;

    checkHour(nextHour);
    const QStringList errors = bench::crash::checkErrorLog();
    for (const QString& file : {QString("C:\\ZDWAVE\\") + missingSong, QString("C:\\ZDWAVE\\") + emptySpot}) {
      const auto reported = std::count_if(errors.begin(), errors.end(), [&](const QString& e) {
        return e.contains(file, Qt::CaseInsensitive) && e.contains("Empty!!!");
      });
      // Once in each run: a resume reports it again.
      if (reported > 1 + kills) fault(QString("%1 reported %2 times in %3 runs").arg(file).arg(reported).arg(1 + kills));
    }
    // Each resume says so once.
    if (const int resumes = bench::soak::autoRestartLines(errors); resumes != kills) {
      fault(QString("%1 \"Auto-Restart Complete\" lines after %2 kills").arg(resumes).arg(kills));
    }
    if (nextHour.time() == QTime(0, 0) && nextHour > begin.addSecs(3600)) {
      const int day = int(sunday.daysTo(nextHour.date())) - 1;  // the day that ended
      const double rss = rssMb();
      const QStringList fdTargets = openDescriptorTargets();
      const int fds = static_cast<int>(fdTargets.size());
      if (day == 1) {
        dayOneRss = rss;
        dayOneFds = fds;
        dayOneTargets = fdTargets;
      } else {
        if (rss > dayOneRss + 2.0) fault(QString("RSS %1 MB after day %2, %3 MB after day 1").arg(rss).arg(day).arg(dayOneRss));
        if (fds > dayOneFds) {
          QStringList added = fdTargets;
          for (const QString& t : dayOneTargets) added.removeOne(t);
          fault(QString("%1 descriptors after day %2, %3 after day 1; new: %4").arg(fds).arg(day).arg(dayOneFds).arg(added.join(' ')));
        }
      }
      const double now = wallSeconds();
      const DayCounts today = counts[nextHour.date().addDays(-1)];
      std::printf("%-4s %6d %6d %6d %6d %9d %8d %6d %8.1f %5d %8.1f %9.0f\n",
                  qPrintable(nextHour.date().addDays(-1).toString("ddd")), today.songs, today.spots, today.liners,
                  today.legalIds, today.stopSets, today.stopSetEntries, today.times, rss, fds, now - wall,
                  probe.longestMs());
      std::fflush(stdout);
      wall = now;
      probe.reset();
      counts.erase(counts.begin(), counts.find(nextHour.date()));
      songsOn.erase(songsOn.begin(), songsOn.find(nextHour.date()));
    }
    nextHour = nextHour.addSecs(3600);
  }
  if (minutes > 0) {
    DayCounts today;
    for (const auto& [date, c] : counts) today += c;
    std::printf("%-4s %6d %6d %6d %6d %9d %8d %6d %8.1f %5d %8.1f %9.0f\n", "part", today.songs, today.spots,
                today.liners, today.legalIds, today.stopSets, today.stopSetEntries, today.times, rssMb(),
                int(openDescriptorTargets().size()), wallSeconds() - wall, probe.longestMs());
  }
  for (const QString& file : {QString("C:\\ZDWAVE\\") + missingSong, QString("C:\\ZDWAVE\\") + emptySpot}) {
    const QStringList errors = bench::crash::checkErrorLog();
    if (std::none_of(errors.begin(), errors.end(), [&](const QString& e) { return e.contains(file, Qt::CaseInsensitive); }))
      std::printf("note: %s was never chosen\n", qPrintable(file));
  }
  std::printf("kills %d, underruns %lld, faults %d (seed %llu)\n", kills, static_cast<long long>(engine.underruns()),
              bench::crash::faults, static_cast<unsigned long long>(ground.options.seed));
  return bench::crash::faults == 0 ? 0 : 1;
}
