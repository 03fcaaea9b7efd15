// File: Game/RoomMapMgr.h
//
// The map of a cave floor. `Game::RoomMapMgr` builds the floor once from
// the floor's unit list and the cave generator's layout: it loads the used
// map units, places one `Game::MapRoom` per generated room (cells of 170
// units, turns of 90 degrees), joins the rooms' way points into one route
// through their doors, merges the rooms' collision into one grid and
// widens the map box; the rooms then place their objects. Afterwards it
// answers the map queries of every moving body (trace-move in sub-steps,
// ground height and triangle, rays, gathered triangles, the hidden floor)
// and draws the rooms and the sky box. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CellPyramid.h"
#include "Game/MapMgr.h"
#include "Game/MapUnits.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/GridDivider.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Triangle.h"

namespace Sys {
class MatLoopAnimator;
}
namespace SysShape {
class Model;
}

namespace Game {

class EnemyBase;

namespace Cave {
struct CaveInfo;
struct FloorInfo;
struct ObjectLayout;
}  // namespace Cave

// A door of a placed room: its global way point and world direction.
struct DoorRecord {
  WayPoint* mWayPoint = nullptr;
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
};

class MapRoom : public CellObject {
 public:
  static constexpr std::uint16_t kObjType = 0xAAAA;

  MapRoom() = default;
  ~MapRoom() override;

  Vector3f getPosition() override { return mBoxSphere.mPosition; }
  void getBoundingSphere(Sys::Sphere& sphere) override { sphere = mBoxSphere; }
  bool collisionUpdatable() override { return false; }
  const char* getTypeName() override { return "room"; }
  std::uint16_t getObjType() override { return kObjType; }

  virtual void doAnimation();
  virtual void doEntry();
  virtual void doSetView(int viewportNo);
  virtual void doViewCalc();
  virtual void doSimulation(float) {}
  virtual void doDirectDraw(Graphics&) {}

  // Unit and placement matrix; the model, its display lists and animators.
  void setUnit(MapUnit* unit, const Matrix34& matrix);
  void prepareEnemies();
  void preparePellets();
  void placeObjects(Cave::FloorInfo* floor);
  // Whether the draw sphere is seen by an enabled viewport's camera.
  bool isVisible(int viewportNo);

  Cave::ObjectLayout* mLayout = nullptr;
  MapUnitInterface* mUnitInfo = nullptr;
  int mAnimatorCount = 0;
  Sys::MatLoopAnimator* mAnimators = nullptr;
  int mDoorCount = 0;
  DoorRecord* mDoors = nullptr;
  Matrix34 mMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Matrix34 mInverse = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  MapUnit* mUnit = nullptr;
  SysShape::Model* mModel = nullptr;
  Sys::Sphere mBoxSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
  Sys::Sphere mDrawSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
  CNode* mLinks = nullptr;
  std::int16_t mIndex = -1;
  std::int16_t mKind = 0;
  std::int16_t mExtra = 0;
  int* mWayPointIndices = nullptr;
  Sys::Sphere mFlatSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
  // The room's entries made this frame (whether it was entered).
  std::uint8_t mEntered = 0;
  // Set once a body's move was traced through the room (rooms of the
  // room list only); it stays set for the floor.
  std::uint8_t mVisited = 0;
};

class RoomMapMgr : public MapMgr {
 public:
  static constexpr float kCellSize = 170.0f;
  static constexpr int kMaxGridCells = 48;
  static constexpr int kMaxGathered = 256;

  explicit RoomMapMgr(Cave::CaveInfo* caveInfo);
  ~RoomMapMgr() override;

  // The whole floor build.
  void createRandomMap(int floorIndex, void* argument);
  void allocateRooms(int count);
  // x and z are the room's centre in cells (a unit's model is centred).
  void makeRoom(const char* unitName, float x, float z, int direction, int index, CNode* links,
                Cave::ObjectLayout* layout);
  void useUnit(const char* name);
  void loadUnits();
  MapRoom* findRoom(int index);
  MapUnitInterface* findUnitEntry(MapUnit* unit);
  QUTTexture* getUnitTexture(const char* name);
  void createUnitTextures() override;
  void createGlobalCollision();
  void registerRooms();
  void placeObjects();
  // The index of the first room (iterator order) holding the sphere
  // horizontally, 0xFFFF when none.
  std::uint16_t findRoomIndex(const Sys::Sphere& sphere);
  // The merged grid's cells across a length (at most 48, 0 below 44).
  static int gridCellsAcross(float length);

  // Map queries.
  bool hasHiddenFloor() override;
  void constrain(Sys::Sphere& sphere) override;
  void getStartPosition(Vector3f& position, int index) override { position = mStartPositions[index & 1]; }
  void getBoundBox2d(float rect[4]) override;
  void getBoundBox(BoundBox& box) override { box = mBoundBox; }
  bool findRayIntersection(RayProbe& ray) override;
  void traceMove(MoveInfo& info, float frameTime) override;
  float getHeight(const Vector3f& position) override;
  void getGroundInfo(TriangleProbe& probe) override;
  void gatherTriangles(TriangleGather& request) override;
  // The room of the index in the room list (the rooms of kind 1); a room
  // not in it is not marked.
  void markRoomVisited(int roomIndex) override;
  virtual void traceMoveStep(MoveInfo& info, float stepTime);
  // The sub-step count of a move: 1, 2, 4 or 8.
  static int subStepCount(float speed, float frameTime, float radius, int limit);

  // Object-manager face.
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float) override {}
  void doDirectDraw(Graphics& graphics) override;

  SysShape::Model* mSkyBox = nullptr;
  Cave::CaveInfo* mCaveInfo;
  Cave::FloorInfo* mFloorInfo = nullptr;
  int mFloorIndex = 0;
  MapCollision* mCollision = nullptr;
  int mTriangleCount = 0;
  int* mTriangleRooms = nullptr;
  Sys::Triangle mHiddenTriangle;
  int mRoomCount = 0;
  MapRoom** mRoomList = nullptr;
  MapUnitMgr* mUnitMgr = nullptr;
  MonoObjectMgr<MapRoom> mRooms;
  BoundBox mBoundBox = {Vector3f(32768.0f, 32768.0f, 32768.0f), Vector3f(-32768.0f, -32768.0f, -32768.0f)};
  int mUnitCount = 0;
  MapUnitInterface* mUnits = nullptr;
  Vector3f mStartPositions[2] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  EnemyBase* mBlackMan = nullptr;

 private:
  void loadLightFile();
  void loadSkyBox();
  void readSpawnLists();
  void placeSinkingWalls();
  void linkWayPoints(MapRoom& room, Door* const* doorOfWayPoint, int count);
};

}  // namespace Game
