#pragma once
// Tests only (needs GoogleTest and tests/support): include it in a test program that drives
// windows. Before and after every ZedraTest it
// - unloads and forgets every form (fresh window registry),
// - installs a fresh ScriptedDialogs as platform::dialogs() (an unscripted box fails the test,
//   and after the test every scripted box that never came fails it too),
// - makes endProgram() throw ProgramEnded and forgets the end-program finalisers,
// - makes showModal() return at once (the modal form stays shown for the test to drive),
//   unless the test installs its own runner with platform::ui::setModalRunner().
//
//   ui::test::dialogs().expectMsgBox(platform::vbOK);
//   form.Command1_Click();
//   EXPECT_EQ(ui::test::dialogs().transcript().back().title, "No File Name Selected!");
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EndProgram.h"
#include "platform/ui/Form.h"

// Window loads that run beside the window thread (platform/ui/BackgroundLoad.h): a test that
// clicks a button which starts one calls platform::ui::test::finishLoads() before it asserts
// on what the load fills; takeLoadRows(n) hands over only n rows, for the middle of a load.

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace platform::ui::test {

class ScriptedDialogs : public platform::Dialogs {
 public:
  struct Box {
    bool input = false;  // an input box (else a message box)
    QString title;       // as shown ("Zedra" for an empty title)
    QString text;        // the message, or the input box's prompt
    int style = 0;       // message boxes
    QString defaultText;  // input boxes
  };

  // The next box is a message box answered with answer (vbOK, vbYes...). `whileOpen` runs
  // while the box is shown, before it is answered (time passing as the operator reads it).
  void expectMsgBox(int answer, std::function<void()> whileOpen = {}) {
    queue_.push_back({false, answer, {}, std::move(whileOpen)});
  }
  // The next box is an input box answered with text ("" is Cancel).
  void expectInput(const QString& text) { queue_.push_back({true, 0, text, {}}); }
  void expectInputCancel() { expectInput(QString()); }

  const std::vector<Box>& transcript() const { return transcript_; }
  int pending() const { return static_cast<int>(queue_.size()); }
  void clear() {
    queue_.clear();
    transcript_.clear();
  }

  // Fails the running test for every scripted box that never came, then forgets them.
  void verifyAllShown() {
    for (const auto& e : queue_)
      ADD_FAILURE() << "a scripted " << (e.input ? "input box (\"" + e.text.toStdString() + "\")" :
                                                    "message box (answer " + std::to_string(e.answer) + ")")
                    << " was never shown";
    queue_.clear();
  }

 protected:
  int showMsgBox(const QString& text, int style, const QString& title) override {
    transcript_.push_back({false, title, text, style, {}});
    if (queue_.empty() || queue_.front().input) {
      ADD_FAILURE() << "unexpected message box: title \"" << title.toStdString() << "\", text \""
                    << text.toStdString() << "\", style " << style;
      return escapeAnswerOf(style);
    }
    const int answer = queue_.front().answer;
    const std::function<void()> whileOpen = std::move(queue_.front().whileOpen);
    queue_.pop_front();
    if (whileOpen) whileOpen();
    if (!answersOf(style).contains(answer)) {
      ADD_FAILURE() << "scripted answer " << answer << " is not a button of the message box \""
                    << text.toStdString() << "\" (style " << style << ")";
      return escapeAnswerOf(style);
    }
    return answer;
  }

  QString showInputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
    transcript_.push_back({true, title, prompt, 0, defaultText});
    if (queue_.empty() || !queue_.front().input) {
      ADD_FAILURE() << "unexpected input box: title \"" << title.toStdString() << "\", prompt \""
                    << prompt.toStdString() << "\"";
      return QString();
    }
    QString text = queue_.front().text;
    queue_.pop_front();
    return text;
  }

 private:
  struct Expectation {
    bool input;
    int answer;
    QString text;
    std::function<void()> whileOpen;
  };
  std::deque<Expectation> queue_;
  std::vector<Box> transcript_;
};

namespace detail {
inline std::unique_ptr<ScriptedDialogs>& scripted() {
  static std::unique_ptr<ScriptedDialogs> d;
  return d;
}

inline void resetUi() {
  if (scripted()) scripted()->verifyAllShown();
  platform::ui::resetForTests();
  platform::ui::waitForReaders();  // no reader of a closed window reads the next test's files
  platform::clearEndProgramFinalisers();
  platform::setEndProgramThrows(true);
  platform::ui::setModalRunner([](platform::ui::Form&) {});
  scripted() = std::make_unique<ScriptedDialogs>();
  platform::setDialogs(scripted().get());
}

inline bool installUiHooks() {
  testsupport::addResetHook(&resetUi);
  platform::setEndProgramThrows(true);
  return true;
}
inline const bool uiHooksInstalled = installUiHooks();
}  // namespace detail

// The scripted dialogs of the running test.
inline ScriptedDialogs& dialogs() {
  if (!detail::scripted()) detail::resetUi();
  return *detail::scripted();
}

}  // namespace platform::ui::test
