#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

using namespace records;
using platform::fs::FileError;
using testsupport::readHostFile;
using testsupport::writeHostFile;

namespace {

class PlayerFiles : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    platform::fs::MkDir("C:\\ZEDRA");
    platform::fs::MkDir("C:\\ZDTEMPLT");
  }
};

TEST_F(PlayerFiles, RestartRecordFormsAreByteExact) {
  writeRandomRestartRecord("TUE.TPD");
  EXPECT_EQ(readHostFile(paths::ResetDta()), "\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n");
  writePickListRestartRecord("MON.TPT", 12);
  EXPECT_EQ(readHostFile(paths::ResetDta()), "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n");
  writePickListRollOverRecord("WED.TPT");
  EXPECT_EQ(readHostFile(paths::ResetDta()), "\"\"\r\n\"\"\r\n\"WED.TPT\"\r\n1\r\n");
  writeClearedRestartRecord();
  EXPECT_EQ(readHostFile(paths::ResetDta()), "\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n");
}

TEST_F(PlayerFiles, RestartRecordReadsBackAndTellsTheRun) {
  const struct {
    QByteArray file;
    bool random, pickList;
    const char* templ;
    const char* event;
  } cases[] = {
      {"\"1\"\r\n\"RANDOM\"\r\n\"TUE.TPD\"\r\n\"\"\r\n", true, false, "TUE.TPD", ""},
      {"\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n", false, true, "MON.TPT", "12"},
      {"\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n", false, false, "X", "X"},
      {"\"1\"\r\n\"random\"\r\n", false, false, "", ""},  // letter case counts
      {"\"1\"\r\n", false, false, "", ""},                // short: the rest stays empty
      {"", false, false, "", ""},
  };
  for (const auto& c : cases) {
    writeHostFile(paths::ResetDta(), c.file);
    const RestartRecord r = currentRestartRecord();
    EXPECT_EQ(r.isRandomRun(), c.random) << c.file.constData();
    EXPECT_EQ(r.isPickListRun(), c.pickList) << c.file.constData();
    EXPECT_EQ(r.RestartTemplate, c.templ) << c.file.constData();
    EXPECT_EQ(r.RestartEvent, c.event) << c.file.constData();
  }
  // A short record keeps what the reader held for the lines it lacks.
  writeHostFile(paths::ResetDta(), "\"1\"\r\n");
  RestartRecord held{"0", "X", "MON.TPD", "3", ""};
  EXPECT_EQ(readRestartRecord(held), 1);
  EXPECT_EQ(held.RunFlag, "1");
  EXPECT_EQ(held.RestartTemplate, "MON.TPD");

  // A run held in a live break: the four lines as ever, and "LIVE" after them.
  writePickListRestartRecord("MON.TPT", 12, true);
  EXPECT_EQ(readHostFile(paths::ResetDta()), "\"1\"\r\n\"PICKLIST\"\r\n\"MON.TPT\"\r\n12\r\n\"LIVE\"\r\n");
  EXPECT_TRUE(currentRestartRecord().isLiveBreakHeld());
  writePickListRestartRecord("MON.TPT", 13);
  EXPECT_FALSE(currentRestartRecord().isLiveBreakHeld());
  writeClearedRestartRecord();
  EXPECT_FALSE(currentRestartRecord().isLiveBreakHeld());

  platform::fs::Kill(paths::ResetDta());
  EXPECT_FALSE(currentRestartRecord().isRandomRun());
  try {
    readRestartRecord(held);
    FAIL() << "a missing record is an error to the strict reader";
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), 53);
  }
}

