// Field boxes: digit rules, the start-date checks and completions, the quote guard, the
// spot's length choice, and the dates the boxes make.
#include "CatalogueFixture.h"

namespace cattest {
namespace {

class FieldRulesTest : public CatalogueTest {
 protected:
  EntryScreen& newRecording(Screen which) {
    EntryScreen& s = open(which);
    s.Command1.click();
    return s;
  }
  // Types keys into a box; "\b" is Backspace.
  static void keys(ui::TextBox& box, const QString& k) {
    for (QChar c : k) {
      if (c == u'\b') backspace(box);
      else type(box, QString(c));
    }
  }
  static void leave(const std::function<void()>& handler) { event(handler); }
};

TEST_F(FieldRulesTest, StartDateChecksAndCompletions) {
  // Today is 01-05-26.
  struct Case {
    const char* month;
    const char* day;
    const char* year;
    const char* monthAfter;
    const char* dayAfter;
    const char* yearAfter;
  };
  const Case cases[] = {
      {"13", "05", "26", "", "05", "26"},  // refused month, focus back to it
      {"", "", "", "01", "05", "26"},      // empty parts become today's
      {"00", "05", "26", "00", "05", "26"},
      {"0", "0", "26", "0", "0", "26"},
      {"12", "31", "99", "12", "31", "99"},
      {"01", "32", "26", "01", "", "26"},
      {"02", "29", "26", "02", "29", "26"},  // every year: no leap-year rule
      {"02", "30", "26", "02", "", "26"},
      {"04", "31", "26", "04", "", "26"},
      {"04", "30", "26", "04", "30", "26"},
      {"4", "31", "26", "4", "31", "26"},  // the month is compared as text
      {"06", "31", "26", "06", "", "26"},
      {"09", "31", "26", "09", "", "26"},
      {"11", "31", "26", "11", "", "26"},
      {"2", "30", "26", "2", "30", "26"},
  };
  EntryScreen& s = newRecording(Screen::Spot);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.month) + "-" + c.day + "-" + c.year);
    s.StartMM.setText(c.month);
    leave([&] { s.StartMM_LostFocus(); });
    s.StartDD.setText(c.day);
    leave([&] { s.StartDD_LostFocus(); });
    s.StartYY.setText(c.year);
    leave([&] { s.StartYY_LostFocus(); });
    EXPECT_EQ(s.StartMM.Text(), c.monthAfter);
    EXPECT_EQ(s.StartDD.Text(), c.dayAfter);
    EXPECT_EQ(s.StartYY.Text(), c.yearAfter);
  }
  // A refused month left empty again reads today's month.
  s.StartMM.setText("13");
  leave([&] { s.StartMM_LostFocus(); });
  leave([&] { s.StartMM_LostFocus(); });
  EXPECT_EQ(s.StartMM.Text(), "01");
}

// The kill date is checked as the start date, so that the players never read it as none;
// three empty boxes still mean no kill date.
TEST_F(FieldRulesTest, KillDateChecksAndCompletions) {
  // Today is 01-05-26.
  struct Case {
    const char* month;
    const char* day;
    const char* year;
    const char* monthAfter;
    const char* dayAfter;
    const char* yearAfter;
  };
  const Case cases[] = {
      {"13", "05", "26", "", "05", "26"},  // refused month, focus back to it
      {"12", "45", "26", "12", "", "26"},
      {"02", "30", "26", "02", "", "26"},
      {"02", "29", "27", "02", "29", "27"},
      {"04", "31", "26", "04", "", "26"},
      {"06", "15", "", "06", "15", "26"},  // a two-digit year from today
      {"", "15", "27", "01", "15", "27"},
      {"", "", "", "", "", ""},  // no kill date
  };
  for (Screen which : {Screen::Spot, Screen::Liner}) {
    EntryScreen& s = newRecording(which);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(screenName(which)) + " " + c.month + "-" + c.day + "-" + c.year);
      s.KillMM.setText(c.month);
      s.KillDD.setText(c.day);
      s.KillYY.setText(c.year);
      leave([&] { s.KillMM_LostFocus(); });
      leave([&] { s.KillDD_LostFocus(); });
      leave([&] { s.KillYY_LostFocus(); });
      EXPECT_EQ(s.KillMM.Text(), c.monthAfter);
      EXPECT_EQ(s.KillDD.Text(), c.dayAfter);
      EXPECT_EQ(s.KillYY.Text(), c.yearAfter);
    }
    EXPECT_EQ(s.killDate(), "");
    s.Command8.click();
  }
}

