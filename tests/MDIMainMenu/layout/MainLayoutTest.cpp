// The layout check over every window of the main program, in each of its modes: every
// caption and fixed text fits its control in the interface font, and nothing shown covers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <functional>

#include "MDIMainMenu/catalogue/RecordASong.h"
#include "MDIMainMenu/catalogue/RecordITLiner.h"
#include "MDIMainMenu/catalogue/RecordITSpot.h"
#include "MDIMainMenu/catalogue/RecordIt.h"
#include "MDIMainMenu/catalogue/RecordLiner.h"
#include "MDIMainMenu/catalogue/RecordSpot.h"
#include "MDIMainMenu/cattools/ArtistTitle.h"
#include "MDIMainMenu/cattools/AutoTime.h"
#include "MDIMainMenu/cattools/ImportWin.h"
#include "MDIMainMenu/cattools/ImportWinAuto.h"
#include "MDIMainMenu/cattools/RecordTimes.h"
#include "MDIMainMenu/picklist/PickListForm1.h"
#include "MDIMainMenu/picklist/PickPlayTemplate.h"
#include "MDIMainMenu/picklist/SatPlayTemplate.h"
#include "MDIMainMenu/random/RandomForm1.h"
#include "MDIMainMenu/random/RandomSetup.h"
#include "MDIMainMenu/shell/Autostart.h"
#include "MDIMainMenu/shell/CustomInformation.h"
#include "MDIMainMenu/shell/ErrorLog.h"
#include "MDIMainMenu/shell/InstallInfo.h"
#include "MDIMainMenu/shell/InstallInfo2.h"
#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/shell/MMregOCX.h"
#include "MDIMainMenu/shell/ZDHelp.h"
#include "MDIMainMenu/shell/frmAbout.h"
#include "MDIMainMenu/shell/frmSplash.h"
#include "MDIMainMenu/templates/BuildTemplate.h"
#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "MDIMainMenu/templates/CopySatTemp.h"
#include "MDIMainMenu/templates/ErasePickCustom.h"
#include "MDIMainMenu/templates/EraseSimSatCustom.h"
#include "MDIMainMenu/templates/ExportTemplate.h"
#include "MDIMainMenu/templates/ImportTemplate.h"
#include "MDIMainMenu/templates/PrintPickListTemplate.h"
#include "MDIMainMenu/templates/PrintSatTemplateMDI.h"
#include "MDIMainMenu/templates/RemoveSatSpot.h"
#include "MDIMainMenu/utilities/EraseUtility.h"
#include "MDIMainMenu/utilities/PrintRecordingsMDI.h"
#include "LayoutCheck.h"
#include "platform/ui/CaptionLine.h"
#include "WindowTestKit.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Dialogs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/Templates.h"

namespace {

// Answers every box as its Cancel, No or OK would: the check looks at windows, not boxes.
class AnyAnswer : public platform::Dialogs {
 protected:
  int showMsgBox(const QString&, int style, const QString&) override { return escapeAnswerOf(style); }
  QString showInputBox(const QString&, const QString&, const QString&) override { return {}; }
};

class MainLayoutTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDir(records::paths::TemplateDir());
    makeDirs({"C:\\ZDTIME"});
    platform::setDialogs(&answers_);
    // A small catalogue of each kind, so that the players and the editor load as on air.
    for (const char* id : {"M1", "M2"}) writeRecord(id, {"187.5", id, "C", "Artist", "Song", "A", "06-15-01", "1999"});
    for (const char* id : {"LA", "LB"}) writeRecord(id, {"10.0", id, "C", "Liner", "J", "1", "06-15-01", ""});
    for (const char* id : {"LL1", "LL2"}) writeRecord(id, {"10.0", id, "C", "Station ID", "J", "1", "06-15-01", ""});
    for (const char* id : {"S1", "S2"}) writeRecord(id, {"30.0", id, "C", "Acme", "Sale", "06-15-01", "07-01-01", "H", "J", "30"});
    records::writeTemplate("TEST.TPP", {{"M1", QString()}, {"M2", QString()}});
    records::writePikName("TEST.TPP");
    records::writeStorePik("TEST.TPP");
  }
  void TearDown() override {
    platform::setDialogs(&boxes());
    WindowTest::TearDown();
  }

  // Opens a window as the menu does, checks it and closes it.
  template <class W>
  void check(const QString& mode, const std::function<void()>& before = {}) {
    if (before) before();
    W& w = forms::get<W>();
    try {
      event([&] { w.show(); });
      QCoreApplication::sendPostedEvents();
      platform::ui::test::finishLoads();  // what the window's loads fill is checked too
      misfits_ += testsupport::layoutMisfits(w, mode);
    } catch (const platform::ProgramEnded&) {
      ADD_FAILURE() << mode.toStdString() << ": the program ended";
    }
    platform::ui::resetForTests();
  }

  QStringList misfits_;
  AnyAnswer answers_;
};

