#include "MDIMainMenu/picklist/PickPlayTemplate.h"

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace fs = platform::fs;

PickPlayTemplate::PickPlayTemplate()
    : TemplateChooser(ui::FormKind::Normal, "Pick-List Playback Mode", "*.TPP", "*.TPT") {}

void PickPlayTemplate::handOver(const QString& name) {
  try {
    fs::ChDir(records::paths::ZedraDir());
    records::writeStorePik(name);
    records::writePickModeBare(records::PickTemplateMode);
  } catch (const fs::FileError& e) {
    handOverFailed(e.number());
    return;
  }
  // Shown owned by the main window; an open player is only brought forward.
  forms::get<PickListForm1>().show();
  finish();
}
