// Template export and import: the chosen file, the destination or source folder joined at a
// drive root, the questions, the drive that is not there, and the error boxes of the copy.
#include "MDIMainMenu/templates/ExportTemplate.h"
#include "MDIMainMenu/templates/ImportTemplate.h"
#include "ToolsFixture.h"

namespace templatestest {
namespace {

using platform::vbCancel;
using platform::vbOK;
namespace fs = platform::fs;

const QList<TemplateRecord> kShow = {{"M1", "So What"}, {">PAUSE<", ""}};
const QList<TemplateRecord> kOld = {{"S9", "Old"}};

class ExportImportTest : public ToolsTest {
 protected:
  ExportTemplate& ex() { return forms::get<ExportTemplate>(); }
  ImportTemplate& im() { return forms::get<ImportTemplate>(); }

  // As the pick-list menu item opens them.
  void openExport() {
    event([this] {
      ex().setCaption("Zedra Export Template (Pick-List)");
      ex().File1.setPattern("*.TPP");
      ex().File2.setPattern("*.TPT");
      ex().load();
      ex().show();
    });
  }
  void openImport() {
    event([this] {
      im().setCaption("Zedra Import Template (Simple-Sat)");
      im().File1.setPattern("*.TPL;*.TPD");
      im().File3.setPattern("*.TPL;*.TPD");
      im().load();
      im().show();
    });
  }
  // Double-click on a file of a list.
  static void dblClick(ui::FileListBox& list, const QString& name) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == name) list.setListIndex(i);
    ASSERT_EQ(list.FileName(), name);
    event([&list] { list.onDblClick(); });
  }
  void exportNow() {
    event([this] { ex().Command1.click(); });
  }
  void importNow() {
    event([this] { im().Command1.click(); });
  }
};

TEST_F(ExportImportTest, ExportToADriveRootAsksBeforeOverwriting) {
  struct Case {
    const char* what;
    bool existing;
    QList<int> answers;  // ready, [overwrite], [done]
    bool copied;
  };
  const Case cases[] = {
      {"new file", false, {vbOK, vbOK}, true},
      {"overwrite OK", true, {vbOK, vbOK, vbOK}, true},
      {"overwrite Cancel", true, {vbOK, vbCancel}, false},
      {"Cancel at the first question", false, {vbCancel}, false},
  };
  labelledDrive('A', "FLOPPY");
  put("SHOW.TPP", kShow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes().clear();
    if (c.existing) testsupport::writeHostFile("A:\\SHOW.TPP", "old");
    else if (exists("A:\\SHOW.TPP")) fs::Kill("A:\\SHOW.TPP");
    openExport();
    EXPECT_EQ(ex().Text1.Text(), "First, select an existing file to send to another drive or directory.");
    EXPECT_FALSE(ex().Command1.Enabled());
    dblClick(ex().File1, "SHOW.TPP");
    EXPECT_EQ(ex().ExportName, "SHOW.TPP");
    EXPECT_FALSE(ex().File1.Enabled());
    EXPECT_TRUE(ex().Command1.Enabled());
    ex().Drive1.setDrive("A");
    EXPECT_EQ(ex().Dir1.Path(), "A:\\");
    EXPECT_EQ(ex().Text1.Text(), "A:\\ is the export destination. Press <Export Now> to continue");
    for (int a : c.answers) boxes().expectMsgBox(a);
    exportNow();
    EXPECT_FALSE(ex().isLoaded());
    const auto& t = boxes().transcript();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].title, "Ready to Export File");
    EXPECT_EQ(t[0].text, "A copy of SHOW.TPP will be sent to A:\\");
    EXPECT_EQ(t[0].style, platform::vbOKCancel + platform::vbExclamation);
    if (c.existing) {
      EXPECT_EQ(t[1].title, "Overwrite Existing File?");
      EXPECT_EQ(t[1].text, "File already exists on destination drive.\nSelecting <OK> will overwrite the file.");
    }
    EXPECT_EQ(bytesOf("A:\\SHOW.TPP"), c.copied ? templateBytes("SHOW.TPP") : QByteArray(c.existing ? "old" : ""));
    if (c.copied) {
      EXPECT_EQ(t.back().title, "SHOW.TPP Copied");
      EXPECT_EQ(t.back().text, "The file has been Exported to A:\\SHOW.TPP");
    }
  }
}

