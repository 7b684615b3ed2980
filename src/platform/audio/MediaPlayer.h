#pragma once
// The multimedia player control: one object per player control of a window.
//
//   player.setDeviceType("WaveAudio");            // or leave empty: the file's content decides
//   player.setFileName("D:\\ZDWAVE\\M12.wav");     // kept exactly as set
//   player.setCommand("Open");                     // any letter case
//   if (player.Error() == 0) { player.Length(); player.setCommand("Play"); }
//   player.Mode();      // 524 not open, 525 stopped (also at the end), 526 playing, 529 paused
//   player.Position();  // milliseconds, from the frames actually played
//
// Commands: "Open", "Play", "Pause", "Prev", "Stop", "Close" (others are ignored).
// A command on a player that is not open does nothing. A file that cannot be opened
// leaves the player not open with length 0 and Error() > 0; nothing is ever thrown.
//
// Events, delivered on the window thread: Done(notifyCode) when playback reaches the
// end of the file while Notify is on (the first of the two handled events);
// PlayClick() when the operator presses the Play button of the player's own
// transport (the second). Neither is raised by commands sent from code.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QToolButton;

namespace platform::audio {

class Voice;
class MediaTransport;

class MediaPlayer : public QObject {
  Q_OBJECT
 public:
  static constexpr int ModeNotOpen = 524;
  static constexpr int ModeStopped = 525;
  static constexpr int ModePlaying = 526;
  static constexpr int ModePaused = 529;

  // Error() after "Open".
  static constexpr int ErrorNone = 0;
  static constexpr int ErrorNoFileName = 1;
  static constexpr int ErrorFileNotFound = 2;
  static constexpr int ErrorUnreadable = 3;     // no permission, not a file, bad path or drive
  static constexpr int ErrorUnsupported = 4;    // empty, damaged or not audio
  static constexpr int ErrorDeviceType = 5;     // a device type other than "WaveAudio"

  // Code passed with Done().
  static constexpr int NotifySuccessful = 1;

  explicit MediaPlayer(QObject* parent = nullptr);
  ~MediaPlayer() override;

  QString DeviceType() const { return deviceType_; }
  void setDeviceType(const QString& type) { deviceType_ = type; }
  QString FileName() const { return fileName_; }
  void setFileName(const QString& name) { fileName_ = name; }

  QString Command() const { return command_; }
  void setCommand(const QString& command);

  int Mode() const;
  // Right after "Open" of an MP3 never measured before: the length the file states (exact
  // for an intact file) or an estimate, until its measurement is in moments later (a
  // scan beside the player); LengthExact() tells which. Whatever stores a length in a
  // record takes ExactLength(), which waits for the measurement.
  qint64 Length() const;
  bool LengthExact() const;
  qint64 ExactLength() const;
  qint64 Position() const;
  int Error() const { return error_; }
  QString ErrorMessage() const { return errorMessage_; }

  // Boolean settings. Notify: raise Done at the end of playback. AutoEnable: the
  // transport enables only the buttons that fit the mode. Wait and Shareable are
  // kept for the windows that switch them; commands never block the window thread.
  bool Notify() const { return notify_; }
  void setNotify(bool on) { notify_ = on; }
  bool Wait() const { return wait_; }
  void setWait(bool on) { wait_ = on; }
  bool Shareable() const { return shareable_; }
  void setShareable(bool on) { shareable_ = on; }
  bool AutoEnable() const { return autoEnable_; }
  void setAutoEnable(bool on);

  // Shown state of the player's transport (kept when no transport exists yet).
  bool Visible() const { return visible_; }
  void setVisible(bool on);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);

  // The transport widget bound to this player (created by the window that shows it).
  MediaTransport* transport() const { return transport_; }

 signals:
  void Done(int notifyCode);
  void PlayClick();
  // Any change of mode (commands, end of file); for the transport.
  void modeChanged(int mode);

 private:
  friend class MediaTransport;
  void open();
  void close();
  void naturalEnd();
  void attach(MediaTransport* t);

  QString deviceType_;
  QString fileName_;
  QString command_;
  int error_ = 0;
  QString errorMessage_;
  std::shared_ptr<Voice> voice_;
  bool notify_ = false;
  bool wait_ = false;
  bool shareable_ = false;
  bool autoEnable_ = true;
  bool visible_ = true;
  bool enabled_ = true;
  QPointer<MediaTransport> transport_;
};

// The player's own transport buttons: back to start, play, pause, stop.
class MediaTransport : public QWidget {
  Q_OBJECT
 public:
  explicit MediaTransport(MediaPlayer* player, QWidget* parent = nullptr);

  QToolButton* backButton() const { return back_; }
  QToolButton* playButton() const { return play_; }
  QToolButton* pauseButton() const { return pause_; }
  QToolButton* stopButton() const { return stop_; }

 private:
  void refresh();

  QPointer<MediaPlayer> player_;
  QToolButton* back_;
  QToolButton* play_;
  QToolButton* pause_;
  QToolButton* stop_;
};

}  // namespace platform::audio
