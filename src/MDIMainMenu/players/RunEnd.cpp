#include "MDIMainMenu/players/RunEnd.h"

#include "MDIMainMenu/players/PlayerLog.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"

namespace players {

namespace {

// Whether RESET.DTA may still name a run of `who`: one that cannot be read may.
bool recordMayName(Player who) {
  records::RestartRecord r;
  try {
    records::readRestartRecord(r);
  } catch (const platform::fs::FileError& e) {
    return e.number() != platform::fs::FileNotFound;
  }
  return who == Player::Random ? r.isRandomRun() : r.isPickListRun();
}

}  // namespace

EndWrite endOfRunRecord(ui::ListBox& errorList, QChar source, Player who) {
  return {records::paths::ResetDta(),
          QStringLiteral("It still names the ended run: Auto-Restart puts that run back on air at the next start "
                         "unless this record is cleared."),
          [&errorList, source, who] {
            if (handRecordToOtherRun(who)) return;
            if (who == Player::PickList && records::currentRestartRecord().isRandomRun()) return;
            writeRestartRecordOrThrow(errorList, source, records::writeClearedRestartRecord);
          },
          [who] { return recordMayName(who); }};
}

EndWrite clearedRestartRecord() {
  return {records::paths::ResetDta(),
          QStringLiteral("It still names the run that was on air: Auto-Restart puts that run back on air at the next "
                         "start unless this record is cleared."),
          [] { records::writeClearedRestartRecord(); },
          [] { return recordMayName(Player::Random) || recordMayName(Player::PickList); }};
}

namespace {

bool endRunTelling(ui::ListBox* errorList, QChar source, std::vector<EndWrite> writes);

}  // namespace

bool endRun(ui::ListBox& errorList, QChar source, std::vector<EndWrite> writes) {
  return endRunTelling(&errorList, source, std::move(writes));
}

bool endRun(QChar source, std::vector<EndWrite> writes) { return endRunTelling(nullptr, source, std::move(writes)); }

namespace {

bool endRunTelling(ui::ListBox* errorList, QChar source, std::vector<EndWrite> writes) {
  for (;;) {
    struct Failure {
      const EndWrite* write;
      int number;
    };
    std::vector<Failure> failed;
    for (const EndWrite& w : writes) {
      try {
        w.write();
      } catch (const platform::fs::FileError& e) {
        if (errorList) {
          reportWriteFailure(*errorList, source, w.file, e.number());
        } else {
          try {
            records::appendErrorLog(source, platform::time::clock().now(), u' ' + writeFailureText(w.file, e.number()));
          } catch (const platform::fs::FileError&) {
          }
        }
        if (!w.needed || w.needed()) failed.push_back({&w, e.number()});
      }
    }
    if (failed.empty()) return true;
    QString text = QStringLiteral("These files could not be written as the player closes:\n");
    for (const Failure& f : failed)
      text += u'\n' + writeFailureText(f.write->file, f.number) + u'\n' + f.write->unwritten + u'\n';
    text += QStringLiteral(
        "\nPress Retry once the drive can be written again. Cancel closes the player and leaves these files as they "
        "are.");
    const int answer = platform::dialogs().MsgBox(text, platform::vbRetryCancel + platform::vbExclamation,
                                                  QStringLiteral("Run End Not Written"));
    if (answer != platform::vbRetry) return false;
    std::vector<EndWrite> left;
    for (const Failure& f : failed) left.push_back(*f.write);
    writes = std::move(left);
  }
}

}  // namespace

}  // namespace players
