// The Houdai's gun: the turret and barrel joints turned toward the aim
// target and back to rest, the sight on the ground, and the ten shells,
// their flight through the map, their hits and their bursts.
#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/Houdai.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShellFlight.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"

namespace Game::Houdai {

namespace {

constexpr float kTwoPi = 6.2831855f;
// These steps are radians per update with no frame time in them, so turning speed follows the
// update rate. At 0.05 a half turn takes about 63 updates.
constexpr float kAimStep = 0.05f;
constexpr float kReturnStep = 0.025f;
constexpr float kRestReach = 0.01f;
constexpr float kMuzzle = 45.0f;
constexpr float kShellRadius = 10.0f;
constexpr float kRangeXZ = 1500.0f;
constexpr float kRangeY = 1000.0f;
// The sight search begins 50 from the barrel and makes at most 60 steps of 10, so it looks no
// further than 650.
constexpr float kSightStart = 50.0f;
constexpr float kSightStep = 10.0f;
constexpr int kSightSteps = 60;
constexpr float kEnemyDamage = 500.0f;
constexpr float kPush = 100.0f;
constexpr int kWaterFloor = 6;

using ShellFlight::lengthOf;
using ShellFlight::startSe;
using ShellFlight::unit;

// Once up or down by 2 pi into [0, 2 pi).
float wrap(float a) {
  if (a < 0.0f) return a + kTwoPi;
  if (a >= kTwoPi) return a - kTwoPi;
  return a;
}

// The size is limited and the sign kept: with a limit of 0.05, an error of -0.3 becomes -0.05 and
// one of 0.02 stays as it is.
float clampStep(float e, float limit) {
  if (musl_fabsf(e) <= limit) return e;
  return e < 0.0f ? -limit : limit;
}

// One angle's move toward its rest value (2 pi with its sign when that is
// nearer, else 0); whether it is within reach of it afterwards.
bool toRest(float& a) {
  // An angle of 6.0 is only 0.28 short of a full turn, so it goes up to 2 pi and not back through
  // zero. An angle already nearer than one step is set exactly on its rest value, which stops it
  // from swinging about it.
  float rest = 0.0f;
  if (kTwoPi - musl_fabsf(a) < musl_fabsf(a)) rest = a > 0.0f ? kTwoPi : -kTwoPi;
  if (musl_fabsf(a - rest) < kReturnStep) {
    a = rest;
  } else {
    a += a < rest ? kReturnStep : -kReturnStep;
  }
  return musl_fabsf(a - rest) < kRestReach;
}

// A missing model or joint gives null for both the matrix and the kit joint, so callers can test
// each on its own.
Matrix34* jointMatrix(SysShape::Model* model, const char* name, Q3DJoint** kit) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(name) : nullptr;
  *kit = joint != nullptr ? joint->mKitJoint : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

}  // namespace

HoudaiGun* HoudaiGun::sCurrent = nullptr;

HoudaiGun::HoudaiGun(Obj* owner) : mOwner(owner) {
  // The shells are made once and afterwards only move between the free and the active list, so
  // firing allocates no shell.
  for (int i = 0; i < kShells; ++i) mFreeShells.add(new HoudaiShotGunNode(owner));
  sCurrent = nullptr;
}

void HoudaiGun::setupJoints() {
  mActive = 0;
  mAimed = 0;
  mReturning = 0;
  mYaw = 0.0f;
  mPitch = 0.0f;
  Q3DJoint* turret = nullptr;
  Q3DJoint* barrel = nullptr;
  mTurretMatrix = jointMatrix(mOwner->mModel, "tamajnt", &turret);
  mBarrelMatrix = jointMatrix(mOwner->mModel, "gun", &barrel);
  // The callbacks take no gun of their own; they act on the one that setCurrent has named.
  if (turret != nullptr) turret->mCallback = &turretCallback;
  if (barrel != nullptr) barrel->mCallback = &barrelCallback;
}

void HoudaiGun::start() {
  mActive = 1;
  mAimed = 0;
  mReturning = 0;
  mYaw = 0.0f;
  mPitch = 0.0f;
}

// mAimed is cleared here and set again by update once both joints are at rest, so a caller can
// wait on it for the end of the return as well as for the aim.
void HoudaiGun::requestStop() {
  mAimed = 0;
  mReturning = 1;
}

Vector3f HoudaiGun::barrelAxis() const {
  // The matrix column still carries the joint's scale, so it is brought to unit length; distances
  // along the axis would otherwise be scaled too.
  return mBarrelMatrix != nullptr ? unit(mBarrelMatrix->getColumn(0)) : Vector3f(0.0f, 0.0f, 1.0f);
}

Vector3f HoudaiGun::barrelPosition() const {
  return mBarrelMatrix != nullptr ? mBarrelMatrix->getColumn(3) : mOwner->mPosition;
}

int HoudaiGun::shellsInFlight() const {
  int n = 0;
  for (CNode* c = mActiveShells.mChild; c != nullptr; c = c->mNext) ++n;
  return n;
}

void HoudaiGun::update() {
  if (mActive == 0) return;
  if (mReturning != 0) {
    if (returnStep()) {
      // Switching off stops the callbacks from turning the joints. That shows no jump, because the
      // angles are by now at or next to zero or a full turn.
      mActive = 0;
      mAimed = 1;
    }
    mSight.fade();
    return;
  }
  aimStep();
  mAimed = 1;
  updateSight();
}

void HoudaiGun::aimStep() {
  const Vector3f g = barrelPosition();
  const Vector3f& t = mTarget;
  if (mTurretMatrix != nullptr) {
    // The turret's real heading is read from its matrix, which already includes the body's own
    // turn, and mYaw is corrected by the difference. The aim thus holds while the walker turns
    // beneath it.
    const float h = atan2ByTable(mTurretMatrix->mMatrix[0][1], mTurretMatrix->mMatrix[2][1]);
    const float to = atan2ByTable(g.x - t.x, g.z - t.z);
    mYaw = wrap(mYaw - clampStep(angleDifference(h, to), kAimStep));
  }
  const float dx = t.x - g.x;
  const float dz = t.z - g.z;
  const float q = dx * dx + dz * dz;
  const float d = q > 0.0f ? musl_sqrtf(q) : 0.0f;
  // The angle is measured from straight up and moved on by half a turn. A target level with the
  // barrel gives pi / 2 + pi, about 4.71; one straight below gives 2 pi, which wraps to 0.
  const float r = wrap(atan2ByTable(d, t.y - g.y) + kPi);
  mPitch = wrap(mPitch - clampStep(angleDifference(mPitch, r), kAimStep));
}

bool HoudaiGun::returnStep() {
  // Both results are taken before they are joined. Written as one && expression, the pitch would
  // stand still until the yaw had arrived.
  const bool yaw = toRest(mYaw);
  const bool pitch = toRest(mPitch);
  return yaw && pitch;
}

void HoudaiGun::updateSight() {
  const Vector3f d = barrelAxis();
  mSightPos = barrelPosition() + d * kSightStart;
  bool met = false;
  for (int i = 0; i < kSightSteps && !met; ++i) {
    mSightPos = mSightPos + d * kSightStep;
    const float ground = mapMgr != nullptr ? mapMgr->getHeight(mSightPos) : mSightPos.y;
    // The first point under the ground ends the walk and is lifted to the surface. Without a map
    // the height equals the point's own, so nothing is met and the sight fades.
    if (ground > mSightPos.y) {
      mSightPos.y = ground;
      met = true;
    }
  }
  if (met) {
    efx::Arg at(mSightPos);
    mSight.create(&at);
    mSight.setPosDir(mSightPos, d * -1.0f);
  } else {
    mSight.fade();
  }
  startSe(Se::kSight, mSightPos);
}

int HoudaiGun::turretCallback(Q3DJoint*, std::uint32_t stage) {
  HoudaiGun* gun = sCurrent;
  // The turn is applied at stage 0 only, and only for an active gun; otherwise the joint keeps its
  // animated pose.
  if (stage != 0 || gun == nullptr || gun->mActive != 1 || gun->mTurretMatrix == nullptr) return 0;
  Matrix34& m = *gun->mTurretMatrix;
  Mtx rotation;
  vesper::mtx::rot_rad(rotation, 'x', -gun->mYaw);
  vesper::mtx::concat(m.mMatrix, rotation, m.mMatrix);
  // The turned matrix goes into the calculation state as well as the joint, so the two agree for
  // what is computed next.
  vesper::mtx::copy(m.mMatrix, q3dCalcState.mMtx);
  return 0;
}

int HoudaiGun::barrelCallback(Q3DJoint*, std::uint32_t stage) {
  HoudaiGun* gun = sCurrent;
  if (stage != 0 || gun == nullptr || gun->mActive != 1 || gun->mBarrelMatrix == nullptr) return 0;
  Matrix34& m = *gun->mBarrelMatrix;
  float lengths[3];
  // The column lengths are taken out before the turn and put back after it. Turning a matrix with
  // unequal scales directly would mix them between the columns and skew the barrel. A column of
  // zero length is not divided.
  for (int c = 0; c < 3; ++c) {
    lengths[c] = lengthOf(m.getColumn(c));
    if (lengths[c] > 0.0f) {
      for (int r = 0; r < 3; ++r) m.mMatrix[r][c] /= lengths[c];
    }
  }
  Mtx rotation;
  vesper::mtx::rot_rad(rotation, 'z', gun->mPitch);
  vesper::mtx::concat(m.mMatrix, rotation, m.mMatrix);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) m.mMatrix[r][c] *= lengths[c];
  }
  vesper::mtx::copy(m.mMatrix, q3dCalcState.mMtx);
  return 0;
}