TEST_F(PlayerFiles, EachSwitchInItsOwnFormAndPath) {
  const struct {
    PlayerSwitch which;
    const char* path;
    const char* value;
    QByteArray bytes;
  } cases[] = {
      {PlayerSwitch::SpotDateCheck, "C:\\ZEDRA\\SPOTDRST.DTA", "1", "\"1\"\r\n"},
      {PlayerSwitch::BeginNextPause, "C:\\ZEDRA\\RNDPNEXT.DTA", "1", "1\r\n"},
      {PlayerSwitch::OverlapSeconds, "C:\\zedra\\overlap.dta", "5", "\"5\"\r\n"},
      {PlayerSwitch::RandomLog, "C:\\ZEDRA\\RNDVERLG.DTA", "0", "0\r\n"},
      {PlayerSwitch::PickListLog, "C:\\ZEDRA\\PIKVERLG.DTA", "1", "1\r\n"},
      {PlayerSwitch::PickListRepeat, "C:\\ZEDRA\\PICKREPEAT.DTA", "1", "1\r\n"},
      {PlayerSwitch::AutoRestart, "C:\\ZEDRA\\RESETON.DTA", "1", "\"1\"\r\n"},
      {PlayerSwitch::KeepRestartFlag, "C:\\ZEDRA\\RESETRND.DTA", "0", "\"0\"\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readSwitch(c.which), std::nullopt) << c.path;  // never set
    writeSwitch(c.which, c.value);
    EXPECT_EQ(readHostFile(c.path), c.bytes) << c.path;
    EXPECT_EQ(readSwitch(c.which), QString(c.value)) << c.path;
  }
  // overlap.dta and OVERLAP.DTA are one file.
  writeHostFile("C:\\ZEDRA\\OVERLAP.DTA", "\"7\"\r\n");
  EXPECT_EQ(readSwitch(PlayerSwitch::OverlapSeconds), QString("7"));
}

TEST_F(PlayerFiles, SwitchValuesAreReadRaw) {
  const struct {
    QByteArray bytes;
    std::optional<QString> value;
  } cases[] = {
      {"\"\"\r\n", QString("")}, {"\r\n", QString("")}, {"2\r\n", QString("2")},
      {"\"1\",\"0\"\r\n", QString("1")}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    writeHostFile(paths::RndVerLgDta(), c.bytes);
    EXPECT_EQ(readSwitch(PlayerSwitch::RandomLog), c.value) << c.bytes.constData();
  }
  platform::fs::injectFault(paths::RndVerLgDta(), 70);
  EXPECT_EQ(readSwitch(PlayerSwitch::RandomLog), std::nullopt);
}

TEST_F(PlayerFiles, RandomSettingsRoundTripAndShortFiles) {
  const QByteArray file = "2\r\n40\r\n8\r\n5\r\n1\r\n0\r\n2\r\n1\r\n0\r\n30\r\n";
  writeHostFile(paths::RandDataDta(), file);
  RandomSettings s;
  EXPECT_EQ(readRandomSettings(s), 10);
  EXPECT_EQ(s.SongsBetweenLiners, "40");
  EXPECT_EQ(s.BreakType, "2");
  EXPECT_EQ(s.PauseOverrideSeconds, "30");
  writeRandomSettings(s);
  EXPECT_EQ(readHostFile(paths::RandDataDta()), file);

  // A short file leaves the later values as the reader held them; an empty value is an empty line.
  writeHostFile(paths::RandDataDta(), "3\r\n6\r\n");
  RandomSettings held;
  held.BreakType = "1";
  EXPECT_EQ(readRandomSettings(held), 2);
  EXPECT_EQ(held.SongsBetweenLiners, "6");
  EXPECT_EQ(held.BreakType, "1");
  writeRandomSettings(held);
  EXPECT_EQ(readHostFile(paths::RandDataDta()), "3\r\n6\r\n\r\n\r\n\r\n\r\n1\r\n\r\n\r\n\r\n");

  // A value that is not a plain number is written as its number, never with a quote.
  RandomSettings odd;
  odd.SongsBetweenLiners = "4\"x";
  writeRandomSettings(odd);
  EXPECT_EQ(readHostFile(paths::RandDataDta()), "\r\n4\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(PlayerFiles, AFailedSettingsSaveKeepsTheOldFile) {
  writeHostFile(paths::RandDataDta(), "3\r\n");
  platform::fs::injectCommitFault(paths::RandDataDta(), 61);
  RandomSettings s;
  s.SongsBetweenStingers = "9";
  EXPECT_THROW(writeRandomSettings(s), FileError);
  EXPECT_EQ(readHostFile(paths::RandDataDta()), "3\r\n");
}

TEST_F(PlayerFiles, ErrorLogEntries) {
  const QDateTime pm(QDate(1999, 3, 15), QTime(13, 5, 9));
  EXPECT_EQ(errorLogText('R', pm, " D:\\ZDWAVE\\M12.wav = Empty!!!"), "R 03-15-99 1:05:09 p D:\\ZDWAVE\\M12.wav = Empty!!!");
  EXPECT_EQ(errorLogText('P', QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1)), " Competing Overlap Aborted"),
            "P 01-05-26 12:00:01 a Competing Overlap Aborted");
  appendErrorLog('R', pm, "  Auto-Restart Complete: 13:05:09  3/15/1999");
  appendErrorLog('P', pm, " MON.TPT Not Found!");
  EXPECT_EQ(readHostFile(paths::ZdErrorLog()),
            "\"R 03-15-99 1:05:09 p  Auto-Restart Complete: 13:05:09  3/15/1999\"\r\n"
            "\"P 03-15-99 1:05:09 p MON.TPT Not Found!\"\r\n");
}

