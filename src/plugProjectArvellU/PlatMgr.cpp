// Platform instances and their manager: the trace of moving spheres, the
// floor and ray queries, and the per-joint instance sets.
#include "Game/PlatMgr.h"

#include "Game/Creature.h"
#include "Game/Platform.h"
#include "sysCommonU/OBBTree.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/ShapeModel.h"
#include "vesper/mtx/mtx.h"

namespace Game {

// The manager that the rest of this code reaches through a global. It is null before a PlatMgr is
// constructed and again after that one is destroyed, so users such as PlatInstanceSet test it
// first.
PlatMgr* platMgr = nullptr;
// Chosen by thresholds in PlatInstance::traceMove: from 2 up, a platform whose bounding sphere
// misses the mover is skipped, and from 3 up an instance with its own platform copy traces against
// that copy. At the default of 1 neither happens.
int PlatMgr::sSpherePreTest = 1;
bool PlatMgr::sUseCachedInverse = true;
// Picks how traceMove and findFloor gather candidates: through the cells around the query, or,
// when this is off or there is no platCellMgr, by walking the whole instance list.
bool PlatMgr::sUseCells = true;
bool PlatMgr::sContactMarker = false;

namespace {

constexpr const char* kFile = "platMgr";

Vector3f translationOf(const Matrix34& m) { return Vector3f(m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]); }

void invert(const Matrix34& m, Matrix34& out) {
  // A return of 0 means the matrix has no inverse. The identity is stored instead, so callers
  // never read an unset result.
  if (vesper::mtx::inverse(m.mMatrix, out.mMatrix) == 0) out = Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

// A local normal into the world: the transposed inverse's rotation.
Vector3f normalToWorld(const Matrix34& inverse, const Vector3f& n) {
  // The transpose keeps normals perpendicular under uneven scale. With x scaled by 2 the inverse
  // holds 0.5, so (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
  Vector3f w(inverse.mMatrix[0][0] * n.x + inverse.mMatrix[1][0] * n.y + inverse.mMatrix[2][0] * n.z,
             inverse.mMatrix[0][1] * n.x + inverse.mMatrix[1][1] * n.y + inverse.mMatrix[2][1] * n.z,
             inverse.mMatrix[0][2] * n.x + inverse.mMatrix[1][2] * n.y + inverse.mMatrix[2][2] * n.z);
  normalise(w);
  return w;
}

void sendEvent(Creature* to, PlatInstance* instance, const Vector3f& vector, Creature* other) {
  if (to == nullptr) return;
  // The event lives on the stack, so a receiver that needs its data after platCallback returns
  // must copy it.
  PlatEvent event;
  event.mInstance = instance;
  event.mVector = vector;
  event.mCreature = other;
  to->platCallback(event);
}

}  // namespace

PlatInstance::PlatInstance() { mId.setText("none"); }

PlatInstance::~PlatInstance() {
  // The flag marks ownership. The shared mPlatform is not deleted here, only the clone made in
  // addInstance.
  if ((mFlags & kOwnPlatform) != 0) delete mOwnPlatform;
}

Vector3f PlatInstance::getPosition() {
  return mMatrix != nullptr ? translationOf(*mMatrix) : Vector3f(0.0f, 0.0f, 0.0f);
}

void PlatInstance::getBoundingSphere(Sys::Sphere& sphere) {
  Sys::Sphere local(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
  if (mPlatform != nullptr) mPlatform->getBoundingSphere(local);
  // Only the matrix translation is added; rotation and scale do not enter. A local centre of (0,
  // 5, 0) with radius 3 under a matrix at (10, 0, 0) gives (10, 5, 0) with radius 3.
  sphere.mPosition = local.mPosition + getPosition();
  sphere.mRadius = local.mRadius;
}

void PlatInstance::setStatic(bool on) {
  if (!on) {
    mFlags &= ~kStatic;
    return;
  }
  mFlags |= kStatic;
  // The inverse is taken once, at this moment. If the matrix changes while the instance is static,
  // setStatic(true) must be called again to refresh it.
  if (mMatrix != nullptr) invert(*mMatrix, mInverse);
}

void PlatInstance::getInverse(Matrix34& out) {
  // The cached copy is used only for static instances; a moving one has its inverse computed anew
  // for each query.
  if (PlatMgr::sUseCachedInverse && (mFlags & kStatic) != 0) {
    out = mInverse;
    return;
  }
  if (mMatrix != nullptr) {
    invert(*mMatrix, out);
  } else {
    out = Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  }
}

void PlatInstance::traceMove(MoveInfo& info, float dt) {
  if (mMatrix == nullptr || mPlatform == nullptr || info.mMoveSphere == nullptr) return;
  if (PlatMgr::sSpherePreTest >= 2) {
    Sys::Sphere bound;
    getBoundingSphere(bound);
    if (!info.mMoveSphere->overlaps(bound)) return;
  }
  Matrix34 inverse;
  getInverse(inverse);
  // Contacts found on earlier platforms are kept aside, because the same MoveInfo passes through
  // one instance after another.
  Sys::Triangle* const floor = info.mFloorTriangle;
  Sys::Triangle* const wall = info.mWallTriangle;
  const Vector3f floorNormal = info.mFloorNormal;
  const Vector3f wallNormal = info.mWallNormal;
  // Cleared so that a non-null triangle after the trace can only mean contact with this platform.
  // Without this, an old contact would send events in this instance's name.
  info.mFloorTriangle = nullptr;
  info.mWallTriangle = nullptr;
  info.mCeilingTriangle = nullptr;
  if (PlatMgr::sSpherePreTest >= 3 && (mFlags & kOwnPlatform) != 0 && mOwnPlatform != nullptr) {
    // The clone was built with the instance's matrix, so this path is handed no matrices.
    mOwnPlatform->traceMoveLocal(info);
  } else {
    mPlatform->traceMove(*mMatrix, inverse, info);
  }
  (void)dt;
  Creature* mover = info.mCreature;
  if (mover != nullptr) {
    if (info.mFloorTriangle != nullptr) {
      sendEvent(mover, this, info.mFloorNormal, mOwner);
      ++mHitCount;
      // Contact with the floor is reported both ways: the mover hears of the owner, and the owner
      // of the mover. Wall and ceiling contacts go to the mover alone.
      if (mOwner != nullptr) sendEvent(mOwner, this, info.mFloorNormal, mover);
    } else {
      // No new floor here, so the earlier one returns with its normal. If platform A gave a floor
      // and B gives only a wall, the mover leaves with A's floor and B's wall.
      info.mFloorTriangle = floor;
      info.mFloorNormal = floorNormal;
    }
    if (info.mWallTriangle != nullptr) {
      sendEvent(mover, this, info.mWallNormal, mOwner);
    } else {
      info.mWallTriangle = wall;
      info.mWallNormal = wallNormal;
    }
    if (info.mCeilingTriangle != nullptr) sendEvent(mover, this, info.mCeilingNormal, mOwner);
  } else {
    // Without a creature the earlier contacts stay when nothing new came.
    if (info.mFloorTriangle == nullptr) {
      info.mFloorTriangle = floor;
      info.mFloorNormal = floorNormal;
    }
    if (info.mWallTriangle == nullptr) {
      info.mWallTriangle = wall;
      info.mWallNormal = wallNormal;
    }
  }
  PlatMgr::sContactMarker = false;
}

bool PlatInstance::probeFloor(TriangleProbe& probe) {
  if (mMatrix == nullptr || mPlatform == nullptr) return false;
  Matrix34 inverse;
  getInverse(inverse);
  // A probe of this platform alone, in its space.
  TriangleProbe local;
  // The position goes into platform space, so the triangles need not be transformed. The result is
  // brought back to world space below.
  local.mPosition = inverse.mtxMult(probe.mPosition);
  local.mWantLowest = probe.mWantLowest;
  local.mMinHeight = 128000.0f;
  local.mMaxHeight = -128000.0f;
  mPlatform->probeTriangle(local);
  if (local.mFound == 0) return false;
  const Matrix34& m = *mMatrix;
  const float scaleY = length(m.getColumn(1));
  // Local heights are scaled by the length of the matrix's y column and then shifted. A local
  // height of 10 with scale 2 and translation 5 becomes 25.
  const float minHeight = local.mMinHeight * scaleY + m.mMatrix[1][3];
  const float maxHeight = local.mMaxHeight * scaleY + m.mMatrix[1][3];
  // This must be decided before the next two lines widen the range, or the comparison would be
  // against this platform's own heights.
  const bool better = probe.mWantLowest == 1 ? minHeight < probe.mMinHeight : maxHeight > probe.mMaxHeight;
  if (minHeight < probe.mMinHeight) probe.mMinHeight = minHeight;
  if (maxHeight > probe.mMaxHeight) probe.mMaxHeight = maxHeight;
  // The range may have grown even so. When the highest is wanted, a range of 0 to 10 meeting
  // heights of -5 to 8 becomes -5 to 10, while the triangle and normal stay with the earlier
  // platform.
  if (!better) return false;
  probe.mTriangle = local.mTriangle;
  probe.mTriangleTable = local.mTriangleTable;
  probe.mNormal = normalToWorld(inverse, local.mNormal);
  probe.mFound = 1;
  return true;
}

PlatMgr::PlatMgr() { platMgr = this; }

PlatMgr::~PlatMgr() {
  // Clears the global only if it still points here, so destroying an older manager does not drop a
  // newer one.
  if (platMgr == this) platMgr = nullptr;
}

PlatInstance* PlatMgr::addInstance(PlatAddInstanceArg& arg) {
  auto* instance = new PlatInstance();
  if (instance == nullptr) return nullptr;
  // This assignment replaces all flags, so it has to come before kOwnPlatform is added below;
  // otherwise the clone would not be deleted.
  instance->mFlags = PlatInstance::kActive;
  instance->mId = arg.mId;
  instance->mPlatform = arg.mPlatform;
  instance->mMatrix = arg.mMatrix;
  instance->mOwner = arg.mOwner;
  if (arg.mOwnPlatform == 1 && arg.mPlatform != nullptr && arg.mMatrix != nullptr) {
    instance->mOwnPlatform = arg.mPlatform->clone(*arg.mMatrix);
    instance->mFlags |= PlatInstance::kOwnPlatform;
  }
  add(instance);
  if (platCellMgr != nullptr) {
    Sys::Sphere sphere;
    instance->getBoundingSphere(sphere);
    // A positive radius from the caller replaces the platform's own; zero or less keeps the
    // computed one.
    if (arg.mRadius > 0.0f) sphere.mRadius = arg.mRadius;
    platCellMgr->enterLegs(instance, sphere);
  }
  return instance;
}

// Takes the instance off the manager's list; PlatInstanceSet::release() deletes it afterwards.
void PlatMgr::removeInstance(PlatInstance* instance) { delNode(instance); }

void PlatMgr::traceMove(MoveInfo& info, float dt) {
  if (info.mMoveSphere == nullptr) return;
  if (sUseCells && platCellMgr != nullptr) {
    CellIteratorArg arg(*info.mMoveSphere);
    arg.mCellMgr = platCellMgr;
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* instance = static_cast<PlatInstance*>(*it);
      if (instance->isActive()) instance->traceMove(info, dt);
    }
    return;
  }
  forEachObject([&](PlatInstance* instance) {
    if (instance->isActive()) instance->traceMove(info, dt);
  });
}

void PlatMgr::findFloor(TriangleProbe& probe) {
  if (sUseCells && platCellMgr != nullptr) {
    // A sphere of radius 1 around the probe point selects the cells to visit. Each instance then
    // improves the same probe, so the best floor so far carries over.
    CellIteratorArg arg(Sys::Sphere(probe.mPosition, 1.0f));
    arg.mCellMgr = platCellMgr;
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* instance = static_cast<PlatInstance*>(*it);
      if (instance->isActive()) instance->probeFloor(probe);
    }
    return;
  }
  forEachObject([&](PlatInstance* instance) {
    if (instance->isActive()) instance->probeFloor(probe);
  });
}

