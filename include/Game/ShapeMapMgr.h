// File: Game/ShapeMapMgr.h
//
// The map of a ground course: one map model with its texture animations,
// one collision grid over the whole map and the course's map codes,
// water boxes, farms and route. `load` reads them from the course's
// folders. Its trace-move splits a move into up to 16 sub-steps and, in
// each, pushes the sphere (or the cylinder the move names) out of every
// triangle whose bounding sphere it reaches, telling a hit recorder first.
// Game thread only.
#pragma once

#include "Game/MapMgr.h"
#include "sysCommonU/GridDivider.h"

class QKRArchive;

namespace Sys {
class MatLoopAnimator;
class MatTexAnimation;
}  // namespace Sys
namespace SysShape {
class Model;
}

namespace Game {

class ShapeMapMgr : public MapMgr {
 public:
  static constexpr int kMaxTexAnimations = 100;
  // Frames a second of frame time the texture animations run at.
  static constexpr float kTexAnimationSpeed = 30.0f;

  ShapeMapMgr() = default;
  ~ShapeMapMgr() override;

  // Reads the course's map: "%s/arc.szs" (else "%s/arc.arc") of its folder
  // with "model.bmd", "farm_%d.bmd" and "texanm_%d.btk"; "%s/light.ini"
  // of its second folder into the section's lights; "%s/texts.szs" with
  // "grid.bin", "waterbox.txt" and "mapcode.bin" (else the course's own
  // collision, water and map-code files); the route file it names. No map
  // archive, no "model.bmd", a "texts.szs" without "grid.bin" and no
  // collision at all stop the game with a message.
  void load(CourseInfo* course) override;

  // The collision's box widens the caller's; without collision the box is
  // left as it was.
  void getBoundBox2d(float rect[4]) override;
  void getBoundBox(BoundBox& box) override;
  // The nearest triangle within the ray's radius of the segment (its
  // position, triangle, index and map code); the hit position is zero
  // when nothing is hit.
  bool findRayIntersection(RayProbe& ray) override;
  void traceMove(MoveInfo& info, float frameTime) override;
  // The highest floor under the position's x and z between 128000 and
  // -128000; -128000 where there is none.
  float getHeight(const Vector3f& position) override;
  void getGroundInfo(TriangleProbe& probe) override;
  void gatherTriangles(TriangleGather& request) override;
  int drawCollisionDebug(Graphics& graphics, const Vector3f& point) override;
  virtual void traceMoveStep(MoveInfo& info, float stepTime);

  // Unless soft-paused: the texture animations step, the model calculates
  // and rewrites the material display lists that changed.
  void updateAnimation() override;
  // The farms (when the game system does not run them itself) and the
  // model: entry into draw buffer 2 ("map"), then buffer 0 again.
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;

  SysShape::Model* mModel = nullptr;
  int mTexAnimCount = 0;
  Sys::MatTexAnimation* mTexAnims = nullptr;
  Sys::MatLoopAnimator* mTexAnimators = nullptr;
  // The map's collision (owned).
  MapCollision* mCollision = nullptr;
  // The mounted map archive the model and animations come from (owned).
  QKRArchive* mArchive = nullptr;

 private:
  QKRArchive* mountArchive(const char* folder);
  void loadModel(QKRArchive* archive);
  void loadFarms(QKRArchive* archive);
  void loadTexAnimations(QKRArchive* archive);
  void loadLights(const CourseInfo& course);
  void loadTexts(const CourseInfo& course);
  void loadCourseFiles(const CourseInfo& course);
  void loadRoute(const CourseInfo& course);
  void readCollision(void* bytes, int size);
  void readWaterBoxes(void* bytes, int size);
  void readMapCodes(void* bytes, int size);
  // Whether the farms are this map's to drive (the game system runs them
  // itself once they are among its managers).
  bool drivesFarms() const;
};

}  // namespace Game
