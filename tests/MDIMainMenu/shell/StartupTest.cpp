// Start-up (caption, restart dispatch, splash hand-over), "E&xit" and the close handling.
#include <QCloseEvent>
#include <QCoreApplication>

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/shell/frmSplash.h"
#include "ShellFixture.h"
#include "records/PlayerFiles.h"

namespace shelltest {
namespace {

const QByteArray kCleared = "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n";

TEST_F(ShellTest, CaptionIsTheFixedStartAndTheStationText) {
  startSetUp();
  EXPECT_EQ(menu().Caption(), "Zedra 4   ");

  restartProgram();
  put(paths::CustomDta(), "\"WZDR 1490 AM\"\r\n");
  startProgram();
  EXPECT_EQ(menu().Caption(), "Zedra 4   WZDR 1490 AM");
}

TEST_F(ShellTest, RestartDispatchOpensOnlyTheRecordedPlayer) {
  struct Case {
    const char* resetOn;  // nullptr: no RESETON.DTA
    const char* reset;    // nullptr: no RESET.DTA
    const char* opens;    // "random", "picklist" or ""
  };
  const Case cases[] = {
      {"\"1\"\r\n", "\"1\"\r\n\"RANDOM\"\r\n\"X\"\r\n\"\"\r\n", "random"},
      {"\"1\"\r\n", "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n\"12\"\r\n", "picklist"},
      {"\"1\"\r\n", "\"1\"\r\n\"random\"\r\n", ""},  // exact, case-sensitive
      {"\"1\"\r\n", "\"1\"\r\n\"Picklist\"\r\n", ""},
      {"\"1\"\r\n", kCleared.constData(), ""},
      {"\"1\"\r\n", "\"0\"\r\n\"RANDOM\"\r\n", ""},
      {"\"1\"\r\n", "\"1\"\r\n", ""},  // no second line
      {"\"1\"\r\n", nullptr, ""},
      {"\"0\"\r\n", "\"1\"\r\n\"RANDOM\"\r\n", ""},
      {"\"01\"\r\n", "\"1\"\r\n\"RANDOM\"\r\n", ""},
      {nullptr, "\"1\"\r\n\"PICKLIST\"\r\n", ""},
  };
  putRandomCatalogue();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("RESETON ") + (c.resetOn ? c.resetOn : "missing") + " RESET " +
                 (c.reset ? c.reset : "missing"));
    restartProgram();
    clearSettings();
    if (c.resetOn) put(paths::ResetOnDta(), c.resetOn);
    if (c.reset) put(paths::ResetDta(), c.reset);
    const std::string opens = c.opens;
    if (opens == "picklist") {
      // The lineup the pick-list player resumes by itself.
      put(paths::PikModeDta(), "0\r\n");
      put(paths::StorePikDta(), "\"MON.TPT\"\r\n");
      QByteArray lineup;
      for (int i = 1; i <= 12; ++i) lineup += "\"M" + QByteArray::number(i) + "\",\"\"\r\n";
      put("C:\\ZDTEMPLT\\MON.TPT", lineup + "\"\",\"\"\r\n");
    }
    const QString dirBefore = platform::fs::CurDir('C');
    startSetUp();
    EXPECT_EQ(howShown(forms::get<RandomForm1>()), opens == "random" ? "owned" : "unloaded");
    EXPECT_EQ(howShown(forms::get<PickListForm1>()), opens == "picklist" ? "owned" : "unloaded");
    if (opens == "picklist") {
      // The player reads the record itself and resumes; it moves the directory and plays on.
      auto& player = forms::get<PickListForm1>();
      EXPECT_TRUE(player.List6.List(player.List6.ListCount() - 1).startsWith("Auto-Restart Complete: "));
      continue;
    }
    if (opens == "random") {
      // The random player resumes the run by itself too, and its START writes the record again.
      auto& player = forms::get<RandomForm1>();
      EXPECT_EQ(player.List6.List(1).left(23), "Auto-Restart Complete: ");
      EXPECT_EQ(file(paths::ResetDta()), "\"1\"\r\n\"RANDOM\"\r\n\"\"\r\n\"\"\r\n");
    } else {
      // The main window leaves the record and the directory alone.
      EXPECT_EQ(file(paths::ResetDta()), QByteArray(c.reset ? c.reset : ""));
    }
    // The random player's own load ends in C:\ZEDRA.
    EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
    EXPECT_EQ(platform::fs::CurDir('C'), opens == "random" ? QString("C:\\ZEDRA") : dirBefore);
  }
}

