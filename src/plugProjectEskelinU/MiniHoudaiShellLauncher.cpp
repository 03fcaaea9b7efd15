// The MiniHoudai's gun: the elevation of the "kuti" joint, the volleys
// from its six shells, and each shell's flight through the map with its
// direct hits and its burst.
#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/MiniHoudai.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShellFlight.h"
#include "Game/Tuff.h"
#include "Game/EnemyFunc.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/QAI/QAISound.h"
#include "efx/efxEnemyBoss.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"

namespace Game::MiniHoudai {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kImpactSe = 0x5800;
constexpr std::uint32_t kWaterSe = 0x380d;
constexpr std::uint32_t kFlightSe = 0x5125;
// A shell further than this from its owner along any axis is gone.
constexpr float kRange = 1000.0f;

using ShellFlight::lengthOf;
using ShellFlight::startSe;
using ShellFlight::unit;

float draw() { return static_cast<float>(qstl::rng::rand()); }

const EnemyParmsBase::Parms& general(Obj* owner) { return owner->parms()->mGeneral; }

bool isAimedCreature(Creature* c) {
  return c->isNavi() || (c->isTuff() && static_cast<Tuff*>(c)->isTargetable());
}

}  // namespace

// The joint callback gets just a joint and a timing, so it finds its launcher through this
// pointer. It has to point at the launcher whose model is being calculated; while it is null the
// callback leaves the matrix alone.
ShellLauncher* ShellLauncher::sCurrent = nullptr;

ShellLauncher::ShellLauncher(Obj* owner) : mOwner(owner) {
  // The shells are allocated once here and from then on move between the free and the active list.
  for (int i = 0; i < kShells; ++i) mFreeShells.add(new MiniHoudaiShotGunNode(owner));
  sCurrent = nullptr;
}

// Binds the gun to the "kuti" joint: the callback that turns it and the matrix that gives the
// mouth. With no model or no such joint the matrix stays null, getMouthPosition falls back to the
// owner's position and fire shoots along +z.
void ShellLauncher::init() {
  mActive = 0;
  mAimDone = 0;
  mReturning = 0;
  mShellSpeed = 0.0f;
  mGunAngle = 0.0f;
  mMouthMatrix = nullptr;
  SysShape::Joint* joint = mOwner->mModel != nullptr ? mOwner->mModel->getJoint("kuti") : nullptr;
  if (joint == nullptr) return;
  if (joint->mKitJoint != nullptr) joint->mKitJoint->mCallback = &jointCallback;
  mMouthMatrix = joint->getWorldMatrix();
}

void ShellLauncher::startAim() {
  mActive = 1;
  mAimDone = 0;
  mReturning = 0;
  mShellSpeed = 0.0f;
  mGunAngle = 0.0f;
}

// mActive stays set, so rotateJoint keeps applying the angle while it runs back. mAimDone is
// cleared because it also reports the end of the return, and a leftover 1 from the aim would end
// that wait at once.
void ShellLauncher::startReturn() {
  mAimDone = 0;
  mReturning = 1;
}

Vector3f ShellLauncher::getMouthPosition() const {
  return mMouthMatrix != nullptr ? mMouthMatrix->getColumn(3) : mOwner->mPosition;
}

void ShellLauncher::update() {
  if (mActive == 0) return;
  if (mReturning != 0) {
    if (returnStep()) {
      mActive = 0;
      mAimDone = 1;
    }
  } else if (aimStep()) {
    mAimDone = 1;
  }
}