TEST_F(PlayerFiles, PlayLogRecordsByKindAndSource) {
  const QDate monday(2026, 1, 5);
  const QTime started(23, 59, 59);
  const struct {
    const char* id;
    bool logged;
    const char* itemText;
    QChar source;
    QString emptyText;
    const char* account;
  } cases[] = {
      {"M12", true, "Miles Davis", 'R', QString(), "Miles Davis"},
      {"s4*", true, "Acme", 'R', QString(), "Acme"},
      {"Ll7", true, "Station ID", 'R', QString(), "*LEGAL I.D.*"},
      {"lL7", true, "", 'P', "[Empty?]", "*LEGAL I.D.*"},
      {"M13", true, "", 'R', QString(), ""},
      {"M13", true, "", 'P', "[Empty?]", "[Empty?]"},
      {"LA", false, "", 'R', QString(), ""},
      {"LM1", false, "", 'R', QString(), ""},
      {">TIME<", false, "", 'R', QString(), ""},
      {"", false, "", 'R', QString(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPlayLogged(c.id), c.logged) << c.id;
    const PlayLogRecord r = makePlayLogRecord(monday, started, c.id, c.itemText, c.source, c.emptyText);
    EXPECT_EQ(r.AccountArtist, c.account) << c.id;
    EXPECT_EQ(r.PlaySource, QString(c.source));
  }
  const PlayLogRecord r = makePlayLogRecord(monday, QTime(9, 5, 3), "M12", "Miles, Davis", 'R');
  appendPlayLog(r, monday);
  appendPlayLog(makePlayLogRecord(monday.addDays(1), started, "LL1", "x", 'P'), monday.addDays(1));
  EXPECT_EQ(readHostFile("C:\\ZDTEMPLT\\MON.LOG"), "\"01-05-2026\",\"09:05:03 AM\",\"M12\",\"Miles, Davis\",\"R\"\r\n");
  EXPECT_EQ(readHostFile("C:\\ZDTEMPLT\\Tue.LOG"), "\"01-06-2026\",\"11:59:59 PM\",\"LL1\",\"*LEGAL I.D.*\",\"P\"\r\n");
  EXPECT_EQ(playLogLine(r), "\"01-05-2026\",\"09:05:03 AM\",\"M12\",\"Miles, Davis\",\"R\"\r\n");

  platform::fs::injectFault("C:\\ZDTEMPLT\\Mon.LOG", 61);
  try {
    appendPlayLog(r, monday);
    FAIL() << "a full disk reaches the player";
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), 61);
  }
}

