// Every end of a run (End Run, QUIT, the pick-list's close box, the main window's Exit and its
// close box) on a drive that refuses the end's writes: while its box stands and the ticks go
// on, nothing of the ended player (of both, as the program ends) starts, sounds or is logged.
// The program started as the station starts it, both players, the engine rendered by the
// test and the clock moved by hand.
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <memory>
#include <vector>

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "RandomStarts.h"
#include "WindowTestKit.h"
#include "platform/audio/AudioEngine.h"
#include "platform/time/Clock.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"

namespace {

namespace fs = platform::fs;
namespace paths = records::paths;
using platform::audio::MediaPlayer;

const char* const kNoBreaks = "0\r\n3\r\n6\r\n5\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";

class EndHoldsTheAir : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDirs({"C:\\ZDTEMPLT", "C:\\ZDTIME"});
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
  }
  void TearDown() override {
    platform::time::setRandom(nullptr);
    WindowTest::TearDown();
  }

  // No files, runs or logs of the case before; Monday 10:00; songs M1..M8 of 2 s on drive D,
  // the liners and legal ids, the station set up and Auto-Restart as told.
  void freshCase(bool autoRestart) {
    testsupport::runResetHooks();
    for (const QString& dir : {QStringLiteral("C:\\ZEDRA"), QStringLiteral("C:\\ZDTEMPLT")})
      for (const QString& f : fs::listFiles(dir, "*")) fs::Kill(dir + "\\" + f);
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    for (int i = 1; i <= 8; ++i) {
      const QString id = "M" + QString::number(i);
      writeRecord(id, {"2", id, "D", "Artist", "Song", "A", "06-15-01", "1999"});
      writeWav("D:\\ZDWAVE\\" + id + ".wav", 2000);
    }
    for (const char* id : {"LA", "LB"}) writeRecord(id, {"1.0", id, "D", "Liner", "J", "1", "06-15-01", ""});
    for (const char* id : {"LL1", "LL2"}) writeRecord(id, {"1.0", id, "D", "Station ID", "J", "1", "06-15-01", ""});
    for (const char* id : {"LA", "LB", "LL1", "LL2"}) writeWav(QString("D:\\ZDWAVE\\") + id + ".wav", 1000);
    std::vector<double> v;
    for (int i = 0; i < 997; ++i) v.push_back(((i * 7919) % 997) / 997.0);
    rnd = std::make_unique<platform::time::ScriptedRandom>(v);
    platform::time::setRandom(rnd.get());
    testsupport::writeHostFile(paths::RegOcxDta(), "1\r\n");
    testsupport::writeHostFile(paths::ResetOnDta(), autoRestart ? "\"1\"\r\n" : "\"0\"\r\n");
    testsupport::writeHostFile(paths::RandDataDta(), kNoBreaks);
    records::writeSwitch(records::PlayerSwitch::OverlapSeconds, "0");
    started = 0;
    watching = false;
  }

  static MDIFormMainMenu& menu() { return forms::get<MDIFormMainMenu>(); }
  static RandomForm1& random() { return forms::get<RandomForm1>(); }
  static PickListForm1& pickList() { return forms::get<PickListForm1>(); }
  static void click(ui::CommandButton& b) { event([&] { b.click(); }); }

  // The program as the station starts it, every start of either player's channels 1 and 2
  // counted while `watching`.
  void startProgram() {
    const auto count = [this](int, const MediaPlayer&) {
      if (watching) ++started;
    };
    bench::watchStarts(random().MMControl1, random().MMControl2, count);
    bench::watchStarts(pickList().MMControl1, pickList().MMControl2, count);
    event([] { menu().show(); });
    QCoreApplication::sendPostedEvents();
  }
  static void choose(const char* item) {
    QAction* a = menu().menuItem(item);
    ASSERT_NE(a, nullptr) << item;
    event([a] { a->trigger(); });
  }
  static void startRandom() {
    choose("RandomPlaybackMode");
    click(random().Start);
    ASSERT_EQ(random().RunActive, 1);
  }
  // An immediate list of M5..M8 started in the pick-list player.
  static void startPickList() {
    records::writePickMode(records::ImmediateMode);
    records::writePickList({"M5", "M6", "M7", "M8"});
    event([] { pickList().show(); });
    QCoreApplication::sendPostedEvents();
    click(pickList().Start);
    ASSERT_TRUE(records::currentRestartRecord().isPickListRun());
  }
  // Plays `ms` in steps of 10 ms: the audio, then the clock (every window's ticks).
  void play(int ms) {
    for (int done = 0; done < ms; done += 10) {
      platform::audio::AudioEngine::instance().render(441);
      QCoreApplication::sendPostedEvents();
      clock.advance(10);
    }
  }
  static int dayLogLines() { return lines("C:\\ZDTEMPLT\\Mon.LOG").size(); }
  static bool sounds(RandomForm1& r, PickListForm1& p) {
    for (MediaPlayer* mm : {&r.MMControl1, &r.MMControl2, &p.MMControl1, &p.MMControl2})
      if (mm->Mode() == MediaPlayer::ModePlaying) return true;
    return false;
  }

  std::unique_ptr<platform::time::ScriptedRandom> rnd;
  int started = 0;
  bool watching = false;
};