bool ShellLauncher::aimStep() {
  const Vector3f m = getMouthPosition();
  const float dx = m.x - mTargetPos.x;
  const float dz = m.z - mTargetPos.z;
  const float horizontal = musl_sqrtf(dx * dx + dz * dz);
  // Aims 50 short of the target, but at no less than 1: a target 450 away gives e = 400, one 30
  // away gives 1.
  const float d = horizontal > 0.0f ? horizontal - 50.0f : -50.0f;
  float e = d > 1.0f ? d : 1.0f;
  const EnemyParmsBase::Parms& g = general(mOwner);
  const float half = g.mSearchDistance() * 0.5f;
  float v = 250.0f;
  // Inside half the search distance the launch is weakened, v falling from 250 towards 1; at e =
  // half / 2 it is 125.5. Within the hit range e is also cut to a tenth, which steepens the shot.
  if (e < half) {
    const float r = e / half;
    v = r * 250.0f + (1.0f - r);
    if (e < g.mAttackHitRange()) e *= 0.1f;
  }
  const float dt = frameTime();
  // No frame time gives no flight to plan: the gun keeps its angle.
  if (!(dt > 0.0f)) return false;
  // h is the upward speed and gh the horizontal one. Shells lose 20 of upward speed a tick, so h /
  // 20 is the number of ticks they rise, and gh covers 0.45 of e in that time. With dt = 1/30, v =
  // 250 and e = 400: h = 375, 18.75 ticks, gh = 288, speed about 473 and elevation about 0.92.
  const float h = v / dt / 20.0f;
  const float gh = e * 0.45f / (h / 20.0f) / dt;
  const float squared = gh * gh + h * h;
  mShellSpeed = squared > 0.0f ? musl_sqrtf(squared) : 0.0f;
  const float elevation = kPi / 2.0f - atan2Radian(gh, h);
  const float diff = angleDifference(mGunAngle, elevation);
  float step = diff;
  if (musl_fabsf(diff) > 0.1f) step = diff < 0.0f ? -0.1f : 0.1f;
  mGunAngle -= step;
  if (mGunAngle < 0.0f) {
    mGunAngle += kTwoPi;
  } else if (mGunAngle >= kTwoPi) {
    mGunAngle -= kTwoPi;
  }
  // diff was measured before this tick's step, so the aim counts as done on a call that found the
  // gun already within 0.01. From 0 to a steady 0.92 at 0.1 a call, the tenth call lands on the
  // angle and the next one returns true.
  return musl_fabsf(diff) < 0.01f;
}

bool ShellLauncher::returnStep() {
  // The angle runs back to zero or to a full turn, whichever is nearer: from 6.0 it climbs to
  // 6.283 instead of unwinding. The snap distance equals the step of 0.025, so the angle cannot
  // swing back and forth around rest.
  float rest = 0.0f;
  if (kTwoPi - musl_fabsf(mGunAngle) < musl_fabsf(mGunAngle)) rest = mGunAngle > 0.0f ? kTwoPi : -kTwoPi;
  if (musl_fabsf(mGunAngle - rest) < 0.025f) {
    mGunAngle = rest;
  } else {
    mGunAngle += mGunAngle < rest ? 0.025f : -0.025f;
  }
  return musl_fabsf(mGunAngle - rest) < 0.01f;
}

// Turns the joint's matrix by the gun angle without disturbing its scale: the column lengths are
// taken out first and multiplied back in after the rotation. A column of zero length is not
// divided and ends as zero again.
void ShellLauncher::rotateJoint(Matrix34& m) {
  if (mActive != 1) return;
  float lengths[3];
  for (int c = 0; c < 3; ++c) {
    lengths[c] = lengthOf(m.getColumn(c));
    if (lengths[c] > 0.0f) {
      for (int r = 0; r < 3; ++r) m.mMatrix[r][c] /= lengths[c];
    }
  }
  Mtx rotation;
  vesper::mtx::rot_rad(rotation, 'z', mGunAngle);
  vesper::mtx::concat(m.mMatrix, rotation, m.mMatrix);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) m.mMatrix[r][c] *= lengths[c];
  }
  // The joints below "kuti" are computed from the current matrix: they
  // turn with the gun.
  vesper::mtx::copy(m.mMatrix, q3dCalcState.mMtx);
}

int ShellLauncher::jointCallback(Q3DJoint* joint, std::uint32_t timing) {
  ShellLauncher* launcher = sCurrent;
  if (timing != 0 || launcher == nullptr || joint == nullptr) return 0;
  SysShape::Model* model = launcher->mOwner->mModel;
  Matrix34* m = model != nullptr ? model->getMatrix(joint->getJntNo()) : nullptr;
  if (m != nullptr) launcher->rotateJoint(*m);
  return 0;
}

