// A spot heard alone, in a real window: the pick-list player plays song, song, a 4 s legal ID,
// a spot, with Repeat on and an overlap set (5 s by default), in real time. The second song
// starts overlapped on channel 2, the legal ID is handed back within its end and ends first,
// and the spot must wait for that song: never under another item, each start logged once,
// and the wait before it no longer than what was left of the song.
//
// Each item is a tone of its own (M1 300 Hz, M2 450 Hz, LL1 600 Hz, S1 900 Hz). What the window
// shows is polled every 5 ms; with SDL's disk driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE)
// the recording is read back after the run and each tone found in 20 ms slices, so that what
// was heard is measured too. Prints, for each pass: when the legal ID and the song before the
// spot ended and the spot began, the spot's wait against the song's tail, and any slice in
// which the spot sounded with another item.
//
//   xvfb-run -a env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw
//       build-bench/bench/HeardAloneBench [--overlap S] [--passes N] [--song S] [--brief]
//   (overlap 5 s, 3 passes, songs of 12 s by default; --brief: one pass of songs of 10 s, and a
//   goal missed is printed but does not fail the run)
//
// Goal: no spot under another item; each spot logged once; the spot's start no later than one
// monitor tick (190 ms) and the device's buffers after the end of the song before it.
//
// --player random: the random player instead, break type 1 with two songs between breaks and
// two spots a break, so that the song before each break starts as an overlap on channel 2. Twenty
// songs (M1..M20, 300..2200 Hz), three spots (S1..S3, 2300..2500 Hz) and four liners (2600..2900
// Hz, never played here). Prints, for each break: when the song before it ended and the spot
// began, the wait from the hand-back point (the overlap and 1 s before the song's end) against
// the song's tail there, and the slices in which the spot sounded with another item; then the day
// log's count of each spot against the starts seen.
//   ... HeardAloneBench --player random [--overlap S] [--breaks N] [--song S] [--spot S] [--brief]
//   (overlap 5 s, 3 breaks, songs of 20 s and spots of 3 s by default; --brief: one break, songs
//   of 12.5 s and spots of 1 s, which leaves the competing-overlap guard's 10 s at overlap 2 only)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchAudio.h"
#include "CrashCheck.h"
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Dialogs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

using platform::audio::MediaPlayer;

namespace {

constexpr int kRate = 44100;
constexpr int kSliceFrames = kRate / 50;  // 20 ms: each tone a whole number of cycles
constexpr int kLateGoalMs = 190 + 100;  // one monitor tick and the device's buffers
constexpr int kRandomLateGoalMs = 210 + 100;  // the random player's tick and the buffers

struct Item {
  std::string id;
  double hz;
};
const std::vector<Item> kItems = {{"M1", 300}, {"M2", 450}, {"LL1", 600}, {"S1", 900}};

class AnswerFirst : public platform::Dialogs {
 protected:
  int showMsgBox(const QString& text, int style, const QString& title) override {
    std::fprintf(stderr, "box: %s / %s\n", qPrintable(title), qPrintable(text));
    return answersOf(style).first();
  }
  QString showInputBox(const QString&, const QString&, const QString&) override { return {}; }
};

void writeHost(const QString& win, const std::string& text) {
  std::ofstream out(bench::crash::host(win).toStdString(), std::ios::binary | std::ios::trunc);
  out << text;
}

std::string quoted(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += "\"" + v + "\"\r\n";
  return s;
}

// Polls every 5 ms for `ms`, or until `done` says the run has seen what it came for.
void runFor(int ms, const std::function<void()>& every5ms, const std::function<bool()>& done = {}) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    every5ms();
    if (done && done()) loop.quit();
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  poll.start(5);
  loop.exec();
}

