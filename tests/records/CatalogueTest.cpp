#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ScopedHook.h"
#include "platform/fs/Fs.h"
#include "platform/fs/ListingHook.h"
#include "records/Catalogue.h"
#include "records/ImportFiles.h"
#include "records/Paths.h"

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

CatalogueRecord song() { return {{"[New]", "Mm12", "D", "Miles, Davis", "So What", "A", "06-15-01", "1959"}}; }
CatalogueRecord spot() {
  return {{"30.0", "S101", "C", "Acme Hardware", "Spring Sale", "06-15-01", "07-01-01", "H", "J", ""}};
}
CatalogueRecord liner(const QString& id) { return {{"[New]", id, "C", "Station ID", "J", "1", "06-15-01", ""}}; }

QByteArray lines(const QStringList& quoted, const QByteArray& tail = {}) {
  QByteArray b;
  for (const QString& v : quoted) b += "\"" + v.toLatin1() + "\"\r\n";
  return b + tail;
}

}  // namespace

TEST(Catalogue, KindByIdPrefixInEitherCase) {
  const struct {
    const char* id;
    CatalogueKind kind;
    const char* importCode;
    const char* listPattern;
  } cases[] = {
      {"m12", CatalogueKind::Music, "2", "m*"},      {"Mm12", CatalogueKind::Music, "2", "m*"},
      {"S4", CatalogueKind::Spot, "1", "s*"},        {"s4", CatalogueKind::Spot, "1", "s*"},
      {"L3", CatalogueKind::Liner, "3", "l*"},       {"LA", CatalogueKind::Liner, "3", "l*"},
      {"LL1", CatalogueKind::LegalId, "3", "l*"},    {"Ll1", CatalogueKind::LegalId, "3", "l*"},
      {"lm2", CatalogueKind::Type2Liner, "3", "l*"}, {"L", CatalogueKind::Liner, "3", "l*"},
      {"TEMP", CatalogueKind::Unknown, "", ""},      {"", CatalogueKind::Unknown, "", ""},
      {" M1", CatalogueKind::Unknown, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kindOf(c.id), c.kind) << c.id;
    EXPECT_EQ(importKindCode(kindOf(c.id)), c.importCode) << c.id;
    EXPECT_EQ(listPattern(kindOf(c.id)), c.listPattern) << c.id;
  }
  EXPECT_EQ(countPattern(CatalogueKind::Music), "M*.DAT");
  EXPECT_EQ(countPattern(CatalogueKind::Spot), "S*.DAT");
  EXPECT_EQ(countPattern(CatalogueKind::Liner), "L*.DAT");
  EXPECT_EQ(countPattern(CatalogueKind::LegalId), "LL*.DAT");
}

class CatalogueFiles : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    platform::fs::MkDir("C:\\ZDDATA");
    platform::fs::MkDir("C:\\ZEDRA");
  }
};

TEST_F(CatalogueFiles, EveryWriterFormHasItsExactBytes) {
  const QStringList music = {"[New]", "Mm12", "D", "Miles, Davis", "So What", "A", "06-15-01", "1959"};
  const QStringList spots = {"30.0", "S101", "C", "Acme Hardware", "Spring Sale", "06-15-01", "07-01-01", "H", "J", ""};
  const QStringList liners = {"[New]", "LL1", "C", "Station ID", "J", "1", "06-15-01", ""};
  const struct {
    CatalogueRecord record;
    RecordForm form;
    QByteArray bytes;
  } cases[] = {
      {song(), RecordForm::EntryScreen, lines(music)},
      {song(), RecordForm::Recorder, lines(music, "\r\n\r\n")},
      {spot(), RecordForm::EntryScreen, lines(spots)},  // empty RequestedLength is ""
      {spot(), RecordForm::Recorder, lines(spots)},
      {liner("LL1"), RecordForm::EntryScreen, lines(liners)},
      {liner("LL1"), RecordForm::Recorder, lines(liners, "\r\n\r\n#NULL#\r\n")},
  };
  for (const auto& c : cases) {
    writeCatalogueRecord(c.record, c.form);
    EXPECT_EQ(readHostFile(catalogueRecordPath(c.record.RecordId())), c.bytes) << c.record.RecordId().toStdString();
    EXPECT_EQ(c.bytes.count("\r\n"), recordLines(c.record.kind(), c.form));
  }
  // Fields beyond the kind's are not written; missing ones are "".
  CatalogueRecord partial{{"[New]", "L7", "C"}};
  writeCatalogueRecord(partial, RecordForm::EntryScreen);
  EXPECT_EQ(readHostFile("C:\\ZDDATA\\L7.DAT"), lines({"[New]", "L7", "C", "", "", "", "", ""}));
}

