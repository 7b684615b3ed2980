#pragma once
// What the operator-sequence checkers of both players share. A checker drives one player
// window through a seeded random sequence of everything an operator can do to it, with its
// monitor ticking on a ManualClock and the audio engine rendered in step, and checks the
// invariants below after every step. On the first broken invariant it stops and reports the
// seed, the step and the steps that led there, so that the same run can be repeated.
//
//   consolecheck::Ground ground;                 // a data root, the clock, the boxes, the engine
//   consolecheck::Trace trace("random", seed);
//   consolecheck::Chance chance(seed);
//   ... each step: trace.step("Pause", ground.clock.now()); do it; then check:
//   if (auto why = air.observe(ground.elapsedMs(), sounding, excused)) trace.fail(*why);
//   return trace.result(stepsRun);
//
// The player's own checker (RandomSequence.h, PickListSequence.h beside this file) knows its
// window; everything here is generic. The long-run driver is bench/ConsoleSequenceCheck.cpp.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrashCheck.h"
#include "MDIMainMenu/shell/StationGuard.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Form.h"
#include "records/DateText.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

namespace consolecheck {

struct Result {
  bool ok = true;
  std::string report;  // empty when ok; else the seed, the failure and the steps before it
  long stepsRun = 0;
  // The rare states the run reached, each with how often ("stop set due 12, ..."): a check
  // that a sequence never brings about finds nothing there.
  std::string reached;
  // With `everyStep` asked for: each step's line, its notes and what the checker saw during
  // it (the window's state at every slice, the restart record, the boxes), one text a step,
  // compressed (20,000 steps are some hundreds of megabytes of text): read with stepText().
  std::vector<QByteArray> everyStep;
  std::string stepText(size_t i) const {
    return i < everyStep.size() ? qUncompress(everyStep[i]).toStdString() : std::string("(no such step)\n");
  }
};

// The checkers, one per player; each runs `steps` steps from `seed` in a ground of its own.
// `everyStep` keeps Result::everyStep (a run compared with another of the same seed).
Result runRandom(std::uint64_t seed, long steps, bool everyStep = false);    // RandomSequence.h
Result runPickList(std::uint64_t seed, long steps, bool everyStep = false);  // PickListSequence.h

// Two runs of one seed must be the same run: the first step where the texts of `a` and `b`
// differ, with both texts; nullopt when they agree.
// The step's line, the lines before the first that differs (at most three) and that line of each.
inline std::optional<std::string> firstDifference(const Result& a, const Result& b) {
  const size_t n = std::max(a.everyStep.size(), b.everyStep.size());
  for (size_t i = 0; i < n; ++i) {
    if (i < a.everyStep.size() && i < b.everyStep.size() && a.everyStep[i] == b.everyStep[i]) continue;
    const QStringList x = QString::fromStdString(a.stepText(i)).split(u'\n');
    const QStringList y = QString::fromStdString(b.stepText(i)).split(u'\n');
    if (x == y) continue;
    qsizetype line = 0;
    while (line < x.size() && line < y.size() && x[line] == y[line]) ++line;
    QString text = QStringLiteral("step %1 differs between the two runs:\n%2\n").arg(i + 1).arg(x.value(0));
    for (qsizetype k = std::max<qsizetype>(1, line - 3); k < line; ++k) text += x[k] + u'\n';
    text += QStringLiteral("first run:  ") + x.value(line, QStringLiteral("(nothing more)")).trimmed() + u'\n';
    text += QStringLiteral("second run: ") + y.value(line, QStringLiteral("(nothing more)")).trimmed() + u'\n';
    return text.toStdString();
  }
  return std::nullopt;
}

// Seeded chance (splitmix64): the same seed gives the same sequence on every machine.
class Chance {
 public:
  explicit Chance(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (0 when n < 1).
  int below(int n) { return n < 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // lo .. hi inclusive.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool oneIn(int n) { return below(n) == 0; }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  // Index of a weighted choice: weights[i] >= 0, at least one above 0.
  int weighted(const QList<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    int r = below(total);
    for (int i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return i;
      r -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
  }

 private:
  std::uint64_t state_;
};

// The random numbers the player draws, from the checker's seed (the program's generator is
// seeded from the time of day).
class SeededRandom : public platform::time::Random {
 public:
  explicit SeededRandom(std::uint64_t seed) : chance_(seed ^ 0x5deece66dULL) {}
  double next() override { return chance_.unit(); }
  void randomize() override {}

 private:
  Chance chance_;
};

// The steps of a sequence and its first failure.
class Trace {
 public:
  Trace(std::string player, std::uint64_t seed) : player_(std::move(player)), seed_(seed) {}

  // Keeps every step's text and what is observed during it (Result::everyStep).
  void keepEveryStep() { everyStepKept_ = true; }
  bool keepsEveryStep() const { return everyStepKept_; }

  // Notes step number `number` (from 1) at `at`.
  void step(long number, const QString& what, const QDateTime& at) {
    steps_.push_back(QStringLiteral("%1 %2 %3").arg(number).arg(at.toString(QStringLiteral("hh:mm:ss.zzz")), what));
    if (steps_.size() > kKept) steps_.pop_front();
    last_ = number;
    if (everyStepKept_) {
      if (number > 1 || !current_.isEmpty()) everyStep_.push_back(qCompress(current_.toUtf8(), 1));
      current_ = steps_.back() + u'\n';
    }
  }
  // A note under the current step (what the step found), shown with the steps.
  void note(const QString& what) {
    steps_.push_back(QStringLiteral("    ") + what);
    if (steps_.size() > kKept) steps_.pop_front();
    if (everyStepKept_) current_ += steps_.back() + u'\n';
  }
  // What the checker saw (the window's state at a slice): kept with the step when every
  // step is kept, never shown in a failure's report.
  void observed(const QString& what) {
    if (everyStepKept_) current_ += QStringLiteral("      ") + what + u'\n';
  }
  // The first failure is kept; later ones are counted only.
  void fail(const QString& invariant) {
    if (failure_.isEmpty()) failure_ = invariant;
  }
  bool failed() const { return !failure_.isEmpty(); }
  // Counts a rare state reached (a crash in a live break, a midnight with a run on air).
  void reach(const char* what) { ++reached_[what]; }
  long reachedCount(const char* what) const {
    const auto at = reached_.find(what);
    return at == reached_.end() ? 0 : at->second;
  }

  Result result(long stepsRun) const {
    Result r;
    r.stepsRun = stepsRun;
    r.ok = !failed();
    for (const auto& [what, count] : reached_)
      r.reached += (r.reached.empty() ? "" : ", ") + what + ' ' + std::to_string(count);
    if (everyStepKept_) {
      r.everyStep = everyStep_;
      if (!current_.isEmpty()) r.everyStep.push_back(qCompress(current_.toUtf8(), 1));
      if (!failure_.isEmpty()) r.everyStep.push_back(qCompress(("failed: " + failure_ + u'\n').toUtf8(), 1));
    }
    if (r.ok) return r;
    QString text = QStringLiteral("%1 player, seed %2: step %3: %4\n")
                       .arg(QString::fromStdString(player_))
                       .arg(seed_)
                       .arg(last_)
                       .arg(failure_);
    // One step more than the last noted: a check that waits on the step (the tick a Begin Next
    // gets) fails before the next step is noted, and a repeat that stopped at the last noted
    // step would never run it.
    text += QStringLiteral("repeat: ConsoleSequenceCheck --player %1 --seed %2 --steps %3\nsteps (the last %4):\n")
                .arg(QString::fromStdString(player_))
                .arg(seed_)
                .arg(last_ + 1)
                .arg(steps_.size());
    for (const QString& s : steps_) text += s + u'\n';
    r.report = text.toStdString();
    return r;
  }

 private:
  static constexpr size_t kKept = 400;
  std::string player_;
  std::uint64_t seed_;
  std::deque<QString> steps_;
  QString failure_;
  long last_ = 0;
  std::map<std::string, long> reached_;
  bool everyStepKept_ = false;
  std::vector<QByteArray> everyStep_;
  QString current_;  // the text of the step under way
};

// Boxes, answered as an operator would by default (the first button; an input box is
// cancelled). Each is kept; a box while `unattended` is set is a failure: the station runs
// alone then and nobody would answer it.
class Boxes : public platform::Dialogs {
 public:
  bool unattended = false;
  // Runs while a box is open, before it is answered (time passing: the monitor ticks on).
  std::function<void()> whileOpen;
  // Called for a box shown while unattended.
  std::function<void(const QString&)> onUnattended;
  // Answers for the next boxes, in order (vbOK, vbYes...); the default when none is left.
  std::deque<int> answers;
  QStringList shown;  // "title: text" of every box

 protected:
  int showMsgBox(const QString& text, int style, const QString& title) override {
    const QString box = title + QStringLiteral(": ") + QString(text).replace(u'\n', u' ');
    shown << box;
    if (unattended && onUnattended) onUnattended(QStringLiteral("a box during an unattended stretch: ") + box);
    if (whileOpen) {
      auto run = std::move(whileOpen);  // no nesting: a box inside the wait is answered at once
      run();
      whileOpen = std::move(run);
    }
    const QList<int> offered = answersOf(style);
    int answer = offered.value(0, platform::vbOK);
    if (!answers.empty()) {
      if (offered.contains(answers.front())) answer = answers.front();
      answers.pop_front();
    }
    return answer;
  }
  QString showInputBox(const QString& prompt, const QString& title, const QString&) override {
    shown << title + QStringLiteral(": ") + prompt;
    if (unattended && onUnattended) onUnattended(QStringLiteral("an input box during an unattended stretch: ") + prompt);
    return QString();
  }
};

// zdmain's guard of its data root, held as the program holds it: taken at the start, gone
// with the process at a crash (the restart takes it again), refused to a second start.
class Station {
 public:
  void start() { guard_ = std::make_unique<shell::StationGuard>(platform::fs::dataRoot()); }
  void stop() { guard_.reset(); }
  // The program crashed and started again: the guard went with the old process.
  std::optional<QString> restarted() {
    stop();
    start();
    if (guard_->state() == shell::StationGuard::State::Held) return std::nullopt;
    return QStringLiteral("the restart after a crash could not take the station's guard: ") + guard_->error();
  }
  // zdmain started again while this one runs: that start ends before anything of it plays.
  std::optional<QString> startedAgain() {
    if (shell::claimStation()) return QStringLiteral("a second zdmain went on to start on the data root of the running one");
    return std::nullopt;
  }

 private:
  std::unique_ptr<shell::StationGuard> guard_;
};

// A ground of its own for one checker run: a fresh data root with the program's folders,
// a ManualClock, the boxes above, seeded random numbers, and the audio engine rendered by
// the checker. Everything it replaced is put back when it goes (the window registry is
// emptied at both ends).
class Ground {
 public:
  explicit Ground(std::uint64_t seed, const QDateTime& start)
      : clock(start), random(seed), savedHome_(qgetenv("XDG_DATA_HOME")), savedClock_(&platform::time::clock()),
        savedRandom_(&platform::time::random()), savedDialogs_(&platform::dialogs()) {
    platform::ui::resetForTests();
    qputenv("XDG_DATA_HOME", home_.path().toLocal8Bit());
    platform::fs::resetForTests();
    for (const char* d : {"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE", "C:\\ZDTEMPLT", "C:\\ZDTIME"})
      platform::fs::MkDir(QString::fromLatin1(d));
    platform::time::setClock(&clock);
    platform::time::setRandom(&random);
    platform::setDialogs(&boxes);
    platform::audio::AudioEngine::instance().useManualRendering();
    station.start();
  }
  ~Ground() {
    station.stop();
    platform::ui::resetForTests();
    platform::setDialogs(savedDialogs_ == &boxes ? nullptr : savedDialogs_);
    platform::time::setRandom(savedRandom_ == &random ? nullptr : savedRandom_);
    platform::time::setClock(savedClock_ == &clock ? nullptr : savedClock_);
    qputenv("XDG_DATA_HOME", savedHome_);
    platform::fs::resetForTests();
  }
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;

  // Time passes by `ms` in steps of `stepMs`: the audio of each step is mixed, then the
  // clock fires the ticks due, so that each tick sees the audio played up to its time.
  void pass(qint64 ms, int stepMs = 10) {
    auto& engine = platform::audio::AudioEngine::instance();
    const int frames = static_cast<int>(44100LL * stepMs / 1000);
    // One buffer for every slice: a fresh one each time is an allocation (and, under the
    // address sanitizer, fresh pages to fault in) per slice for audio nobody reads.
    mixed_.resize(static_cast<size_t>(frames) * 2);
    for (qint64 done = 0; done < ms; done += stepMs) {
      engine.render(mixed_.data(), frames);
      clock.advance(stepMs);
    }
  }
  // The checkers look at it many times a slice; the clock counts it (only advance() moves
  // it: nothing sets it), where the start's msecsTo(clock.now()) is two local-time conversions.
  qint64 elapsedMs() const { return clock.advancedMs(); }

  // The fixed point a checker reaches after each slice of time and each step: what runs
  // beside the window thread is through and its calls to the window have run. A load's
  // reader (the template editor's catalogue) has read to its end and handed over all it
  // read, the calls queued to the window thread (a load's batches, the engine's item ends,
  // a window's queued start) have run, and the day log's syncs are done. Without it, when a
  // reader's rows, and the boxes or starts they lead to, came would depend on how busy the
  // machine was, and a rerun of a seed would not be the same run.
  void settle() {
    for (int round = 0; round < 10; ++round) {
      platform::ui::test::finishLoads();
      QCoreApplication::sendPostedEvents();
      if (platform::ui::jobsRunning() == 0) break;
    }
    platform::fs::awaitAppendSyncs();
  }

  // RESET.DTA as records::currentRestartRecord() reads it, from its host path found once: the
  // checks read it at every slice, and taking its DOS path apart and finding it on disk was
  // most of each read. The program writes it whole under one spelling (renamed into place),
  // so the path found once stays its path.
  records::RestartRecord restartRecord() const {
    records::RestartRecord r;
    try {
      if (resetHost_.empty()) resetHost_ = platform::fs::resolve(records::paths::ResetDta());
      QFile f(QString::fromStdString(resetHost_.string()));
      if (!f.open(QIODevice::ReadOnly)) return r;
      QStringList v{r.RunFlag, r.PlayerMode, r.RestartTemplate, r.RestartEvent, r.RestartHold};
      records::TextReader(f.readAll()).read(5, v);
      r.RunFlag = v[0];
      r.PlayerMode = v[1];
      r.RestartTemplate = v[2];
      r.RestartEvent = v[3];
      r.RestartHold = v[4];
    } catch (const platform::fs::FileError&) {
    }
    return r;
  }

  // The windows are not painted: nobody looks at their pixels, and a checker that lets the
  // window system's events in (they expose the windows) would otherwise paint them offscreen
  // at every slice, a fifth of its time. Their captions, lists and states are what is
  // checked, and painting changes none of them. For the windows up now; a checker calls it
  // before it lets those events in.
  static void leaveUnpainted() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->updatesEnabled()) w->setUpdatesEnabled(false);
  }

  // What the checker sees of the ground beside the window, for a comparison of two runs:
  // the time, the loads still running, the boxes shown and the restart record on disk.
  QString observedState() const {
    QByteArray record;
    try {
      record = platform::fs::readAll(records::paths::ResetDta());
    } catch (const platform::fs::FileError& e) {
      record = "error " + QByteArray::number(e.number());
    }
    // The data root's folder is named afresh for each run, and a second start's box names this
    // process: neither belongs to the run, which --record compares across processes.
    const QString lastBox = boxes.shown.isEmpty()
                                ? QString()
                                : QString(boxes.shown.back())
                                      .replace(home_.path(), "ROOT")
                                      .replace(QStringLiteral("process %1").arg(QCoreApplication::applicationPid()),
                                               QStringLiteral("process PID"));
    // Concatenated, not .arg()ed: the record and the box may hold "%1".
    return QStringLiteral("at ") + QString::number(elapsedMs()) + QStringLiteral(" ms; ") +
           QString::number(platform::ui::jobsRunning()) + QStringLiteral(" loads running; ") +
           QString::number(boxes.shown.size()) + QStringLiteral(" boxes") +
           (lastBox.isEmpty() ? QString() : QStringLiteral(", the last \"") + lastBox + u'"') +
           QStringLiteral("; RESET.DTA ") +
           QString::fromLatin1(record).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
  }

  platform::time::ManualClock clock;
  SeededRandom random;
  Boxes boxes;
  Station station;  // this program's hold on the data root

 private:
  // In memory where the machine has it: a long sequence makes thousands of durable writes,
  // and the disk's syncs would be most of its time.
  QTemporaryDir home_{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/consolecheck-XXXXXX")
                                                                   : QDir::tempPath() + QStringLiteral("/consolecheck-XXXXXX")};
  std::vector<float> mixed_;  // what pass() renders, read by nobody
  mutable std::filesystem::path resetHost_;  // RESET.DTA on the host, once found
  QByteArray savedHome_;
  platform::time::Clock* savedClock_;
  platform::time::Random* savedRandom_;
  platform::Dialogs* savedDialogs_;
};

// Dead air: the station silent for more than `limitMs` while the screen excuses nothing
// (paused, live, or the run ended). `sounding`: a channel plays and its position moved.
class AirWatch {
 public:
  explicit AirWatch(qint64 limitMs = 2000) : limitMs_(limitMs) {}
  std::optional<QString> observe(qint64 nowMs, bool sounding, bool excused) {
    if (sounding || excused) {
      silentSince_.reset();
      return std::nullopt;
    }
    if (!silentSince_) silentSince_ = nowMs;
    if (nowMs - *silentSince_ > limitMs_)
      return QStringLiteral("no audio for %1 ms and the screen says neither paused, live nor ended")
          .arg(nowMs - *silentSince_);
    return std::nullopt;
  }
  void reset() { silentSince_.reset(); }

