// File: Game/Cave/RandMapMgr.h
//
// What the room map builder asks of the cave generator: given the floor's
// unit list and floor information, lay the floor out, name the unit of
// every room, place the rooms in the map (allocateRooms, then makeRoom for
// every room in order) with their start positions, and take each room's
// radar texture. `Game::Cave::randMapMgr` is the generator of the floor
// being built. `ScriptedRandMapMgr` places rooms given to it (unit, cell,
// direction, door links, object layout): the generator until the random
// one exists, and the floors of tests and tools. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Cave/ObjectLayout.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class QUTTexture;

namespace Game {

class MapUnitInterface;
class RoomMapMgr;

namespace Cave {

struct FloorInfo;

class RandMapMgr : public QKRHeapObject {
 public:
  virtual ~RandMapMgr();
  virtual void loadResource(MapUnitInterface* units, int count, FloorInfo* floor, bool isLastFloor,
                            void* argument) = 0;
  virtual void create() = 0;
  virtual int getNumRooms() = 0;
  virtual const char* getUseUnitName(int room) = 0;
  // allocateRooms and makeRoom for every room, then the start positions.
  virtual void setRoomData(RoomMapMgr& map) = 0;
  virtual void setUnitTexture(int room, QUTTexture* texture) {}
  // Moves the position and facing to an enemy spot of the floor picked at
  // random, farther spots likelier (one draw); nothing without one.
  virtual void getRandomEnemySpot(Vector3f& /*position*/, float& /*angle*/) {}

  // Whether the floor lets the bosses drop their boss drop.
  std::uint8_t mBossDropFlag = 0;
  // Whether the floor was laid out for versus play (set by the builder).
  std::uint8_t mVersusFloor = 0;
};

extern RandMapMgr* randMapMgr;

class RandMapContext;
class RandMapUnit;
class RandTekiUnit;
class RandCapTekiUnit;
class RandSpotTekiUnit;
class RandDoorGateUnit;
class RandItemUnit;
class RandFixObjUnit;
class EditMapSet;
class RadarImage;
class FloorLifetime;
struct MapNode;

// The random floor builder: lays the floor out from the unit records and
// the floor information, places start, exits, nests, enemies, items and
// gates, and answers the room map and the game about the result. The
// random draws come in a fixed order, so a seed gives one floor on every
// machine. `loadResource` is the set-up (its argument the versus fixed
// layouts or null), `create` the generation.
class GeneratedRandMapMgr : public RandMapMgr, public CNode {
 public:
  // Layouts tried before a floor that stays open is given up.
  static constexpr int kMaxLayoutAttempts = 4;

  // mode -1 takes the game system's mode.
  explicit GeneratedRandMapMgr(int mode = -1);
  ~GeneratedRandMapMgr() override;

  void setup(MapUnitInterface* units, int count, FloorInfo* floor, bool isLastFloor, EditMapSet* editMap);
  void generate();
  // The radar image of the placed units' extent, 8 pixels a cell (one cell
  // for an empty floor), 4-bit intensity.
  void makeRadarTexture();

  void loadResource(MapUnitInterface* units, int count, FloorInfo* floor, bool isLastFloor,
                    void* argument) override;
  void create() override { generate(); }
  int getNumRooms() override { return getPlacedCount(); }
  const char* getUseUnitName(int room) override { return getPlacedUnitName(room); }
  void setRoomData(RoomMapMgr& map) override;
  void setUnitTexture(int room, QUTTexture* texture) override;

  int getPlacedCount();
  MapNode* getPlaced(int index);
  const char* getPlacedUnitName(int index);
  const char* getPlacedUnitPose(int index, float& x, float& z, int& rotation);
  RoomLink* makeRoomLinks(int index);
  ObjectLayout* makeObjectLayout(int index);
  void getStartPosition(Vector3f& out, bool second);
  bool isLastFloor();
  void getItemDropPosition(Vector3f& out, float lo, float hi);
  void getItemDropPositions(Vector3f* out, int count, float a, float b);
  void getRandomEnemySpot(Vector3f& position, float& angle) override;

  // The radar map: units revealed by the captain's position, painted on
  // request during a frame's drawing.
  void markVisited(const Vector3f& position);
  void requestRadarRedraw() { mRadarRequest = true; }
  void drawRadar(Graphics& graphics);
  QUTTexture* getRadarTexture() { return mRadarTexture; }
  void worldToRadar(const Vector3f& position, float& u, float& v);

  // The generated floor as bytes: placed units with turns and joins, every
  // layout node, start positions, radar size, draws and the final
  // generator state (floats as bit patterns).
  int serialise(std::uint8_t* out, int capacity);
  // The serialised floor folded to 64 bits (FNV-1a), for the per-tick
  // digest; 0 before generation.
  std::uint64_t floorHash();

  int mMode;
  RandMapContext* mContext = nullptr;
  RandMapUnit* mMapUnit = nullptr;
  RandTekiUnit* mTekiUnit = nullptr;
  RandCapTekiUnit* mCapTekiUnit = nullptr;
  RandSpotTekiUnit* mSpotTekiUnit = nullptr;
  RandDoorGateUnit* mGateUnit = nullptr;
  RandItemUnit* mItemUnit = nullptr;
  RandFixObjUnit* mFixObjUnit = nullptr;
  bool mRadarRequest = false;
  QUTTexture* mRadarTexture = nullptr;
  RadarImage* mRadarImage = nullptr;
  FloorLifetime* mLifetime = nullptr;
  // Layouts made by generate (1 unless one stayed open).
  int mLayoutAttempts = 0;
  std::uint32_t mDrawsTaken = 0;
  // The game's generator state when generate ended.
  std::uint32_t mFinalState = 0;
};

class ScriptedRandMapMgr : public RandMapMgr {
 public:
  static constexpr int kMaxRooms = 32;

  struct Room {
    const char* mUnitName = nullptr;
    int mX = 0;
    int mZ = 0;
    int mDirection = 0;
    CNode mLinks{"links"};
    ObjectLayout* mLayout = nullptr;
    QUTTexture* mTexture = nullptr;
  };

  ~ScriptedRandMapMgr() override;

  // A room of the unit at cell (x, z) turned by direction x -90 degrees;
  // the layout (may be null) stays the caller's. Its index, -1 when full.
  int addRoom(const char* unitName, int x, int z, int direction, ObjectLayout* layout);
  // Joins door `door` of `room` to door `otherDoor` of room `otherRoom`.
  void addLink(int room, int door, int otherDoor, int otherRoom);
  void setStartPosition(int index, const Vector3f& position) { mStart[index & 1] = position; }

  void loadResource(MapUnitInterface* units, int count, FloorInfo* floor, bool isLastFloor,
                    void* argument) override;
  void create() override {}
  int getNumRooms() override { return mRoomCount; }
  const char* getUseUnitName(int room) override;
  void setRoomData(RoomMapMgr& map) override;
  void setUnitTexture(int room, QUTTexture* texture) override;

  Room mRooms[kMaxRooms];
  int mRoomCount = 0;
  Vector3f mStart[2] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  FloorInfo* mFloorInfo = nullptr;
  int mUnitCount = 0;
  bool mIsLastFloor = false;
};

}  // namespace Cave
}  // namespace Game
