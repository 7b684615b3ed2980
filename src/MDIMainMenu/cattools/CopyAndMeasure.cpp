#include "MDIMainMenu/cattools/CopyAndMeasure.h"

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

#include "platform/audio/Decoder.h"
#include "platform/audio/LengthCache.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Catalogue.h"

namespace cattools {

namespace fs = platform::fs;

namespace {

int g_afterDeleteMs = 1000;
int g_afterCopyMs = 2000;
int g_busy = 0;

struct BusyScope {
  BusyScope() { ++g_busy; }
  ~BusyScope() { --g_busy; }
};

}  // namespace

void runOffWindowThread(const std::function<void()>& work) {
  BusyScope busy;
  QEventLoop loop;
  std::atomic<bool> done{false};
  fs::BackgroundTask task(work, [&] {
    done = true;
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  while (!done) loop.exec();
  task.wait();
}

namespace {

void removeQuietly(const QString& winPath) {
  try {
    fs::Kill(winPath);
  } catch (const fs::FileError&) {
  }
}

}  // namespace

AudioReplacement::~AudioReplacement() = default;

void AudioReplacement::finish() {
  if (task_) std::exchange(task_, nullptr)->wait();
}

struct ReplacementStarter {
  static void start(AudioReplacement& r, std::function<void()> work) {
    r.finish();
    r.task_ = std::make_unique<fs::BackgroundTask>(std::move(work));
  }
};

void setImportWaits(int afterDeleteMs, int afterCopyMs) {
  g_afterDeleteMs = afterDeleteMs;
  g_afterCopyMs = afterCopyMs;
}

bool importBusy() { return g_busy > 0; }

QString sourcePath(const QString& P, const QString& N) {
  return P.size() <= 3 ? P + N : P + QLatin1Char('\\') + N;
}

bool isSameFile(const QString& D, const QString& I, const QString& P, const QString& N) {
  return P.toUpper() == D.toUpper() + QStringLiteral(":\\ZDWAVE") && N.toUpper() == (I + N.right(4)).toUpper();
}

bool isUsableName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name)
    if (c.unicode() < 32 || c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':') ||
        c == QLatin1Char('"') || c == QLatin1Char('*') || c == QLatin1Char('?') || c.unicode() == 127)
      return false;
  return name != QLatin1String(".") && name != QLatin1String("..");
}

namespace {

// Deletes the id's old audio and renames the measured copy into place (removed on a
// failure), then syncs the folder. The copy's measurement goes with it to its own name
// (the length cache writes it down on its own thread).
void replaceAudio(const QStringList& oldAudio, const QString& staging, const QString& target,
                  const std::filesystem::path& stagingHost) {
  try {
    for (const QString& old : oldAudio) removeQuietly(old);
    fs::Name(staging, target, fs::FolderSync::ByCaller);
  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  try {
    platform::audio::LengthCache::instance().renamed(stagingHost, fs::resolve(target));
  } catch (const fs::FileError&) {
    // Only a measurement not remembered.
  }
  try {
    fs::syncFolderOf(target);
  } catch (const fs::FileError&) {
    // Reported as any folder sync that fails: the file itself is written.
  }
}

}  // namespace

CopyResult CopyAndMeasure(const ImportControls& w, const QString& D, const QString& I, const QString& P,
                          const QString& N, AudioReplacement* replacement) {
  BusyScope busy;
  auto& clock = platform::time::clock();
  const QString drive = D.toUpper();
  const QString folder = drive + QStringLiteral(":\\ZDWAVE");

  // The old audio is named now; it is deleted only once the new copy has measured.
  w.Label5.setCaption(QStringLiteral("Deleting ") + drive + QStringLiteral(":\\ZDWAVE ") + I.toUpper() +
                      QStringLiteral(".WAV/.MP3 (if exists)..."));
  w.Label5.Refresh();
  const QStringList oldAudio{folder + QLatin1Char('\\') + I.toUpper() + QStringLiteral(".WAV"),
                             folder + QLatin1Char('\\') + I.toUpper() + QStringLiteral(".MP3")};
  for (const QString& old : oldAudio) w.Text1.setText(old);
  clock.wait(g_afterDeleteMs);

  CopyResult result;
  result.target = I + N.right(4);

  // From here a failure is the calling window's to handle.
  if (drive.size() != 1 || !drive[0].isLetter()) throw fs::FileError(fs::PathNotFound, folder);
  if (!records::isRecordId(I) || !isUsableName(result.target))
    throw fs::FileError(fs::BadFileName, folder + QLatin1Char('\\') + result.target);
  w.Label5.setFontSize(8);
  const QString source = sourcePath(P, N);
  const QString target = folder + QLatin1Char('\\') + result.target;
  w.Label5.setCaption(QStringLiteral("Copying ") + source + QStringLiteral("  to  ") + target);
  w.Label5.Refresh();

  // Paths are resolved here: the worker must not depend on the current drive or folder.
  const QString sourceFull = fs::fullPath(source);
  const QString staging = folder + QLatin1Char('\\') + fs::stagingName(result.target);
  std::filesystem::path stagingHost;
  runOffWindowThread([&] {
    // Measuring here, while the copy's data goes to disk, remembers an MP3's scanned
    // length, so the player's open below does not scan on the window thread.
    fs::copyToStaging(sourceFull, staging, [&] {
      stagingHost = fs::resolve(staging);
      (void)platform::audio::openDecoder(stagingHost);
    });
  });

  try {
    clock.wait(g_afterCopyMs);
    w.MMControl1.setAutoEnable(true);
    w.MMControl1.setCommand(QStringLiteral("Close"));
    w.MMControl1.setFileName(staging);
    w.MMControl1.setCommand(QStringLiteral("Open"));
    if (w.MMControl1.Error() != 0) {
      w.MMControl1.setFileName(target);
      removeQuietly(staging);
      return result;
    }
    result.lengthText = records::measuredLengthText(static_cast<double>(w.MMControl1.Length()) / 1000.0);
    w.MMControl1.setCommand(QStringLiteral("Close"));
    w.MMControl1.setFileName(target);

  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  // The measurement made on the staging name goes with the copy to its own name.
  if (replacement) {
    ReplacementStarter::start(*replacement, [oldAudio, staging, target, stagingHost] {
      replaceAudio(oldAudio, staging, target, stagingHost);
    });
  } else {
    runOffWindowThread([&] { replaceAudio(oldAudio, staging, target, stagingHost); });
  }
  result.measured = true;
  return result;
}

}  // namespace cattools
