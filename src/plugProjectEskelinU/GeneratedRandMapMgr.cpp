// The random cave floor builder: set-up, generation in its fixed order, the
// room map's queries, the game's queries and the floor's serialised form.
#include <initializer_list>

#include <cstring>

#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/Cave/RandMapUnits.h"
#include "Game/RoomMapMgr.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {
namespace Cave {

namespace {

constexpr const char* kFile = "src/plugProjectEskelinU/RandMapMgr";
// Bounds the three stack arrays in getRandomEnemySpot; spots beyond this number are left out of
// the draw.
constexpr int kMaxEnemySpots = 512;
// At eight pixels a cell this allows 2048 pixels a side, which fits the 16-bit sizes given to
// createBuffer.
constexpr int kMaxRadarCells = 256;

}  // namespace

// Lives in the heap the builder was made in: when that heap goes, the
// program's current builder (if it is this one) goes with it.
class FloorLifetime : public QKRDisposer {
 public:
  explicit FloorLifetime(RandMapMgr* owner) : mOwner(owner) {}
  ~FloorLifetime() override {
    // A newer builder may already have taken randMapMgr, and the comparison leaves that one in
    // place.
    if (randMapMgr == mOwner) randMapMgr = nullptr;
  }
  RandMapMgr* mOwner;
};

GeneratedRandMapMgr::GeneratedRandMapMgr(int mode) : CNode("RandMapMgr"), mMode(mode) {
  mLifetime = new FloorLifetime(this);
}

// The radar image with its own buffer, released when its heap goes.
class RadarImage : public QKRDisposer {
 public:
  ~RadarImage() override { mTexture.releaseOwned(); }
  QUTTexture mTexture;
};

// Deleting mLifetime also clears randMapMgr if it still names this builder. mRadarTexture points
// into mRadarImage, so it is nulled and not deleted itself.
GeneratedRandMapMgr::~GeneratedRandMapMgr() {
  delete mLifetime;
  mLifetime = nullptr;
  delete mRadarImage;
  mRadarImage = nullptr;
  mRadarTexture = nullptr;
}

// The context comes first because each unit is built on it. The units are then linked to one
// another in a second pass, once all of them exist, since several need the fixed-object or item
// unit that is made later. An allocation that gives null is tolerated here; generate then declines
// to run.
void GeneratedRandMapMgr::setup(MapUnitInterface* units, int count, FloorInfo* floor, bool isLastFloor,
                                EditMapSet* editMap) {
  mContext = new RandMapContext(units, count, floor, isLastFloor, editMap, mMode);
  if (mContext == nullptr) return;
  mVersusFloor = mContext->mVersus ? 1 : 0;
  mMapUnit = new RandMapUnit(mContext);
  mTekiUnit = new RandTekiUnit(mContext, nullptr);
  mCapTekiUnit = new RandCapTekiUnit(mContext);
  mSpotTekiUnit = new RandSpotTekiUnit(mContext);
  mGateUnit = new RandDoorGateUnit(mContext);
  mItemUnit = new RandItemUnit(mContext);
  mFixObjUnit = new RandFixObjUnit(mContext);
  if (mTekiUnit != nullptr) mTekiUnit->setFixObj(mFixObjUnit);
  if (mCapTekiUnit != nullptr) {
    mCapTekiUnit->setItemUnit(mItemUnit);
    mCapTekiUnit->setFixObj(mFixObjUnit);
  }
  if (mGateUnit != nullptr) mGateUnit->setUnits(mFixObjUnit, mItemUnit);
  if (mItemUnit != nullptr) mItemUnit->setFixObj(mFixObjUnit);
}

void GeneratedRandMapMgr::loadResource(MapUnitInterface* units, int count, FloorInfo* floor, bool isLastFloor,
                                       void* argument) {
  setup(units, count, floor, isLastFloor, static_cast<EditMapSet*>(argument));
}

void GeneratedRandMapMgr::generate() {
  // With a unit missing, nothing is placed and mLayoutAttempts is left as it was.
  if (mContext == nullptr || mMapUnit == nullptr || mTekiUnit == nullptr || mCapTekiUnit == nullptr ||
      mSpotTekiUnit == nullptr || mGateUnit == nullptr || mItemUnit == nullptr || mFixObjUnit == nullptr) {
    return;
  }
  // Taken before the layout loop, so mDrawsTaken also counts the draws spent on layouts that were
  // thrown away.
  const std::uint32_t before = drawCount();
  // A layout that stays open is made again with the following draws; every
  // machine repeats the same attempts. Later steps read every door's join.
  mLayoutAttempts = 0;
  for (;;) {
    ++mLayoutAttempts;
    mMapUnit->create();
    const int open = mMapUnit->openDoorCount();
    // A layout with no open doors is not enough: an empty one has none either, so at least one
    // placed room is required as well.
    if (open == 0 && mContext->mPlaced.getChildCount() > 0) break;
    // The limit keeps the loop finite. Should the panic return, generation goes on with the last
    // layout, which is why this test stands before clearPlaced.
    if (mLayoutAttempts >= kMaxLayoutAttempts) {
      if (mContext->mPlaced.getChildCount() == 0) {
        Sys::panic(kFile, __LINE__, "cave floor has no room with a start spot\n");
      } else {
        Sys::panic(kFile, __LINE__, "cave floor still has %d open doors after %d layouts\n", open, mLayoutAttempts);
      }
      break;
    }
    mMapUnit->clearPlaced();
    // The edit map applies to the first attempt alone. A layout from it that stays open would
    // otherwise be tried again, so the later attempts go without it.
    if (mContext->mEditMap != nullptr) mContext->mEditMap = nullptr;
  }
  // This order is part of the result. The steps share one stream of random draws, so moving a step
  // that draws changes what the later ones get, and the same seed gives another floor. Each
  // updateScores follows a placing step, so that whatever comes next starts from refreshed scores.
  mFixObjUnit->placeStart();
  mFixObjUnit->updateScores();
  mFixObjUnit->placeExits();
  mTekiUnit->create();
  mFixObjUnit->updateScores();
  mSpotTekiUnit->create();
  mItemUnit->create();
  mCapTekiUnit->create();
  mFixObjUnit->updateScores();
  mGateUnit->create();

  makeRadarTexture();
  // Both values are fixed here, after the last placing step. serialise writes them, so draws made
  // later in play do not alter them.
  mDrawsTaken = drawCount() - before;
  mFinalState = qstl::rng::get_sim_state();
}

// Can be called again: the previous image is deleted first, so a texture pointer kept from an
// earlier call is no longer valid.
void GeneratedRandMapMgr::makeRadarTexture() {
  if (mContext == nullptr) return;
  delete mRadarImage;
  mRadarImage = nullptr;
  mRadarTexture = nullptr;
  int maxX = -12800, maxZ = -12800;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    // The image is measured from cell 0, so its width is the furthest right edge. A room at mX 4
    // that is 3 cells wide and one at mX 9 that is 2 wide give maxX 11, not 5.
    if (n->mX + n->sizeX() > maxX) maxX = n->mX + n->sizeX();
    if (n->mZ + n->sizeZ() > maxZ) maxZ = n->mZ + n->sizeZ();
  }
  // An empty floor (reported above) gets a one-cell image; a floor spans
  // far fewer cells than the image may hold.
  if (maxX <= 0) maxX = 1;
  if (maxZ <= 0) maxZ = 1;
  if (maxX > kMaxRadarCells) maxX = kMaxRadarCells;
  if (maxZ > kMaxRadarCells) maxZ = kMaxRadarCells;
  if (sys != nullptr) sys->heapStatusBegin("Radar Map Texture");
  mRadarImage = new RadarImage();
  if (mRadarImage != nullptr) {
    mRadarTexture = &mRadarImage->mTexture;
    // Each cell takes eight pixels a side, so 11 cells make a width of 88.
    mRadarTexture->createBuffer(static_cast<std::uint16_t>(maxX * 8), static_cast<std::uint16_t>(maxZ * 8), 0);
    if (mRadarTexture->getHeader() != nullptr) const_cast<std::uint8_t*>(mRadarTexture->getHeader())[1] = 2;
  }
  if (sys != nullptr) sys->heapStatusEnd("Radar Map Texture");
}