// What follows a day log's last line end: part of a record (a crash inside an append, a
// power cut's NUL bytes) is cut, at a program's start and at the next append; a whole record
// that lacks only its line end (the log edited by hand) is kept and ended. A log with nothing
// to mend is not written at all.
TEST_F(PlayerFiles, OnlyATornDayLogTailIsCutAndAWholeOneGetsItsLineEnd) {
  const QByteArray two =
      "\"01-05-2026\",\"09:01:00 AM\",\"M1\",\"A1\",\"R\"\r\n\"01-05-2026\",\"09:02:00 AM\",\"M2\",\"A2\",\"R\"\r\n";
  const QByteArray last = "\"01-05-2026\",\"09:03:00 AM\",\"M3\",\"Earth, Wind\",\"R\"";
  const QDate monday(2026, 1, 5);
  const PlayLogRecord next = makePlayLogRecord(monday, QTime(10, 0), "M9", "LATE", 'R');
  const QByteArray nextLine = playLogLine(next).toLatin1();
  const QByteArray blanks = " \"a\" ,\t\"b\",\"c\",\"d\", \"e\" ";
  struct Case {
    const char* name;
    QByteArray file;
    QByteArray mended;  // after the start; the append adds its line after it
  } cases[] = {
      {"empty file", "", ""},
      {"whole records only", two, two},
      {"whole, LF only", two + last + "\n", two + last + "\n"},
      {"whole without CR LF", two + last, two + last + "\r\n"},
      {"whole with CR only", two + last + "\r", two + last + "\r\n"},
      {"whole, blanks around the values", two + blanks, two + blanks + "\r\n"},
      {"only record, without CR LF", last, last + "\r\n"},
      {"torn in a quote", two + "\"01-05-2026\",\"09:0", two},
      {"torn in the last quote", two + last.left(last.size() - 1), two},
      {"torn after a comma", two + "\"01-05-2026\",\"09:03:00 AM\",", two},
      {"torn after four values", two + "\"01-05-2026\",\"09:03:00 AM\",\"M3\",\"A3\"", two},
      {"NUL run", two + QByteArray(48, '\0'), two},
      {"NULs inside a whole-looking record", two + "\"01-05-2026\",\"\0\0\0\0\0\",\"M3\",\"A3\",\"R\"", two},
      {"a sixth value", two + last + ",\"x\"", two},
      {"values not quoted", two + "01-05-2026,09:03:00 AM,M3,A3,R", two},
      {"text after the last quote", two + last + "x", two},
  };
  const QString log = "C:\\ZDTEMPLT\\MON.LOG";
  const QString host = testsupport::hostPath(log);
  const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At a program's start.
    writeHostFile(log, c.file);
    {
      QFile f(host);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    cutTornLogTails();
    EXPECT_EQ(readHostFile(log), c.mended);
    if (c.mended == c.file) {
      EXPECT_EQ(QFileInfo(host).lastModified(), old) << "a log with nothing to mend is not written";
    }
    // At a player's append.
    writeHostFile(log, c.file);
    appendPlayLog(next, monday);
    platform::fs::settleAppends();
    EXPECT_EQ(readHostFile(log), c.mended + nextLine);
    int records = 0;
    readPlayLog(readHostFile(log), [&](const PlayLogRecord&) { ++records; });
    EXPECT_EQ(records, c.mended.count('\n') + 1);
  }
  // The error log's records are one quoted text each.
  const QByteArray error = "\"R 01-05-26 9:00:00 a Auto-Restart Complete\"";
  for (const QByteArray& tail : {error, QByteArray("\"R 01-05-26 9:0")}) {
    writeHostFile(paths::ZdErrorLog(), error + "\r\n" + tail);
    cutTornLogTails();
    EXPECT_EQ(readHostFile(paths::ZdErrorLog()), error + "\r\n" + (tail == error ? error + "\r\n" : QByteArray()));
  }
}

