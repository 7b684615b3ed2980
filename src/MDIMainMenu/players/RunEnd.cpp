#include "MDIMainMenu/players/RunEnd.h"

#include <array>

#include "MDIMainMenu/players/PlayerLog.h"
#include "platform/fs/Fs.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/Paths.h"
#include "records/PlayerFiles.h"
#include "records/TextRecord.h"

namespace players {

namespace {

struct NamedAir {
  Channels channels{};
  bool* busy = nullptr;
};

std::array<NamedAir, 2>& namedAir() {
  static std::array<NamedAir, 2> a;
  return a;
}

NamedAir& airOf(Player who) { return namedAir()[who == Player::Random ? 0 : 1]; }

}  // namespace

void nameAir(Player who, const Channels& channels, bool& busy) { airOf(who) = {channels, &busy}; }

void forgetAir(Player who, const bool& busy) {
  if (airOf(who).busy == &busy) airOf(who) = {};
}

AirHold::AirHold(Player who) { hold(who); }

AirHold::AirHold() {
  hold(Player::Random);
  hold(Player::PickList);
}

void AirHold::hold(Player who) {
  NamedAir& air = airOf(who);
  runOffAir(who);
  if (!air.busy) return;
  // The flag first: closing a channel tells the window its item ended, and that must not
  // start the next one.
  if (!*air.busy) {
    *air.busy = true;
    entered_.push_back({who, air.busy});
  }
  for (int i = 0; i < 3; ++i)
    if (air.channels[i]) air.channels[i]->setCommand(QStringLiteral("close"));
}

AirHold::~AirHold() {
  // Only a flag still named: a window object gone meanwhile took its flag with it.
  for (const auto& [who, busy] : entered_)
    if (airOf(who).busy == busy) *busy = false;
}

namespace {

// Whether the next start may put back what RESET.DTA names: Auto-Restart on, or its setting
// unreadable now (a drive refusing it is not a setting of off; the start may read "1").
bool nextStartMayResume() {
  if (records::autoRestartEnabled()) return true;
  try {
    QStringList v;
    records::readValues(records::paths::ResetOnDta(), 1, v);
  } catch (const platform::fs::FileError& e) {
    return e.number() != platform::fs::FileNotFound;
  }
  return false;
}

// What a RESET.DTA left naming `what` (the ended run, or the run that was on air) leads to.
QString recordLeft(const QString& what) {
  if (nextStartMayResume())
    return "It still names " + what +
           ": Auto-Restart puts that run back on air at the next start unless this record is cleared.";
  return "It still names " + what +
         ". Auto-Restart is off, so the next start does not resume it; if Auto-Restart is turned on before this "
         "record is cleared, the next start puts that run back on air.";
}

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
  return {records::paths::ResetDta(), recordLeft(QStringLiteral("the ended run")),
          [&errorList, source, who] {
            if (handRecordToOtherRun(who)) return;
            if (who == Player::PickList && records::currentRestartRecord().isRandomRun()) return;
            writeRestartRecordOrThrow(errorList, source, records::writeClearedRestartRecord);
          },
          [who] { return recordMayName(who); }};
}

EndWrite clearedRestartRecord() {
  return {records::paths::ResetDta(), recordLeft(QStringLiteral("the run that was on air")),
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
    // A window with an error list is a player closing; without one, the program is ending.
    const bool programEnds = errorList == nullptr;
    QString text = programEnds ? QStringLiteral("These files could not be written as the program ends:\n")
                               : QStringLiteral("These files could not be written as the player closes:\n");
    for (const Failure& f : failed)
      text += u'\n' + writeFailureText(f.write->file, f.number) + u'\n' + f.write->unwritten + u'\n';
    text += programEnds ? QStringLiteral(
                              "\nNo player plays while this box is open. Press Retry once the drive can be written "
                              "again. Cancel ends the program and leaves these files as they are.")
                        : QStringLiteral(
                              "\nThis player plays nothing while this box is open. Press Retry once the drive can be "
                              "written again. Cancel closes the player and leaves these files as they are.");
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
