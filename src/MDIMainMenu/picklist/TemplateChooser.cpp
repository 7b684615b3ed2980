#include "MDIMainMenu/picklist/TemplateChooser.h"

#include "platform/fs/Fs.h"
#include "records/Paths.h"

namespace fs = platform::fs;

namespace {
QString statusText() {
  return QStringLiteral("Select an Existing Template for Playback by Double Clicking or pressing <Enter>...");
}
}  // namespace

TemplateChooser::TemplateChooser(ui::FormKind kind, QString caption, QString customPattern, QString dayPattern)
    : ui::Form(kind),
      caption_(std::move(caption)),
      customPattern_(std::move(customPattern)),
      dayPattern_(std::move(dayPattern)) {}

bool TemplateChooser::Offerable(const QString& name) {
  for (QChar c : name)
    if (c == QLatin1Char('"') || c.unicode() < 32 || c.unicode() == 127) return false;
  return true;
}

void TemplateChooser::build() {
  setCaption(caption_);
  setSize(6900, 5100);
  Label1.create(*this, "Custom Templates:", 240, 120, 3000, 255);
  File1.create(*this, 240, 400, 3000, 2800);
  File1.setToolTipText("All Custom Templates");
  Label2.create(*this, "Daily Templates:", 3480, 120, 3000, 255);
  File2.create(*this, 3480, 400, 3000, 2800);
  File2.setToolTipText("Daily Templates");
  for (ui::FileListBox* f : {&File1, &File2}) f->setNameFilter(&TemplateChooser::Offerable);
  Text1.create(*this, 240, 3320, 6240, 330);
  Text1.setLocked(true);
  Text1.setText(statusText());
  Command2.create(*this, "&Done", 240, 3840, 1800, 420);
  Command1.create(*this, "&Refresh", 2460, 3840, 1800, 420);
  Quit.create(*this, "&Quit", 4680, 3840, 1800, 420);

  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Quit.onClick = [this] { Quit_Click(); };
  File1.onClick = [this] { File1_Click(); };
  File2.onClick = [this] { File2_Click(); };
  File1.onDblClick = [this] { File1_DblClick(); };
  File2.onDblClick = [this] { File2_DblClick(); };
  File1.onKeyPress = [this](int& k) { File1_KeyPress(k); };
  File2.onKeyPress = [this](int& k) { File2_KeyPress(k); };
}

void TemplateChooser::Form_Activate() {
  Command2.setEnabled(false);
  try {
    fs::ChDir(records::paths::TemplateDir());
  } catch (const fs::FileError&) {
  }
  // A missing template folder shows empty lists.
  for (auto [list, pattern] : {std::pair{&File1, customPattern_}, std::pair{&File2, dayPattern_}}) {
    try {
      list->setPath(records::paths::TemplateDir());
    } catch (const fs::FileError&) {
    }
    list->setPattern(pattern);
  }
}

void TemplateChooser::Command1_Click() { Form_Activate(); }

void TemplateChooser::listClick(ui::FileListBox& other) {
  Command2.setEnabled(true);
  // Read afresh, the other list holds no selection (and runs no click of its own).
  try {
    other.Refresh();
  } catch (const fs::FileError&) {
  }
}

void TemplateChooser::File1_Click() { listClick(File2); }
void TemplateChooser::File2_Click() { listClick(File1); }

void TemplateChooser::chooseFrom(ui::FileListBox& list) {
  const QString name = list.FileName();
  if (name.isEmpty()) return;
  Text1.setText(name + " selected.  Preparing for Playback...");
  handOver(name);
}

void TemplateChooser::File1_DblClick() { chooseFrom(File1); }
void TemplateChooser::File2_DblClick() { chooseFrom(File2); }

void TemplateChooser::File1_KeyPress(int& KeyAscii) {
  if (KeyAscii == ui::vbKeyReturn) File1_DblClick();
}
void TemplateChooser::File2_KeyPress(int& KeyAscii) {
  if (KeyAscii == ui::vbKeyReturn) File2_DblClick();
}

void TemplateChooser::Command2_Click() {
  QString name = doneDefault();
  if (!File1.FileName().isEmpty()) name = File1.FileName();
  if (!File2.FileName().isEmpty()) name = File2.FileName();
  // Nothing chosen: nothing is handed over.
  if (name.isEmpty()) return;
  handOver(name);
}

void TemplateChooser::Quit_Click() { finish(); }

void TemplateChooser::finish() {
  Text1.setText(statusText());
  hide();
}

void TemplateChooser::handOverFailed(int error) {
  platform::dialogs().MsgBox("The template could not be handed over: C:\\ZEDRA cannot be written (error " +
                                 QString::number(error) + ").",
                             platform::vbOKOnly + platform::vbExclamation, QString());
}