 private:
  qint64 limitMs_;
  std::optional<qint64> silentSince_;
};

// The seconds a caption shows after its label ("Elapsed: 12.3", "Total Remaining: 4.5
// Seconds"); nullopt when the label is not there or no number follows it.
inline std::optional<double> secondsAfter(const QString& caption, const QString& label) {
  const qsizetype at = caption.indexOf(label);
  if (at < 0) return std::nullopt;
  QString rest = caption.mid(at + label.size()).trimmed();
  qsizetype end = 0;
  while (end < rest.size() && (rest[end].isDigit() || rest[end] == u'.' || (end == 0 && rest[end] == u'-'))) ++end;
  bool ok = false;
  const double v = rest.left(end).toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

// A problem with a time a caption shows: below zero, or (when `upTo` is given) past it.
inline std::optional<QString> timeProblem(const QString& caption, const QString& label,
                                          std::optional<double> upTo = std::nullopt) {
  const auto v = secondsAfter(caption, label);
  if (!v) return std::nullopt;
  if (*v < 0) return QStringLiteral("negative time shown: \"%1\"").arg(caption);
  if (upTo && *v > *upTo) return QStringLiteral("time shown past %1 s: \"%2\"").arg(*upTo).arg(caption);
  return std::nullopt;
}

// The elapsed time shown against the channel of the item started last: while it plays, the
// time shown is the channel's position; while the operator's pause holds it, the position
// plus the time paused so far. Within `toleranceSec`: the monitor shows the time of its last
// tick (a fifth of a second at most) and the checker looks every slice. After anything that
// moves the item's clock (a start, a step of the operator) the comparison waits `settleMs`,
// long enough for a tick to show the new time. Only while the screen still shows that item as
// the one playing: a pause event reached before the item ended shows its own time.
class ElapsedWatch {
 public:
  explicit ElapsedWatch(double toleranceSec = 0.4, qint64 settleMs = 300)
      : toleranceSec_(toleranceSec), settleMs_(settleMs) {}
  // An item started on `channel`, the screen showing `shownItem` as playing.
  void started(qint64 nowMs, const platform::audio::MediaPlayer* channel, const QString& shownItem) {
    channel_ = channel;
    file_ = channel ? channel->FileName() : QString();
    shownItem_ = shownItem;
    pausedSince_.reset();
    unsettle(nowMs);
  }
  void unsettle(qint64 nowMs) { settledAt_ = nowMs + settleMs_; }
  void forget() { channel_ = nullptr; }
  // A step of the operator that starts or ends a pause (Pause, Continue, Begin Next,
  // Re-Queue): the next pause seen is counted from its first sight.
  void pauseMoved() { pausedSince_.reset(); }
  // `screenPaused`: the status line says the operator's pause (or the Begin Next pause) holds;
  // `requeued`: a Re-Queue sent the item back, so that its elapsed time starts again only at
  // Continue (the pause shows the time before it).
  std::optional<QString> observe(qint64 nowMs, const QString& caption, bool screenPaused, bool requeued,
                                 const QString& shownItem) {
    using platform::audio::MediaPlayer;
    if (!channel_ || channel_->FileName() != file_ || shownItem != shownItem_) {
      pausedSince_.reset();
      return std::nullopt;
    }
    const int mode = channel_->Mode();
    const bool playing = mode == MediaPlayer::ModePlaying && !screenPaused;
    const bool paused = mode == MediaPlayer::ModePaused && screenPaused;
    if (!paused) pausedSince_.reset();
    if (!playing && !paused) return std::nullopt;
    if (paused && !pausedSince_) pausedSince_ = nowMs;
    if (nowMs < settledAt_ || (paused && requeued)) return std::nullopt;
    const auto shown = secondsAfter(caption, QStringLiteral("Elapsed:"));
    if (!shown) return std::nullopt;
    const double position = channel_->Position() / 1000.0;
    const double heldFor = paused ? (nowMs - *pausedSince_) / 1000.0 : 0.0;
    const double expected = position + heldFor;
    if (std::abs(*shown - expected) <= toleranceSec_) return std::nullopt;
    return QStringLiteral("elapsed time shown %1 s, the item on air is at %2 s%3")
        .arg(*shown, 0, 'f', 1)
        .arg(position, 0, 'f', 2)
        .arg(paused ? QStringLiteral(" and paused for %1 s").arg(heldFor, 0, 'f', 2) : QString());
  }

 private:
  double toleranceSec_;
  qint64 settleMs_;
  const platform::audio::MediaPlayer* channel_ = nullptr;
  QString file_;
  QString shownItem_;
  qint64 settledAt_ = 0;
  std::optional<qint64> pausedSince_;
};

// An enabled Begin Next that is clicked starts an item or ends the run within a tick of the
// monitor, unless the screen then says why not (a pause event, the live break, the Begin Next
// pause). An entry that cannot start is passed a tick at a time: while the event the screen
// shows moves on, the tick counts from its last move. The checker lets `withinMs` pass after
// the click before its next step.
class BeginNextWatch {
 public:
  explicit BeginNextWatch(qint64 withinMs = 300) : withinMs_(withinMs) {}
  void clicked(qint64 nowMs, long starts, const QString& shownEvent = QString()) {
    pending_ = true;
    at_ = nowMs;
    starts_ = starts;
    shownEvent_ = shownEvent;
  }
  // Time still to pass before the next step may come.
  qint64 remainingMs(qint64 nowMs) const { return pending_ ? std::max<qint64>(0, at_ + withinMs_ - nowMs) : 0; }
  // `starts`: items started so far; `excused`: the run ended or the screen says why nothing started.
  // `shownEvent`: the event the screen shows as current.
  std::optional<QString> observe(qint64 nowMs, long starts, bool excused, const QString& shownEvent = QString()) {
    if (!pending_) return std::nullopt;
    if (starts > starts_ || excused) {
      pending_ = false;
      return std::nullopt;
    }
    if (shownEvent != shownEvent_) {
      shownEvent_ = shownEvent;
      at_ = nowMs;
    }
    if (nowMs - at_ < withinMs_) return std::nullopt;
    pending_ = false;
    return QStringLiteral("Begin Next was clicked %1 ms ago and nothing started, the run did not end and the screen "
                          "says no reason")
        .arg(nowMs - at_);
  }

 private:
  qint64 withinMs_;
  bool pending_ = false;
  qint64 at_ = 0;
  long starts_ = 0;
  QString shownEvent_;
};

// The day log of `day` as the players wrote it: the ids of the lines of `source` dated
// `day` (the weekday's file also holds earlier weeks), in order.
inline QStringList dayLogIds(const QDate& day, QChar source) {
  QStringList ids;
  QByteArray bytes;
  try {
    bytes = platform::fs::readAll(records::paths::dayLogPath(day));
  } catch (const platform::fs::FileError&) {
    return ids;
  }
  const QString date = day.toString(QStringLiteral("MM-dd-yyyy"));
  records::readPlayLog(bytes, [&](const records::PlayLogRecord& r) {
    if (r.PlaySource == QString(source) && r.PlayDate == date) ids << r.PlayFile;
  });
  return ids;
}

// The day logs as a player appends them, read as they grow: the ids of the lines of its
// source letter ("R", "P") of each date since the check began, in order.
class DayLogReader {
 public:
  explicit DayLogReader(QChar source) : source_(source) {}
  // Reads what was appended since the last call to the log of every date in `dates`.
  void readNew(const QList<QDate>& dates) {
    for (const QDate& d : dates) {
      // Found on disk once: the players append to it under the name it was found by.
      QString& path = hostPaths_[d];
      const bool found = !path.isEmpty();
      if (!found) path = bench::crash::host(records::paths::dayLogPath(d));
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) {
        if (!found) path.clear();
        continue;
      }
      qint64& at = offsets_[d];
      if (f.size() <= at) continue;
      f.seek(at);
      QByteArray bytes = f.readAll();
      const qsizetype end = bytes.lastIndexOf('\n');
      if (end < 0) continue;
      bytes.truncate(end + 1);
      at += bytes.size();
      const QString date = records::dateMmDdYyyy(d);
      records::readPlayLog(bytes, [&](const records::PlayLogRecord& r) {
        if (r.PlaySource == QString(source_) && r.PlayDate == date) ids << r.PlayFile;
      });
    }
  }
  QStringList ids;

 private:
  QChar source_;
  std::map<QDate, qint64> offsets_;
  std::map<QDate, QString> hostPaths_;
};

// Every started item has its one day-log line: `started` are the ids the checker saw start
// (those the log keeps, records::isPlayLogged), `logged` the log's ids since the run began.
inline std::optional<QString> dayLogProblem(const QStringList& started, const QStringList& logged) {
  if (started == logged) return std::nullopt;
  qsizetype same = 0;
  while (same < started.size() && same < logged.size() && started[same] == logged[same]) ++same;
  return QStringLiteral("day log differs from the items started at item %1: started [%2], logged [%3]")
      .arg(same + 1)
      .arg(started.mid(same, 4).join(u' '), logged.mid(same, 4).join(u' '));
}

// RESET.DTA names the run on air: while a run of `mode` ("RANDOM", "PICKLIST") plays, its
// flag is "1" and its mode `mode`; when none plays, it names no run of that player.
inline std::optional<QString> restartRecordProblem(bool runOnAir, const QString& mode) {
  records::RestartRecord r;
  try {
    records::readRestartRecord(r);
  } catch (const platform::fs::FileError&) {
  }
  const bool names = r.RunFlag == QLatin1String("1") && r.PlayerMode == mode;
  if (runOnAir && !names)
    return QStringLiteral("a %1 run is on air but RESET.DTA holds \"%2\", \"%3\"").arg(mode, r.RunFlag, r.PlayerMode);
  if (!runOnAir && names) return QStringLiteral("no %1 run is on air but RESET.DTA names one").arg(mode);
  return std::nullopt;
}

// RESET.DTA and a live break: while the screen shows a run of `mode` held in a live break,
// the record names that run with its hold line "LIVE" (a resume comes back into the break);
// while the run plays on, no hold line. `heldEvent`: the event the break holds, for a player
// whose record names events (0: none named).
inline std::optional<QString> liveHoldProblem(const records::RestartRecord& r, const QString& mode, bool liveOnScreen,
                                              int heldEvent = 0) {
  if (r.RunFlag != QLatin1String("1") || r.PlayerMode != mode) return std::nullopt;  // another record's check
  const bool held = r.RestartHold == QLatin1String("LIVE");
  if (liveOnScreen && !held)
    return QStringLiteral("the %1 run is held in a live break but RESET.DTA has no hold line (\"%2\", event \"%3\")")
        .arg(mode, r.RestartHold, r.RestartEvent);
  if (liveOnScreen && heldEvent > 0 && r.RestartEvent.toInt() != heldEvent)
    return QStringLiteral("the live break holds event %1 but RESET.DTA names event %2").arg(heldEvent).arg(r.RestartEvent);
  if (!liveOnScreen && held)
    return QStringLiteral("no live break is on screen but RESET.DTA holds the %1 run in one").arg(mode);
  return std::nullopt;
}

// The timed start and START: a start time armed on the ready screen and then overtaken by the
// operator's START is disarmed by it; the clock never starts again a run the operator started.
class TimedStartWatch {
 public:
  // The operator pressed START; `armed`: a start time was set then.
  void operatorStarted(bool armed) { overtaken_ = armed; }
  // The window closed or the program restarted: its timers went with it.
  void forget() { overtaken_ = false; }
  // `runScreen`: the screen shows the run; `timerArmed`: the start-time clock still runs.
  std::optional<QString> observe(bool runScreen, bool timerArmed) {
    if (!overtaken_ || !runScreen) return std::nullopt;
    if (!timerArmed) {
      overtaken_ = false;
      return std::nullopt;
    }
    overtaken_ = false;
    return QStringLiteral("START was pressed with a start time armed and the start time is still armed during the run");
  }

