#pragma once
// Runs played by the timers: real players on short generated files, the engine rendered
// by the test and the window's ticks driven by the manual clock, step by step.
#include "PickListFixture.h"
#include "platform/audio/AudioEngine.h"

namespace picklisttest {

using platform::audio::MediaPlayer;
using players::SwitchValue;

class MonitorTest : public RunTest {
 protected:
  // A catalogue item on drive D with its audio of `seconds`, its record saying so.
  static void item(const QString& id, double seconds, const QString& ext = ".wav") {
    song(id, QString::number(seconds), "Artist", "Title of " + id);
    const QString file = "D:\\ZDWAVE\\" + id + ext;
    if (ext == ".mp3") writeMp3(file, static_cast<int>(seconds * 44100 / 1152));
    else writeWav(file, static_cast<int>(seconds * 1000));
  }
  // A fresh case of a table: no files, starts or logs of the one before.
  void freshCase() {
    testsupport::runResetHooks();
    clearZedra();
    starts.clear();
    try {
      platform::fs::Kill("C:\\ZDTEMPLT\\*.*");
    } catch (const platform::fs::FileError&) {
    }
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
  }
  static PickListForm1& run(const QStringList& lineup, const QString& overlap = "0",
                            const QString& name = "LINEUP.TPP") {
    records::writeSwitch(records::PlayerSwitch::OverlapSeconds, overlap);
    return start(name, lineup);
  }
  // Plays `ms` in steps of 10 ms: the audio first, then the clock, so that every tick sees
  // the audio played up to its time. Each item start is noted as "<id>@<channel>".
  void play(int ms) {
    auto& p = player();
    for (int done = 0; done < ms; done += 10) {
      platform::audio::AudioEngine::instance().render(441);
      clock.advance(10);
      if (!p.isLoaded()) continue;
      noteStart(p.MMControl1, 1);
      noteStart(p.MMControl2, 2);
    }
  }
  // Plays until `until` holds (checked every 10 ms) or `limitMs` has passed.
  bool playUntil(const std::function<bool()>& until, int limitMs) {
    for (int done = 0; done < limitMs; done += 10) {
      if (until()) return true;
      play(10);
    }
    return until();
  }
  static double position(MediaPlayer& mm) { return mm.Position() / 1000.0; }
  static QString idOf(const MediaPlayer& mm) {
    const QString f = mm.FileName();
    return f.mid(f.lastIndexOf('\\') + 1).section('.', 0, 0);
  }
  // The ids of the day log, in order.
  static QStringList logged() {
    QStringList v;
    for (const QString& l : dayLog()) v << l.section(',', 2, 2).remove('"');
    return v;
  }
  // The day log holds each song and spot of `lineup` once, in its order (liners and legal IDs
  // are left aside: a lineup's legal ID plays under a song's tail).
  static void expectEachLoggedOnce(const QStringList& lineup) {
    QStringList heard;
    for (const QString& id : lineup)
      if (!id.startsWith('>') && !id.startsWith('L')) heard << id;
    QStringList loggedHere;
    for (const QString& id : logged())
      if (!id.startsWith('L')) loggedHere << id;
    EXPECT_EQ(loggedHere, heard);
  }

  QStringList starts;

 private:
  void noteStart(MediaPlayer& mm, int channel) {
    const bool playing = mm.Mode() == MediaPlayer::ModePlaying;
    QString& last = channel == 1 ? last1_ : last2_;
    const QString now = playing && mm.Position() < 100 ? mm.FileName() : QString();
    if (playing && mm.Position() < 100 && now != last) starts << idOf(mm) + "@" + QString::number(channel);
    if (!playing || mm.Position() >= 100) last.clear();
    else last = now;
  }
  QString last1_, last2_;
};

}  // namespace picklisttest
