#include "MDIMainMenu/shell/InstallInfo.h"

#include "MDIMainMenu/shell/InstallInfo2.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"

QStringList InstallInfo::Folders() {
  using namespace records::paths;
  return {ZedraDir(), DataDir(), TimeDir(), WaveDirC(), TemplateDir()};
}

void InstallInfo::build() {
  setCaption("Zedra Install");
  setSize(5400, 4200);
  Label1.create(*this, "The following directories will now be created on your hard drive:", 360, 240, 4680, 480);
  Label1.setWordWrap(true);
  const QStringList folders = Folders();
  for (int i = 0; i < folders.size(); ++i) Label2.add(i).create(*this, folders[i], 1200, 840 + i * 300, 3000, 255);
  Label3.create(*this, "*Note:  If this is a re-install, your existing data will not be harmed.", 360, 2460, 4680,
                480);
  Label3.setWordWrap(true);
  Command1.create(*this, "&OK", 1080, 3180, 1440, 420);
  Command2.create(*this, "&Cancel", 2880, 3180, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
}

void InstallInfo::Form_Load() { centre(); }

void InstallInfo::Command1_Click() {
  for (const QString& folder : Folders()) {
    try {
      platform::fs::MkDir(folder);
    } catch (const platform::fs::FileError&) {
      // Already there (a re-install) or not possible: the operator is not told.
    }
  }
  unload();
  // The last step only hides itself, with its question and buttons hidden after "&OK":
  // a second run in the same session starts it afresh rather than as a window without buttons.
  auto& next = forms::get<InstallInfo2>();
  next.unload();
  next.showModal();
}

void InstallInfo::Command2_Click() {
  platform::dialogs().MsgBox("Installation was Ended Before Completion\nRun Installation Again When Ready.",
                             platform::vbOKOnly, QString());
  if (EndProgramOnCancel) platform::endProgram();
  unload();
}
