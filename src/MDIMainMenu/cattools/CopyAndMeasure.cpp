#include "MDIMainMenu/cattools/CopyAndMeasure.h"

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>
#include <algorithm>
#include <utility>

#include "MDIMainMenu/cattools/ImportShared.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/LengthCache.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/EndProgram.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"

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

struct StepHook {
  std::mutex mutex;
  std::function<void(const char*)> hook;
};
StepHook& stepHook() {
  static StepHook h;
  return h;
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
  // The new audio is in place: nothing from here on fails the import (a sync that fails is
  // reported as any folder sync; the file itself is written).
  const auto syncQuietly = [](const QString& winPath) {
    try {
      fs::syncFolderOf(winPath);
    } catch (const fs::FileError&) {
    }
  };
  syncQuietly(target);
  importStep("in place");
  const bool isMp3 = extension.compare(QStringLiteral(".MP3"), Qt::CaseInsensitive) == 0;
  const QString other =
      folder + QLatin1Char('\\') + id.toUpper() + (isMp3 ? QStringLiteral(".WAV") : QStringLiteral(".MP3"));
  if (fs::fileExists(other)) {
    removeQuietly(other);
    syncQuietly(other);
  }
  importStep("other extension gone");
}

// A file of an audio folder by its exact name, and which file it was when seen.
struct SeenAudio {
  QString path;
  fs::FileIdentity identity;
};

// Every file of the folder that is the id's .WAV or .MP3 in any case.
std::vector<SeenAudio> audioOf(const QString& folder, const QString& id) {
  std::vector<SeenAudio> out;
  for (const QString& ext : {QStringLiteral(".WAV"), QStringLiteral(".MP3")}) {
    for (const QString& name : fs::spellingsOf(folder + QLatin1Char('\\') + id + ext)) {
      const QString path = folder + QLatin1Char('\\') + name;
      if (const auto identity = fs::identityOf(path)) out.push_back({path, *identity});
    }
  }
  return out;
}

}  // namespace

struct AudioReplacement::Waiting {
  QString folder;     // D:\ZDWAVE
  QString extension;  // the source's last four characters
  QString staging;
  std::filesystem::path measuredAt;
};

AudioReplacement::AudioReplacement() = default;

AudioReplacement::~AudioReplacement() {
  if (waiting_) removeQuietly(waiting_->staging);
}

bool AudioReplacement::claim(const QString& id,
                             const std::function<bool(const std::function<void()>& beforeCommit)>& createRecord) {
  if (!waiting_) return false;
  Waiting& w = *waiting_;
  const QString target = w.folder + QLatin1Char('\\') + id + w.extension;
  // No record has the id: its audio now is what an earlier item left, replaced as any old
  // audio of an id is. Audio of the id that comes after this is another window's.
  const std::vector<SeenAudio> before = audioOf(w.folder, id);
  const auto wasThere = [&](const SeenAudio& a) {
    return std::any_of(before.begin(), before.end(), [&](const SeenAudio& b) { return b.identity == a.identity; });
  };
  importStep("id checked");
  const std::optional<fs::FileIdentity> ours = fs::identityOf(w.staging);
  if (!ours) throw fs::FileError(fs::FileNotFound, w.staging);
  if (!fs::NameIfFree(w.staging, target)) {
    // Only an earlier item's file under the name: replaced in one step.
    const std::vector<SeenAudio> named = audioOf(w.folder, id);
    if (!std::all_of(named.begin(), named.end(), wasThere)) return false;
    fs::Name(w.staging, target, fs::FolderSync::ByCaller);
  }
  // The copy's measurement follows it from name to name.
  const auto measurementTo = [&](const QString& winPath) {
    try {
      const std::filesystem::path now = fs::resolve(winPath);
      platform::audio::LengthCache::instance().renamed(w.measuredAt, now);
      w.measuredAt = now;
    } catch (const fs::FileError&) {
      // Only a measurement not remembered.
    }
  };
  measurementTo(target);
  // Gives the copy its own name back, unless another window's file has replaced it.
  const auto takeBack = [&] {
    if (fs::identityOf(target) != ours) return;
    fs::Name(target, w.staging, fs::FolderSync::ByCaller);
    measurementTo(w.staging);
  };
  bool created = false;
  try {
    for (const SeenAudio& a : audioOf(w.folder, id)) {
      if (a.identity != *ours && !wasThere(a)) {
        takeBack();
        return false;
      }
    }
    // The audio's folder is synced while the record is written: the record names the audio
    // only once the audio's name is durable.
    fs::BackgroundTask syncer([&] { fs::syncFolderOf(target); });
    created = createRecord([&] {
      syncer.wait();
      importStep("audio placed");
    });
    syncer.wait();
  } catch (...) {
    // The copy goes with the failure: no record names it.
    try {
      takeBack();
    } catch (const fs::FileError&) {
    }
    throw;
  }
  if (!created) {
    takeBack();
    return false;
  }
  waiting_.reset();
  // The item is this one now: the audio its id had before goes.
  bool removed = false;
  for (const SeenAudio& a : before) {
    if (a.identity != *ours && fs::identityOf(a.path) == a.identity) {
      removeQuietly(a.path);
      removed = true;
    }
  }
  if (removed) fs::syncFolderOf(target);
  return true;
}

