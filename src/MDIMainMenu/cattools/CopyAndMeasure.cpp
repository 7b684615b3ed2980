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
#include "platform/ui/EndProgram.h"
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
  // -1: the thread's event loops are leaving (the program quits), so every loop returns at
  // once; with no event left to serve, the work is simply waited for.
  while (!done)
    if (loop.exec() < 0) break;
  task.wait();
}

namespace {

void removeQuietly(const QString& winPath) {
  try {
    fs::Kill(winPath);
  } catch (const fs::FileError&) {
  }
}

// Renames the measured copy over the id's audio of its extension (one step: the item keeps
// its old audio until the new one is there), syncs the folder, then deletes the id's audio
// of the other extension. The copy is removed when it cannot be put in place. The copy's
// measurement goes with it to its own name (the length cache writes it down on its own
// thread).
void replaceAudio(const QString& folder, const QString& id, const QString& extension, const QString& staging,
                  const std::filesystem::path& measuredAt) {
  const QString target = folder + QLatin1Char('\\') + id + extension;
  try {
    fs::Name(staging, target, fs::FolderSync::ByCaller);
  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  try {
    platform::audio::LengthCache::instance().renamed(measuredAt, fs::resolve(target));
  } catch (const fs::FileError&) {
    // Only a measurement not remembered.
  }
  // A sync that fails is reported as any folder sync: the file itself is written.
  fs::syncFolderOf(target);
  const bool isMp3 = extension.compare(QStringLiteral(".MP3"), Qt::CaseInsensitive) == 0;
  const QString other =
      folder + QLatin1Char('\\') + id.toUpper() + (isMp3 ? QStringLiteral(".WAV") : QStringLiteral(".MP3"));
  if (!fs::fileExists(other)) return;
  removeQuietly(other);
  fs::syncFolderOf(other);
}

}  // namespace

struct AudioReplacement::Waiting {
  QString folder;     // D:\ZDWAVE
  QString id;
  QString extension;  // the source's last four characters
  QString staging;
  std::filesystem::path measuredAt;
};

AudioReplacement::AudioReplacement() = default;

AudioReplacement::~AudioReplacement() {
  if (waiting_) removeQuietly(waiting_->staging);
}

void AudioReplacement::retarget(const QString& id) {
  if (waiting_) waiting_->id = id;
}

void AudioReplacement::start() {
  if (!waiting_) return;
  task_ = std::make_unique<fs::BackgroundTask>([w = std::shared_ptr<Waiting>(std::move(waiting_))] {
    replaceAudio(w->folder, w->id, w->extension, w->staging, w->measuredAt);
  });
}

void AudioReplacement::finish() {
  if (task_) std::exchange(task_, nullptr)->wait();
}

struct ReplacementStarter {
  static void hold(AudioReplacement& r, AudioReplacement::Waiting w) {
    r.finish();
    if (r.waiting_) removeQuietly(r.waiting_->staging);
    r.waiting_ = std::make_unique<AudioReplacement::Waiting>(std::move(w));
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


CopyResult CopyAndMeasure(const ImportControls& w, const QString& D, const QString& I, const QString& P,
                          const QString& N, AudioReplacement* replacement) {
  BusyScope busy;
  auto& clock = platform::time::clock();
  const QString drive = D.toUpper();
  const QString folder = drive + QStringLiteral(":\\ZDWAVE");

  // The old audio is named now; it goes only once the new copy is in place.
  w.Label5.setCaption(QStringLiteral("Deleting ") + drive + QStringLiteral(":\\ZDWAVE ") + I.toUpper() +
                      QStringLiteral(".WAV/.MP3 (if exists)..."));
  w.Label5.Refresh();
  for (const QString& ext : {QStringLiteral(".WAV"), QStringLiteral(".MP3")})
    w.Text1.setText(folder + QLatin1Char('\\') + I.toUpper() + ext);
  clock.wait(g_afterDeleteMs);
  // Ended meanwhile (File > Exit): nothing of this file is done yet.
  platform::stopIfEnding();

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
  const QString staging =
      folder + QLatin1Char('\\') + (replacement ? fs::scratchName(result.target) : fs::stagingName(result.target));
  std::filesystem::path measuredAt;
  runOffWindowThread([&] {
    // Measuring here, while the copy's data goes to disk, remembers an MP3's scanned
    // length, so the player's open below does not scan on the window thread.
    fs::copyToStaging(sourceFull, staging, [&](const std::filesystem::path& copy) {
      measuredAt = copy;
      (void)platform::audio::openDecoder(copy);
    });
    // The measurement follows the copy to its staging name.
    const std::filesystem::path stagingHost = fs::resolve(staging);
    platform::audio::LengthCache::instance().renamed(measuredAt, stagingHost);
    measuredAt = stagingHost;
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
    result.lengthText = records::measuredLengthText(static_cast<double>(w.MMControl1.ExactLength()) / 1000.0);
    w.MMControl1.setCommand(QStringLiteral("Close"));
    w.MMControl1.setFileName(target);
  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  if (replacement) {
    ReplacementStarter::hold(*replacement, {folder, I, N.right(4), staging, measuredAt});
  } else {
    runOffWindowThread([&] { replaceAudio(folder, I, N.right(4), staging, measuredAt); });
  }
  result.measured = true;
  return result;
}

}  // namespace cattools