void HoudaiGun::fireShell() {
  auto* shell = static_cast<HoudaiShotGunNode*>(mFreeShells.getChild());
  // With all shells in flight the shot is dropped, before any random number is drawn.
  if (shell == nullptr) return;
  Vector3f d = barrelAxis();
  const Vector3f g = barrelPosition();
  const float s = mOwner->parms()->mGeneral.mAttackHitAngle();
  const float r1 = static_cast<float>(qstl::rng::rand());
  const float r2 = static_cast<float>(qstl::rng::rand());
  const float r3 = static_cast<float>(qstl::rng::rand());
  // Each axis gets an offset from -s up to just under s: a draw of 0 gives -s and 16384 gives 0.
  // The direction is then made unit length again, so the spread doesn't change the shell's speed.
  d.x += 2.0f * s * r1 / 32768.0f - s;
  d.y += 2.0f * s * r2 / 32768.0f - s;
  d.z += 2.0f * s * r3 / 32768.0f - s;
  d = unit(d);
  shell->setPosition(g + d * kMuzzle);
  shell->setVelocity(d * kShellSpeed);
  shell->mFlightTime = 0.0f;
  // The effect reads both position and velocity, so it starts only after they are set.
  shell->startEffect();
  // A shell hangs in one list at a time, so it leaves the free list before it joins the active
  // one.
  shell->remove();
  mActiveShells.add(shell);
  if (mBarrelMatrix != nullptr) efx::THdamaShoot(mBarrelMatrix).create(nullptr);
  ++mFired;
}