struct ReplacementStarter {
  static void hold(AudioReplacement& r, AudioReplacement::Waiting w) {
    if (r.waiting_) removeQuietly(r.waiting_->staging);
    r.waiting_ = std::make_unique<AudioReplacement::Waiting>(std::move(w));
  }
};

std::optional<QString> repairInterruptedImport() {
  const std::optional<records::ImportMark> mark = records::leftoverImportMark();
  if (!mark) return std::nullopt;
  const QString dataFile = mark->dataFileName;
  const QString id = dataFile.left(dataFile.size() - 4);
  const QString folder = mark->drive.toUpper() + QStringLiteral(":\\ZDWAVE");
  const QString recordPath = records::paths::DataDir() + QLatin1Char('\\') + dataFile;
  try {
    // A copy the crash left staged is put in place or removed as at any start.
    fs::cleanUpFolder(folder);
    const QString target = folder + QLatin1Char('\\') + id + mark->extension;
    const bool isMp3 = mark->extension.compare(QStringLiteral(".MP3"), Qt::CaseInsensitive) == 0;
    const QString other =
        folder + QLatin1Char('\\') + id.toUpper() + (isMp3 ? QStringLiteral(".WAV") : QStringLiteral(".MP3"));
    // Both there: the import's copy came, the deletion of the old audio did not.
    if (fs::fileExists(target) && fs::fileExists(other)) {
      removeQuietly(other);
      fs::syncFolderOf(other);
    }
    const QString audio = fs::fileExists(target) ? target : fs::fileExists(other) ? other : QString();
    if (!audio.isEmpty() && records::importedRecordLines(dataFile) > 0) {
      const platform::audio::OpenResult opened = platform::audio::openDecoder(fs::resolve(audio));
      if (opened.decoder) {
        const QString length = records::measuredLengthText(static_cast<double>(opened.decoder->lengthMs()) / 1000.0);
        records::CatalogueRecord record;
        records::readCatalogueFile(recordPath, 1, record);
        if (records::measuredLengthText(record.lengthValue()) != length) records::rewriteImportedLength(dataFile, length);
      }
    }
  } catch (const fs::FileError& e) {
    const QString path = failedWinPath(e);
    // The record is gone (erased meanwhile): nothing is left to repair.
    const bool recordGone = e.number() == fs::FileNotFound && path.compare(recordPath, Qt::CaseInsensitive) == 0;
    if (!recordGone) {
      // The mark stays: the next start tries again.
      const QString at = path.isEmpty() ? records::paths::DataDir() : path.left(path.lastIndexOf(QLatin1Char('\\')));
      const QString why = e.number() == fs::PermissionDenied || e.number() == fs::DiskFull
                              ? cannotBeWrittenText(at, e.number())
                              : (path.isEmpty() ? at : path) + QStringLiteral(": ") + fs::errorText(e.number()) +
                                    QStringLiteral(" (error ") + QString::number(e.number()) + QStringLiteral(").");
      const QString text = QStringLiteral("An import into ") + id + QStringLiteral(" was cut short, and ") + dataFile +
                           QStringLiteral(" could not be given the length of its audio:\n") + why +
                           QStringLiteral("\nUntil then the players time ") + id +
                           QStringLiteral(" on the length its record holds. The next start tries again.");
      try {
        records::appendErrorLog(QLatin1Char('Z'), platform::time::clock().now(),
                                QLatin1Char(' ') + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
      } catch (const fs::FileError& logError) {
        std::fprintf(stderr, "zedra: %s (not logged: %s)\n", qPrintable(text), logError.what());
      }
      return text;
    }
  }
  records::removeImportMark();
  return std::nullopt;
}

void setImportStepHook(std::function<void(const char* step)> hook) {
  StepHook& h = stepHook();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
}

void importStep(const char* step) {
  // One step at a time: a file's record is written while the next file is copied.
  static std::mutex one;
  std::lock_guard lock(one);
  // A copy: the test that set the hook may set another meanwhile.
  std::function<void(const char*)> hook;
  {
    StepHook& h = stepHook();
    std::lock_guard hookLock(h.mutex);
    hook = h.hook;
  }
  if (hook) hook(step);
}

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
                          const QString& N, AudioReplacement* replacement,
                          const std::function<void(const QString& lengthText)>& beforeReplace) {
  BusyScope busy;
  auto& clock = platform::time::clock();
  const QString drive = D.toUpper();
  const QString folder = drive + QStringLiteral(":\\ZDWAVE");

  // The old audio is named now; it goes only once the new copy is in place. The window
  // thread serves its events through the waits and the copy, so the label is painted as
  // they begin, with no repaint of the window forced for each file.
  w.Label5.setCaption(QStringLiteral("Deleting ") + drive + QStringLiteral(":\\ZDWAVE ") + I.toUpper() +
                      QStringLiteral(".WAV/.MP3 (if exists)..."));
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
  const QString source = sourcePath(P, N);
  // A name listed on the host that the Windows form would read as another path (a backslash
  // is a separator there): the source's own failure, not the audio folder's.
  if (!isUsableName(N)) throw fs::FileError(fs::BadFileName, source);
  w.Label5.setFontSize(8);
  const QString target = folder + QLatin1Char('\\') + result.target;
  w.Label5.setCaption(QStringLiteral("Copying ") + source + QStringLiteral("  to  ") + target);

  // Paths are resolved here: the worker must not depend on the current drive or folder.
  const QString sourceFull = fs::fullPath(source);
  const auto nextStagingName = [&] {
    return folder + QLatin1Char('\\') + (replacement ? fs::scratchName(result.target) : fs::stagingName(result.target));
  };
  QString staging = nextStagingName();
  std::filesystem::path measuredAt;
  // The copy is measured as the players open it, by its decoder, beside the window thread
  // while its data goes to disk: the length the players will give it, or why they cannot
  // play it. (The length is remembered for the players' own opens of it.)
  std::optional<qint64> lengthMs;
  QString whyNot;
  runOffWindowThread([&] {
    // A name a stale copy still holds (one left by an earlier run of the same process id)
    // is passed over for the next.
    for (int tries = 0; tries < 100 && fs::exists(staging); ++tries) staging = nextStagingName();
    fs::copyToStaging(sourceFull, staging, [&](const std::filesystem::path& copy) {
      importStep("copying");
      measuredAt = copy;
      const platform::audio::OpenResult opened = platform::audio::openDecoder(copy);
      if (opened.decoder) lengthMs = opened.decoder->lengthMs();
      else whyNot = opened.message;
    });
    // The measurement follows the copy to its staging name.
    const std::filesystem::path stagingHost = fs::resolve(staging);
    platform::audio::LengthCache::instance().renamed(measuredAt, stagingHost);
    measuredAt = stagingHost;
    importStep("staged");
  });

  try {
    clock.wait(g_afterCopyMs);
    if (!lengthMs) {
      result.whyNot = whyNot.isEmpty() ? QStringLiteral("not audio") : whyNot;
      removeQuietly(staging);
      return result;
    }
    result.lengthText = records::measuredLengthText(static_cast<double>(*lengthMs) / 1000.0);
    importStep("measured");
  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  if (replacement) {
    ReplacementStarter::hold(*replacement, {folder, N.right(4), staging, measuredAt});
  } else {
    runOffWindowThread([&] {
      if (beforeReplace) {
        try {
          beforeReplace(result.lengthText);
        } catch (...) {
          removeQuietly(staging);
          throw;
        }
      }
      replaceAudio(folder, I, N.right(4), staging, measuredAt);
    });
  }
  result.measured = true;
  return result;
}

}  // namespace cattools