TEST_F(MainLayoutTest, EveryCaptionFitsItsControl) {
  check<MDIFormMainMenu>("main");
  check<frmSplash>("splash");
  check<frmAbout>("about");
  check<InstallInfo>("set-up 1");
  check<InstallInfo2>("set-up 2");
  check<MMregOCX>("set-up 3");
  check<ErrorLog>("open");
  check<ZDHelp>("open");
  check<CustomInformation>("open");
  check<Autostart>("open");
  check<RecordSpot>("new");
  check<RecordASong>("new");
  check<RecordLiner>("new");
  check<RecordIt>("open");
  check<RecordITSpot>("open");
  check<RecordITLiner>("open");
  check<RandomForm1>("idle");
  check<RandomSetup>("open");
  check<BuildTemplate>("open");
  for (int mode = 0; mode <= 4; ++mode)
    check<BuildTemplate1>(QStringLiteral("mode %1").arg(mode), [mode] { records::writePickMode(mode); });
  check<ExportTemplate>("open");
  check<ImportTemplate>("open");
  check<CopySatTemp>("open");
  check<RemoveSatSpot>("open");
  check<ErasePickCustom>("open");
  check<EraseSimSatCustom>("open");
  check<PrintPickListTemplate>("open");
  check<PrintSatTemplateMDI>("open");
  check<PickListForm1>("idle", [] { records::writePickModeBare(0); });
  check<PickPlayTemplate>("open");
  check<SatPlayTemplate>("open");
  check<ImportWin>("open");
  check<ImportWinAuto>("open");
  check<ArtistTitle>("open");
  check<AutoTime>("open");
  check<RecordTimes>("open");
  check<EraseUtility>("open");
  check<PrintRecordingsMDI>("open");
  {
    // The range frame open over a loaded report.
    auto& report = forms::get<PrintRecordingsMDI>();
    event([&] { report.show(); });
    event([&] { report.Command8.click(); });
    platform::ui::test::finishLoads();
    event([&] { report.Command4.click(); });
    misfits_ += testsupport::layoutMisfits(report, "print range");
    platform::ui::resetForTests();
  }
  EXPECT_TRUE(misfits_.isEmpty()) << misfits_.size() << " texts do not fit:\n" << misfits_.join('\n').toStdString();
}

