#pragma once
// Both players' End Run on a drive that refuses RESET.DTA, pressed by the player's test: the
// fault put in place, the box answered, and what the box must say of the record checked.
#include <functional>

#include "UiTesting.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"

namespace playertest {

// C:\ZEDRA refused whole (read-only), RESET.DTA alone refused, or only its rename failing.
enum class RecordFault { Folder, File, Rename };

// Makes RESET.DTA fail with `number`, then `press` (End Run). The box is answered Retry (the
// drive still failing, so a second box; that one after the drive is writable again) or Cancel;
// `whileShown` runs while the first box is open. Returns the first box's text.
inline QString endRunOnAFailingDrive(RecordFault fault, int number, bool retry, const std::function<void()>& whileShown,
                                     const std::function<void()>& press) {
  namespace fs = platform::fs;
  auto& boxes = platform::ui::test::dialogs();
  boxes.clear();
  if (fault == RecordFault::Folder) fs::injectFault(records::paths::ZedraDir(), number);
  if (fault == RecordFault::File) fs::injectFault(records::paths::ResetDta(), number);
  if (fault == RecordFault::Rename) fs::injectCommitFault(records::paths::ResetDta(), number);
  boxes.expectMsgBox(retry ? platform::vbRetry : platform::vbCancel, whileShown);
  if (retry) boxes.expectMsgBox(platform::vbRetry, [] { fs::clearFaults(); });
  press();
  fs::clearFaults();
  boxes.verifyAllShown();
  const size_t shown = boxes.transcript().size();
  EXPECT_EQ(shown, retry ? 2u : 1u);
  if (shown == 0) return QString();
  const auto& box = boxes.transcript().front();
  EXPECT_EQ(box.style, platform::vbRetryCancel + platform::vbExclamation);
  const QString told = records::paths::ResetDta() + " Not Written: " + fs::errorText(number) + " (" +
                       QString::number(number) + ")";
  EXPECT_TRUE(box.text.contains(told)) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains("Auto-Restart puts that run back on air at the next start unless this record is "
                                "cleared"))
      << box.text.toStdString();
  return box.text;
}

}  // namespace playertest