void HoudaiGun::updateShells() {
  for (CNode* node = mActiveShells.getChild(); node != nullptr;) {
    // The next node is fetched first, because a finished shell moves to the free list and its
    // links change.
    CNode* next = node->getNext();
    auto* shell = static_cast<HoudaiShotGunNode*>(node);
    if (shell->update()) {
      // Only shells that struck the map count as bursts, not those that flew out of range.
      if (shell->mBurst) ++mBursts;
      shell->remove();
      mFreeShells.add(shell);
    }
    node = next;
  }
}

void HoudaiGun::killShells() {
  // The first child is read anew each round, since the loop itself takes it off the list.
  while (auto* shell = static_cast<HoudaiShotGunNode*>(mActiveShells.getChild())) {
    shell->mEffect.fade();
    shell->remove();
    mFreeShells.add(shell);
  }
  mSight.fade();
}

void HoudaiGun::hideEffects() {
  // Both lists are walked because a shell returns to the free list right after its fade begins,
  // when its effect may still be visible.
  for (CNode* list : {&mActiveShells, &mFreeShells}) {
    for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) {
      static_cast<HoudaiShotGunNode*>(n)->mEffect.setDrawOff();
    }
  }
  mSight.setDrawOff();
}

void HoudaiGun::showEffects() {
  for (CNode* list : {&mActiveShells, &mFreeShells}) {
    for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) {
      static_cast<HoudaiShotGunNode*>(n)->mEffect.setDrawOn();
    }
  }
  mSight.setDrawOn();
}

// ---- Shells ----

void HoudaiShotGunNode::startEffect() {
  mEffect.mPosition = &mPosition;
  efx::ArgDir arg(mPosition, unit(mVelocity));
  mEffect.create(&arg);
}

