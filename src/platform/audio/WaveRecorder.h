#pragma once
// The recorder control: records the sound input into a RIFF WAVE PCM file and feeds
// two level meters (WaveLevel).
//
//   recorder.setDeviceID(-1);                         // default input
//   recorder.LoadFormatFromRegistry(Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat");
//   label->setText(recorder.InputFormat());           // "PCM 44100 Hz, 16 Bit, Stereo"
//   recorder.setFileName("S1234.WAV");                // resolved when the take starts
//   recorder.setMaxRecordTime(30000);                 // ms; the take ends by itself
//   recorder.Recording();                             // OnStart, OnData..., OnStop follow
//   recorder.Stop();  recorder.FileLength();          // ms of the take
//
// Events are queued to the window thread. The file's header is kept valid while
// recording (a crash or power cut leaves a playable take of what was recorded up to
// the last second); a take in progress is closed by platform::endProgram() (and by
// finaliseAll()) with everything captured.
//
// A take that cannot start (no input device, a file that cannot be created) raises
// fault(message) and no OnStart; State() stays closed and an earlier take under the
// same name is left as it was.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/Capture.h"
#include "platform/settings/Registry.h"

struct sf_private_tag;

namespace platform::audio {

struct WaveFormat {
  int rate = 44100;
  int bits = 16;
  int channels = 2;
  bool operator==(const WaveFormat&) const = default;
  bool valid() const;
  // "PCM 44100 Hz, 16 Bit, Stereo"
  QString text() const;
  // The stored layout: "44100,16,2".
  QString toSetting() const;
  static std::optional<WaveFormat> fromSetting(const QString& text);
};

class WaveRecorder : public QObject {
  Q_OBJECT
 public:
  static constexpr int StateClosed = 1;
  static constexpr int StateRecording = 2;

  explicit WaveRecorder(QObject* parent = nullptr);
  ~WaveRecorder() override;  // ends a take in progress

  int DeviceID() const { return deviceId_; }
  void setDeviceID(int id) { deviceId_ = id; }
  QString FileName() const { return fileName_; }
  void setFileName(const QString& name) { fileName_ = name; }
  // Milliseconds; 0 or less records until Stop.
  qint64 MaxRecordTime() const { return maxRecordTime_; }
  void setMaxRecordTime(qint64 ms) { maxRecordTime_ = ms; }

  WaveFormat format() const { return format_; }
  void setFormat(const WaveFormat& f);
  QString InputFormat() const { return format_.text(); }
  // The stored format becomes the current one; false (format unchanged) when none is stored.
  bool LoadFormatFromRegistry(platform::settings::Hive hive, const QString& key, const QString& name);
  void SaveFormatInRegistry(platform::settings::Hive hive, const QString& key, const QString& name);
  // The format dialog (modal); the choice becomes the current format, Cancel keeps it.
  void SelectFormat();

  // Begins a take into FileName (a take in progress ends first).
  void Recording();
  // Ends the take; harmless when nothing is being recorded.
  void Stop();
  // Milliseconds recorded in the current (or last) take.
  qint64 Position() const;
  qint64 FileLength() const;
  int State() const { return recording_ ? StateRecording : StateClosed; }
  bool isRecording() const { return recording_; }
  QString lastError() const { return lastError_; }
  // Last peaks (0..1) of the left and right channel.
  float peakLeft() const { return peakLeft_; }
  float peakRight() const { return peakRight_; }

  // Test hooks. The capture factory makes the input of each take (nullptr: SDL); the
  // format chooser stands for the dialog (nullptr: the dialog).
  using CaptureFactory = std::function<std::unique_ptr<CaptureSource>()>;
  static void setCaptureFactory(CaptureFactory factory);
  using FormatChooser = std::function<std::optional<WaveFormat>(const WaveFormat& current)>;
  static void setFormatChooser(FormatChooser chooser);

  // Ends every take in progress (the program is ending).
  static void finaliseAll();

  // How often captured sound is written to the file, ms.
  static constexpr int kDrainMs = 50;

 signals:
  void OnStart();
  void OnData(int frames);
  void OnStop();
  void levels(float left, float right);
  void fault(const QString& message);

 private:
  bool drain();  // writes what was captured; true when the take's limit is reached
  void finishTake();
  void failStart(const QString& message);
  void startTimer();
  void stopTimer();
  void tick();
  template <class F>
  void post(F f);

  int deviceId_ = -1;
  QString fileName_;
  qint64 maxRecordTime_ = 0;
  WaveFormat format_;
  WaveFormat takeFormat_;
  bool recording_ = false;
  QString lastError_;

  std::unique_ptr<CaptureSource> capture_;
  std::mutex queueMutex_;
  std::vector<float> queue_;  // guarded by queueMutex_: captured, not yet written

  sf_private_tag* sf_ = nullptr;
  int fd_ = -1;
  qint64 framesWritten_ = 0;
  qint64 framesLimit_ = 0;
  qint64 framesSynced_ = 0;
  bool writeFailed_ = false;
  float peakLeft_ = 0;
  float peakRight_ = 0;
  int timerId_ = 0;
  void* timerClock_ = nullptr;
  int finaliserId_ = 0;
};

}  // namespace platform::audio
