#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/EndProgram.h"

namespace platform {

QString programTitle() { return QStringLiteral("Zedra"); }

// Once the program ends no box opens, and the handler that waited on a box it closed goes
// no further (stopIfEnding).
int Dialogs::MsgBox(const QString& text, int style, const QString& title) {
  stopIfEnding();
  const int answer = showMsgBox(text, style, title.isEmpty() ? programTitle() : title);
  stopIfEnding();
  return answer;
}

QString Dialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  stopIfEnding();
  QString text = showInputBox(prompt, title.isEmpty() ? programTitle() : title, defaultText);
  stopIfEnding();
  return text;
}

QList<int> Dialogs::answersOf(int style) {
  switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

int Dialogs::escapeAnswerOf(int style) {
  const QList<int> answers = answersOf(style);
  if (answers.contains(vbCancel)) return vbCancel;
  if ((style & 7) == vbYesNo) return vbNo;
  if ((style & 7) == vbAbortRetryIgnore) return vbIgnore;
  return answers.first();
}

namespace {
Dialogs* installed = nullptr;

QMessageBox::StandardButton buttonOf(int answer) {
  switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}
}  // namespace

int titleBarWidth(const QString& title) {
  // The window manager draws the title in a font of its own, mostly bold and larger than the
  // windows' text: the desktop's title font, taken at 11 points at least. Beside it stand the
  // window's icon and up to three buttons, with the frame's borders.
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  if (font.pointSizeF() < 11) font.setPointSizeF(11);
  font.setBold(true);
  constexpr int kIconButtonsAndBorders = 140;
  return QFontMetrics(font).horizontalAdvance(title) + kIconButtonsAndBorders;
}

Dialogs& dialogs() {
  static QtDialogs qt;
  return installed ? *installed : qt;
}

void setDialogs(Dialogs* d) { installed = d; }

int QtDialogs::showMsgBox(const QString& text, int style, const QString& title) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const QList<int> answers = answersOf(style);
  QList<QAbstractButton*> buttons;
  for (int a : answers) buttons << box.addButton(buttonOf(a));
  const int def = (style & 0x300) == vbDefaultButton3 ? 2 : (style & 0x300) == vbDefaultButton2 ? 1 : 0;
  if (def < buttons.size()) box.setDefaultButton(static_cast<QPushButton*>(buttons[def]));
  const int esc = escapeAnswerOf(style);
  box.setEscapeButton(buttons[answers.indexOf(esc)]);
  box.setWindowModality(Qt::ApplicationModal);
  // A message box sizes itself by its text and buttons: a short text under a long title would
  // have the title cut.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                  0, 1, grid->columnCount());
  box.exec();
  const int i = buttons.indexOf(box.clickedButton());
  return i >= 0 ? answers[i] : esc;
}

QString QtDialogs::showInputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  QInputDialog dlg(QApplication::activeWindow());
  dlg.setWindowTitle(title);
  dlg.setLabelText(prompt);
  dlg.setTextValue(defaultText);
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setWindowModality(Qt::ApplicationModal);
  // Its layout keeps its own size constraint: the title's width goes in as a spacer (asking
  // its size hint makes the layout).
  (void)dlg.sizeHint();
  if (QLayout* layout = dlg.layout())
    layout->addItem(new QSpacerItem(titleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
  if (dlg.exec() != QDialog::Accepted) return QString();
  return dlg.textValue();
}

}  // namespace platform
