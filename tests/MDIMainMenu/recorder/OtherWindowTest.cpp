// A take under way while another window writes the same item (an import puts its audio in
// place and rewrites the length, an editor changes the data, the erase utility removes it),
// and a take that cannot be saved (the disk fills up): what the stop action keeps, asks and
// tells.
#include "RecorderFixture.h"
#include "ScriptedCapture.h"
#include "platform/fs/Fs.h"
#include "records/ImportFiles.h"

using namespace rectest;
using testsupport::ScriptedCapture;

namespace {

namespace fs = platform::fs;

const QString kSavedText =
    "File Saved: Click 'Exit' for New File, 'Start' to Re-Record, 'Audition' to Listen.";
const QStringList kSongHandOff{"[New]", "M5", "C", "The Artist", "The Song", "B", "06-15-01", "1999"};

// What the other window does while the take runs.
enum class Other { Nothing, Import, RecordOnly, AudioOnly, Erase };

void otherWindowWrites(Other what) {
  switch (what) {
    case Other::Nothing: break;
    case Other::Import:
      // As the one-file importer: the MP3 in place, the other extension gone, the length.
      testsupport::writeHostFile("C:\\ZDWAVE\\M5.mp3", QByteArray(4000, 'I'));
      fs::Kill("C:\\ZDWAVE\\M5.WAV");
      records::rewriteImportedLength("M5.DAT", "3.2");
      break;
    case Other::RecordOnly: {
      // An editor changes the artist under the record's lock.
      fs::rewriteFromCurrent("C:\\ZDDATA\\M5.DAT", [](const std::optional<QByteArray>& current) {
        return std::optional<QByteArray>(QByteArray(*current).replace("The Artist", "New Artist"));
      });
      break;
    }
    case Other::AudioOnly: testsupport::writeHostFile("C:\\ZDWAVE\\M5.WAV", QByteArray(7000, 'W')); break;
    case Other::Erase: fs::Kill("C:\\ZDDATA\\M5.DAT"); break;
  }
}

}  // namespace