TEST_F(ExportImportTest, ExportIntoAFolderJoinsWithABackslashAndAFaultyDriveAsksAgain) {
  labelledDrive('A', "FLOPPY");
  makeDir("A:\\BACKUP");
  put("MON.TPT", kShow);
  openExport();
  dblClick(ex().File2, "MON.TPT");
  EXPECT_EQ(ex().Text1.Text(), "Now, choose a drive and path to send the selected file to...");
  ex().Drive1.setDrive("A");
  ex().Dir1.setPath("A:\\BACKUP");
  EXPECT_EQ(ex().File3.Path(), "A:\\BACKUP");
  fs::injectFault("A:\\BACKUP\\MON.TPT", 71);
  boxes().expectMsgBox(vbOK);  // ready
  boxes().expectMsgBox(vbOK);  // drive not ready
  boxes().expectMsgBox(vbCancel, [] { fs::clearFaults(); });  // asked again: Cancel
  exportNow();
  EXPECT_EQ(titles(), (QStringList{"Ready to Export File", "Drive a: [FLOPPY] not available", "Ready to Export File"}));
  EXPECT_EQ(boxes().transcript()[1].text, "This Drive is unavailable, try again...");
  EXPECT_EQ(boxes().transcript()[2].text, "A copy of MON.TPT will be sent to A:\\BACKUP");
  EXPECT_FALSE(ex().isLoaded());
  EXPECT_FALSE(exists("A:\\BACKUP\\MON.TPT"));

  // The fault gone, the copy goes to the folder with a backslash between.
  openExport();
  dblClick(ex().File2, "MON.TPT");
  ex().Dir1.setPath("A:\\BACKUP");
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  exportNow();
  EXPECT_EQ(bytesOf("A:\\BACKUP\\MON.TPT"), templateBytes("MON.TPT"));
}

TEST_F(ExportImportTest, ExportOntoItselfAndOtherErrorsEndWithTheirBoxes) {
  struct Case {
    const char* what;
    int fault;  // injected on the destination; 0: the template folder itself
    QString title;
    QString text;
  };
  const Case cases[] = {
      {"onto itself", 0, "Permission Denied on C:\\ZDTEMPLT",
       "Cannot copy file.  Make sure write access to the disk is allowed\nor that you are not trying to copy the file "
       "onto itself."},
      {"disk full", 61, "Unanticipated Error 61",
       "A problem may have occured.  Check the exported file\nto make sure it was created."},
  };
  makeDrive('D');
  put("SHOW.TPP", kShow);
  const QByteArray original = templateBytes("SHOW.TPP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes().clear();
    // The window's folder lists start where the program stands when it loads.
    fs::ChDrive(c.fault == 0 ? "C" : "D");
    fs::ChDir(c.fault == 0 ? "C:\\ZDTEMPLT" : "D:\\");
    if (c.fault) fs::injectFault("D:\\SHOW.TPP", c.fault);
    openExport();
    dblClick(ex().File1, "SHOW.TPP");
    boxes().expectMsgBox(vbOK);                 // ready
    if (c.fault == 0) boxes().expectMsgBox(vbOK);  // the file is there: overwrite
    boxes().expectMsgBox(vbOK);                 // the error
    exportNow();
    EXPECT_EQ(lastBox().title, c.title);
    EXPECT_EQ(lastBox().text, c.text);
    EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
    EXPECT_FALSE(ex().isLoaded());
    EXPECT_EQ(templateBytes("SHOW.TPP"), original);
    fs::clearFaults();
  }
  EXPECT_FALSE(exists("D:\\SHOW.TPP"));
}