int GeneratedRandMapMgr::getPlacedCount() { return mContext != nullptr ? mContext->mPlaced.getChildCount() : 0; }

MapNode* GeneratedRandMapMgr::getPlaced(int index) {
  return mContext != nullptr ? static_cast<MapNode*>(childAt(mContext->mPlaced, index)) : nullptr;
}

const char* GeneratedRandMapMgr::getPlacedUnitName(int index) {
  MapNode* node = getPlaced(index);
  return node != nullptr ? node->unitName() : nullptr;
}

// For an index without a room it returns null and leaves x, z and rotation alone, so the caller
// should set them beforehand, as setRoomData does.
const char* GeneratedRandMapMgr::getPlacedUnitPose(int index, float& x, float& z, int& rotation) {
  MapNode* node = getPlaced(index);
  if (node == nullptr) return nullptr;
  node->centre(x, z);
  rotation = node->rotation();
  return node->unitName();
}

// The returned node is a dummy head holding -1 three times; the real links are its children, one
// for each door in door order. If door 1 joins door 0 of the room at index 3, its link is (1, 0,
// 3). An unjoined door still gets a link, with -1 for both the far door and the room.
RoomLink* GeneratedRandMapMgr::makeRoomLinks(int index) {
  MapNode* node = getPlaced(index);
  if (node == nullptr) return nullptr;
  auto* head = new RoomLink(-1, -1, -1);
  if (head == nullptr) return nullptr;
  for (int i = 0; i < node->doorCount(); ++i) {
    MapNode* other = node->linkedNode(i);
    // The index is the neighbour's place in mPlaced, the same numbering setRoomData uses for its
    // rooms.
    const int room = other != nullptr ? mMapUnit->placedIndex(other) : -1;
    auto* link = new RoomLink(static_cast<std::int16_t>(i), static_cast<std::int16_t>(other != nullptr ? node->linkedDoor(i) : -1),
                              static_cast<std::int16_t>(room));
    if (link != nullptr) head->add(link);
  }
  return head;
}

