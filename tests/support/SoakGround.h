#pragma once
// What the players' soaks share: the options (the length asked for, the seed, how often the
// program is killed), the ground they run on (offscreen windows on SDL's dummy driver, a
// ManualClock from 23:55 on the next Sunday, so that each simulated day begins with a midnight,
// a data root of their own, the station's guard, boxes that nobody answers), the kill and
// restart of the program, the checks both make at every tick (the air, an item heard alone,
// the day log against the starts), and the process's memory and descriptors sampled at each
// day's end.
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "ConsoleCheck.h"
#include "CrashCheck.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Form.h"
#include "records/PlayerFiles.h"

namespace bench::soak {

// --days N (1 by default), --hours H, --minutes M; --faults N prints the first N faults;
// --seed S replays a run (by default one from the clock, printed); --kill-every M kills the
// program and starts it again every M simulated minutes or so (0: never; by default every
// 3 hours, and every 4 minutes in a run of --minutes under an hour).
struct Options {
  int days = 1, hours = 0, minutes = 0;
  std::uint64_t seed = 0;
  int killEveryMinutes = -1;
};
inline Options optionsOf(int argc, char** argv) {
  Options s;
  s.seed = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000003u + static_cast<std::uint64_t>(::getpid());
  s.seed %= 1000000007u;  // short enough to type back
  for (int i = 1; i + 1 < argc; ++i) {
    const QByteArray a(argv[i]), v(argv[i + 1]);
    if (a == "--days") s.days = std::max(1, v.toInt());
    if (a == "--hours") s.hours = std::max(1, v.toInt());
    if (a == "--minutes") s.minutes = std::max(1, v.toInt());
    if (a == "--faults") crash::faultsShown = v.toInt();
    if (a == "--seed") s.seed = v.toULongLong();
    if (a == "--kill-every") s.killEveryMinutes = std::max(0, v.toInt());
  }
  if (s.killEveryMinutes < 0) s.killEveryMinutes = s.minutes > 0 && s.minutes < 60 ? 4 : 180;
  return s;
}

// The application, the clock and the data root of one soak, for as long as it runs. The
// station is set up as one left alone: the day log on, Auto-Restart on, the first-use set-up
// done (zdmain's start-up asks nothing), a box a fault.
struct Ground {
  Ground(int& argc, char** argv)
      : options(optionsOf(argc, argv)),
        app((qputenv("QT_QPA_PLATFORM", "offscreen"), qputenv("SDL_AUDIODRIVER", "dummy"), argc), argv),
        random(options.seed),
        chance(options.seed) {
    platform::time::setClock(&clock);
    platform::time::setRandom(&random);
    crash::layOutDataRoot(home.path());
    boxes.unattended = true;
    boxes.onUnattended = [this](const QString& why) { crash::fault(clock.now().toString("ddd hh:mm:ss: ") + why); };
    platform::setDialogs(&boxes);
    station.start();
    records::writeSwitch(records::PlayerSwitch::AutoRestart, QStringLiteral("1"));
    QFile reg(crash::host(records::paths::RegOcxDta()));
    if (reg.open(QIODevice::WriteOnly)) reg.write("1\r\n");
    std::printf("seed %llu (--seed %llu replays this run), a kill every %d simulated minutes\n",
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed),
                options.killEveryMinutes);
  }
  const Options options;
  QApplication app;
  const QDate sunday = QDate::currentDate().addDays(7 - QDate::currentDate().dayOfWeek());
  platform::time::ManualClock clock{QDateTime(sunday, QTime(23, 55, 0))};
  consolecheck::SeededRandom random;  // the players' draws
  consolecheck::Chance chance;        // the soak's own: when each kill falls
  consolecheck::Boxes boxes;
  consolecheck::Station station;
  QTemporaryDir home;
};

// When the program is killed: every `killEveryMinutes` of the run, each at a seeded instant in
// the second half of its stretch, so that kills fall in every state the run passes through.
class KillPlan {
 public:
  KillPlan(Ground& g, const QDateTime& begin) : g_(g), begin_(begin) { plan(); }
  bool due(const QDateTime& now) const { return next_.isValid() && now >= next_; }
  void done() {
    ++kills;
    plan();
  }
  int kills = 0;

