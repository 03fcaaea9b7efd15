// Placement nodes, unit records and the geometry of placed map nodes.
#include "Game/Cave/RandMapNodes.h"

#include <cstring>

#include "Game/Cave/CaveInfo.h"
#include "musl_math.h"

namespace Game {
namespace Cave {

namespace {
// Works out where units, doors and spawn spots lie on the cell grid and in the world, and keeps
// the nodes placed on them. A rotated unit holds its doors already turned; a map node adds its own
// cell position, and two doors meet when they face each other and yield the same door cell. Links
// and scores are stored on both sides of a joined door, so they should be changed through the
// methods here. Enemies, gates and items hang as children below a head node per map node, and the
// cost, occupancy and score methods walk those children.
constexpr float kQuarterTurn = -1.5707964f;
constexpr float kFullTurn = 6.2831855f;
}  // namespace

bool isItemName(const char* name) { return name != nullptr && std::strncmp(name, "item", 4) == 0; }

// Corrects by one turn at most, enough for the quarter turns used here: three of them, -4.71,
// become 1.57.
float wrapAngleOnce(float angle) {
  if (angle < 0.0f) return angle + kFullTurn;
  if (angle >= kFullTurn) return angle - kFullTurn;
  return angle;
}

float rootDistance(float d2) {
  if (d2 <= 0.0f) return 0.0f;
  // Goes through the inverse root, so zero has to be caught above. For 25 this is 25 * 0.2 = 5;
  // the rounding can differ slightly from a direct square root.
  const float inverse = static_cast<float>(1.0 / musl_sqrt(static_cast<double>(d2)));
  return d2 * inverse;
}

// Takes x from a and c, z from b and d, with the upper bound excluded. Rectangles that merely
// touch, such as 0 to 2 and 2 to 4, do not overlap, so units may lie side by side.
bool rectanglesOverlap(int a1, int a2, int b1, int b2, int c1, int c2, int d1, int d2) {
  const bool x = a1 >= c1 ? a1 < c2 : c1 < a2;
  const bool z = b1 >= d1 ? b1 < d2 : d1 < b2;
  return x && z;
}

// Enemy nodes.

EnemyNode::EnemyNode() { setName("EnemyNode"); }

EnemyNode::EnemyNode(TekiInfo* teki, BaseGen* spawn, int birthNum) : mTeki(teki), mSpawn(spawn), mBirthNum(birthNum) {
  setName("EnemyNode");
}

int EnemyNode::getObjectId() { return mTeki != nullptr ? mTeki->mTypeId : -1; }
int EnemyNode::getObjectType() { return mTeki != nullptr ? mTeki->mDropMode : 0; }
std::uint32_t EnemyNode::getExtraCode() { return mTeki != nullptr ? mTeki->mPelletCode : 0u; }

void EnemyNode::setPlacement(const Vector3f& position, float angle) {
  mPosX = position.x;
  mPosY = position.y;
  mPosZ = position.z;
  mAngle = angle;
}

// A spawn that the node's unit does not own puts the enemy at the unit's centre.
void EnemyNode::placeAtSpot(MapNode& node) {
  setPlacement(node.spawnPosition(mSpawn), node.spawnAngle(mSpawn));
}

ItemNode::ItemNode() { setName("ItemNode"); }
ItemNode::ItemNode(ItemInfo* item, BaseGen* spawn, int birthNum) : mItem(item), mSpawn(spawn), mBirthNum(birthNum) {
  setName("ItemNode");
}
int ItemNode::getObjectId() { return mItem != nullptr ? mItem->mPelletCode : -1; }

GateNode::GateNode() { setName("GateNode"); }
// The angle is not wrapped here: direction 1 gives -1.57, while doorAngle() gives 4.71 for the
// same direction.
GateNode::GateNode(GateInfo* gate, int door, int direction)
    : mGate(gate), mAngle(static_cast<float>(direction) * kQuarterTurn), mDoor(door) {
  setName("GateNode");
}
int GateNode::getObjectId() { return mGate != nullptr ? mGate->mKind : -1; }
float GateNode::getGateLife() { return mGate != nullptr ? mGate->mLife : 0.0f; }

FixObjNode::FixObjNode(int type, float angle, const Vector3f& position)
    : mType(type), mAngle(angle), mPosX(position.x), mPosY(position.y), mPosZ(position.z) {
  setName("FixObjNode");
}

// Unit records.

bool DoorNode::faces(const DoorNode& other) const {
  const int a = mDirection;
  const int b = other.mDirection;
  return (a == 0 && b == 2) || (a == 2 && b == 0) || (a == 1 && b == 3) || (a == 3 && b == 1);
}

// The door array and the adjust lists share one index, so both are filled in here. Doors past the
// limit are dropped without notice.
void UnitSpec::addDoor(int direction, int offset) {
  if (mDoorCount >= kMaxUnitDoors) return;
  auto* door = new DoorNode(direction, offset);
  if (door == nullptr) return;
  mDoors.add(door);
  mAdjusts[mDoorCount].setName("adjusts");
  mDoorArray[mDoorCount++] = door;
}

// Appends to the doors already there, so call it once per unit, after setRotation(). The doors
// keep the spec's order, which lets adjustList() use the same index for every rotation.
void RotatedUnit::applyRotation() {
  const bool odd = (mRotation & 1) != 0;
  mSizeX = odd ? mSpec->mSizeZ : mSpec->mSizeX;
  mSizeZ = odd ? mSpec->mSizeX : mSpec->mSizeZ;
  for (int i = 0; i < mSpec->mDoorCount && mDoorCount < kMaxUnitDoors; ++i) {
    const DoorNode* source = mSpec->mDoorArray[i];
    const int d = source->mDirection;
    const int turned = (d + mRotation) % 4;
    int offset = source->mOffset;
    const int span = (d == 0 || d == 2) ? mSpec->mSizeX : mSpec->mSizeZ;
    const bool lowFrom = d == 0 || d == 1;
    const bool lowTo = turned == 0 || turned == 1;
    // Offsets count from the low x or z end. Moving between the sides 0 or 1 and the sides 2 or 3
    // reverses that order: on a side of 2 cells, a door of direction 1 at offset 0 turned once
    // gets direction 2 and offset 2 - 1 - 0 = 1.
    if (lowFrom != lowTo) offset = span - 1 - offset;
    auto* door = new DoorNode(turned, offset);
    if (door == nullptr) return;
    mDoors.add(door);
    mDoorArray[mDoorCount++] = door;
  }
}

bool RotatedUnit::hasSpawnType(int type) const {
  const BaseGen* list = spawns();
  if (list == nullptr) return false;
  for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) {
    if (static_cast<BaseGen*>(n)->mSpawnType == type) return true;
  }
  return false;
}

// Map nodes.

MapNode::MapNode() : CNode("MapNode") {}

MapNode::MapNode(RotatedUnit* unit) : CNode("MapNode"), mUnit(unit) {
  // These three are list heads; the entries are their children, which is why the walks start at
  // getChild().
  mEnemies = new EnemyNode();
  mGates = new GateNode();
  mItems = new ItemNode();
  const int doors = unit != nullptr ? unit->mDoorCount : 0;
  // One slot per door and none for a unit without doors, so an index must be checked against
  // doorCount() before a slot is touched.
  if (doors > 0) mDoorSlots = new (QKRHeap::getCurrentHeap(), 4) DoorSlot[doors];
}

DoorNode* MapNode::doorAt(int i) const {
  return mUnit != nullptr && i >= 0 && i < mUnit->mDoorCount ? mUnit->mDoorArray[i] : nullptr;
}

int MapNode::doorDirection(int i) const {
  const DoorNode* door = doorAt(i);
  return door != nullptr ? door->mDirection : -1;
}

// Directions 1 and 2 add the unit's size, so their cell lies just outside the unit, while 0 and 3
// give a cell inside it. Neighbours thus agree on one cell: a 1 x 1 unit at (0, 0) has its
// direction 2 door at (0, 1), as has the direction 0 door of a unit placed at (0, 1). A bad index
// leaves cx and cz unchanged.
void MapNode::doorCell(int i, int& cx, int& cz) const {
  const DoorNode* door = doorAt(i);
  if (door == nullptr) return;
  switch (door->mDirection) {
    case 0: cx = mX + door->mOffset; cz = mZ; break;
    case 1: cx = mX + sizeX(); cz = mZ + door->mOffset; break;
    case 2: cx = mX + door->mOffset; cz = mZ + sizeZ(); break;
    case 3: cx = mX; cz = mZ + door->mOffset; break;
    default: break;
  }
}

// Solves doorCell() for the position: a unit 3 cells wide whose direction 1 door has offset 0 goes
// to (2, 2) to meet cell (5, 2). Overlap is not tested, so the caller asks fits() afterwards. If
// the doors do not face each other, the node does not move.
bool MapNode::placeByDoor(const DoorNode& other, int cx, int cz, int i) {
  const DoorNode* door = doorAt(i);
  if (door == nullptr || !door->faces(other)) return false;
  switch (door->mDirection) {
    case 0: setPosition(cx - door->mOffset, cz); break;
    case 1: setPosition(cx - sizeX(), cz - door->mOffset); break;
    case 2: setPosition(cx - door->mOffset, cz - sizeZ()); break;
    case 3: setPosition(cx, cz - door->mOffset); break;
    default: break;
  }
  return true;
}

// Writes both ends. Pass open doors, as the far side of an earlier link is not cleared here.
void MapNode::linkDoors(int i, MapNode* other, int j) {
  if (other == nullptr || i < 0 || i >= doorCount() || j < 0 || j >= other->doorCount()) return;
  mDoorSlots[i].mLinkedNode = other;
  mDoorSlots[i].mLinkedDoor = j;
  other->mDoorSlots[j].mLinkedNode = this;
  other->mDoorSlots[j].mLinkedDoor = i;
}

// Call this before taking a node off the floor, or its neighbours keep pointing at it. It also
// makes the neighbours' doors count as open again.
void MapNode::unlinkAll() {
  for (int i = 0; i < doorCount(); ++i) {
    DoorSlot& slot = mDoorSlots[i];
    if (slot.mLinkedNode == nullptr) continue;
    MapNode* other = slot.mLinkedNode;
    const int j = slot.mLinkedDoor;
    if (j >= 0 && j < other->doorCount()) {
      other->mDoorSlots[j].mLinkedNode = nullptr;
      other->mDoorSlots[j].mLinkedDoor = -1;
    }
    slot.mLinkedNode = nullptr;
    slot.mLinkedDoor = -1;
  }
}

// A joined door has one score, so the far slot gets the value too.
void MapNode::setDoorScore(int i, int value) {
  if (i < 0 || i >= doorCount()) return;
  mDoorSlots[i].mDoorScore = value;
  MapNode* other = mDoorSlots[i].mLinkedNode;
  const int j = mDoorSlots[i].mLinkedDoor;
  if (other != nullptr && j >= 0 && j < other->doorCount()) other->mDoorSlots[j].mDoorScore = value;
}

void MapNode::resetDoorScores() {
  // Resets this node's side alone; a full reset has to visit all nodes.
  for (int i = 0; i < doorCount(); ++i) mDoorSlots[i].mDoorScore = -1;
}

// The lists belong to the spec, so all rotations and placed copies of a unit share them.
CNode* MapNode::adjustList(int i) const {
  return mUnit != nullptr && i >= 0 && i < mUnit->mSpec->mDoorCount ? &mUnit->mSpec->mAdjusts[i] : nullptr;
}

namespace {

GateNode* firstGateOn(const MapNode& node, int door) {
  for (GateNode* g = static_cast<GateNode*>(node.mGates->getChild()); g != nullptr; g = g->next()) {
    if (g->mDoor == door) return g;
  }
  return nullptr;
}

bool enemyOn(const MapNode& node, int door) {
  for (EnemyNode* e = static_cast<EnemyNode*>(node.mEnemies->getChild()); e != nullptr; e = e->next()) {
    if (e->mDoor == door) return true;
  }
  return false;
}

int gateCost(const GateNode* gate) {
  if (gate == nullptr) return 0;
  // The life is cut to a whole number; a gate without info costs a flat 1000.
  return gate->mGate != nullptr ? static_cast<int>(gate->mGate->mLife) : 1000;
}

}  // namespace

// Either of the two joined units may hold the gate or enemy, so the far side is searched as well.
bool MapNode::isDoorOccupied(int i) const {
  if (firstGateOn(*this, i) != nullptr || enemyOn(*this, i)) return true;
  const MapNode* other = linkedNode(i);
  if (other == nullptr) return false;
  const int j = linkedDoor(i);
  return firstGateOn(*other, j) != nullptr || enemyOn(*other, j);
}

// Adds up both sides: a gate of life 1500 here and an enemy on the far side make 1505. Several
// enemies on one side still add 5 once, and only the first gate found on a side counts.
int MapNode::doorCost(int i) const {
  int cost = gateCost(firstGateOn(*this, i));
  if (enemyOn(*this, i)) cost += 5;
  const MapNode* other = linkedNode(i);
  if (other != nullptr) {
    const int j = linkedDoor(i);
    cost += gateCost(firstGateOn(*other, j));
    if (enemyOn(*other, j)) cost += 5;
  }
  return cost;
}

void MapNode::updateEnemyScore() {
  int score = 0;
  for (EnemyNode* e = static_cast<EnemyNode*>(mEnemies->getChild()); e != nullptr; e = e->next()) {
    // Enemies without a spawn add nothing. Three on type 0 spots and one on a type 1 spot score 3
    // * 2 + 10 = 16.
    if (e->mSpawn == nullptr) continue;
    if (e->mSpawn->mSpawnType == 0) score += e->mBirthNum * 2;
    if (e->mSpawn->mSpawnType == 1) score += e->mBirthNum * 10;
  }
  mEnemyScore = score;
}

void MapNode::centre(float& cx, float& cz) const {
  // Measured in cells, not world units: a unit 3 cells wide at x = 4 has its centre at 5.5.
  cx = static_cast<float>(mX) + static_cast<float>(sizeX()) * 0.5f;
  cz = static_cast<float>(mZ) + static_cast<float>(sizeZ()) * 0.5f;
}

bool MapNode::ownsSpawn(const BaseGen* spawn) const {
  const BaseGen* list = spawns();
  if (spawn == nullptr || list == nullptr) return false;
  for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) {
    if (n == spawn) return true;
  }
  return false;
}

