#pragma once
// What every recorder window shares: the recorder format kept in the settings store, the
// seconds texts of the take and of its audition, the take's fixed path and the
// microphone picture.
#include <QPixmap>
#include <QString>
#include <functional>

namespace platform::ui {
class Form;
}

namespace platform::audio {

class WaveRecorder;

// The settings key and value of the recorder format, one for every recorder window.
inline QString recorderFormatKey() { return QStringLiteral("Software\\SwiftSoft"); }
inline QString recorderFormatValue() { return QStringLiteral("WaveRecorderFormat"); }

// The stored format, else the design format: a format only chosen in the dialog never
// outlives the next load.
void loadStoredFormat(WaveRecorder& recorder);
// Stores the recorder's current format.
void storeFormat(WaveRecorder& recorder);

// Milliseconds as seconds on screen: the shortest decimal form ("5", "0.5", "12.345").
QString secondsText(qint64 ms);
// An audition position: "12.3 Seconds".
QString positionText(qint64 ms);

// Makes <drive>:<folder> current (FileError when the drive or folder is missing) and
// returns the full path of a bare take name there. The path is fixed from then on: the
// audition and the erase use it even after another window has moved the current directory.
QString enterTakeFolder(const QString& drive, const QString& folder, const QString& bareName);

// A recorder window's handlers of the recorder's events.
struct RecorderHandlers {
  std::function<void()> onStart, onData, onStop;
  std::function<void(const QString&)> onFault;
};
// Connects the recorder's queued events to the window's handlers, each run as a handler of
// the window; one that arrives after the window has closed (the OnStop of the closing Stop)
// finds nothing to update and is dropped.
void connectRecorderEvents(WaveRecorder& recorder, platform::ui::Form& window, RecorderHandlers handlers);

// The picture of a recorder window.
QPixmap microphonePicture(int size);

}  // namespace platform::audio
