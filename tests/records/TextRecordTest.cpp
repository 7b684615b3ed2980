#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "records/TextRecord.h"

using namespace records;
using platform::fs::FileError;

namespace {

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.number();
  }
  return 0;
}

Record readEverything(const QByteArray& bytes) { return TextReader(bytes).readAll(); }

}  // namespace

TEST(TextRecord, WritesEachFormOfValue) {
  const struct {
    Record record;
    const char* line;
  } cases[] = {
      {{"M1234"}, "\"M1234\"\r\n"},
      {{""}, "\"\"\r\n"},
      {{Value()}, "\r\n"},
      {{Value::null()}, "#NULL#\r\n"},
      {{Value::number(30)}, "30\r\n"},
      {{Value::number(0.5)}, "0.5\r\n"},
      {{Value::number(-12.25)}, "-12.25\r\n"},
      {{"a", Value::number(3), Value(), Value::null(), ""}, "\"a\",3,,#NULL#,\"\"\r\n"},
      {{"03-15-1999", "01:05:09 PM", "M12", "Jazz, Vol. 2", "R"},
       "\"03-15-1999\",\"01:05:09 PM\",\"M12\",\"Jazz, Vol. 2\",\"R\"\r\n"},
      // A quote inside a value would end it early and shift every later field.
      {{"12\" single", "x"}, "\"12' single\",\"x\"\r\n"},
      {{Value::bare("1,5")}, "\"1,5\"\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextWriter().record(c.record).bytes(), QByteArray(c.line)) << c.line;
  EXPECT_EQ(TextWriter().values({"0", "X", "X"}).bytes(), QByteArray("\"0\"\r\n\"X\"\r\n\"X\"\r\n"));
}

TEST(TextRecord, ReadsWhatItWrites) {
  const Record values = {"M12", "", Value(), Value::null(), Value::number(12.5), "Jazz, Vol. 2", " padded ", "x"};
  // One record of many fields and one field per line read the same.
  EXPECT_EQ(readEverything(TextWriter().record(values).bytes()), values);
  EXPECT_EQ(readEverything(TextWriter().values(values).bytes()), values);
  // A record of records.
  TextReader r(TextWriter().record({"a", "b"}).record({Value()}).record({"c", Value()}).bytes());
  EXPECT_EQ(r.readRecord(), Record({"a", "b"}));
  EXPECT_EQ(r.readRecord(), Record({Value()}));
  EXPECT_EQ(r.readRecord(), Record({"c", Value()}));
  EXPECT_TRUE(r.atEnd());
}

TEST(TextRecord, ReadingRuleOnForeignBytes) {
  const struct {
    const char* bytes;
    Record values;
  } cases[] = {
      {"\"a\"\n\"b\"\n", {"a", "b"}},                              // LF alone
      {"\"a\"\r\n\"b\"", {"a", "b"}},                              // no line end at the close
      {"\"a\"\r\"b\"\r\n", {"a", "b"}},                            // CR alone
      {"  \"a\" , \"b\"\r\n", {"a", "b"}},                         // blanks around the separators
      {"\"a\"junk,\"b\"\r\n", {"a", "b"}},                         // text after the closing quote is dropped
      {"\"a\"b\"c\",\"d\"\r\n", {"a", "d"}},                       // a stray quote in old data
      {"\"line\r\nbreak\",x\r\n", {"line\r\nbreak", Value::bare("x")}},  // quoted values run to the quote
      {"\"open to the end\r\n", {"open to the end\r\n"}},          // unterminated quote
      {"3, 4.5 ,abc\r\n", {Value::bare("3"), Value::bare("4.5"), Value::bare("abc")}},
      {"#NULL#\r\n#null#\r\n", {Value::null(), Value::bare("#null#")}},
      {"\r\n\r\n", {Value(), Value()}},
      {",\r\n", {Value(), Value()}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(readEverything(QByteArray(c.bytes)), c.values) << c.bytes;
}

TEST(TextRecord, ReadPastTheEndLeavesTargetsAndCounts) {
  const QByteArray bytes("\"a\"\r\n\"b\"\r\n");
  {
    TextReader r(bytes);
    QString one = "1", two = "2", three = "3", four = "4";
    EXPECT_EQ(r.read({&one, &two, &three, &four}), 2);
    EXPECT_EQ(one, "a");
    EXPECT_EQ(two, "b");
    EXPECT_EQ(three, "3");
    EXPECT_EQ(four, "4");
    EXPECT_EQ(r.count(), 2);
    EXPECT_EQ(errorOf([&] { r.next(); }), 62);
  }
  {
    TextReader r(bytes);
    QString one, two, three = "kept";
    EXPECT_EQ(errorOf([&] { r.read({&one, &two, &three}, PastEnd::Report); }), 62);
    EXPECT_EQ(two, "b");
    EXPECT_EQ(three, "kept");
  }
  {
    TextReader r(bytes);
    QStringList targets = {"x"};
    EXPECT_EQ(r.read(4, targets), 2);
    EXPECT_EQ(targets, QStringList({"a", "b", "", ""}));
  }
  EXPECT_EQ(errorOf([] { TextReader(QByteArray()).readRecord(); }), 62);
}

TEST(TextRecord, Windows1252BothWays) {
  const QString text = QString::fromUtf8("Caf\u00e9 \u20ac5 \u2013 Se\u00f1or");
  const QByteArray bytes = TextWriter().value(text).bytes();
  EXPECT_EQ(bytes, QByteArray("\"Caf\xe9 \x80" "5 \x96 Se\xf1or\"\r\n"));
  EXPECT_EQ(TextReader(bytes).next().toString(), text);
  // Outside the code page: one "?" per character, a pair of surrogates included.
  EXPECT_EQ(encodeText(QString::fromUtf8("a\u4e2db\U0001F600c")), QByteArray("a?b?c"));
  // Every byte reads as some character and writes back the same.
  QByteArray all;
  for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(encodeText(decodeText(all)), all);
}

class TextRecordFiles : public testsupport::ZedraTest {
 protected:
  void SetUp() override {
    ZedraTest::SetUp();
    platform::fs::MkDir("C:\\ZEDRA");
    platform::fs::MkDir("C:\\ZDTEMPLT");
  }
};

TEST_F(TextRecordFiles, WholeFilesAndAppendedRecords) {
  writeValues("C:\\ZEDRA\\RESET.DTA", {"0", "X", "X", "X", "X"});
  EXPECT_EQ(testsupport::readHostFile("C:\\ZEDRA\\RESET.DTA"),
            QByteArray("\"0\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n\"X\"\r\n"));
  writeValues("C:\\ZEDRA\\RESET.DTA", {"1"});
  EXPECT_EQ(testsupport::readHostFile("C:\\ZEDRA\\RESET.DTA"), QByteArray("\"1\"\r\n"));

  appendRecord("C:\\ZDTEMPLT\\Mon.LOG", {"03-15-1999", "01:05:09 PM", "M12", "Artist", "R"});
  appendRecord("C:\\ZDTEMPLT\\MON.LOG", {"03-15-1999", "01:09:00 PM", "S1", "Acme, Inc.", "P"});
  TextReader log = TextReader::fromFile("c:\\zdtemplt\\mon.log");
  EXPECT_EQ(log.readRecord().at(2).toString(), "M12");
  EXPECT_EQ(log.readRecord().at(3).toString(), "Acme, Inc.");
  EXPECT_TRUE(log.atEnd());

  QStringList targets;
  EXPECT_EQ(errorOf([&] { readValues("C:\\ZEDRA\\NOFILE.DTA", 1, targets); }), 53);
}

TEST_F(TextRecordFiles, AFailedRewriteKeepsTheOldFile) {
  writeValues("C:\\ZEDRA\\CUSTOM.DTA", {"Station One"});
  platform::fs::injectFault("C:\\ZEDRA\\CUSTOM.DTA", 61);
  EXPECT_EQ(errorOf([] { writeValues("C:\\ZEDRA\\CUSTOM.DTA", {"Station Two"}); }), 61);
  platform::fs::clearFaults();
  EXPECT_EQ(testsupport::readHostFile("C:\\ZEDRA\\CUSTOM.DTA"), QByteArray("\"Station One\"\r\n"));
}