 private:
  bool overtaken_ = false;
};

// A resume of a run that a crash broke off in a live break comes back into the break: the
// screen shows it and nothing starts before the operator acts (Continue, Begin Next...).
class LiveResumeWatch {
 public:
  // After the restart: `wasLive` the run was held in a live break at the crash.
  std::optional<QString> resumed(bool wasLive, bool runScreen, bool liveOnScreen, long startsDuringResume) {
    held_ = false;
    if (!wasLive || !runScreen) return std::nullopt;
    if (!liveOnScreen) return QStringLiteral("the run crashed in a live break and the resumed run does not show it");
    if (startsDuringResume > 0)
      return QStringLiteral("the run crashed in a live break and its resume started an item over the presenter");
    held_ = true;
    return std::nullopt;
  }
  // The operator acted: the break may end.
  void operatorActed() { held_ = false; }
  // An item started.
  std::optional<QString> started(const QString& file) {
    if (!held_) return std::nullopt;
    held_ = false;
    return QStringLiteral("the resumed live break started %1 before anyone pressed Continue").arg(file);
  }

 private:
  bool held_ = false;
};


// Invariants left out of a run by name (ConsoleSequenceCheck --known-faults a,b): a fault
// known and being mended, so that the rest of the checks still run past it. "alone": an item
// that sounds alone under another; "requeue": Re-Queue sending back more than the current item.
inline QStringList& knownFaults() {
  static QStringList names;
  return names;
}
inline bool checked(const char* name) { return !knownFaults().contains(QLatin1String(name)); }

// What one channel of a player shows at a look: its mode, file, position and length.
struct ChannelLook {
  int mode = platform::audio::MediaPlayer::ModeNotOpen;
  QString file;
  qint64 position = 0;
  qint64 length = 0;
  bool playing() const { return mode == platform::audio::MediaPlayer::ModePlaying; }
  bool heard() const {
    return mode == platform::audio::MediaPlayer::ModePlaying || mode == platform::audio::MediaPlayer::ModePaused;
  }
};
inline ChannelLook lookAt(const platform::audio::MediaPlayer& channel) {
  return {channel.Mode(), channel.FileName(), channel.Position(), channel.Length()};
}

// One item where one is expected, on the two channels of a player, at every look:
// - an item that sounds alone (a spot, a time announcement, an item of a break) never plays
//   while the other channel plays: not under the tail of the item before, nor under the next;
// - after Continue from a Re-Queue only the current item plays, until the next start;
// - no item is heard twice: its position never goes back on its channel without a new start,
//   except the current item (the one started last) sent back to its start by Re-Queue.
class OneItemWatch {
 public:
  // An item started on `channel` (0: channel 1); `alone`: it must sound alone.
  void started(int channel, const QString& file, bool alone) {
    file_[channel] = file;
    alone_[channel] = alone;
    startedSince_[channel] = true;
    last_ = channel;
    requeueHeld_ = false;
    solo_ = false;
  }
  // The operator's Re-Queue, with the channels just before and just after the click: the
  // current item may go back to its start once. The item on air (the one started last, still
  // sounding at the click, unless the run had moved past it: a hand-back's item that could not
  // start, an event with nothing to play) goes back to its start and stays open, held until
  // Continue: Re-Queue never closes it.
  std::optional<QString> requeued(const ChannelLook& before1, const ChannelLook& before2, const ChannelLook& after1,
                                  const ChannelLook& after2, bool movedPast) {
    requeueHeld_ = true;
    rewindAllowed_ = true;
    const ChannelLook before[2] = {before1, before2}, after[2] = {after1, after2};
    const int k = last_;
    if (movedPast || file_[k].isEmpty() || !before[k].heard() || before[k].file != file_[k]) return std::nullopt;
    if (after[k].heard() && after[k].file == file_[k] && after[k].position < 300) return std::nullopt;
    return QStringLiteral("Re-Queue %1 the item on air on channel %2 (%3, at %4 of %5 ms) instead of sending it back to "
                          "its start")
        .arg(after[k].file != file_[k] || after[k].mode == platform::audio::MediaPlayer::ModeNotOpen
                 ? QStringLiteral("closed")
                 : after[k].heard() ? QStringLiteral("left at %1 ms").arg(after[k].position) : QStringLiteral("stopped"))
        .arg(k + 1)
        .arg(file_[k])
        .arg(before[k].position)
        .arg(before[k].length);
  }
  // The channel of the item started last (0: channel 1) and its file.
  int lastChannel() const { return last_; }
  const QString& lastFile() const { return file_[last_]; }
  // The operator's Continue (also Begin Next's): after a Re-Queue only the current item plays.
  void continued() {
    if (requeueHeld_) solo_ = true;
    requeueHeld_ = false;
  }
  // A new window object: what its channels played is gone with it.
  void forget() {
    for (int k = 0; k < 2; ++k) {
      file_[k].clear();
      alone_[k] = false;
      seen_[k] = ChannelLook{};
    }
    requeueHeld_ = solo_ = rewindAllowed_ = false;
  }
  bool alone(int channel, const ChannelLook& look) const { return alone_[channel] && look.file == file_[channel]; }