// Each interleaving of the take with the other window's write, answered Yes and No.
TEST_F(RecorderTest, AStopAfterAnotherWindowWroteTheItemAsksBeforeItsTakeGoesOver) {
  struct Case {
    const char* name;
    Other other;
    int answer;             // 0: no box expected
    QStringList record;     // the record after the stop; empty: none
    bool takeInPlace;       // M5.WAV is the take
    bool mp3Left;           // the imported M5.mp3 is still there
    QString boxStart;       // the box's first line
  };
  const QString changed = "M5 was changed in another window while it was being recorded here.";
  const QString erased = "M5 was erased in another window while it was being recorded here.";
  const QStringList fromHandOff = quoted({"1.0", "M5", "C", "The Artist", "The Song", "B", "06-15-01", "1999"})
                                  << "" << "";
  const QStringList imported = quoted({"3.2", "M5", "C", "The Artist", "The Song", "B", "06-15-01", "1999"});
  const QStringList renamed = quoted({"[New]", "M5", "C", "New Artist", "The Song", "B", "06-15-01", "1999"});
  const Case cases[] = {
      {"nothing changed", Other::Nothing, 0, fromHandOff, true, false, ""},
      {"import, keep the take", Other::Import, platform::vbYes,
       QStringList(imported).replaceInStrings("3.2", "1.0") << "" << "", true, false, changed},
      {"import, drop the take", Other::Import, platform::vbNo, imported, false, true, changed},
      {"record only, keep the take", Other::RecordOnly, platform::vbYes,
       QStringList(renamed).replaceInStrings("[New]", "1.0") << "" << "", true, false, changed},
      {"record only, drop the take", Other::RecordOnly, platform::vbNo, renamed, false, false, changed},
      {"audio only, keep the take", Other::AudioOnly, platform::vbYes, fromHandOff, true, false, changed},
      {"audio only, drop the take", Other::AudioOnly, platform::vbNo, quoted(kSongHandOff), false, false, changed},
      {"erased, keep the take", Other::Erase, platform::vbYes, fromHandOff, true, false, erased},
      {"erased, drop the take", Other::Erase, platform::vbNo, {}, false, false, erased},
  };
  storeFormat(8000, 16, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes().clear();
    for (const char* f : {"C:\\ZDWAVE\\M5.WAV", "C:\\ZDWAVE\\M5.mp3"})
      if (exists(f)) fs::Kill(f);
    writeOldWav("C:\\ZDWAVE\\M5.WAV");
    handOff(kSongHandOff);
    const QByteArray audioBefore = testsupport::readHostFile("C:\\ZDWAVE\\M5.WAV");

    RecorderScreen& s = open(Kind::Music);
    press(s.RecordBtn);
    record(1000);
    otherWindowWrites(c.other);
    const QByteArray otherAudio =
        exists("C:\\ZDWAVE\\M5.WAV") ? testsupport::readHostFile("C:\\ZDWAVE\\M5.WAV") : QByteArray();
    if (c.answer != 0) boxes().expectMsgBox(c.answer);
    press(s.StopBtn);

    if (c.answer == 0) {
      EXPECT_TRUE(boxes().transcript().empty());
    } else {
      ASSERT_EQ(boxes().transcript().size(), 1u);
      EXPECT_EQ(boxes().transcript()[0].title, "M5.dat Was Changed");
      EXPECT_EQ(boxes().transcript()[0].text.section('\n', 0, 0), c.boxStart);
      EXPECT_EQ(boxes().transcript()[0].style, platform::vbYesNo + platform::vbQuestion);
    }
    EXPECT_EQ(lines("C:\\ZDDATA\\M5.DAT"), c.record);
    // After the box the screen shows the record as it now is; with no box, as handed over.
    const QStringList shown = c.answer == 0 || c.record.isEmpty() ? quoted(kSongHandOff) : c.record;
    EXPECT_EQ(quoted({s.Text4.Text(), s.Text2.Text(), s.Text10.Text(), s.Text3.Text(), s.Text5.Text(),
                      s.Text8.Text()}),
              QStringList(shown.mid(0, 6)));
    if (c.takeInPlace) {
      EXPECT_EQ(readWave("C:\\ZDWAVE\\M5.WAV").frames, 8000);
      EXPECT_EQ(s.Text6.Text(), kSavedText);
      EXPECT_TRUE(s.Command1.Enabled());
    } else {
      // The take is dropped; the item's audio is what the other window left.
      EXPECT_EQ(exists("C:\\ZDWAVE\\M5.WAV") ? testsupport::readHostFile("C:\\ZDWAVE\\M5.WAV") : QByteArray(),
                c.other == Other::Erase ? audioBefore : otherAudio);
      EXPECT_EQ(s.Text6.Text(), "The take was dropped: M5 stays as the other window left it.");
      EXPECT_FALSE(s.Command1.Enabled()) << "no take of this screen to audition";
    }
    EXPECT_EQ(exists("C:\\ZDWAVE\\M5.mp3"), c.mp3Left);
    EXPECT_FALSE(exists("C:\\ZDWAVE\\M5.WAV.~take")) << "nothing is left beside the audio";
    EXPECT_TRUE(s.NowExit.Enabled());

    // A second take, with nothing changed meanwhile, goes over the item as it now stands
    // without a question and keeps the other window's data.
    if (c.other == Other::Import && c.answer == platform::vbNo) {
      press(s.RecordBtn);
      record(500);
      press(s.StopBtn);
      EXPECT_EQ(boxes().transcript().size(), 1u);
      EXPECT_EQ(lines("C:\\ZDDATA\\M5.DAT"),
                QStringList(imported).replaceInStrings("3.2", "0.5") << "" << "");
      EXPECT_EQ(readWave("C:\\ZDWAVE\\M5.WAV").frames, 4000);
      EXPECT_FALSE(exists("C:\\ZDWAVE\\M5.mp3"));
    }
    event([&] { s.unload(); });
  }
}

