#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "AudioTestFixture.h"

using namespace audiotest;
using platform::audio::AudioEngine;
using platform::audio::AudioOutput;
using platform::audio::MediaPlayer;

namespace {

// A sound card the test controls: it opens or not, gets lost, and is pulled by hand.
struct Card {
  bool present = false;
  bool lost = false;
  bool open = false;
  int opens = 0;
  AudioOutput::Pull pull;
};

class FakeOutput : public AudioOutput {
 public:
  explicit FakeOutput(std::shared_ptr<Card> card) : card_(std::move(card)) {}
  bool open(int, int, Pull pull, QString* why) override {
    ++card_->opens;
    if (!card_->present) {
      *why = "no card";
      return false;
    }
    card_->pull = std::move(pull);
    card_->open = true;
    card_->lost = false;
    return true;
  }
  void close() override {
    card_->open = false;
    card_->pull = nullptr;
  }
  bool lost() override { return card_->lost; }

 private:
  std::shared_ptr<Card> card_;
};

void pullMs(Card& card, int ms) {
  std::vector<float> buf(1024 * 2);
  for (int left = ms * 44100 / 1000; left > 0; left -= 1024) card.pull(buf.data(), std::min(left, 1024));
}

}  // namespace

class EngineTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    QObject::connect(&engine(), &AudioEngine::outputFault, &context, [this] { ++faults; });
    QObject::connect(&engine(), &AudioEngine::outputRestored, &context, [this] { ++restored; });
  }
  std::shared_ptr<Card> installCard(bool present) {
    auto card = std::make_shared<Card>();
    card->present = present;
    engine().useOutput(std::make_unique<FakeOutput>(card));
    // The card is pulled by hand, faster than real time: let the readers keep up.
    engine().setWaitForReaders(true);
    return card;
  }
  void openAndPlay(MediaPlayer& p, const QString& path, double seconds) {
    p.setFileName(wav(path, 44100, 2, seconds, tone(440, 0.3, 44100)));
    p.setCommand("Open");
    ASSERT_EQ(p.Error(), 0) << "no sound card is no reason to refuse a file";
    p.setCommand("Play");
  }

  QObject context;
  int faults = 0;
  int restored = 0;
};

// Without a sound card the players keep time on a silent clock: an item reaches its
// end at the right time, the fault is reported once, and the card is used as soon as
// one appears.
TEST_F(EngineTest, NoDeviceKeepsTimeAndReopensWhenOneAppears) {
  auto card = installCard(false);
  MediaPlayer p;
  p.setNotify(true);
  int done = 0;
  QObject::connect(&p, &MediaPlayer::Done, [&] { ++done; });
  openAndPlay(p, "C:\\ZDWAVE\\A.WAV", 0.5);
  MediaPlayer second;
  openAndPlay(second, "C:\\ZDWAVE\\B.WAV", 2.0);
  deliverEvents();
  EXPECT_EQ(faults, 1) << "reported once, not per player";
  EXPECT_FALSE(engine().outputOpen());
  EXPECT_FALSE(engine().lastFault().isEmpty());

  clock.advance(200);
  EXPECT_NEAR(p.Position(), 200, AudioEngine::kTickMs);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  clock.advance(320);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped) << "ends on time without a card";
  EXPECT_EQ(p.Position(), p.Length());
  deliverEvents();
  EXPECT_EQ(done, 1);

  // Retries go on quietly while there is no card.
  clock.advance(3 * AudioEngine::kRetryMs);
  deliverEvents();
  EXPECT_EQ(faults, 1);
  EXPECT_GE(card->opens, 3);

  // A card appears: the next retry opens it and the card drives the voices.
  card->present = true;
  clock.advance(AudioEngine::kRetryMs);
  deliverEvents();
  EXPECT_TRUE(engine().outputOpen());
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(engine().lastFault().isEmpty());
  second.setCommand("Prev");
  second.setCommand("Play");
  clock.advance(500);
  EXPECT_EQ(second.Position(), 0) << "the silent clock has stopped";
  pullMs(*card, 300);
  EXPECT_NEAR(second.Position(), 300, 25);
}

TEST_F(EngineTest, DeviceLostWhilePlayingGoesOnSilently) {
  auto card = installCard(true);
  MediaPlayer p;
  openAndPlay(p, "C:\\ZDWAVE\\A.WAV", 2.0);
  ASSERT_TRUE(card->open);
  pullMs(*card, 400);
  EXPECT_NEAR(p.Position(), 400, 25);

  card->lost = true;
  card->present = false;
  clock.advance(300);  // the engine notices the loss
  deliverEvents();
  EXPECT_EQ(faults, 1);
  EXPECT_FALSE(engine().outputOpen());
  EXPECT_FALSE(card->open) << "the lost device is closed";

  const qint64 at = p.Position();
  clock.advance(500);
  EXPECT_NEAR(p.Position(), at + 500, AudioEngine::kTickMs);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModePlaying);
  clock.advance(2000);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  deliverEvents();
  EXPECT_EQ(faults, 1);
}

// The real thing: a short file through SDL's dummy output device, in real time.
TEST_F(EngineTest, PlaysToTheEndThroughTheSdlDevice) {
  engine().useOutput();
  MediaPlayer p;
  p.setNotify(true);
  int done = 0;
  QObject::connect(&p, &MediaPlayer::Done, [&] { ++done; });
  openAndPlay(p, "C:\\ZDWAVE\\SHORT.WAV", 0.3);
  ASSERT_TRUE(engine().outputOpen()) << engine().lastFault().toStdString();

  QElapsedTimer elapsed;
  elapsed.start();
  while (done == 0 && elapsed.elapsed() < 5000) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(p.Mode(), MediaPlayer::ModeStopped);
  EXPECT_EQ(p.Position(), p.Length());
  EXPECT_GE(elapsed.elapsed(), 250) << "played in real time";
}
