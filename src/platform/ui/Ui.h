#pragma once
// Everything a window needs: forms, controls, timers, dialogs, colours, ending the program.
// Window code writes `ui::TextBox`, `forms::get<RandomForm1>()`, `platform::dialogs()`.
#include "platform/ui/CaptionLine.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EndProgram.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RangeBoxes.h"
#include "platform/ui/WindowTimer.h"

namespace ui = platform::ui;
namespace forms = platform::ui::forms;