  std::optional<QString> observe(const ChannelLook& one, const ChannelLook& two) {
    const ChannelLook now[2] = {one, two};
    std::optional<QString> problem;
    for (int k = 0; k < 2 && !problem; ++k) {
      const ChannelLook& was = seen_[k];
      const bool back = !startedSince_[k] && !was.file.isEmpty() && now[k].file == was.file && was.heard() &&
                        now[k].heard() && now[k].position + 300 < was.position;
      if (back && !(rewindAllowed_ && k == last_) && (checked("requeue") || !rewindAllowed_))
        problem = QStringLiteral("the item on channel %1 (%2) went back from %3 to %4 ms with no new start: heard twice%5")
                      .arg(k + 1)
                      .arg(now[k].file)
                      .arg(was.position)
                      .arg(now[k].position)
                      .arg(rewindAllowed_ ? QStringLiteral(" (Re-Queue sends back the current item only, on channel %1)")
                                                .arg(last_ + 1)
                                          : QString());
    }
    for (int k = 0; k < 2 && !problem; ++k)
      if (checked("alone") && now[k].playing() && alone(k, now[k]) && now[1 - k].playing())
        problem = QStringLiteral("%1 on channel %2 plays at %3 of %4 ms while channel %5 plays %6 at %7 of %8 ms")
                      .arg(now[k].file)
                      .arg(k + 1)
                      .arg(now[k].position)
                      .arg(now[k].length)
                      .arg(2 - k)
                      .arg(now[1 - k].file)
                      .arg(now[1 - k].position)
                      .arg(now[1 - k].length);
    if (!problem && checked("requeue") && solo_ && now[0].playing() && now[1].playing())
      problem = QStringLiteral("after Continue from a Re-Queue both channels play: %1 at %2 ms and %3 at %4 ms")
                    .arg(now[0].file)
                    .arg(now[0].position)
                    .arg(now[1].file)
                    .arg(now[1].position);
    for (int k = 0; k < 2; ++k) {
      seen_[k] = now[k];
      startedSince_[k] = false;
    }
    rewindAllowed_ = false;
    return problem;
  }

