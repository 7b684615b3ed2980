#include "MDIMainMenu/random/RandomSetup.h"

#include "platform/fs/Fs.h"
#include "records/Numbers.h"

namespace {

struct LineDesign {
  const char* label;
  const char* help;
};

// Line by line: the list's heading and the help shown when pointing at it.
const LineDesign kLines[10] = {
    {"Number of Songs to Play Between Stingers (1-15)",
     "Select the number of songs to play between each Stinger (Short Liner)."},
    {"Number of Songs to Play Between Liners (1-15):",
     "Select number songs to play between eachliner (material starting with 'L')."},
    {"Number of Songs to Play Between Local Breaks (2-50):",
     "Select number of songs that will play between each Internal commercial break (break that gets material from "
     "the spot-rotation list)"},
    {"Maximum Number of Spots in Each Local Break (Internal) (1-10):",
     "Enter the greatest number of spots that can play in an internal break.  Note:  Fewer spots may actually play "
     "depending on a number of factors."},
    {"Disable Liner Playback?",
     "Selecting YES will cause no liners to play on a random basis.  Select NO to ENABLE liner playback."},
    {"Disable Stinger Playback?",
     "Selecting YES will cause no stinger (short) liners  to play on a random basis.  Select NO to ENABLE stinger "
     "playback."},
    {"Break Playback Type:",
     "NONE = no break playback; INTERNAL = Breaks play from spot rotation list;  SCHEDULED LIST = Spots play on "
     "timed basis from daily 'Satellite' templates."},
    {"Play Liner at Beginning of Each Local Break (Internal)?",
     "Select YES to play a liner before each INTERNAL commercial break.  Select NO to go directly from song into "
     "commercial."},
    {"Play Liner at End of Each Local Break (Internal)?",
     "Select YES to play a lienr at the end of each INTERNAL commercial break.  Select NO to exit break directly into "
     "a song."},
    {"Stop-Set Pause Override (Seconds) 0 = OFF/ 999 = Max.:",
     "# of Seconds to Cancel a Pause in A Stop-Set and Resume Random Playback"},
};

QStringList numbers(int from, int to) {
  QStringList items;
  for (int i = from; i <= to; ++i) items << QString::number(i);
  return items;
}

const QStringList kBreakTypes = {QStringLiteral("None"), QStringLiteral("Internal Random"),
                                 QStringLiteral("Scheduled Stop-Set")};
const QStringList kNoYes = {QStringLiteral("No"), QStringLiteral("Yes")};

}  // namespace

RandomSetup::RandomSetup() : ui::Form(ui::FormKind::Normal) {}

ui::ListBox& RandomSetup::listOf(int line) {
  ui::ListBox* lists[] = {&List1, &List2, &List3, &List4, &List8, &List9, &List5, &List6, &List7, &List10};
  return *lists[line - 1];
}

void RandomSetup::build() {
  setCaption(QStringLiteral("Random Playback Setup"));
  setSize(12000, 7900);
  ui::Label* labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9, &Label10};
  for (int line = 1; line <= 10; ++line) {
    const int col = (line - 1) % 3, row = (line - 1) / 3;
    const int left = 120 + col * 3920, top = 120 + row * 1560;
    ui::Label& label = *labels[line - 1];
    label.create(*this, QString::fromLatin1(kLines[line - 1].label), left, top, 3700, 480);
    label.setWordWrap(true);
    label.setToolTipText(QString::fromLatin1(kLines[line - 1].help));
    ui::ListBox& list = listOf(line);
    list.create(*this, left, top + 520, line == 7 ? 2400 : 1500, 900);
    list.setToolTipText(QString::fromLatin1(kLines[line - 1].help));
    list.onClick = [this, line] { listClicked(line); };
  }
  Label11.create(*this, QStringLiteral("Current Value = "), 120 + 1620, 120 + 3 * 1560 + 520, 3200, 255);

  Text1.create(*this, 120, 6420, 11600, 315);
  Text1.setLocked(true);
  Command1.create(*this, QStringLiteral("&Save"), 120, 6900, 1500, 495);
  Command1.setToolTipText(QStringLiteral("Save any changes made"));
  Command2.create(*this, QStringLiteral("&Refresh "), 1740, 6900, 1500, 495);
  Command2.setToolTipText(QStringLiteral("Reload the currently saved settings"));
  Command3.create(*this, QStringLiteral("&Quit"), 3360, 6900, 1500, 495);
  Command3.setToolTipText(QStringLiteral("Exit this program"));
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void RandomSetup::fillLists() {
  // Not emptied first: "&Refresh " adds the choices again behind the old ones.
  List1.AddItems(numbers(1, 15));
  List2.AddItems(numbers(1, 15));
  List3.AddItems(numbers(2, 50));
  List4.AddItems(numbers(1, 10));
  List10.AddItems(numbers(0, 999));
  List5.AddItems(kBreakTypes);
  for (ui::ListBox* l : {&List6, &List7, &List8, &List9}) l->AddItems(kNoYes);
}

