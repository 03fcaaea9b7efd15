// File: Game/Cave/RandMapNodes.h
//
// The records the random cave generator works on. Placement nodes say what
// stands in a placed unit (an enemy, a pellet, a gate on a door, or one of
// the fixed objects: hole, start, geyser and the two versus nests); the
// room map reads them through `ObjectLayoutNode`. Unit records: a unit's
// doors (`DoorNode`, direction 0 low z, 1 high x, 2 high z, 3 low x, and
// the offset along that edge) with the door-to-door links of each door
// (`AdjustNode`), the unit itself (`UnitSpec`), one copy per quarter turn
// (`RotatedUnit`), and a turned unit at a cell position (`MapNode`) with
// its door joins, door scores and route scores. One cell is 170 world
// units. Everything lives on the heap current while the floor is built and
// dies with it; nothing here is deleted one by one. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Cave/ObjectLayout.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"

class QUTTexture;

namespace Game {
namespace Cave {

struct TekiInfo;
struct ItemInfo;
struct GateInfo;
struct MapNode;

// The largest number of doors a unit may have.
constexpr int kMaxUnitDoors = 16;
constexpr float kCellWorld = 170.0f;

// Whether name begins with the four letters "item".
bool isItemName(const char* name);

struct EnemyNode : public ObjectLayoutNode {
  EnemyNode();
  EnemyNode(TekiInfo* teki, BaseGen* spawn, int birthNum);
  int getObjectId() override;
  int getObjectType() override;
  int getBirthCount() override { return mBirthNum; }
  float getDirection() override { return mAngle; }
  int getDoorIndex() override { return mDoor; }
  void getBirthPosition(float& x, float& z) override {
    x = mPosX;
    z = mPosZ;
  }
  std::uint32_t getExtraCode() override;

  void setPlacement(const Vector3f& position, float angle);
  void setDoor(int door) { mDoor = door; }
  // At the unit's spawn point of this enemy (the unit's centre and turn
  // without one).
  void placeAtSpot(MapNode& node);
  EnemyNode* next() { return static_cast<EnemyNode*>(getNext()); }

  TekiInfo* mTeki = nullptr;
  BaseGen* mSpawn = nullptr;
  int mDoor = -1;
  int mBirthNum = 0;
  float mAngle = 0.0f;
  float mPosX = 0.0f;
  float mPosY = 0.0f;
  float mPosZ = 0.0f;
};

struct ItemNode : public ObjectLayoutNode {
  ItemNode();
  ItemNode(ItemInfo* item, BaseGen* spawn, int birthNum);
  int getObjectId() override;
  int getObjectType() override { return 1; }
  int getBirthCount() override { return mBirthNum; }
  float getDirection() override { return mAngle; }
  int getDoorIndex() override { return -1; }
  void getBirthPosition(float& x, float& z) override {
    x = mPosX;
    z = mPosZ;
  }
  std::uint32_t getExtraCode() override { return 0; }
  ItemNode* next() { return static_cast<ItemNode*>(getNext()); }

  ItemInfo* mItem = nullptr;
  BaseGen* mSpawn = nullptr;
  int mBirthNum = 0;
  float mAngle = 0.0f;
  float mPosX = 0.0f;
  float mPosY = 0.0f;
  float mPosZ = 0.0f;
};

struct GateNode : public ObjectLayoutNode {
  GateNode();
  // The angle is the door direction x -pi/2, not wrapped.
  GateNode(GateInfo* gate, int door, int direction);
  int getObjectId() override;
  int getObjectType() override { return 2; }
  int getBirthCount() override { return 1; }
  float getDirection() override { return mAngle; }
  int getDoorIndex() override { return mDoor; }
  void getBirthPosition(float&, float&) override {}
  std::uint32_t getExtraCode() override { return 0; }
  float getGateLife() override;
  GateNode* next() { return static_cast<GateNode*>(getNext()); }

  GateInfo* mGate = nullptr;
  float mAngle = 0.0f;
  int mDoor = 0;
};

// A fixed object: the head of its kind holds one child with the placement.
struct FixObjNode : public ObjectLayoutNode {
  FixObjNode(int type, float angle, const Vector3f& position);
  int getObjectId() override { return 1; }
  int getObjectType() override { return mType; }
  int getBirthCount() override { return 1; }
  float getDirection() override { return mAngle; }
  int getDoorIndex() override { return -1; }
  void getBirthPosition(float& x, float& z) override {
    x = mPosX;
    z = mPosZ;
  }
  std::uint32_t getExtraCode() override { return 0; }

  int mType = 0;
  float mAngle = 0.0f;
  float mPosX = 0.0f;
  float mPosY = 0.0f;
  float mPosZ = 0.0f;
};

struct DoorNode : public CNode, public QKRHeapObject {
  DoorNode() : CNode("DoorNode") {}
  DoorNode(int direction, int offset) : CNode("DoorNode"), mDirection(direction), mOffset(offset) {}
  // 0 and 2, or 1 and 3.
  bool faces(const DoorNode& other) const;

  int mDirection = -1;
  int mOffset = -1;
};

struct AdjustNode : public CNode, public QKRHeapObject {
  AdjustNode() : CNode("AdjustNode") {}
  AdjustNode(int targetDoor, int cost, int tekiFlag)
      : CNode("AdjustNode"), mTargetDoor(targetDoor), mCost(cost), mTekiFlag(tekiFlag) {}
  AdjustNode* next() { return static_cast<AdjustNode*>(getNext()); }

