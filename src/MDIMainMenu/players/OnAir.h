#pragma once
// Both players may play at once, and RESET.DTA names one run: while any run is on air the
// record must name one that is, or a crash resumes nothing. Each player says when its run
// goes on air and how it writes its run record; the one whose run ends hands the record to
// the other's run when that one is on air.
#include <functional>

namespace players {

enum class Player { Random, PickList };

// The run of `who` is on air; `writeRecord` rewrites RESET.DTA naming it and throws
// platform::fs::FileError when it could not (the player ending its run tells it). A later
// call replaces the writer.
void runOnAir(Player who, std::function<void()> writeRecord);
// The run of `who` is off air (ended, or its window object is gone). Writes nothing.
void runOffAir(Player who);
bool isOnAir(Player who);
// After the run of `who` ended: when the other player's run is on air, RESET.DTA names it
// again and this returns true; otherwise nothing is written and the caller writes what
// its ending writes. Throws platform::fs::FileError.
bool handRecordToOtherRun(Player who);

}  // namespace players
