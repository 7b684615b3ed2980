// About, the manual, the error log, the automatic-restart switch and the station text.
#include <QFileInfo>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <QDir>
#include <QTemporaryDir>

#include "MDIMainMenu/shell/Autostart.h"
#include "MDIMainMenu/shell/AutostartEntry.h"
#include "MDIMainMenu/shell/CustomInformation.h"
#include "MDIMainMenu/shell/ErrorLog.h"
#include "MDIMainMenu/shell/ZDHelp.h"
#include "MDIMainMenu/shell/frmAbout.h"
#include "ShellFixture.h"
#include "platform/settings/Registry.h"

namespace shelltest {
namespace {

using platform::settings::Hive;

TEST_F(ShellTest, AutostartShowsAndWritesTheSwitch) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* shows;   // "enabled", "disabled", "neither"
  };
  // An entry there already: the switch alone is under test here.
  ASSERT_TRUE(QDir().mkpath(autostart::folder()));
  {
    QFile entry(autostart::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  }
  const Case cases[] = {
      {nullptr, "neither"}, {"\"1\"\r\n", "enabled"}, {"\"0\"\r\n", "disabled"},
      {"1\r\n", "enabled"}, {"\"yes\"\r\n", "neither"}, {"", "neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "missing");
    restartProgram();
    clearSettings();
    if (c.before) put(paths::ResetOnDta(), c.before);
    startSetUp();
    choose("AutoRestart");
    auto& w = forms::get<Autostart>();
    const std::string shows = w.Option1.Value() ? "enabled" : w.Option2.Value() ? "disabled" : "neither";
    EXPECT_EQ(shows, c.shows);
    // Done writes the choice shown; with nothing chosen it writes nothing.
    w.Command1_Click();
    EXPECT_FALSE(w.isLoaded());
    const QByteArray after = shows == "enabled"    ? QByteArray("\"1\"\r\n")
                             : shows == "disabled" ? QByteArray("\"0\"\r\n")
                                                   : QByteArray(c.before ? c.before : "");
    EXPECT_EQ(file(paths::ResetOnDta()), after);
  }

  choose("AutoRestart");
  auto& w = forms::get<Autostart>();
  w.Option1.setValue(true);
  w.Command1_Click();
  EXPECT_EQ(file(paths::ResetOnDta()), "\"1\"\r\n");
  choose("AutoRestart");
  EXPECT_TRUE(w.Option1.Value());
  w.Option2.setValue(true);
  w.Command1_Click();
  EXPECT_EQ(file(paths::ResetOnDta()), "\"0\"\r\n");
  // One paragraph: the box wraps it to its width.
  QString text = w.Text1.Text();
  text.replace("\r\n", "\n");
  EXPECT_TRUE(text.startsWith("When 'enabled' is selected, Pick-List and Random modes will start automatically if "
                              "the program terminates abnormally (such as in a power failure).  zdmain should be in "
                              "the desktop's autostart folder if automatic restart is to occur after power failure.  "
                              "Otherwise, automatic start will occur the next time the program is started.\n\n"))
      << text.toStdString();
}

namespace {
void makeZdmainAt(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Puts a folder first on PATH for the life of the object.
struct PathFirst {
  explicit PathFirst(const QString& folder) : saved(qgetenv("PATH")) {
    qputenv("PATH", folder.toUtf8() + ":" + saved);
  }
  ~PathFirst() { qputenv("PATH", saved); }
  QByteArray saved;
};

// Sets an environment variable for the life of the object.
struct EnvironmentSet {
  EnvironmentSet(const char* name, const QByteArray& value)
      : name(name), saved(qgetenv(name)), had(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~EnvironmentSet() {
    if (had) qputenv(name, saved);
    else qunsetenv(name);
  }
  const char* name;
  QByteArray saved;
  bool had;
};
}  // namespace

// "Enabled" makes the program start at login: the entry names the zdmain found on PATH
// (the test program is not zdmain and has none beside it), quoted where its path needs it.
TEST_F(ShellTest, AutostartEnabledWritesTheDesktopEntryOnce) {
  QTemporaryDir bin(QDir::tempPath() + "/zedra bin $x-XXXXXX");
  ASSERT_TRUE(bin.isValid());
  const QString program = bin.path() + "/zdmain";
  makeZdmainAt(program);
  const PathFirst onPath(bin.path());

  startSetUp();
  choose("AutoRestart");
  auto& w = forms::get<Autostart>();
  const QString shown = QString(w.Text1.Text()).replace("\r\n", "\n");
  EXPECT_TRUE(shown.contains("\n\nAutostart folder: " + autostart::folderForPeople() + "\n")) << shown.toStdString();
  EXPECT_TRUE(w.Text1.Text().contains("zdmain has no autostart entry yet"));
  EXPECT_FALSE(autostart::entryExists());

  // Disabled writes the switch and no entry.
  w.Option2.setValue(true);
  w.Command1_Click();
  EXPECT_FALSE(autostart::entryExists());

  choose("AutoRestart");
  w.Option1.setValue(true);
  dialogs().expectMsgBox(platform::vbOK);
  w.Command1_Click();
  EXPECT_EQ(file(paths::ResetOnDta()), "\"1\"\r\n");
  ASSERT_TRUE(autostart::entryExists());
  EXPECT_TRUE(autostart::entryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
  QFile entry(autostart::entryPath());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  entry.close();
  // Blank and "$" are reserved: quoted, "$" escaped, the escape's backslash doubled.
  QString expected = program;
  expected.replace("$", "\\\\$");
  EXPECT_TRUE(text.contains("\nExec=\"" + expected + "\"\n")) << text.toStdString();
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
  ASSERT_EQ(dialogs().transcript().size(), 1u);
  EXPECT_EQ(dialogs().transcript()[0].text, "zdmain will now start when you log in.\nIts autostart entry is " +
                                                autostart::entryPath());

  // The window says so when it opens again; a second "Enabled" leaves the operator's entry.
  choose("AutoRestart");
  EXPECT_TRUE(w.Text1.Text().contains("zdmain starts at login: its entry is " + autostart::entryPath()));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Append));
  entry.write("X-Edited=true\n");
  entry.close();
  w.Command1_Click();
  EXPECT_EQ(dialogs().transcript().size(), 1u);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(entry.readAll().endsWith("X-Edited=true\n"));
}

// An entry left by a trial from a clone since deleted, or by another zdmain, starts the wrong
// program or none: the window says so and "Enabled" points it at this zdmain, keeping the
// rest of the entry. An entry for another program is the operator's and stays.
TEST_F(ShellTest, AutostartEntryForAnotherZdmainIsNamedAndRewritten) {
  QTemporaryDir bin(QDir::tempPath() + "/zedra bin $x-XXXXXX");
  QTemporaryDir other(QDir::tempPath() + "/zedra-other-XXXXXX");
  ASSERT_TRUE(bin.isValid() && other.isValid());
  const QString self = bin.path() + "/zdmain";
  makeZdmainAt(self);
  makeZdmainAt(other.path() + "/zdmain");
  const PathFirst onPath(bin.path());
  ASSERT_EQ(autostart::zdmainProgram(), self);

  const QString gone = other.path() + "/deleted clone/build/zdmain";
  const QString script = other.path() + "/start-radio.sh";
  struct Case {
    QString exec;
    QString says;     // what the window's state line starts with
    bool rewritten;   // "Enabled" and "Done" point the entry at this zdmain
    QString started;  // the program the entry started, as the box names it
  };
  const Case cases[] = {
      {"\"" + gone + "\"", "zdmain does not start at login: its entry " + autostart::entryPath() + " starts " + gone +
                               ", which does not exist. 'Enabled' and 'Done' make it start this zdmain (" + self + ").",
       true, gone},
      {other.path() + "/zdmain --quiet",
       "The autostart entry " + autostart::entryPath() + " starts another zdmain, " + other.path() +
           "/zdmain, not this one (" + self + "). 'Enabled' and 'Done' make it start this one.",
       true, other.path() + "/zdmain"},
      {autostart::execLine(self), "zdmain starts at login: its entry is " + autostart::entryPath(), false, {}},
      {"zdmain", "zdmain starts at login: its entry is " + autostart::entryPath(), false, {}},
      {"/bin/sh -c \"sleep 9; " + self + "\"",
       "The autostart entry " + autostart::entryPath() + " starts another program, /bin/sh; it is left as it is.",
       false, {}},
      {script, "The autostart entry " + autostart::entryPath() + " starts " + script +
                   ", which does not exist; it is left as it is.",
       false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec.toStdString());
    restartProgram();
    startSetUp();
    ASSERT_TRUE(QDir().mkpath(autostart::folder()));
    const QByteArray before = "[Desktop Entry]\nType=Application\nName=Radio\nExec=" + c.exec.toUtf8() +
                              "\nX-GNOME-Autostart-Delay=5\n\n[Desktop Action Quiet]\nExec=" + other.path().toUtf8() +
                              "/zdmain\n";
    {
      QFile entry(autostart::entryPath());
      ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
      entry.write(before);
    }
    choose("AutoRestart");
    auto& w = forms::get<Autostart>();
    const QString shown = QString(w.Text1.Text()).replace("\r\n", "\n");
    EXPECT_TRUE(shown.contains("\n" + c.says + "\n")) << shown.toStdString();
    // All of it in view, without a scroll bar.
    QCoreApplication::processEvents();
    auto* box = qobject_cast<QPlainTextEdit*>(w.Text1.widget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);

    w.Option1.setValue(true);
    if (c.rewritten) dialogs().expectMsgBox(platform::vbOK);
    w.Command1_Click();
    QFile entry(autostart::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray after = entry.readAll();
    entry.close();
    if (!c.rewritten) {
      EXPECT_EQ(after, before);
      EXPECT_TRUE(dialogs().transcript().empty());
      continue;
    }
    // Only the main Exec line changes.
    QByteArray expected = before;
    expected.replace("Exec=" + c.exec.toUtf8() + "\n", "Exec=" + autostart::execLine(self).toUtf8() + "\n");
    EXPECT_EQ(after, expected);
    ASSERT_EQ(dialogs().transcript().size(), 1u);
    EXPECT_EQ(dialogs().transcript()[0].text, "zdmain will now start when you log in.\nIts autostart entry is " +
                                                  autostart::entryPath() + "\nIt started " + c.started +
                                                  "; it now starts " + self + ".");
    choose("AutoRestart");
    EXPECT_TRUE(w.Text1.Text().contains("zdmain starts at login: its entry is " + autostart::entryPath()));
    w.Command1_Click();
  }
}

// Every entry of the folder that starts a zdmain counts, under any file name, and only what
// the desktop really starts "starts at login": a hidden or disabled entry, or one whose
// TryExec names a program that is gone, does not. "Enabled" leaves exactly one entry that
// starts a zdmain, started at login and starting this one; other programs' entries stay.
TEST_F(ShellTest, AutostartTellsWhatTheDesktopStartsAndEnabledLeavesOneEntry) {
  QTemporaryDir bin(QDir::tempPath() + "/zedra-bin-XXXXXX");
  QTemporaryDir system(QDir::tempPath() + "/zedra-xdg-XXXXXX");
  ASSERT_TRUE(bin.isValid() && system.isValid());
  const QString self = bin.path() + "/zdmain";
  makeZdmainAt(self);
  const QString older = bin.path() + "/older/zdmain";
  makeZdmainAt(older);
  const QString gone = bin.path() + "/deleted/zdmain";
  const PathFirst onPath(bin.path());
  const EnvironmentSet systemWide("XDG_CONFIG_DIRS", system.path().toUtf8());
  const EnvironmentSet session("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  ASSERT_TRUE(QDir().mkpath(system.path() + "/autostart"));
  {
    QFile shadowed(system.path() + "/autostart/site-radio.desktop");
    ASSERT_TRUE(shadowed.open(QIODevice::WriteOnly));
    shadowed.write("[Desktop Entry]\nType=Application\nExec=" + older.toUtf8() + "\n");
  }

  const QString ours = QFileInfo(autostart::entryPath()).fileName();
  const QByteArray head = "[Desktop Entry]\nType=Application\nName=Radio\n";
  const QByteArray tail = "X-GNOME-Autostart-Delay=5\n";
  const QByteArray mixer = head + "Exec=/bin/sh -c pavucontrol\n";
  struct Case {
    const char* name;
    std::vector<std::pair<QString, QByteArray>> files;  // file name, contents
    QString says;                                         // a line of the window
    QString keeps;                                        // the file that starts zdmain afterwards
    QString box;                                          // what the box adds after "Its autostart entry is ..."
    QStringList gone;                                     // files removed
    QStringList hidden;                                   // files now hidden
    QByteArray keptAs = {};  // the entry kept, when "Enabled" changes it
    const char* desktop = "ubuntu:GNOME";  // the session's XDG_CURRENT_DESKTOP
  };
  const QString dir = autostart::folder() + "/";
  // Our entry starts this zdmain, but the desktop passes over it for `reason`; "Enabled"
  // changes only the lines `before` to `after`.
  const auto passedOver = [&](const char* name, const QByteArray& before, const QByteArray& after,
                              const QString& reason) {
    return Case{name,
                {{ours, head + before + tail}},
                "zdmain does not start at login: the desktop passes over its entry " + dir + ours + " (" + reason +
                    "). 'Enabled' and 'Done' make it start.",
                ours,
                "\nThe desktop passed over it (" + reason + "); now it starts it.",
                {},
                {},
                head + after + tail};
  };
  const QByteArray exec = "Exec=" + self.toUtf8() + "\n";
  const std::vector<Case> cases = {
      passedOver("hidden", exec + "Hidden=true\n", exec + "Hidden=false\n", "Hidden=true"),
      passedOver("disabled in GNOME", exec + "X-GNOME-Autostart-enabled=false\n",
                 exec + "X-GNOME-Autostart-enabled=true\n", "X-GNOME-Autostart-enabled=false"),
      passedOver("TryExec names a deleted program", "TryExec=" + gone.toUtf8() + "\n" + exec,
                 "TryExec=" + self.toUtf8() + "\n" + exec, "its TryExec program " + gone + " does not exist"),
      {"Exec and TryExec of a deleted zdmain",
       {{ours, head + "TryExec=" + gone.toUtf8() + "\nExec=" + gone.toUtf8() + "\n" + tail}},
       "zdmain does not start at login: its entry " + dir + ours + " starts " + gone +
           ", which does not exist. 'Enabled' and 'Done' make it start this zdmain (" + self + ").",
       ours,
       "\nIt started " + gone + "; it now starts " + self + ".\nThe desktop passed over it (its TryExec program " +
           gone + " does not exist); now it starts it.",
       {}, {}, head + "TryExec=" + self.toUtf8() + "\nExec=" + self.toUtf8() + "\n" + tail},
      // OnlyShowIn and NotShowIn: the first of the session's names that either holds decides.
      passedOver("OnlyShowIn another desktop", exec + "OnlyShowIn=KDE;\n", exec,
                 "OnlyShowIn=KDE; and this desktop is ubuntu:GNOME"),
      passedOver("NotShowIn this desktop", exec + "NotShowIn=KDE;GNOME;\n", exec + "NotShowIn=KDE;\n",
                 "NotShowIn=KDE;GNOME; and this desktop is ubuntu:GNOME"),
      passedOver("NotShowIn its first name, OnlyShowIn its second", exec + "NotShowIn=ubuntu;\nOnlyShowIn=GNOME;\n",
                 exec + "OnlyShowIn=GNOME;\n", "NotShowIn=ubuntu; and this desktop is ubuntu:GNOME"),
      [&] {
        Case c = passedOver("OnlyShowIn with no desktop named", exec + "OnlyShowIn=GNOME;\n", exec,
                            "OnlyShowIn=GNOME; and XDG_CURRENT_DESKTOP names no desktop");
        c.desktop = "";
        return c;
      }(),
      {"OnlyShowIn and NotShowIn that let this desktop start it",
       {{ours, head + exec + "OnlyShowIn=X-Cinnamon;GNOME;\nNotShowIn=KDE;\n" + tail}},
       "zdmain starts at login: its entry is " + dir + ours, ours, {}, {}, {}},
      {"one for another desktop and one this desktop starts",
       {{ours, head + exec + "OnlyShowIn=KDE;\n" + tail}, {"radio.desktop", head + "Exec=zdmain\n" + tail}},
       "zdmain does not start at login: the desktop passes over its entry " + dir + ours +
           " (OnlyShowIn=KDE; and this desktop is ubuntu:GNOME).",
       "radio.desktop", "\nRemoved " + dir + ours + ", which also started zdmain.", {ours}, {}},
      {"this zdmain under another name", {{"radio.desktop", head + "Exec=zdmain\n" + tail}, {"mixer.desktop", mixer}},
       "zdmain starts at login: its entry is " + dir + "radio.desktop", "radio.desktop", {}, {}, {}},
      {"two entries",
       {{ours, head + exec + tail}, {"old-zdmain.desktop", head + "Exec=" + older.toUtf8() + "\n"},
        {"mixer.desktop", mixer}},
       "2 autostart entries start zdmain; 'Enabled' and 'Done' keep " + dir + ours + " and remove the others.", ours,
       "\nRemoved " + dir + "old-zdmain.desktop, which also started zdmain.", {"old-zdmain.desktop"}, {}},
      {"a hidden one and one the desktop starts",
       {{"a.desktop", head + "Hidden=true\nExec=" + self.toUtf8() + "\n"},
        {"b.desktop", head + "Exec=" + self.toUtf8() + "\n" + tail}},
       "zdmain starts at login: its entry is " + dir + "b.desktop", "b.desktop",
       "\nRemoved " + dir + "a.desktop, which also started zdmain.", {"a.desktop"}, {}},
      {"a second one that hides a system-wide entry",
       {{ours, head + exec + tail}, {"site-radio.desktop", head + "Exec=" + older.toUtf8() + "\n"}},
       "The autostart entry " + dir + "site-radio.desktop starts another zdmain, " + older + ", not this one (" + self +
           ").",
       ours,
       "\nHid " + dir + "site-radio.desktop, which also started zdmain (removing it would bring back the "
       "system-wide entry of that name).",
       {}, {"site-radio.desktop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EnvironmentSet desktop("XDG_CURRENT_DESKTOP", c.desktop);
    restartProgram();
    QDir(autostart::folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(autostart::folder()));
    for (const auto& [name, text] : c.files) {
      QFile f(dir + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
    startSetUp();
    choose("AutoRestart");
    auto& w = forms::get<Autostart>();
    const QString shown = QString(w.Text1.Text()).replace("\r\n", "\n");
    EXPECT_TRUE(shown.contains("\n" + c.says + "\n")) << shown.toStdString();
    // The entry kept starts this zdmain already unless "Enabled" has to point it or let it start.
    const bool startsAlready = !c.box.contains("It started") && !c.box.contains("passed over");
    EXPECT_EQ(shown.contains("zdmain starts at login"), startsAlready) << shown.toStdString();

    w.Option1.setValue(true);
    const bool changes = !c.box.isEmpty();
    if (changes) dialogs().expectMsgBox(platform::vbOK);
    w.Command1_Click();
    if (changes) {
      ASSERT_EQ(dialogs().transcript().size(), 1u);
      EXPECT_EQ(dialogs().transcript()[0].text,
                "zdmain will now start when you log in.\nIts autostart entry is " + dir + c.keeps + c.box);
    } else {
      EXPECT_TRUE(dialogs().transcript().empty());
    }
    // Exactly one entry starts a zdmain, the desktop starts it, and it is this zdmain.
    const QList<autostart::Entry> after = autostart::inspect();
    qsizetype zdmains = 0;
    for (const autostart::Entry& e : after) zdmains += e.startsZdmain();
    EXPECT_EQ(zdmains, 1);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after[0].path, dir + c.keeps);
    EXPECT_TRUE(after[0].startsThisAtLogin()) << after[0].skipped.toStdString();
    for (const auto& [name, text] : c.files) {
      QFile f(dir + name);
      if (c.gone.contains(name)) {
        EXPECT_FALSE(f.exists()) << name.toStdString();
        continue;
      }
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
      const QByteArray now = f.readAll();
      if (c.hidden.contains(name)) EXPECT_TRUE(now.startsWith("[Desktop Entry]\nHidden=true\n")) << now.toStdString();
      else EXPECT_EQ(now, name == c.keeps && !c.keptAs.isEmpty() ? c.keptAs : text) << name.toStdString();
    }
    EXPECT_EQ(QDir(autostart::folder()).entryList(QDir::Files).size(), qsizetype(c.files.size() - c.gone.size()));
    // The window says so when it opens again; a second "Enabled" changes nothing.
    choose("AutoRestart");
    EXPECT_TRUE(w.Text1.Text().contains("zdmain starts at login: its entry is " + dir + c.keeps));
    w.Command1_Click();
    EXPECT_EQ(dialogs().transcript().size(), changes ? 1u : 0u);
  }
}

TEST(AutostartExec, PlainPathsStayBareOthersAreQuoted) {
  EXPECT_EQ(autostart::execLine("/usr/local/bin/zdmain"), "/usr/local/bin/zdmain");
  EXPECT_EQ(autostart::execLine("/opt/my radio/zdmain"), "\"/opt/my radio/zdmain\"");
  EXPECT_EQ(autostart::execLine("/opt/a\"b/zdmain"), "\"/opt/a\\\\\"b/zdmain\"");
  EXPECT_EQ(autostart::execLine("/opt/100%/zdmain"), "\"/opt/100%%/zdmain\"");
  // What an Exec value starts: the inverse, and the first word of a line written by hand.
  for (const char* program : {"/usr/local/bin/zdmain", "/opt/my radio/zdmain", "/opt/a\"b/zdmain", "/opt/100%/zdmain",
                              "/opt/$HOME/`x`/zdmain", "/opt/back\\slash/zdmain"})
    EXPECT_EQ(autostart::programOfExec(autostart::execLine(program)), program) << program;
  EXPECT_EQ(autostart::programOfExec("zdmain --quiet %U"), "zdmain");
  EXPECT_EQ(autostart::programOfExec("  \"/opt/my radio/zdmain\" %f"), "/opt/my radio/zdmain");
  EXPECT_EQ(autostart::programOfExec("\"/opt/my\\sradio/zdmain\""), "/opt/my radio/zdmain");
  EXPECT_EQ(autostart::programOfExec(""), "");
}

TEST_F(ShellTest, CustomInformationEditsTheStationTextAndTheCaption) {
  put(paths::CustomDta(), "\"WZDR\"\r\n");
  startSetUp();
  choose("CustomInfo");
  auto& w = forms::get<CustomInformation>();
  EXPECT_EQ(w.Text1.Text(), "WZDR");
  EXPECT_EQ(w.Text1.MaxLength(), 40);

  w.Text1.setText("WZDR 1490 AM - The Valley's Voice");
  w.Command1_Click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(file(paths::CustomDta()), "\"WZDR 1490 AM - The Valley's Voice\"\r\n");
  EXPECT_EQ(menu().Caption(), "Zedra 4   WZDR 1490 AM - The Valley's Voice");

  // Cancelled edits do not survive the next opening.
  choose("CustomInfo");
  w.Text1.setText("something else");
  w.Command2_Click();
  EXPECT_EQ(file(paths::CustomDta()), "\"WZDR 1490 AM - The Valley's Voice\"\r\n");
  EXPECT_EQ(menu().Caption(), "Zedra 4   WZDR 1490 AM - The Valley's Voice");
  choose("CustomInfo");
  EXPECT_EQ(w.Text1.Text(), "WZDR 1490 AM - The Valley's Voice");

  // Reopened after a button had the focus, the window has it in its text box again.
  QWidget* window = w.Text1.widget()->window();
  w.Command2.SetFocus();
  ASSERT_EQ(window->focusWidget(), w.Command2.widget());
  w.Command2_Click();
  choose("CustomInfo");
  EXPECT_EQ(window->focusWidget(), w.Text1.widget());

  // A double quote would cut the caption at the next start: refused when typed,
  // and one that was pasted is written as an apostrophe, caption and file alike.
  int key = '"';
  w.Text1_KeyPress(key);
  EXPECT_EQ(key, 0);
  w.Text1.setText("The \"Big\" One");
  w.Command1_Click();
  EXPECT_EQ(file(paths::CustomDta()), "\"The 'Big' One\"\r\n");
  EXPECT_EQ(menu().Caption(), "Zedra 4   The 'Big' One");
  restartProgram();
  startSetUp();
  EXPECT_EQ(menu().Caption(), "Zedra 4   The 'Big' One");

  choose("CustomInfo");
  forms::get<CustomInformation>().Text1.setText("");
  forms::get<CustomInformation>().Command1_Click();
  EXPECT_EQ(file(paths::CustomDta()), "\"\"\r\n");
  EXPECT_EQ(menu().Caption(), "Zedra 4   ");
}

TEST_F(ShellTest, StationTextThatCannotBeSavedKeepsTheWindowAndTheCaption) {
  put(paths::CustomDta(), "\"WZDR\"\r\n");
  startSetUp();
  choose("CustomInfo");
  auto& w = forms::get<CustomInformation>();
  w.Text1.setText("WZDR 1490 AM");
  platform::fs::injectFault(paths::CustomDta(), 61);
  dialogs().expectMsgBox(platform::vbOK);
  w.Command1_Click();
  platform::fs::clearFaults();
  EXPECT_TRUE(dialogs().transcript().back().text.startsWith("The station text could not be saved (error 61"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Text1.Text(), "WZDR 1490 AM");
  EXPECT_EQ(menu().Caption(), "Zedra 4   WZDR");
  EXPECT_EQ(file(paths::CustomDta()), "\"WZDR\"\r\n");
}

TEST_F(ShellTest, ErrorLogIsViewedInTheTextViewerAndClearedAfterTheQuestion) {
  put(paths::ZdErrorLog(), "\"R 01-05-26 10:00:00 a M12.wav = Empty!!!\"\r\n");
  startSetUp();
  choose("ViewErrorLog");
  auto& w = forms::get<ErrorLog>();
  w.Command1_Click();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program.toUpper(), launch::programs::TextViewer().toUpper());
  EXPECT_EQ(launcher.starts[0].args, QStringList{"C:\\ZEDRA\\ZDERROR.LOG"});
  EXPECT_EQ(launcher.starts[0].windowStyle, launch::vbNormalFocus);

  dialogs().expectMsgBox(platform::vbCancel);
  w.Command2_Click();
  EXPECT_TRUE(exists(paths::ZdErrorLog()));
  const auto& q = dialogs().transcript().back();
  EXPECT_EQ(q.text, "Do you really want to clear the entire error log?");
  EXPECT_EQ(q.title, "Clear Error Log");
  EXPECT_EQ(q.style, platform::vbOKCancel + platform::vbQuestion);

  dialogs().expectMsgBox(platform::vbOK);
  w.Command2_Click();
  EXPECT_FALSE(exists(paths::ZdErrorLog()));
  dialogs().expectMsgBox(platform::vbOK);
  w.Command2_Click();  // nothing left: nothing reported
  EXPECT_EQ(dialogs().transcript().size(), 3u);

  w.Command3_Click();
  EXPECT_FALSE(w.isLoaded());
}

TEST_F(ShellTest, ErrorLogSaysSoWhenThereIsNoLogToViewOrItCannotBeCleared) {
  startSetUp();
  choose("ViewErrorLog");
  auto& w = forms::get<ErrorLog>();
  dialogs().expectMsgBox(platform::vbOK);
  w.Command1_Click();  // no log yet: the viewer would open on nothing and say nothing
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_EQ(dialogs().transcript().back().text,
            "The error log C:\\ZEDRA\\ZDERROR.LOG is empty: nothing has been logged since it was last cleared.");

  put(paths::ZdErrorLog(), "\"R 01-05-26 10:00:00 a M12.wav = Empty!!!\"\r\n");
  platform::fs::injectFault(paths::ZdErrorLog(), 70);
  dialogs().expectMsgBox(platform::vbOK);
  dialogs().expectMsgBox(platform::vbOK);
  w.Command2_Click();
  platform::fs::clearFaults();
  EXPECT_TRUE(exists(paths::ZdErrorLog()));
  ASSERT_EQ(dialogs().transcript().size(), 3u);
  EXPECT_TRUE(dialogs().transcript().back().text.startsWith("The error log C:\\ZEDRA\\ZDERROR.LOG could not be cleared (error 70"))
      << dialogs().transcript().back().text.toStdString();
  EXPECT_EQ(dialogs().transcript().back().style, platform::vbOKOnly + platform::vbExclamation);
}

TEST_F(ShellTest, AboutShowsTheVersionAndFindsSystemInformationInTheRegistry) {
  const QString kPathKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
  const QString kLocKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
  struct Case {
    const char* name;
    QString path;      // MSINFO PATH value; empty: none
    QString location;  // Shared Tools Location MSINFO value; empty: none
    bool programInLocation;
    bool startFails;
    QString starts;  // empty: the unavailable message
  };
  const std::vector<Case> cases = {
      {"PATH value", "/usr/bin/hardinfo", "", false, false, "/usr/bin/hardinfo"},
      {"PATH value, start fails", "/usr/bin/hardinfo", "", false, true, ""},
      {"location with program", "", "C:\\TOOLS", true, false, "C:\\TOOLS\\MSINFO32.EXE"},
      {"location without program", "", "C:\\TOOLS", false, false, ""},
      {"nothing", "", "", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartProgram();
    platform::settings::removeValue(Hive::LocalMachine, kPathKey, "PATH");
    platform::settings::removeValue(Hive::LocalMachine, kLocKey, "MSINFO");
    if (!c.path.isEmpty()) platform::settings::setValue(Hive::LocalMachine, kPathKey, "PATH", c.path);
    if (!c.location.isEmpty()) platform::settings::setValue(Hive::LocalMachine, kLocKey, "MSINFO", c.location);
    try {
      platform::fs::Kill("C:\\TOOLS\\MSINFO32.EXE");
    } catch (const platform::fs::FileError&) {
    }
    if (c.programInLocation) put("C:\\TOOLS\\MSINFO32.EXE", "x");
    if (c.startFails) launcher.fail(c.path);
    startSetUp();
    choose("About");
    auto& about = forms::get<frmAbout>();
    EXPECT_EQ(about.lblVersion.Caption(), "Version 4.0.23");
    EXPECT_EQ(about.lblTitle.Caption(), "The Zedra V4X");
    if (c.starts.isEmpty()) dialogs().expectMsgBox(platform::vbOK);
    about.cmdSysInfo_Click();
    if (c.starts.isEmpty()) {
      EXPECT_EQ(dialogs().transcript().back().text, "System Information Is Unavailable At This Time");
      EXPECT_EQ(dialogs().transcript().back().style, platform::vbOKOnly);
    }
    if (!c.startFails) {
      ASSERT_EQ(launcher.starts.empty(), c.starts.isEmpty());
      if (!c.starts.isEmpty()) {
        EXPECT_EQ(launcher.starts[0].program, c.starts);
      }
    }
    about.cmdOK_Click();
    EXPECT_FALSE(about.isLoaded());
  }
}

TEST_F(ShellTest, GetKeyValueGivesStringsAndNumbersAsText) {
  QString v = "unchanged";
  EXPECT_FALSE(frmAbout::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Nothing", "X", v));
  EXPECT_EQ(v, "");
  platform::settings::setValue(Hive::LocalMachine, "SOFTWARE\\Zedra", "Path", QString("C:\\ZEDRA") + QChar(0));
  EXPECT_TRUE(frmAbout::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Zedra", "Path", v));
  EXPECT_EQ(v, "C:\\ZEDRA");
  platform::settings::setValue(Hive::LocalMachine, "SOFTWARE\\Zedra", "Count", 42);
  EXPECT_TRUE(frmAbout::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Zedra", "Count", v));
  EXPECT_EQ(v, "42");
}

TEST_F(ShellTest, AboutContactBox) {
  startSetUp();
  choose("About");
  dialogs().expectMsgBox(platform::vbOK);
  forms::get<frmAbout>().cmdcontact_Click();
  const auto& box = dialogs().transcript().back();
  EXPECT_EQ(box.title, "Contact us:");
  EXPECT_EQ(box.style, platform::vbOKOnly + platform::vbInformation);
  EXPECT_EQ(box.text.split('\n').size(), 3);
  EXPECT_TRUE(box.text.endsWith("\nPlease see Help/Users Manual for technical support policies."));
}

TEST_F(ShellTest, ManualChaptersOpenMaximizedInTheTextViewer) {
  startSetUp();
  choose("UserManua");
  auto& help = forms::get<ZDHelp>();
  const std::vector<std::pair<ui::CommandButton*, QString>> buttons = {
      {&help.Command1, " &Contents"},
      {&help.Command2, "Section I:  &Getting Started"},
      {&help.Command3, "Section II: Software &Installation"},
      {&help.Command4, "Section III: &Recording"},
      {&help.Command5, "Section IV: &Playback"},
      {&help.Command6, "Section V: &Satellite Playback"},
      {&help.Command9, "Section VI: &Verification Log"},
      {&help.Command10, "Section VII: &Utilities"},
      {&help.Command11, "Section VIII: &Troubleshooting"},
      {&help.Command7, "&DOS Manual"},
  };
  const QStringList files = ZDHelp::chapterFiles();
  ASSERT_EQ(files.size(), static_cast<int>(buttons.size()));
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(buttons[i].second.toStdString());
    EXPECT_EQ(buttons[i].first->Caption(), buttons[i].second);
    launcher.starts.clear();
    buttons[i].first->click();
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].program, launch::programs::TextViewer());
    EXPECT_EQ(launcher.starts[0].windowStyle, launch::vbMaximizedFocus);
    ASSERT_EQ(launcher.starts[0].args.size(), 1);
    const QFileInfo chapter(launcher.starts[0].args[0]);
    EXPECT_EQ(chapter.fileName(), files[static_cast<int>(i)]);
    EXPECT_GT(chapter.size(), 1000) << "a real chapter";
  }
  help.Command8_Click();
  EXPECT_TRUE(help.isLoaded());
  EXPECT_FALSE(help.isVisible());
  choose("UserManua");
  EXPECT_TRUE(help.isVisible());
}

}  // namespace
}  // namespace shelltest