bool PlatMgr::findRayIntersection(RayProbe& probe) {
  float best = 12800000.0f;
  bool found = false;
  RayProbe winner = probe;
  forEachObject([&](PlatInstance* instance) {
    if (!instance->isActive() || instance->mMatrix == nullptr || instance->mPlatform == nullptr) return;
    Matrix34 inverse;
    instance->getInverse(inverse);
    RayProbe each = probe;
    // Reset for each platform, so that a distance left from the caller does not limit this test.
    // Platforms are compared below by world distance from the ray's start.
    each.mBestDistance2 = 3.4e38f;
    if (!instance->mPlatform->findRayIntersection(each, *instance->mMatrix, inverse)) return;
    const float distance = length(each.mHitPosition - probe.mStart);
    if (distance < best) {
      best = distance;
      winner = each;
      found = true;
    }
  });
  if (!found) return false;
  probe.mHitPosition = winner.mHitPosition;
  probe.mHitNormalY = winner.mHitNormalY;
  probe.mTriangleTable = winner.mTriangleTable;
  probe.mHitTriangle = winner.mHitTriangle;
  probe.mHitIndex = winner.mHitIndex;
  // Stored squared: a nearest hit at distance 5 leaves 25. On a miss the caller's probe is left
  // unchanged.
  probe.mBestDistance2 = best * best;
  return true;
}

