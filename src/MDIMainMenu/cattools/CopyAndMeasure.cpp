#include "MDIMainMenu/cattools/CopyAndMeasure.h"

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "platform/audio/Decoder.h"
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
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  while (!done) loop.exec();
  worker.join();
  if (error) std::rethrow_exception(error);
}

namespace {

void removeQuietly(const QString& winPath) {
  try {
    fs::Kill(winPath);
  } catch (const fs::FileError&) {
  }
}

}  // namespace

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
                          const QString& N) {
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
  runOffWindowThread([&] {
    fs::copyToStaging(sourceFull, staging);
    // Measuring once here remembers an MP3's scanned length, so the player's open below
    // does not scan on the window thread.
    (void)platform::audio::openDecoder(fs::resolve(staging));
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

    runOffWindowThread([&] {
      for (const QString& old : oldAudio) removeQuietly(old);
      fs::Name(staging, target);
    });
  } catch (...) {
    removeQuietly(staging);
    throw;
  }
  result.measured = true;
  return result;
}

}  // namespace cattools
