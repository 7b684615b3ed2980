// The random player left running for days: the real window (offscreen) on a ManualClock moved
// tick by tick, the audio engine rendered by hand in step, real WAV and MP3 files of 10 s to
// 4 min. 500 songs, 60 spots (shared product codes, some out of date, the date check on),
// 8 liners, 4 legal IDs, one song whose audio is missing and one spot whose audio is empty;
// scheduled stop sets with internal breaks, a local break every 30 minutes with a time
// announcement and a pause (override 20 s), overlap 3 s. The run starts at 23:55 on a Sunday
// with SUN.TPD, so that each simulated day begins with a midnight.
//
//   build-bench/bench/RandomSoak [--days N] [--hours H]   (1 day by default; the full soak: --days 7;
//   --hours: a short look at the first hours; --minutes: shorter still, with items a fifth as long
//   (10 crosses the first midnight and checks its hour); --faults N: print the first N faults,
//   20 by default)
//
// Every simulated hour the rules of the hour that passed are checked: legal IDs in their
// window, at most one an hour, the first event of the window when one was armed, never in a
// stop set; no song twice between two clears of the music history; never more songs than
// SongsBetweenLiners without a liner or legal ID; never the same liner twice running; internal
// breaks of at most MaxSpotsPerBreak spots, no product code twice; no out-of-date spot; each
// local break due in its minute, once, its entries in order; the day's template from midnight;
// no gap over 2 s without a playing channel outside pauses; the missing and the empty file
// reported once. At each day's end RSS and open descriptors are sampled: after day 1 RSS may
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
  const int days = ground.length.days, hours = ground.length.hours;
  int minutes = ground.length.minutes;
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
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "3");

  // The window, the template chosen in its frame, START.
  auto& p = forms::get<RandomForm1>();
  std::deque<Start> recent;  // the starts of the last two hours
  std::map<QDate, DayCounts> counts;  // by the date each start or stop set fell on
  bench::watchRandomStarts(p, [&](int, const MediaPlayer& channel) {
    Start s{clock.now(), p.ChosenItem.RecordId, channel.FileName(), p.StopSetTemplate,
            kindOf(p.ChosenItem.RecordId, channel.FileName()), p.StopSetDue, p.StopSetIndex,
            p.Chooser.MusicHistoryTop};
    recent.push_back(s);
  });
  platform::ui::runHandler([&] { p.show(); });
  if (!p.isLoaded()) {
    std::printf("the load refused the catalogue\n");
    return 1;
  }
  platform::ui::runHandler([&] {
    for (int i = 0; i < p.File2.ListCount(); ++i)
      if (p.File2.List(i) == "SUN.TPD") p.File2.setListIndex(i);
    p.File2_DblClick();
  });
  if (p.StopSetTemplate != "SUN.TPD" || p.List7.ListCount() != rowIds["SUN.TPD"].size()) {
    std::printf("the template did not load: %s, %d rows\n", qPrintable(p.StopSetTemplate), p.List7.ListCount());
    return 1;
  }
  platform::ui::runHandler([&] { p.Start.click(); });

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
  };
  QList<StopSet> stopSetsDue;  // the matches of the last two hours
  QDateTime uncoveredSince;
  bool gapReported = false;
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
    if (s.at.addSecs(-2).date() == s.at.date() && s.tpl != dayTemplate(s.at.date()))
      fault(when + ": " + s.id + " under " + s.tpl);
    if (outOfDate.count(s.id.chopped(s.id.endsWith('*') ? 1 : 0))) fault(when + ": out-of-date spot " + s.id);
    if (inStopSet) return;  // the rotation rules below are the choice's
    switch (s.kind) {
      case Kind::Song:
        ++today.songs;
        if (s.musicHistoryTop <= lastTop) songsSinceClear.clear();
        lastTop = s.musicHistoryTop;
        if (!songsSinceClear.insert(s.id).second) fault(when + ": song " + s.id + " twice since the history cleared");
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
    // Each local break of the hour matched once, in its minute.
    for (QDateTime b = hourStart; b < end; b = b.addSecs(30 * 60)) {
      if (b <= QDateTime(sunday, QTime(23, 55))) continue;
      int matches = 0;
      for (const StopSet& m : stopSetsDue)
        if (m.at >= b && m.at < b.addMSecs(60000 + kStepMs) && m.tpl == dayTemplate(b.date()) &&
            rowIds[m.tpl].value(m.row) == breakId(b.time()))
          ++matches;
      if (matches != 1) fault(QString("the local break of %1 matched %2 times").arg(b.toString("ddd hh:mm")).arg(matches));
    }
    // Each stop set's entries in template order, within it.
    for (const StopSet& m : stopSetsDue) {
      if (m.at < hourStart.addSecs(-600) || m.at >= end.addSecs(-600)) continue;
      int row = m.row;
      for (const Start& s : recent) {
        if (s.at < m.at || !s.stopSetEntry() || s.at > m.at.addSecs(600)) continue;
        if (s.stopSetIndex <= row || s.stopSetIndex > m.row + 4) {
          fault(QString("%1: stop-set row %2 after row %3: %4 %5").arg(s.at.toString("ddd hh:mm:ss")).arg(s.stopSetIndex).arg(row).arg(s.id, s.file));
          break;
        }
        row = s.stopSetIndex;
        if (row == m.row + 4) break;
      }
    }
    // The day's template.
    if (end.time() != QTime(0, 0) && p.StopSetTemplate != dayTemplate(end.date()))
      fault(end.toString("ddd hh:mm") + ": template in use " + p.StopSetTemplate);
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
  while (clock.now() < finish) {
    engine.render(buffer.data(), int(buffer.size() / 2));
    probe.resume();  // the checks and the rendering are the benchmark's, not the window thread's
    clock.advance(kStepMs);
    QCoreApplication::processEvents();
    if (!p.isLoaded()) {
      fault("the window closed at " + clock.now().toString("ddd hh:mm:ss"));
      break;
    }
    for (; checked < int(recent.size()); ++checked) checkStart(recent[checked]);
    // A stop set falling due.
    if (p.StopSetDue == 1 && prevDue == 0) {
      stopSetsDue.append({clock.now(), p.StopSetTemplate, p.StopSetIndex});  // its tick was within the step
      ++counts[clock.now().date()].stopSets;
    }
    prevDue = p.StopSetDue;
    // Dead air.
    const bool covered = p.MMControl1.Mode() == MediaPlayer::ModePlaying ||
                         p.MMControl2.Mode() == MediaPlayer::ModePlaying || p.PausedFlag == 1;
    if (covered) {
      uncoveredSince = QDateTime();
      gapReported = false;
    } else if (uncoveredSince.isNull()) {
      uncoveredSince = clock.now();
    } else if (!gapReported && uncoveredSince.msecsTo(clock.now()) > 2000) {
      fault("no channel playing from " + uncoveredSince.toString("ddd hh:mm:ss.zzz"));
      // The state the player is in, so that a stall says where it waits.
      const auto channel = [](const MediaPlayer& c) {
        return QString("mode %1 %2 at %3 of %4 ms").arg(c.Mode()).arg(c.FileName()).arg(c.Position()).arg(c.Length());
      };
      std::printf("  channel 1: %s\n  channel 2: %s\n  phase %d, overlap pending %d, channel 2 outgoing %d, "
                  "gave up %d, stop set due %d (row %d), paused %d, live %d, break liner %d, songs since break %d\n",
                  qPrintable(channel(p.MMControl1)), qPrintable(channel(p.MMControl2)), p.ChannelPhase, p.OverlapPending,
                  p.Channel2Outgoing, p.PlayNextGaveUp, p.StopSetDue, p.StopSetIndex, p.PausedFlag, p.LiveBreakPending,
                  p.Chooser.BreakStartLinerDone, p.Chooser.SongsSinceBreak);
      gapReported = true;
    }
    if (clock.now() < nextHour) continue;

    checkHour(nextHour);
    const QStringList errors = bench::crash::checkErrorLog();
    for (const QString& file : {QString("C:\\ZDWAVE\\") + missingSong, QString("C:\\ZDWAVE\\") + emptySpot}) {
      const auto reported = std::count_if(errors.begin(), errors.end(), [&](const QString& e) {
        return e.contains(file, Qt::CaseInsensitive) && e.contains("Empty!!!");
      });
      if (reported > 1) fault(QString("%1 reported %2 times").arg(file).arg(reported));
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
  std::printf("underruns %lld, faults %d\n", static_cast<long long>(engine.underruns()), bench::crash::faults);
  return bench::crash::faults == 0 ? 0 : 1;
}