TEST_F(FieldRulesTest, OnTheThirtiethAnEmptyFebruaryDayIsFilledAndRefusedUntilTyped) {
  clock.set(QDateTime(QDate(2026, 1, 30), QTime(9, 0)));
  EntryScreen& s = newRecording(Screen::Liner);
  s.StartMM.setText("02");
  s.StartDD.setText("");
  leave([&] { s.StartDD_LostFocus(); });
  EXPECT_EQ(s.StartDD.Text(), "");
  leave([&] { s.StartDD_LostFocus(); });
  EXPECT_EQ(s.StartDD.Text(), "");
  type(s.StartDD, "29");
  leave([&] { s.StartDD_LostFocus(); });
  EXPECT_EQ(s.StartDD.Text(), "29");
}

TEST_F(FieldRulesTest, TheDayIsNotCheckedAgainWhenTheMonthChanges) {
  EntryScreen& s = newRecording(Screen::Spot);
  type(s.Text2, "12");
  event([&] { s.Text2_LostFocus(); });
  s.StartMM.setText("01");
  s.StartDD.setText("31");
  leave([&] { s.StartDD_LostFocus(); });
  s.StartMM.setText("04");
  leave([&] { s.StartMM_LostFocus(); });
  EXPECT_EQ(s.startDate(), "04-31-26");
  s.Command9.click();
  EXPECT_EQ(lines("C:\\ZDDATA\\S12.DAT").value(5), "\"04-31-26\"");
}

