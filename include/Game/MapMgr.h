// File: Game/MapMgr.h
//
// The base of the map managers (cave floors and ground maps): the route
// and the sea manager every map has, and the queries every moving body
// asks of the map (trace-move, ground height and triangle, rays, triangles
// near a point, keeping a sphere inside the map). The map is also an
// object manager of the game system that runs through the menu freeze.
// One global map manager, `Game::mapMgr`, while a game section runs.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/OBBTree.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/TriDivider.h"
#include "sysCommonU/Vector3.h"

namespace Game {

struct CourseInfo;
class RouteMgr;
class SeaMgr;
class WaterBox;

class MapMgr : public GenericObjectMgr, public QKRHeapObject {
 public:
  // Makes the sea manager (which needs the water archive).
  MapMgr();
  ~MapMgr() override;

  // Takes the course (not owned; null in caves) and reads the map's files;
  // the base only keeps the course.
  virtual void load(CourseInfo* course) { mCourseInfo = course; }
  virtual bool hasHiddenFloor() { return false; }
  virtual void constrain(Sys::Sphere& sphere) {}
  // With a course: its start position, 8.5 above the ground there; in a
  // cave the base gives (0, 0, 0).
  virtual void getStartPosition(Vector3f& position, int index);
  // The course's start angle in radians (0 without a course) and its
  // start matrix (null without one).
  float getStartAngle() const;
  const Matrix34* getDemoMatrix() const;
  // The direction (i x pi/8, i = 0..15) of the most open ground around the
  // position: 16 probes of the length rising by the slope (above 0, else a
  // fatal check), each averaged with its neighbours; the lowest i on ties.
  float findFreeDirection(const Vector3f& position, float length, float slope);
  // What is left of the probe from start to end when the map stops it (0
  // when it gets through, 1e11 for a probe of no length).
  float probeRemaining(const Vector3f& start, const Vector3f& end, float radius);
  // The ground course's record; null for caves.
  virtual void* getCourseRecord() { return nullptr; }
  // (min x, min z, max x, max z).
  virtual void getBoundBox2d(float rect[4]) = 0;
  virtual void getBoundBox(BoundBox& box) = 0;
  virtual bool findRayIntersection(RayProbe& ray) = 0;
  virtual void traceMove(MoveInfo& info, float frameTime) = 0;
  // The highest map surface under the position's x and z.
  virtual float getHeight(const Vector3f& position) = 0;
  virtual void getGroundInfo(TriangleProbe& probe) = 0;
  // The triangles near a point, from the map's collision grid (the texture
  // casters' request); the base has no grid and gathers none.
  virtual void gatherTriangles(TriangleGather& /*request*/) {}
  virtual void createUnitTextures() {}
  // Clears the per-frame counters, updates the water, then animates.
  virtual void update();
  virtual void updateAnimation() {}
  // The collision overlay around a point: the primitive state, colour
  // (255, 10, 255, 50) and line width 32, and the triangles of the grid
  // cells at the point, whose count it answers; it draws no lines itself.
  // The base has no grid: 0.
  virtual int drawCollisionDebug(Graphics& /*graphics*/, const Vector3f& /*point*/) { return 0; }
  // Spare queries of the map, answered by no map yet: a value (0) and a
  // record hook and a query that do nothing (the section forwards its own
  // spare query here).
  virtual int queryValue() { return 0; }
  virtual void hookRecord(void* /*record*/) {}
  virtual void reservedQuery() {}
  // Marks the room a trace reported (its room index) as visited in the
  // map's room list, once; a map without a room list keeps nothing.
  virtual void markRoomVisited(int /*roomIndex*/) {}

  WaterBox* findWater(const Sys::Sphere& sphere);

  // Object-manager face: the map keeps running through the menu freeze.
  void doAnimation() override {}
  void doSetView(int) override {}
  void doViewCalc() override {}
  void doSimulation(float) override {}
  void doDirectDraw(Graphics&) override {}
  bool stopsOnMenuFreeze() override { return false; }

  RouteMgr* mRouteMgr = nullptr;
  // The ground course, not owned; null in caves.
  CourseInfo* mCourseInfo = nullptr;
  SeaMgr* mSeaMgr = nullptr;
  int mTraceMoveCalls = 0;
  int mTraceMoveSteps = 0;
  // The walls the ground map's moves have met since the tick trace last
  // read them (the trace's "wall tick" line).
  unsigned mWallHits = 0;
};

extern MapMgr* mapMgr;

// The thresholds every creature's move query shares: a contact whose
// normal y is at least the floor threshold is a floor, one whose |normal y|
// is at most the wall threshold a wall (steeper downward faces are
// ceilings). Captains and plant creatures use the same pair.
constexpr float kMoveWallThreshold = 0.6f;
constexpr float kMoveFloorThreshold = 0.6f;

}  // namespace Game
