// The template editor's editing buttons: insert and cut, pauses, time announcements and
// local breaks, clear, the range calculator, and the ways out (save, play, quit).
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Colors.h"
#include "records/Numbers.h"
#include "records/Templates.h"

namespace fs = platform::fs;
using platform::dialogs;
using namespace templates;

namespace {
QString openLine(int position) {
  return records::Format(position, QStringLiteral("000#")) + QStringLiteral("    >> O P E N <<");
}
QString errorLine(const fs::FileError& e) {
  return "Error " + QString::number(e.number()) + ": " + fs::errorText(e.number());
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Insert and cut

void BuildTemplate1::requestStatus(const QString& text) {
  Text3.setBackColor(ui::rgb(255, 255, 0));
  Text3.setText(text);
}

void BuildTemplate1::renumberFrom(int index) {
  for (int i = List2.ListCount() - 1; i >= index; --i) List2.RemoveItem(i);
  QStringList lines;
  for (int p = index + 1; p <= m.EntryCount; ++p) lines.append(positionLine(p, m.EntryTable.value(p - 1)));
  List2.AddItems(lines);
}

void BuildTemplate1::Command2_Click() {
  if (m.EntryCount >= records::MaxTemplateEntries) {
    dialogs().MsgBox("You Can't Insert Until Deleting an Existing Entry", platform::vbOKOnly + platform::vbCritical,
                     "Maximum Entries Reached");
    return;
  }
  if (m.OpenSlotPending == 1) {
    dialogs().MsgBox("Can't insert until the current >>OPEN<< event is filled",
                     platform::vbOKOnly + platform::vbExclamation, "Can't Insert Now");
    return;
  }
  if (List2.ListCount() > 1) {
    m.OpenSlotPending = 1;
    List1.setEnabled(false);
    requestStatus("Double Click Point in Template Entries List at which to Insert");
    List2.SetFocus();
  } else {
    dialogs().MsgBox("Not enough entries to do an insert!", platform::vbOKOnly + platform::vbExclamation,
                     "Can't Insert Now");
  }
}

void BuildTemplate1::Command3_Click() {
  if (m.OpenSlotPending == 1) {
    dialogs().MsgBox("Can't cut until you replace the >>OPEN<< event ", platform::vbOKOnly + platform::vbExclamation,
                     "Can't cut while Inserting");
    return;
  }
  if (m.EntryCount >= 1) {
    m.CutRequested = 1;
    requestStatus("Double-Click An Item from the Entries List To Cut, <Esc> to cancel request");
    List1.setEnabled(false);
    List2.SetFocus();
  }
  if (m.CutRequested != 1)
    dialogs().MsgBox("Too  few entries to do cutting!  You can only \ncut previously selected entries in the top box...",
                     platform::vbOKOnly + platform::vbInformation, "Too Few Entries");
}

void BuildTemplate1::List2_DblClick() {
  if (m.OpenSlotPending == 1 && m.OpenSlotPlaced == 1) {
    dialogs().MsgBox("You can't select a file from this list", platform::vbOKOnly + platform::vbExclamation,
                     "Wrong List");
    return;
  }
  const int selected = List2.ListIndex();
  if (selected < 0) return;  // the request keeps waiting
  if (m.OpenSlotPending == 1) {
    placeOpenLine(selected + 1);
    return;
  }
  if (m.CutRequested == 1) cutLine(selected);
}

void BuildTemplate1::placeOpenLine(int p) {
  m.EntryCount = List2.ListCount();
  m.openSlotAt(p);
  Text3.setText("Now, Select an entry for Position " + QString::number(p));
  Text2.setText("Select item for open event...");
  renumberFrom(p - 1);
  // The open line stands in the list only; the entry still at p has moved to p + 1.
  List2.RemoveItem(p - 1);
  List2.AddItem(openLine(p));
  if (p > 6) List2.setTopIndex(p - 6);
  List1.setEnabled(true);
}

void BuildTemplate1::cutLine(int q) {
  const bool last = q + 1 == m.EntryCount;
  List2.RemoveItem(q);
  const double seconds = m.cutAt(q + 1);
  Text3.setText(records::CStr(seconds) + " Seconds cut");
  rebuildTime();
  if (!last) {
    Text2.setText("Reindexing... WAIT...");
    Text2.Refresh();
    renumberFrom(q);
    Text2.setText("Rebuilding... WAIT...");
    if (q > 5) List2.setTopIndex(q - 5);
  }
  List1.setEnabled(true);
  normalStatus();
  Text2.setText("Item " + QString::number(q + 1) + " was successfully removed...");
}

void BuildTemplate1::cancelCut() {
  if (m.CutRequested != 1) return;
  m.CutRequested = 0;
  List1.setEnabled(true);
  normalStatus();
}

void BuildTemplate1::List2_KeyPress(int& KeyAscii) {
  if (KeyAscii == 27) cancelCut();
}

// ---------------------------------------------------------------------------------------
// Pauses, time announcements, local breaks

void BuildTemplate1::focusCatalogueList() {
  if (List1.Visible()) List1.SetFocus();
  else if (List3.Visible()) List3.SetFocus();
  else if (List4.Visible()) List4.SetFocus();
}

void BuildTemplate1::addMarker(const QString& id, const QString& filledText) {
  if (m.OpenSlotPending != 1) {
    if (!appendEntry(id, false)) return;
    focusCatalogueList();
  } else if (m.OpenSlotPlaced == 1) {
    fillEntry(id, false);
    focusCatalogueList();
    Text2.setText(filledText);
  }
  // Insert pressed, point not chosen yet: nothing is made.
}

void BuildTemplate1::Command4_Click() { addMarker(records::PauseEntryId(), "A PAUSE replaced the >>OPEN<<..."); }
void BuildTemplate1::Command5_Click() { addMarker(records::TimeEntryId(), "A TIME replaced the >>OPEN<<..."); }

void BuildTemplate1::localbreak_Click() {
  List1.setEnabled(true);
  List2.setEnabled(true);
  QStringList hours, minutes;
  for (int h = 1; h <= 12; ++h) hours.append(records::Format(h, "00"));
  for (int n = 0; n <= 59; ++n) minutes.append(records::Format(n, "00"));
  // Filled anew each time; a time chosen before stays chosen, as the time display shows it.
  const int hour = List7.ListIndex(), minute = List8.ListIndex();
  List7.Clear();
  List8.Clear();
  List7.AddItems(hours);
  List8.AddItems(minutes);
  if (hour >= 0) List7.setListIndex(hour);
  if (minute >= 0) List8.setListIndex(minute);
  Frame2.setVisible(true);
}

void BuildTemplate1::Command17_Click() { Frame2.setVisible(false); }

void BuildTemplate1::Command16_Click() {
  if (List7.ListIndex() < 0 || List8.ListIndex() < 0) {
    Text3.setBackColor(ui::qbColor(14));
    Text3.setText("Select an Hour, Minute, and AM or PM - Then <ACCEPT>.");
    return;
  }
  if (!Option1.Value() && !Option2.Value()) {
    Text3.setBackColor(ui::qbColor(14));
    Text3.setText("You did not select AM or PM.  This is required");
    return;
  }
  m.LocalBreakHalf = Option1.Value() ? QStringLiteral("AM") : QStringLiteral("PM");
  const QString time = List7.Text() + ":" + List8.Text() + " " + m.LocalBreakHalf;
  const QString line = localBreakLine(time);
  if (m.OpenSlotPending != 1) {
    if (!appendEntry(line, false)) return;
    Text3.setText("Local Break Added at Position " + QString::number(m.EntryCount) + ": " + time + " " +
                  records::LocalBreakText());
    Text2.setText("Your selection has been added...");
  } else if (m.OpenSlotPlaced == 1) {
    fillEntry(line, false);
  }
}

// ---------------------------------------------------------------------------------------
// Clear

void BuildTemplate1::Command7_Click() {
  if (dialogs().MsgBox("Do you really want to clear all contents of this file?\nAny changes will be lost!",
                       platform::vbOKCancel + platform::vbExclamation, "Clear This File?") == platform::vbCancel)
    return;
  if (dialogs().MsgBox("Clearing the file will destroy any changes you \nhave made since the last save.  Do you \n"
                       "really want to clear all entries now?",
                       platform::vbOKCancel + platform::vbExclamation, "Last Chance!") == platform::vbCancel)
    return;
  // An insert or a cut under way ends with the entries it addressed.
  const bool requestWaiting = m.OpenSlotPending == 1 || m.CutRequested == 1;
  List2.Clear();
  m.clearEntries();
  List1.setEnabled(true);
  if (requestWaiting) normalStatus();
  focusCatalogueList();
}

// ---------------------------------------------------------------------------------------
// Range calculator

void BuildTemplate1::Command13_Click() {
  Frame1.setVisible(true);
  Command13.setEnabled(false);
}

void BuildTemplate1::Command8_Click() {
  Frame1.setVisible(false);
  Command13.setEnabled(true);
}

void BuildTemplate1::Command14_Click() { List5_Click(); }
void BuildTemplate1::List5_Click() { rangeClick(List5, List6); }
void BuildTemplate1::List6_Click() { rangeClick(List6, List5); }

void BuildTemplate1::rangeClick(ui::ListBox& own, ui::ListBox& other) {
  Text3.setText("Range Calculator:   Click or Press <Enter> to Choose an Event");
  if (other.ListIndex() < 0) {
    Text3.setText("Range Calculator:   Now, select an ending event Number from the 'To' Box");
    return;
  }
  const int from = static_cast<int>(records::Val(List5.Text()));
  const int to = static_cast<int>(records::Val(List6.Text()));
  if (from > m.EntryCount || to > m.EntryCount) {
    // Only the list clicked is corrected; selecting its last entry calculates again.
    const int mine = &own == &List5 ? from : to;
    if (mine > m.EntryCount && m.EntryCount > 0) own.setListIndex(m.EntryCount - 1);
    return;
  }
  // Minutes come from the seconds as shown, hours from the minutes as shown.
  const QString seconds = records::Format(m.rangeSeconds(from, to), "0.0");
  const QString minutes = records::Format(records::Val(seconds) / 60, "0.0");
  const QString hours = records::Format(records::Val(minutes) / 60, "0.0");
  Text5.setText(seconds + "  Seconds");
  Text6.setText(minutes + "  Minutes");
  Text7.setText(hours + "  Hours");
}

// ---------------------------------------------------------------------------------------
// Save, play, quit

void BuildTemplate1::Command1_Click() {
  if (Loading()) return;  // no entries yet: nothing to save or hand over
  if (m.OpenSlotPending == 0 && m.EditorMode == 1) {
    if (play()) closeEditor();
  } else if (m.OpenSlotPending == 0 && m.EditorMode == 0) {
    if (save() && m.SaveAndExit == 1) closeEditor();
  } else if (m.OpenSlotPending == 1 && m.EditorMode == 0) {
    dialogs().MsgBox("Can't Save until you replace the >>OPEN<< event ", platform::vbOKOnly + platform::vbExclamation,
                     "Can't Save while Inserting");
  } else if (m.OpenSlotPending == 1 && m.EditorMode == 1) {
    dialogs().MsgBox("Can't Play until you replace the >>OPEN<< event ", platform::vbOKOnly + platform::vbExclamation,
                     "Can't Play while Inserting");
  }
}

bool BuildTemplate1::save() {
  const QString name = m.TemplateFileName;
  if (name.isEmpty()) {
    dialogs().MsgBox("This editor has no template file name.\nQuit, then choose or name a template.",
                     platform::vbOKOnly + platform::vbExclamation, "No Template Name");
    m.SaveAndExit = 0;
    return false;
  }
  if (m.SaveAndExit != 1 &&
      dialogs().MsgBox("Are you Sure you Want to\nSave Selected Material?", platform::vbOKCancel + platform::vbQuestion,
                       "Save " + name) == platform::vbCancel) {
    List2.SetFocus();
    return false;
  }
  try {
    records::writeTemplate(name, m.templateRecords());
  } catch (const fs::FileError& e) {
    // The rewrite is atomic: the old file is whole, and the entries stay for another try.
    dialogs().MsgBox(errorLine(e) + "\nThe file on disk is unchanged; the entries are still in the editor.",
                     platform::vbOKOnly + platform::vbCritical, "Can't Save " + name);
    m.SaveAndExit = 0;
    return false;
  }
  m.UnsavedChanges = 0;
  return true;
}

bool BuildTemplate1::play() {
  auto& player = ui::forms::get<PickListForm1>();
  if (player.isLoaded()) {
    // The open player holds its lineup (and a run on air resumes from these files after a
    // crash): nothing is written until it is closed.
    dialogs().MsgBox("The pick-list player \"" + player.Caption() +
                         "\" is open with its lineup.\nEnd its run (or QUIT it), then press Play again; "
                         "the entries are still in the editor.",
                     platform::vbOKOnly + platform::vbExclamation, "Pick-List Player Running");
    return false;
  }
  try {
    // The mode again: a chooser opened meanwhile has written another one, and the player
    // would load another lineup.
    records::writePickMode(m.PlayMode);
    records::writePickList(m.pickListIds());
  } catch (const fs::FileError& e) {
    dialogs().MsgBox(errorLine(e) + "\nThe lineup could not be handed to the player; the entries are still in the editor.",
                     platform::vbOKOnly + platform::vbCritical, "Can't Play");
    m.SaveAndExit = 0;
    return false;
  }
  player.load();
  player.show();
  return true;
}

bool BuildTemplate1::quitAction() {
  if (m.TemplateLoaded == 0 && m.SetUpDone == 0) return true;
  // Only the saving modes keep the window; a playing mode or a mode the set-up could not
  // read lets it close, so a bad PIKMODE.DTA never leaves a window that cannot be closed.
  if (m.EditorMode != 0) return true;
  if (m.OpenSlotPending == 1) {
    dialogs().MsgBox("Can't Quit until you replace the >>OPEN<< event ", platform::vbOKOnly + platform::vbExclamation,
                     "Can't Quit while Inserting");
    return false;
  }
  if (m.UnsavedChanges != 1) return true;
  const int a = dialogs().MsgBox("Do you want to save changes before exiting?\nChoose NO to exit without saving.",
                                 platform::vbYesNoCancel + platform::vbExclamation, "Save Changes?");
  if (a == platform::vbYes) {
    m.SaveAndExit = 1;
    return save();
  }
  return a == platform::vbNo;
}