bool HoudaiShotGunNode::update() {
  const EnemyParmsBase::Parms& g = mOwner->parms()->mGeneral;
  const float dt = frameTime();
  const Vector3f old = mPosition;
  Sys::Sphere sphere(mPosition, kShellRadius);
  // The trace works on a copy, so whatever it does to the velocity, mVelocity stays as fireShell
  // set it.
  Vector3f velocity = mVelocity;
  MoveInfo info(&sphere, &velocity, 0.0f);
  info.mCreature = mOwner;
  info.mWallThreshold = kMoveWallThreshold;
  info.mFloorThreshold = kMoveFloorThreshold;
  if (mapMgr != nullptr) {
    mapMgr->traceMove(info, dt);
  } else {
    sphere.mPosition += velocity * dt;
  }
  mPosition = sphere.mPosition;
  mFlightTime += dt;
  mBurst = false;
  bool finished = false;
  if (info.mWallTriangle != nullptr || info.mFloorTriangle != nullptr) {
    // Water is looked up only after a wall or floor was struck, so the surface alone doesn't stop
    // a shell. It then takes precedence over floor and wall in the choice of effect.
    WaterBox* water = mapMgr != nullptr ? mapMgr->findWater(Sys::Sphere(mPosition, kShellRadius)) : nullptr;
    const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : mPosition.y;
    // A shell less than 20 above the ground is put at 10 above it, so that the effect, 10 lower,
    // lies on the ground. With the floor at 100, a shell at 108 moves to 110 and the effect to
    // 100.
    if (mPosition.y - floor < 20.0f) mPosition.y = floor + 10.0f;
    Vector3f e = mPosition - Vector3f(0.0f, 10.0f, 0.0f);
    std::uint32_t se = Se::kShellHit;
    if (water != nullptr) {
      const float* surface = water->getSeaHeightPtr();
      e.y = surface != nullptr ? *surface : water->getSeaLevel();
      efx::Arg at(e);
      efx::THdamaHit3().create(&at);
      se = Se::kShellWater;
    } else if (info.mFloorTriangle != nullptr) {
      efx::Arg at(e);
      if (info.mFloorTriangle->mCode.getAttribute() == kWaterFloor) {
        efx::THdamaHit2().create(&at);
      } else {
        efx::THdamaHit1().create(&at);
      }
    } else {
      efx::ArgDir at(e, info.mWallNormal);
      efx::THdamaHit2W().create(&at);
    }
    mEffect.fade();
    startSe(se, mPosition);
    if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &e, 2);
    mBurst = true;
    finished = true;
  } else {
    const Vector3f o = mOwner->mPosition;
    // The limits form a box around the owner, not a sphere. Leaving it, or flying too long, ends
    // the shell with no burst, sound or rumble.
    if (musl_fabsf(mPosition.x - o.x) > kRangeXZ || musl_fabsf(mPosition.y - o.y) > kRangeY ||
        musl_fabsf(mPosition.z - o.z) > kRangeXZ || mFlightTime > kMaxShellFlight) {
      mEffect.fade();
      finished = true;
    }
  }
  // The box along this frame's path, 10 below the shell.
  const Vector3f a = old - Vector3f(0.0f, 10.0f, 0.0f);
  const Vector3f b = mPosition - Vector3f(0.0f, 10.0f, 0.0f);
  const float l = lengthOf(b - a);
  // A shell that didn't move has no path direction, and the division below would fail, so the hit
  // test is left out.
  if (!(l > 0.0f) || cellMgr == nullptr) return finished;
  const Vector3f axis = (b - a) * (1.0f / l);
  // e1 is level and at right angles to the path, and e2 is at right angles to both. Together with
  // the axis they frame the box the creatures are tested in.
  const Vector3f e1 = unit(Vector3f(axis.z, 0.0f, -axis.x));
  const Vector3f e2 = unit(e1.cross(axis));
  const float r = g.mAttackHitRange();
  CellIteratorArg arg(Sys::Sphere((a + b) * 0.5f, l + r));
  arg.mIgnoreDistance = 1;
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* c = static_cast<Creature*>(*it);
    if (!c->isAlive() || c == mOwner) continue;
    const Vector3f q = c->getPosition() - a;
    const float across = q.dot(e1);
    const float along = q.dot(axis);
    // The box is 2r wide and high and reaches r past both ends of the path. With a path of 20 and
    // r of 15, along may lie between -15 and 35, exclusive.
    if (!(musl_fabsf(across) < r && musl_fabsf(q.dot(e2)) < r && -r < along && along < l + r)) continue;
    const bool aimed = c->isNavi() || (c->isTuff() && static_cast<Tuff*>(c)->isTargetable());
    if (aimed) {
      // The push goes level and away from the path, toward the side the creature is on. Tuffs are
      // thrown upward too; captains are not.
      const Vector3f side = e1 * across;
      const Vector3f n = unit(Vector3f(side.x, 0.0f, side.z));
      InteractBomb bomb(mOwner, g.mAttackDamage(), Vector3f(kPush * n.x, c->isTuff() ? kPush : 0.0f, kPush * n.z));
      c->stimulate(bomb);
    } else if (c->isTeki()) {
      InteractBomb bomb(mOwner, kEnemyDamage, Vector3f(0.0f, 0.0f, 0.0f));
      c->stimulate(bomb);
    }
  }
  return finished;
}

}  // namespace Game::Houdai
