#pragma once
// Message boxes and input boxes. Every box of the programs goes through platform::dialogs():
//
//   if (platform::dialogs().MsgBox("Are you sure you want to exit?", vbOKCancel + vbQuestion, "Zedra") == vbOK) ...
//   QString name = platform::dialogs().InputBox("Enter a name:", "", "");   // "" on Cancel
//
// Texts keep their line feeds ("\n"); an empty title shows the program's title "Zedra".
// Production shows Qt boxes (application-modal; window timers keep ticking meanwhile);
// tests install ScriptedDialogs (tests/support/UiTesting.h).
#include <QString>

namespace platform {

// Button sets (style & 7).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons (style & 0x70).
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button (style & 0x300): the first unless one of these.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// The title of a box whose title is empty.
QString programTitle();

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a message box; returns the answer (vbOK...).
  int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
  // Shows an input box; returns the text typed, "" on Cancel.
  QString InputBox(const QString& prompt, const QString& title = QString(),
                   const QString& defaultText = QString());

  // The answers a box of this style offers, in button order (vbOKCancel -> {1, 2}).
  static QList<int> answersOf(int style);
  // The answer when the box is closed without a button (Esc or the close box).
  static int escapeAnswerOf(int style);

 protected:
  // Titles reach these already defaulted.
  virtual int showMsgBox(const QString& text, int style, const QString& title) = 0;
  virtual QString showInputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
};

// How wide a window must be for a window manager to show `title` whole in its title bar,
// beside the bar's icon and buttons. Message and input boxes are at least that wide.
int titleBarWidth(const QString& title);

// The program's dialogs (QtDialogs unless a test installed others).
Dialogs& dialogs();
// Installs dialogs; the caller keeps ownership. nullptr restores the Qt dialogs.
void setDialogs(Dialogs* d);

// QMessageBox / QInputDialog, application-modal, over the active window.
class QtDialogs : public Dialogs {
 protected:
  int showMsgBox(const QString& text, int style, const QString& title) override;
  QString showInputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
};

}  // namespace platform