void RandomSetup::Form_Load() {
  Text1.setText(QStringLiteral("Zedra 4  Random Playback Setup: choose the values, then click SAVE"));
  fillLists();

  // Lines the file lacks keep the values the window held.
  try {
    records::readRandomSettings(Values);
  } catch (const platform::fs::FileError&) {
  }
  const int defaults[] = {2, 4, 8, 5};
  for (int line = 1; line <= 4; ++line)
    if (records::Val(Values.line(line)) == 0) Values.line(line) = QString::number(defaults[line - 1]);

  const auto value = [this](int line) { return records::Val(Values.line(line)); };
  // Each list selects its value's item; a value outside its choices selects nothing (the
  // highlight of an earlier load must not stand for a value the file no longer holds).
  const auto select = [](ui::ListBox& list, const QString& item) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (!item.isEmpty() && list.List(i).compare(item, Qt::CaseInsensitive) == 0) return list.setText(item);
    list.setListIndex(-1);
  };
  // Yes disables liners and stingers: 0 "Yes", 1 "No".
  for (int line : {5, 6})
    select(listOf(line), value(line) == 0 ? QStringLiteral("Yes") : value(line) == 1 ? QStringLiteral("No") : QString());
  const double breakType = value(7);
  select(List5, breakType == 0 || breakType == 1 || breakType == 2 ? kBreakTypes.at(static_cast<int>(breakType))
                                                                     : QString());
  for (int line : {8, 9})
    select(listOf(line), value(line) == 1 ? QStringLiteral("Yes") : value(line) == 0 ? QStringLiteral("No") : QString());
  for (int line = 1; line <= 4; ++line) select(listOf(line), Values.line(line));

  Label11.setCaption(QStringLiteral("Current Value = ") + Values.line(10) + QStringLiteral(" Seconds"));
  Label11.Refresh();
}

void RandomSetup::listClicked(int line) {
  const QString item = listOf(line).Text();
  if (item.isEmpty()) return;
  QString& target = Values.line(line);
  switch (line) {
    case 5:
    case 6: target = item == QLatin1String("Yes") ? QStringLiteral("0") : QStringLiteral("1"); break;
    case 7: target = QString::number(kBreakTypes.indexOf(item)); break;
    case 8:
    case 9: target = item == QLatin1String("Yes") ? QStringLiteral("1") : QStringLiteral("0"); break;
    default: target = records::CStr(records::Val(item)); break;
  }
  if (line == 10) Label11.setCaption(QStringLiteral("Current Value = ") + item + QStringLiteral(" Seconds"));
}

void RandomSetup::Command1_Click() {
  if (platform::dialogs().MsgBox(QStringLiteral("Do You Wish to Save the New Values?"),
                                 platform::vbOKCancel + platform::vbInformation,
                                 QStringLiteral("Save Random Settings")) == platform::vbOK)
    savedata();
}

void RandomSetup::savedata() {
  Text1.setText(QStringLiteral("SAVING DATA..."));
  Text1.Refresh();
  try {
    records::writeRandomSettings(Values);
  } catch (const platform::fs::FileError& e) {
    // The old file stays whole; say so rather than claim the save.
    Text1.setText(QStringLiteral("DATA NOT SAVED..."));
    platform::dialogs().MsgBox(QStringLiteral("The settings could not be written to RANDDATA.DTA (error %1: %2).\n"
                                              "The settings saved before are unchanged.")
                                   .arg(e.number())
                                   .arg(platform::fs::errorText(e.number())),
                               platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Save Random Settings"));
    return;
  }
  Text1.setText(QStringLiteral("DATA SAVED...  To exit, click QUIT"));
  Text1.Refresh();
}

void RandomSetup::Command2_Click() { Form_Load(); }

void RandomSetup::Command3_Click() { unload(); }
