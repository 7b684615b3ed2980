#include "MDIMainMenu/templates/CopySatTemp.h"

#include "MDIMainMenu/templates/TemplateTools.h"
#include "records/Paths.h"

namespace {
const char* const kPatterns = "*.TPL;*.TPD";
}

CopySatTemp::CopySatTemp() : ui::Form(ui::FormKind::MdiChild) {}

QString CopySatTemp::readyText() {
  return QStringLiteral("Select file to copy from and file to copy to.  Click Done when ready to copy.");
}

void CopySatTemp::build() {
  setCaption("Simple-Sat Copy Template Data");
  setSize(7800, 6000);
  Text1.create(*this, 240, 120, 7215, 735, true);
  Text1.setLocked(true);
  Label1.create(*this, "From: (Source)", 240, 960, 2415, 255);
  File1.create(*this, 240, 1260, 2415, 2430);
  Label2.create(*this, "To: (Destination)", 2880, 960, 2415, 255);
  File2.create(*this, 2880, 1260, 2415, 2430);
  Label3.create(*this, "", 240, 3780, 2415, 255);
  Label3.setFontBold(true);
  Label4.create(*this, "", 2880, 3780, 2415, 255);
  Label4.setFontBold(true);
  Command1.create(*this, "&Done", 5640, 1320, 1815, 495);
  Command2.create(*this, "&Cancel/Quit", 5640, 2040, 1815, 495);
  Text2.create(*this, 240, 4140, 7215, 735, true);
  Text2.setLocked(true);
  Text2.setForeColor(QColor(255, 0, 0));
  Text3.create(*this, 240, 5040, 7215, 495, true);
  Text3.setLocked(true);
  Text3.setText(readyText());

  File1.onClick = [this] { File1_Click(); };
  File2.onClick = [this] { File2_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
}

void CopySatTemp::pointLists() {
  templatetools::makeTemplateDirCurrent(true);
  for (ui::FileListBox* list : {&File1, &File2}) {
    try {
      list->setPath(records::paths::TemplateDir());
    } catch (const platform::fs::FileError&) {
      // No template folder: empty lists.
    }
    list->setPattern(kPatterns);
  }
}

void CopySatTemp::Form_Load() {
  SourceName.clear();
  DestinationName.clear();
  Command1.setEnabled(false);
  Text1.setText(
      "This routine allows you to copy all of the data contained in an existing daily template to another daily "
      "template.  You must specify the name of the source template and a file name for the new template that is to "
      "be created.");
  Text2.setText(
      "WARNING!!! All Existing Data Contained in Destination Template will be Destroyed and Replaced with that of the "
      "Selected Source Template!");
  pointLists();
  File2.setEnabled(false);
}

void CopySatTemp::Form_Activate() { pointLists(); }

void CopySatTemp::File1_Click() {
  const QString name = File1.FileName();
  if (name.isEmpty()) return;
  File2.setEnabled(true);
  SourceName = name;
  Label3.setCaption(name);
}

void CopySatTemp::File2_Click() {
  const QString name = File2.FileName();
  if (name.isEmpty()) return;
  if (!SourceName.isEmpty()) Command1.setEnabled(true);
  DestinationName = name;
  Label4.setCaption(name);
}

void CopySatTemp::Command1_Click() {
  const QString source = SourceName;
  const QString destination = DestinationName;
  if (source.isEmpty() || destination.isEmpty()) return;
  // The names come from one folder listing that ignores case: equal names are one file.
  if (source.compare(destination, Qt::CaseInsensitive) == 0) {
    platform::dialogs().MsgBox("You can't copy the same file over itself.\n          What were you thinking?",
                               platform::vbOKOnly + platform::vbCritical,
                               "Can't Copy " + source + " to " + destination);
    return;
  }
  if (platform::dialogs().MsgBox("If You Continue, All Data will Be Written from " + source + " to \n" + destination +
                                     ".  Any Existing Data in " + destination + " Will be Lost!",
                                 platform::vbOKCancel + platform::vbCritical, "Copy Data?") != platform::vbOK)
    return;

  try {
    records::readTemplateRecords(source, TemplateRecords);
  } catch (const platform::fs::FileError& e) {
    TemplateRecords.clear();
    templatetools::fileErrorBox("Can't Read " + source,
                                source + " could not be read.  Nothing was written to " + destination + ".", e);
    return;
  }
  for (int i = 0; i < TemplateRecords.size(); ++i) {
    const records::TemplateRecord& r = TemplateRecords[i];
    Text3.setText(QString::number(i + 1) + ". " + r.EntryId + " " + r.EntryText);
    Text3.Refresh();
  }
  try {
    records::rewriteTemplateRecords(destination, TemplateRecords);
  } catch (const platform::fs::FileError& e) {
    templatetools::fileErrorBox("Can't Write " + destination,
                                destination + " could not be written.  It was left as it was.", e);
    Text3.setText(readyText());
    return;
  }
  platform::dialogs().MsgBox(source + " Data has been Copied to " + destination,
                             platform::vbOKOnly + platform::vbInformation, "Done");
  File1.Refresh();
  File2.Refresh();
  Label3.setCaption("");
  Label4.setCaption("");
  SourceName.clear();
  DestinationName.clear();
  Command1.setEnabled(false);
  Text3.setText(readyText());
}

void CopySatTemp::Command2_Click() { unload(); }
