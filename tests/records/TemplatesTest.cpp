#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/Templates.h"

using namespace records;
using platform::fs::FileError;
using testsupport::readHostFile;
using testsupport::writeHostFile;

namespace {

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.number();
  }
  return 0;
}

class TemplatesTest : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    platform::fs::MkDir(paths::TemplateDir());
    platform::fs::MkDir(paths::ZedraDir());
  }
  QList<TemplateRecord> toEnd(const QString& name, int limit = TemplateRecordLimit) {
    QList<TemplateRecord> r;
    readTemplateToEnd(name, limit, r);
    return r;
  }
  QList<TemplateRecord> toEmpty(const QString& name, int limit = TemplateRecordLimit) {
    QList<TemplateRecord> r;
    readTemplateToEmpty(name, limit, r);
    return r;
  }
};

const QList<TemplateRecord> kLineup = {{"M12", "So What"}, {">PAUSE<", ""}, {"S101", "Spring Sale"}};

}  // namespace

TEST(TemplateEntries, KindByFirstCharacters) {
  const struct {
    const char* id;
    EntryKind kind;
  } cases[] = {
      {"M12", EntryKind::Catalogue},     {"lL1", EntryKind::Catalogue},   {">PAUSE<", EntryKind::Pause},
      {">pause", EntryKind::Pause},      {">TIME<", EntryKind::Time},     {">t", EntryKind::Time},
      {">LOGO", EntryKind::Marker},      {">i", EntryKind::Marker},       {">m", EntryKind::Marker},
      {"07:30 PM", EntryKind::LocalBreak}, {"12:00 AM", EntryKind::LocalBreak}, {"09:05 PM", EntryKind::LocalBreak},
      {"", EntryKind::Empty},            {">", EntryKind::Catalogue},     {"2X", EntryKind::Catalogue},
  };
  for (const auto& c : cases) EXPECT_EQ(entryKindOf(c.id), c.kind) << c.id;
}

TEST(TemplateEntries, RecordOfEntryLineTakesIdAndEighteenFromColumn31) {
  // Music: id, artist, a 20-character title, length.
  const QString music = QStringLiteral("M123     WXYZ                 ABCDEFGHIJKLMNOPQRST 200.5 ");
  EXPECT_EQ(templateRecordOfLine(music), (TemplateRecord{"M123", "ABCDEFGHIJKLMNOPQR"}));
  // A liner saves its announcer code.
  const QString liner = QStringLiteral("L7       Station ID           J                    30.0   ");
  EXPECT_EQ(templateRecordOfLine(liner), (TemplateRecord{"L7", "J"}));
  EXPECT_EQ(templateRecordOfLine(">PAUSE<"), (TemplateRecord{">PAUSE<", ""}));
  EXPECT_EQ(templateRecordOfLine("07:30 PM" + QString(22, u' ') + LocalBreakText()),
            (TemplateRecord{"07:30 PM", "****LOCAL BREAK***"}));
  EXPECT_EQ(templateRecordOfLine("MABCD1234 x"), (TemplateRecord{"MABCD123", ""}));
  EXPECT_EQ(templateRecordOfLine(""), (TemplateRecord{"", ""}));
}

TEST(TemplateEntries, MinutesTextIsStrCutAndUnpadded) {
  const struct {
    double seconds;
    int width;
    const char* text;
  } cases[] = {{200.5, 5, "3.34"}, {269.9, 5, "4.49"}, {30, 5, ".5"},   {7407, 5, "123."},
               {754.5, 5, "12.5"}, {600, 5, "10"},    {0, 5, "0"},     {269.9, 4, "4.4"}};
  for (const auto& c : cases) EXPECT_EQ(minutesText(c.seconds / 60, c.width), c.text) << c.seconds;
}