void PlatMgr::clearHitCounters() {
  forEachObject([](PlatInstance* instance) { instance->mHitCount = 0; });
}

PlatInstanceSet::~PlatInstanceSet() { release(); }

void PlatInstanceSet::release() {
  if (mInstances != nullptr) {
    for (int i = 0; i < mCount; ++i) {
      if (mInstances[i] == nullptr) continue;
      // Unlinked before deletion, so the manager's list does not keep a dangling pointer. The
      // manager may already be gone, hence the null test.
      if (platMgr != nullptr) platMgr->removeInstance(mInstances[i]);
      delete mInstances[i];
    }
    QKRHeap::freeFromAnyHeap(mInstances);
  }
  // Resetting both makes a second release() do nothing, which matters because setup() and the
  // destructor each call it.
  mInstances = nullptr;
  mCount = 0;
}

void PlatInstanceSet::setup(Creature* owner, const FourCharId& id, PlatAttacher* attacher, SysShape::Model* model,
                            bool ownPlatform) {
  // Instances from an earlier setup go first. If one of the checks below then returns early, the
  // set is simply empty.
  release();
  mAttacher = attacher;
  mModel = model;
  if (attacher == nullptr || platMgr == nullptr || attacher->getCount() <= 0) return;
  const int count = attacher->getCount();
  mInstances = static_cast<PlatInstance**>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(PlatInstance*) * count), 4, nullptr));
  if (mInstances == nullptr) return;
  // Set only once the array exists, so the loops in the other methods never index a null array.
  mCount = count;
  for (int i = 0; i < count; ++i) {
    PlatAddInstanceArg arg;
    arg.mOwner = owner;
    arg.mId = id;
    arg.mPlatform = attacher->getPlatform(i);
    arg.mMatrix = model != nullptr ? model->getMatrix(attacher->getJointIndex(i)) : nullptr;
    arg.mOwnPlatform = ownPlatform ? 1 : 0;
    // A joint without a matrix leaves a null slot rather than closing the gap, so slot i keeps
    // matching the attacher's entry i. Every later loop must therefore skip nulls.
    mInstances[i] = arg.mMatrix != nullptr ? platMgr->addInstance(arg) : nullptr;
    if (mInstances[i] != nullptr && platCellMgr != nullptr) {
      // Entered around the joint matrix applied to the platform's centre.
      Sys::Sphere local;
      arg.mPlatform->getBoundingSphere(local);
      platCellMgr->enterLegs(mInstances[i], Sys::Sphere(arg.mMatrix->mtxMult(local.mPosition), local.mRadius));
    }
  }
}

