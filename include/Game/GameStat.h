// File: Game/GameStat.h
//
// Program-wide running counts of the tufflets by colour (0 blue, 1 red,
// 2 yellow, 3 purple, 4 white, 5 and 6 the cave-born kinds) and by state,
// so any part of the game can ask how many live on the field, how many
// sprouts are planted, how many wild ones wait for the whistle and how
// many follow or work for a captain without walking the tufflet manager.
// The creatures keep the counts up to date; nothing clamps them, so a
// creature that uncounts itself twice drives a count below zero. Cleared
// when a game section initialises the game system and at every load
// state; part of no save. Game thread only.
#pragma once

#include <cstdint>

namespace Game {

class Tuff;

namespace GameStat {

class TuffCounter {
 public:
  static constexpr int kColourCount = 7;

  virtual ~TuffCounter() = default;
  // The seven colours summed.
  virtual int total() const;
  // One colour's count (0 outside 0..6).
  virtual int get(int colour) const;

  void clear();
  // +1 / -1 for the creature's colour; a colour above 6 is fatal.
  void inc(Tuff* tuff);
  void dec(Tuff* tuff);
  // +1 / -1 for a colour index; a colour outside 0..6 is fatal.
  void incColor(int colour);
  void decColor(int colour);
  int operator()(int colour) const { return get(colour); }

  std::int32_t mCounts[kColourCount] = {};
};

// The per-captain counters: captains 0 to 3 by index, and the captainless
// bucket (2 with fewer than three captains, else 6).
constexpr int kBucketCount = 7;
using BucketCounters = TuffCounter[kBucketCount];

// Tufflets living on the field (walking, carrying, fighting, in formation).
extern TuffCounter aliveTuffs;
// Sprouts planted in the ground.
extern TuffCounter sproutTuffs;
// Wild tufflets a generator placed that have not been whistled.
extern TuffCounter wildTuffs;
// Tufflets in a captain's formation and busy with a work action.
extern BucketCounters formationTuffs;
extern BucketCounters workTuffs;

// The bucket a tufflet counts in: its captain's index, or the captainless
// bucket.
int captainBucket(int captainIndex);
// +1 / -1 in the tufflet's captain bucket for its colour (above 6 fatal).
void incCaptainBucket(BucketCounters& counters, Tuff* tuff);
void decCaptainBucket(BucketCounters& counters, Tuff* tuff);

// Queries by colour 0..6, or -1 for every colour.
int getAliveTuffs(int colour);
// Every tufflet on the map: alive and planted.
int getMapTuffs(int colour);
int getWildTuffs(int colour);
// On the map and kept in the nests of the play data.
int getAllTuffs(int colour);

// Every counter back to 0.
void clear();

}  // namespace GameStat
}  // namespace Game