TEST_F(TemplatesTest, WriterBytesAreExact) {
  writeTemplate("A.TPP", {{"M12", "So What  "}, {"LL1", "J"}, {"07:30 PM", "****LOCAL BREAK***"},
                          {"MABCDEFGHI", "ABCDEFGHIJKLMNOPQRST"}, {"S\"1", ""}});
  EXPECT_EQ(readHostFile("C:\\ZDTEMPLT\\A.TPP"),
            QByteArray("\"M12\",\"So What\"\r\n"
                       "\"LL1\",\"J\"\r\n"
                       "\"07:30 PM\",\"****LOCAL BREAK***\"\r\n"
                       "\"MABCDEFG\",\"ABCDEFGHIJKLMNOPQR\"\r\n"
                       "\"S'1\",\"\"\r\n"
                       "\"\",\"\"\r\n"));
  writeTemplate("EMPTY.TPP", {});
  EXPECT_EQ(readHostFile("C:\\ZDTEMPLT\\EMPTY.TPP"), QByteArray("\"\",\"\"\r\n"));
}

TEST_F(TemplatesTest, BothFamiliesReadWhatTheWriterWrote) {
  for (int n : {0, 1, 3}) {
    const QList<TemplateRecord> entries = kLineup.mid(0, n);
    writeTemplate("N.TPT", entries);
    EXPECT_EQ(toEnd("N.TPT"), entries) << n;
    EXPECT_EQ(toEmpty("N.TPT"), entries) << n;
  }
}

TEST_F(TemplatesTest, FamiliesDifferOnAMissingEndRecordAndAnInnerEmptyId) {
  writeHostFile("C:\\ZDTEMPLT\\NOEND.TPP", "\"M1\",\"a\"\r\n\"M2\",\"b\"\r\n");
  EXPECT_EQ(toEnd("NOEND.TPP"), (QList<TemplateRecord>{{"M1", "a"}}));
  EXPECT_EQ(toEmpty("NOEND.TPP"), (QList<TemplateRecord>{{"M1", "a"}, {"M2", "b"}}));

  writeTemplate("GAP.TPP", {{"M1", "a"}, {"", ""}, {"M2", "b"}});
  EXPECT_EQ(toEnd("GAP.TPP"), (QList<TemplateRecord>{{"M1", "a"}, {"", ""}, {"M2", "b"}}));
  QList<TemplateRecord> r;
  EXPECT_EQ(readTemplateToEmpty("GAP.TPP", 2000, r), 2);  // stopped by the empty id
  EXPECT_EQ(r, (QList<TemplateRecord>{{"M1", "a"}}));
}

TEST_F(TemplatesTest, ReadersStopAtTheirLimit) {
  QList<TemplateRecord> many;
  for (int i = 1; i <= 2100; ++i) many.append({QStringLiteral("M%1").arg(i), ""});
  writeTemplate("BIG.TPP", many);
  QList<TemplateRecord> r;
  // The editor's limit: 2000 records read, the last dropped: the first 1999 entries.
  EXPECT_EQ(readTemplateToEnd("BIG.TPP", TemplateRecordLimit, r), 2000);
  ASSERT_EQ(r.size(), MaxTemplateEntries);
  EXPECT_EQ(r.last().EntryId, "M1999");
  EXPECT_EQ(readTemplateToEmpty("BIG.TPP", 1000, r), 1000);
  EXPECT_EQ(r.size(), 1000);
  // A full editor template loads whole.
  writeTemplate("FULL.TPP", many.mid(0, MaxTemplateEntries));
  EXPECT_EQ(toEnd("FULL.TPP").size(), MaxTemplateEntries);
}

TEST_F(TemplatesTest, ShortFilesReport62AndKeepTheCompleteRecords) {
  QList<TemplateRecord> r{{"stale", ""}};
  writeHostFile("C:\\ZDTEMPLT\\EMPTY.TPP", "");
  EXPECT_EQ(errorOf([&] { readTemplateToEnd("EMPTY.TPP", 2000, r); }), 62);
  EXPECT_TRUE(r.isEmpty());

  writeHostFile("C:\\ZDTEMPLT\\CUT.TPP", "\"M1\",\"a\"\r\n\"M2\",\"b\"\r\n\"M3\"\r\n");
  EXPECT_EQ(errorOf([&] { readTemplateToEnd("CUT.TPP", 2000, r); }), 62);
  EXPECT_EQ(r, (QList<TemplateRecord>{{"M1", "a"}, {"M2", "b"}}));
  // The second family keeps the cut record's id.
  EXPECT_EQ(toEmpty("CUT.TPP"), (QList<TemplateRecord>{{"M1", "a"}, {"M2", "b"}, {"M3", ""}}));
  EXPECT_TRUE(toEmpty("EMPTY.TPP").isEmpty());
}

