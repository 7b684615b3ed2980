// Closing the window: QUIT, End Run and the close box share one ending.
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "PickListFixture.h"

namespace picklisttest {
namespace {

using platform::audio::MediaPlayer;

TEST_F(PickListTest, EveryWayOfClosingEmptiesTheHandOverAndClearsTheRecord) {
  enum How { Quit, CloseBox, EndRun };
  struct Case {
    const char* mode;
    How how;
  };
  const Case cases[] = {{"0", Quit},  {"0", CloseBox},  {"0", EndRun},  {"1", Quit}, {"1", CloseBox},
                        {"4", Quit},  {"4", CloseBox},  {"4", EndRun}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " by " + std::to_string(c.how));
    testsupport::runResetHooks();
    clearZedra();
    // The template editor comes back only on a catalogue of two songs, spots and liners.
    for (const char* id : {"M1", "M2", "S1", "S2", "L1", "L2"}) writeRecord(id, {"1.0", id});
    const bool onAirAssist = QByteArray(c.mode) == "4";
    if (QByteArray(c.mode) == "0") handOver("MON.TPT", ids(3));
    else immediate(ids(3), onAirAssist ? "\"4\"" : "\"1\"");
    // The run of this lineup at its second event.
    const QByteArray onAir = QByteArray(c.mode) == "0" ? "\"MON.TPT\"" : "\"X\"";
    put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n" + onAir + "\r\n2\r\n");
    put(paths::StartTmp(), "\"09:00 AM\"\r\n");
    auto& p = open();
    ASSERT_TRUE(p.isLoaded());
    if (c.how == Quit) event([&] { p.Command2.click(); });
    if (c.how == CloseBox) closeBox();
    if (c.how == EndRun) event([&] { p.EndRunCommand_Click(); });
    EXPECT_FALSE(p.isLoaded());
    EXPECT_EQ(file(paths::PickListDta()), "\"\"\r\n");
    EXPECT_EQ(file(paths::StorePikDta()), "\"\"\r\n");
    EXPECT_EQ(file(paths::StartTmp()), "\"\"\r\n");
    EXPECT_EQ(file(paths::ResetDta()), kCleared);
    EXPECT_EQ(p.ActivationGuard, 0);
    EXPECT_EQ(p.LineupSeconds, 0);
    EXPECT_EQ(p.LineupTotalSeconds, 0);
    // The operator builds the next on-air-assist list.
    EXPECT_EQ(forms::get<BuildTemplate1>().isVisible(), onAirAssist);
    EXPECT_EQ(boxes().transcript().size(), 0u);
  }
}

TEST_F(PickListTest, ClosingKeepsARandomPlayersRecord) {
  const QByteArray random = "\"1\"\r\n\"RANDOM\"\r\n\"SAT1.TPL\"\r\n\"\"\r\n";
  handOver("MON.TPT", ids(3));
  auto& p = open();
  put(paths::ResetDta(), random);  // the random player started after this window opened
  event([&] { p.Command2.click(); });
  EXPECT_FALSE(p.isLoaded());
  EXPECT_EQ(file(paths::ResetDta()), random);
  EXPECT_EQ(file(paths::StorePikDta()), "\"\"\r\n");
}

TEST_F(PickListTest, ClosingClosesTheChannelsAndTheNextLoadFindsTheRunStateReset) {
  makeDrive('D');
  makeDir("D:\\ZDWAVE");
  writeWav("D:\\ZDWAVE\\M1.wav", 2000);
  handOver("MON.TPT", ids(3));
  auto& p = open();
  p.MMControl1.setFileName("D:\\ZDWAVE\\M1.wav");
  p.MMControl1.setCommand("Open");
  p.MMControl1.setCommand("Play");
  ASSERT_EQ(p.MMControl1.Mode(), MediaPlayer::ModePlaying);
  // A run broken off in the middle of everything.
  p.Paused = 1;
  p.LiveBreakPending = 1;
  p.RequeuePending = 1;
  p.OverlapRequested = 1;
  p.CurrentChannel = 2;
  p.HandBackPending = 1;
  p.PauseAfterBeginNext = 1;
  p.CountedByBeginNext = 1;
  p.ExpiredSkipCount = 40;
  p.ElapsedSeconds = 12.5;
  p.NotesShown = 1;
  event([&] { p.EndRunCommand.click(); });
  EXPECT_EQ(p.MMControl1.Mode(), MediaPlayer::ModeNotOpen);

  handOver("MON.TPT", ids(3));
  open();
  for (auto* v : {&p.Paused, &p.LiveBreakPending, &p.RequeuePending, &p.OverlapRequested, &p.CurrentChannel,
                  &p.HandBackPending, &p.PauseAfterBeginNext, &p.CountedByBeginNext})
    EXPECT_EQ(*v, 0);
  EXPECT_EQ(p.ExpiredSkipCount, 0);
  EXPECT_EQ(p.ElapsedSeconds, 0);
  EXPECT_EQ(p.NotesShown, 1);  // the notes toggle carries over
}

// Hand-over files that cannot be emptied would load the ended lineup at the next opening: the
// box names each with its cause before the window goes; Retry once the drive is writable
// empties them, Cancel closes the window and leaves them. The record is cleared either way.
TEST_F(PickListTest, AHandOverFileThatCannotBeEmptiedIsToldAndEmptiedOnRetry) {
  for (bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "Retry" : "Cancel");
    testsupport::runResetHooks();
    clearZedra();
    boxes().clear();
    handOver("MON.TPT", ids(3));
    put(paths::ResetDta(), "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n2\r\n");
    auto& p = open();
    platform::fs::injectFault(paths::PickListDta(), platform::fs::PermissionDenied);
    platform::fs::injectFault(paths::StorePikDta(), platform::fs::DiskFull);
    boxes().expectMsgBox(retry ? platform::vbRetry : platform::vbCancel, [&] {
      EXPECT_TRUE(p.isVisible()) << "told before the window goes";
      if (retry) platform::fs::clearFaults();
    });
    event([&] { p.Command2.click(); });
    platform::fs::clearFaults();
    boxes().verifyAllShown();
    EXPECT_FALSE(p.isLoaded());
    ASSERT_EQ(boxes().transcript().size(), 1u);
    const QString text = boxes().transcript().front().text;
    for (const char* told : {"C:\\ZEDRA\\PICKLIST.DTA Not Written: Permission denied (70)",
                             "C:\\ZEDRA\\STOREPIK.DTA Not Written: Disk full (61)",
                             "The next opening of the pick-list player may load the ended lineup again."})
      EXPECT_TRUE(text.contains(told)) << told << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("RESET.DTA")) << "the record was cleared";
    EXPECT_EQ(file(paths::ResetDta()), kCleared);
    EXPECT_EQ(file(paths::StartTmp()), "\"\"\r\n");
    EXPECT_EQ(file(paths::StorePikDta()), retry ? "\"\"\r\n" : "\"MON.TPT\"\r\n");
    EXPECT_EQ(file(paths::PickListDta()) == "\"\"\r\n", retry);
    EXPECT_TRUE(errorLog().join('\n').contains("C:\\ZEDRA\\STOREPIK.DTA Not Written: Disk full (61)"));
  }
}

}  // namespace
}  // namespace picklisttest