// Closing the window during a take drops the take; when another window wrote the item
// meanwhile, the box says that, and the item stays as that window made it.
TEST_F(RecorderTest, ClosingDuringATakeNeverPutsItOverAnotherWindowsImport) {
  storeFormat(8000, 16, 1);
  handOff(kSongHandOff);
  writeOldWav("C:\\ZDWAVE\\M5.WAV");
  RecorderScreen& s = open(Kind::Music);
  press(s.RecordBtn);
  record(1000);
  otherWindowWrites(Other::Import);
  boxes().expectMsgBox(platform::vbOK);
  event([&] { s.unload(platform::ui::vbFormControlMenu); });
  deliver();
  EXPECT_EQ(lastBox().title, "M5.dat Was Changed");
  EXPECT_FALSE(exists("C:\\ZDWAVE\\M5.WAV"));
  EXPECT_FALSE(exists("C:\\ZDWAVE\\M5.WAV.~take"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\M5.mp3"));
  EXPECT_EQ(lines("C:\\ZDDATA\\M5.DAT")[0], "\"3.2\"");
}

// The disk fills up during a take: the recorder's box, then a status line that says what
// failed, never "File Saved"; no audition of a take that does not exist; the record as it
// was. A "&Start" that could not record is not followed by "File Saved" either.
TEST_F(RecorderTest, ATakeThatCannotBeSavedIsToldAndNeverReportedSaved) {
  storeFormat(8000, 16, 1);
  for (Kind k : {Kind::Music, Kind::Spot}) {
    SCOPED_TRACE(kindName(k));
    boxes().clear();
    const QStringList values = k == Kind::Music
                                   ? kSongHandOff
                                   : QStringList{"[New]", "S5", "C", "Acme", "Sale", "06-15-01", "", "A", "J", ""};
    handOff(values);
    const QString id = values[1];
    const QByteArray before = testsupport::readHostFile("C:\\ZDDATA\\" + id + ".DAT");
    RecorderScreen& s = open(k);
    press(s.RecordBtn);
    record(500);
    fs::injectFault("C:\\ZDWAVE", fs::DiskFull);
    boxes().expectMsgBox(platform::vbOK);
    record(500);    // the writer fails, and the take ends by itself
    advance(1100);  // the screen's watch runs the stop action
    fs::clearFaults();
    ASSERT_EQ(boxes().transcript().size(), 1u);
    EXPECT_TRUE(boxes().transcript()[0].text.contains("not saved"));
    EXPECT_EQ(s.Text6.Text(), boxes().transcript()[0].text);
    EXPECT_TRUE(s.Text6.Text().contains("Disk full")) << s.Text6.Text().toStdString();
    EXPECT_EQ(s.Text1.Text(), "") << "no seconds shown for a take that is not there";
    EXPECT_FALSE(s.Command1.Enabled()) << "nothing to audition";
    EXPECT_TRUE(s.NowExit.Enabled());
    EXPECT_TRUE(s.RecordBtn.Enabled());
    EXPECT_EQ(testsupport::readHostFile("C:\\ZDDATA\\" + id + ".DAT"), before);
    EXPECT_FALSE(exists("C:\\ZDWAVE\\" + id + ".WAV"));
    EXPECT_FALSE(exists("C:\\ZDWAVE\\" + id + ".WAV.~take"));
    // "S&top" afterwards (the spot's poll, or the operator) changes nothing of that.
    if (s.StopBtn.Enabled()) press(s.StopBtn);
    EXPECT_NE(s.Text6.Text(), kSavedText);
    event([&] { s.unload(); });
  }

  // A "&Start" whose take cannot begin, then "S&top".
  handOff(kSongHandOff);
  RecorderScreen& s = open(Kind::Music);
  fs::injectFault("C:\\ZDWAVE\\M5.WAV", fs::DiskFull);
  boxes().expectMsgBox(platform::vbOK);
  press(s.RecordBtn);
  fs::clearFaults();
  const QString told = s.Text6.Text();
  EXPECT_TRUE(told.contains("Disk full")) << told.toStdString();
  press(s.StopBtn);
  EXPECT_EQ(s.Text6.Text(), told);
}

// A record that names no drive records where the current drive is at "&Start": its audio
// there is what the stop compares with, not the audio of the drive current at the opening.
TEST_F(RecorderTest, ARecordNamingNoDriveIsComparedWhereItsTakeGoes) {
  makeDrive('D');
  fs::MkDir("D:\\ZDWAVE");
  testsupport::writeHostFile("D:\\ZDWAVE\\L5.MP3", "ID3");
  storeFormat(8000, 16, 1);
  handOff({"[New]", "L5", "", "Liner", "K", "1", "", ""});
  fs::ChDrive("C");
  RecorderScreen& s = open(Kind::Liner);
  fs::ChDrive("D");  // a player moves the current drive meanwhile
  press(s.RecordBtn);
  record(500);
  press(s.StopBtn);
  EXPECT_TRUE(boxes().transcript().empty());
  EXPECT_EQ(readWave("D:\\ZDWAVE\\L5.WAV").frames, 4000);
  EXPECT_EQ(s.Text6.Text(), kSavedText);
}