ObjectLayout* GeneratedRandMapMgr::makeObjectLayout(int index) {
  MapNode* node = getPlaced(index);
  if (node == nullptr) return nullptr;
  auto* layout = new ObjectLayout(node);
  // The layout is filled by the fixed-object unit, so this needs a completed setup, not just a
  // placed room.
  if (layout != nullptr) mFixObjUnit->makeLayoutNodes(node, *layout);
  return layout;
}

void GeneratedRandMapMgr::getStartPosition(Vector3f& out, bool second) {
  if (mFixObjUnit != nullptr) {
    // The second flag matters in versus mode alone, where it chooses between the two nests.
    // Otherwise both calls give the one start spot.
    const int k = mContext->mVersus ? (second ? RandFixObjUnit::kNestB : RandFixObjUnit::kNestA) : RandFixObjUnit::kStart;
    mFixObjUnit->startPosition(k, out);
  }
  // Adds to what is already in y, even when no fixed-object unit wrote to it, so the caller has to
  // pass a set vector.
  out.y += 50.0f;
}

// Rooms are numbered by their place in mPlaced, and the links use the same numbers. Run it before
// markVisited, which takes nodes out of that list and shifts the places of those behind them.
void GeneratedRandMapMgr::setRoomData(RoomMapMgr& map) {
  const int count = getPlacedCount();
  map.allocateRooms(count);
  for (int i = 0; i < count; ++i) {
    float x = 0.0f, z = 0.0f;
    int rotation = 0;
    const char* name = getPlacedUnitPose(i, x, z, rotation);
    map.makeRoom(name, x, z, rotation, i, makeRoomLinks(i), makeObjectLayout(i));
  }
  getStartPosition(map.mStartPositions[0], false);
  // Outside versus mode this stores the same position as the first entry.
  getStartPosition(map.mStartPositions[1], true);
}

void GeneratedRandMapMgr::setUnitTexture(int room, QUTTexture* texture) {
  MapNode* node = getPlaced(room);
  // The texture is kept on the unit's spec, not on the placed node, so it is reached through the
  // unit.
  if (node != nullptr && node->mUnit != nullptr) node->mUnit->mSpec->mRadarTexture = texture;
}

bool GeneratedRandMapMgr::isLastFloor() { return mContext != nullptr && mContext->mIsLastFloor; }

void GeneratedRandMapMgr::getItemDropPosition(Vector3f& out, float lo, float hi) {
  // Scales one draw into the range: with lo 0.2 and hi 0.6, a draw of 0.5 gives 0.4. The draw is
  // made even without an item unit, so the random stream moves on equally in both cases.
  const float ratio = drawFraction() * (hi - lo) + lo;
  if (mItemUnit != nullptr) mItemUnit->dropPosition(out, ratio, -1);
}

void GeneratedRandMapMgr::getItemDropPositions(Vector3f* out, int count, float a, float b) {
  if (mItemUnit != nullptr) mItemUnit->dropPositions(out, count, a, b);
}

