#include "MDIMainMenu/players/RunConsole.h"

#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "records/Numbers.h"
#include "records/PlayerFiles.h"

namespace players {

namespace {
constexpr double kDaySeconds = 86400.0;

bool isSong(const MediaPlayer& channel) {
  const QString name = channel.FileName();
  return name.size() >= 11 && name.at(10) == QLatin1Char('M');
}

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
}  // namespace

std::optional<Sounding> soundingOn(const MediaPlayer& channel, bool leaving, std::optional<double> secondsLeft) {
  const int mode = channel.Mode();
  if (mode != MediaPlayer::ModePlaying && mode != MediaPlayer::ModePaused) return std::nullopt;
  return Sounding{itemKindOfFile(channel.FileName()),
                  secondsLeft.value_or((channel.Length() - channel.Position()) / 1000.0), leaving};
}

double secondsBetween(double from, double to) {
  const double d = to - from;
  return d < 0 ? d + kDaySeconds : d;
}

QString elapsedCaption(double seconds) { return QStringLiteral(" Elapsed: ") + records::Format(seconds, "0.0"); }

void showChannels(ui::ControlArray<ui::Label>& labels, const Channels& channels) {
  for (int n = 1; n <= 4; ++n) {
    const int mode = channels[n - 1]->Mode();
    const QString name = QStringLiteral("Ch-") + QString::number(n);
    if (mode == MediaPlayer::ModePlaying) labels[n - 1].setCaption(name + QStringLiteral(" = Open"));
    else if (mode == MediaPlayer::ModeNotOpen) labels[n - 1].setCaption(name + QStringLiteral(" = Closed"));
  }
}

bool competingOverlapGuard(const Channels& channels, ui::ListBox& errorList, const PlayerRules& rules) {
  MediaPlayer& one = *channels[0];
  MediaPlayer& two = *channels[1];
  if (!isSong(one) || !isSong(two)) return false;
  if (one.Mode() != MediaPlayer::ModePlaying || two.Mode() != MediaPlayer::ModePlaying) return false;
  if (one.Position() / 1000.0 >= rules.guardSeconds || two.Position() / 1000.0 >= rules.guardSeconds) return false;
  errorList.AddItem(QStringLiteral("Competing Overlap Aborted"));
  try {
    records::appendErrorLog(QLatin1Char(rules.logSource), platform::time::clock().now(),
                            QStringLiteral(" Competing Overlap Aborted"));
  } catch (const platform::fs::FileError&) {
  }
  two.setCommand(QStringLiteral("Close"));
  return true;
}

double resumedItemStart(double itemStart, double pauseStart, double tick, bool requeued, double now) {
  if (requeued) return now;
  return itemStart + secondsBetween(pauseStart, tick);
}

QString playingText(const PlayerRules& rules) {
  return blanks(rules.playingBlanks) + QStringLiteral("Digital Audio Playback in Progress");
}

QColor statusGreen() { return ui::rgb(192, 255, 192); }

void Console::pause(const QString& statusText) {
  Text1.setText(statusText);
  for (int n = 0; n < 3; ++n)
    if (channels[n]->Mode() == MediaPlayer::ModePlaying) channels[n]->setCommand(QStringLiteral("Pause"));
  PauseCommand.setEnabled(false);
  RequeueCommand.setEnabled(false);
  GoLive.setEnabled(false);
  ContinueCommand.SetFocus();
}

void Console::resume(const QString& statusText) {
  for (int n = 0; n < 3; ++n)
    if (channels[n]->Mode() == MediaPlayer::ModePaused) channels[n]->setCommand(QStringLiteral("Play"));
  Text1.setText(statusText);
  for (ui::CommandButton* b : {&PauseCommand, &RequeueCommand, &BeginNextCommand, &GoLive}) b->setEnabled(true);
}

bool Console::requeue(int current) {
  MediaPlayer& outgoing = *channels[current == 2 ? 0 : 1];
  const bool closing = outgoing.Mode() != MediaPlayer::ModeNotOpen;
  if (closing) outgoing.setCommand(QStringLiteral("Close"));
  channels[current == 2 ? 1 : 0]->setCommand(QStringLiteral("Prev"));
  channels[2]->setCommand(QStringLiteral("Prev"));
  return closing;
}

bool Console::toggleGoLive(bool pending) {
  if (pending) {
    GoLive.setCaption(QStringLiteral("Go &Live Next"));
    Text1.setBackColor(statusGreen());
    Text1.setText(blanks(61) + QStringLiteral("Live Cancelled!"));
    return false;
  }
  Text1.setBackColor(ui::qbColor(14));
  Text1.setText(blanks(36) + QStringLiteral("Going Live After Current Selection Ends"));
  GoLive.setCaption(QStringLiteral("Cancel &Live"));
  return true;
}

void Console::showLiveBreak() {
  Text1.setText(QStringLiteral("AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume"));
  GoLive.setCaption(QStringLiteral("LIVE NOW!"));
  GoLive.setEnabled(false);
  ContinueCommand.SetFocus();
  CurrLabel[0].setCaption(QStringLiteral(" LIVE !"));
  CurrLabel[1].setCaption(QStringLiteral(" "));
  CurrLabel[2].setCaption(QStringLiteral(" "));
  PauseCommand.setEnabled(false);
  RequeueCommand.setEnabled(false);
}

void Console::endLiveBreak() {
  for (ui::CommandButton* b : {&PauseCommand, &RequeueCommand, &BeginNextCommand}) b->setEnabled(true);
  Text1.setBackColor(statusGreen());
  GoLive.setCaption(QStringLiteral("Go &Live Next"));
  GoLive.setEnabled(true);
}

void Console::showNothingPlayable(const QString& why, int retrySeconds) {
  Text1.setBackColor(ui::qbColor(12));
  Text1.setText(QStringLiteral("  NOTHING PLAYING: No Playable Audio Found - Trying Again Every ") +
                QString::number(retrySeconds) + QStringLiteral(" Seconds"));
  CurrLabel[0].setCaption(QStringLiteral(" Nothing Playing"));
  CurrLabel[1].setCaption(u' ' + why);
  CurrLabel[2].setCaption(QStringLiteral(" "));
  CurrLabel[3].setCaption(QStringLiteral(" Elapsed: "));
  CurrLabel[4].setCaption(QStringLiteral(" "));
}

OutputWatch::OutputWatch(std::function<void(const QString&)> report) {
  auto& engine = platform::audio::AudioEngine::instance();
  QObject::connect(&engine, &platform::audio::AudioEngine::outputFault, this, [report](const QString& message) {
    ui::dispatch([&] { report(QStringLiteral(" Audio Output Lost: ") + message); });
  });
  QObject::connect(&engine, &platform::audio::AudioEngine::outputRestored, this,
                   [report] { ui::dispatch([&] { report(QStringLiteral(" Audio Output Restored")); }); });
}

}  // namespace players
