#include "MDIMainMenu/players/OnAir.h"

#include <array>

namespace players {

namespace {

std::array<std::function<void()>, 2>& writers() {
  static std::array<std::function<void()>, 2> w;
  return w;
}

std::function<void()>& writerOf(Player who) { return writers()[who == Player::Random ? 0 : 1]; }

}  // namespace

void runOnAir(Player who, std::function<void()> writeRecord) { writerOf(who) = std::move(writeRecord); }

void runOffAir(Player who) { writerOf(who) = nullptr; }

bool isOnAir(Player who) { return static_cast<bool>(writerOf(who)); }

bool handRecordToOtherRun(Player who) {
  const Player other = who == Player::Random ? Player::PickList : Player::Random;
  // A copy: the writer may end up replacing itself.
  const std::function<void()> write = writerOf(other);
  if (!write) return false;
  write();
  return true;
}

}  // namespace players