TEST_F(TemplatesTest, ReadersAcceptLineFeedsAndCaseOfTheName) {
  writeHostFile("C:\\ZDTEMPLT\\mon.tpt", "\"M1\",\"a, b\"\n\"\",\"\"\n");
  EXPECT_EQ(toEnd("MON.TPT"), (QList<TemplateRecord>{{"M1", "a, b"}}));
}

TEST_F(TemplatesTest, UnsafeNamesAreRefusedWith52) {
  for (const char* name : {"", ".", "..", "..\\ZEDRA\\RESET.DTA", "a/b", "C:X", "x\ty"}) {
    EXPECT_EQ(errorOf([&] { templatePath(name); }), 52) << name;
    QList<TemplateRecord> r;
    EXPECT_EQ(errorOf([&] { readTemplateToEnd(name, 10, r); }), 52) << name;
    EXPECT_EQ(errorOf([&] { writeTemplate(name, {}); }), 52) << name;
  }
  EXPECT_EQ(templatePath("MY SHOW.TPP"), "C:\\ZDTEMPLT\\MY SHOW.TPP");
  QList<TemplateRecord> r;
  EXPECT_EQ(errorOf([&] { readTemplateToEnd("NONE.TPP", 10, r); }), 53);
  EXPECT_EQ(errorOf([&] { readTemplateToEmpty("NONE.TPP", 10, r); }), 53);
}

TEST_F(TemplatesTest, PickListHandsOverWholeIdsAndDropsTheClosingLine) {
  writePickList({"M12", ">PAUSE<", "S101"});
  EXPECT_EQ(readHostFile(paths::PickListDta()), QByteArray("\"M12\"\r\n\">PAUSE<\"\r\n\"S101\"\r\n\"\"\r\n"));
  QStringList ids;
  EXPECT_EQ(readPickList(2000, ids), 3);
  EXPECT_EQ(ids, (QStringList{"M12", ">PAUSE<", "S101"}));

  writePickList({"MABC1234", "", "S1"});  // a 7-8 character id is not cut
  readPickList(2000, ids);
  EXPECT_EQ(ids, (QStringList{"MABC1234", "", "S1"}));

  writePickList({});
  EXPECT_EQ(readHostFile(paths::PickListDta()), QByteArray("\"\"\r\n"));
  EXPECT_EQ(readPickList(2000, ids), 0);

  writeHostFile(paths::PickListDta(), "\"M1\"\r\n\"M2\"\r\n");  // no closing line: the last id is lost
  readPickList(2000, ids);
  EXPECT_EQ(ids, QStringList{"M1"});
  readPickList(1, ids);
  EXPECT_EQ(ids, QStringList{"M1"});

  writeHostFile(paths::PickListDta(), "");
  EXPECT_EQ(errorOf([&] { readPickList(2000, ids); }), 62);
}

TEST_F(TemplatesTest, PickModeIsComparedByValue) {
  writePickMode(3);
  EXPECT_EQ(readHostFile(paths::PikModeDta()), QByteArray("\"3\"\r\n"));
  EXPECT_EQ(pickModeOf(readPickModeValue()), RotationFileMode);
  writePickModeBare(0);
  EXPECT_EQ(readHostFile(paths::PikModeDta()), QByteArray("0\r\n"));
  EXPECT_EQ(pickModeOf(readPickModeValue()), PickTemplateMode);
  writeHostFile(paths::PikModeDta(), "\"0\"\r\n");
  EXPECT_EQ(pickModeOf(readPickModeValue()), PickTemplateMode);
  for (const Value& v : {Value("5"), Value(""), Value(), Value("04"), Value("x")}) EXPECT_EQ(pickModeOf(v), -1);
  writeHostFile(paths::PikModeDta(), "");
  EXPECT_EQ(errorOf([] { readPickModeValue(); }), 62);
}

