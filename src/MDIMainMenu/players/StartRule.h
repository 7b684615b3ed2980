#pragma once
// One item where the operator expects one: whether an item may start now, given what each
// channel plays. Both players ask this from every path that starts an item (the overlap
// tick, the hand-back, the end of an item, a skip, the lineup's end, Begin Next, Continue).
//
// Spots, time announcements and a break's items are heard alone: they start only when
// nothing else sounds, and nothing starts under them. Songs, liners and legal IDs may start
// early under the last seconds of the item on air, as far as the overlap allows, and may
// follow an item that ended first while the tail of the one before it plays out.
//
//   players::StartQuestion q;
//   q.item = players::itemKindOfId(EventIds[n]);
//   q.channels[1] = players::Sounding{players::itemKindOfFile(MMControl2.FileName()), left, true};
//   if (players::mayStartNow(q) == players::StartAnswer::Wait) ...  // the item waits
#include <QString>
#include <array>
#include <optional>

namespace players {

enum class ItemKind {
  Song,
  Liner,
  LegalId,
  Spot,
  TimeAnnouncement,
  BreakItem,  // an item of a spot break or a stop set, whatever its own kind
  Silent,     // an event with nothing to hear: a pause, a marker
};

// Spots, time announcements and a break's items.
bool heardAlone(ItemKind kind);

// The kind of a catalogue id or a lineup event id: "S" spot, "LL" legal ID, "L" liner,
// ">T" time announcement, any other ">" event silent, anything else a song.
ItemKind itemKindOfId(const QString& id);
// The kind of the item a channel has open, by its file: a file of the time-announcement
// folder (C:\ZDTIME\T<hhmm>.WAV) is a time announcement, else the kind of its id.
ItemKind itemKindOfFile(const QString& fileName);

// An item that sounds on a channel (playing or paused).
struct Sounding {
  ItemKind kind = ItemKind::Song;
  double secondsLeft = 0;
  // The run has moved past it: an item started after it, or it is the outgoing item of an
  // overlap. Otherwise it is the item on air, which the run follows when it ends.
  bool leaving = false;
};

enum class StartPath {
  // Early, under the item on air in its last seconds: the overlap tick, the hand-back.
  Overlap,
  // After the item on air ended or was passed over, or the operator moved on: the end of an
  // item, a skip, the lineup's end with Repeat, the roll-over, Begin Next, Continue.
  Follow,
};

struct StartQuestion {
  ItemKind item = ItemKind::Song;
  std::array<std::optional<Sounding>, 2> channels;  // channels 1 and 2
  StartPath path = StartPath::Follow;
  // Overlap: the most seconds the item on air may have left (0: no overlap).
  double tailSeconds = 0;
};

enum class StartAnswer { Now, Wait };

StartAnswer mayStartNow(const StartQuestion& q);

}  // namespace players