  int mTargetDoor = -1;
  int mCost = -1;
  int mTekiFlag = -1;
};

struct UnitSpec : public QKRHeapObject {
  // Doors (at most kMaxUnitDoors) and one adjust-list head per door.
  void addDoor(int direction, int offset);
  int getDoorCount() const { return mDoorCount; }

  CNode mDoors{"doors"};
  CNode mAdjusts[kMaxUnitDoors];
  DoorNode* mDoorArray[kMaxUnitDoors] = {};
  int mDoorCount = 0;
  QUTTexture* mRadarTexture = nullptr;
  BaseGen* mSpawns = nullptr;
  const char* mName = nullptr;
  int mUnitIndex = 0;
  int mKind = 0;
  int mSizeX = 0;
  int mSizeZ = 0;
};

struct RotatedUnit : public QKRHeapObject {
  explicit RotatedUnit(UnitSpec* spec) : mSpec(spec) {}
  void setRotation(int rotation) { mRotation = rotation; }
  // Sizes swap on odd turns; door directions turn, and offsets mirror
  // where the edge runs the other way after the turn.
  void applyRotation();

  const char* unitName() const { return mSpec->mName; }
  int unitIndex() const { return mSpec->mUnitIndex; }
  int kind() const { return mSpec->mKind; }
  BaseGen* spawns() const { return mSpec->mSpawns; }
  int doorCount() const { return mDoorCount; }
  // Whether the unit's spawn list holds a spawn of that type.
  bool hasSpawnType(int type) const;

  CNode mDoors{"doors"};
  DoorNode* mDoorArray[kMaxUnitDoors] = {};
  int mDoorCount = 0;
  UnitSpec* mSpec;
  int mRotation = 0;
  int mSizeX = 0;
  int mSizeZ = 0;
};

struct DoorSlot {
  MapNode* mLinkedNode = nullptr;
  int mLinkedDoor = -1;
  int mDoorScore = -1;
};

struct MapNode : public CNode, public QKRHeapObject {
  // A list head.
  MapNode();
  // A node of the unit with its enemy, gate and item lists and one slot
  // per door.
  explicit MapNode(RotatedUnit* unit);

  MapNode* next() { return static_cast<MapNode*>(getNext()); }
  MapNode* first() { return static_cast<MapNode*>(getChild()); }

  int doorCount() const { return mUnit != nullptr ? mUnit->mDoorCount : 0; }
  DoorNode* doorAt(int i) const;
  int doorDirection(int i) const;
  void doorCell(int i, int& cx, int& cz) const;
  bool placeByDoor(const DoorNode& other, int cx, int cz, int i);
  void setPosition(int x, int z) {
    mX = x;
    mZ = z;
  }
  int kind() const { return mUnit != nullptr ? mUnit->kind() : -1; }
  int sizeX() const { return mUnit->mSizeX; }
  int sizeZ() const { return mUnit->mSizeZ; }
  const char* unitName() const { return mUnit != nullptr ? mUnit->unitName() : nullptr; }
  int rotation() const { return mUnit != nullptr ? mUnit->mRotation : 0; }
  BaseGen* spawns() const { return mUnit != nullptr ? mUnit->spawns() : nullptr; }
  bool isItemCap() const { return kind() == 0 && isItemName(unitName()); }

  void linkDoors(int i, MapNode* other, int j);
  void unlinkAll();
  bool isDoorLinked(int i) const { return i >= 0 && i < doorCount() && mDoorSlots[i].mLinkedNode != nullptr; }
  MapNode* linkedNode(int i) const { return i >= 0 && i < doorCount() ? mDoorSlots[i].mLinkedNode : nullptr; }
  int linkedDoor(int i) const { return i >= 0 && i < doorCount() ? mDoorSlots[i].mLinkedDoor : -1; }
  int doorScore(int i) const { return i >= 0 && i < doorCount() ? mDoorSlots[i].mDoorScore : -1; }
  bool isDoorScored(int i) const { return doorScore(i) >= 0; }
  void setDoorScore(int i, int value);
  void resetDoorScores();
  CNode* adjustList(int i) const;
  bool isDoorOccupied(int i) const;
  int doorCost(int i) const;
  void updateEnemyScore();
  void setScore(int v) { mScore = v; }
  void keepScore() { mScoreMemory = mScore; }
  void subtractScore() { mScoreMemory -= mScore; }

  void centre(float& cx, float& cz) const;
  Vector3f spawnPosition(BaseGen* spawn) const;
  float spawnAngle(BaseGen* spawn) const;
  Vector3f doorPosition(int i) const;
  float doorAngle(int i) const;
  // Whether the spawn is one of this unit's.
  bool ownsSpawn(const BaseGen* spawn) const;
  // Counts of what stands here.
  int itemCount() const { return mItems->getChildCount(); }
  bool hasEnemyOnSpawn(const BaseGen* spawn) const;
  bool hasItemOnSpawn(const BaseGen* spawn) const;

  RotatedUnit* mUnit = nullptr;
  EnemyNode* mEnemies = nullptr;
  GateNode* mGates = nullptr;
  ItemNode* mItems = nullptr;
  DoorSlot* mDoorSlots = nullptr;
  int mX = -1;
  int mZ = -1;
  int mEnemyScore = -1;
  int mScore = -1;
  int mScoreMemory = -1;
};

// Cell rectangles [a1, a2) x [b1, b2) and [c1, c2) x [d1, d2).
bool rectanglesOverlap(int a1, int a2, int b1, int b2, int c1, int c2, int d1, int d2);
// Wraps an angle once into [0, 2 pi).
float wrapAngleOnce(float angle);
// d2 x (1 / sqrt(d2)), the root in double precision rounded to single.
float rootDistance(float d2);

}  // namespace Cave
}  // namespace Game
