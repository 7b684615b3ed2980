#include "platform/audio/RecorderWindow.h"

#include <QPainter>

#include "platform/audio/WaveRecorder.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Form.h"
#include "records/Numbers.h"

namespace platform::audio {

using platform::settings::Hive;

void connectRecorderEvents(WaveRecorder& recorder, platform::ui::Form& window, RecorderHandlers handlers) {
  auto inWindow = [&window](const std::function<void()>& handler) {
    if (window.isLoaded()) platform::ui::runHandler(handler);
  };
  QObject::connect(&recorder, &WaveRecorder::OnStart, &recorder, [inWindow, f = handlers.onStart] { inWindow(f); });
  QObject::connect(&recorder, &WaveRecorder::OnData, &recorder, [inWindow, f = handlers.onData] { inWindow(f); });
  QObject::connect(&recorder, &WaveRecorder::OnStop, &recorder, [inWindow, f = handlers.onStop] { inWindow(f); });
  QObject::connect(&recorder, &WaveRecorder::fault, &recorder, [inWindow, f = handlers.onFault](const QString& m) {
    inWindow([&f, &m] { f(m); });
  });
}

void loadStoredFormat(WaveRecorder& recorder) {
  if (!recorder.LoadFormatFromRegistry(Hive::CurrentUser, recorderFormatKey(), recorderFormatValue()))
    recorder.setFormat(WaveFormat{});
}

void storeFormat(WaveRecorder& recorder) {
  recorder.SaveFormatInRegistry(Hive::CurrentUser, recorderFormatKey(), recorderFormatValue());
}

QString secondsText(qint64 ms) { return records::CStr(static_cast<double>(ms) / 1000.0); }

QString positionText(qint64 ms) { return secondsText(ms) + QStringLiteral(" Seconds"); }

QString enterTakeFolder(const QString& drive, const QString& folder, const QString& bareName) {
  platform::fs::ChDrive(drive);
  platform::fs::ChDir(folder);
  return platform::fs::fullPath(bareName);
}

QPixmap microphonePicture(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size;
  p.setPen(QPen(Qt::darkGray, w / 14));
  p.setBrush(QColor(90, 90, 110));
  p.drawRoundedRect(QRectF(w * 0.36, w * 0.08, w * 0.28, w * 0.5), w * 0.14, w * 0.14);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(w * 0.26, w * 0.22, w * 0.48, w * 0.5), 180 * 16, 180 * 16);
  p.drawLine(QPointF(w * 0.5, w * 0.72), QPointF(w * 0.5, w * 0.88));
  p.drawLine(QPointF(w * 0.34, w * 0.9), QPointF(w * 0.66, w * 0.9));
  return pm;
}

}  // namespace platform::audio
