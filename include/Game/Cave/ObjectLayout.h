// File: Game/Cave/ObjectLayout.h
//
// What the cave generator lays out in a room, and what the map units say
// about their spawn points. `ObjectLayout` hands a room its nodes by
// object type (0 enemies, 1 pellets, 2 gates, 3 the hole, 4 the pod, 5
// geysers, 6 and 7 the onyons of colours 0 and 1); `ObjectLayoutNode` is
// one of them. `BaseGen` is one spawn point of a map unit's "layout.txt"
// (an int count, then per point: type, x y z, direction, radius, minimum,
// maximum), its head the list of them. `RoomLink` joins a door of a room
// to a door of another. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"

class Stream;

namespace Game {

struct RoomLink : public CNode, public QKRHeapObject {
  RoomLink(std::int16_t doorID, std::int16_t otherDoorID, std::int16_t otherRoomIndex)
      : CNode("RoomLink"), mDoorID(doorID), mOtherDoorID(otherDoorID), mOtherRoomIndex(otherRoomIndex) {}
  std::int16_t mDoorID;
  std::int16_t mOtherDoorID;
  std::int16_t mOtherRoomIndex;
};

namespace Cave {

enum ObjectType : int {
  kEnemy = 0,
  kPellet = 1,
  kGate = 2,
  kHole = 3,
  kPod = 4,
  kGeyser = 5,
  kOnyonBlue = 6,
  kOnyonRed = 7,
  kObjectTypeCount = 8,
};

// One object laid out in a room. The defaults suit kinds that do not
// carry the value.
struct ObjectLayoutNode : public CNode, public QKRHeapObject {
  ObjectLayoutNode() : CNode("ObjectLayoutNode") {}
  virtual int getObjectId() { return mId; }
  // The enemy entry's "$" value.
  virtual int getObjectType() { return mDropMode; }
  virtual int getBirthCount() { return mBirthCount; }
  virtual float getDirection() { return mDirection; }
  virtual int getDoorIndex() { return mDoorIndex; }
  virtual void getBirthPosition(float& x, float& z) {
    x = mX;
    z = mZ;
  }
  // The pellet an enemy carries (0 none).
  virtual std::uint32_t getExtraCode() { return mExtraCode; }
  // The life of a gate node's gate.
  virtual float getGateLife() { return mGateLife; }

  int mId = 0;
  int mDropMode = 0;
  int mBirthCount = 1;
  float mDirection = 0.0f;
  int mDoorIndex = -1;
  float mX = 0.0f;
  float mZ = 0.0f;
  std::uint32_t mExtraCode = 0;
  float mGateLife = 0.0f;
};

struct MapNode;

// A room's lists by type. By default each type has a list of its own whose
// nodes the layout owns; a generated room's layout shows the placed unit's
// enemy, pellet and gate lists and the fixed-object heads set with setList
// (none owned: they live as long as the heap of the floor).
struct ObjectLayout : public QKRHeapObject {
  ObjectLayout();
  // The unit's enemies, items and gates; the fixed objects start empty.
  explicit ObjectLayout(MapNode* node);
  virtual ~ObjectLayout();
  // The child count of the type's list (0 without one).
  virtual int getCount(int type);
  // The i-th node of a type; null past the end or without a list.
  virtual ObjectLayoutNode* getNode(int type, int index);
  // Appends to the type's own list.
  void add(int type, ObjectLayoutNode* node);
  void setList(int type, ObjectLayoutNode* head);

  CNode mNodes[kObjectTypeCount];
  CNode* mHeads[kObjectTypeCount];
};

struct BaseGen : public CNode, public QKRHeapObject {
  BaseGen() : CNode("BaseGen") {}
  ~BaseGen() override;
  // Appends the points of a spawn-point list; a count beyond the data is
  // refused with a message.
  void read(Stream& stream);

  std::int32_t mSpawnType = 0;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mDirection = 0.0f;
  float mRadius = 0.0f;
  std::int32_t mMinimum = 1;
  std::int32_t mMaximum = 1;
};

}  // namespace Cave
}  // namespace Game