 private:
  QString file_[2];
  bool alone_[2] = {false, false};
  bool startedSince_[2] = {false, false};
  ChannelLook seen_[2];
  int last_ = 0;
  bool requeueHeld_ = false, solo_ = false, rewindAllowed_ = false;
};

// The operator's pause ("AUDIO PAUSED...  Click Continue") holds every channel: none plays on.
inline std::optional<QString> playsUnderPause(const QString& status, const ChannelLook& one, const ChannelLook& two) {
  if (!status.contains(QLatin1String("Click Continue"))) return std::nullopt;
  const ChannelLook now[2] = {one, two};
  for (int k = 0; k < 2; ++k)
    if (now[k].playing())
      return QStringLiteral("the status line says \"AUDIO PAUSED\" and channel %1 plays on (%2 at %3 ms)")
          .arg(k + 1)
          .arg(now[k].file)
          .arg(now[k].position);
  return std::nullopt;
}

// Begin Next's pause follows the 'Begin Next' Pause box as it stands at each click: with the
// box ticked the item the click started is paused at the monitor's next tick; with it clear the
// click pauses nothing. Judged only for a click that started an item at once, until the
// operator's next step.
class BeginNextPauseWatch {
 public:
  explicit BeginNextPauseWatch(qint64 withinMs = 300) : withinMs_(withinMs) {}
  void clicked(qint64 nowMs, bool boxTicked, bool startedAnItem) {
    pending_ = startedAnItem;
    at_ = nowMs;
    ticked_ = boxTicked;
  }
  // `operatorPause`: the status line shows the operator's pause; `excused`: the run ended, a
  // live break or a pause event holds it (the box asks nothing then).
  std::optional<QString> observe(qint64 nowMs, bool operatorPause, bool excused) {
    if (!pending_) return std::nullopt;
    if (excused || (ticked_ && operatorPause)) {
      pending_ = false;
      return std::nullopt;
    }
    if (!ticked_ && operatorPause) {
      pending_ = false;
      return QStringLiteral("Begin Next with the 'Begin Next' Pause box clear paused the item it started");
    }
    if (ticked_ && nowMs - at_ >= withinMs_) {
      pending_ = false;
      return QStringLiteral("Begin Next with the 'Begin Next' Pause box ticked started an item that was not paused "
                            "%1 ms later")
          .arg(nowMs - at_);
    }
    if (nowMs - at_ >= withinMs_) pending_ = false;
    return std::nullopt;
  }
  // The operator's next step: the watch is over.
  void operatorActed() { pending_ = false; }

