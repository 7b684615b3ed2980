// The record list: what it lists, its hint, and the load by double-click or Enter of a
// record of each kind, ready to be recorded again.
#include "ExistingFixture.h"

#include "platform/fs/Fs.h"

namespace existing {
namespace {

using platform::ui::Control;
using platform::ui::TextBox;

const QString kHint = "Move Up/Down, Then Double Click your selection to continue...";

class ListLoadTest : public ExistingTest {
 protected:
  void SetUp() override {
    ExistingTest::SetUp();
    makeDrive('D');
    makeDir("D:\\ZDWAVE");
    // A spot; a song in the recorder's 10-line form; a legal id in the liner recorder's
    // 11-line form; and the recorder hand-over, which no list shows.
    writeRecord("S101", {"30.0", "S101", "D", "ACME Tires", "Spring Sale", "03-07-02", "", "P", "J", "60"});
    writeRecord("M12", {"187.3", "M12", "D", "Blondie", "Call Me", "B", "06-15-01", "1980", "\n", "\n"});
    writeRecord("LL5", {"12.0", "LL5", "D", "Top of hour", "K", "1", "01-02-26", "12-31-26", "\n", "\n", "#NULL#"});
    writeRecord("L7", {"9.5", "L7", "D", "Weather", "A", "2", "05-05-26", ""});
    writeRecord("TEMP", {"30.0", "S101", "D"});
  }
};

TEST_F(ListLoadTest, EachKindLoadsFromTheListReadyToRecordAgain) {
  struct Case {
    Screen screen;
    QStringList listed;
    QString entry;
    bool byEnter;
    QString status;  // after the load
    std::vector<std::pair<TextBox EntryScreen::*, QString>> boxes;
    std::vector<TextBox EntryScreen::*> enabled;
    QStringList written;  // by "&Record Now" afterwards
  };
  const QString save = " is the selected file.  Edit data if needed, then 'Save'";
  using E = EntryScreen;
  const Case cases[] = {
      {Screen::Spot, {"S101.DAT"}, "S101.DAT", false, kHint,  // the spot screen keeps its hint
       {{&E::Text3, "ACME Tires"}, {&E::Text5, "Spring Sale"}, {&E::StartMM, "03"}, {&E::StartDD, "07"},
        {&E::StartYY, "02"}, {&E::KillMM, ""}, {&E::KillDD, ""}, {&E::KillYY, ""}, {&E::Text8, "P"},
        {&E::Text9, "J"}},
       {&E::Text3, &E::Text8, &E::Text9, &E::StartMM, &E::KillYY},
       {"30.0", "S101", "D", "ACME Tires", "Spring Sale", "03-07-02", "", "P", "J", "60"}},
      {Screen::Music, {"M12.DAT"}, "M12.DAT", true,
       "M12.DAT is the selected file.  Edit data if needed, then 'Finished'",
       {{&E::Text3, "Blondie"}, {&E::Text5, "Call Me"}, {&E::Text8, "B"}, {&E::StartMM, "06"}, {&E::StartDD, "15"},
        {&E::StartYY, "01"}, {&E::FromYear, "1980"}},
       {&E::Text3, &E::Text5, &E::Text8, &E::StartYY, &E::FromYear},
       {"187.3", "M12", "D", "Blondie", "Call Me", "B", "06-15-01", "1980"}},
      {Screen::Liner, {"L7.DAT", "LL5.DAT"}, "LL5.DAT", false, "LL5.DAT" + save,
       {{&E::Text3, "Top of hour"}, {&E::Text8, "K"}, {&E::Text9, "1"}, {&E::StartMM, "01"}, {&E::StartDD, "02"},
        {&E::StartYY, "26"}, {&E::KillMM, "12"}, {&E::KillDD, "31"}, {&E::KillYY, "26"}},
       {&E::Text3, &E::Text8, &E::Text9, &E::StartDD, &E::KillMM},
       {"12.0", "LL5", "D", "Top of hour", "K", "1", "01-02-26", "12-31-26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(screenName(c.screen));
    EntryScreen& s = open(c.screen);
    EXPECT_EQ(listed(s), c.listed);

    clickEntry(s, c.entry);
    EXPECT_EQ(s.Text1.Text(), kHint);
    EXPECT_EQ(s.Command9.Caption(), "&Record Now");
    EXPECT_TRUE(s.Command1.Enabled());  // a click alone changes nothing else

    if (c.byEnter)
      pressEnterInList(s);
    else
      doubleClickEntry(s, c.entry);

    const QString id = c.entry.left(c.entry.size() - 4);
    EXPECT_EQ(s.Text1.Text(), c.status);
    EXPECT_EQ(s.CurrentId, id);
    EXPECT_EQ(s.Text2.Text(), id);
    EXPECT_FALSE(s.Text2.Enabled());
    EXPECT_EQ(s.Text2.MaxLength(), 6);
    EXPECT_EQ(s.NewDataFile, 0);
    EXPECT_FALSE(s.Label12.Visible());
    EXPECT_FALSE(s.Label10.Visible());
    EXPECT_FALSE(s.Drive1.Visible());
    EXPECT_EQ(s.Text10.Text(), "D");
    EXPECT_FALSE(s.Text10.Enabled());
    EXPECT_EQ(s.AudioDrive, "D");
    EXPECT_EQ(s.Text4.Text(), c.written[0]);  // the stored length: the list measures nothing
    EXPECT_FALSE(s.Text4.Enabled());
    for (const auto& [box, text] : c.boxes) EXPECT_EQ((s.*box).Text(), text);
    for (TextBox E::*box : c.enabled) EXPECT_TRUE((s.*box).Enabled());
    for (Control* b : {&s.Command1, &s.Command2, &s.Command3, &s.Command4, &s.Command5, &s.Command6, &s.Command7})
      EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(s.Command8.Enabled());
    EXPECT_TRUE(s.Command9.Enabled());
    EXPECT_FALSE(s.File1.Enabled());

    // Recorded again under its own id, in the entry screens' form.
    s.Command9.click();
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(lines("C:\\ZDDATA\\" + c.entry), quoted(c.written));
    EXPECT_EQ(lines("C:\\ZEDRA\\TEMPSPOT.DAT"), quoted({id}));
  }
}

TEST_F(ListLoadTest, SpotLengthClassDriveAndDatesFollowTheRecord) {
  struct Case {
    const char* requested;
    bool o1, o2, o3;
    int userStop;
    const char* seconds;
  };
  for (const Case& c : {Case{"30", true, false, false, 0, ""}, Case{"90", false, false, true, 0, ""},
                        Case{"", false, false, false, 1, ""}, Case{"45", false, false, false, 0, "45"}}) {
    SCOPED_TRACE(c.requested);
    // No audio drive: the drive list and heading stay as they were and the drive empties.
    writeRecord("S5", {"[New]", "S5", "", "Acct", "Title", "11-30-26", "", "", "", c.requested});
    EntryScreen& s = open(Screen::Spot);
    s.AudioDrive = "D";
    doubleClickEntry(s, "S5.DAT");
    EXPECT_TRUE(s.Label10.Visible());
    EXPECT_EQ(s.Text10.Text(), "");
    EXPECT_EQ(s.AudioDrive, "");
    EXPECT_EQ(s.KillMM.Text() + s.KillDD.Text() + s.KillYY.Text(), "");
    EXPECT_EQ(s.StartMM.Text() + s.StartDD.Text() + s.StartYY.Text(), "113026");
    EXPECT_EQ(s.Option1.Value(), c.o1);
    EXPECT_EQ(s.Option2.Value(), c.o2);
    EXPECT_EQ(s.Option3.Value(), c.o3);
    EXPECT_EQ(s.Check1.Value(), c.userStop);
    EXPECT_EQ(s.Text6.Text(), c.seconds);
    EXPECT_EQ(s.RequestedLength, c.requested);
    EXPECT_TRUE(s.Option1.Enabled());
    EXPECT_TRUE(s.Text6.Enabled());
    EXPECT_EQ(s.LoadedFields.field(10), c.requested);
    s.Command8.click();
  }
}

TEST_F(ListLoadTest, NothingSelectedOrARecordGoneLoadsNothing) {
  EntryScreen& s = open(Screen::Music);
  const QString idle = s.Text1.Text();
  pressEnterInList(s);  // no entry chosen
  EXPECT_EQ(s.Text1.Text(), idle);
  EXPECT_TRUE(s.Command1.Enabled());
  EXPECT_TRUE(s.File1.Enabled());

  // The record was erased after the list was filled: the screen stays idle and says so.
  s.LoadedFields.setField(4, "Artist of an earlier load");
  clickEntry(s, "M12.DAT");
  platform::fs::Kill("C:\\ZDDATA\\M12.DAT");
  pressEnterInList(s);
  EXPECT_EQ(s.Text1.Text(), "C:\\ZDDATA\\M12.DAT cannot be read (File not found).");
  EXPECT_TRUE(s.Command1.Enabled());
  EXPECT_FALSE(s.Command9.Enabled());
  EXPECT_TRUE(s.File1.Enabled());
  EXPECT_EQ(s.Text3.Text(), "");

  // A record shorter than the screen reads loads what it holds; the rest keeps the screen's values.
  writeRecord("S9", {"15.0", "S9", "D", "Short"});
  EntryScreen& spot = open(Screen::Spot);
  spot.LoadedFields.setField(8, "X");
  doubleClickEntry(spot, "S9.DAT");
  EXPECT_EQ(spot.Text3.Text(), "Short");
  EXPECT_EQ(spot.Text8.Text(), "X");
  EXPECT_TRUE(spot.Command9.Enabled());
  EXPECT_TRUE(boxes().transcript().empty());
}

}  // namespace
}  // namespace existing
