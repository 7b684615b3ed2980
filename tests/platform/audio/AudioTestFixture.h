#pragma once
// Ground for the audio tests: a fresh data root, the engine in manual rendering (no
// device: the test pulls the mix), and helpers that put generated files on drive C.
#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <thread>
#include <vector>

#include "AudioFiles.h"
#include "TestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"

namespace audiotest {

// Waits for another thread's progress (a reader filling its buffer), not for time
// to pass; gives up after 20 s.
template <class Pred>
bool eventually(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class AudioTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    platform::audio::AudioEngine::instance().useManualRendering();
  }
  void TearDown() override {
    // A test that failed half-way may have left voices playing (one whose reader is held):
    // off the mixer, so that they never hold up the next test's renders.
    platform::audio::AudioEngine::instance().releaseAll();
    // No measurement of this test's files lands in the next test's length cache.
    platform::audio::LengthMeasurement::hold(false);
    platform::audio::LengthMeasurement::settle();
    platform::audio::AudioEngine::instance().useManualRendering();
    ZedraTest::TearDown();
  }

  static platform::audio::AudioEngine& engine() { return platform::audio::AudioEngine::instance(); }
  // Frames by which the mix comes out after the frames that positions count: the limiter's look-ahead.
  static constexpr int kDelay = platform::audio::PeakLimiter::kLookAhead;

  // Writes a generated WAV at a Windows path and returns the path.
  QString wav(const QString& winPath, int rate, int channels, double seconds, const Signal& signal,
              bool floatSamples = false) {
    const long frames = static_cast<long>(seconds * rate + 0.5);
    writeWav(testsupport::hostPath(winPath), rate, channels, samples(frames, channels, signal), floatSamples);
    return winPath;
  }
  QString mp3(const QString& winPath, int rate, int channels, double seconds, const Signal& signal,
              const Mp3Options& options = {}, const QByteArray& prefix = {}) {
    const long frames = static_cast<long>(seconds * rate + 0.5);
    writeBytes(testsupport::hostPath(winPath), prefix + encodeMp3(rate, channels, samples(frames, channels, signal), options));
    return winPath;
  }

  // Renders `ms` of the mix in device-sized blocks; returns the interleaved samples.
  static std::vector<float> renderMs(qint64 ms) { return renderFrames(ms * 44100 / 1000); }
  static std::vector<float> renderFrames(qint64 frames) {
    std::vector<float> all;
    all.reserve(static_cast<size_t>(frames) * 2);
    while (frames > 0) {
      const int n = static_cast<int>(std::min<qint64>(frames, 1024));
      const auto block = engine().render(n);
      all.insert(all.end(), block.begin(), block.end());
      frames -= n;
    }
    return all;
  }
  // Renders until `player` no longer plays (bounded); returns the frames rendered.
  static qint64 renderUntilStopped(platform::audio::MediaPlayer& player, qint64 maxMs = 60000) {
    qint64 frames = 0;
    while (player.Mode() == platform::audio::MediaPlayer::ModePlaying && frames < maxMs * 44100 / 1000) {
      engine().render(1024);
      frames += 1024;
    }
    return frames;
  }
  static void deliverEvents() { QCoreApplication::sendPostedEvents(); }
};

// The decoders' tests (DecoderTest.cpp, and LengthCacheTest.cpp for the length cache).
class DecoderTest : public AudioTest {
 protected:
  // "Open" of a file holding `bytes`: the player's error and message.
  std::pair<int, QString> openBytes(const QString& winPath, const QByteArray& bytes) {
    testsupport::writeHostFile(winPath, bytes);
    platform::audio::MediaPlayer p;
    p.setFileName(winPath);
    p.setCommand("Open");
    return {p.Error(), p.ErrorMessage()};
  }
  static std::filesystem::path host(const QString& winPath) { return platform::fs::resolve(winPath); }
};

}  // namespace audiotest