Vector3f MapNode::spawnPosition(BaseGen* spawn) const {
  float cx = 0.0f, cz = 0.0f;
  centre(cx, cz);
  Vector3f out(cx * kCellWorld, 0.0f, cz * kCellWorld);
  // Null and foreign spawns are turned away before the spawn is read, leaving the unit's centre at
  // height 0.
  if (!ownsSpawn(spawn)) return out;
  const float lx = spawn->mPosition.x;
  const float lz = spawn->mPosition.z;
  // Spawn positions are relative to the unit's centre and turn the same way as the doors: with
  // rotation 1, (10, 0) becomes (0, 10).
  switch (rotation()) {
    case 0: out.x += lx; out.z += lz; break;
    case 1: out.x += -lz; out.z += lx; break;
    case 2: out.x += -lx; out.z += -lz; break;
    case 3: out.x += lz; out.z += -lx; break;
    default: break;
  }
  out.y = spawn->mPosition.y;
  return out;
}

float MapNode::spawnAngle(BaseGen* spawn) const {
  float angle = wrapAngleOnce(static_cast<float>(rotation()) * kQuarterTurn);
  // Converts the spawn's degrees to radians. The sum is not wrapped again, so it can exceed a full
  // turn: rotation 1 and 180 degrees give 4.71 + 3.14 = 7.85.
  if (ownsSpawn(spawn)) angle += spawn->mDirection * 3.1415927f / 180.0f;
  return angle;
}

