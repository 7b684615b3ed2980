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
// Events are queued to the window thread. The input's callback only copies the sound
// into a ring (kBufferSeconds long); a writer thread of the take writes it to the file,
// so a slow or stalled disk loses nothing until the ring is full (then the loss is
// reported as a fault and the take goes on).
//
// A take never touches FileName until it is saved: it is recorded into a temporary
// file beside it (FileName + ".~take"), whose header is kept valid while recording (a
// crash or power cut leaves the earlier file as it was and a playable take of what was
// recorded up to the last second). When the take ends (Stop, its limit, a lost input,
// platform::endProgram() or finaliseAll()) it is closed, synced and renamed over
// FileName; takeSaved() says so. A take that fails (the disk is full, the file cannot
// be closed) raises fault(message), is not saved and leaves FileName as it was.
//
// With setHoldTake(true) a take that ends is closed and synced but not renamed: it waits
// whole at its temporary name (takeHeld()) until the owner, having made sure that nothing
// else put audio under FileName meanwhile, saves it (saveTake) or drops it (discardTake).
// A held take left when the program ends is dropped: only its owner can write what goes
// with it (a record's length), and FileName stays whole as it was.
//
// A temporary file left by a crash, a kill or a power cut is no take of anyone: the audio it
// would have replaced is whole. removeLeftoverTake(s) removes it.
//
// A take that cannot start (no input device, a file that cannot be created) raises
// fault(message) and no OnStart; State() stays closed and an earlier take under the
// same name is left as it was.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/Capture.h"
#include "platform/audio/SampleRing.h"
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

  // Begins a take for FileName (a take in progress ends first).
  void Recording();
  // Ends the take and saves it as FileName; harmless when nothing is being recorded.
  void Stop();
  // True when the last take that ended was saved as FileName.
  bool takeSaved() const { return takeSaved_; }
  // Takes that end wait for saveTake() or discardTake() (set before Recording()).
  void setHoldTake(bool hold) { holdTake_ = hold; }
  // A whole take waits at its temporary name.
  bool takeHeld() const { return held_; }
  // Puts the held take in place over FileName; false (the fault says why, the take is
  // removed, FileName stays as it was) when it cannot. False when none is held.
  bool saveTake();
  // Removes the held take; FileName stays as it was.
  void discardTake();
  // Milliseconds recorded in the current (or last) take.
  qint64 Position() const;
  qint64 FileLength() const;
  int State() const { return recording_ ? StateRecording : StateClosed; }
  bool isRecording() const { return recording_; }
  QString lastError() const { return lastError_; }
  // Last peaks (0..1) of the left and right channel.
  float peakLeft() const { return meterLeft_; }
  float peakRight() const { return meterRight_; }

  // Test hooks. The capture factory makes the input of each take (nullptr: SDL); the
  // format chooser stands for the dialog (nullptr: the dialog).
  using CaptureFactory = std::function<std::unique_ptr<CaptureSource>()>;
  static void setCaptureFactory(CaptureFactory factory);
  using FormatChooser = std::function<std::optional<WaveFormat>(const WaveFormat& current)>;
  static void setFormatChooser(FormatChooser chooser);

  // Ends every take in progress (the program is ending).
  static void finaliseAll();

  // Removes the temporary file a crash left beside the file (Windows path, "D:\ZDWAVE\M1.WAV"),
  // or beside every file of a folder (removeLeftoverTakes); a take of this process under way
  // or held there stays. FileError when the folder cannot be read or the file removed.
  static void removeLeftoverTake(const QString& winPath);
  static void removeLeftoverTakes(const QString& winFolder);
  // The ending of those temporary files' names (".~take").
  static QString takeEnding();

  // How often the window thread looks at the take (meters, limit, faults), and how
  // often the writer writes what was captured, ms.
  static constexpr int kDrainMs = 50;
  // Sound the ring holds while the writer cannot write.
  static constexpr int kBufferSeconds = 10;
  // The temporary file of a take for a file name (host paths).
  static std::filesystem::path takePath(const std::filesystem::path& target);

  // Test hooks. Waits until the writer has written everything captured so far (false
  // when it has not within the time). While the writer is held it writes nothing (a
  // stalled disk); ending a take releases it.
  bool waitWritten(int timeoutMs = 10000);
  static bool waitAllWritten(int timeoutMs = 10000);  // of every take in progress
  static void holdWriter(bool hold);
  // Frames lost because the ring was full, in the current (or last) take.
  qint64 framesLost() const { return lost_.load(); }

 signals:
  void OnStart();
  void OnData(int frames);
  void OnStop();
  void levels(float left, float right);
  void fault(const QString& message);

 private:
  void capture(const float* data, int frames);  // the input's thread
  void writerLoop();                            // the take's writer thread
  bool writeOut();                              // writer: false when the file failed
  void finishTake();
  // Renames the take over the target; the failure's text, empty when it was saved.
  QString putTakeInPlace();
  void failStart(const QString& message);
  void startTimer();
  void stopTimer();
  void tick();
  void report(const QString& message);
  // The program is ending: a take in progress ends, and one held for its owner is dropped.
  void finalise();
  // Whether this recorder's take (under way or held) is at that host path.
  bool ownsTake(const std::filesystem::path& temp) const;
  template <class F>
  void post(F f);

  int deviceId_ = -1;
  QString fileName_;
  qint64 maxRecordTime_ = 0;
  WaveFormat format_;
  WaveFormat takeFormat_;
  bool recording_ = false;
  bool takeSaved_ = false;
  bool holdTake_ = false;
  bool held_ = false;
  QString lastError_;

  std::unique_ptr<CaptureSource> capture_;
  SampleRing ring_;
  std::atomic<qint64> captured_{0};  // frames in the ring or the file
  std::atomic<qint64> lost_{0};      // frames the full ring could not take
  std::atomic<float> peakLeft_{0};   // since the window thread last looked
  std::atomic<float> peakRight_{0};
  qint64 framesLimit_ = 0;
  qint64 reported_ = 0;  // captured frames already announced by OnData
  bool lossReported_ = false;

  // The writer thread and what it shares with the window thread.
  std::thread writer_;
  std::mutex writerMutex_;
  std::condition_variable writerWake_;
  std::condition_variable writerDone_;
  bool wake_ = false;       // guarded by writerMutex_
  bool stopping_ = false;   // guarded by writerMutex_
  QString writeError_;      // guarded by writerMutex_
  std::atomic<bool> writeFailed_{false};
  std::atomic<qint64> written_{0};
  std::vector<float> scratch_;  // the writer's
  qint64 framesSynced_ = 0;     // the writer's

  QString targetWin_;  // the take's file in Windows form, for the file layer's test faults
  std::filesystem::path target_;
  std::filesystem::path temp_;
  sf_private_tag* sf_ = nullptr;
  int fd_ = -1;
  float meterLeft_ = 0;
  float meterRight_ = 0;
  int timerId_ = 0;
  void* timerClock_ = nullptr;
  int finaliserId_ = 0;
};

}  // namespace platform::audio