TEST_F(EndHoldsTheAir, NothingStartsSoundsOrIsLoggedWhileAnEndsBoxStands) {
  enum class End { PickListEndRun, PickListCloseBox, RandomEndRun, RandomQuit, MainExit, MainCloseBox };
  struct Case {
    const char* what;
    End end;
    bool autoRestart;
    bool folder;  // C:\ZEDRA read-only whole, else RESET.DTA alone refused
  } const cases[] = {
      {"pick-list End Run", End::PickListEndRun, true, true},
      {"pick-list close box", End::PickListCloseBox, false, true},
      {"random End Run", End::RandomEndRun, false, false},
      {"random QUIT, a timed start falling due under its box", End::RandomQuit, false, false},
      {"main window Exit, both players on air", End::MainExit, true, false},
      {"main window close box, both players on air", End::MainCloseBox, false, false},
  };
  for (const Case& c : cases) {
    for (const bool retry : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (retry ? ", Retry" : ", Cancel"));
      freshCase(c.autoRestart);
      const bool programEnds = c.end == End::MainExit || c.end == End::MainCloseBox;
      const bool pickListRuns = c.end == End::PickListEndRun || c.end == End::PickListCloseBox || programEnds;
      const bool randomRuns = c.end == End::RandomEndRun || programEnds;
      if (c.end == End::RandomQuit) records::writeRandomRestartRecord("");  // a run Auto-Restart left alone
      startProgram();
      if (randomRuns) startRandom();
      if (pickListRuns) startPickList();
      if (c.end == End::RandomQuit) {
        choose("RandomPlaybackMode");
        ASSERT_EQ(random().RunActive, 0);
        click(random().Command4);
        event([] {
          random().TimeList1.setText("10");
          random().TimeList2.setText("01");
          random().TimeList3.setText("AM");
        });
        click(random().TimeCommand1);
        clock.set(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 57)));
      }
      play(1500);
      ASSERT_TRUE(c.end == End::RandomQuit || sounds(random(), pickList())) << "a run on air";
      const QByteArray recordAtTheEnd = testsupport::readHostFile(paths::ResetDta());
      if (c.folder) fs::injectFault(paths::ZedraDir(), fs::PermissionDenied);
      else fs::injectFault(paths::ResetDta(), fs::PermissionDenied);

      // Several seconds of ticks while the box stands: each end, and each try again.
      int loggedUnderTheBox = 0;
      bool soundedUnderTheBox = false;
      const auto underTheBox = [&] {
        const int before = dayLogLines();
        watching = true;
        for (int second = 0; second < 6; ++second) {
          play(1000);
          soundedUnderTheBox = soundedUnderTheBox || sounds(random(), pickList());
        }
        watching = false;
        loggedUnderTheBox += dayLogLines() - before;
      };
      if (c.end == End::MainExit) boxes().expectMsgBox(platform::vbOK);  // "Are you sure"
      boxes().expectMsgBox(retry ? platform::vbRetry : platform::vbCancel, underTheBox);
      if (retry) boxes().expectMsgBox(platform::vbRetry, [&] {
          underTheBox();
          fs::clearFaults();
        });
      switch (c.end) {
        case End::PickListEndRun: click(pickList().EndRunCommand); break;
        case End::PickListCloseBox:
          event([] {
            QCloseEvent close;
            QCoreApplication::sendEvent(pickList().widget(), &close);
          });
          break;
        case End::RandomEndRun: click(random().EndRunCommand); break;
        case End::RandomQuit: click(random().Command2); break;
        case End::MainExit: EXPECT_THROW(choose("Exit"), platform::ProgramEnded); break;
        case End::MainCloseBox:
          EXPECT_THROW(event([] {
                         QCloseEvent close;
                         QCoreApplication::sendEvent(menu().widget(), &close);
                       }),
                       platform::ProgramEnded);
          break;
      }
      fs::clearFaults();
      boxes().verifyAllShown();
      EXPECT_EQ(started, 0) << "no item started under the box";
      EXPECT_EQ(loggedUnderTheBox, 0) << "no line logged under the box";
      EXPECT_FALSE(soundedUnderTheBox) << "the air is silent under the box";

      const auto& t = boxes().transcript();
      ASSERT_FALSE(t.empty());
      const QString text = t.back().text;
      EXPECT_EQ(t.back().title, "Run End Not Written");
      EXPECT_TRUE(text.contains(paths::ResetDta() + " Not Written: Permission denied (70)")) << text.toStdString();
      EXPECT_EQ(text.contains("as the player closes"), !programEnds) << text.toStdString();
      EXPECT_EQ(text.contains("as the program ends"), programEnds) << text.toStdString();
      // A setting that cannot be read (the folder refused) may still be on at the next start.
      const bool mayResume = c.autoRestart || c.folder;
      EXPECT_EQ(text.contains("Auto-Restart puts that run back on air"), mayResume) << text.toStdString();
      EXPECT_EQ(text.contains("Auto-Restart is off, so the next start does not resume it"), !mayResume)
          << text.toStdString();

      // Retry once the drive is writable ends the run for good; Cancel leaves the record as
      // it stood when the run was ended, nothing that aired after it.
      if (retry) EXPECT_FALSE(records::currentRestartRecord().isRandomRun() ||
                              records::currentRestartRecord().isPickListRun());
      else EXPECT_EQ(testsupport::readHostFile(paths::ResetDta()), recordAtTheEnd);
      if (!programEnds) {
        const bool randomEnded = c.end == End::RandomEndRun || c.end == End::RandomQuit;
        EXPECT_FALSE(randomEnded ? random().isLoaded() : pickList().isLoaded());
        // The window gone, its run stays ended.
        const int lines = dayLogLines();
        started = 0;
        watching = true;
        play(3000);
        watching = false;
        EXPECT_EQ(started, 0) << "no item started after the end";
        EXPECT_EQ(dayLogLines(), lines) << "no line logged after the end";
      }
      boxes().clear();
    }
  }
}

}  // namespace