void PlatInstanceSet::setCollision(int jointIndex, bool on) {
  for (int i = 0; i < mCount; ++i) {
    // The search goes on after a match, since several entries may name the same joint. The
    // attacher is read again on each call, so it must outlive the set's use.
    if (mInstances[i] != nullptr && mAttacher->getJointIndex(i) == jointIndex) mInstances[i]->setCollision(on);
  }
}

void PlatInstanceSet::setStatic(bool on) {
  for (int i = 0; i < mCount; ++i) {
    if (mInstances[i] != nullptr) mInstances[i]->setStatic(on);
  }
}

void PlatInstanceSet::setId(int jointIndex, const FourCharId& id) {
  for (int i = 0; i < mCount; ++i) {
    if (mInstances[i] != nullptr && mAttacher->getJointIndex(i) == jointIndex) mInstances[i]->mId = id;
  }
}

void PlatInstanceSet::showJointsByCollision() {
  if (mModel == nullptr) return;
  for (int i = 0; i < mCount; ++i) {
    // Visibility follows the active state of each instance. When entries share a joint, the last
    // one in the array makes the final call for it.
    if (mInstances[i] != nullptr) mModel->showJointByIndex(mInstances[i]->isActive(), mAttacher->getJointIndex(i));
  }
}

}  // namespace Game
