// File: Game/PlatMgr.h
//
// Platform instances: the collision of objects creatures stand on, walk
// against or are stopped by (gates, bridges, bodies of big enemies, moving
// floors). A `Game::PlatInstance` is one placed platform: the platform in
// its object's local space and the object's world matrix (not owned, so a
// moving object moves its collision), and the owner that hears of
// contacts. The manager (`Game::PlatMgr`, one program-wide instance,
// `Game::platMgr`) answers the moving-sphere trace, the floor query and
// the ray query after the map, finding instances through the platform cell
// pyramid when one exists. `Game::PlatInstanceSet` places one instance per
// joint-bound part of an object. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CellPyramid.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Parameters.h"

class Platform;
class PlatAttacher;
struct RayProbe;
struct TriangleProbe;

namespace SysShape {
class Model;
}

namespace Game {

class Creature;

struct PlatAddInstanceArg {
  Creature* mOwner = nullptr;
  FourCharId mId;
  Platform* mPlatform = nullptr;
  Matrix34* mMatrix = nullptr;
  std::uint8_t mOwnPlatform = 0;
  // 0 takes the platform's radius.
  float mRadius = 0.0f;

  PlatAddInstanceArg() { mId.setText("null"); }
};

class PlatInstance : public CellObject, public QKRHeapObject {
 public:
  static constexpr std::uint8_t kActive = 0x01;
  static constexpr std::uint8_t kStatic = 0x02;
  static constexpr std::uint8_t kOwnPlatform = 0x80;

  PlatInstance();
  ~PlatInstance() override;

  Vector3f getPosition() override;
  void checkCollision(CellObject*) override {}
  // The platform's sphere: its centre placed by the matrix's translation.
  void getBoundingSphere(Sys::Sphere& sphere) override;
  bool collisionUpdatable() override { return false; }
  const char* getTypeName() override { return "platinstance"; }
  std::uint16_t getObjType() override { return 0xFFFF; }
  virtual void doAnimation() {}
  virtual void doEntry() {}
  virtual void doSetView(int) {}
  virtual void doViewCalc() {}
  virtual void doSimulation(float) {}
  virtual void doDirectDraw(Graphics&) {}
  virtual void doViewportDraw(Viewport*) {}

  bool isActive() const { return (mFlags & kActive) != 0; }
  void setCollision(bool on) { mFlags = on ? (mFlags | kActive) : (mFlags & ~kActive); }
  // On: the matrix stands still and its inverse is computed now.
  void setStatic(bool on);
  // The matrix's inverse: the cached one for a static instance while the
  // cached-inverse switch is on.
  void getInverse(Matrix34& out);

  void traceMove(MoveInfo& info, float dt);
  // Carries the probe into local space; true when this platform reported
  // a triangle (the result back in world space).
  bool probeFloor(TriangleProbe& probe);

  Matrix34* mMatrix = nullptr;
  Matrix34 mInverse = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Platform* mPlatform = nullptr;
  Platform* mOwnPlatform = nullptr;
  Creature* mOwner = nullptr;
  FourCharId mId;
  std::uint32_t mHitCount = 0;
  std::uint8_t mFlags = 0;
};

class PlatMgr : public NodeObjectMgr<PlatInstance>, public QKRHeapObject {
 public:
  PlatMgr();
  ~PlatMgr() override;

  PlatInstance* addInstance(PlatAddInstanceArg& arg);
  void removeInstance(PlatInstance* instance);
  // Every active instance near the sphere (or every one) against the move.
  void traceMove(MoveInfo& info, float dt);
  // The floor under the probe's position among the active instances.
  void findFloor(TriangleProbe& probe);
  // The nearest hit over all active instances, in list order.
  bool findRayIntersection(RayProbe& probe);
  void clearHitCounters();
  // Called once per frame by the section.
  void update() { clearHitCounters(); }

  // Global settings: at 2 or more each instance test first checks the
  // moving sphere against the instance's sphere; at 3 or more an instance
  // with its own platform is traced through it directly.
  static int sSpherePreTest;
  static bool sUseCachedInverse;
  static bool sUseCells;
  // Set by a platform contact for the map pass.
  static bool sContactMarker;
  static void resetSettings() {
    sSpherePreTest = 1;
    sUseCachedInverse = true;
    sUseCells = true;
    sContactMarker = false;
  }
};

extern PlatMgr* platMgr;

// One instance per joint-bound platform of an object.
class PlatInstanceSet {
 public:
  PlatInstanceSet() = default;
  ~PlatInstanceSet();
  void setup(Creature* owner, const FourCharId& id, PlatAttacher* attacher, SysShape::Model* model,
             bool ownPlatform);
  void setCollision(int jointIndex, bool on);
  void setStatic(bool on);
  void setId(int jointIndex, const FourCharId& id);
  // Shows each instance's model joint while its collision is on and hides
  // it while off.
  void showJointsByCollision();
  void release();

  int mCount = 0;
  PlatInstance** mInstances = nullptr;
  PlatAttacher* mAttacher = nullptr;
  SysShape::Model* mModel = nullptr;
};

}  // namespace Game
