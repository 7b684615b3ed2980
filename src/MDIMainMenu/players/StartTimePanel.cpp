#include "MDIMainMenu/players/StartTimePanel.h"

#include "platform/time/Clock.h"
#include "records/DateText.h"

namespace players {

void StartTimePanel::open() {
  if (TimeFrame2.Visible()) return;
  TimeFrame2.setVisible(true);
  for (int h = 1; h <= 12; ++h) TimeList1.AddItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
  for (int m = 0; m <= 59; ++m) TimeList2.AddItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
  TimeList3.AddItem(QStringLiteral("AM"));
  TimeList3.AddItem(QStringLiteral("PM"));
  // A time already set shows selected in the lists, as the echo names it, so that "&Done"
  // keeps it; with none, the echo names none either.
  const QString chosen = StartTimeText;
  if (chosen.size() == 8) {
    auto select = [](ui::ListBox& list, const QString& item) {
      for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == item) list.setListIndex(i);
    };
    select(TimeList1, chosen.left(2));
    select(TimeList2, chosen.mid(3, 2));
    select(TimeList3, chosen.right(2));
    StartTimeText = chosen;
  }
  TimeLabel6.setCaption(chosen.isEmpty() ? QStringLiteral("Selected =") : QStringLiteral("Selected = ") + chosen);
}

void StartTimePanel::listClick() {
  StartTimeText = TimeList1.Text() + QStringLiteral(":") + TimeList2.Text() + QStringLiteral(" ") + TimeList3.Text();
  TimeLabel6.setCaption(QStringLiteral("Selected = ") + StartTimeText);
}

void StartTimePanel::done() {
  if (StartTimeText.size() != 8) {
    platform::dialogs().MsgBox(QStringLiteral("You must highlight the hour, minute, and AM or PM"), platform::vbOKOnly,
                               QString());
    return;
  }
  TimeList1.Clear();
  TimeList2.Clear();
  TimeList3.Clear();
  Label2.setCaption(QStringLiteral("Start Time = ") + StartTimeText);
  Timer1.setEnabled(true);
  Timer1.setInterval(500);
  TimeFrame2.setVisible(false);
}

void StartTimePanel::cancel() {
  StartTimeText.clear();
  Label2.setCaption(QStringLiteral("Start Time = (MANUAL)"));
  TimeFrame2.setVisible(false);
  TimeList1.Clear();
  TimeList2.Clear();
  TimeList3.Clear();
}

bool StartTimePanel::due() {
  if (StartTimeText != records::timeHhMmAmPm(platform::time::clock().now().time())) return false;
  disarm();
  return true;
}

void StartTimePanel::disarm() {
  Timer1.setInterval(0);
  Timer1.setEnabled(false);
}

}  // namespace players
