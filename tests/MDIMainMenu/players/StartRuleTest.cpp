// Whether an item may start now, given what each channel plays: the one rule both players ask.
#include "MDIMainMenu/players/StartRule.h"

#include <gtest/gtest.h>

namespace {

using players::ItemKind;
using players::mayStartNow;
using players::StartAnswer;
using players::StartPath;
using players::StartQuestion;
using players::Sounding;

struct StartCase {
  const char* what;
  ItemKind item;
  std::optional<Sounding> ch1, ch2;
  StartPath path;
  double tail;
  StartAnswer expected;
};

constexpr auto Now = StartAnswer::Now;
constexpr auto Wait = StartAnswer::Wait;
constexpr auto Overlap = StartPath::Overlap;
constexpr auto Follow = StartPath::Follow;

Sounding onAir(ItemKind k, double left) { return {k, left, false}; }
Sounding tail(ItemKind k, double left) { return {k, left, true}; }

TEST(StartRuleTest, AnswersByKindWhatSoundsAndHowTheStartComes) {
  const StartCase cases[] = {
      // Nothing sounds: everything starts.
      {"song into silence", ItemKind::Song, {}, {}, Follow, 0, Now},
      {"spot into silence", ItemKind::Spot, {}, {}, Follow, 0, Now},
      {"time announcement into silence", ItemKind::TimeAnnouncement, {}, {}, Follow, 0, Now},
      {"break item into silence", ItemKind::BreakItem, {}, {}, Follow, 0, Now},
      {"spot as an overlap with nothing on air", ItemKind::Spot, {}, {}, Overlap, 5, Now},

      // A spot, a time announcement or a break's item never starts under another item,
      // whatever the path and however short the tail.
      {"spot after a legal id ended, song tail on 2", ItemKind::Spot, {}, tail(ItemKind::Song, 2.45), Follow, 0, Wait},
      {"spot handed back under a song's end", ItemKind::Spot, {}, onAir(ItemKind::Song, 6), Overlap, 6, Wait},
      {"spot as overlap under a song's last second", ItemKind::Spot, onAir(ItemKind::Song, 0.5), {}, Overlap, 5, Wait},
      {"time announcement over a song tail", ItemKind::TimeAnnouncement, {}, tail(ItemKind::Song, 1), Follow, 0, Wait},
      {"break item under the song on 2", ItemKind::BreakItem, {}, onAir(ItemKind::Song, 3), Overlap, 3, Wait},
      {"break item after a liner ended, song tail on 2", ItemKind::BreakItem, {}, tail(ItemKind::Song, 1), Follow, 0,
       Wait},
      {"spot under a liner tail on 1", ItemKind::Spot, tail(ItemKind::Liner, 0.2), {}, Follow, 0, Wait},

      // Nothing starts under a spot, a time announcement or a break's item.
      {"song under a spot's end", ItemKind::Song, onAir(ItemKind::Spot, 1), {}, Overlap, 5, Wait},
      {"song after, under a spot tail", ItemKind::Song, {}, tail(ItemKind::Spot, 1), Follow, 0, Wait},
      {"liner under a time announcement", ItemKind::Liner, onAir(ItemKind::TimeAnnouncement, 1), {}, Overlap, 5, Wait},
      {"legal id under a break item", ItemKind::LegalId, {}, tail(ItemKind::BreakItem, 1), Follow, 0, Wait},

      // Songs, liners and legal IDs start early as the overlap allows.
      {"song within the overlap", ItemKind::Song, onAir(ItemKind::Song, 5), {}, Overlap, 5, Now},
      {"song just outside the overlap", ItemKind::Song, onAir(ItemKind::Song, 5.01), {}, Overlap, 5, Wait},
      {"liner handed back within overlap + 1", ItemKind::Liner, {}, onAir(ItemKind::Song, 6), Overlap, 6, Now},
      {"legal id handed back within overlap + 1", ItemKind::LegalId, {}, onAir(ItemKind::Song, 4), Overlap, 6, Now},
      {"song under a liner's end", ItemKind::Song, onAir(ItemKind::Liner, 2), {}, Overlap, 5, Now},
      {"no overlap set", ItemKind::Song, onAir(ItemKind::Song, 0.1), {}, Overlap, 0, Wait},

      // Following an item that ended: under the tail of one the run has left, never over the
      // item on air, never as a third item.
      {"song after a legal id ended, song tail on 2", ItemKind::Song, {}, tail(ItemKind::Song, 2), Follow, 0, Now},
      {"liner after a liner ended, song tail on 1", ItemKind::Liner, tail(ItemKind::Song, 1), {}, Follow, 0, Now},
      {"song over the item on air", ItemKind::Song, onAir(ItemKind::Song, 1), {}, Follow, 0, Wait},
      {"song over two items", ItemKind::Song, tail(ItemKind::Song, 1), tail(ItemKind::Liner, 1), Follow, 0, Wait},
      {"song as overlap over two items", ItemKind::Song, onAir(ItemKind::Song, 1), tail(ItemKind::Song, 1), Overlap, 5,
       Wait},

      // A pause or a marker has nothing to hear.
      {"pause event under a song", ItemKind::Silent, {}, onAir(ItemKind::Song, 30), Overlap, 6, Now},
      {"marker after, under a spot", ItemKind::Silent, onAir(ItemKind::Spot, 10), {}, Follow, 0, Now},
  };
  for (const StartCase& c : cases) {
    StartQuestion q;
    q.item = c.item;
    q.channels = {c.ch1, c.ch2};
    q.path = c.path;
    q.tailSeconds = c.tail;
    EXPECT_EQ(mayStartNow(q), c.expected) << c.what;
  }
}

TEST(StartRuleTest, KindsOfIdsAndFiles) {
  const std::pair<const char*, ItemKind> ids[] = {
      {"S123", ItemKind::Spot},           {"s7", ItemKind::Spot},     {"LL12", ItemKind::LegalId},
      {"ll3", ItemKind::LegalId},         {"L7", ItemKind::Liner},    {"LM3", ItemKind::Liner},
      {"M12", ItemKind::Song},            {">T", ItemKind::TimeAnnouncement}, {">t", ItemKind::TimeAnnouncement},
      {">P", ItemKind::Silent},           {">L", ItemKind::Silent},   {"EMPTY!!!", ItemKind::Song},
  };
  for (const auto& [id, kind] : ids) EXPECT_EQ(players::itemKindOfId(id), kind) << id;

  EXPECT_EQ(players::itemKindOfFile("C:\\ZDTIME\\T0930.WAV"), ItemKind::TimeAnnouncement);
  EXPECT_EQ(players::itemKindOfFile("C:\\zdtime\\T1205.wav"), ItemKind::TimeAnnouncement);
  EXPECT_EQ(players::itemKindOfFile("D:\\ZDWAVE\\S12.wav"), ItemKind::Spot);
  EXPECT_EQ(players::itemKindOfFile("D:\\ZDWAVE\\LL2.mp3"), ItemKind::LegalId);
  EXPECT_EQ(players::itemKindOfFile("C:\\ZDWAVE\\M7.wav"), ItemKind::Song);
  // A file named like a time announcement in an audio folder is the id it names.
  EXPECT_EQ(players::itemKindOfFile("D:\\ZDWAVE\\T12.wav"), ItemKind::Song);
}

}  // namespace