Vector3f MapNode::doorPosition(int i) const {
  int cx = 0, cz = 0;
  doorCell(i, cx, cz);
  // Gives the middle of the door's edge: half a cell is added along the wall, while the other axis
  // stays on the cell border. A bad index gives the origin.
  switch (doorDirection(i)) {
    case 1:
    case 3: return Vector3f(static_cast<float>(cx) * kCellWorld, 0.0f, (static_cast<float>(cz) + 0.5f) * kCellWorld);
    case 0:
    case 2: return Vector3f((static_cast<float>(cx) + 0.5f) * kCellWorld, 0.0f, static_cast<float>(cz) * kCellWorld);
    default: return Vector3f(0.0f, 0.0f, 0.0f);
  }
}

float MapNode::doorAngle(int i) const { return wrapAngleOnce(static_cast<float>(doorDirection(i)) * kQuarterTurn); }

bool MapNode::hasEnemyOnSpawn(const BaseGen* spawn) const {
  for (EnemyNode* e = static_cast<EnemyNode*>(mEnemies->getChild()); e != nullptr; e = e->next()) {
    // Compared by address, so a null spawn matches an enemy that has none.
    if (e->mSpawn == spawn) return true;
  }
  return false;
}

bool MapNode::hasItemOnSpawn(const BaseGen* spawn) const {
  for (ItemNode* e = static_cast<ItemNode*>(mItems->getChild()); e != nullptr; e = e->next()) {
    if (e->mSpawn == spawn) return true;
  }
  return false;
}

}  // namespace Cave
}  // namespace Game
