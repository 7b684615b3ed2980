#include "MDIMainMenu/templates/RemoveSatSpot.h"

#include "MDIMainMenu/templates/TemplateTools.h"
#include "records/Paths.h"

RemoveSatSpot::RemoveSatSpot() : ui::Form(ui::FormKind::MdiChild) {}

QString RemoveSatSpot::readyText() {
  return QStringLiteral("First, select a template from which to remove the audio material, then select Done.");
}

void RemoveSatSpot::build() {
  setCaption("Simple Sat  REMOVE SPOTS FROM TEMPLATE");
  setSize(7200, 5400);
  Label1.create(*this, "Satellite Templates:", 240, 120, 2535, 255);
  File1.create(*this, 240, 420, 2535, 2820);
  Label2.create(*this, "Filename = (Empty)", 3000, 420, 3975, 255);
  Label2.setFontBold(true);
  Command1.create(*this, "&Done", 3000, 1080, 1815, 495);
  Command2.create(*this, "&Cancel", 3000, 1800, 1815, 495);
  Text1.create(*this, 240, 3360, 6735, 495, true);
  Text1.setLocked(true);
  Text1.setText(readyText());
  Text2.create(*this, 240, 3960, 6735, 1095, true);
  Text2.setLocked(true);
  Text2.setForeColor(QColor(255, 0, 0));

  File1.onClick = [this] { File1_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
}

void RemoveSatSpot::Form_Activate() {
  Text2.setText(
      "WARNING:  This utility removes all Spot items (those starting with 'S') from the selected satellite template.  "
      "The material remaining will be local break entries, music, liners, and time entries.  Removed Spot items "
      "cannot be retrieved.  It can be used as an alternative to manually deleting spot material, if the playback "
      "schedule changes dramatically week-to-week but the local break times stay the same.");
  Label2.setCaption("Filename = (Empty)");
  SpotFileName.clear();
  templatetools::makeTemplateDirCurrent(false);
  try {
    File1.setPath(records::paths::TemplateDir());
  } catch (const platform::fs::FileError&) {
    // No template folder: an empty list.
  }
  File1.setPattern("*.TPL;*.TPD");
  Command1.setEnabled(false);
}

void RemoveSatSpot::File1_Click() {
  const QString name = File1.FileName();
  if (name.isEmpty()) return;
  Command1.setEnabled(true);
  SpotFileName = name;
  Label2.setCaption("Filename = " + name);
}

void RemoveSatSpot::Command1_Click() {
  const QString name = SpotFileName;
  if (name.isEmpty()) return;
  if (platform::dialogs().MsgBox("If You Continue, All Spots will be removed from " + name,
                                 platform::vbOKCancel + platform::vbCritical,
                                 "Remove Spots from " + name + "?") != platform::vbOK)
    return;
  Text1.setText("REMOVING SPOTS FROM " + name);

  QList<records::TemplateRecord> all;
  try {
    records::readTemplateRecords(name, all);
  } catch (const platform::fs::FileError& e) {
    templatetools::fileErrorBox("Can't Read " + name, name + " could not be read.  Nothing was changed.", e);
    Text1.setText(readyText());
    return;
  }
  TemplateRecords.clear();
  for (const records::TemplateRecord& r : all) {
    const bool spot = !r.EntryId.isEmpty() && (r.EntryId[0] == u'S' || r.EntryId[0] == u's');
    if (!spot) TemplateRecords.append(r);
    const int i = static_cast<int>(TemplateRecords.size());
    const records::TemplateRecord shown = i > 0 ? TemplateRecords.last() : records::TemplateRecord{};
    Text1.setText(QString::number(i) + ". " + shown.EntryId + " " + shown.EntryText);
    Text1.Refresh();
  }
  try {
    records::rewriteTemplateRecords(name, TemplateRecords);
  } catch (const platform::fs::FileError& e) {
    templatetools::fileErrorBox("Can't Write " + name, name + " could not be written.  It was left as it was.", e);
    Text1.setText(readyText());
    return;
  }
  platform::dialogs().MsgBox("All Spots Have Been Removed", platform::vbOKOnly + platform::vbInformation,
                             "Done Removing Spots from " + name);
  Text1.setText(readyText());
  File1.Refresh();
  Label2.setCaption("Filename = (Empty)");
  SpotFileName.clear();
}

void RemoveSatSpot::Command2_Click() { hide(); }
