// File: Game/Cave/RandMapUnits.h
//
// The steps of the random cave generator, in the order the floor builder
// runs them: `RandMapUnit` grows the layout from a start room by joining
// units door to door until the floor's room count is reached, then joins
// near doors with short corridors, closes the rest and repairs two
// patterns; `RandFixObjUnit` keeps the start, the exits and the versus
// nests and computes the route scores; `RandTekiUnit`, `RandSpotTekiUnit`
// and `RandCapTekiUnit` place the enemies; `RandItemUnit` the items (and
// answers the versus drop positions); `RandDoorGateUnit` the gates. Each
// step's draws come in the order it gives. Game thread only.
#pragma once

#include "Game/Cave/RandMapContext.h"

namespace Game {
namespace Cave {

class RandMapUnit : public QKRHeapObject {
 public:
  static constexpr int kMaxCapped = 16;
  static constexpr int kMaxIterations = 500;

  explicit RandMapUnit(RandMapContext* context);

  void create();
  int openDoorCount();
  // The k-th open door in placed order; false past the last.
  bool openDoorAt(int k, MapNode*& node, int& door);
  int placedIndex(MapNode* node);
  bool fits(MapNode& candidate);
  // Appends a node of the unit at (x, z); with finish joins the doors,
  // moves the floor to 0, 0 and reorders the candidates of its kind.
  MapNode* place(RotatedUnit* unit, int x, int z, bool finish);
  // Drops every placed node (their joins go with them).
  void clearPlaced();

  // The steps, reachable for tests.
  MapNode* chooseNext();
  MapNode* expand();
  MapNode* joinWithCorridor();
  MapNode* closeDoor();
  void pickCappedDoors();
  void repairBackToBack();
  void mergeStraightCorridors();
  void placeFixedLayout();
  void reorderCorridors();
  // The corridor turn of an open door of direction e towards a target door
  // of direction f at (dx, dz).
  static int turnDirection(int e, int f, int dx, int dz);

  RandMapContext* mContext;
  int mRoomTarget = 2;
  float mRouteRatio = 0.0f;
  bool mTooLarge = false;
  bool mCapPickPending = true;
  int mCappedCount = 0;
  float mCapChance = 0.0f;
  MapNode* mCappedNodes[kMaxCapped] = {};
  int mCappedDoors[kMaxCapped] = {};
  int mCandidateCounts[3] = {0, 0, 0};
  int mMaxDoors = 0;

 private:
  void joinOpenDoors();
  void normalise();
  void reorderCandidates(int kind);
  bool isCapped(MapNode* node, int door) const;
  bool tryDoors(MapNode& candidate, MapNode& node, int door, int cx, int cz);
  int countPlacedRooms();
};

class RandFixObjUnit : public QKRHeapObject {
 public:
  enum { kStart = 0, kHole = 1, kGeyser = 2, kNestA = 3, kNestB = 4, kFixedCount = 5 };

  explicit RandFixObjUnit(RandMapContext* context) : mContext(context) {}

  void placeStart();
  void updateScores();
  void placeExits();
  MapNode* fixedNode(int k) const { return k >= 0 && k < kFixedCount ? mFixedNodes[k] : nullptr; }
  BaseGen* fixedSpawn(int k) const { return k >= 0 && k < kFixedCount ? mFixedSpawns[k] : nullptr; }
  // The world position of a fixed object; out unchanged when it is not set.
  void startPosition(int k, Vector3f& out) const;
  void makeLayoutNodes(MapNode* node, ObjectLayout& layout);

  void placeStartPoint();
  void placeNests();
  // Route scores from one root.
  void scoresFrom(MapNode* root);
  bool isUsableExit(MapNode* node, BaseGen* spawn) const;

  RandMapContext* mContext;
  MapNode* mFixedNodes[kFixedCount] = {};
  BaseGen* mFixedSpawns[kFixedCount] = {};
  int mNestBValue = 0;
  int mNestAValue = 0;

 private:
  void resetScores();
  void seed(MapNode* root);
  void relax();
  void placeExitDeepest(int k);
  void placeExitWeighted(int k);
  MapNode* farthestSpot(MapNode* from, BaseGen*& spawn);
};

// The fixed count (w / 10 when |w| >= 10) and the random weight (w mod 10).
int fixedCount(int weight);
int randomWeight(int weight);

class RandTekiUnit : public QKRHeapObject {
 public:
  RandTekiUnit(RandMapContext* context, RandFixObjUnit* fixObj);