// Here position is both input and output: distances are measured from it, then the chosen spot
// replaces it. Without a usable spot, position and angle keep their values.
void GeneratedRandMapMgr::getRandomEnemySpot(Vector3f& position, float& angle) {
  if (mContext == nullptr) return;
  MapNode* nodes[kMaxEnemySpots];
  BaseGen* spawns[kMaxEnemySpots];
  float weights[kMaxEnemySpots];
  int count = 0;
  float total = 0.0f;
  // markVisited moves rooms from one list to the other, so both are walked to keep visited rooms
  // in the draw.
  for (MapNode* list : {&mContext->mPlaced, &mContext->mVisited}) {
    for (MapNode* n = list->first(); n != nullptr; n = n->next()) {
      BaseGen* spawnList = n->spawns();
      for (CNode* s = spawnList != nullptr ? spawnList->getChild() : nullptr; s != nullptr && count < kMaxEnemySpots;
           s = s->getNext()) {
        auto* g = static_cast<BaseGen*>(s);
        if (g->mSpawnType != 0 && g->mSpawnType != 1) continue;
        const Vector3f d = n->spawnPosition(g) - position;
        nodes[count] = n;
        spawns[count] = g;
        // The weight is the distance from the given position, so farther spots are likelier. A
        // spot exactly there weighs zero and cannot be chosen.
        weights[count] = rootDistance(d.x * d.x + d.y * d.y + d.z * d.z);
        total += weights[count++];
      }
    }
  }
  if (count == 0) return;
  // Weights of 100 and 300 with a draw of 0.5 give a threshold of 200. The sum is 100 after the
  // first spot, which is not enough, and 400 after the second, which is taken.
  const float threshold = total * drawFraction();
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    sum += weights[i];
    if (sum > threshold) {
      position = nodes[i]->spawnPosition(spawns[i]);
      angle = nodes[i]->spawnAngle(spawns[i]);
      return;
    }
  }
}

// Radar map.

void GeneratedRandMapMgr::markVisited(const Vector3f& position) {
  if (mContext == nullptr) return;
  // Node positions and sizes are in cells, so the world position is brought to cells before
  // comparing.
  const float x = position.x / kCellWorld;
  const float z = position.z / kCellWorld;
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    // All four tests are strict, so a position exactly on the border between two rooms marks
    // neither.
    const bool inside = x > static_cast<float>(n->mX) && z > static_cast<float>(n->mZ) &&
                        x < static_cast<float>(n->mX + n->sizeX()) && z < static_cast<float>(n->mZ + n->sizeZ());
    if (!inside) continue;
    // A node sits in one list at a time, so it leaves mPlaced before joining mVisited. This breaks
    // the chain being walked, and the function therefore returns after this room without calling
    // next again.
    n->remove();
    mContext->mVisited.add(n);
    for (int i = 0; i < n->doorCount(); ++i) {
      MapNode* cap = n->linkedNode(i);
      // Neighbours of kind 0 are marked along with the room. The parent test skips those already
      // moved by an earlier visit from another side.
      if (cap != nullptr && cap->kind() == 0 && cap->getParent() == &mContext->mPlaced) {
        cap->remove();
        mContext->mVisited.add(cap);
      }
    }
    return;
  }
}

void GeneratedRandMapMgr::worldToRadar(const Vector3f& position, float& u, float& v) {
  // Both axes use the same factor: 850 world units come out as 40.
  u = position.x * 0.047058824f;
  v = position.z * 0.047058824f;
}

// Serialised form.

namespace {

// Serves two passes with the same calls: with a null out it just counts, and with a buffer it also
// stores.
struct Writer {
  std::uint8_t* out;
  int capacity;
  int size = 0;
  void byte(std::uint8_t b) {
    // Bytes beyond the capacity are dropped but still counted, so the final size tells how much
    // room the whole form needs.
    if (out != nullptr && size < capacity) out[size] = b;
    ++size;
  }
  void u32(std::uint32_t v) {
    // The highest byte goes first, so 0x01020304 is written as 01 02 03 04 whatever the machine's
    // own byte order.
    for (int s = 24; s >= 0; s -= 8) byte(static_cast<std::uint8_t>(v >> s));
  }
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float f) {
    std::uint32_t bits = 0;
    // Copies the exact bits with no rounding, so even 0.0 and -0.0 give different bytes.
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  }
  void text(const char* s) {
    // A null name is written like an empty one, as a single zero byte. That byte also keeps a name
    // apart from the fields after it.
    for (const char* p = s != nullptr ? s : ""; *p != '\0'; ++p) byte(static_cast<std::uint8_t>(*p));
    byte(0);
  }
};

// Pointers differ from run to run, so a spawn is written as its place in the node's list. No spawn
// gives -1, and one that is not in this node's list gives -2.
int spawnIndex(const MapNode& node, const BaseGen* spawn) {
  if (spawn == nullptr) return -1;
  int i = 0;
  BaseGen* list = node.spawns();
  for (CNode* s = list != nullptr ? list->getChild() : nullptr; s != nullptr; s = s->getNext(), ++i) {
    if (s == spawn) return i;
  }
  return -2;
}

}  // namespace

