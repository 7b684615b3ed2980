#pragma once
// The start-time panel both players have: "Set Start &Time" opens TimeFrame2 with its hour,
// minute and AM/PM lists; a click in a list shows the choice; "&Done" arms Timer1 at 500 ms;
// "&Cancel" goes back to a manual start; the armed timer tells its player when the chosen
// minute ("hh:mm AM/PM") has come. The window builds the controls (its own layout) and
// wires them to a panel made over them:
//
//   players::StartTimePanel panel() { return {TimeFrame2, TimeList1, TimeList2, TimeList3,
//                                              TimeLabel6, Label2, Timer1, StartTimeText}; }
//   Command4.onClick = [this] { panel().open(); };
//   TimeList1.onClick = [this] { panel().listClick(); };   // and TimeList2, TimeList3
//   TimeCommand1.onClick = [this] { panel().done(); };
//   TimeCommand2.onClick = [this] { panel().cancel(); };
//   Timer1.onTimer = [this] { if (panel().due()) Start_Click(); };
#include <QString>

#include "platform/ui/Ui.h"

namespace players {

struct StartTimePanel {
  ui::Frame& TimeFrame2;
  ui::ListBox& TimeList1;  // hours "01".."12"
  ui::ListBox& TimeList2;  // minutes "00".."59"
  ui::ListBox& TimeList3;  // "AM", "PM"
  ui::Label& TimeLabel6;   // "Selected = ..."
  ui::Label& Label2;       // the start mode
  ui::WindowTimer& Timer1;
  QString& StartTimeText;  // the window's chosen time, "09:05 PM"; empty for none

  // "Set Start &Time": shows the panel and fills its lists once, the time already set (if any)
  // selected in them; nothing while it is open.
  void open();
  // A click in any of the three lists.
  void listClick();
  // "&Done": a complete time (8 characters) arms Timer1 and hides the panel; else the box
  // "You must highlight the hour, minute, and AM or PM" and the panel stays.
  void done();
  // "&Cancel": back to a manual start. Timer1 keeps ticking; it cannot match an empty time.
  void cancel();
  // Timer1's tick: true once the clock reads the chosen minute; Timer1 is then idle
  // (interval 0, disabled) and the player presses START.
  bool due();
  // START, however pressed, disarms the timed start: it never fires in the middle of a run.
  void disarm();
};

}  // namespace players