void ShellLauncher::fire() {
  Vector3f dir(0.0f, 0.0f, 1.0f);
  Vector3f start = mOwner->mPosition;
  if (mMouthMatrix != nullptr) {
    dir = unit(mMouthMatrix->getColumn(0));
    start = mMouthMatrix->getColumn(3) + dir * 25.0f;
  }
  for (int i = 0; i < kVolley; ++i) {
    auto* shell = static_cast<MiniHoudaiShotGunNode*>(mFreeShells.getChild());
    if (shell == nullptr) break;
    Vector3f d = dir;
    // Scatter of up to 0.1 on each axis: a draw of 16384 adds 0 and a draw of 0 subtracts 0.1.
    // Making d unit length again keeps the scatter out of the speed, which is the one aimStep
    // planned.
    d.x += draw() * 0.2f / 32768.0f - 0.1f;
    d.y += draw() * 0.2f / 32768.0f - 0.1f;
    d.z += draw() * 0.2f / 32768.0f - 0.1f;
    d = unit(d);
    shell->setPosition(start);
    shell->setVelocity(d * mShellSpeed);
    // Position and velocity have to be set by now, because launch takes the effect's direction
    // from them. The first shell is the lead, which alone shakes the camera, rumbles and carries
    // the flight sound.
    shell->launch(i == 0);
    shell->remove();
    mActiveShells.add(shell);
    ++mLaunched;
  }
  if (mMouthMatrix != nullptr) efx::TChibiShoot(mMouthMatrix).create(nullptr);
  ++mVolleys;
}

void ShellLauncher::updateShells() {
  for (CNode* node = mActiveShells.getChild(); node != nullptr;) {
    // The next node is read before the update, since a finished shell is moved to the free list
    // and its links then belong to that list.
    CNode* next = node->getNext();
    auto* shell = static_cast<MiniHoudaiShotGunNode*>(node);
    if (shell->update()) {
      shell->remove();
      mFreeShells.add(shell);
    }
    node = next;
  }
}

void ShellLauncher::killShells() {
  while (auto* shell = static_cast<MiniHoudaiShotGunNode*>(mActiveShells.getChild())) {
    shell->mEffect.fade();
    shell->remove();
    mFreeShells.add(shell);
  }
}

void ShellLauncher::hideShells() {
  for (CNode* list : {&mActiveShells, &mFreeShells}) {
    for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) static_cast<MiniHoudaiShotGunNode*>(n)->mEffect.setDrawOff();
  }
}

void ShellLauncher::showShells() {
  for (CNode* list : {&mActiveShells, &mFreeShells}) {
    for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) static_cast<MiniHoudaiShotGunNode*>(n)->mEffect.setDrawOn();
  }
}

void MiniHoudaiShotGunNode::launch(bool isLead) {
  mIsLead = isLead;
  mEffect.mPosition = &mPosition;
  const float l = lengthOf(mVelocity);
  efx::ArgDir arg(mPosition, l > 0.0f ? mVelocity * (1.0f / l) : mVelocity);
  mEffect.create(&arg);
}

