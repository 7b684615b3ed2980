#include "MDIMainMenu/picklist/SatPlayTemplate.h"

#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace fs = platform::fs;

SatPlayTemplate::SatPlayTemplate()
    : TemplateChooser(ui::FormKind::MdiChild, "Simple-Sat Playback Mode", "*.TPL", "*.TPD") {}

void SatPlayTemplate::handOver(const QString& name) {
  ChosenTemplate = name;
  try {
    records::writeCorrctOn();
    fs::ChDir(records::paths::ZedraDir());
    records::writeStoreSat(name);
    records::writeSatVer();
  } catch (const fs::FileError& e) {
    handOverFailed(e.number());
    return;
  }
  platform::launch::Shell(platform::launch::programs::BreakConfiguration(), {}, platform::launch::vbNormalFocus);
  finish();
}