TEST_F(FieldRulesTest, DigitRulesOfTheDateAndYearBoxes) {
  struct Case {
    Screen screen;
    ui::TextBox EntryScreen::*box;
    const char* name;
    const char* keys;  // typed; "\b" is Backspace
    const char* left;
  };
  using E = EntryScreen;
  const Case cases[] = {
      {Screen::Spot, &E::StartMM, "StartMM", "1\b", ""},  // any non-digit key empties the box
      {Screen::Spot, &E::StartMM, "StartMM", "1a", ""},
      {Screen::Spot, &E::StartMM, "StartMM", "12", "12"},
      {Screen::Spot, &E::StartYY, "StartYY", "2\b", ""},
      {Screen::Spot, &E::StartDD, "StartDD", "12\b", "1"},  // Backspace deletes one character
      {Screen::Spot, &E::StartDD, "StartDD", "a", ""},      // only digits reach the start date
      {Screen::Spot, &E::KillMM, "KillMM", "12\b", "1"},
      {Screen::Spot, &E::KillDD, "KillDD", "1a", ""},
      {Screen::Liner, &E::KillYY, "KillYY", "a", ""},
      {Screen::Music, &E::FromYear, "FromYear", "a", ""},
      {Screen::Music, &E::FromYear, "FromYear", "19\b", "1"},
      {Screen::Music, &E::FromYear, "FromYear", "1999", "1999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.keys);
    EntryScreen& s = newRecording(c.screen);
    ui::TextBox& box = s.*c.box;
    box.setText("");
    keys(box, c.keys);
    EXPECT_EQ(box.Text(), c.left);
    s.Command8.click();
  }
  // Only the ends of a pasted text are tested.
  EntryScreen& music = newRecording(Screen::Music);
  paste(music.FromYear, "1a99");
  EXPECT_EQ(music.FromYear.Text(), "1a99");
  music.FromYear.setText("");
  paste(music.FromYear, "a199");
  EXPECT_EQ(music.FromYear.Text(), "");
}

TEST_F(FieldRulesTest, QuoteGuard) {
  EntryScreen& s = newRecording(Screen::Spot);
  type(s.Text3, "ABC");
  platform::ui::test::dialogs().expectMsgBox(platform::vbOK);
  type(s.Text3, "\"");
  const auto box = boxes().transcript().back();
  EXPECT_EQ(box.title, "No Quotes! ");
  EXPECT_EQ(box.text, "Never Enter Quotes (\") in these data fields\nLet's try this again...");
  EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbExclamation);
  // The quote is refused; what was typed before it stays, and typing goes on.
  EXPECT_EQ(s.Text3.Text(), "ABC");
  type(s.Text3, "D");
  EXPECT_EQ(s.Text3.Text(), "ABCD");

  // A quote anywhere in a text that arrives whole (pasted) is taken out, in every box,
  // and the rest of the text stays.
  struct Case {
    Screen screen;
    ui::TextBox EntryScreen::*box;
    const char* name;
    const char* pasted;
    const char* left;
  };
  using E = EntryScreen;
  const Case cases[] = {
      {Screen::Spot, &E::Text3, "Text3", "Joe\"s Diner", "Joes Diner"},
      {Screen::Spot, &E::Text5, "Text5", "a\"b", "ab"},
      {Screen::Spot, &E::Text9, "Text9", "\"", ""},
      {Screen::Spot, &E::Text6, "Text6", "4\"5", "45"},
      {Screen::Spot, &E::StartDD, "StartDD", "\"7", "7"},
      {Screen::Music, &E::FromYear, "FromYear", "1\"99", "199"},
      {Screen::Liner, &E::Text8, "Text8", "\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryScreen& e = newRecording(c.screen);
    ui::TextBox& b = e.*c.box;
    b.setText("");
    paste(b, c.pasted);
    EXPECT_EQ(b.Text(), c.left);
    e.Command8.click();
  }
}

TEST_F(FieldRulesTest, DatesAsTheBoxesMakeThem) {
  EntryScreen& s = newRecording(Screen::Liner);
  EXPECT_EQ(s.startDate(), "01-05-26");
  EXPECT_EQ(s.killDate(), "");  // all three empty: no kill date
  s.KillMM.setText("05");
  EXPECT_EQ(s.killDate(), "05--");
  s.StartDD.setText("7");
  EXPECT_EQ(s.startDate(), "01-7-26");
}

TEST_F(FieldRulesTest, LengthChoiceSequences) {
  struct Case {
    const char* name;
    std::function<void(FieldRulesTest&, EntryScreen&)> steps;
    const char* requested;
    int option;  // 1-3, or 0 for none
    int userStop;
    const char* seconds;
  };
  const Case cases[] = {
      {"seconds then 30",
       [](FieldRulesTest& t, EntryScreen& s) {
         t.type(s.Text6, "45");
         s.Option1.setValue(true);
       },
       "30", 1, 0, ""},
      {"UserStop then 60", [](FieldRulesTest&, EntryScreen& s) { s.Option2.setValue(true); }, "60", 2, 0, ""},
      {"90 then a digit",
       [](FieldRulesTest& t, EntryScreen& s) {
         s.Option3.setValue(true);
         t.type(s.Text6, "2");
       },
       "2", 0, 0, "2"},
      {"UserStop cleared by hand", [](FieldRulesTest&, EntryScreen& s) { s.Check1.setValue(0); }, "", 0, 0, ""},
      {"seconds deleted",
       [](FieldRulesTest& t, EntryScreen& s) {
         t.type(s.Text6, "45");
         t.keys(s.Text6, "\b\b");
       },
       "", 0, 0, ""},
      {"60 then UserStop",
       [](FieldRulesTest&, EntryScreen& s) {
         s.Option2.setValue(true);
         s.Check1.setValue(1);
       },
       "", 0, 1, ""},
      {"a letter in the seconds box", [](FieldRulesTest& t, EntryScreen& s) { t.type(s.Text6, "a"); }, "", 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryScreen& s = newRecording(Screen::Spot);
    ASSERT_EQ(s.Check1.Value(), 1);  // no requested length yet
    c.steps(*this, s);
    EXPECT_EQ(s.RequestedLength, c.requested);
    EXPECT_EQ(s.Option1.Value(), c.option == 1);
    EXPECT_EQ(s.Option2.Value(), c.option == 2);
    EXPECT_EQ(s.Option3.Value(), c.option == 3);
    EXPECT_EQ(s.Check1.Value(), c.userStop);
    EXPECT_EQ(s.Text6.Text(), c.seconds);
    s.RequestedLength.clear();
    s.Command8.click();
  }
}

TEST_F(FieldRulesTest, ALoadedRequestedLengthIsChosenAsTheOperatorWould) {
  struct Case {
    const char* stored;
    const char* requested;
    int option;
    int userStop;
    const char* seconds;
  };
  for (const Case& c : {Case{"30", "30", 1, 0, ""}, Case{"90", "90", 3, 0, ""}, Case{"", "", 0, 1, ""},
                        Case{"45", "45", 0, 0, "45"}, Case{"4x", "", 0, 0, ""}}) {
    SCOPED_TRACE(c.stored);
    writeRecord("S12", {"30.0", "S12", "C", "A", "T", "01-01-26", "", "", "", c.stored});
    EntryScreen& s = newRecording(Screen::Spot);
    s.Option2.setValue(true);  // a choice made before the id is typed
    type(s.Text2, "12");
    event([&] { s.Text2_LostFocus(); });
    EXPECT_EQ(s.RequestedLength, c.requested);
    EXPECT_EQ(s.Option1.Value(), c.option == 1);
    EXPECT_EQ(s.Option2.Value(), c.option == 2);
    EXPECT_EQ(s.Option3.Value(), c.option == 3);
    EXPECT_EQ(s.Check1.Value(), c.userStop);
    EXPECT_EQ(s.Text6.Text(), c.seconds);
    s.Command8.click();
  }
}

}  // namespace
}  // namespace cattest