// A power cut can leave a log ending in NUL bytes (its new size reached the disk, its record
// did not), a crash inside an append part of a line: the start cuts both back before
// anything reads the logs, and leaves whole logs alone.
TEST_F(ShellTest, StartCutsEachLogBackToItsLastLineEnd) {
  const QByteArray two = "\"01-05-2026\",\"09:00:00 AM\",\"M1\",\"A\",\"R\"\r\n"
                         "\"01-05-2026\",\"09:03:00 AM\",\"S1\",\"B\",\"R\"\r\n";
  const QByteArray error = "\"R 01-05-26 9:00:00 a D:\\ZDWAVE\\M12.wav = Empty!!!\"\r\n";
  put("C:\\ZDTEMPLT\\Mon.LOG", two + QByteArray(48, '\0'));
  put("C:\\ZDTEMPLT\\FRI.LOG", two + "\"01-09-2026\",\"10:00:00 AM\",\"M");
  put("C:\\ZDTEMPLT\\Wed.LOG", two);
  put(paths::ZdErrorLog(), error + QByteArray(48, '\0'));
  startSetUp();
  EXPECT_EQ(file("C:\\ZDTEMPLT\\Mon.LOG"), two);
  EXPECT_EQ(file("C:\\ZDTEMPLT\\FRI.LOG"), two);
  EXPECT_EQ(file("C:\\ZDTEMPLT\\Wed.LOG"), two);
  EXPECT_EQ(file(paths::ZdErrorLog()), error);
  EXPECT_EQ(records::readPlayLog(file("C:\\ZDTEMPLT\\MON.LOG"), [](const records::PlayLogRecord&) {}), 2);
  EXPECT_FALSE(exists("C:\\ZDTEMPLT\\TUE.LOG")) << "a missing log is not made";
}

TEST_F(ShellTest, SplashHandsOverToTheMainWindowOnceAfter2800ms) {
  startSetUp();
  auto& splash = forms::get<frmSplash>();
  EXPECT_EQ(howShown(menu()), "hidden");
  EXPECT_EQ(howShown(splash), "free");
  EXPECT_EQ(splash.lblVersion.Caption(), "Version 4.0.23");

  clock.advance(2799);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_FALSE(menu().isVisible());
  clock.advance(1);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_TRUE(menu().isVisible());
  EXPECT_FALSE(menu().Timer1.isTicking());

  // Later ticks would show the splash's state again: there are none.
  menu().hide();
  clock.advance(60000);
  EXPECT_FALSE(menu().isVisible());
}

TEST_F(ShellTest, AKeyClosesTheSplashAndTheMainWindowStillComesUpAtTheTick) {
  startSetUp();
  auto& splash = forms::get<frmSplash>();
  int key = 'x';
  splash.Form_KeyPress(key);
  EXPECT_FALSE(splash.isLoaded());
  clock.advance(2800);
  EXPECT_FALSE(splash.isLoaded());  // a closed splash stays closed
  EXPECT_TRUE(menu().isVisible());

  restartProgram();
  startSetUp();
  forms::get<frmSplash>().Frame1_Click();
  EXPECT_FALSE(forms::get<frmSplash>().isLoaded());
}

