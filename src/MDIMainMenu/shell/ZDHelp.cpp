#include "MDIMainMenu/shell/ZDHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/launch/Launcher.h"

void ZDHelp::build() {
  setCaption("Help");
  setSize(4800, 5700);
  const struct {
    ui::CommandButton& b;
    const char* caption;
  } buttons[] = {
      {Command1, " &Contents"},
      {Command2, "Section I:  &Getting Started"},
      {Command3, "Section II: Software &Installation"},
      {Command4, "Section III: &Recording"},
      {Command5, "Section IV: &Playback"},
      {Command6, "Section V: &Satellite Playback"},
      {Command9, "Section VI: &Verification Log"},
      {Command10, "Section VII: &Utilities"},
      {Command11, "Section VIII: &Troubleshooting"},
      {Command7, "&DOS Manual"},
      {Command8, "E&xit"},
  };
  int top = 240;
  for (const auto& b : buttons) {
    b.b.create(*this, QString::fromUtf8(b.caption), 360, top, 4080, 375);
    top += 450;
  }
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
  Command4.onClick = [this] { Command4_Click(); };
  Command5.onClick = [this] { Command5_Click(); };
  Command6.onClick = [this] { Command6_Click(); };
  Command9.onClick = [this] { Command9_Click(); };
  Command10.onClick = [this] { Command10_Click(); };
  Command11.onClick = [this] { Command11_Click(); };
  Command7.onClick = [this] { Command7_Click(); };
  Command8.onClick = [this] { Command8_Click(); };
}

void ZDHelp::Form_Load() { centre(); }

void ZDHelp::Command8_Click() { hide(); }

QStringList ZDHelp::chapterFiles() {
  return {"00-contents.txt",          "01-getting-started.txt", "02-installation.txt",
          "03-recording.txt",         "04-playback.txt",        "05-satellite-playback.txt",
          "06-verification-log.txt",  "07-utilities.txt",       "08-troubleshooting.txt",
          "dos-manual.txt"};
}

QString ZDHelp::manualFolder() {
  const QString app = QCoreApplication::applicationDirPath();
  // The source tree's copy serves a build that was never installed; its folder comes from the
  // build system, as __FILE__ may be relative under a compiler cache.
  const QString source = QStringLiteral(ZEDRA_SOURCE_DIR "/share/manual");
  for (const QString& dir : {app + "/../share/zedra/manual", app + "/manual", source})
    if (QFileInfo(dir + "/00-contents.txt").isFile()) return QDir::cleanPath(dir);
  return {};
}

void ZDHelp::OpenChapter(const QString& file) {
  const QString folder = manualFolder();
  const QString path = folder.isEmpty() ? QString() : folder + "/" + file;
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    platform::dialogs().MsgBox("The manual chapter " + file + " was not found.  Please re-install Zedra 4.",
                               platform::vbOKOnly + platform::vbExclamation, QString());
    return;
  }
  platform::launch::Shell(platform::launch::programs::TextViewer(), {path}, platform::launch::vbMaximizedFocus);
}