// Which items sound in each 20 ms slice of the recording: the Goertzel power of each tone.
std::vector<std::map<std::string, bool>> slicesHeard(const std::string& path, const std::vector<Item>& items) {
  std::vector<std::map<std::string, bool>> out;
  std::ifstream in(path, std::ios::binary);
  std::vector<float> frames(2 * kSliceFrames);
  while (in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)))) {
    std::map<std::string, bool> heard;
    for (const Item& item : items) {
      const double w = 2 * M_PI * item.hz / kRate;
      double s1 = 0, s2 = 0;
      for (int i = 0; i < kSliceFrames; ++i) {
        const double s0 = frames[2 * i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      const double amplitude = 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2)) / kSliceFrames;
      // The tones are written at 0.1: a quarter of that is a slice the item sounds in.
      heard[item.id] = amplitude > 0.025;
    }
    out.push_back(heard);
  }
  return out;
}

int randomRun(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--player" && QByteArray(argv[i + 1]) == "random") return randomRun(argc, argv);
  double overlap = 5, song = 12;
  int passes = 3;
  bool brief = false;
  for (int i = 1; i < argc; ++i) brief = brief || QByteArray(argv[i]) == "--brief";
  if (brief) {
    passes = 1;
    song = 10;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--overlap") overlap = QByteArray(argv[i + 1]).toDouble();
    if (QByteArray(argv[i]) == "--passes") passes = std::max(1, QByteArray(argv[i + 1]).toInt());
    if (QByteArray(argv[i]) == "--song") song = std::max(6.0, QByteArray(argv[i + 1]).toDouble());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  const bool recorded = qgetenv("SDL_AUDIODRIVER") == "disk" && !qEnvironmentVariableIsEmpty("SDL_DISKAUDIOFILE");
  QTemporaryDir home;
  QApplication app(argc, argv);
  bench::crash::layOutDataRoot(home.path());
  AnswerFirst boxes;
  platform::setDialogs(&boxes);

  const std::map<std::string, double> lengths = {{"M1", song}, {"M2", song}, {"LL1", 4}, {"S1", 2}};
  for (const Item& item : kItems) {
    const double seconds = lengths.at(item.id);
    const std::string& id = item.id;
    const std::string len = QString::number(seconds, 'f', 1).toStdString();
    if (id[0] == 'M') writeHost("C:\\ZDDATA\\" + QString::fromStdString(id) + ".DAT",
                                quoted({len, id, "C", "Artist", "Title " + id, "A", "06-15-01", "1999"}));
    else if (id[0] == 'S') writeHost("C:\\ZDDATA\\S1.DAT",
                                     quoted({len, id, "C", "Account", "Sale", "06-15-01", "12-31-39", "A", "J", "2"}));
    else writeHost("C:\\ZDDATA\\LL1.DAT", quoted({len, id, "C", "Station ID", "J", "1", "06-15-01", ""}));
    const double hz = item.hz;
    bench::writeStereoWav(bench::crash::host("C:\\ZDWAVE").toStdString() + "/" + id + ".WAV", kRate, seconds,
                          [hz](double t, float& l, float& r) { l = r = static_cast<float>(0.1 * std::sin(2 * M_PI * hz * t)); });
  }
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(overlap));
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "0");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  writeHost("C:\\ZEDRA\\PICKREPEAT.DTA", "1\r\n");
  records::writeTemplate("ALONE.TPP", {{"M1", ""}, {"M2", ""}, {"LL1", ""}, {"S1", ""}});
  records::writePickModeBare(0);
  records::writeStorePik("ALONE.TPP");

  auto& player = forms::get<PickListForm1>();
  platform::ui::runHandler([&] { player.show(); });
  QCoreApplication::processEvents();
  if (!player.isLoaded() || player.EventCount != 4) {
    std::printf("the pick-list player did not load the lineup\n");
    return 1;
  }
  QElapsedTimer wall;
  wall.start();
  platform::ui::runHandler([&] { player.Start.click(); });

  // What the window shows: the item on each channel, polled.
  struct Span {
    std::string id;
    qint64 from, to;
  };
  std::vector<Span> spans;
  std::string on[2];
  size_t open[2] = {0, 0};  // each channel's span in `spans`
  const auto idOf = [](const MediaPlayer& mm) {
    const QString f = mm.FileName();
    return f.mid(f.lastIndexOf('\\') + 1).section('.', 0, 0).toStdString();
  };
  long underSteps = 0;
  const auto poll = [&] {
    if (!player.isLoaded()) return;
    MediaPlayer* chs[] = {&player.MMControl1, &player.MMControl2};
    std::string now[2];
    for (int k = 0; k < 2; ++k) now[k] = chs[k]->Mode() == MediaPlayer::ModePlaying ? idOf(*chs[k]) : std::string();
    if ((now[0] == "S1" && !now[1].empty()) || (now[1] == "S1" && !now[0].empty())) ++underSteps;
    for (int k = 0; k < 2; ++k) {
      if (now[k] == on[k]) continue;
      if (!on[k].empty()) spans[open[k]].to = wall.elapsed();
      if (!now[k].empty()) {
        open[k] = spans.size();
        spans.push_back({now[k], wall.elapsed(), -1});
      }
      on[k] = now[k];
    }
  };
  // One pass: M1, M2 overlapped by `overlap`, then the spot after M2.
  const double passSeconds = 2 * song - overlap + 2;
  runFor(static_cast<int>((passes * passSeconds + 3) * 1000), poll);
  const QString log = bench::crash::host(records::paths::dayLogPath(QDate::currentDate()));
  platform::ui::runHandler([&] { player.EndRunCommand.click(); });

  int logged = 0;
  {
    std::ifstream in(log.toStdString());
    for (std::string line; std::getline(in, line);)
      if (line.find("\"S1\"") != std::string::npos) ++logged;
  }
  int spotStarts = 0;
  for (const Span& s : spans) spotStarts += s.id == "S1";
  std::printf("overlap %.0f s, songs of %.0f s, %d passes: the window showed the spot %d times, the day log has it %d "
              "times; %ld polls saw it with another item\n",
              overlap, song, passes, spotStarts, logged, underSteps);
  bool met = underSteps == 0 && spotStarts == logged && spotStarts >= passes;

  // Shown: each spot against the end of the legal ID and the song before it.
  for (size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].id != "S1") continue;
    qint64 legalEnd = -1, songEnd = -1;
    for (size_t j = 0; j < i; ++j) {
      if (spans[j].id == "LL1") legalEnd = spans[j].to;
      if (spans[j].id == "M2") songEnd = spans[j].to;
    }
    if (legalEnd < 0 || songEnd < 0) continue;
    // The spot follows the later of the two.
    const qint64 wait = spans[i].from - legalEnd, tail = songEnd - legalEnd;
    std::printf("  shown: legal ID ended, song %lld ms later, spot %lld ms after the legal ID (%+lld ms after the "
                "song)\n",
                static_cast<long long>(tail), static_cast<long long>(wait), static_cast<long long>(wait - tail));
    met = met && wait >= tail && wait - std::max<qint64>(tail, 0) <= kLateGoalMs;
  }

  if (recorded) {
    const auto slices = slicesHeard(qgetenv("SDL_DISKAUDIOFILE").toStdString(), kItems);
    long together = 0;
    std::map<std::string, long> lastHeard;
    bool spotOn = false;
    int heardSpots = 0;
    for (size_t s = 0; s < slices.size(); ++s) {
      const auto& h = slices[s];
      const bool others = h.at("M1") || h.at("M2") || h.at("LL1");
      if (h.at("S1") && others) ++together;
      if (h.at("S1") && !spotOn) {
        ++heardSpots;
        const long legal = lastHeard.count("LL1") ? lastHeard["LL1"] : -1;
        const long songLast = lastHeard.count("M2") ? lastHeard["M2"] : -1;
        if (legal >= 0 && songLast >= 0)
          std::printf("  heard: legal ID ended, song %ld ms later, spot %ld ms after the legal ID (%+ld ms after the "
                      "song)\n",
                      (songLast - legal) * 20, (static_cast<long>(s) - 1 - legal) * 20,
                      (static_cast<long>(s) - 1 - songLast) * 20);
        const long after = std::max(songLast, legal);
        if (after >= 0) met = met && (static_cast<long>(s) - 1 - after) * 20 <= kLateGoalMs;
      }
      spotOn = h.at("S1");
      for (const auto& [id, yes] : h)
        if (yes) lastHeard[id] = static_cast<long>(s);
    }
    std::printf("heard: %d spots, %ld slices of 20 ms with the spot and another item\n", heardSpots, together);
    met = met && together == 0 && heardSpots == logged;
  }
  std::printf(met ? "every goal met\n" : "a goal was missed\n");
  std::fflush(stdout);
  platform::setDialogs(nullptr);
  // A brief run (CI, under the sanitizers) only shows that it runs to its end.
  return met || brief ? 0 : 1;
}

