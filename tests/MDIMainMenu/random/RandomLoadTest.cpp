// The random player's load: pools and their fill order, the rotation file, the minimum
// catalogue, counting, and opening the one window.
#include "RandomFixture.h"
#include "records/Catalogue.h"

namespace randomtest {
namespace {

QStringList ids(const QList<randomplayer::MusicRow>& rows, int count) {
  QStringList out;
  for (int i = 1; i <= count; ++i) out << rows[i].RecordId;
  return out;
}
QStringList ids(const QList<randomplayer::LinerRow>& rows, int count) {
  QStringList out;
  for (int i = 1; i <= count; ++i) out << rows[i].RecordId;
  return out;
}

TEST_F(RandomTest, PoolsFillInTheirOrderAndTheListShowsThemSorted) {
  for (const char* id : {"M1", "M2", "M3", "M4"}) song(id, QString("Artist ") + id, QString("Title ") + id);
  for (const char* id : {"LA", "LL1", "LL2", "LL3", "LM1", "LZ"}) liner(id, QString("T") + id);
  open();
  auto& p = player().Pools;
  EXPECT_EQ(p.MusicPoolCount, 4);
  EXPECT_EQ(ids(p.MusicPool, 4), (QStringList{"M1", "M3", "M4", "M2"}));
  EXPECT_EQ(p.MusicPool[2].Artist, "Artist M3");
  EXPECT_EQ(p.MusicPool[2].FromYear, "1999");
  EXPECT_EQ(p.LinerPoolCount, 3);
  EXPECT_EQ(ids(p.LinerPool, 3), (QStringList{"LA", "LM1", "LZ"}));
  EXPECT_EQ(p.LegalIdPoolCount, 3);
  EXPECT_EQ(ids(p.LegalIdPool, 3), (QStringList{"LL1", "LL3", "LL2"}));
  EXPECT_EQ(p.LegalIdPool[1].AnnouncerCode, "J");
  EXPECT_EQ(items(player().List3),
            (QStringList{"LA  TLA", "LL1^ TLL1", "LL2^ TLL2", "LL3^ TLL3", "LM1  TLM1", "LZ  TLZ", "M1  Title M1",
                         "M2  Title M2", "M3  Title M3", "M4  Title M4"}));
  EXPECT_EQ(player().Caption(), "Random Playback Mode  [4X]");
  EXPECT_EQ(player().Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
  EXPECT_EQ(file(paths::ResetRndDta()), "\"0\"\r\n");
  EXPECT_EQ(platform::fs::currentDrive(), QChar('C'));
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZEDRA");
}

TEST_F(RandomTest, RecordsReadAloneWhateverTheirLength) {
  smallCatalogue();
  liner("LC", "Recorded", true);  // 11 lines
  liner("LD", "Typed");           // 8 lines
  song("M3");
  put("C:\\ZDDATA\\M4.DAT", "\"60\"\r\n\"M4\"\r\n\"C\"\r\n");  // short
  song("M5");
  platform::fs::injectFault("C:\\ZDDATA\\M5.DAT", 70);        // unreadable
  open();
  auto& p = player().Pools;
  // Fill order M1, M3, M4, M5, M2.
  ASSERT_EQ(ids(p.MusicPool, 5), (QStringList{"M1", "M3", "M4", "", "M2"}));
  EXPECT_EQ(p.MusicPool[3].LengthSeconds, "60");
  EXPECT_EQ(p.MusicPool[3].Artist, "") << "never the record before it";
  EXPECT_EQ(p.MusicPool[3].Title, "");
  EXPECT_EQ(p.MusicPool[4].FileName, "M5.DAT");
  EXPECT_EQ(p.MusicPool[4].LengthSeconds, "");
  // Liners LA, LC, LD, LB (fill order of LA, LB, LC, LD).
  ASSERT_EQ(ids(p.LinerPool, 4), (QStringList{"LA", "LC", "LD", "LB"}));
  EXPECT_EQ(p.LinerPool[2].Title, "Recorded");
  EXPECT_EQ(p.LinerPool[2].KillDate, "");
  EXPECT_EQ(p.LinerPool[3].StartDate, "06-15-01");
}

TEST_F(RandomTest, RotationFileByBreakType) {
  smallCatalogue();
  spot("S1", "Acme", "H");
  spot("S2", "Bolt", "C");
  const QByteArray rotation = "\"S1\",\"Sale\"\r\n\"S2\",\"Sale\"\r\n\"\",\"\"\r\n";
  const QByteArray breakType1 = "2\r\n3\r\n6\r\n5\r\n1\r\n0\r\n1\r\n0\r\n0\r\n\r\n";
  struct Case {
    const char* name;
    QByteArray settings;
    bool withFile;
    QStringList list5;
    int count;
    double breakType;
  } cases[] = {
      {"internal breaks", breakType1, true, {"--Internal Random List--", "S1", "S2", ""}, 2, 1},
      {"no rotation file", breakType1, false, {"--Internal Random List--", ""}, 0, 0},
      {"no breaks", "2\r\n3\r\n6\r\n5\r\n1\r\n0\r\n0\r\n", true, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings(c.settings);
    if (c.withFile) put(paths::RotatWinDta(), rotation);
    else if (exists(paths::RotatWinDta())) platform::fs::Kill(paths::RotatWinDta());
    testsupport::runResetHooks();  // a fresh program: the window's values start empty
    open();
    EXPECT_EQ(items(player().List5), c.list5);
    EXPECT_EQ(player().Pools.RotationPoolCount, c.count);
    EXPECT_EQ(player().BreakType, c.breakType);
    if (c.count == 2) {
      EXPECT_EQ(player().Pools.RotationPool[1].Account, "Acme");
      EXPECT_EQ(player().Pools.RotationPool[2].ProductCode, "C");
      EXPECT_EQ(player().Pools.RotationPool[2].AudioDrive, "D");
    }
  }
}

TEST_F(RandomTest, TooSmallACatalogueClosesOnlyThePlayer) {
  const QByteArray randomRun = "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n";
  const QByteArray pickRun = "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n";
  const QByteArray cleared = "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n";
  struct Case {
    const char* title;
    std::function<void()> catalogue;
    bool linersOnBefore;  // an earlier load read liner playback on
    QString text;
  } cases[] = {
      {"Not Enough Music Files", [] { song("M1"); }, false,
       "In order to use this mode, you must first record several music files.  The player\n"
       "will close.  Please record at least three (3) music files before using this mode."},
      {"Not Enough Liner Files", [] { for (const char* id : {"M1", "M2"}) song(id); liner("LA"); }, true,
       "In order to use this mode, you must first record several Liner files.  The player\n"
       "will close.  Please record at least three (3) Liner files before using this mode."},
      {"Not Enough Regular Liner (L*.DAT) Files",
       [] { for (const char* id : {"M1", "M2"}) song(id); for (const char* id : {"LA", "LL1", "LL2"}) liner(id); },
       true,
       "In order to use this mode, you must first record several Regular Liner files.  Regular Liners\n"
       "start with L, but not LL (legal) or LM (Magic Call).  The player will close."},
      {"Not Enough Legal I.D. (LL*.DAT) Files",
       [] { for (const char* id : {"M1", "M2"}) song(id); for (const char* id : {"LA", "LB", "LL1"}) liner(id); },
       false,
       "In order to use this mode, you must first record several Legal I.D. files.\n"
       "Legal I.D. files start with LL.  The player will close."},
  };
  for (const Case& c : cases) {
    for (const QByteArray& record : {randomRun, pickRun}) {
      SCOPED_TRACE(std::string(c.title) + (record == randomRun ? " random run" : " pick-list run"));
      clearCatalogue();
      testsupport::runResetHooks();
      if (c.linersOnBefore) {
        smallCatalogue();
        settings("2\r\n3\r\n6\r\n5\r\n1\r\n");
        open();
        ASSERT_TRUE(player().isLoaded());
        EXPECT_EQ(player().LinerPlaybackOn, 1);
        event([&] { player().unload(); });
        clearCatalogue();
      }
      c.catalogue();
      put(paths::ResetDta(), record);
      if (exists(paths::ZdErrorLog())) platform::fs::Kill(paths::ZdErrorLog());
      boxes().clear();
      boxes().expectMsgBox(platform::vbOK);
      EXPECT_NO_THROW(open());
      EXPECT_EQ(lastBox().title, c.title);
      EXPECT_EQ(lastBox().text, c.text);
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
      EXPECT_FALSE(player().isLoaded());
      if (record == randomRun) {
        EXPECT_EQ(file(paths::ResetDta()), cleared);
        const QStringList log = lines(paths::ZdErrorLog());
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0], "\"R 01-05-26 10:00:00 a " + QString(c.title) + "\"");
      } else {
        EXPECT_EQ(file(paths::ResetDta()), pickRun);
        EXPECT_FALSE(exists(paths::ZdErrorLog()));
      }
    }
  }
}

TEST_F(RandomTest, CountingListsOrdinaryFilesOnly) {
  struct Case {
    QStringList files;
    const char* pattern;
    int count;
  } cases[] = {
      {{}, "M*.DAT", 0},
      {{"M1.DAT"}, "M*.DAT", 0},
      {{"M1.DAT", "M2.DAT", "M3.DAT", "M4.DAT", "M5.DAT"}, "M*.DAT", 4},
      {{"M1.DAT", "M2.DAT", ".M3.DAT"}, "*.DAT", 1},  // a hidden file is not counted
      {{"LA.DAT", "LL1.DAT", "LM1.DAT"}, "L*.DAT", 2},
      {{"LA.DAT", "LL1.DAT", "LM1.DAT"}, "LL*.DAT", 0},
      {{"m12.dat", "M13.DAT"}, "M*.DAT", 1},
  };
  makeDir("C:\\ZDDATA\\M9.DAT");  // a folder is never counted
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    clearCatalogue();
    for (const QString& f : c.files) put("C:\\ZDDATA\\" + f, "\"0\"\r\n");
    platform::fs::ChDir("C:\\ZEDRA");
    EXPECT_EQ(player().GetFileMuscount(c.pattern), c.count);
    EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZDDATA") << "the music counter works in the catalogue";
  }
}

TEST_F(RandomTest, OneListingSplitByKindGivesEachKindsOwnListing) {
  // Names on the edges of the patterns, in every letter case.
  clearCatalogue();
  for (const char* f : {"M1.DAT", "m2.dat", "M.DAT", "Mx.dat.DAT", "L.DAT", "l2.dat", "LL.DAT", "LL1.DAT", "lL2.dat",
                        "ll3.DaT", "Ll4.DAT", "LM1.DAT", "LLX.DA", "X1.DAT", "M1.TXT", "ML.DAT", "LDAT", "\xc3\x9f.DAT"})
    put("C:\\ZDDATA\\" + QString::fromUtf8(f), "\"0\"\r\n");
  const auto names = randomplayer::namesByKind(
      platform::fs::listFiles("C:\\ZDDATA", QString::fromUtf16(randomplayer::kCatalogueKinds)));
  EXPECT_EQ(names.music, platform::fs::listFiles("C:\\ZDDATA", "M*.DAT"));
  EXPECT_EQ(names.liners, platform::fs::listFiles("C:\\ZDDATA", "L*.DAT"));
  EXPECT_EQ(names.legalIds, platform::fs::listFiles("C:\\ZDDATA", "LL*.DAT"));
  EXPECT_EQ(names.legalIds, (QStringList{"LL.DAT", "LL1.DAT", "lL2.dat", "ll3.DaT", "Ll4.DAT"}));
  EXPECT_EQ(names.music.size(), 5);
}

}  // namespace
}  // namespace randomtest
