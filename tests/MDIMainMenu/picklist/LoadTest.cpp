// The lineup load: the lineup files, the catalogue pass and its total, the lists.
#include "PickListFixture.h"

namespace picklisttest {
namespace {

TEST_F(PickListTest, ImmediateListCountsTheIdsBeforeTheClosingLine) {
  struct Case {
    const char* name;
    QByteArray file;
    QStringList events;
  };
  const Case cases[] = {
      {"three ids and the end line", "\"M1\"\r\n\"M2\"\r\n\"M3\"\r\n\"\"\r\n", {"M1", "M2", "M3"}},
      {"the end line alone", "\"\"\r\n", {}},
      {"no end line: the last id is taken for it", "\"M1\"\r\n\"M2\"\r\n", {"M1"}},
      {"an empty line among the ids", "\"M1\"\r\n\"\"\r\n\"M2\"\r\n\"\"\r\n", {"M1", "EMPTY!!!", "M2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::runResetHooks();
    put(paths::PikModeDta(), "\"1\"\r\n");
    put(paths::PickListDta(), c.file);
    auto& p = open();
    ASSERT_EQ(p.EventCount, c.events.size());
    for (int j = 1; j <= p.EventCount; ++j) EXPECT_EQ(p.EventIds[j], c.events[j - 1]);
    EXPECT_EQ(p.List1.ListCount(), c.events.size());
    EXPECT_EQ(p.TemplateName, "X");
    EXPECT_EQ(p.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
    EXPECT_EQ(p.EventIndex, 1);
    EXPECT_EQ(boxes().transcript().size(), 0u);
    p.unload();
  }
}

TEST_F(PickListTest, TemplateLoadsItsEntriesUpToTheTables) {
  struct Case {
    int entries;       // written before the end record
    bool endRecord;
    int events;
  };
  const Case cases[] = {{5, true, 5}, {1999, true, 1999}, {2000, true, 2000}, {2004, true, 2000}, {3, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    testsupport::runResetHooks();
    QByteArray bytes;
    for (int i = 1; i <= c.entries; ++i) bytes += "\"M" + QByteArray::number(i) + "\",\"text\"\r\n";
    if (c.endRecord) bytes += "\"\",\"\"\r\n";
    put("C:\\ZDTEMPLT\\MON.TPT", bytes);
    records::writePickModeBare(0);
    records::writeStorePik("MON.TPT");
    auto& p = open();
    EXPECT_EQ(p.EventCount, c.events);
    EXPECT_EQ(p.EventIds[c.events], "M" + QString::number(c.events));
    EXPECT_EQ(p.List1.ListCount(), c.events);
    EXPECT_EQ(p.Label7.Caption(), "MON.TPT");
    EXPECT_EQ(boxes().transcript().size(), 0u);
    p.unload();
  }
}

TEST_F(PickListTest, CataloguePassFillsTheTablesAndMarkersReadNoRecord) {
  song("M1", "185.3", "Some Artist", "Sunrise Over The Bay");
  writeRecord("S1", {"30.0", "S1", "E", "", "Spot Title", "01-01-26", "", "A", "B", "30"});
  // An id beginning "EM" is a marker like "EMPTY!!!": its record is never read.
  song("EM1", "99");
  // An id spelled in another case finds its record; an unreadable one reads as missing.
  song("M2", "60");
  platform::fs::injectFault("C:\\ZDDATA\\M2.DAT", platform::fs::PermissionDenied);
  handOver("MON.TPT", {"M1", "S1", ">PAUSE<", "MGONE", "", ">TIME<", "EM1", "m1", "M2"});
  auto& p = open();
  ASSERT_EQ(p.EventCount, 9);
  struct Row {
    QString id, length, drive, account, title;
  };
  const Row rows[] = {
      {"M1", "185.3", "D", "Some Artist", "Sunrise Over The Bay"},
      {"S1", "30.0", "E", "[Empty?]", "Spot Title"},  // empty field 4
      {">PAUSE<", "0", "", "", ""},
      {"MGONE", "0", "", "[Empty?]", ""},  // no record: the load goes on silently
      {"EMPTY!!!", "0", "", "", ""},
      {">TIME<", "0", "", "", ""},
      {"EM1", "0", "", "", ""},
      {"m1", "185.3", "D", "Some Artist", "Sunrise Over The Bay"},
      {"M2", "0", "", "[Empty?]", ""},
  };
  for (int j = 1; j <= 9; ++j) {
    SCOPED_TRACE(j);
    const Row& r = rows[j - 1];
    EXPECT_EQ(p.EventIds[j], r.id);
    EXPECT_EQ(p.EventLengths[j], r.length);
    EXPECT_EQ(p.EventDrives[j], r.drive);
    EXPECT_EQ(p.EventAccountArtist[j], r.account);
    EXPECT_EQ(p.EventTitles[j], r.title);
  }
  EXPECT_EQ(list(p.List1), QStringList({"1 M1 Sunrise ", "2 S1 Spot Tit", "3 >PAUSE< ", "4 MGONE ",
                                        "5 EMPTY!!! ", "6 >TIME< ", "7 EM1 ", "8 m1 Sunrise ", "9 M2 "}));
  EXPECT_EQ(p.LineupSeconds, 400);  // 185.3 -> 185, + 30, + 185
  EXPECT_EQ(boxes().transcript().size(), 0u);
}

TEST_F(PickListTest, TotalRoundsHalvesToEvenAndCountsPastNineHours) {
  struct Case {
    QStringList lengths;
    int total;
  };
  const Case cases[] = {
      {{"30.5", "30.5"}, 60},         // 30 after the first, 60 after the second
      {{"31.5"}, 32},                 // a half goes to the even neighbour
      {{"[New]", " 12.4"}, 12},       // "[New]" counts 0; a leading blank is skipped
      {{"10,7"}, 10},                 // a decimal comma counts its whole seconds
      {{"30000", "3000", "700"}, 33700},  // past a 16-bit count: a day-long template's total
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengths.join(" + ").toStdString());
    testsupport::runResetHooks();
    QStringList lineup;
    for (int i = 0; i < c.lengths.size(); ++i) {
      const QString id = "M" + QString::number(i + 1);
      song(id, c.lengths[i]);
      lineup << id;
    }
    handOver("MON.TPT", lineup);
    auto& p = open();
    EXPECT_EQ(p.LineupSeconds, c.total);
    EXPECT_EQ(p.LineupTotalSeconds, c.total);
    p.unload();
  }
}

TEST_F(PickListTest, ModesWithoutALineupLoadNothingAndShowNoBox) {
  for (const char* mode : {"\"2\"", "\"3\"", "7"}) {
    SCOPED_TRACE(mode);
    testsupport::runResetHooks();
    immediate({"M1", "M2"}, mode);
    auto& p = open();
    EXPECT_EQ(p.EventCount, 0);
    EXPECT_EQ(p.List1.ListCount(), 0);
    EXPECT_EQ(p.Text1.Text(), "Ready to Begin Playback.  Press START to begin, or QUIT to Exit");
    p.unload();
  }
}

TEST_F(PickListTest, SecondActivationReadsNothingAndASecondLoadAddsToFreshLists) {
  handOver("MON.TPT", {"M1", "M2"});
  auto& p = open();
  ASSERT_EQ(p.EventCount, 2);
  // The lineup file changes: switching windows and back must not read it again.
  handOver("MON.TPT", {"M1", "M2", "M3"});
  event([&] { p.LineupLoad(); });
  EXPECT_EQ(p.EventCount, 2);
  EXPECT_EQ(p.List1.ListCount(), 2);
  EXPECT_EQ(p.List6.ListCount(), 1);  // "-- error log --"

  // Closed and opened again: the guard is down and the new lineup loads into new lists.
  event([&] { p.Command2_Click(); });
  ASSERT_FALSE(p.isLoaded());
  handOver("MON.TPT", {"M1", "M2", "M3"});
  open();
  EXPECT_EQ(p.EventCount, 3);
  EXPECT_EQ(p.List1.ListCount(), 3);
  EXPECT_EQ(list(p.List2), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(PickListTest, LoadRunsOnceTheWindowIsUpEvenWithoutTheFocus) {
  handOver("MON.TPT", {"M1", "M2"});
  auto& p = player();
  event([&] { p.load(); });  // loaded, never activated
  EXPECT_EQ(p.EventCount, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(p.EventCount, 2);
  EXPECT_EQ(p.ActivationGuard, 1);
}

TEST_F(PickListTest, LoadLeavesDriveCInItsHomeFolder) {
  handOver("MON.TPT", {"M1"});
  open();
  EXPECT_EQ(platform::fs::CurDir('C'), "C:\\ZEDRA");
}

}  // namespace
}  // namespace picklisttest
