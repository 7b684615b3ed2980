// Drive D on a real file system (a loop-mounted image) that is frozen while a song
// from C plays: an item from D opens and plays, and the song never runs dry.
// Needs the right to mount; skipped with its reason elsewhere.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestFixture.h"

using namespace audiotest;
using platform::audio::AudioEngine;
using platform::audio::Voice;

namespace {

// Runs a tool, for 30 s at most; true when it exited with 0. `output`: what it wrote, its
// errors included. Through testsupport::ChildProcess, not QProcess (see there): after a QProcess
// child, ThreadSanitizer no longer sees this thread's locks, and the hand-off of each file
// opened later to its reader thread reads as a race on the file's descriptor.
bool run(const QString& program, const QStringList& args, QString* output = nullptr) {
  testsupport::ChildProcess p(QStringList{"sh", "-c", "exec timeout 30 \"$0\" \"$@\" 2>&1", program} + args);
  const QByteArray said = p.readUntil();
  const int status = p.wait();
  if (output) *output = QString::fromLocal8Bit(said).trimmed();
  return p.started() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Drops a file's pages from the cache, so that playing it reads the device.
void uncache(const QString& hostPath) {
  const int fd = ::open(hostPath.toLocal8Bit().constData(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

}  // namespace

class RealDriveTest : public AudioTest {
 protected:
  void TearDown() override {
    if (frozen_) run("fsfreeze", {"-u", mountPoint_});
    if (mounted_) ::umount2(mountPoint_.toLocal8Bit().constData(), MNT_DETACH);
    AudioTest::TearDown();
  }
  // Puts drive D on a fresh ext4 image; false with the reason when the machine does
  // not allow it.
  bool mountDriveD(QString* why) {
    if (::geteuid() != 0) {
      *why = "mounting a loop device needs root";
      return false;
    }
    const QString image = images_.filePath("d.img");
    QString out;
    if (!run("truncate", {"-s", "32M", image}, &out) || !run("mkfs.ext4", {"-q", "-F", image}, &out)) {
      *why = "cannot make an ext4 image: " + out;
      return false;
    }
    // Drive D is the folder beside drive C's.
    QDir drives(testsupport::hostPath("C:\\"));
    drives.cdUp();
    mountPoint_ = drives.filePath("D");
    QDir().mkpath(mountPoint_);
    if (!run("mount", {"-o", "loop", image, mountPoint_}, &out)) {
      *why = "loop mounts are not allowed here: " + out;
      return false;
    }
    mounted_ = true;
    return true;
  }

  QTemporaryDir images_;
  QString mountPoint_;
  bool mounted_ = false;
  bool frozen_ = false;
};

TEST_F(RealDriveTest, FrozenDriveNeverStallsTheOtherChannel) {
  QString why;
  if (!mountDriveD(&why)) GTEST_SKIP() << why.toStdString();
  const QString song = wav("C:\\ZDWAVE\\SONG.WAV", 44100, 2, 6.0, constant(0.25f, 0.0f));
  const QString item = wav("D:\\ZDWAVE\\ITEM.WAV", 48000, 2, 3.0, constant(0.0f, 0.5f));
  uncache(testsupport::hostPath(item));

  engine().setWaitForReaders(false);  // mixed as the device does: it never waits
  auto one = engine().open(testsupport::hostPath(song).toStdString());
  ASSERT_TRUE(one);
  ASSERT_TRUE(eventually([&] { return one->buffered() >= AudioEngine::kBufferFrames * 3 / 4; }));
  one->play();
  renderMs(300);

  QString out;
  ASSERT_TRUE(run("fsfreeze", {"-f", mountPoint_}, &out)) << out.toStdString();
  frozen_ = true;
  // Whatever happens, the drive thaws: a hung test must not leave it frozen.
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 300 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!finished) run("fsfreeze", {"-u", mountPoint_});
  });

  auto two = engine().open(testsupport::hostPath(item).toStdString());
  EXPECT_TRUE(two);
  if (two) {
    two->play();
    const auto frozenMix = renderMs(1000);
    EXPECT_TRUE(eventually([&] { return two->buffered() >= AudioEngine::kRate / 2; }));
    const auto later = renderMs(400);
    EXPECT_NEAR(later[later.size() - 1], 0.5f, 1e-3) << "the item from D plays (through the rate converter)";
    EXPECT_GT(two->positionMs(), 0);
    for (size_t f = 0; f < frozenMix.size() / 2; f += 499) ASSERT_EQ(frozenMix[2 * f], 0.25f) << f;
  }
  EXPECT_EQ(one->underruns(), 0) << "the song from C never ran dry";
  EXPECT_NEAR(one->positionMs(), 1700, 30);
  finished = true;
  watchdog.join();

  ASSERT_TRUE(run("fsfreeze", {"-u", mountPoint_}, &out)) << out.toStdString();
  frozen_ = false;
  if (two) two->release();
  one->release();
}