 private:
  qint64 withinMs_;
  bool pending_ = false, ticked_ = false;
  qint64 at_ = 0;
};

// A live break is taken when the item on air has ended, never under its last seconds: at the
// look that first shows the break taken (Go Live armed at the look before, only time passing),
// the item that was on air at that look (started last, the run not moved past it) no longer
// plays. The presenter speaks over nothing.
class LiveTakenWatch {
 public:
  // At each look while time passes: `onAirChannel` the channel of the item on air (0: channel
  // 1, -1: none); `armed`: Go Live armed; `liveTaken`: the screen shows the break held.
  std::optional<QString> observe(const ChannelLook& one, const ChannelLook& two, int onAirChannel, bool armed,
                                 bool liveTaken) {
    const ChannelLook now[2] = {one, two};
    std::optional<QString> problem;
    if (armed_ && liveTaken && channel_ >= 0 && now[channel_].playing() && now[channel_].file == file_)
      problem = QStringLiteral("the live break was taken while the item on air still plays: %1 on channel %2 at %3 of "
                               "%4 ms")
                    .arg(file_)
                    .arg(channel_ + 1)
                    .arg(now[channel_].position)
                    .arg(now[channel_].length);
    armed_ = armed;
    channel_ = onAirChannel >= 0 && now[onAirChannel].playing() ? onAirChannel : -1;
    file_ = channel_ >= 0 ? now[channel_].file : QString();
    return problem;
  }
  // An operator's step, or a new window: the next look starts afresh.
  void forget() { armed_ = false; }