// The states the windows reach after they open: the players' start-time panel open, a time
// chosen and set, a run under way; the template editor in each mode with its template loaded,
// in each view and with each panel open; the erase utility in each view.
TEST_F(MainLayoutTest, EveryStateAWindowReachesFits) {
  for (const char* id : {"M1", "M2"}) writeWav(QString("C:\\ZDWAVE\\") + id + ".wav", 2000);
  // The start-time panel of either player, as the operator goes through it.
  auto startTime = [&](platform::ui::Form& w, const QString& name, auto& p) {
    event([&] { p.Command4.click(); });
    misfits_ += testsupport::layoutMisfits(w, name + " start time panel");
    event([&] {
      p.TimeList1.setListIndex(2);
      p.TimeList2.setListIndex(5);
      p.TimeList3.setListIndex(1);
    });
    misfits_ += testsupport::layoutMisfits(w, name + " time chosen");
    misfits_ += testsupport::wrapMisfits({&p.TimeLabel6}, name + " time chosen");
    event([&] { p.TimeCommand1.click(); });
    EXPECT_EQ(p.Label2.Caption(), "Start Time = 03:05 PM");
    misfits_ += testsupport::layoutMisfits(w, name + " start time set");
    misfits_ += testsupport::wrapMisfits({&p.Label2}, name + " start time set");
    event([&] { p.Command4.click(); });
    event([&] { p.TimeCommand2.click(); });
    misfits_ += testsupport::layoutMisfits(w, name + " start time cancelled");
    misfits_ += testsupport::wrapMisfits({&p.Label2}, name + " start time cancelled");
    event([&] { p.Start.click(); });
    QCoreApplication::sendPostedEvents();
    misfits_ += testsupport::layoutMisfits(w, name + " run");
  };
  {
    auto& random = forms::get<RandomForm1>();
    event([&] { random.show(); });
    platform::ui::test::finishLoads();
    misfits_ += testsupport::wrapMisfits({&random.Label2}, "random idle");
    startTime(random, "random", random);
    platform::ui::resetForTests();
  }
  {
    records::writePickModeBare(0);
    auto& pick = forms::get<PickListForm1>();
    event([&] { pick.show(); });
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    startTime(pick, "pick-list", pick);
    platform::ui::resetForTests();
  }
  for (int mode = 0; mode <= 4; ++mode) {
    records::writePickMode(mode);
    auto& editor = forms::get<BuildTemplate1>();
    event([&] { editor.show(); });
    QCoreApplication::sendPostedEvents();
    platform::ui::test::finishLoads();
    const QString name = QStringLiteral("mode %1").arg(mode);
    for (platform::ui::CommandButton* view : {&editor.Command11, &editor.Command12, &editor.Command10}) {
      event([&] { view->click(); });
      misfits_ += testsupport::layoutMisfits(editor, name + ' ' + view->Caption().remove('&'));
    }
    for (platform::ui::CommandButton* view : {&editor.Command11, &editor.Command12, &editor.Command10}) {
      event([&] { view->click(); });
      for (platform::ui::CommandButton* panel : {&editor.Command13, &editor.localbreak, &editor.Command6}) {
        event([&] { panel->click(); });
        misfits_ += testsupport::layoutMisfits(
            editor, name + ' ' + view->Caption().remove('&') + ' ' + panel->Caption().remove('&').simplified());
      }
    }
    platform::ui::resetForTests();
  }
  {
    auto& erase = forms::get<EraseUtility>();
    event([&] { erase.show(); });
    platform::ui::test::finishLoads();
    for (platform::ui::CommandButton* view : {&erase.Command11, &erase.Command12, &erase.Command10}) {
      event([&] { view->click(); });
      misfits_ += testsupport::layoutMisfits(erase, view->Caption().remove('&'));
    }
    platform::ui::resetForTests();
  }
  EXPECT_TRUE(misfits_.isEmpty()) << misfits_.size() << " texts do not fit:\n" << misfits_.join('\n').toStdString();
}

