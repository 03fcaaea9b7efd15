// File: Game/TekiStat.h
//
// The enemy statistics the play data holds: per enemy kind (the type id
// is the index, 102 kinds) the story-mode defeats and plant-creature
// kills and the met and announced bits, and their form in the play data's
// save body. Game thread only.
#pragma once

#include <cstdint>

class Stream;

namespace Game {
namespace TekiStat {

struct TekiInfo {
  static constexpr std::uint8_t kMet = 1 << 0;
  static constexpr std::uint8_t kAnnounced = 1 << 1;
  // Story mode only.
  void addDefeat();
  void addTuffKill();
  bool isMet() const { return (mFlags & kMet) != 0; }

  std::int32_t mDefeatCount = 0;
  std::int32_t mTuffKillCount = 0;
  std::uint8_t mFlags = 0;
};

class Mgr {
 public:
  static constexpr int kCount = 102;
  // The kind's entry; a kind outside 0 to 101 stops with "T2Assert"
  // (null after the report).
  TekiInfo* getTekiInfo(int kind);
  void clear();
  // The first kind met and not yet announced, or -1.
  int findNewlyMet() const;
  void markAllAnnounced();
  // The count, then per entry the two counts and the flag byte.
  void write(Stream& stream);
  // A stored count other than 102 is fatal and reads nothing more (false).
  bool read(Stream& stream);

  TekiInfo mInfos[kCount];
};

}  // namespace TekiStat
}  // namespace Game
