// File: Game/ShapeMapMgr.h
//
// The map of a ground course: one collision grid over the whole map. Its
// trace-move splits a move into up to 16 sub-steps and, in each, pushes
// the sphere (or the cylinder the move names) out of every triangle whose
// bounding sphere it reaches, telling a hit recorder first. The course's
// loading and drawing come with the ground map. Game thread only.
#pragma once

#include "Game/MapMgr.h"
#include "sysCommonU/GridDivider.h"

namespace Game {

class ShapeMapMgr : public MapMgr {
 public:
  ShapeMapMgr() = default;
  ~ShapeMapMgr() override;

  void getBoundBox2d(float rect[4]) override;
  void getBoundBox(BoundBox& box) override;
  bool findRayIntersection(RayProbe& ray) override;
  void traceMove(MoveInfo& info, float frameTime) override;
  float getHeight(const Vector3f& position) override;
  void getGroundInfo(TriangleProbe& probe) override;
  void gatherTriangles(TriangleGather& request) override;
  virtual void traceMoveStep(MoveInfo& info, float stepTime);

  // The map's collision (owned).
  MapCollision* mCollision = nullptr;
};

}  // namespace Game
