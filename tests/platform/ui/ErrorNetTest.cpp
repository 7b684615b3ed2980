// Errors no handler trapped: stopped where Qt (or a timer) dispatched them, shown once,
// logged while their box is open; the program's end leaves every loop.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Ui.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace {

// A window whose timer keeps running whatever happens elsewhere.
class Monitor : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};
  int ticks = 0;

 protected:
  void build() override {
    Timer1.create(100, true);
    Timer1.onTimer = [this] { ++ticks; };
  }
};

// Windows whose timers fail at every tick, each in its own way.
class DiskWriter : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};

 protected:
  void build() override {
    Timer1.create(100, true);
    Timer1.onTimer = [] { throw platform::fs::FileError(61, "Disk full: C:\\ZDTEMPLT\\MON.LOG"); };
  }
};

class BrokenState : public ui::Form {
 public:
  ui::WindowTimer Timer1{this};

 protected:
  void build() override {
    Timer1.create(100, true);
    Timer1.onTimer = [] { throw std::runtime_error("no \"item\" left"); };
  }
};

class Dialog : public ui::Form {
 protected:
  void build() override { setCaption("Settings"); }
};

// The operator's window: its handlers wait in a message box or a modal form.
class Operator : public ui::Form {
 public:
  bool finishedAfterBox = false, finishedAfterModal = false;
  void Command1_Click() {
    platform::dialogs().MsgBox("Recording saved.", platform::vbOKOnly, "Done");
    finishedAfterBox = true;
  }
  void Command2_Click() {
    forms::get<Dialog>().showModal();
    finishedAfterModal = true;
  }

 protected:
  void build() override {}
};

class ErrorNetTest : public testsupport::ZedraTest {
 protected:
  QStringList errorLogLines() {
    QStringList lines;
    if (!platform::fs::exists(records::paths::ZdErrorLog())) return lines;
    records::TextReader r = records::TextReader::fromFile(records::paths::ZdErrorLog());
    while (!r.atEnd()) lines << r.readRecord().value(0).toString();
    return lines;
  }
};

TEST_F(ErrorNetTest, TimersFailingInANestedLoopShowOneBoxLogTheRestAndTheWaitingHandlerFinishes) {
  platform::fs::MkDir(records::paths::ZedraDir());
  struct Case {
    const char* nestedLoop;
    bool modal;
  } cases[] = {{"a message box", false}, {"a modal form", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nestedLoop);
    auto& monitor = forms::get<Monitor>();
    auto& op = forms::get<Operator>();
    monitor.load();
    op.load();
    forms::get<DiskWriter>().load();
    forms::get<BrokenState>().load();
    auto& dialogs = ui::test::dialogs();
    // While the operator reads the box or the modal form is open, time passes: the first
    // failing tick shows its box, and while that is open the others fail too.
    auto timePasses = [&] { clock.advance(100); };
    if (c.modal) {
      ui::setModalRunner([&](ui::Form& f) {
        timePasses();
        f.unload();
      });
    } else {
      dialogs.expectMsgBox(platform::vbOK, timePasses);
    }
    dialogs.expectMsgBox(platform::vbOK, [&] { clock.advance(100); });

    ui::runHandler([&] { c.modal ? op.Command2_Click() : op.Command1_Click(); });

    EXPECT_TRUE(c.modal ? op.finishedAfterModal : op.finishedAfterBox) << "the waiting handler ran to its end";
    std::vector<QString> abnormal;
    for (const auto& box : dialogs.transcript())
      if (box.text.startsWith("Abnormal Error")) abnormal.push_back(box.text);
    ASSERT_EQ(abnormal.size(), 1u);
    EXPECT_EQ(abnormal[0], "Abnormal Error # 61\nDisk full: C:\\ZDTEMPLT\\MON.LOG");
    // The others failed while that box was open: the broken state at 100 and 200 ms, the
    // full disk at 200 ms. One quoted string a line, the message on one line.
    const QStringList lines = errorLogLines();
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) EXPECT_TRUE(line.startsWith("Z 01-05-26 10:00:0")) << line.toStdString();
    EXPECT_TRUE(lines[0].endsWith(" a Abnormal Error no 'item' left")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" a Abnormal Error # 61 Disk full: C:\\ZDTEMPLT\\MON.LOG")) << lines[1].toStdString();
    EXPECT_TRUE(platform::fs::readAll(records::paths::ZdErrorLog()).endsWith("\"\r\n"));
    EXPECT_EQ(monitor.ticks, 2);

    // The program goes on: the failing windows stop, the monitor keeps ticking.
    forms::get<DiskWriter>().unload();
    forms::get<BrokenState>().unload();
    clock.advance(1000);
    EXPECT_EQ(monitor.ticks, 12);
    dialogs.verifyAllShown();
    platform::fs::Kill(records::paths::ZdErrorLog());
    ui::resetForTests();
    dialogs.clear();
    ui::setModalRunner([](ui::Form&) {});
  }
}

