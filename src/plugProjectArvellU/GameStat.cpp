// The tufflet counters.
#include "Game/GameStat.h"

#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace GameStat {

namespace {
constexpr const char* kFile = "gameStat";

// A null tufflet counts as colour 0, so inc and dec with null still change a counter.
int colourOf(Tuff* tuff) { return tuff != nullptr ? tuff->mColourKind : 0; }

// Guards the array index for the writers, which leave the counts alone when it returns false.
// get() makes its own range test and answers 0 without a panic.
bool validColour(int colour) {
  if (colour >= 0 && colour < TuffCounter::kColourCount) return true;
  Sys::panic(kFile, __LINE__, "T2Assert");
  return false;
}

// A negative colour asks for the total: with 4 of colour 0 and 6 of colour 1, colour -1 gives 10
// and colour 1 gives 6.
int sum(const TuffCounter& counter, int colour) { return colour < 0 ? counter.total() : counter.get(colour); }
}  // namespace

TuffCounter aliveTuffs;
TuffCounter sproutTuffs;
TuffCounter wildTuffs;
BucketCounters formationTuffs;
BucketCounters workTuffs;

int TuffCounter::total() const {
  int result = 0;
  for (std::int32_t count : mCounts) result += count;
  return result;
}

int TuffCounter::get(int colour) const { return colour >= 0 && colour < kColourCount ? mCounts[colour] : 0; }

void TuffCounter::clear() {
  for (std::int32_t& count : mCounts) count = 0;
}

void TuffCounter::inc(Tuff* tuff) { incColor(colourOf(tuff)); }
void TuffCounter::dec(Tuff* tuff) { decColor(colourOf(tuff)); }

void TuffCounter::incColor(int colour) {
  if (validColour(colour)) ++mCounts[colour];
}

void TuffCounter::decColor(int colour) {
  if (validColour(colour)) --mCounts[colour];
}

// Indices 0 to 3 have their own bucket; any other index shares the one that t2_no_navi_bucket()
// names.
int captainBucket(int captainIndex) {
  if (captainIndex >= 0 && captainIndex < 4) return captainIndex;
  return t2_no_navi_bucket();
}

namespace {
int bucketOf(Tuff* tuff) {
  return captainBucket(tuff != nullptr && tuff->mNavi != nullptr ? tuff->mNavi->mNaviIndex : -1);
}
}  // namespace

void incCaptainBucket(BucketCounters& counters, Tuff* tuff) { counters[bucketOf(tuff)].inc(tuff); }
// The bucket comes from the tufflet's mNavi at the time of the call, so count it out before mNavi
// changes, or another captain's counter drops.
void decCaptainBucket(BucketCounters& counters, Tuff* tuff) { counters[bucketOf(tuff)].dec(tuff); }

int getAliveTuffs(int colour) { return sum(aliveTuffs, colour); }
int getMapTuffs(int colour) { return sum(aliveTuffs, colour) + sum(sproutTuffs, colour); }
int getWildTuffs(int colour) { return sum(wildTuffs, colour); }

// Without play data the answer is the map's count alone.
int getAllTuffs(int colour) {
  int kept = 0;
  if (playData != nullptr) kept = colour < 0 ? playData->mContainer.getTotal() : playData->mContainer.getColorSum(colour);
  return getMapTuffs(colour) + kept;
}

void clear() {
  for (TuffCounter& counter : formationTuffs) counter.clear();
  sproutTuffs.clear();
  for (TuffCounter& counter : workTuffs) counter.clear();
  aliveTuffs.clear();
  wildTuffs.clear();
}

}  // namespace GameStat
}  // namespace Game