TEST_F(CatalogueFiles, BothFormsReadBackTheSame) {
  for (const CatalogueRecord& r : {song(), spot(), liner("LM2"), liner("L3")}) {
    const int n = recordLines(r.kind(), RecordForm::EntryScreen);
    for (RecordForm form : {RecordForm::EntryScreen, RecordForm::Recorder}) {
      writeCatalogueRecord(r, form);
      CatalogueRecord back;
      EXPECT_EQ(readCatalogueRecord(r.RecordId().toLower(), n, back), n);
      EXPECT_EQ(back.fields, r.fields) << r.RecordId().toStdString();
    }
  }
  writeCatalogueRecord(song(), RecordForm::Recorder);
  CatalogueRecord m;
  readCatalogueRecord("Mm12", 10, m);
  EXPECT_EQ(m.field(MusicField::Artist), "Miles, Davis");
  EXPECT_EQ(m.field(MusicField::FromYear), "1959");
}

TEST_F(CatalogueFiles, ShortRecordsLeaveTheRestAsItWas) {
  // An 8-line liner asked for 9 values: the ninth stays; reported only when asked.
  writeCatalogueRecord(liner("L3"), RecordForm::EntryScreen);
  CatalogueRecord r{{"", "", "", "", "", "", "", "", "before"}};
  EXPECT_EQ(readCatalogueRecord("L3", 9, r), 8);
  EXPECT_EQ(r.field(9), "before");
  EXPECT_EQ(r.field(4), "Station ID");
  EXPECT_EQ(errorOf([&] { readCatalogueRecord("L3", 9, r, PastEnd::Report); }), 62);
  // The 11-line form has an empty ninth line.
  writeCatalogueRecord(liner("L3"), RecordForm::Recorder);
  EXPECT_EQ(readCatalogueRecord("L3", 9, r), 9);
  EXPECT_EQ(r.field(9), "");

  // The recorder's hand-over read: ten values from a copy of eight, the last two unset;
  // none at all from a missing file.
  writeRecorderHandOff(song());
  const Record handOff = readRecorderHandOff();
  ASSERT_EQ(handOff.size(), 10);
  EXPECT_EQ(handOff[3], Value("Miles, Davis"));
  EXPECT_TRUE(handOff[8].isNeverSet() && handOff[9].isNeverSet());
  platform::fs::Kill(paths::TempDat());
  for (const Value& v : readRecorderHandOff()) EXPECT_TRUE(v.isNeverSet());
}

TEST_F(CatalogueFiles, LengthsAndDamagedOrMissingFiles) {
  writeHostFile("C:\\ZDDATA\\M1.DAT", "\" 187.34\"\r\n\"M1\"\r\n");
  writeHostFile("C:\\ZDDATA\\M2.DAT", "\"[New]\"\r\n");
  writeHostFile("C:\\ZDDATA\\M3.DAT", "");
  CatalogueRecord r;
  EXPECT_EQ(readCatalogueRecord("M1", 8, r), 2);
  EXPECT_DOUBLE_EQ(r.lengthValue(), 187.34);
  EXPECT_EQ(readCatalogueRecord("M2", 8, r), 1);
  EXPECT_DOUBLE_EQ(r.lengthValue(), 0);
  EXPECT_EQ(readCatalogueRecord("M3", 8, r), 0);
  EXPECT_EQ(errorOf([&] { readCatalogueRecord("M4", 8, r); }), 53);
}