  void create();
  void setFixObj(RandFixObjUnit* fixObj) { mFixObj = fixObj; }

  // The parts of create, reachable for tests.
  void placeDoorEnemies();
  void placeSpotEnemies(int type);
  void placeGroups();
  void splitPelplants();
  TekiInfo* chooseTeki(int type, int placed);
  bool pickDoor(int side, MapNode*& node, int& door);
  bool pickSpot(int type, int side, MapNode*& node, BaseGen*& spawn);
  void placeGroup(MapNode& node, BaseGen& spawn, TekiInfo* teki, int count);

  RandMapContext* mContext;
  RandFixObjUnit* mFixObj;
  int mPlacedTotal = 0;
  int mEnemyLimit = 0;
  int mPlacedGroup = 0;
  int mPlacedSingle = 0;
  int mPlacedDoor = 0;
  int mPlacedSpecial = 0;
  int mTargetGroup = 0;
  int mTargetSingle = 0;
  int mTargetDoor = 0;
  int mTargetSpecial = 0;
  MapNode* mChosenNode = nullptr;
  BaseGen* mChosenSpawn = nullptr;
  TekiInfo* mChosenTeki = nullptr;

 private:
  int* placedOf(int type);
  int targetOf(int type) const;
  void versusFixedStep(int type);
  void versusFixedGroups();
  int sideWeight(const MapNode& node, int side) const;
  void placeOne(int type, MapNode* node, BaseGen* spawn, int door, TekiInfo* teki);
  MapNode* nearestGroupSpot(MapNode* nest, BaseGen* nestSpawn, BaseGen*& spot);
};

class RandSpotTekiUnit : public QKRHeapObject {
 public:
  explicit RandSpotTekiUnit(RandMapContext* context);
  void create();

  RandMapContext* mContext;
  int mPlaced = 0;
  int mTarget = 0;
};

class RandItemUnit;

class RandCapTekiUnit : public QKRHeapObject {
 public:
  explicit RandCapTekiUnit(RandMapContext* context);
  void setItemUnit(RandItemUnit* itemUnit) { mItemUnit = itemUnit; }
  void setFixObj(RandFixObjUnit* fixObj) { mFixObj = fixObj; }
  void create();

  RandMapContext* mContext;
  RandItemUnit* mItemUnit = nullptr;
  RandFixObjUnit* mFixObj = nullptr;
  EnemyNode* mPlainList;
  EnemyNode* mDropList;
  int mPlainPlaced = 0;
  int mDropPlaced = 0;

 private:
  void placeFromList(MapNode& cap, EnemyNode& list, int& placed);
  bool isExitUnit(MapNode* node) const;
};

class RandItemUnit : public QKRHeapObject {
 public:
  static constexpr int kMaxDropPositions = 16;

  explicit RandItemUnit(RandMapContext* context);
  void setFixObj(RandFixObjUnit* fixObj) { mFixObj = fixObj; }

  void create();
  bool isCapFree(MapNode* cap) const;
  void dropPosition(Vector3f& out, float ratio, int index);
  // A multi-position request of count positions between ratios a and b;
  // more than kMaxDropPositions is refused with a message.
  void dropPositions(Vector3f* out, int count, float a, float b);

  bool pickDeepest(MapNode*& node, BaseGen*& spawn);
  bool pickWeighted(MapNode*& node, BaseGen*& spawn);
  ItemInfo* chooseItem();

  int mPlaced = 0;
  int mItemLimit = 0;
  RandMapContext* mContext;
  RandFixObjUnit* mFixObj = nullptr;
  MapNode* mPickedNodes[kMaxDropPositions] = {};
  BaseGen* mPickedSpawns[kMaxDropPositions] = {};
  int mPickedCount = 0;
  // The side ratios of the last multi-position request.
  float mRatios[kMaxDropPositions] = {};

 private:
  Vector3f spotInUnit(MapNode& unit, int target);
};

class RandDoorGateUnit : public QKRHeapObject {
 public:
  explicit RandDoorGateUnit(RandMapContext* context);
  void setUnits(RandFixObjUnit* fixObj, RandItemUnit* itemUnit) {
    mFixObj = fixObj;
    mItemUnit = itemUnit;
  }
  void create();
  bool chooseDoor(MapNode*& node, int& door);

  RandMapContext* mContext;
  RandFixObjUnit* mFixObj = nullptr;
  RandItemUnit* mItemUnit = nullptr;
  int mPlaced = 0;
  int mGateLimit = 0;
  int mGateWeightSum = 0;
};

}  // namespace Cave
}  // namespace Game