// The player's own copy of the lineup on air: what it wrote reads back whole, the files of
// before the count was kept read as they did, and anything damaged reads as no copy at all.
TEST_F(TemplatesTest, LineupOnAirReadsBackWholeOrNotAtAll) {
  writePickListRun({PickTemplateMode, "PL1.TPP", {"M1", ">PAUSE<", "EMPTY!!!", "S1"}, true});
  EXPECT_EQ(readHostFile(paths::PikRunDta()),
            QByteArray("0\r\n\"PL1.TPP\"\r\n4\r\n\"M1\"\r\n\">PAUSE<\"\r\n\"EMPTY!!!\"\r\n\"S1\"\r\n\"\"\r\n"));
  struct Case {
    const char* what;
    QByteArray file;  // empty: missing
    std::optional<PickListRun> run;
  };
  const Case cases[] = {
      {"a template run", readHostFile(paths::PikRunDta()),
       PickListRun{PickTemplateMode, "PL1.TPP", {"M1", ">PAUSE<", "EMPTY!!!", "S1"}, true}},
      {"a list with an empty entry", "1\r\n\"X\"\r\n3\r\n\"M1\"\r\n\"\"\r\n\"M2\"\r\n\"\"\r\n",
       PickListRun{ImmediateMode, "X", {"M1", "", "M2"}, true}},
      {"an empty template", "0\r\n\"E.TPP\"\r\n0\r\n\"\"\r\n", PickListRun{PickTemplateMode, "E.TPP", {}, true}},
      {"an older list", "4\r\n\"X\"\r\n\"M1\"\r\n\"M2\"\r\n\"\"\r\n", PickListRun{OnAirAssistMode, "X", {"M1", "M2"}, true}},
      {"an older template run: no lineup", "0\r\n\"PL1.TPP\"\r\n\"\"\r\n", PickListRun{PickTemplateMode, "PL1.TPP", {}, false}},
      {"missing", "", std::nullopt},
      {"garbage", "garbage\r\n", std::nullopt},
      {"no lineup mode", "2\r\n\"X\"\r\n0\r\n\"\"\r\n", std::nullopt},
      {"no name", "1\r\n\"\"\r\n0\r\n\"\"\r\n", std::nullopt},
      {"cut short", "1\r\n\"X\"\r\n3\r\n\"M1\"\r\n\"M2\"\r\n", std::nullopt},
      {"fewer ids than counted", "1\r\n\"X\"\r\n3\r\n\"M1\"\r\n\"\"\r\n", std::nullopt},
      {"more ids than counted", "1\r\n\"X\"\r\n1\r\n\"M1\"\r\n\"M2\"\r\n\"\"\r\n", std::nullopt},
      {"a count past the tables", "1\r\n\"X\"\r\n2001\r\n\"\"\r\n", std::nullopt},
      {"an older file without its closing line", "1\r\n\"X\"\r\n\"M1\"\r\n\"M2\"\r\n", std::nullopt},
      {"an older template run with ids", "0\r\n\"PL1.TPP\"\r\n\"M1\"\r\n\"\"\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file.isEmpty()) platform::fs::Kill(paths::PikRunDta());
    else writeHostFile(paths::PikRunDta(), c.file);
    const auto run = readPickListRun();
    ASSERT_EQ(run.has_value(), c.run.has_value());
    if (!run) continue;
    EXPECT_EQ(run->mode, c.run->mode);
    EXPECT_EQ(run->templateName, c.run->templateName);
    EXPECT_EQ(run->ids, c.run->ids);
    EXPECT_EQ(run->lineupKept, c.run->lineupKept);
  }
}

TEST_F(TemplatesTest, TemplateNamesHandedOver) {
  writePikName("ROTATWIN.DTA");
  EXPECT_EQ(readHostFile(paths::PikNameDta()), QByteArray("\"ROTATWIN.DTA\"\r\n"));
  QString name;
  EXPECT_EQ(readPikName(name), 1);
  EXPECT_EQ(name, "ROTATWIN.DTA");
  writeStorePik("MON.TPT");
  EXPECT_EQ(readStorePik(name), 1);
  EXPECT_EQ(name, "MON.TPT");
  writeHostFile(paths::PikNameDta(), "");
  EXPECT_EQ(errorOf([&] { readPikName(name); }), 62);
  EXPECT_EQ(readPikName(name, PastEnd::PassOver), 0);
  platform::fs::Kill(paths::StorePikDta());
  EXPECT_EQ(errorOf([&] { readStorePik(name); }), 53);
}

TEST_F(TemplatesTest, WholeFileReadKeepsEveryRecordAndDropsOnlyTheEndRecord) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QList<TemplateRecord> records;
    bool ended;
  };
  const Case cases[] = {
      {"end record only", "\"\",\"\"\r\n", {}, true},
      {"inner empty id", "\"M1\",\"a\"\r\n\"\",\"\"\r\n\"S2\",\"b\"\r\n\"\",\"\"\r\n", {{"M1", "a"}, {"", ""}, {"S2", "b"}}, true},
      {"no end record", "\"M1\",\"a\"\r\n\"M2\",\"b\"\r\n", {{"M1", "a"}, {"M2", "b"}}, false},
      {"last id empty, text not", "\"M1\",\"a\"\r\n\"\",\"x\"\r\n", {{"M1", "a"}, {"", "x"}}, false},
      {"record cut short", "\"M1\",\"a\"\r\n\"M2\"\r\n", {{"M1", "a"}, {"M2", ""}}, false},
  };
  for (const Case& c : cases) {
    writeHostFile("C:\\ZDTEMPLT\\T.TPD", c.bytes);
    QList<TemplateRecord> r{{"stale", ""}};
    EXPECT_EQ(readTemplateRecords("T.TPD", r), c.ended) << c.what;
    EXPECT_EQ(r, c.records) << c.what;
  }
  writeHostFile("C:\\ZDTEMPLT\\EMPTY.TPD", "");
  QList<TemplateRecord> r;
  EXPECT_EQ(errorOf([&] { readTemplateRecords("EMPTY.TPD", r); }), 62);
  EXPECT_EQ(errorOf([&] { readTemplateRecords("NONE.TPD", r); }), 53);
}