// Serialises twice, first to measure and then to fill a buffer of exactly that size. Zero means
// there is no result: no context, no layout attempted, or no memory for the buffer.
std::uint64_t GeneratedRandMapMgr::floorHash() {
  if (mContext == nullptr || mLayoutAttempts == 0) return 0;
  const int size = serialise(nullptr, 0);
  std::uint8_t* bytes = size > 0 ? static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(size), 4, nullptr)) : nullptr;
  if (bytes == nullptr) return 0;
  serialise(bytes, size);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // Each byte is mixed in before the multiplication, so the order of the bytes counts as well as
  // their values.
  for (int i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  QKRHeap::freeFromAnyHeap(bytes);
  return hash;
}

// Returns the size needed, whether or not out could hold it. The order and width of the fields are
// the format: adding, dropping or moving one changes the hash of each floor. Needs a completed
// setup, since the map and fixed-object units are used without a test.
int GeneratedRandMapMgr::serialise(std::uint8_t* out, int capacity) {
  Writer w{out, capacity};
  if (mContext == nullptr) return 0;
  w.i32(getPlacedCount());
  for (MapNode* n = mContext->mPlaced.first(); n != nullptr; n = n->next()) {
    w.text(n->unitName());
    w.i32(n->rotation());
    w.i32(n->mX);
    w.i32(n->mZ);
    w.i32(n->mScore);
    w.i32(n->mScoreMemory);
    w.i32(n->doorCount());
    for (int i = 0; i < n->doorCount(); ++i) {
      // Joins are written as room indices, with -1 for an unjoined door, so the bytes do not
      // depend on where the nodes lie in memory.
      w.i32(n->linkedNode(i) != nullptr ? mMapUnit->placedIndex(n->linkedNode(i)) : -1);
      w.i32(n->linkedDoor(i));
      w.i32(n->doorScore(i));
    }
    // Each list is preceded by its count, so lists of different lengths cannot run into one
    // another and look alike.
    w.i32(n->mEnemies->getChildCount());
    for (EnemyNode* e = static_cast<EnemyNode*>(n->mEnemies->getChild()); e != nullptr; e = e->next()) {
      w.i32(e->getObjectId());
      w.i32(e->getObjectType());
      w.i32(spawnIndex(*n, e->mSpawn));
      w.i32(e->mDoor);
      w.f32(e->mPosX);
      w.f32(e->mPosY);
      w.f32(e->mPosZ);
      w.f32(e->mAngle);
    }
    w.i32(n->mItems->getChildCount());
    for (ItemNode* e = static_cast<ItemNode*>(n->mItems->getChild()); e != nullptr; e = e->next()) {
      w.i32(e->getObjectId());
      w.i32(spawnIndex(*n, e->mSpawn));
      w.f32(e->mPosX);
      w.f32(e->mPosY);
      w.f32(e->mPosZ);
      w.f32(e->mAngle);
    }
    w.i32(n->mGates->getChildCount());
    for (GateNode* g = static_cast<GateNode*>(n->mGates->getChild()); g != nullptr; g = g->next()) {
      w.i32(g->getObjectId());
      w.i32(g->mDoor);
      w.f32(g->mAngle);
    }
  }
  for (int k = 0; k < RandFixObjUnit::kFixedCount; ++k) {
    MapNode* node = mFixObjUnit->fixedNode(k);
    // An unplaced fixed object still takes two fields of -1, which keeps this block the same
    // length on each floor.
    w.i32(node != nullptr ? mMapUnit->placedIndex(node) : -1);
    w.i32(node != nullptr ? spawnIndex(*node, mFixObjUnit->fixedSpawn(k)) : -1);
  }
  for (const bool second : {false, true}) {
    // A fresh zero vector for each round, because getStartPosition adds its height to whatever y
    // holds.
    Vector3f start(0.0f, 0.0f, 0.0f);
    getStartPosition(start, second);
    w.f32(start.x);
    w.f32(start.y);
    w.f32(start.z);
  }
  w.i32(mRadarTexture != nullptr ? mRadarTexture->getWidth() : 0);
  w.i32(mRadarTexture != nullptr ? mRadarTexture->getHeight() : 0);
  w.i32(mLayoutAttempts);
  // Two floors with the same rooms but a different number of draws still differ here, which shows
  // up machines that have drifted apart.
  w.u32(mDrawsTaken);
  // The generator's state when the floor was done: the floor's hash stays
  // the same while the game goes on drawing.
  w.u32(mFinalState);
  return w.size;
}

}  // namespace Cave
}  // namespace Game
