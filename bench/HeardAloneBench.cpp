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

struct Item {
  const char* id;
  double hz;
};
const Item kItems[] = {{"M1", 300}, {"M2", 450}, {"LL1", 600}, {"S1", 900}};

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

void runFor(int ms, const std::function<void()>& every5ms) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, every5ms);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  poll.start(5);
  loop.exec();
}

// Which items sound in each 20 ms slice of the recording: the Goertzel power of each tone.
std::vector<std::map<std::string, bool>> slicesHeard(const std::string& path) {
  std::vector<std::map<std::string, bool>> out;
  std::ifstream in(path, std::ios::binary);
  std::vector<float> frames(2 * kSliceFrames);
  while (in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)))) {
    std::map<std::string, bool> heard;
    for (const Item& item : kItems) {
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

}  // namespace

int main(int argc, char** argv) {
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
    const std::string id = item.id;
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
    const auto slices = slicesHeard(qgetenv("SDL_DISKAUDIOFILE").toStdString());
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
