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

WaveRecorder::WaveRecorder(QObject* parent) : QObject(parent) {}

WaveRecorder::~WaveRecorder() {
  if (recording_) finishTake();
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

void WaveRecorder::Recording() {
  if (recording_) finishTake();
  lastError_.clear();
  framesWritten_ = 0;
  framesSynced_ = 0;
  writeFailed_ = false;
  takeFormat_ = format_;

  if (fileName_.trimmed().isEmpty()) {
    failStart(QStringLiteral("No file name to record to"));
    return;
  }
  std::filesystem::path host;
  try {
    const QString full = platform::fs::fullPath(fileName_);
    platform::fs::checkFault(full);
    host = platform::fs::resolve(full);
  } catch (const std::exception& e) {
    failStart(QStringLiteral("Cannot record to \"%1\": %2").arg(fileName_, QString::fromUtf8(e.what())));
    return;
  }

  // The input first: when it cannot open, an earlier take of the same name stays.
  capture_ = captureFactory() ? captureFactory()() : makeSdlCapture();
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
  }
  QString why;
  const int channels = takeFormat_.channels;
  const bool started = capture_->start(
      deviceId_, takeFormat_.rate, channels,
      [this, channels](const float* data, int frames) {
        std::lock_guard lock(queueMutex_);
        queue_.insert(queue_.end(), data, data + static_cast<ptrdiff_t>(frames) * channels);
      },
      &why);
  if (!started) {
    capture_.reset();
    failStart(QStringLiteral("No sound input device: %1").arg(why));
    return;
  }

  fd_ = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  SF_INFO info{};
  info.samplerate = takeFormat_.rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | pcmSubtype(takeFormat_.bits);
  sf_ = fd_ >= 0 ? sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE) : nullptr;
  if (!sf_) {
    const QString reason = fd_ < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString::fromUtf8(sf_strerror(nullptr));
    if (fd_ >= 0) ::close(fd_);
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

  framesLimit_ = maxRecordTime_ > 0 ? maxRecordTime_ * takeFormat_.rate / 1000 : 0;
  recording_ = true;
  recording().insert(this);
  // Ending the program at once still closes the take with everything captured.
  finaliserId_ = platform::addEndProgramFinaliser([this] { Stop(); });
  startTimer();
  post([this] { emit OnStart(); });
}

bool WaveRecorder::drain() {
  std::vector<float> data;
  {
    std::lock_guard lock(queueMutex_);
    data.swap(queue_);
  }
  if (writeFailed_) return true;
  const int channels = takeFormat_.channels;
  qint64 frames = static_cast<qint64>(data.size()) / channels;
  bool reached = false;
  if (framesLimit_ > 0 && framesWritten_ + frames >= framesLimit_) {
    frames = framesLimit_ - framesWritten_;
    reached = true;
  }
  if (frames <= 0) return reached;

  float left = 0;
  float right = 0;
  for (qint64 i = 0; i < frames; ++i) {
    left = std::max(left, std::fabs(data[static_cast<size_t>(i * channels)]));
    right = std::max(right, std::fabs(data[static_cast<size_t>(i * channels + channels - 1)]));
  }
  peakLeft_ = std::min(left, 1.0f);
  peakRight_ = std::min(right, 1.0f);

  const sf_count_t written = sf_writef_float(sf_, data.data(), frames);
  framesWritten_ += std::max<sf_count_t>(written, 0);
  if (written != frames) {
    writeFailed_ = true;
    lastError_ = QStringLiteral("Writing \"%1\" failed: %2").arg(fileName_, QString::fromUtf8(sf_strerror(sf_)));
    const QString message = lastError_;
    post([this, message] { emit fault(message); });
    return true;  // the disk is full or gone: end the take with what was written
  }
  // Each second of sound reaches the disk itself, not only the page cache.
  if (framesWritten_ - framesSynced_ >= takeFormat_.rate) {
    ::fdatasync(fd_);
    framesSynced_ = framesWritten_;
  }
  const float l = peakLeft_;
  const float r = peakRight_;
  const int n = static_cast<int>(frames);
  post([this, l, r, n] {
    emit levels(l, r);
    emit OnData(n);
  });
  return reached;
}

void WaveRecorder::finishTake() {
  capture_->stop();  // no more data after this
  drain();
  capture_.reset();
  sf_close(sf_);  // final header
  sf_ = nullptr;
  ::fsync(fd_);
  ::close(fd_);
  fd_ = -1;
  recording_ = false;
  recording().erase(this);
  platform::removeEndProgramFinaliser(finaliserId_);
  finaliserId_ = 0;
  stopTimer();
  peakLeft_ = peakRight_ = 0;
  post([this] {
    emit levels(0, 0);
    emit OnStop();
  });
}

void WaveRecorder::Stop() {
  if (recording_) finishTake();
}

void WaveRecorder::finaliseAll() {
  const std::set<WaveRecorder*> active = recording();
  for (WaveRecorder* r : active) r->Stop();
}

qint64 WaveRecorder::Position() const { return framesWritten_ * 1000 / takeFormat_.rate; }

qint64 WaveRecorder::FileLength() const { return framesWritten_ * 1000 / takeFormat_.rate; }

void WaveRecorder::tick() {
  if (!recording_) return;
  const bool reached = drain();
  if (reached) {
    finishTake();
    return;
  }
  if (capture_->lost()) {
    lastError_ = QStringLiteral("The sound input device was lost");
    const QString message = lastError_;
    post([this, message] { emit fault(message); });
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
