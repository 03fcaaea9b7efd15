// File: Game/PlayData.h
//
// One player's progress: money, the tuff containers of the surface and of
// the cave being explored, the treasures collected, the cave the player is
// in, and the play-time clock. Its card form is the player body of a save
// slot (a binary stream of at most kCardBodyBound bytes). Game thread.
#pragma once

#include <cstdint>

#include "Game/TekiStat.h"
#include "Game/TuffContainer.h"
#include "Quarto/QKernel/QKRHeap.h"

class Stream;

namespace Game {

class PlayData : public QKRHeapObject {
 public:
  static constexpr int kCardBodyBound = 49'024;
  static constexpr int kColourCount = 6;

  PlayData();
  virtual ~PlayData() = default;

  // A new game: everything cleared and the play-time clock restarted.
  void reset();
  // The body ends with the generator cache when there is one.
  void write(Stream& stream);
  // Reads the body written by `write` and restarts the play-time clock; a
  // stream that ends early leaves the values read so far and zero for the
  // rest. A generator cache that does not hold together is refused (see
  // `GeneratorCache::read`).
  void read(Stream& stream);
  // The generator cache's part of the play data, under its title "*
  // ジェネレータキャッシュ/GeneratorCache *" (nothing without a cache).
  void writeGeneratorCache(Stream& stream);
  void readGeneratorCache(Stream& stream);

  // Whole minutes since the clock was restarted.
  std::uint32_t getPlayMinutes() const;
  void restartClock();
  // The tuffs of a colour in the container in use: the cave's while inside
  // a cave, else the surface's.
  std::int32_t getTuffCount(int colour) const;
  std::int32_t getPelletMemoryCount() const { return mTreasureCount; }
  // Whether the colour's onyon has awakened (colours 3 and 4 never).
  bool hasBootContainer(int colour) const;
  // Whether the colour has been met (colour 5 always).
  bool isTuffColorMet(int colour) const;

  // The first captain's equipment, one bit per item 0 to 11.
  struct BraskData {
    bool hasItem(int item) const { return item >= 0 && item < 12 && (mItems >> item & 1u) != 0; }
    std::uint16_t mItems = 0;
  };
  // First-time event flags, one bit each (not part of the card body yet).
  bool isDemoFlag(int bit) const { return bit >= 0 && bit < 64 && (mDemoFlags >> bit & 1u) != 0; }
  void setDemoFlag(int bit) {
    if (bit >= 0 && bit < 64) mDemoFlags |= std::uint64_t{1} << bit;
  }

  BraskData mBraskData;
  // The tuffs kept in the onyons and those taken into the cave (not part
  // of the card body yet).
  TuffContainer mOnyonContainer;
  TuffContainer mCaveContainer;
  std::uint64_t mDemoFlags = 0;
  std::uint8_t mInCave = 0;
  std::uint32_t mCaveId = 0;
  std::int32_t mCaveIndex = 0;
  std::int32_t mMoney = 0;
  // Money collected in the cave being explored (not part of the card body).
  std::int32_t mCaveMoney = 0;
  std::int32_t mTreasureCount = 0;
  std::int32_t mCaveTuffs[kColourCount] = {};
  std::int32_t mSurfaceTuffs[kColourCount] = {};
  std::int64_t mClockStart = 0;
  // Whether the floor may birth the type-99 enemy (the section sets it on
  // the first floor of a cave); not part of the card body.
  std::uint8_t mBlackManAllowed = 0;
  // Bit 0: the gold pod in the cut-scene message window (15 units higher).
  std::uint32_t mFlags = 0;
  // Bit per colour: the onyon awakened; the colour met.
  std::uint8_t mBootContainers = 0;
  std::uint8_t mMetColours = 0;
  // Set by the versus and challenge sections: tuff generators that are not
  // self-sustaining birth only then.
  std::uint8_t mVersusOrChallenge = 0;
  // The limited generator files of the four areas: bit i of an area's set
  // marks entry i of its non-loop or loop list as loaded (the loop sets
  // are cleared every 30th day), and a bit per area that its first-visit
  // generators have run. Not part of the card body yet; courses past the
  // fourth keep no marks.
  static constexpr int kAreaCount = 4;
  std::uint32_t mNonLoopGeneratorFlags[kAreaCount] = {};
  std::uint32_t mLoopGeneratorFlags[kAreaCount] = {};
  std::uint8_t mInitGeneratorsDone = 0;
  void clearLoopGeneratorFlags() {
    for (std::uint32_t& flags : mLoopGeneratorFlags) flags = 0;
  }
  bool isLimitGenLoaded(bool loop, int course, int entry) const;
  void setLimitGenLoaded(bool loop, int course, int entry);
  bool isInitGeneratorsDone(int course) const;
  void setInitGeneratorsDone(int course);

  // The enemy statistics (not in the body yet).
  TekiStat::Mgr mTekiStat;
};

// The player's progress; null until the resident data are loaded.
extern PlayData* playData;

}  // namespace Game