// A queued call that throws inside a real message box's event loop stops at its own
// dispatch: the handler that opened the box still finishes.
TEST_F(ErrorNetTest, AnErrorFromAQueuedCallInsideARealMessageBoxStopsThere) {
  platform::QtDialogs qt;
  ui::test::dialogs().expectMsgBox(platform::vbOK);
  QObject context;
  ui::post(&context, [] { throw std::runtime_error("queued call failed"); });
  QTimer::singleShot(20, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      box->button(QMessageBox::Ok)->click();
  });
  bool finished = false;
  ui::runHandler([&] {
    platform::Dialogs& d = qt;
    d.MsgBox("Wait", platform::vbOKOnly, "");
    finished = true;
  });
  EXPECT_TRUE(finished);
  ASSERT_EQ(ui::test::dialogs().transcript().size(), 1u);
  EXPECT_EQ(ui::test::dialogs().transcript()[0].text, "Abnormal Error\nqueued call failed");
}

// A raw Qt connection that throws is stopped by the application's event dispatch.
TEST_F(ErrorNetTest, AnErrorFromAnUnwrappedSignalIsStoppedByTheEventDispatch) {
  ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
  ui::test::dialogs().expectMsgBox(platform::vbOK);
  QTimer::singleShot(0, [] { throw std::logic_error("raw slot"); });
  QApplication::processEvents();
  ASSERT_EQ(ui::test::dialogs().transcript().size(), 1u);
  EXPECT_EQ(ui::test::dialogs().transcript()[0].text, "Abnormal Error\nraw slot");
}

// The program's end from a timer while a handler waits in a modal form: the finalisers
// run, the waiting handler goes no further, and the windows can be destroyed.
TEST_F(ErrorNetTest, EndProgramLeavesTheNestedLoopAndNoHandlerRunsAfter) {
  platform::setEndProgramThrows(false);  // the program's own behaviour
  ui::setModalRunner(nullptr);
  auto& op = forms::get<Operator>();
  op.load();
  auto& dialog = forms::get<Dialog>();
  bool finalised = false;
  platform::addEndProgramFinaliser([&] { finalised = true; });
  QTimer::singleShot(0, [] { ui::dispatch([] { platform::endProgram(3); }); });
  ui::runHandler([&] { op.Command2_Click(); });
  EXPECT_TRUE(finalised);
  EXPECT_FALSE(op.finishedAfterModal);
  EXPECT_TRUE(platform::programEnding());
  EXPECT_EQ(platform::endingExitCode(), 3);
  bool ran = false;
  ui::runHandler([&] { ran = true; });
  EXPECT_FALSE(ran);
  ui::destroyAllWindows();
  EXPECT_EQ(dialog.widget(), nullptr);
  EXPECT_EQ(op.widget(), nullptr);
  platform::setEndProgramThrows(true);
  EXPECT_FALSE(platform::programEnding());
}

}  // namespace