TEST_F(PlayerFiles, PlayLogReadsFiveValuesARecordAndKeepsAShortLastOne) {
  const QByteArray bytes =
      "\"01-05-2026\",\"09:05:03 AM\",\"M12\",\"Miles, Davis\",\"R\"\r\n"
      "\"01-05-2026\",\"09:09:00 AM\",\"S4\",\"\",\"P\"\n"
      "\"01-05-2026\",\"09:10:00 AM\",\"S5\"\r\n";
  QList<PlayLogRecord> got;
  EXPECT_EQ(readPlayLog(bytes, [&](const PlayLogRecord& r) { got << r; }), 3);
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0].AccountArtist, "Miles, Davis");
  EXPECT_EQ(got[1].PlayFile, "S4");
  EXPECT_EQ(got[1].AccountArtist, "");
  EXPECT_EQ(got[1].PlaySource, "P");
  EXPECT_EQ(got[2].PlayTime, "09:10:00 AM");
  EXPECT_EQ(got[2].PlayFile, "S5");
  EXPECT_EQ(got[2].AccountArtist + got[2].PlaySource, "");
  // What the players write reads back as written.
  EXPECT_EQ(playLogLine(got[0]).toLatin1(), bytes.left(bytes.indexOf('\n') + 1));
  EXPECT_EQ(readPlayLog(QByteArray(), [](const PlayLogRecord&) { ADD_FAILURE(); }), 0);
}

TEST_F(PlayerFiles, PlayLogBytesSplitAsTheTextReaderSplitsThem) {
  // The day-log scanner works on the raw bytes; every file must give the values the
  // general reader gives, five to a record, from its whole lines: what follows the last
  // line end (an append torn by a crash, a power cut's NUL bytes) is no record.
  const QList<QByteArray> files{
      "\"01-05-2026\",\"09:05:03 AM\",\"M12\",\"Miles, Davis\",\"R\"\r\n",
      // bare values with blanks, #NULL#, a never-set value, a closing quote with text after it
      " 12 ,\t#NULL# ,,\"a\"junk,  x y \r\n",
      // the code page past ASCII, quoted and bare; a tab inside quotes; CR alone, LF alone
      "\"Caf\xe9\",\xe9t\xe9 ,\"\x80\tz\",\"\x93q\x94\",P\r\"2\"\n\"3\"\n",
      // one value a line, a record cut short, a quote never closed
      "\"d\"\n\"t\"\n\"f\"\n\"a\"\n\"s\"\n\"d2\",\"t2\",\"open",
      "",
      "\"d\",\"t\",\"f\",\"a\",\"s\"\r\n" + QByteArray(48, '\0'),
      "no line end at all",
  };
  for (const QByteArray& bytes : files) {
    QStringList expected;
    TextReader reader(bytes.left(bytes.lastIndexOf('\n') + 1));
    while (!reader.atEnd()) {
      QStringList five;
      reader.read(5, five);
      expected << five;
    }
    QStringList got;
    readPlayLog(bytes, [&](const PlayLogRecord& r) {
      got << r.PlayDate << r.PlayTime << r.PlayFile << r.AccountArtist << r.PlaySource;
    });
    EXPECT_EQ(got, expected) << bytes.toStdString();
  }
  // The torn tails above: only the whole records before them.
  EXPECT_EQ(readPlayLog(files[3], [](const PlayLogRecord&) {}), 1);
  EXPECT_EQ(readPlayLog(files[5], [](const PlayLogRecord&) {}), 1);
  EXPECT_EQ(readPlayLog(files[6], [](const PlayLogRecord&) {}), 0);
}

}  // namespace
