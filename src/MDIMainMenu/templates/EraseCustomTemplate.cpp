#include "MDIMainMenu/templates/EraseCustomTemplate.h"

#include "MDIMainMenu/templates/TemplateTools.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace {
const char* const kInstruction = "Select an Existing Template to Erase.  This template will not be retrievable ";
}

EraseCustomTemplate::EraseCustomTemplate(const QString& caption, const QString& pattern)
    : ui::Form(ui::FormKind::MdiChild), caption_(caption), pattern_(pattern) {}

void EraseCustomTemplate::build() {
  setCaption(caption_);
  setSize(5400, 4200);
  Label1.create(*this, "Custom Templates:", 240, 120, 2535, 255);
  File1.create(*this, 240, 420, 2535, 2430);
  Text1.create(*this, 240, 3000, 4815, 735, true);
  Text1.setText(kInstruction);
  Text1.setLocked(true);
  Command1.create(*this, "&Erase", 3120, 480, 1815, 495);
  Quit.create(*this, "&Quit", 3120, 1200, 1815, 495);

  File1.onClick = [this] { File1_Click(); };
  File1.onDblClick = [this] { File1_DblClick(); };
  File1.onKeyPress = [this](int& k) { File1_KeyPress(k); };
  Command1.onClick = [this] { Command1_Click(); };
  Quit.onClick = [this] { Quit_Click(); };
}

void EraseCustomTemplate::Form_Load() {
  EraseName.clear();
  readList();
}

void EraseCustomTemplate::readList() {
  templatetools::makeTemplateDirCurrent(false);
  try {
    File1.setPath(records::paths::TemplateDir());
  } catch (const platform::fs::FileError&) {
    // No template folder: nothing to offer.
  }
  File1.setPattern(pattern_);
  Command1.setEnabled(false);
}

void EraseCustomTemplate::File1_Click() {
  const QString name = File1.FileName();
  if (name.isEmpty()) return;
  Text1.setText("Double Click or Press Enter to Accept " + name + " for deletion.");
  EraseName = name;
  Command1.setEnabled(true);
}

void EraseCustomTemplate::File1_DblClick() { askAndErase(); }

void EraseCustomTemplate::File1_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) askAndErase();
}

void EraseCustomTemplate::Command1_Click() {
  if (!EraseName.isEmpty()) askAndErase();
}

void EraseCustomTemplate::askAndErase() {
  // Without a selected file there is nothing to name in the question, nor to delete.
  const QString name = File1.FileName();
  if (name.isEmpty()) return;
  EraseName = name;
  Text1.setText(EraseName + " selected for deletion ! ");
  const int answer = platform::dialogs().MsgBox("Do you really want to erase " + EraseName +
                                                    "?  You will\nNOT be able to retrieve it from the recycle bin.",
                                                platform::vbYesNo + platform::vbQuestion, "Erase " + EraseName);
  if (answer == platform::vbYes) {
    try {
      records::deleteTemplate(EraseName);
    } catch (const platform::fs::FileError& e) {
      templatetools::fileErrorBox("Cannot Erase " + EraseName,
                                  records::paths::TemplateDir() + "\\" + EraseName + " was not erased.", e);
    }
  }
  // The list is read again after every question.
  readList();
}

void EraseCustomTemplate::Quit_Click() { hide(); }
