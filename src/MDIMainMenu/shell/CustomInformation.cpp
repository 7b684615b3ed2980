#include "MDIMainMenu/shell/CustomInformation.h"

#include "MDIMainMenu/shell/MDIFormMainMenu.h"
#include "MDIMainMenu/shell/Version.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

void CustomInformation::build() {
  setCaption("Custom Information");
  setSize(6360, 2460);
  Labrl1.create(*this, "Enter Custom Information for the Main Menu Caption       (40 digits max.):", 240, 180,
                5880, 480);
  Labrl1.setWordWrap(true);
  Text1.create(*this, 240, 780, 5880, 315);
  Text1.setMaxLength(40);
  Command1.create(*this, "&Done", 1560, 1380, 1440, 420);
  Command2.create(*this, "&Cancel", 3240, 1380, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  Text1.onKeyPress = [this](int& k) { Text1_KeyPress(k); };
}

void CustomInformation::Form_Load() { centre(); }

void CustomInformation::Form_Activate() {
  QStringList v;
  try {
    records::readValues(records::paths::CustomDta(), 1, v);
  } catch (const platform::fs::FileError&) {
    v = QStringList{QString()};
  }
  Text1.setText(v.value(0));
  // The text box is first in the window's focus order: typing goes into it, never to a
  // button that kept the focus from the last opening (a blank would press it).
  Text1.SetFocus();
}

// A double quote would end the quoted value early in the file.
void CustomInformation::Text1_KeyPress(int& KeyAscii) {
  if (KeyAscii == '"') KeyAscii = 0;
}

void CustomInformation::Command1_Click() {
  QString text = Text1.Text();
  text.replace('"', '\'');  // pasted text may still hold one
  try {
    records::writeValues(records::paths::CustomDta(), {records::Value(text)});
  } catch (const platform::fs::FileError& e) {
    platform::dialogs().MsgBox("The station text could not be saved (error " + QString::number(e.number()) +
                                   ": " + platform::fs::errorText(e.number()) + ").",
                               platform::vbOKOnly + platform::vbExclamation, QString());
    return;
  }
  hide();
  forms::get<MDIFormMainMenu>().setCaption(shell::captionPrefix() + text);
}

void CustomInformation::Command2_Click() { hide(); }