// An import's new length goes into the record as it is then, in the kind's lines; a record
// that is gone is reported and not made again from the length alone.
TEST_F(CatalogueFiles, AnImportedLengthRewritesTheRecordAsItIs) {
  writeHostFile("C:\\ZDDATA\\M1.DAT", lines({"1.2", "M1", "C", "Artist", "Title", "A", "06-15-01", "1959"}, "\r\n\r\n"));
  writeHostFile("C:\\ZDDATA\\S1.DAT", lines({"29.9", "S1", "D", "Acct", "Sale", "06-15-01", "", "P", "J"}, "\"30\""));
  rewriteImportedLength("m1.dat", "12.0");
  rewriteImportedLength("S1.DAT", "30.1");
  EXPECT_EQ(readHostFile("C:\\ZDDATA\\M1.DAT"), lines({"12.0", "M1", "C", "Artist", "Title", "A", "06-15-01", "1959"}));
  EXPECT_EQ(readHostFile("C:\\ZDDATA\\S1.DAT"),
            lines({"30.1", "S1", "D", "Acct", "Sale", "06-15-01", "", "P", "J", "30"}));
  EXPECT_EQ(errorOf([] { rewriteImportedLength("M2.DAT", "1.0"); }), 53);
  EXPECT_FALSE(platform::fs::fileExists("C:\\ZDDATA\\M2.DAT"));
}

// The record erased by another window after the rewrite began (here while it reads the
// folder, before it holds the record): reported, not made again from the length alone.
TEST_F(CatalogueFiles, AnImportedLengthNeverMakesARecordErasedMeanwhile) {
  writeHostFile("C:\\ZDDATA\\M1.DAT", lines({"1.2", "M1", "C", "Artist", "Title", "A", "06-15-01", "1959"}));
  bool erased = false;
  testsupport::ScopedHook listing(&platform::fs::setListingHook, [&](const std::filesystem::path& folder) {
    if (erased || !std::filesystem::exists(folder / "M1.DAT")) return;
    erased = true;
    std::filesystem::remove(folder / "M1.DAT");
  });
  const int number = errorOf([] { rewriteImportedLength("M1.DAT", "12.0"); });
  listing.end();
  ASSERT_TRUE(erased);
  EXPECT_EQ(number, 53);
  EXPECT_FALSE(platform::fs::fileExists("C:\\ZDDATA\\M1.DAT"));
}

TEST_F(CatalogueFiles, IdsThatWouldLeaveTheFolderAreRefused) {
  writeHostFile("C:\\ZEDRA\\RESET.DTA", "\"1\"\r\n");
  for (const char* id : {"..\\ZEDRA\\RESET", "..", ".", "", "M1/..", "C:M1", "M\\1"}) {
    EXPECT_EQ(errorOf([&] { catalogueRecordPath(id); }), 52) << id;
    CatalogueRecord r{{"x", id, "C"}};
    EXPECT_EQ(errorOf([&] { writeCatalogueRecord(r, RecordForm::EntryScreen); }), 52) << id;
    EXPECT_EQ(errorOf([&] { readCatalogueRecord(id, 8, r); }), 52) << id;
    EXPECT_EQ(errorOf([&] { audioFileName("C", id, ".WAV"); }), 52) << id;
    EXPECT_EQ(findAudioFile("C", id, AudioLookup::WavThenMp3), "") << id;
  }
  // A wildcard would name every match: refused as typed ids and as file names.
  for (const char* id : {"M*", "M1?", "*"}) {
    EXPECT_FALSE(isRecordId(id)) << id;
    EXPECT_EQ(errorOf([&] { catalogueRecordPath(id); }), 52) << id;
    EXPECT_EQ(errorOf([&] { audioFileName("C", id, ".WAV"); }), 52) << id;
  }
  for (const char* id : {"M12", "MSon 12", "ll1", "S<1>"}) EXPECT_TRUE(isRecordId(id)) << id;
  EXPECT_EQ(readHostFile("C:\\ZEDRA\\RESET.DTA"), QByteArray("\"1\"\r\n"));
  // Long, blank and lower-case ids from the fast importer are ordinary names.
  EXPECT_EQ(catalogueRecordPath("MSon 12"), "C:\\ZDDATA\\MSon 12.DAT");
}

TEST_F(CatalogueFiles, NewMusicIdFoundByItsKindPattern) {
  CatalogueRecord m = song();
  m.setField(MusicField::RecordId, "Mm12");
  writeCatalogueRecord(m, RecordForm::EntryScreen);
  writeRecorderHandOff(m);
  writeCatalogueRecord(spot(), RecordForm::EntryScreen);
  EXPECT_EQ(platform::fs::listFiles("C:\\ZDDATA", listPattern(CatalogueKind::Music)), QStringList({"Mm12.DAT"}));
  CatalogueRecord back;
  readCatalogueRecord("Mm12", 8, back);
  EXPECT_EQ(back.RecordId(), "Mm12");
}