namespace {

// The random player: songs, then a break of two spots, every two songs. The song before each
// break starts as an overlap on channel 2; the break must wait for it to end.
int randomRun(int argc, char** argv) {
  double overlap = 5, song = 20, spotLength = 3;
  int breaks = 3;
  bool brief = false;
  for (int i = 1; i < argc; ++i) brief = brief || QByteArray(argv[i]) == "--brief";
  if (brief) {
    breaks = 1;
    song = 12.5;
    spotLength = 1;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--overlap") overlap = QByteArray(argv[i + 1]).toDouble();
    if (QByteArray(argv[i]) == "--breaks") breaks = std::max(1, QByteArray(argv[i + 1]).toInt());
    if (QByteArray(argv[i]) == "--song") song = std::max(6.0, QByteArray(argv[i + 1]).toDouble());
    if (QByteArray(argv[i]) == "--spot") spotLength = std::max(0.5, QByteArray(argv[i + 1]).toDouble());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  const bool recorded = qgetenv("SDL_AUDIODRIVER") == "disk" && !qEnvironmentVariableIsEmpty("SDL_DISKAUDIOFILE");
  QTemporaryDir home;
  QApplication app(argc, argv);
  bench::crash::layOutDataRoot(home.path());
  AnswerFirst boxes;
  platform::setDialogs(&boxes);

  // Each item its own tone, 100 Hz apart: whole cycles in a slice, each on the others' nulls.
  std::vector<Item> items;
  std::map<std::string, double> lengths;
  double hz = 300;
  for (int i = 1; i <= 20; ++i, hz += 100) items.push_back({QStringLiteral("M%1").arg(i).toStdString(), hz});
  for (const char* id : {"S1", "S2", "S3", "LA", "LB", "LL1", "LL2"}) items.push_back({id, (hz += 100) - 100});
  const auto isSong = [](const std::string& id) { return id[0] == 'M'; };
  const auto isSpot = [](const std::string& id) { return id[0] == 'S'; };
  for (const Item& item : items) {
    const std::string& id = item.id;
    const double seconds = isSong(id) ? song : isSpot(id) ? spotLength : 1;
    lengths[id] = seconds;
    const std::string len = QString::number(seconds, 'f', 1).toStdString();
    const QString dat = "C:\\ZDDATA\\" + QString::fromStdString(id) + ".DAT";
    if (isSong(id)) writeHost(dat, quoted({len, id, "C", "Artist " + id, "Song " + id, "A", "06-15-01", "1999"}));
    else if (isSpot(id)) writeHost(dat, quoted({len, id, "C", "Account " + id, "Sale", "01-01-26", "12-31-39", id, "J", "30"}));
    else writeHost(dat, quoted({len, id, "C", id[1] == 'L' ? "Station ID" : "Liner", "J", "1", "06-15-01", ""}));
    const double f = item.hz;
    bench::writeStereoWav(bench::crash::host("C:\\ZDWAVE").toStdString() + "/" + id + ".WAV", kRate, seconds,
                          [f](double t, float& l, float& r) { l = r = static_cast<float>(0.1 * std::sin(2 * M_PI * f * t)); });
  }
  writeHost(records::paths::RotatWinDta(), "\"S1\",\"Sale\"\r\n\"S2\",\"Sale\"\r\n\"S3\",\"Sale\"\r\n\"\",\"\"\r\n");
  // Two songs between breaks, two spots a break, no liners, break type 1.
  writeHost(records::paths::RandDataDta(), "0\r\n100\r\n2\r\n2\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n");
  records::writeSwitch(records::PlayerSwitch::OverlapSeconds, QString::number(overlap));
  records::writeSwitch(records::PlayerSwitch::SpotDateCheck, "0");
  records::writeSwitch(records::PlayerSwitch::BeginNextPause, "0");
  records::writeClearedRestartRecord();

  auto& player = forms::get<RandomForm1>();
  platform::ui::runHandler([&] { player.show(); });
  QCoreApplication::processEvents();
  if (!player.isLoaded()) {
    std::printf("the random player did not open\n");
    return 1;
  }
  QElapsedTimer wall;
  wall.start();
  platform::ui::runHandler([&] { player.Start.click(); });

  struct Span {
    std::string id;
    int channel;
    qint64 from, to;
  };
  std::vector<Span> spans;
  std::string on[2];
  size_t open[2] = {0, 0};
  const auto idOf = [](const MediaPlayer& mm) {
    const QString f = mm.FileName();
    return f.mid(f.lastIndexOf('\\') + 1).section('.', 0, 0).toStdString();
  };
  long underPolls = 0;
  const auto poll = [&] {
    if (!player.isLoaded()) return;
    MediaPlayer* chs[] = {&player.MMControl1, &player.MMControl2};
    std::string now[2];
    for (int k = 0; k < 2; ++k) now[k] = chs[k]->Mode() == MediaPlayer::ModePlaying ? idOf(*chs[k]) : std::string();
    if (!now[0].empty() && !now[1].empty() && (isSpot(now[0]) || isSpot(now[1]))) ++underPolls;
    for (int k = 0; k < 2; ++k) {
      if (now[k] == on[k]) continue;
      if (!on[k].empty()) spans[open[k]].to = wall.elapsed();
      if (!now[k].empty()) {
        open[k] = spans.size();
        spans.push_back({now[k], k + 1, wall.elapsed(), -1});
      }
      on[k] = now[k];
    }
  };
  // A cycle: two songs overlapped once, two spots; a second of ticks to spare.
  const double cycle = 2 * song - overlap + 2 * spotLength + 1;
  // Done when a song has started after the last break due.
  const auto breaksDone = [&] {
    int seen = 0;
    for (size_t i = 0; i < spans.size(); ++i) seen += isSpot(spans[i].id) && (i == 0 || !isSpot(spans[i - 1].id));
    return seen >= breaks && isSong(spans.back().id);
  };
  runFor(static_cast<int>((breaks * cycle + 3) * 1000), poll, breaksDone);
  for (int k = 0; k < 2; ++k)
    if (!on[k].empty()) spans[open[k]].to = wall.elapsed();
  const QString log = bench::crash::host(records::paths::dayLogPath(QDate::currentDate()));
  platform::ui::runHandler([&] { player.EndRunCommand.click(); });

  std::map<std::string, int> logged, started;
  {
    std::ifstream in(log.toStdString());
    for (std::string line; std::getline(in, line);)
      for (const char* id : {"S1", "S2", "S3"})
        if (line.find(std::string("\"") + id + "\"") != std::string::npos) ++logged[id];
  }
  for (const Span& s : spans)
    if (isSpot(s.id)) ++started[s.id];
  std::printf("random, overlap %.0f s, songs of %.1f s, spots of %.0f s, %d breaks due: %ld polls saw a spot with "
              "another item\n",
              overlap, song, spotLength, breaks, underPolls);
  bool met = underPolls == 0;
  for (const char* id : {"S1", "S2", "S3"}) {
    std::printf("  %s: shown %d times, the day log has it %d times\n", id, started[id], logged[id]);
    met = met && started[id] == logged[id];
  }
  // The hand-back point: the overlap and a second before the song's end.
  const qint64 tail = static_cast<qint64>((overlap + 1) * 1000);

  // Shown: each break's first spot against the song before it.
  int shownBreaks = 0, afterOverlap = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (!isSpot(spans[i].id) || (i > 0 && isSpot(spans[i - 1].id))) continue;
    const Span* before = nullptr;
    for (size_t j = 0; j < i; ++j)
      if (isSong(spans[j].id) && (!before || spans[j].to > before->to)) before = &spans[j];
    if (!before) continue;
    ++shownBreaks;
    afterOverlap += before->channel == 2;
    const qint64 wait = spans[i].from - (before->to - tail);
    std::printf("  shown break %d: %s (channel %d) ended at %.2f s, %s began at %.2f s (%+lld ms); wait from the "
                "hand-back point %lld ms against a tail of %lld ms\n",
                shownBreaks, before->id.c_str(), before->channel, before->to / 1000.0, spans[i].id.c_str(),
                spans[i].from / 1000.0, static_cast<long long>(spans[i].from - before->to),
                static_cast<long long>(wait), static_cast<long long>(tail));
    met = met && wait >= tail && wait - tail <= kRandomLateGoalMs;
  }
  std::printf("shown: %d breaks, %d after a song on channel 2\n", shownBreaks, afterOverlap);
  met = met && shownBreaks >= breaks && afterOverlap == shownBreaks;

  if (recorded) {
    const auto slices = slicesHeard(qgetenv("SDL_DISKAUDIOFILE").toStdString(), items);
    std::map<std::string, long> lastHeard;  // slice
    std::string lastSong;
    bool songSince = false;  // a song heard since the last spot
    int heardBreaks = 0;
    long together = 0, breakTogether = 0, breakStart = -1;
    const auto closeBreak = [&] {
      if (heardBreaks > 0) std::printf("    %ld slices of 20 ms with a spot and another item\n", breakTogether);
      breakTogether = 0;
    };
    std::map<std::string, int> heardStarts;
    std::map<std::string, bool> was;
    std::map<std::string, long> firstHeard;  // the slice of each song's last onset
    for (size_t s = 0; s < slices.size(); ++s) {
      const auto& h = slices[s];
      bool spot = false, other = false;
      std::string spotId;
      for (const auto& [id, yes] : h) {
        if (!yes) continue;
        if (isSpot(id)) {
          spot = true;
          spotId = id;
        } else other = true;
        if (!was[id] && isSpot(id)) ++heardStarts[id];
        if (!was[id]) firstHeard[id] = static_cast<long>(s);
      }
      if (spot && songSince && !lastSong.empty()) {
        closeBreak();
        ++heardBreaks;
        breakStart = static_cast<long>(s);
        const long songEnd = lastHeard[lastSong];  // last slice the song sounded in
        const long wait = (breakStart - (songEnd + 1)) * 20 + tail;
        std::printf("  heard break %d: %s ended at %.2f s, %s began at %.2f s (%+ld ms); wait from the hand-back "
                    "point %ld ms against a tail of %lld ms\n",
                    heardBreaks, lastSong.c_str(), (songEnd + 1) * 0.02, spotId.c_str(), breakStart * 0.02,
                    (breakStart - songEnd - 1) * 20, wait, static_cast<long long>(tail));
        met = met && wait - tail <= kRandomLateGoalMs;
        songSince = false;
      }
      if (spot && other) {
        ++together;
        ++breakTogether;
      }
      for (const auto& [id, yes] : h) {
        was[id] = yes;
        if (!yes) continue;
        lastHeard[id] = static_cast<long>(s);
        if (isSong(id) && !spot) {
          // The song heard last: of two overlapped, the one that started later.
          if (lastSong.empty() || lastHeard[lastSong] < static_cast<long>(s) || firstHeard[id] > firstHeard[lastSong])
            lastSong = id;
          songSince = true;
        }
      }
    }
    closeBreak();
    std::printf("heard: %d breaks, %ld slices of 20 ms with a spot and another item; spot starts heard:", heardBreaks,
                together);
    for (const char* id : {"S1", "S2", "S3"}) {
      std::printf(" %s %d", id, heardStarts[id]);
      met = met && heardStarts[id] == logged[id];
    }
    std::printf("\n");
    met = met && together == 0 && heardBreaks >= breaks;
  }
  std::printf(met ? "every goal met\n" : "a goal was missed\n");
  std::fflush(stdout);
  platform::setDialogs(nullptr);
  return met || brief ? 0 : 1;
}

}  // namespace
