// File: Game/Cave/RandMapContext.h
//
// What every step of the random cave generator shares: the floor
// information, the usable units in their four turns sorted into caps,
// rooms and corridors (each list shuffled), the floor's enemy, cap-enemy,
// gate and item kinds, and the units placed and visited so far. The
// constructor's order fixes its random draws. `EditMapSet` is a set of
// fixed versus layouts read from text: the chance of using one, the count,
// then per layout its entry count and entries (unit name, turn, cell x and
// z). Every draw goes through `Cave::draw`, the game's rand() unless a
// test installed a source, and is counted. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Cave/RandMapNodes.h"

namespace Game {

class MapUnitInterface;

namespace Cave {

struct FloorInfo;

// One draw, 0 to 32767.
int draw();
// A draw as a fraction (draw x 2^-15).
float drawFraction();
// A random index below n: (int)(fraction x n).
int drawIndex(int n);
// Draws taken since the last reset.
std::uint32_t drawCount();
void resetDrawCount();
// A source of draws in place of the game's rand() (null puts it back).
using DrawSource = int (*)(void* context);
void setDrawSource(DrawSource source, void* context);

class EditMapSet : public QKRHeapObject {
 public:
  static constexpr int kMaxLayouts = 256;
  static constexpr int kMaxEntries = 512;

  struct Entry {
    char* mUnitName = nullptr;
    int mRotation = 0;
    int mX = 0;
    int mZ = 0;
  };
  struct Layout {
    int mEntryCount = 0;
    Entry* mEntries = nullptr;
  };

  // Loads the file whole; a missing file is fatal "edit map none : %s\n".
  // False (with a message, nothing kept) for counts that are negative or
  // larger than the text can hold.
  bool read(const char* path);
  bool read(Stream& stream);
  int select(int index);

  float mProbability = 0.0f;
  int mMapCount = 0;
  Layout* mLayouts = nullptr;
  int mSelected = -128;
};

class RandMapContext : public QKRHeapObject {
 public:
  // mode -1 takes the game system's mode (story without one).
  RandMapContext(MapUnitInterface* units, int unitCount, FloorInfo* floorInfo, bool isLastFloor,
                 EditMapSet* editMap, int mode = -1);

  // Whether a TekiInfo is of the Pom family (types 82 and 3 to 8).
  static bool isPom(const TekiInfo* teki);

  bool mIsLastFloor = false;
  bool mHasExitFountain = false;
  bool mVersus = false;
  bool mStoryRules = false;
  int mMode = 0;
  FloorInfo* mFloorInfo = nullptr;
  MapNode mAllUnits;
  MapNode mCandidates[3];
  EnemyNode mTekiKinds;
  EnemyNode mCapTekiPlain;
  EnemyNode mCapTekiDrop;
  GateNode mGateKinds;
  ItemNode mItemKinds;
  MapNode mPlaced;
  MapNode mVisited;
  EditMapSet* mEditMap = nullptr;

 private:
  void buildSpecs(MapUnitInterface* units, int unitCount);
  void orderAllUnits();
  void buildCandidates();
  void buildKinds();
};

// Moves a child of a list to its tail.
void moveToTail(CNode& list, CNode* child);
// The index-th child, null outside the list.
CNode* childAt(CNode& list, int index);

}  // namespace Cave
}  // namespace Game