 private:
  void plan() {
    const qint64 every = qint64(g_.options.killEveryMinutes) * 60000;
    if (every <= 0) return;
    next_ = begin_.addMSecs(every * kills + every / 2 + g_.chance.below(int(every / 2)));
  }
  Ground& g_;
  QDateTime begin_, next_;
};

// The program killed and started again on the same data root, as the operator-sequence
// checkers make a crash: the windows go without their close handling (a kill runs none), the
// station's guard goes with the process and is taken again, and zdmain's start-up runs again:
// its main window opens the player the restart record names, which resumes its run by itself.
// `beforeStart` runs between the two: the soak finds the player's new window object (the old
// one is gone) and watches its channels before it opens, since the resume starts an item at once.
// The main window's object is made first: the windows are dropped newest first, and a main
// window dropped before the player it holds would close the player's window with the player's
// own close handling, which ends the run (a kill runs none).
inline void killAndRestart(Ground& g, const std::function<void()>& beforeStart) {
  platform::ui::resetForTests();
  if (auto why = g.station.restarted()) crash::fault(*why);
  forms::get<MDIFormMainMenu>();
  beforeStart();
  platform::ui::runHandler([] { forms::get<MDIFormMainMenu>().show(); });
  QCoreApplication::sendPostedEvents();
}

// The error log's last `n` lines, for a fault: what the player said of a resume that failed.
inline QString lastErrors(int n = 3) {
  const QStringList errors = crash::checkErrorLog();
  return QStringLiteral("\n    error log: ") + errors.mid(std::max<qsizetype>(0, errors.size() - n)).join(QStringLiteral(" | "));
}

// The error log's lines of a resumed run: one for each resume.
inline int autoRestartLines(const QStringList& errors) {
  return static_cast<int>(std::count_if(errors.begin(), errors.end(), [](const QString& e) {
    return e.contains(QLatin1String("Auto-Restart Complete: "));
  }));
}

// Dead air, once for each silence: no channel plays and moves on for more than 2 s while
// nothing excuses it (a pause of the run). The silence across a kill counts too: a restart
// takes no simulated time here, so the resume must start its item within the same 2 s.
class AirCheck {
 public:
  // Returns the fault text once a silence is over the limit.
  std::optional<QString> observe(qint64 ms, const consolecheck::ChannelLook& one, const consolecheck::ChannelLook& two,
                                 bool excused) {
    bool sounding = false;
    int k = 0;
    for (const consolecheck::ChannelLook* ch : {&one, &two}) {
      if (ch->playing() && ch->position != lastPosition_[k]) sounding = true;
      lastPosition_[k++] = ch->position;
    }
    const auto why = air_.observe(ms, sounding, excused);
    if (!why) {
      reported_ = false;
      return std::nullopt;
    }
    if (reported_) return std::nullopt;
    reported_ = true;
    return why;
  }

 private:
  consolecheck::AirWatch air_;
  qint64 lastPosition_[2] = {-1, -1};
  bool reported_ = false;
};

// The day log against the items started: each started item of a logged kind has its one line,
// in order, and no line names an item that did not start. A resume that plays the item on air
// again from its start logs it again: it is a start like any other.
class DayLogCheck {
 public:
  explicit DayLogCheck(QChar source) : log_(source) {}
  void started(const QString& id, const QDate& day) {
    if (!records::isPlayLogged(id)) return;
    started_ << id;
    if (!dates_.contains(day)) dates_ << day;
    if (dates_.size() > 2) dates_.removeFirst();  // the days before are read to their end
  }
  std::optional<QString> check() {
    if (started_.isEmpty()) return std::nullopt;
    platform::fs::awaitAppendSyncs();
    log_.readNew(dates_);
    auto why = consolecheck::dayLogProblem(started_, log_.ids);
    started_.clear();
    log_.ids.clear();
    return why;
  }

 private:
  consolecheck::DayLogReader log_;
  QStringList started_;
  QList<QDate> dates_;
};

// The process's resident memory in MB.
inline double rssMb() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> v = f.readAll().split(' ');
  return v.size() > 1 ? v[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}
// Open descriptors but the audio files the voices hold at the moment (one or two items and
// their readers, more during an overlap): those come and go with the items in play.
inline QStringList openDescriptorTargets() {
  const QString audio = QString::fromStdString((platform::fs::dataRoot() / "drives").string());
  QStringList targets;
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
    if (!fd.symLinkTarget().startsWith(audio)) targets << fd.symLinkTarget();
  return targets;
}

}  // namespace bench::soak