TEST_F(ExportImportTest, ADriveThatIsGoneGetsItsBoxAndTheListsReturnToC) {
  const auto target = labelledDrive('A', "FLOPPY");
  put("SHOW.TPP", kShow);
  openExport();
  dblClick(ex().File1, "SHOW.TPP");
  std::filesystem::remove_all(target);  // the disk taken out after the drive list was read
  int row = -1;
  for (int i = 0; i < ex().Drive1.ListCount(); ++i)
    if (ex().Drive1.List(i).startsWith("a:")) row = i;
  ASSERT_GE(row, 0);
  boxes().expectMsgBox(vbOK);
  ex().Drive1.setListIndex(row);
  EXPECT_EQ(lastBox().title, "Drive a: [FLOPPY] not available");
  EXPECT_EQ(lastBox().text, "This Drive is unavailable, try again...");
  EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
  EXPECT_TRUE(ex().Drive1.Drive().startsWith("c:"));
  EXPECT_TRUE(ex().Dir1.Path().startsWith("C:\\"));
  EXPECT_TRUE(ex().isLoaded());

  // The import window handles it alike, without touching its instruction line.
  std::filesystem::create_directories(target);
  openImport();
  std::filesystem::remove_all(target);
  const QString instruction = im().Text1.Text();
  boxes().expectMsgBox(vbOK);
  im().Drive1.setListIndex(row);
  EXPECT_EQ(lastBox().title, "Drive a: [FLOPPY] not available");
  EXPECT_TRUE(im().Drive1.Drive().startsWith("c:"));
  EXPECT_EQ(im().Text1.Text(), instruction);
}

TEST_F(ExportImportTest, QuitAndRefreshCloseAndTheNextOpeningStartsAfresh) {
  put("SHOW.TPP", kShow);
  openExport();
  dblClick(ex().File1, "SHOW.TPP");
  event([this] { ex().Command3.click(); });
  EXPECT_FALSE(ex().isLoaded());
  openExport();
  EXPECT_TRUE(ex().ExportName.isEmpty());
  EXPECT_TRUE(ex().File1.Enabled());
  EXPECT_FALSE(ex().Drive1.Enabled());
  event([this] { ex().Command2.click(); });
  EXPECT_FALSE(ex().isLoaded());
  openImport();
  event([this] { im().Command3.click(); });
  EXPECT_FALSE(im().isLoaded());
}

TEST_F(ExportImportTest, EachActivationReadsTheTemplateFolderAgain) {
  put("MON.TPD", kShow);
  put("SHOW.TPP", kShow);
  openImport();
  EXPECT_EQ(im().File1.ListCount(), 1);
  openExport();  // another window comes forward
  dblClick(ex().File1, "SHOW.TPP");
  EXPECT_FALSE(ex().File1.Enabled());
  put("TUE.TPD", kShow);
  event([this] { im().show(); });
  EXPECT_EQ(im().File1.ListCount(), 2);
  // Back in the export window its source lists are offered again; the choice stays.
  event([this] { ex().show(); });
  EXPECT_TRUE(ex().File1.Enabled());
  EXPECT_EQ(ex().ExportName, "SHOW.TPP");
}

