#include "MDIMainMenu/shell/Autostart.h"

#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/TextRecord.h"

void Autostart::build() {
  setCaption("Automatic Restart Status");
  setSize(6600, 3300);
  Frame1.create(*this, "Restart?", 240, 180, 1800, 1260);
  Option1.create(Frame1, "Enabled", 180, 360, 1440, 300);
  Option2.create(Frame1, "Disabled", 180, 780, 1440, 300);
  Text1.create(*this, 2280, 240, 4080, 1980, true);
  Text1.setLocked(true);
  Text1.setText(
      "When 'enabled' is selected, Pick-List and Random modes \r\n"
      "will start automatically if the program terminates abnormally \r\n"
      "(such as in a power failure).  ZDMAIN.EXE should be in the \r\n"
      "Windows startup directory if automatic restart is to occur \r\n"
      "after power failure.  Otherwise, automatic start will occur \r\n"
      "the next time the program is started.\r\n");
  Command1.create(*this, "&Done", 360, 2400, 1440, 420);
  Command1.onClick = [this] { Command1_Click(); };
}

void Autostart::Form_Load() { centre(); }

void Autostart::Form_Activate() {
  QStringList v;
  try {
    records::readValues(records::paths::ResetOnDta(), 1, v);
  } catch (const platform::fs::FileError&) {
    return;
  }
  if (v.value(0) == "1") Option1.setValue(true);
  else if (v.value(0) == "0") Option2.setValue(true);
}

void Autostart::Command1_Click() {
  try {
    if (Option1.Value()) records::writeValues(records::paths::ResetOnDta(), {records::Value("1")});
    else if (Option2.Value()) records::writeValues(records::paths::ResetOnDta(), {records::Value("0")});
  } catch (const platform::fs::FileError&) {
    // The switch stays as it was; the window closes as usual.
  }
  unload();
}