TEST_F(TemplatesTest, WholeFileRewriteHasNoCapAndCutsNothing) {
  QList<TemplateRecord> many;
  for (int i = 1; i <= 2500; ++i) many.append({QStringLiteral("M%1").arg(i), ""});
  many[5] = {"", ""};
  many[6] = {"LONGID123", "a text longer than eighteen"};
  rewriteTemplateRecords("BIG.TPD", many);
  QList<TemplateRecord> r;
  EXPECT_TRUE(readTemplateRecords("BIG.TPD", r));
  EXPECT_EQ(r, many);
  EXPECT_TRUE(readHostFile("C:\\ZDTEMPLT\\BIG.TPD").endsWith("\"M2500\",\"\"\r\n\"\",\"\"\r\n"));
}

TEST_F(TemplatesTest, DeleteTemplateRemovesExactlyTheNamedFile) {
  writeTemplate("AB.TPP", kLineup);
  writeTemplate("AC.TPP", kLineup);
  const auto folder = platform::fs::driveFolder('C') / "ZDTEMPLT";
  writeHostFile("C:\\ZDTEMPLT\\X.TPP", "");
  std::filesystem::rename(folder / "X.TPP", folder / "A*.TPP");
  EXPECT_EQ(errorOf([] { deleteTemplate("A*.TPP"); }), 52);
  EXPECT_EQ(errorOf([] { deleteTemplate("A?.TPP"); }), 52);
  EXPECT_TRUE(std::filesystem::exists(folder / "AB.TPP"));
  EXPECT_TRUE(std::filesystem::exists(folder / "AC.TPP"));
  deleteTemplate("ab.tpp");
  EXPECT_FALSE(std::filesystem::exists(folder / "AB.TPP"));
  EXPECT_TRUE(std::filesystem::exists(folder / "AC.TPP"));
  EXPECT_EQ(errorOf([] { deleteTemplate("AB.TPP"); }), 53);
  EXPECT_EQ(errorOf([] { deleteTemplate("..\\ZEDRA\\RESET.DTA"); }), 52);
}