TEST_F(ShellTest, ExitAsksThenClearsTheRecordAndEnds) {
  const QByteArray running = "\"1\"\r\n\"RANDOM\"\r\n\"X\"\r\n\"\"\r\n";
  struct Case {
    int answer;
    const char* keepFlag;  // RESETRND.DTA before; nullptr: missing
    QByteArray resetAfter;
    QByteArray keepAfter;  // "" when missing
    bool ends;
  };
  const Case cases[] = {
      {platform::vbCancel, "\"1\"\r\n", running, "\"1\"\r\n", false},
      {platform::vbOK, "\"1\"\r\n", kCleared, "\"0\"\r\n", true},
      {platform::vbOK, "\"0\"\r\n", kCleared, "\"0\"\r\n", true},
      {platform::vbOK, nullptr, kCleared, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer ") + std::to_string(c.answer) + " RESETRND " + (c.keepFlag ? c.keepFlag : "missing"));
    restartProgram();
    clearSettings();
    put(paths::ResetDta(), running);
    if (c.keepFlag) put(paths::ResetRndDta(), c.keepFlag);
    startSetUp();
    clock.advance(2800);
    dialogs().expectMsgBox(c.answer);
    if (c.ends) EXPECT_THROW(choose("Exit"), platform::ProgramEnded);
    else EXPECT_NO_THROW(choose("Exit"));
    const auto& box = dialogs().transcript().back();
    EXPECT_EQ(box.text, "Are you sure you want to exit?");
    EXPECT_EQ(box.title, "Zedra");
    EXPECT_EQ(box.style, platform::vbOKCancel + platform::vbQuestion);
    EXPECT_EQ(file(paths::ResetDta()), c.resetAfter);
    EXPECT_EQ(file(paths::ResetRndDta()), c.keepAfter);
  }
}

TEST_F(ShellTest, ClosingTheMainWindowKeepsTheRecordOnceWhenTheFlagSaysSo) {
  const QByteArray running = "\"1\"\r\n\"PICKLIST\"\r\n\"X\"\r\n\"7\"\r\n";
  struct Case {
    const char* keepFlag;
    QByteArray resetAfter;
    QByteArray keepAfter;
  };
  const Case cases[] = {
      {"\"1\"\r\n", running, "\"0\"\r\n"},
      {"\"0\"\r\n", kCleared, "\"0\"\r\n"},
      {"\"1 \"\r\n", kCleared, "\"1 \"\r\n"},
      {"1\r\n", running, "\"0\"\r\n"},  // a bare 1 reads the same
      {"", kCleared, ""},
      {nullptr, kCleared, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("RESETRND ") + (c.keepFlag ? c.keepFlag : "missing"));
    restartProgram();
    clearSettings();
    put(paths::ResetDta(), running);
    if (c.keepFlag) put(paths::ResetRndDta(), c.keepFlag);
    startSetUp();
    clock.advance(2800);
    // The close box: the program ends before any other window is asked (the player is
    // loaded but not activated, so it does not resume and rewrite the record itself).
    forms::get<PickListForm1>().load();
    QCloseEvent close;
    EXPECT_THROW(QCoreApplication::sendEvent(menu().widget(), &close), platform::ProgramEnded);
    EXPECT_TRUE(forms::get<PickListForm1>().isLoaded());
    EXPECT_EQ(file(paths::ResetDta()), c.resetAfter);
    EXPECT_EQ(file(paths::ResetRndDta()), c.keepAfter);
  }
}

// Exit, the close box or the window's unload with RESET.DTA refused: the program does not end
// silently with the run still named (it would come back at the next start). A box names the
// file and what follows; Retry once the drive is writable clears it, Cancel ends the program
// with the record as it was and the failure in the error log.
TEST_F(ShellTest, AnEndThatCannotClearTheRecordIsToldAndClearsItOnRetry) {
  const QByteArray running = "\"1\"\r\n\"RANDOM\"\r\n";
  enum class Way { Exit, CloseBox, Unload };
  for (Way way : {Way::Exit, Way::CloseBox, Way::Unload}) {
    for (bool retry : {false, true}) {
      SCOPED_TRACE(std::to_string(int(way)) + (retry ? " retry" : " cancel"));
      restartProgram();
      clearSettings();
      put(paths::ResetDta(), running);
      startSetUp();
      clock.advance(2800);
      platform::fs::injectFault(paths::ResetDta(), 61);
      auto& boxes = dialogs();
      boxes.clear();
      if (way == Way::Exit) boxes.expectMsgBox(platform::vbOK);
      boxes.expectMsgBox(retry ? platform::vbRetry : platform::vbCancel, [retry] {
        if (retry) platform::fs::clearFaults();
      });
      if (way == Way::Exit) {
        EXPECT_THROW(choose("Exit"), platform::ProgramEnded);
      } else if (way == Way::CloseBox) {
        QCloseEvent close;
        EXPECT_THROW(QCoreApplication::sendEvent(menu().widget(), &close), platform::ProgramEnded);
      } else {
        EXPECT_THROW(menu().unload(), platform::ProgramEnded);
      }
      platform::fs::clearFaults();
      boxes.verifyAllShown();
      ASSERT_EQ(boxes.transcript().size(), way == Way::Exit ? 2u : 1u);
      const auto& box = boxes.transcript().back();
      EXPECT_EQ(box.style, platform::vbRetryCancel + platform::vbExclamation);
      EXPECT_TRUE(box.text.contains(paths::ResetDta() + " Not Written: " + platform::fs::errorText(61) + " (61)"))
          << box.text.toStdString();
      // No Auto-Restart setting: the record left brings nothing back by itself.
      EXPECT_TRUE(box.text.contains("These files could not be written as the program ends"))
          << box.text.toStdString();
      EXPECT_TRUE(box.text.contains("Auto-Restart is off, so the next start does not resume it"))
          << box.text.toStdString();
      EXPECT_EQ(file(paths::ResetDta()), retry ? kCleared : running);
      EXPECT_TRUE(file(paths::ZdErrorLog()).contains("RESET.DTA Not Written"));
    }
  }
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// The random player's load (with its resume) runs once per opening: the menu and the
// restart dispatch only bring an open player forward. Each load adds one error-list head.
TEST_F(ShellTest, TheRandomPlayerOpensOnceWhoeverAsks) {
  putRandomCatalogue();
  for (bool dispatch : {false, true}) {
    SCOPED_TRACE(dispatch ? "dispatch, then the menu" : "the menu twice");
    restartProgram();
    clearSettings();
    if (dispatch) {
      put(paths::ResetOnDta(), "\"1\"\r\n");
      put(paths::ResetDta(), "\"1\"\r\n\"RANDOM\"\r\n\"X\"\r\n\"\"\r\n");
    }
    startSetUp();
    clock.advance(2800);
    auto& player = forms::get<RandomForm1>();
    if (!dispatch) choose("RandomPlaybackMode");
    ASSERT_TRUE(player.isLoaded());
    choose("RandomPlaybackMode");
    int heads = 0;
    for (int i = 0; i < player.List6.ListCount(); ++i) heads += player.List6.List(i) == "-- error log --";
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(howShown(player), "owned");
  }
}

}  // namespace
}  // namespace shelltest
