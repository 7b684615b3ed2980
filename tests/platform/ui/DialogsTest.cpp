// Message and input boxes: the Qt boxes show the classic styles and give the classic
// answers; the scripted boxes of the tests answer from a queue and fail on surprises.
#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Application.h"
#include "platform/ui/Ui.h"

namespace {

using namespace platform;
using ui::test::ScriptedDialogs;

class DialogsTest : public testsupport::ZedraTest {};

TEST_F(DialogsTest, ScriptedBoxesAnswerInOrderAndKeepATranscript) {
  auto& d = ui::test::dialogs();
  EXPECT_EQ(&dialogs(), &d) << "tests get scripted dialogs by default";
  d.expectMsgBox(vbCancel);
  d.expectInput("NEWNAME");
  d.expectMsgBox(vbYes);
  EXPECT_EQ(dialogs().MsgBox("Are you sure you want to exit?", vbOKCancel + vbQuestion, "Zedra"), vbCancel);
  EXPECT_EQ(dialogs().InputBox("Enter a name:", "", "old"), "NEWNAME");
  EXPECT_EQ(dialogs().MsgBox("line one\nline two", vbYesNo + vbQuestion), vbYes);
  EXPECT_EQ(d.pending(), 0);
  ASSERT_EQ(d.transcript().size(), 3u);
  EXPECT_EQ(d.transcript()[0].style, vbOKCancel + vbQuestion);
  EXPECT_TRUE(d.transcript()[1].input);
  EXPECT_EQ(d.transcript()[1].title, "Zedra") << "an empty title shows the program's title";
  EXPECT_EQ(d.transcript()[1].defaultText, "old");
  EXPECT_EQ(d.transcript()[2].text, "line one\nline two");
  EXPECT_EQ(d.transcript()[2].title, "Zedra");
}

TEST_F(DialogsTest, ScriptedBoxesFailTheTestOnSurprises) {
  ScriptedDialogs d;
  Dialogs& box = d;
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(box.MsgBox("Log File TUE.LOG Doesn't Exist.", vbOKOnly + vbCritical, "File not Found"), vbOK),
                          "Log File TUE.LOG Doesn't Exist.");
  d.expectMsgBox(vbYes);
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(box.MsgBox("Save?", vbOKCancel), vbCancel), "is not a button");
  d.expectMsgBox(vbOK);
  EXPECT_NONFATAL_FAILURE(box.InputBox("Name?", "Title", ""), "unexpected input box");
  d.clear();
  d.expectInput("x");
  EXPECT_NONFATAL_FAILURE(d.verifyAllShown(), "never shown");
}

// Runs inside the next Qt box: inspect it, then press a button.
void onNextBox(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

TEST_F(DialogsTest, QtMessageBoxesShowTheClassicStyles) {
  QtDialogs qt;
  Dialogs& d = qt;
  struct Case {
    int style;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escape;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;
    int answer;
  };
  const Case cases[] = {
      {vbOKOnly, {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, vbOK},
      {vbOKCancel + vbQuestion, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok, QMessageBox::Cancel,
       QMessageBox::Question, QMessageBox::Cancel, vbCancel},
      {vbAbortRetryIgnore + vbCritical + vbDefaultButton3, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
       QMessageBox::Ignore, QMessageBox::Ignore, QMessageBox::Critical, QMessageBox::Retry, vbRetry},
      {vbYesNoCancel + vbExclamation + vbDefaultButton2, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
       QMessageBox::No, QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::No, vbNo},
      {vbYesNo + vbInformation, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes, QMessageBox::No,
       QMessageBox::Information, QMessageBox::Yes, vbYes},
      {vbRetryCancel, {QMessageBox::Retry, QMessageBox::Cancel}, QMessageBox::Retry, QMessageBox::Cancel,
       QMessageBox::NoIcon, QMessageBox::Retry, vbRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    onNextBox([&c](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "Zedra");
      EXPECT_EQ(box->text(), "first\nsecond");
      EXPECT_EQ(box->icon(), c.icon);
      QList<QMessageBox::StandardButton> shown;
      for (QAbstractButton* b : box->buttons()) shown << box->standardButton(b);
      for (auto b : c.buttons) EXPECT_TRUE(shown.contains(b)) << b;
      EXPECT_EQ(shown.size(), c.buttons.size());
      EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
      EXPECT_EQ(box->escapeButton(), box->button(c.escape));
      box->button(c.press)->click();
    });
    EXPECT_EQ(d.MsgBox("first\nsecond", c.style, ""), c.answer);
  }
}

// The program's icon, drawn from its SVG: a dark blue square with a red dot in its middle.
bool isProgramIcon(const QIcon& icon) {
  const QImage image = icon.pixmap(QSize(64, 64)).toImage();
  return !image.isNull() && image.pixelColor(32, 6) == QColor("#1d3557") && image.pixelColor(32, 26) == QColor("#e63946");
}

// A short text under a long title: the box is as wide as the title needs, and it carries the
// program's icon, as every window does.
TEST_F(DialogsTest, QtBoxesAreWideEnoughForTheirTitleAndShowTheProgramsIcon) {
  EXPECT_TRUE(isProgramIcon(ui::programIcon()));
  EXPECT_TRUE(isProgramIcon(QApplication::windowIcon()));
  QtDialogs qt;
  Dialogs& d = qt;
  for (const QString& title : {QStringLiteral("Updating Data File"), QStringLiteral("Zedra"),
                               QStringLiteral("A title much longer than the text of its message box")}) {
    SCOPED_TRACE(title.toStdString());
    onNextBox([title](QWidget* w) {
      ASSERT_NE(w, nullptr);
      EXPECT_GE(w->width(), platform::titleBarWidth(title));
      EXPECT_TRUE(isProgramIcon(w->windowIcon()));
      qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    d.MsgBox("Done.", vbOKOnly + vbInformation, title);
  }
  EXPECT_GT(platform::titleBarWidth("Updating Data File"), platform::titleBarWidth("Zedra"));
  onNextBox([](QWidget* w) {
    EXPECT_GE(w->width(), platform::titleBarWidth("Enter the name of the station's new template"));
    qobject_cast<QInputDialog*>(w)->reject();
  });
  d.InputBox("Name:", "Enter the name of the station's new template", "");
}

TEST_F(DialogsTest, QtInputBoxGivesTheTextOrEmptyOnCancel) {
  QtDialogs qt;
  Dialogs& d = qt;
  onNextBox([](QWidget* w) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Title");
    EXPECT_EQ(dlg->labelText(), "Prompt:");
    EXPECT_EQ(dlg->textValue(), "default");
    dlg->setTextValue("typed");
    dlg->accept();
  });
  EXPECT_EQ(d.InputBox("Prompt:", "Title", "default"), "typed");
  onNextBox([](QWidget* w) { qobject_cast<QInputDialog*>(w)->reject(); });
  EXPECT_EQ(d.InputBox("Prompt:", "", "default"), "");
}

}  // namespace
