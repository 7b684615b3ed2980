#include "platform/audio/MediaPlayer.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"

namespace platform::audio {

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer() {
  if (voice_) voice_->release();
}

void MediaPlayer::setCommand(const QString& command) {
  command_ = command;
  const QString c = command.trimmed().toLower();
  if (c == QLatin1String("open")) {
    open();
    return;
  }
  if (c == QLatin1String("close")) {
    close();
    return;
  }
  if (!voice_) return;  // every other command needs an open file
  const int before = Mode();
  if (c == QLatin1String("play")) {
    voice_->play();
  } else if (c == QLatin1String("pause")) {
    voice_->pause();
  } else if (c == QLatin1String("stop")) {
    voice_->stop();
  } else if (c == QLatin1String("prev")) {
    voice_->rewind();
  }
  if (Mode() != before) emit modeChanged(Mode());
}

void MediaPlayer::open() {
  if (voice_) close();
  error_ = ErrorNone;
  errorMessage_.clear();
  const QString type = deviceType_.trimmed();
  if (!type.isEmpty() && type.compare(QLatin1String("WaveAudio"), Qt::CaseInsensitive) != 0) {
    error_ = ErrorDeviceType;
    errorMessage_ = QStringLiteral("Unsupported device type \"%1\"").arg(deviceType_);
    return;
  }
  if (fileName_.trimmed().isEmpty()) {
    error_ = ErrorNoFileName;
    errorMessage_ = QStringLiteral("No file name");
    return;
  }
  std::filesystem::path host;
  try {
    const QString full = platform::fs::fullPath(fileName_);
    platform::fs::checkFault(full);
    host = platform::fs::resolve(full);
  } catch (const platform::fs::FileError& e) {
    const bool missing = e.number() == platform::fs::FileNotFound || e.number() == platform::fs::PathNotFound;
    error_ = missing ? ErrorFileNotFound : ErrorUnreadable;
    errorMessage_ = QStringLiteral("%1: %2").arg(fileName_, QString::fromUtf8(e.what()));
    return;
  } catch (const std::exception& e) {
    error_ = ErrorUnreadable;
    errorMessage_ = QStringLiteral("%1: %2").arg(fileName_, QString::fromUtf8(e.what()));
    return;
  }

  OpenFault fault = OpenFault::None;
  QString why;
  voice_ = AudioEngine::instance().open(host, &fault, &why);
  if (!voice_) {
    error_ = fault == OpenFault::NotFound     ? ErrorFileNotFound
             : fault == OpenFault::Unreadable ? ErrorUnreadable
                                              : ErrorUnsupported;
    errorMessage_ = QStringLiteral("%1: %2").arg(fileName_, why);
    return;
  }
  voice_->onEnd = [this] { naturalEnd(); };
  emit modeChanged(Mode());
}

void MediaPlayer::close() {
  if (!voice_) return;
  voice_->release();
  voice_.reset();
  emit modeChanged(ModeNotOpen);
}

void MediaPlayer::naturalEnd() {
  emit modeChanged(Mode());
  if (notify_) emit Done(NotifySuccessful);
}

int MediaPlayer::Mode() const {
  if (!voice_) return ModeNotOpen;
  switch (voice_->state()) {
    case Voice::State::Playing:
      return ModePlaying;
    case Voice::State::Paused:
      return ModePaused;
    case Voice::State::Stopped:
    case Voice::State::Ended:
      break;
  }
  return ModeStopped;
}

qint64 MediaPlayer::Length() const { return voice_ ? voice_->lengthMs() : 0; }

bool MediaPlayer::LengthExact() const { return !voice_ || voice_->lengthExact(); }

qint64 MediaPlayer::ExactLength() const {
  if (!voice_) return 0;
  voice_->waitForExactLength();
  return voice_->lengthMs();
}

qint64 MediaPlayer::Position() const { return voice_ ? voice_->positionMs() : 0; }

void MediaPlayer::setAutoEnable(bool on) {
  autoEnable_ = on;
  emit modeChanged(Mode());
}

void MediaPlayer::setVisible(bool on) {
  visible_ = on;
  if (transport_) transport_->setVisible(on);
}

void MediaPlayer::setEnabled(bool on) {
  enabled_ = on;
  if (transport_) transport_->setEnabled(on);
}

void MediaPlayer::attach(MediaTransport* t) { transport_ = t; }

// ---- MediaTransport -------------------------------------------------------------

MediaTransport::MediaTransport(MediaPlayer* player, QWidget* parent) : QWidget(parent), player_(player) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  auto make = [&](QStyle::StandardPixmap icon, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setIcon(style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    row->addWidget(b);
    return b;
  };
  back_ = make(QStyle::SP_MediaSkipBackward, QStringLiteral("Back"));
  play_ = make(QStyle::SP_MediaPlay, QStringLiteral("Play"));
  pause_ = make(QStyle::SP_MediaPause, QStringLiteral("Pause"));
  stop_ = make(QStyle::SP_MediaStop, QStringLiteral("Stop"));

  auto send = [this](const char* command) {
    if (player_) player_->setCommand(QString::fromLatin1(command));
  };
  connect(back_, &QToolButton::clicked, this, [send] { send("Prev"); });
  connect(play_, &QToolButton::clicked, this, [this, send] {
    send("Play");
    // Queued: the window's handler may unload the window, and with it this button.
    if (player_) {
      QMetaObject::invokeMethod(
          player_, [p = player_] { emit p->PlayClick(); }, Qt::QueuedConnection);
    }
  });
  connect(pause_, &QToolButton::clicked, this, [send] { send("Pause"); });
  connect(stop_, &QToolButton::clicked, this, [send] { send("Stop"); });

  if (player_) {
    player_->attach(this);
    connect(player_, &MediaPlayer::modeChanged, this, [this] { refresh(); });
    if (!player_->Visible()) hide();
    setEnabled(player_->Enabled());
  }
  refresh();
}

void MediaTransport::refresh() {
  const int mode = player_ ? player_->Mode() : MediaPlayer::ModeNotOpen;
  const bool all = player_ && !player_->AutoEnable();
  const bool open = mode != MediaPlayer::ModeNotOpen;
  back_->setEnabled(all || open);
  play_->setEnabled(all || mode == MediaPlayer::ModeStopped || mode == MediaPlayer::ModePaused);
  pause_->setEnabled(all || mode == MediaPlayer::ModePlaying);
  stop_->setEnabled(all || mode == MediaPlayer::ModePlaying || mode == MediaPlayer::ModePaused);
}

}  // namespace platform::audio
