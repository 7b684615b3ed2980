#include "MDIMainMenu/templates/ImportTemplate.h"

#include "MDIMainMenu/templates/TemplateTools.h"
#include "records/Paths.h"

namespace fs = platform::fs;

ImportTemplate::ImportTemplate() : ui::Form(ui::FormKind::MdiChild) {}

void ImportTemplate::build() {
  setCaption("Zedra Import Template");
  setSize(8400, 6300);
  Label4.create(*this, "", 240, 120, 7815, 375);
  Label4.setAlignment(ui::Label::Center);
  Label4.setFontBold(true);
  Label4.setFontSize(12);
  Label2.create(*this, "Import From:", 240, 600, 2655, 255);
  Label2.setFontBold(true);
  Label5.create(*this, "Source Drive/Path:", 240, 900, 2655, 255);
  Drive1.create(*this, 240, 1200, 2655, 315);
  Dir1.create(*this, 240, 1620, 2655, 2970);
  Label3.create(*this, "Files in Source:", 3120, 900, 2415, 255);
  File3.create(*this, 3120, 1200, 2415, 3390);
  Label7.create(*this, "Import To: C:\\ZDTEMPLT", 5760, 600, 2295, 255);
  Label7.setFontBold(true);
  Label1.create(*this, "Templates in use:", 5760, 900, 2295, 255);
  File1.create(*this, 5760, 1200, 2295, 1650);
  Command1.create(*this, "&Import Now", 5760, 3000, 2295, 435);
  Command2.create(*this, "&Quit", 5760, 3540, 2295, 435);
  Command3.create(*this, "&Refresh", 5760, 4080, 2295, 435);
  Text1.create(*this, 240, 4800, 7815, 855, true);
  Text1.setLocked(true);

  File3.onClick = [this] { File3_Click(); };
  File3.onDblClick = [this] { File3_DblClick(); };
  File3.onKeyPress = [this](int& k) { File3_KeyPress(k); };
  Dir1.onChange = [this] { Dir1_Change(); };
  Drive1.onChange = [this] { Drive1_Change(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void ImportTemplate::pointInstalledList() {
  templatetools::makeTemplateDirCurrent(false);
  try {
    File1.setPath(records::paths::TemplateDir());
  } catch (const fs::FileError&) {
    // No template folder yet: nothing installed.
  }
  File1.setEnabled(true);
}

void ImportTemplate::Form_Load() {
  ImportName.clear();
  Label4.setCaption("The Zedra");
  pointInstalledList();
  File3.setEnabled(true);
  try {
    File3.Refresh();
  } catch (const fs::FileError&) {
    // The source folder went away since the list was made.
  }
  Command1.setEnabled(false);
  Drive1.setEnabled(true);
  Dir1.setEnabled(true);
  Text1.setText("First, select an existing template file that you want to Import FROM");
}

void ImportTemplate::Form_Activate() { pointInstalledList(); }

void ImportTemplate::File3_Click() { Text1.setText("To accept this entry, Double Click, or Press <Enter>..."); }

void ImportTemplate::File3_DblClick() { choose(); }

void ImportTemplate::File3_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) choose();
}

void ImportTemplate::choose() {
  const QString name = File3.FileName();
  if (name.isEmpty()) return;
  ImportName = name;
  File3.setEnabled(false);
  Drive1.setEnabled(false);
  Dir1.setEnabled(false);
  Text1.setText(ImportName + " will be imported to C:\\ZDTEMPLT.  To continue, select <Import Now>.");
  Command1.setEnabled(true);
  Command1.SetFocus();
}

void ImportTemplate::Dir1_Change() {
  try {
    File3.setPath(Dir1.Path());
  } catch (const fs::FileError&) {
    // A folder that went away since it was listed: its files are not shown.
  }
}

void ImportTemplate::Drive1_Change() { templatetools::followDrive(Drive1, Dir1); }

void ImportTemplate::Command1_Click() {
  if (ImportName.isEmpty()) return;
  const QString path = Dir1.Path();
  templatetools::TemplateCopy c;
  c.source = templatetools::joinPath(path, ImportName);
  c.destination = records::paths::TemplateDir() + "\\" + ImportName;
  c.readyText = "A copy of " + ImportName + " will be imported to C:\\ZDTEMPLT";
  c.readyTitle = "Ready to Import " + c.source;
  c.copyingText = "Copying " + ImportName + " from " + path + " to C:\\ZDTEMPLT";
  c.failedText = "Problem encountered copying " + c.source + " to " + c.destination;
  c.doneTitle = ImportName + " Copied";
  c.doneText = "The file has been imported to C:\\ZDTEMPLT.";
  c.onError = [this](int number) {
    switch (number) {
      case fs::DiskNotReady:
        templatetools::driveUnavailableBox(Drive1);
        return true;
      case fs::PermissionDenied:
        platform::dialogs().MsgBox(
            "Cannot copy file to C:\\ZDTEMPLT.  Disk may be protected,\n - or - you are trying to write the same file "
            "over itself.",
            platform::vbOKOnly + platform::vbCritical, "Permission Denied");
        return true;
      case fs::PathFileAccess:
        platform::dialogs().MsgBox("There is a problem copying this file.  Make\nMake sure the ZDTEMPLT directory exists.",
                                   platform::vbOKOnly + platform::vbCritical, "Path/File Access Error");
        return false;
      default:
        platform::dialogs().MsgBox(
            "The file may not have been imported.  Please check\nand try to import again if necessary.",
            platform::vbOKOnly + platform::vbCritical, "Unexpected ERROR = " + QString::number(number));
        return false;
    }
  };
  templatetools::copyTemplateFile(c, Text1);
  unload();  // every import ends by closing the window
}

void ImportTemplate::Command2_Click() { unload(); }
void ImportTemplate::Command3_Click() { unload(); }
