#include "MDIMainMenu/templates/BuildTemplate.h"

#include "MDIMainMenu/templates/BuildTemplate1.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/Templates.h"
#include "records/TextRecord.h"

namespace fs = platform::fs;
namespace paths = records::paths;
using platform::dialogs;

BuildTemplate::BuildTemplate() : ui::Form(ui::FormKind::Normal) {}

void BuildTemplate::build() {
  setCaption("Select Template (Pick-List)");
  setSize(6210, 5115);
  Label1.create(*this, "Custom Templates", 240, 120, 2655, 255);
  File1.create(*this, 240, 420, 2655, 2985);
  Label2.create(*this, "Daily Templates", 3240, 120, 2655, 255);
  List1.create(*this, 3240, 420, 2655, 2985);
  Text1.create(*this, 240, 3540, 5655, 645, true);
  Text1.setLocked(true);
  Text1.setText("Select an existing Template to edit, or click 'New Template' to create a new Template.");
  Command1.create(*this, "&New Template", 240, 4320, 1815, 375);
  Command2.create(*this, "&Done", 2160, 4320, 1815, 375);
  Command3.create(*this, "&Quit", 4080, 4320, 1815, 375);

  File1.onClick = [this] { File1_Click(); };
  List1.onClick = [this] { List1_Click(); };
  File1.onDblClick = [this] { Command2_Click(); };
  List1.onDblClick = [this] { Command2_Click(); };
  File1.onKeyPress = [this](int& k) { Lists_KeyPress(k); };
  List1.onKeyPress = [this](int& k) { Lists_KeyPress(k); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Command3.onClick = [this] { Command3_Click(); };
}

void BuildTemplate::Form_Load() {
  try {
    fs::ChDir(paths::TemplateDir());
    File1.setPath(paths::TemplateDir());
  } catch (const fs::FileError&) {
    // No template folder yet: the list stays empty, New still names a template.
  }
  File1.Refresh();
  Command2.setEnabled(false);
}

void BuildTemplate::Form_Activate() {
  // Templates saved meanwhile appear.
  File1.Refresh();
}

void BuildTemplate::Form_QueryUnload(int& Cancel, int UnloadMode) {
  // The close box only hides it, as Quit does.
  if (UnloadMode == ui::vbFormControlMenu) {
    Cancel = 1;
    hide();
  }
}

void BuildTemplate::File1_Click() {
  if (DayListClicked == 1) {
    quiet_ = true;
    List1.setListIndex(-1);
    quiet_ = false;
  }
  DayListClicked = 0;
  Command2.setEnabled(true);
}

void BuildTemplate::List1_Click() {
  if (quiet_) return;
  DayListClicked = 1;
  Command2.setEnabled(true);
  File1.Refresh();  // drops the file list's selection
}

void BuildTemplate::Lists_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  Command2_Click();
}

bool BuildTemplate::handOver(const QString& name) {
  try {
    records::writePikName(name);
  } catch (const fs::FileError& e) {
    dialogs().MsgBox("The file " + paths::PikNameDta() + " could not be written (error " + QString::number(e.number()) +
                         ": " + fs::errorText(e.number()) + ").\nThe template " + name + " was not opened.",
                     platform::vbOKOnly + platform::vbExclamation, QString());
    return false;
  }
  hide();
  // An editor already open is only brought forward and keeps its template.
  ui::forms::get<BuildTemplate1>().show();
  return true;
}

QString BuildTemplate::customExtension() {
  QString extension = File1.Pattern().section(u';', 0, 0);
  if (extension.startsWith(u'*')) extension = extension.mid(1);
  return extension;
}

bool BuildTemplate::ofThisFamily(const QString& name) {
  // A custom name with this list's extension, or one of this family's seven days: the
  // other family's template would open in an editor set up for this one.
  const QString extension = customExtension();
  if (!extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
    return true;
  for (int i = 0; i < List1.ListCount(); ++i)
    if (List1.List(i).compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void BuildTemplate::Command2_Click() {
  QString chosen = ofThisFamily(ChosenTemplate) ? ChosenTemplate : QString();
  if (!File1.FileName().isEmpty()) chosen = File1.FileName();
  if (List1.ListIndex() >= 0) chosen = List1.Text();
  // Nothing to hand over: the editor would open on no template.
  if (chosen.isEmpty()) return;
  ChosenTemplate = chosen;
  handOver(chosen);
}

QString BuildTemplate::refusalOf(const QString& typed, const QString& extension) {
  // Besides the separators and wildcards of the file names, : " < > ? and control
  // characters: a typed name never leaves C:\ZDTEMPLT, never acts as a pattern and always
  // fits PIKNAME.DTA.
  static const QString bad = QStringLiteral(",/\\#%^*;|:\"<>?");
  for (const QChar c : typed) {
    if (c == u'.') return QStringLiteral("No Extensions Allowed");
    if (bad.contains(c) || c.unicode() < 32 || c.unicode() == 127) return QStringLiteral("Bad Character in Filename");
  }
  // "?" is refused above, so a "?" written stands for a character the code page lacks.
  if (records::encodeText(typed).contains('?')) return QStringLiteral("Bad Character in Filename");
  QString name = typed + extension;
  qsizetype blanks = 0;
  while (blanks < name.size() && name[blanks] == u' ') ++blanks;
  if (name.mid(blanks) == extension) return QStringLiteral("No File Name");
  return {};
}

void BuildTemplate::Command1_Click() {
  const QString extension = customExtension();
  for (;;) {
    File1.Refresh();
    ChosenTemplate.clear();
    const QString typed = dialogs().InputBox(
        "Enter New ID (Do not enter file extension), then 'OK'...\n\n"
        "[Filename should not exceed 8 digits if DOS playback is desired.]",
        "New Template ID", QString());
    // Cancel, at the first prompt or a repeated one, leaves the chooser as it is.
    if (typed.isEmpty()) return;
    const QString title = refusalOf(typed, extension);
    if (title.isEmpty()) {
      const QString name = typed + extension;
      Text1.setText("Last template: " + name);
      ChosenTemplate = name;
      handOver(name);
      return;
    }
    QString text;
    if (title == "No Extensions Allowed")
      text = "You entered a file Extension, or a period somewhere in the filename.\n"
             "Please use only letters or numeric characters";
    else if (title == "No File Name")
      text = "You must enter at least one character as a filename.";
    else
      text = "Use only numeric(0-9) or alphabetic(A-Z) characters in your filename.";
    dialogs().MsgBox(text, platform::vbOKOnly + platform::vbCritical, title);
  }
}

void BuildTemplate::Command3_Click() { hide(); }
