#include "MDIMainMenu/shell/InstallInfo2.h"

#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

namespace {
template <class F>
void passOver(F step) {
  try {
    step();
  } catch (const platform::fs::FileError&) {
  }
}
}  // namespace

void InstallInfo2::build() {
  setCaption("Audio Storage Configure");
  setSize(6000, 3600);
  Label1.create(*this,
                "Create Additional Audio Storage Directories?      Press OK to add the ZDWAVE directory to all "
                "additional writable devices.  Press Cancel if you do not wish these directories to be created",
                360, 240, 5280, 960);
  Label1.setWordWrap(true);
  Label2.create(*this,
                "*Note:  If this is a re-install, your existing data will not be harmed.  If you choose cancel, "
                "you will not be able to save audio files to drives other than C, unless you manually add the "
                "ZDWAVE directory to selected drives.",
                360, 1320, 5280, 1080);
  Label2.setWordWrap(true);
  Command1.create(*this, "&OK", 1200, 2640, 1440, 420);
  Command2.create(*this, "&Cancel", 3120, 2640, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
}

void InstallInfo2::Form_Load() { centre(); }

void InstallInfo2::Command1_Click() {
  Label1.setVisible(false);
  Command1.setVisible(false);
  Command2.setVisible(false);
  // Each step passes over its own error: a letter without a drive, or a drive that
  // cannot be written, simply gets no folder.
  for (char c = 'D'; c <= 'Z'; ++c) {
    const QString drive(QChar::fromLatin1(c));
    passOver([&] { platform::fs::ChDrive(drive); });
    passOver([&] { platform::fs::ChDir(drive + ":\\"); });
    passOver([&] { platform::fs::MkDir(records::paths::waveDir(drive)); });
    Label2.setCaption(" Attempting to Make " + drive + ":\\ZDWAVE directory ");
    Label2.Refresh();
  }
  // The loop leaves the last drive it reached current; the operator's windows (the fast
  // importer's target among them) should start from the system drive, not a linked music source.
  passOver([] { platform::fs::ChDrive(QStringLiteral("C")); });
  Label2.setCaption("Done...");
  passOver([] { records::writeValues(records::paths::RegOcxDta(), {records::Value::bare("1")}); });
  platform::dialogs().MsgBox(
      "Important:  Before you use any playback features,\nyou must first make at least two (2) recordings\n"
      "each of Spots, Liners, and Music.  Otherwise\nyour Random Playback and Pick-List\n"
      "screens will not run correctly.\n\n"
      "Random Playback also needs at least two (2) Legal I.D.s\n"
      "(ids starting with LL) and two (2) regular Liners\n"
      "(ids starting with L, but not LL or LM).",
      platform::vbOKOnly + platform::vbInformation, "Getting Ready for First Use");
  platform::dialogs().MsgBox(
      "This completes installation.  Before recording for the first time,\n"
      "it is advisable to reboot your system once again.  This will\n"
      "ensure your system has registered the new configuration.",
      platform::vbOKOnly + platform::vbInformation, "Getting Ready for First Use");
  hide();
}

void InstallInfo2::Command2_Click() { hide(); }