bool MiniHoudaiShotGunNode::update() {
  const EnemyParmsBase::Parms& g = general(mOwner);
  const Vector3f old = mPosition;
  Sys::Sphere sphere(mPosition, 10.0f);
  Vector3f velocity = mVelocity;
  MoveInfo info(&sphere, &velocity, 0.0f);
  info.mCreature = mOwner;
  info.mWallThreshold = kMoveWallThreshold;
  info.mFloorThreshold = kMoveFloorThreshold;
  if (mapMgr != nullptr) {
    mapMgr->traceMove(info, frameTime());
  } else {
    sphere.mPosition += velocity * frameTime();
  }
  mPosition = sphere.mPosition;
  // Gravity takes a fixed 20 per tick, not scaled by frame time. aimStep divides by the same 20 to
  // plan the flight, so the two must change together.
  mVelocity.y -= 20.0f;
  bool finished = false;
  if (info.mWallTriangle != nullptr || info.mFloorTriangle != nullptr) {
    const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : mPosition.y;
    // A shell ending less than 20 above the floor, or below it, is set 10 above, its own radius.
    // This happens before the sweep, so the hits and the burst use the corrected place.
    if (mPosition.y - floor < 20.0f) mPosition.y = floor + 10.0f;
    Vector3f p = mPosition - Vector3f(0.0f, 10.0f, 0.0f);
    WaterBox* water = mapMgr != nullptr ? mapMgr->findWater(Sys::Sphere(mPosition, 10.0f)) : nullptr;
    if (water != nullptr) {
      const float* surface = water->getSeaHeightPtr();
      p.y = surface != nullptr ? *surface : water->getSeaLevel();
      efx::Arg at(p);
      efx::THdamaHit3().create(&at);
      if (QAISound* handle = startSe(kWaterSe, mPosition)) {
        handle->setPitch(1.3f, 0, 0);
        handle->setVolume(0.7f, 0, 0);
      }
    } else {
      efx::ArgScale at(p, 1.0f);
      efx::TChibiHit().create(&at);
    }
    mEffect.fade();
    startSe(kImpactSe, mPosition);
    if (mIsLead) {
      if (cameraMgr != nullptr) cameraMgr->startVibration(15, p, 2);
      if (rumbleMgr != nullptr) rumbleMgr->startRumble(14, &p, 2);
    }
    finished = true;
  } else {
    const Vector3f o = mOwner->mPosition;
    if (musl_fabsf(mPosition.x - o.x) > kRange || musl_fabsf(mPosition.y - o.y) > kRange ||
        musl_fabsf(mPosition.z - o.z) > kRange) {
      mEffect.fade();
      finished = true;
    }
  }
  // The sweep along this tick's path, 10 below the shell.
  const Vector3f a = old - Vector3f(0.0f, 10.0f, 0.0f);
  const Vector3f b = mPosition - Vector3f(0.0f, 10.0f, 0.0f);
  const float l = lengthOf(b - a);
  if (l > 0.0f && cellMgr != nullptr) {
    const Vector3f d = (b - a) * (1.0f / l);
    const Vector3f s = unit(Vector3f(d.z, 0.0f, -d.x));
    const Vector3f u = unit(d.cross(s));
    const float reach = g.mAttackHitRange();
    const float burst = g.mAttackHitAngle();
    CellIteratorArg arg(Sys::Sphere((a + b) * 0.5f, l + burst));
    arg.mIgnoreDistance = 1;
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* c = static_cast<Creature*>(*it);
      if (!c->isAlive()) continue;
      const Vector3f h = c->getPosition() - a;
      const float across = h.dot(s);
      const float along = h.dot(d);
      // The direct hit is a box around the path, reach wide to both sides and reach longer at both
      // ends. With l = 16 and reach = 30, a creature 40 along and 10 across is hit, as 40 < 46.
      if (musl_fabsf(across) < reach && musl_fabsf(h.dot(u)) < reach && -reach < along && along < l + reach) {
        if (isAimedCreature(c)) {
          const float side = across > 0.0f ? 1.0f : (across < 0.0f ? -1.0f : 0.0f);
          const Vector3f push(s.x * 150.0f * side, c->isTuff() ? 100.0f : 0.0f, s.z * 150.0f * side);
          InteractBomb bomb(mOwner, g.mAttackDamage(), push);
          c->stimulate(bomb);
        } else if (c->isTeki() && c != mOwner) {
          InteractBomb bomb(mOwner, 100.0f, Vector3f(0.0f, 0.0f, 0.0f));
          c->stimulate(bomb);
        }
        // A creature hit directly is done with, so it does not take the burst as well.
        continue;
      }
      if (!finished) continue;
      const Vector3f to = c->getPosition() - b;
      const float q = lengthOf(to);
      if ((c->isNavi() || c->isTuff()) && q < burst) {
        const float r = q / burst;
        // The push fades with distance from the end point: 150 at the centre, 112.5 halfway and 75
        // at the edge of the burst.
        const float strength = 75.0f * r + 150.0f * (1.0f - r);
        const Vector3f w = unit(Vector3f(to.x, 0.0f, to.z));
        InteractWind wind(mOwner, 0.0f, Vector3f(w.x * strength, c->isTuff() ? strength : 0.0f, w.z * strength));
        c->stimulate(wind);
      } else if (c->isTeki() && c != mOwner && c->getCellRadius() > q) {
        InteractBomb bomb(mOwner, 100.0f, Vector3f(0.0f, 0.0f, 0.0f));
        c->stimulate(bomb);
      }
    }
  }
  if (mIsLead) startSe(kFlightSe, mPosition);
  return finished;
}

}  // namespace Game::MiniHoudai
