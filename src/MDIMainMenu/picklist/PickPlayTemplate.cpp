#include "MDIMainMenu/picklist/PickPlayTemplate.h"

#include "MDIMainMenu/picklist/PickListForm1.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace fs = platform::fs;

PickPlayTemplate::PickPlayTemplate()
    : TemplateChooser(ui::FormKind::Normal, "Pick-List Playback Mode", "*.TPP", "*.TPT") {}

void PickPlayTemplate::handOver(const QString& name) {
  auto& player = forms::get<PickListForm1>();
  if (player.isLoaded()) {
    // An open player keeps its lineup and is only brought forward; the hand-over files stay
    // as its run left them, so that a crash resumes the run on air, not this template.
    player.show();
    finish();
    return;
  }
  try {
    fs::ChDir(records::paths::ZedraDir());
    records::writeStorePik(name);
    records::writePickModeBare(records::PickTemplateMode);
  } catch (const fs::FileError& e) {
    handOverFailed(e.number());
    return;
  }
  // Shown owned by the main window.
  player.show();
  finish();
}
