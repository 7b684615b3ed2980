#include "platform/audio/WaveRecorder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <chrono>
#include <set>

#include "platform/audio/WaveFormatDialog.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/EndProgram.h"

namespace platform::audio {
namespace {

WaveRecorder::CaptureFactory& captureFactory() {
  static WaveRecorder::CaptureFactory f;
  return f;
}
WaveRecorder::FormatChooser& formatChooser() {
  static WaveRecorder::FormatChooser f;
  return f;
}
std::set<WaveRecorder*>& recording() {
  static std::set<WaveRecorder*> s;
  return s;
}
// Every recorder of the process: whose takes are not left over.
std::set<WaveRecorder*>& everyRecorder() {
  static std::set<WaveRecorder*> s;
  return s;
}

int pcmSubtype(int bits) {
  switch (bits) {
    case 8:
      return SF_FORMAT_PCM_U8;  // 8-bit WAVE is unsigned
    case 24:
      return SF_FORMAT_PCM_24;
    case 32:
      return SF_FORMAT_PCM_32;
    default:
      return SF_FORMAT_PCM_16;
  }
}

}  // namespace

// ---- WaveFormat -------------------------------------------------------------------

bool WaveFormat::valid() const {
  return rate >= 8000 && rate <= 192000 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
         (channels == 1 || channels == 2);
}

QString WaveFormat::text() const {
  return QStringLiteral("PCM %1 Hz, %2 Bit, %3")
      .arg(rate)
      .arg(bits)
      .arg(channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

QString WaveFormat::toSetting() const { return QStringLiteral("%1,%2,%3").arg(rate).arg(bits).arg(channels); }

std::optional<WaveFormat> WaveFormat::fromSetting(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 3) return std::nullopt;
  bool ok[3] = {};
  WaveFormat f{parts[0].trimmed().toInt(&ok[0]), parts[1].trimmed().toInt(&ok[1]), parts[2].trimmed().toInt(&ok[2])};
  if (!ok[0] || !ok[1] || !ok[2] || !f.valid()) return std::nullopt;
  return f;
}

// ---- WaveRecorder -----------------------------------------------------------------

WaveRecorder::WaveRecorder(QObject* parent) : QObject(parent) { everyRecorder().insert(this); }

WaveRecorder::~WaveRecorder() {
  everyRecorder().erase(this);
  if (recording_) finishTake();
  discardTake();  // no owner is left to save it
  stopTimer();
}

void WaveRecorder::setCaptureFactory(CaptureFactory factory) { captureFactory() = std::move(factory); }
void WaveRecorder::setFormatChooser(FormatChooser chooser) { formatChooser() = std::move(chooser); }

void WaveRecorder::setFormat(const WaveFormat& f) {
  if (f.valid()) format_ = f;
}

bool WaveRecorder::LoadFormatFromRegistry(platform::settings::Hive hive, const QString& key, const QString& name) {
  const QVariant v = platform::settings::getValue(hive, key, name);
  if (!v.isValid()) return false;
  const auto f = WaveFormat::fromSetting(v.toString());
  if (!f) return false;
  format_ = *f;
  return true;
}

void WaveRecorder::SaveFormatInRegistry(platform::settings::Hive hive, const QString& key, const QString& name) {
  platform::settings::setValue(hive, key, name, format_.toSetting());
}

void WaveRecorder::SelectFormat() {
  std::optional<WaveFormat> chosen;
  if (formatChooser()) {
    chosen = formatChooser()(format_);
  } else {
    WaveFormatDialog dialog(format_, QApplication::activeWindow());
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.format();
  }
  if (chosen) setFormat(*chosen);
}

template <class F>
void WaveRecorder::post(F f) {
  QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void WaveRecorder::failStart(const QString& message) {
  lastError_ = message;
  post([this, message] { emit fault(message); });
}

void WaveRecorder::report(const QString& message) {
  lastError_ = message;
  post([this, message] { emit fault(message); });
}

QString WaveRecorder::takeEnding() { return QStringLiteral(".~take"); }

std::filesystem::path WaveRecorder::takePath(const std::filesystem::path& target) {
  return target.string() + takeEnding().toStdString();
}

bool WaveRecorder::ownsTake(const std::filesystem::path& temp) const {
  return (recording_ || held_) && temp_ == temp;
}

void WaveRecorder::removeLeftoverTake(const QString& winPath) {
  const QString take = winPath + takeEnding();
  if (!platform::fs::fileExists(take)) return;
  const std::filesystem::path host = platform::fs::resolve(take);
  for (const WaveRecorder* r : everyRecorder())
    if (r->ownsTake(host)) return;
  platform::fs::Kill(take);
}

void WaveRecorder::removeLeftoverTakes(const QString& winFolder) {
  for (const QString& name : platform::fs::listFiles(winFolder, QLatin1Char('*') + takeEnding()))
    removeLeftoverTake(winFolder + QLatin1Char('\\') + name.chopped(takeEnding().size()));
}

namespace {
std::atomic<bool> g_writerHeld{false};

// fsync of the folder, so that a rename survives a power cut.
bool syncFolder(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool ok = ::fsync(dir) == 0;
  ::close(dir);
  return ok;
}

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// "<what failed>. The take is not saved; ..."; a reason that ends in its own full stop
// (libsndfile's do) keeps only one.
QString notSavedText(QString failure) {
  while (failure.endsWith(QLatin1Char('.'))) failure.chop(1);
  return failure + QStringLiteral(". The take is not saved; the earlier file stays as it was.");
}
}  // namespace

void WaveRecorder::holdWriter(bool hold) { g_writerHeld = hold; }

void WaveRecorder::Recording() {
  if (recording_) finishTake();
  // A take still held was not wanted: the new one takes its place.
  discardTake();
  lastError_.clear();
  takeSaved_ = false;
  captured_ = 0;
  lost_ = 0;
  written_ = 0;
  reported_ = 0;
  lossReported_ = false;
  framesSynced_ = 0;
  writeFailed_ = false;
  peakLeft_ = peakRight_ = 0;
  takeFormat_ = format_;

  if (fileName_.trimmed().isEmpty()) {
    failStart(QStringLiteral("No file name to record to"));
    return;
  }
  try {
    const QString full = platform::fs::fullPath(fileName_);
    platform::fs::checkFault(full);
    target_ = platform::fs::resolve(full);
    targetWin_ = full;
  } catch (const std::exception& e) {
    failStart(QStringLiteral("Cannot record to \"%1\": %2").arg(fileName_, QString::fromUtf8(e.what())));
    return;
  }
  temp_ = takePath(target_);

  // Everything the input's callback touches is ready before it starts.
  const int channels = takeFormat_.channels;
  ring_.reset(static_cast<size_t>(kBufferSeconds) * takeFormat_.rate * channels);
  scratch_.assign(static_cast<size_t>(takeFormat_.rate / 10) * channels, 0.0f);
  framesLimit_ = maxRecordTime_ > 0 ? maxRecordTime_ * takeFormat_.rate / 1000 : 0;

  // The input first: when it cannot open, an earlier take of the same name stays.
  capture_ = captureFactory() ? captureFactory()() : makeSdlCapture();
  QString why;
  const bool started = capture_->start(
      deviceId_, takeFormat_.rate, channels, [this](const float* data, int frames) { capture(data, frames); }, &why);
  if (!started) {
    capture_.reset();
    failStart(QStringLiteral("No sound input device: %1").arg(why));
    return;
  }

  fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int openErrno = errno;
  SF_INFO info{};
  info.samplerate = takeFormat_.rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | pcmSubtype(takeFormat_.bits);
  sf_ = fd_ >= 0 ? sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE) : nullptr;
  if (!sf_) {
    const QString reason = fd_ < 0 ? errnoText(openErrno) : QString::fromUtf8(sf_strerror(nullptr));
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
    }
    fd_ = -1;
    capture_->stop();
    capture_.reset();
    failStart(QStringLiteral("Cannot record to \"%1\": %2").arg(fileName_, reason));
    return;
  }
  // The header is rewritten after every write, so the file is a valid WAVE of what
  // was recorded at any moment; samples beyond full scale clip instead of wrapping.
  sf_command(sf_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  sf_command(sf_, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  {
    std::lock_guard lock(writerMutex_);
    wake_ = false;
    stopping_ = false;
    writeError_.clear();
  }
  writer_ = std::thread([this] { writerLoop(); });
  recording_ = true;
  recording().insert(this);
  // Ending the program at once still closes the take with everything captured (and drops
  // it when it is held for its owner).
  finaliserId_ = platform::addEndProgramFinaliser([this] { finalise(); });
  startTimer();
  post([this] { emit OnStart(); });
}

// The input's thread: copies into the ring and notes the peaks; nothing else.
void WaveRecorder::capture(const float* data, int frames) {
  const int channels = takeFormat_.channels;
  qint64 take = frames;
  if (framesLimit_ > 0) take = std::clamp<qint64>(framesLimit_ - captured_.load(std::memory_order_relaxed), 0, frames);
  if (take <= 0) return;
  float left = peakLeft_.load(std::memory_order_relaxed);
  float right = peakRight_.load(std::memory_order_relaxed);
  for (qint64 i = 0; i < take; ++i) {
    left = std::max(left, std::fabs(data[i * channels]));
    right = std::max(right, std::fabs(data[i * channels + channels - 1]));
  }
  peakLeft_.store(left, std::memory_order_relaxed);
  peakRight_.store(right, std::memory_order_relaxed);
  const size_t samples = static_cast<size_t>(take) * channels;
  const qint64 fitted = static_cast<qint64>(ring_.write(data, samples)) / channels;
  captured_.fetch_add(fitted, std::memory_order_release);
  if (fitted < take) lost_.fetch_add(take - fitted, std::memory_order_relaxed);
}

void WaveRecorder::writerLoop() {
  std::unique_lock lock(writerMutex_);
  for (;;) {
    writerWake_.wait_for(lock, std::chrono::milliseconds(kDrainMs), [this] { return wake_ || stopping_; });
    wake_ = false;
    const bool last = stopping_;
    if (g_writerHeld && !last) continue;
    lock.unlock();
    const bool ok = writeOut();
    lock.lock();
    writerDone_.notify_all();
    if (last || !ok) return;
  }
}

// Writes what the ring holds; each second of sound reaches the disk itself, not only
// the page cache.
bool WaveRecorder::writeOut() {
  if (writeFailed_) return false;
  const int channels = takeFormat_.channels;
  auto fail = [this](const QString& why) {
    std::lock_guard lock(writerMutex_);
    writeError_ = why;  // the window thread names the file: FileName is its own
    writeFailed_ = true;
    return false;
  };
  // A failure a test sets on the take's file or folder (a disk that fills up meanwhile).
  try {
    platform::fs::checkFault(targetWin_);
  } catch (const platform::fs::FileError& e) {
    return fail(platform::fs::errorText(e.number()));
  }
  for (;;) {
    const size_t got = ring_.read(scratch_.data(), scratch_.size() / channels * channels);
    if (got == 0) break;
    const sf_count_t frames = static_cast<sf_count_t>(got) / channels;
    const sf_count_t n = sf_writef_float(sf_, scratch_.data(), frames);
    written_.fetch_add(std::max<sf_count_t>(n, 0), std::memory_order_release);
    if (n != frames) return fail(QString::fromUtf8(sf_strerror(sf_)));
  }
  if (written_ - framesSynced_ >= takeFormat_.rate) {
    if (::fdatasync(fd_) != 0) return fail(errnoText(errno));
    framesSynced_ = written_;
  }
  return true;
}

bool WaveRecorder::waitWritten(int timeoutMs) {
  if (!writer_.joinable()) return true;
  std::unique_lock lock(writerMutex_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!writeFailed_ && written_.load() < captured_.load()) {
    wake_ = true;
    writerWake_.notify_all();
    if (writerDone_.wait_until(lock, until) == std::cv_status::timeout) return written_.load() >= captured_.load();
  }
  return true;
}

bool WaveRecorder::waitAllWritten(int timeoutMs) {
  bool all = true;
  for (WaveRecorder* r : recording()) all = r->waitWritten(timeoutMs) && all;
  return all;
}

void WaveRecorder::finishTake() {
  capture_->stop();  // no more data after this
  capture_.reset();
  {
    std::lock_guard lock(writerMutex_);
    stopping_ = true;
  }
  writerWake_.notify_all();
  writer_.join();  // it writes everything captured first

  QString failure;
  {
    std::lock_guard lock(writerMutex_);
    if (!writeError_.isEmpty()) failure = QStringLiteral("Writing \"%1\" failed: %2").arg(fileName_, writeError_);
  }
  const int closed = sf_close(sf_);  // the final header
  sf_ = nullptr;
  if (failure.isEmpty() && closed != 0)
    failure = QStringLiteral("Closing \"%1\" failed: %2").arg(fileName_, QString::fromUtf8(sf_error_number(closed)));
  if (failure.isEmpty() && ::fsync(fd_) != 0)
    failure = QStringLiteral("Writing \"%1\" failed: %2").arg(fileName_, errnoText(errno));
  if (::close(fd_) != 0 && failure.isEmpty())
    failure = QStringLiteral("Writing \"%1\" failed: %2").arg(fileName_, errnoText(errno));
  fd_ = -1;
  // Only a whole take replaces the earlier file.
  if (failure.isEmpty() && holdTake_) {
    held_ = true;
  } else {
    if (failure.isEmpty()) failure = putTakeInPlace();
    if (!failure.isEmpty()) {
      ::unlink(temp_.c_str());
      report(notSavedText(failure));
    }
  }

  recording_ = false;
  recording().erase(this);
  platform::removeEndProgramFinaliser(finaliserId_);
  finaliserId_ = 0;
  stopTimer();
  meterLeft_ = meterRight_ = 0;
  const qint64 fresh = written_ - reported_;
  reported_ = written_;
  post([this, fresh] {
    if (fresh > 0) emit OnData(static_cast<int>(fresh));
    emit levels(0, 0);
    emit OnStop();
  });
}

QString WaveRecorder::putTakeInPlace() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    return QStringLiteral("Saving \"%1\" failed: %2").arg(fileName_, errnoText(errno));
  syncFolder(target_.parent_path());  // the take is saved; a failed folder sync loses nothing
  takeSaved_ = true;
  return {};
}

bool WaveRecorder::saveTake() {
  if (!held_) return false;
  held_ = false;
  const QString failure = putTakeInPlace();
  if (failure.isEmpty()) return true;
  ::unlink(temp_.c_str());
  report(notSavedText(failure));
  return false;
}

void WaveRecorder::discardTake() {
  if (!held_) return;
  held_ = false;
  ::unlink(temp_.c_str());
}

void WaveRecorder::Stop() {
  if (recording_) finishTake();
}

void WaveRecorder::finalise() {
  Stop();
  discardTake();
}

void WaveRecorder::finaliseAll() {
  const std::set<WaveRecorder*> active = recording();
  for (WaveRecorder* r : active) r->finalise();
}

qint64 WaveRecorder::Position() const { return captured_.load() * 1000 / takeFormat_.rate; }

qint64 WaveRecorder::FileLength() const {
  return (recording_ ? captured_.load() : written_.load()) * 1000 / takeFormat_.rate;
}

void WaveRecorder::tick() {
  if (!recording_) return;
  {
    std::lock_guard lock(writerMutex_);
    wake_ = true;
  }
  writerWake_.notify_all();

  const qint64 captured = captured_.load(std::memory_order_acquire);
  if (captured > reported_) {
    const float l = std::min(peakLeft_.exchange(0), 1.0f);
    const float r = std::min(peakRight_.exchange(0), 1.0f);
    meterLeft_ = l;
    meterRight_ = r;
    const int n = static_cast<int>(captured - reported_);
    reported_ = captured;
    post([this, l, r, n] {
      emit levels(l, r);
      emit OnData(n);
    });
  }
  if (!lossReported_ && lost_.load() > 0) {
    lossReported_ = true;
    report(QStringLiteral("The disk could not keep up while recording \"%1\": part of the take is lost.").arg(fileName_));
  }
  if (writeFailed_ || (framesLimit_ > 0 && captured >= framesLimit_)) {
    finishTake();
    return;
  }
  if (capture_->lost()) {
    report(QStringLiteral("The sound input device was lost"));
    finishTake();
  }
}

void WaveRecorder::startTimer() {
  if (timerId_ != 0) return;
  auto& c = platform::time::clock();
  timerClock_ = &c;
  timerId_ = c.startTimer(kDrainMs, [this] { tick(); });
}

void WaveRecorder::stopTimer() {
  if (timerId_ == 0) return;
  if (timerClock_ == &platform::time::clock()) platform::time::clock().stopTimer(timerId_);
  timerId_ = 0;
  timerClock_ = nullptr;
}

}  // namespace platform::audio