TEST_F(ExportImportTest, ImportFromADriveRootIntoTheTemplateFolder) {
  makeDrive('A');
  testsupport::writeHostFile("A:\\SAT.TPD", "\"M1\",\"x\"\r\n\"\",\"\"\r\n");
  testsupport::writeHostFile("A:\\NOTES.TXT", "x");
  fs::ChDrive("A");
  openImport();
  EXPECT_EQ(im().Label4.Caption(), "The Zedra");
  EXPECT_EQ(im().File1.Path(), "C:\\ZDTEMPLT");
  EXPECT_EQ(im().File3.ListCount(), 1);
  im().File3.setFileName("SAT.TPD");
  EXPECT_EQ(im().Text1.Text(), "To accept this entry, Double Click, or Press <Enter>...");
  int enter = 13;
  event([&] { im().File3_KeyPress(enter); });
  EXPECT_EQ(im().ImportName, "SAT.TPD");
  EXPECT_EQ(im().Text1.Text(), "SAT.TPD will be imported to C:\\ZDTEMPLT.  To continue, select <Import Now>.");
  EXPECT_FALSE(im().File3.Enabled());
  EXPECT_FALSE(im().Drive1.Enabled());
  boxes().expectMsgBox(vbOK);
  boxes().expectMsgBox(vbOK);
  importNow();
  EXPECT_EQ(titles(), (QStringList{"Ready to Import A:\\SAT.TPD", "SAT.TPD Copied"}));
  EXPECT_EQ(boxes().transcript()[0].text, "A copy of SAT.TPD will be imported to C:\\ZDTEMPLT");
  EXPECT_EQ(lastBox().text, "The file has been imported to C:\\ZDTEMPLT.");
  EXPECT_EQ(templateBytes("SAT.TPD"), bytesOf("A:\\SAT.TPD"));
  EXPECT_FALSE(im().isLoaded());
}

TEST_F(ExportImportTest, ImportErrorsAskAgainOrClose) {
  struct Case {
    const char* what;
    QString file;
    int fault;           // injected on the destination; 0 none
    bool fromTemplates;  // the source folder is C:\ZDTEMPLT itself
    QList<int> answers;
    QStringList titles;
  };
  const Case cases[] = {
      {"onto itself: asked again, Cancel", "MON.TPD", 0, true, {vbOK, vbOK, vbOK, vbCancel},
       {"Ready to Import C:\\ZDTEMPLT\\MON.TPD", "Overwrite Existing File?", "Permission Denied",
        "Ready to Import C:\\ZDTEMPLT\\MON.TPD"}},
      {"drive not ready: asked again, Cancel", "MON.TPD", 71, false, {vbOK, vbOK, vbCancel},
       {"Ready to Import D:\\MON.TPD", "Drive d: not available", "Ready to Import D:\\MON.TPD"}},
      {"path/file access", "MON.TPD", 75, false, {vbOK, vbOK},
       {"Ready to Import D:\\MON.TPD", "Path/File Access Error"}},
      {"another number", "MON.TPD", 61, false, {vbOK, vbOK}, {"Ready to Import D:\\MON.TPD", "Unexpected ERROR = 61"}},
      {"a ? in the name matches no other file", "MO?.TPD", 0, false, {vbOK, vbOK},
       {"Ready to Import D:\\MO?.TPD", "Unexpected ERROR = 52"}},
  };
  makeDrive('D');
  put("MON.TPD", kOld);
  const QByteArray installed = templateBytes("MON.TPD");
  testsupport::writeHostFile("D:\\MON.TPD", "\"M1\",\"new\"\r\n\"\",\"\"\r\n");
  hostFile("D:\\", "MO?.TPD", "\"M2\",\"odd\"\r\n\"\",\"\"\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes().clear();
    fs::ChDrive(c.fromTemplates ? "C" : "D");
    fs::ChDir(c.fromTemplates ? "C:\\ZDTEMPLT" : "D:\\");
    if (c.fault) fs::injectFault("C:\\ZDTEMPLT\\" + c.file, c.fault);
    openImport();
    dblClick(im().File3, c.file);
    for (int a : c.answers) boxes().expectMsgBox(a);
    importNow();
    EXPECT_EQ(titles(), c.titles);
    EXPECT_FALSE(im().isLoaded());
    fs::clearFaults();
    EXPECT_EQ(templateBytes("MON.TPD"), installed);
  }
  EXPECT_EQ(boxes().transcript().size(), 2u);
  EXPECT_EQ(boxes().transcript()[1].text,
            "The file may not have been imported.  Please check\nand try to import again if necessary.");
}

}  // namespace
}  // namespace templatestest