TEST_F(CatalogueFiles, HandOverFiles) {
  writeLastRecordedId("LL1");
  EXPECT_EQ(readHostFile("C:\\ZEDRA\\TEMPSPOT.DAT"), QByteArray("\"LL1\"\r\n"));
  QString last = "old";
  EXPECT_EQ(readLastRecordedId(last), 1);
  EXPECT_EQ(last, "LL1");

  writeImportRequest(ImportRequest::forRecord("LL1", "D"));
  EXPECT_EQ(readHostFile("C:\\ZEDRA\\IMPORT.DAT"), QByteArray("\"LL1\"\r\n\"D\"\r\n\"3\"\r\n"));
  ImportRequest req;
  EXPECT_EQ(readImportRequest(req), 3);
  EXPECT_EQ(req.ImportKindCode, "3");
  EXPECT_EQ(ImportRequest::forRecord("S9", "C").ImportKindCode, "1");
  EXPECT_EQ(ImportRequest::forRecord("m9", "C").ImportKindCode, "2");

  platform::fs::Kill(paths::ImportDat());
  EXPECT_EQ(errorOf([&] { readImportRequest(req); }), 53);
}

TEST_F(CatalogueFiles, AudioFileLookups) {
  platform::fs::MkDir("C:\\ZDWAVE");
  EXPECT_EQ(audioFileName("D", "M12", ".WAV"), "D:\\ZDWAVE\\M12.WAV");
  EXPECT_EQ(audioFileName("d:", "M12", ".MP3"), "d:\\ZDWAVE\\M12.MP3");
  // As the windows show it, unchecked: a record without a drive, a path without extension.
  EXPECT_EQ(audioPath("", "S12", ".wav"), ":\\ZDWAVE\\S12.wav");
  EXPECT_EQ(audioPath("D", "M12", ""), "D:\\ZDWAVE\\M12");
  for (const char* drive : {"", "DD", "1", ".."}) EXPECT_EQ(errorOf([&] { audioFileName(drive, "M1", ".WAV"); }), 52);

  writeHostFile("C:\\ZDWAVE\\M1.WAV", "w");  // .wav only
  writeHostFile("C:\\ZDWAVE\\m2.mp3", "m");  // .mp3 only
  writeHostFile("C:\\ZDWAVE\\M3.WAV", "w");  // both
  writeHostFile("C:\\ZDWAVE\\M3.MP3", "m");
  const struct {
    const char* id;
    AudioLookup lookup;
    const char* found;
  } cases[] = {
      {"M1", AudioLookup::WavOnly, "C:\\ZDWAVE\\M1.wav"},    {"M2", AudioLookup::WavOnly, ""},
      {"M1", AudioLookup::WavThenMp3, "C:\\ZDWAVE\\M1.wav"}, {"M2", AudioLookup::WavThenMp3, "C:\\ZDWAVE\\M2.mp3"},
      {"M3", AudioLookup::WavThenMp3, "C:\\ZDWAVE\\M3.wav"}, {"M3", AudioLookup::LastFound, "C:\\ZDWAVE\\M3.mp3"},
      {"M1", AudioLookup::LastFound, "C:\\ZDWAVE\\M1.wav"},  {"M4", AudioLookup::LastFound, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findAudioFile("C", c.id, c.lookup), c.found) << c.id << " " << static_cast<int>(c.lookup);
  EXPECT_EQ(findAudioFile("Q", "M1", AudioLookup::WavThenMp3), "");  // absent drive
}

TEST_F(CatalogueFiles, CountingIsMatchesMinusOne) {
  platform::fs::ChDir("C:\\ZDDATA");
  EXPECT_EQ(GetFileMuscount("M*.DAT"), 0);
  writeHostFile("C:\\ZDDATA\\m12.dat", "");
  EXPECT_EQ(GetFileMuscount("M*.DAT"), 0);
  for (const char* name : {"M1.DAT", "M2.DAT", "M3.DAT", "M4.DAT", "LA.DAT", "LL1.DAT", "LM1.DAT", "TEMP.DAT"})
    writeHostFile(QStringLiteral("C:\\ZDDATA\\") + name, "");
  EXPECT_EQ(GetFileMuscount("M*.DAT"), 4);
  EXPECT_EQ(GetFileLinerCount("L*.DAT"), 2);
  EXPECT_EQ(GetFilelegalcount("LL*.DAT"), 0);
  EXPECT_EQ(GetFileSpotCount("S*.DAT"), 0);
}