// The caption line of the catalogue lists: each heading stands over the text of its column,
// also with the list scrolled right.
TEST_F(MainLayoutTest, CaptionLinesStandOverTheirColumns) {
  // The longest fields of each kind, so that the lines reach their last column.
  writeRecord("M3", {"187.5", "M3", "C", QString(20, 'A'), QString(20, 'T'), "A", "06-15-01", "1999"});
  // Word k of a caption heads the column that starts where `starts[k]` says, in the first line
  // (the record M1, S1 or LA); a word without a start heads no column.
  auto check = [&](platform::ui::TextBox& line, platform::ui::ListControl& list, const QString& where,
                   const QList<std::pair<QString, int>>& starts) {
    auto* view = static_cast<QListView*>(list.widget());
    for (int scroll : {0, 1}) {
      view->doItemsLayout();
      if (scroll) view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
      QList<testsupport::ColumnHead> heads;
      for (qsizetype k = 0; k < starts.size(); ++k) {
        const int next = k + 1 < starts.size() ? starts[k + 1].second : list.List(0).size() + 20;
        heads.append({starts[k].first, testsupport::listTextX(list, 0, starts[k].second),
                      testsupport::listTextX(list, 0, next)});
      }
      misfits_ += testsupport::captionMisfits(line, heads, where + (scroll ? " scrolled" : ""));
    }
    view->horizontalScrollBar()->setValue(0);
  };
  auto& erase = forms::get<EraseUtility>();
  event([&] { erase.show(); });
  platform::ui::test::finishLoads();
  event([&] { erase.Command11.click(); });
  ASSERT_GT(erase.List1.ListCount(), 0);
  check(erase.Text4, erase.List1, "erase music",
        {{"I.D.", 0}, {"Artist", 9}, {"Title", 30}, {"Len", 51}, {"From", 59}, {"Dr", 67}});
  event([&] { erase.Command10.click(); });
  check(erase.Text4, erase.List3, "erase spots",
        {{"I.D.", 0}, {"Account", 9}, {"Title", 25}, {"Len", 41}, {"Start", 48}, {"Kill", 57}, {"P", 66}, {"A", 68}, {"Dr", 70}});
  event([&] { erase.Command12.click(); });
  check(erase.Text4, erase.List4, "erase liners",
        {{"I.D.", 0}, {"Description", 9}, {"Announcer", 29}, {"Type", 37}, {"Len", 45}, {"Start", 52}, {"Kill", 61}, {"Dr", 70}});
  platform::ui::resetForTests();

  records::writePickMode(0);
  auto& editor = forms::get<BuildTemplate1>();
  event([&] { editor.show(); });
  QCoreApplication::sendPostedEvents();
  platform::ui::test::finishLoads();
  event([&] { editor.Command11.click(); });
  ASSERT_GT(editor.List1.ListCount(), 0);
  check(editor.Text4, editor.List1, "editor music", {{"I.D.", 0}, {"Artist", 9}, {"Title", 30}, {"Len", 51}, {"From", 59}});
  event([&] { editor.Command10.click(); });
  check(editor.Text4, editor.List3, "editor spots",
        {{"I.D.", 0}, {"Account", 9}, {"Title", 25}, {"Len", 41}, {"Start", 48}, {"Kill", 57}, {"P", 66}, {"A", 68}});
  event([&] { editor.Command12.click(); });
  check(editor.Text4, editor.List4, "editor liners",
        {{"I.D.", 0}, {"Description", 9}, {"Announcer", 25}, {"Type", 27}, {"Len", 35}, {"Start", 42}, {"Kill", 51}});
  platform::ui::resetForTests();
  EXPECT_TRUE(misfits_.isEmpty()) << misfits_.join('\n').toStdString();
}

// Lines the windows write into their lists at their widest: the random player's error list and
// settings, the importer's file list with a name of the catalogue's longest kind.
TEST_F(MainLayoutTest, ListLinesFitTheirLists) {
  RandomForm1& random = forms::get<RandomForm1>();
  event([&] { random.show(); });
  platform::ui::test::finishLoads();
  // The error list's longest message is wider than the list: the list scrolls to show all of it.
  const QString restart = records::autoRestartText(QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58)));
  random.List6.AddItem("Template Not Found");
  random.List6.AddItem(restart);
  auto* errors = static_cast<QListView*>(random.List6.widget());
  errors->doItemsLayout();
  EXPECT_GE(errors->horizontalScrollBar()->maximum() + errors->viewport()->width(),
            errors->fontMetrics().horizontalAdvance(restart));
  misfits_ += testsupport::listMisfits(random.List4, "RandomForm1 List4");
  EXPECT_GT(random.List4.ListCount(), 2) << "the settings are listed";
  // Texts the player shows later: the live-break status from its start, the start time on one line.
  random.Text1.setText(QStringLiteral("AUDIO PAUSED FOR LIVE BREAK ! - Press <CONTINUE> to Resume"));
  misfits_ += testsupport::layoutMisfits(random, "live break");
  const QWidget* startTime = random.Label2.widget();
  EXPECT_LE(startTime->fontMetrics().horizontalAdvance(random.Label2.Caption()), startTime->width())
      << "\"Start Time: (MANUAL)\" wraps";
  platform::ui::resetForTests();
  makeDir("C:\\IMPORT");
  for (const char* name : {"MMMMMMMM.WAV", "Artist - Title.mp3"}) writeWav(QString("C:\\IMPORT\\") + name, 10);
  ImportWin& importer = forms::get<ImportWin>();
  event([&] { importer.show(); });
  importer.File2.setPath("C:\\IMPORT");
  EXPECT_EQ(importer.File2.ListCount(), 2);
  misfits_ += testsupport::listMisfits(importer.File2, "ImportWin File2");
  EXPECT_TRUE(misfits_.isEmpty()) << misfits_.join('\n').toStdString();
}

}  // namespace
