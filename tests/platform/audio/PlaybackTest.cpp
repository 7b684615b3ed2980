// The engine's playback path: rate conversion with exact frame counts, voices kept
// apart (a bad file, a stalled disk), MP3s whose format changes mid-file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "AudioTestFixture.h"
#include "platform/audio/Decoder.h"

using namespace audiotest;
using platform::audio::AudioEngine;
using platform::audio::Decoder;
using platform::audio::MediaPlayer;
using platform::audio::Voice;

namespace {

// A mono click track made on the fly: one full-scale sample every `every` frames.
// Reads come in uneven sizes, as a real decoder's do.
class ClickDecoder : public Decoder {
 public:
  ClickDecoder(int rate, qint64 frames, qint64 every) : every_(every) {
    rate_ = rate;
    channels_ = 1;
    frames_ = frames;
  }
  long read(float* out, long frames) override {
    static const long kSizes[] = {1, 4096, 333, 10000, 77};
    const long n = std::min<qint64>({frames, frames_ - at_, kSizes[reads_++ % 5]});
    for (long i = 0; i < n; ++i) out[i] = (at_ + i) % every_ == 0 ? 1.0f : 0.0f;
    at_ += n;
    return n;
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  const char* kind() const override { return "clicks"; }

 private:
  qint64 every_;
  qint64 at_ = 0;
  long reads_ = 0;
};

// A decoder whose reads stall while the test keeps its gate shut (once `passes` reads have
// gone through): a disk that hangs.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int passes = 0;
  int stalled = 0;
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  // Whether a read waits at the gate.
  bool holds() {
    std::lock_guard lock(m);
    return stalled > 0;
  }
};

// Opens the gate when it goes out of scope, whatever the test's outcome: a reader held for
// ever would keep its voice, and a failed test must never hang the tests after it.
struct GateOpener {
  std::shared_ptr<Gate> gate;
  ~GateOpener() { gate->release(); }
};

class StallingDecoder : public Decoder {
 public:
  StallingDecoder(std::unique_ptr<Decoder> inner, std::shared_ptr<Gate> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {
    rate_ = inner_->rate();
    channels_ = inner_->channels();
    frames_ = inner_->frames();
  }
  long read(float* out, long frames) override {
    std::unique_lock lock(gate_->m);
    if (!gate_->open && gate_->passes > 0) {
      --gate_->passes;
    } else {
      ++gate_->stalled;
      gate_->cv.wait(lock, [this] { return gate_->open; });
    }
    lock.unlock();
    return inner_->read(out, frames);
  }
  bool rewind() override { return inner_->rewind(); }
  const char* kind() const override { return "stalling"; }

 private:
  std::unique_ptr<Decoder> inner_;
  std::shared_ptr<Gate> gate_;
};

int upwardCrossings(const std::vector<float>& s, size_t fromFrame, size_t toFrame, int channel) {
  int n = 0;
  for (size_t i = fromFrame + 1; i < toFrame; ++i) {
    if (s[2 * (i - 1) + channel] < 0 && s[2 * i + channel] >= 0) ++n;
  }
  return n;
}

}  // namespace

class PlaybackTest : public AudioTest {
 protected:
  std::shared_ptr<Voice> openFile(const QString& winPath) {
    platform::audio::OpenFault fault{};
    QString why;
    auto v = engine().open(testsupport::hostPath(winPath).toStdString(), &fault, &why);
    EXPECT_TRUE(v) << why.toStdString();
    return v;
  }
};

// Ten minutes of clicks at each common rate: every click lands within 1 ms of its
// place, the file plays exactly its converted length and ends at its Length. One test per
// rate: the five took most of a time limit on a loaded machine.
class ClickTrackTest : public PlaybackTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClickTrackTest, ClickTracksKeepTimeAtEveryRate) {
  constexpr int kSeconds = 600;
  constexpr int kEvery = 10;  // seconds between clicks
  {
    const int rate = GetParam();
    const qint64 frames = qint64{kSeconds} * rate;
    auto v = engine().open(std::make_unique<ClickDecoder>(rate, frames, qint64{kEvery} * rate));
    ASSERT_TRUE(v);
    const qint64 expected = std::llround(static_cast<double>(frames) * AudioEngine::kRate / rate);
    EXPECT_EQ(v->totalFrames(), expected);
    EXPECT_EQ(v->lengthMs(), kSeconds * 1000);
    int ends = 0;
    v->onEnd = [&] { ++ends; };
    v->play();

    // Each click is looked for within 5 ms either side of its place.
    constexpr int kBlock = 16384;
    const qint64 window = qint64{kEvery} * AudioEngine::kRate;
    const qint64 reach = AudioEngine::kRate * 5 / 1000;
    std::vector<float> out(kBlock * 2);
    std::vector<qint64> clicks;  // frame of the loudest sample near each click
    float loudest = 0;
    qint64 loudestAt = 0;
    qint64 rendered = 0;
    while (v->state() == Voice::State::Playing && rendered < expected + window) {
      engine().render(out.data(), kBlock);
      for (qint64 k = (rendered + reach) / window; k * window - reach < rendered + kBlock; ++k) {
        const qint64 from = std::max(rendered, k * window - reach);
        const qint64 to = std::min(rendered + kBlock, k * window + reach + 1);
        for (qint64 at = from; at < to; ++at) {
          const float s = std::fabs(out[2 * (at - rendered)]);
          if (s > loudest) {
            loudest = s;
            loudestAt = at;
          }
        }
        if (to == k * window + reach + 1) {
          if (loudest > 0.3f) clicks.push_back(loudestAt);
          loudest = 0;
        }
      }
      rendered += kBlock;
    }
    EXPECT_EQ(v->state(), Voice::State::Ended);
    EXPECT_EQ(v->framesPlayed(), expected) << "the exact converted count";
    EXPECT_EQ(v->positionMs(), v->lengthMs());
    deliverEvents();
    EXPECT_EQ(ends, 1);

    ASSERT_EQ(clicks.size(), static_cast<size_t>(kSeconds / kEvery));
    qint64 worst = 0;
    // Every click comes out the limiter's look-ahead after its place: the same for all.
    for (size_t k = 0; k < clicks.size(); ++k) worst = std::max(worst, std::abs(clicks[k] - qint64(k) * window - kDelay));
    EXPECT_LE(worst * 1000.0 / AudioEngine::kRate, 1.0) << "worst click displacement in ms";
    v->release();
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClickTrackTest, ::testing::Values(48000, 96000, 32000, 22050, 8000),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A float file holding NaN, infinities and huge values beside a clean song: the mix
// stays finite, and where the bad voice is silent the clean song is there unchanged.
TEST_F(PlaybackTest, BadSamplesNeverSpoilTheOtherVoice) {
  const float kBad[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 8.4e7f, 0.5f};
  const Signal bad = [&](long i, int ch) { return i < 22050 ? kBad[(i + ch) % 7] : 0.0f; };
  for (const int badRate : {44100, 48000}) {
    SCOPED_TRACE(badRate);
    MediaPlayer clean;
    MediaPlayer broken;
    clean.setFileName(wav("C:\\ZDWAVE\\CLEAN.WAV", 44100, 2, 2.0, constant(0.25f, -0.125f)));
    broken.setFileName(wav("C:\\ZDWAVE\\BAD.WAV", badRate, 2, 1.0, bad, true));
    clean.setCommand("Open");
    broken.setCommand("Open");
    ASSERT_EQ(broken.Error(), 0) << broken.ErrorMessage().toStdString();
    clean.setCommand("Play");
    broken.setCommand("Play");
    const auto mix = renderMs(1900);
    for (size_t i = 0; i < mix.size(); ++i) {
      ASSERT_TRUE(std::isfinite(mix[i])) << "sample " << i;
      ASSERT_LE(std::fabs(mix[i]), 1.0f);
    }
    // The bad voice's silent half, once the mix's limiter has let go of the loud first half.
    for (size_t f = 66150; f < 82000; ++f) {
      if (badRate == 44100) {
        ASSERT_EQ(mix[2 * f], 0.25f) << f;
        ASSERT_EQ(mix[2 * f + 1], -0.125f) << f;
      } else {
        ASSERT_NEAR(mix[2 * f], 0.25f, 1e-3) << f;
        ASSERT_NEAR(mix[2 * f + 1], -0.125f, 1e-3) << f;
      }
    }
    EXPECT_EQ(broken.Mode(), MediaPlayer::ModeStopped);
    EXPECT_EQ(clean.Mode(), MediaPlayer::ModePlaying);
  }
}

// A disk that hangs under one voice after its first read: the other plays on with no
// underrun, the hung one plays what it had, then silence, counting its underruns and not
// moving on, and plays on once its reads return.
TEST_F(PlaybackTest, StalledReaderSilencesOnlyItsOwnVoice) {
  engine().setWaitForReaders(false);  // the mixer runs as a device's would: it never waits
  auto clean = openFile(wav("C:\\ZDWAVE\\CLEAN.WAV", 44100, 2, 5.0, constant(0.25f, 0.0f)));
  wav("C:\\ZDWAVE\\SLOW.WAV", 44100, 2, 5.0, constant(0.0f, 0.5f));
  auto gate = std::make_shared<Gate>();
  gate->passes = 1;
  const GateOpener opener{gate};
  auto opened = platform::audio::openDecoder(testsupport::hostPath("C:\\ZDWAVE\\SLOW.WAV").toStdString());
  ASSERT_TRUE(opened.decoder);
  auto slow = engine().open(std::make_unique<StallingDecoder>(std::move(opened.decoder), gate));
  ASSERT_TRUE(clean && slow);
  ASSERT_TRUE(eventually([&] { return clean->buffered() >= AudioEngine::kBufferFrames * 3 / 4; }));
  ASSERT_TRUE(eventually([&] { return gate->holds(); }));
  const qint64 had = slow->buffered();  // its first read's frames
  ASSERT_GE(had, 2048);
  ASSERT_LT(had, AudioEngine::kRate / 4);
  const qint64 before = engine().underruns();
  clean->play();
  slow->play();

  const auto stalled = renderMs(1000);
  EXPECT_EQ(clean->underruns(), 0);
  EXPECT_GE(slow->underruns(), 30) << "one per block it could not fill";
  EXPECT_EQ(engine().underruns() - before, slow->underruns());
  EXPECT_NEAR(clean->positionMs(), 1000, 25);
  EXPECT_EQ(slow->framesPlayed(), had) << "a silent voice does not move on";
  // (The mix comes out after the limiter's look-ahead.)
  for (size_t f = kDelay; f < stalled.size() / 2; f += 97) {
    ASSERT_EQ(stalled[2 * f], 0.25f) << f;
    ASSERT_EQ(stalled[2 * f + 1], f < static_cast<size_t>(had + kDelay) ? 0.5f : 0.0f) << f;
  }

  gate->release();
  ASSERT_TRUE(eventually([&] { return slow->buffered() >= AudioEngine::kRate; }));
  ASSERT_TRUE(eventually([&] { return clean->buffered() >= AudioEngine::kRate; }));
  const qint64 counted = slow->underruns();
  const auto after = renderMs(500);
  EXPECT_EQ(slow->underruns(), counted);
  EXPECT_EQ(clean->underruns(), 0);
  EXPECT_NEAR(slow->positionMs(), had * 1000 / AudioEngine::kRate + 500, 25);
  EXPECT_EQ(after[after.size() - 2], 0.25f);
  EXPECT_EQ(after[after.size() - 1], 0.5f);
  slow->release();
  clean->release();
}

// An item played the moment it is opened, as the players do, while its reader is still at
// its first read: play() returns at once (a stalled disk never holds the window thread),
// and the item has not started while its reader is held: silence, no underrun counted,
// position 0. The first block after its first frames are there holds them from the file's
// first frame: the item is neither a block late nor missing its start.
TEST_F(PlaybackTest, AnItemIsHeardFromTheFirstBlockAfterPlay) {
  engine().setWaitForReaders(false);  // the mixer runs as a device's would: it never waits
  const Signal ramp = [](long i, int ch) { return ch == 0 ? 0.0f : static_cast<float>(i % 4000 + 1) / 8192; };
  const QString path = wav("C:\\ZDWAVE\\FIRST.WAV", 44100, 2, 2.0, ramp);
  const std::vector<float> file = readWav(testsupport::hostPath(path));
  auto gate = std::make_shared<Gate>();
  const GateOpener opener{gate};
  auto opened = platform::audio::openDecoder(testsupport::hostPath(path).toStdString());
  ASSERT_TRUE(opened.decoder);
  auto voice = engine().open(std::make_unique<StallingDecoder>(std::move(opened.decoder), gate));
  ASSERT_TRUE(voice);
  ASSERT_TRUE(eventually([&] { return gate->holds(); }));
  voice->play();
  EXPECT_EQ(voice->state(), Voice::State::Playing);
  EXPECT_TRUE(voice->startPending());

  const auto held = renderFrames(3 * 1024);
  EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(voice->underruns(), 0) << "an item not started yet is no underrun";
  EXPECT_EQ(voice->framesPlayed(), 0);
  EXPECT_EQ(voice->positionMs(), 0);
  EXPECT_TRUE(voice->startPending());

  gate->release();
  ASSERT_TRUE(eventually([&] { return voice->buffered() >= 2048; }));
  const auto first = renderFrames(2048);
  EXPECT_FALSE(voice->startPending());
  EXPECT_EQ(voice->underruns(), 0);
  EXPECT_EQ(voice->framesPlayed(), 2048);
  for (size_t f = 0; f < kDelay; ++f) ASSERT_EQ(first[2 * f + 1], 0.0f) << "the limiter's delay, frame " << f;
  for (size_t f = kDelay; f < first.size() / 2; ++f)
    ASSERT_EQ(first[2 * f + 1], file[2 * (f - kDelay) + 1]) << "frame " << f;
  voice->release();
}

// Two MP3s as encoders write them (each with its tag frame giving the encoder delay and
// padding), joined end to end: every part is trimmed as it would be on its own, so the
// length is the sum of the parts, the second part's sound starts where the first ends,
// and the play time is the length.
TEST_F(PlaybackTest, JoinedTaggedMp3sAreTheSumOfTheirParts) {
  const QString first = mp3("C:\\ZDWAVE\\T1.MP3", 44100, 2, 2.0, tone(440, 0.4, 44100));
  const QString second = mp3("C:\\ZDWAVE\\T2.MP3", 22050, 1, 1.0, tone(1000, 0.4, 22050));
  testsupport::writeHostFile("C:\\ZDWAVE\\JOINED.MP3",
                             testsupport::readHostFile(first) + testsupport::readHostFile(second));
  qint64 parts = 0;
  for (const QString& part : {first, second}) {
    MediaPlayer p;
    p.setFileName(part);
    p.setCommand("Open");
    parts += p.ExactLength();
  }
  EXPECT_NEAR(parts, 3000, 30);
  MediaPlayer p;
  p.setFileName("C:\\ZDWAVE\\JOINED.MP3");
  p.setCommand("Open");
  ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
  EXPECT_NEAR(p.ExactLength(), parts, 30);

  p.setCommand("Play");
  const auto played = renderMs(2900);
  // 440 Hz up to 2.0 s, then 1000 Hz at once: no tag frame or encoder delay between them.
  EXPECT_NEAR(upwardCrossings(played, 8820, 79380, 0), 704, 4);
  EXPECT_NEAR(upwardCrossings(played, 89082, 93492, 0), 100, 4) << "1000 Hz over [2.02 s, 2.12 s)";
  EXPECT_NEAR(upwardCrossings(played, 97020, 123480, 1), 600, 4);
  const double restMs = renderUntilStopped(p) * 1000.0 / 44100;
  EXPECT_NEAR(2900 + restMs, p.Length(), 30);
  EXPECT_EQ(p.Position(), p.Length());
}

// Two MP3s joined end to end (44.1 kHz stereo, then 22.05 kHz mono): the length is
// the sum of the parts and each part plays at its own rate. (The parts carry no
// encoder tag, so the encoder delay and padding are in the sound and play as they are.)
TEST_F(PlaybackTest, JoinedMp3sPlayEachPartAtItsRate) {
  Mp3Options untagged;
  untagged.xingTag = false;
  const QString first = mp3("C:\\ZDWAVE\\P1.MP3", 44100, 2, 2.0, tone(440, 0.4, 44100), untagged);
  const QString second = mp3("C:\\ZDWAVE\\P2.MP3", 22050, 1, 1.0, tone(1000, 0.4, 22050), untagged);
  testsupport::writeHostFile("C:\\ZDWAVE\\JOINED.MP3",
                             testsupport::readHostFile(first) + testsupport::readHostFile(second));
  qint64 parts = 0;
  for (const QString& part : {first, second}) {
    MediaPlayer p;
    p.setFileName(part);
    p.setCommand("Open");
    parts += p.ExactLength();
  }
  MediaPlayer p;
  p.setFileName("C:\\ZDWAVE\\JOINED.MP3");
  p.setCommand("Open");
  ASSERT_EQ(p.Error(), 0) << p.ErrorMessage().toStdString();
  EXPECT_NEAR(p.ExactLength(), parts, 30);
  EXPECT_NEAR(p.Length(), 3000, 120);

  p.setCommand("Play");
  const auto played = renderMs(2900);
  // 440 Hz over [0.2 s, 1.8 s), 1000 Hz over [2.2 s, 2.8 s).
  EXPECT_NEAR(upwardCrossings(played, 8820, 79380, 0), 704, 4);
  EXPECT_NEAR(upwardCrossings(played, 97020, 123480, 0), 600, 4);
  EXPECT_NEAR(upwardCrossings(played, 97020, 123480, 1), 600, 4) << "mono on both sides";
  const double restMs = renderUntilStopped(p) * 1000.0 / 44100;
  EXPECT_NEAR(2900 + restMs, p.Length(), 30);
  EXPECT_EQ(p.Position(), p.Length());

  // Back to the start: the first part's format again.
  p.setCommand("Prev");
  p.setCommand("Play");
  const auto again = renderMs(1000);
  EXPECT_NEAR(upwardCrossings(again, 8820, 35280, 0), 264, 3);
}

// Six voices at once, 16-bit and float, of lengths that end within a block (the first
// voice ends first) and longer than a voice's ring (each wraps at its own place): the mix
// is each file's own samples (as libsndfile reads them) added in the order the voices were
// opened, bit for bit, from the first frame after the limiter's delay: the first voice's
// frames taken as they are, silence added to where it has none. Not one frame slips at a
// ring's wrap or at a voice's end.
TEST_F(PlaybackTest, TheMixIsTheVoicesAddedInTurn) {
  platform::fs::MkDir("C:\\ZDWAVE");
  struct Source {
    double seconds;
    bool floats;
    double hz;
  };
  const Source sources[] = {{2.31, false, 220}, {2.73, true, 331}, {3.02, false, 447},
                            {2.5, true, 559},   {2.9, false, 613}, {2.61, true, 727}};
  std::vector<std::unique_ptr<MediaPlayer>> players;
  std::vector<std::vector<float>> files;
  for (size_t i = 0; i < std::size(sources); ++i) {
    const QString name = QStringLiteral("C:\\ZDWAVE\\V%1.WAV").arg(i);
    // Quiet enough that the sum stays under the limiter's threshold: it passes unchanged.
    wav(name, 44100, 2, sources[i].seconds, tone(sources[i].hz, 0.12, 44100), sources[i].floats);
    files.push_back(readWav(testsupport::hostPath(name)));
    ASSERT_GT(files.back().size() / 2, static_cast<size_t>(AudioEngine::kBufferFrames)) << "the ring wraps";
    players.push_back(std::make_unique<MediaPlayer>());
    players.back()->setFileName(name);
    players.back()->setCommand("Open");
    ASSERT_EQ(players.back()->Error(), 0);
  }
  for (auto& p : players) p->setCommand("Play");
  const qint64 frames = 3 * 44100 + kDelay + 700;
  const std::vector<float> mix = renderFrames(frames);
  ASSERT_EQ(mix.size(), static_cast<size_t>(frames) * 2);
  for (size_t s = 0; s < mix.size(); ++s) {
    float expected = 0.0f;
    if (s >= 2 * static_cast<size_t>(kDelay)) {
      const size_t at = s - 2 * static_cast<size_t>(kDelay);
      for (const std::vector<float>& file : files)
        if (at < file.size()) expected += file[at];
    }
    ASSERT_EQ(mix[s], expected) << "frame " << s / 2 << ", channel " << s % 2;
  }
}