 private:
  bool armed_ = false;
  int channel_ = -1;
  QString file_;
};

// The time announcement of the minute `t`: C:\ZDTIME\T<hhmm>.WAV on the 12-hour clock (12:30
// AM is T1230), named here on its own so that a wrong name in the players shows.
inline QString announcementOf(const QTime& t) {
  const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  return QStringLiteral("C:\\ZDTIME\\T%1%2.WAV").arg(h, 2, 10, QChar(u'0')).arg(t.minute(), 2, 10, QChar(u'0'));
}
inline bool isAnnouncement(const QString& file) {
  return file.startsWith(QLatin1String("C:\\ZDTIME\\"), Qt::CaseInsensitive);
}
// A time announcement that started at `now` is the one of its minute.
inline std::optional<QString> announcementStartProblem(const QString& file, const QTime& now) {
  if (!isAnnouncement(file) || file.compare(announcementOf(now), Qt::CaseInsensitive) == 0) return std::nullopt;
  return QStringLiteral("the time announcement started at %1 is %2, not %3")
      .arg(now.toString(QStringLiteral("hh:mm:ss")), file, announcementOf(now));
}
// A time entry passed over at `now` (`lookedUp`: the file the player named, when it says):
// a fault when the announcement of the minute exists. A due announcement is heard.
inline std::optional<QString> announcementPassedOver(const QTime& now, const QString& what,
                                                     const QString& lookedUp = QString()) {
  const QString due = announcementOf(now);
  bool present = false;
  try {
    present = platform::fs::fileExists(due);
  } catch (const platform::fs::FileError&) {
  }
  if (!present) return std::nullopt;
  return QStringLiteral("%1 was passed over as missing at %2 and its announcement %3 exists%4")
      .arg(what, now.toString(QStringLiteral("hh:mm:ss")), due,
           lookedUp.isEmpty() ? QString() : QStringLiteral(" (looked up as %1)").arg(lookedUp));
}

// The item on air before a live break plays to its end: while Go Live is armed (and time only
// passes), an item that stops or closes stopped at its end. Looked at every slice; an operator's
// step starts the comparison afresh.
class LiveCutWatch {
 public:
  void operatorActed() { seen_ = false; }
  // The operator armed Go Live: what played before the click plays on after it.
  std::optional<QString> armedByOperator(const ChannelLook& before1, const ChannelLook& before2, const ChannelLook& one,
                                         const ChannelLook& two) {
    seen_ = true;
    armedThen_ = true;
    was_[0] = before1;
    was_[1] = before2;
    return observe(one, two, true, false);
  }
  // `armed`: "Cancel &Live" on Go Live; `guardFired`: the competing-overlap guard closed
  // channel 2 since the last look.
  std::optional<QString> observe(const ChannelLook& one, const ChannelLook& two, bool armed, bool guardFired) {
    const ChannelLook now[2] = {one, two};
    std::optional<QString> problem;
    if (seen_ && armedThen_)
      for (int k = 0; k < 2 && !problem; ++k) {
        const ChannelLook& was = was_[k];
        if (!was.playing() || was.length <= 0) continue;
        // Still on air, or held by a pause (the Begin Next pause): not cut.
        if (now[k].heard() && now[k].file == was.file) continue;
        if (k == 1 && guardFired) continue;
        const qint64 reached = now[k].file == was.file && now[k].mode != platform::audio::MediaPlayer::ModeNotOpen
                                   ? std::max(now[k].position, was.position)
                                   : was.position;
        if (reached < was.length - 300)
          problem = QStringLiteral("Go Live was armed and the item on channel %1 (%2) stopped at %3 of %4 ms: the item "
                                   "before a live break plays to its end")
                        .arg(k + 1)
                        .arg(was.file)
                        .arg(reached)
                        .arg(was.length);
      }
    seen_ = true;
    armedThen_ = armed;
    was_[0] = one;
    was_[1] = two;
    return problem;
  }

 private:
  bool seen_ = false, armedThen_ = false;
  ChannelLook was_[2];
};

}  // namespace consolecheck
