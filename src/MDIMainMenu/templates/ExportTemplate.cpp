#include "MDIMainMenu/templates/ExportTemplate.h"

#include "MDIMainMenu/templates/TemplateTools.h"
#include "records/Paths.h"

namespace fs = platform::fs;

ExportTemplate::ExportTemplate() : ui::Form(ui::FormKind::MdiChild) {}

void ExportTemplate::build() {
  setCaption("Zedra Export Template");
  setSize(8400, 6300);
  Label4.create(*this, "", 240, 120, 7815, 375);
  Label4.setAlignment(ui::Label::Center);
  Label4.setFontBold(true);
  Label4.setFontSize(12);
  Label1.create(*this, "Custom Templates:", 240, 600, 2415, 255);
  File1.create(*this, 240, 900, 2415, 1650);
  Label2.create(*this, "Daily Templates:", 240, 2640, 2415, 255);
  File2.create(*this, 240, 2940, 2415, 1650);
  Label5.create(*this, "Destination Drive/Path:", 2880, 600, 2655, 255);
  Drive1.create(*this, 2880, 900, 2655, 315);
  Dir1.create(*this, 2880, 1320, 2655, 3270);
  Label3.create(*this, "Files in Destination: ", 5760, 600, 2295, 255);
  File3.create(*this, 5760, 900, 2295, 2010);
  Command1.create(*this, "&Export Now", 5760, 3000, 2295, 435);
  Command2.create(*this, "&Quit", 5760, 3540, 2295, 435);
  Command3.create(*this, "&Refresh", 5760, 4080, 2295, 435);
  Text1.create(*this, 240, 4800, 7815, 855, true);
  Text1.setLocked(true);

  File1.onClick = [this] { File1_Click(); };
  File2.onClick = [this] { File2_Click(); };
  File1.onDblClick = [this] { File1_DblClick(); };
  File2.onDblClick = [this] { File2_DblClick(); };
  File1.onKeyPress = [this](int& k) { File1_KeyPress(k); };
  File2.onKeyPress = [this](int& k) { File2_KeyPress(k); };
  Dir1.onChange = [this] { Dir1_Change(); };
  Drive1.onChange = [this] { Drive1_Change(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void ExportTemplate::Form_Load() {
  ExportName.clear();
  Command1.setEnabled(false);
  Drive1.setEnabled(false);
  Dir1.setEnabled(false);
  Text1.setText("First, select an existing file to send to another drive or directory.");
}

void ExportTemplate::Form_Activate() {
  Label4.setCaption("The Zedra");
  templatetools::makeTemplateDirCurrent(false);
  for (ui::FileListBox* list : {&File1, &File2}) {
    try {
      list->setPath(records::paths::TemplateDir());
    } catch (const fs::FileError&) {
      // No template folder: nothing to export.
    }
    list->setEnabled(true);
  }
  File3.setPattern("*.*");
  File3.setEnabled(false);
}

// A click in one source list takes the selection away from the other.
void ExportTemplate::File1_Click() { File2.Refresh(); }
void ExportTemplate::File2_Click() { File1.Refresh(); }

void ExportTemplate::File1_DblClick() {
  choose(File1, "Now, choose a drive and path to send the selected file, or <Export Now> if correct.");
}

void ExportTemplate::File2_DblClick() {
  choose(File2, "Now, choose a drive and path to send the selected file to...");
}

void ExportTemplate::File1_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) File1_DblClick();
}

void ExportTemplate::File2_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) File2_DblClick();
}

void ExportTemplate::choose(ui::FileListBox& list, const QString& instruction) {
  const QString name = list.FileName();
  if (name.isEmpty()) return;
  ExportName = name;
  File1.setEnabled(false);
  File2.setEnabled(false);
  Drive1.setEnabled(true);
  Dir1.setEnabled(true);
  Text1.setText(instruction);
  Command1.setEnabled(true);
  File3.setEnabled(true);
  File3.Refresh();
}

void ExportTemplate::Dir1_Change() {
  try {
    File3.setPath(Dir1.Path());
  } catch (const fs::FileError&) {
    // A folder that went away since it was listed: its files are not shown.
  }
  Text1.setText(Dir1.Path() + " is the export destination. Press <Export Now> to continue");
}

void ExportTemplate::Drive1_Change() {
  if (templatetools::followDrive(Drive1, Dir1))
    Text1.setText(Dir1.Path() + " is the export destination. Press <Export Now> to continue");
}

void ExportTemplate::Command1_Click() {
  if (ExportName.isEmpty()) return;
  const QString path = Dir1.Path();
  templatetools::TemplateCopy c;
  c.source = records::paths::TemplateDir() + "\\" + ExportName;
  c.destination = templatetools::joinPath(path, ExportName);
  c.readyText = "A copy of " + ExportName + " will be sent to " + path;
  c.readyTitle = "Ready to Export File";
  c.copyingText = "Copying " + ExportName + " to " + path;
  c.failedText = "There was a problem Exporting " + c.source + " to " + c.destination;
  c.doneTitle = ExportName + " Copied";
  c.doneText = "The file has been Exported to " + c.destination;
  c.onError = [this, path](int number) {
    if (number == fs::DiskNotReady) {
      templatetools::driveUnavailableBox(Drive1);
      return true;  // asked again, same file and destination
    }
    if (number == fs::PermissionDenied)
      platform::dialogs().MsgBox(
          "Cannot copy file.  Make sure write access to the disk is allowed\nor that you are not trying to copy the "
          "file onto itself.",
          platform::vbOKOnly + platform::vbCritical, "Permission Denied on " + path);
    else
      platform::dialogs().MsgBox("A problem may have occured.  Check the exported file\nto make sure it was created.",
                                 platform::vbOKOnly + platform::vbCritical,
                                 "Unanticipated Error " + QString::number(number));
    return false;
  };
  templatetools::copyTemplateFile(c, Text1);
  unload();  // every export ends by closing the window
}

void ExportTemplate::Command2_Click() { unload(); }
void ExportTemplate::Command3_Click() { unload(); }
