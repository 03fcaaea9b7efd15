// The floating bags' body: the parameter block, the height control and
// floating wave, the height curves of the motions, the wander point, the
// suction of tuffs, what clinging tuffs force, the shadow and the
// manager's model.
#include "Game/KurageBase.h"

#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::KurageBase {

namespace {

// Holds the body that the floating bags' states drive: height control, wander points, suction and
// the choice of state that clinging tuffs force. Each update runs the current state first and the
// stick timer last, so a state sees the timer as the previous frame left it. setHeightVelocity
// steers towards a height and returns the distance to the floor, which the states pass on to the
// target search, the attack check and the suction. Values that differ between kinds of bag come
// from mKind, and tunable ones from the parameter block.
constexpr int kBlack = 3;
constexpr std::uint32_t kBmdFlags = 0x20240030u;

// Piecewise linear between the points; 0 outside them.
float curve(const Curve& c, float f) {
  // With fewer than two points there is no segment, and the result is 0.
  for (int i = 0; i + 1 < c.count; ++i) {
    const float a = c.points[i].frame;
    const float b = c.points[i + 1].frame;
    // The end is excluded, so a frame on a shared point belongs to the later segment and two
    // points on the same frame can't cause a division by zero. Between (0, 0) and (30, -20), frame
    // 15 gives t = 0.5 and the value -10.
    if (f >= a && f < b) {
      const float t = (f - a) / (b - a);
      return (1.0f - t) * c.points[i].value + t * c.points[i + 1].value;
    }
  }
  return 0.0f;
}

// Strictly between the floor-side bound and the bag, horizontally within
// the range.
bool below(const Vector3f& bag, float height, const Vector3f& at, float range) {
  // The attack check applies the same height rule in its own copy. If just one of them changes, a
  // bag may attack tuffs that its suction then passes over.
  if (!(at.y > bag.y - height - 50.0f && at.y < bag.y)) return false;
  const float dx = at.x - bag.x;
  const float dz = at.z - bag.z;
  return dx * dx + dz * dz < range * range;
}

// Alive, targetable and not stuck to this bag.
bool eligible(Tuff* tuff, EnemyBase* bag) {
  return tuff != nullptr && tuff->isAlive() && tuff->isTargetable() && tuff->mStickTarget != bag;
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mFlyHeight(this, makeFourCharId("fp01"), "飛行高さ", 90.0f, 0.0f, 150.0f),
      mRiseFactor(this, makeFourCharId("fp02"), "上昇係数", 1.0f, 0.0f, 10.0f),
      mGroundTime(this, makeFourCharId("fp10"), "地上ウェイト時間", 3.0f, 0.0f, 10.0f),
      mSuckTime(this, makeFourCharId("fp11"), "吸い込み時間", 5.0f, 0.0f, 10.0f),
      mSuckChance(this, makeFourCharId("fp12"), "吸い込み確率", 0.025f, 0.0f, 1.0f),
      mShakeTime(this, makeFourCharId("fp04"), "振払落下時間", 3.0f, 0.0f, 10.0f),
      mFallStickNum(this, makeFourCharId("ip01"), "落下最低タフ数", 10, 1, 50),
      mSuckNum(this, makeFourCharId("ip11"), "吸い込みタフ数", 10, 1, 100) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj(const Kind& kind) : mKind(kind) {}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// init registers the states on the new machine. Clearing the current state afterwards keeps
// doUpdate from running one before onInit has started the machine.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  mFlagsA |= EnemyFlagA::kFlying;
  // -1 stands for no state chosen yet.
  mNextState = -1;
  mStateTimer = 0.0f;
  mFloatingPhase = 3.5f;
  mStickTimer = 0.0f;
  mIsSucking = false;
  mSuckCount = 0;
  setupEffects();
  startEffects();
  // Comes last because entering the wait state works on the flags, timers and phase set above.
  if (mFsm != nullptr) mFsm->start(this, mKind.ids.wait, nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  startDeadEffect();
  finishDeadEffect();
  fadeSuckEffect();
  EnemyBase::onKill(arg);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  afterStateStep();
  updateStickTimer();
  // The attack and death states clear kCulling, so the flying and damage sounds are not requested
  // from here while they run.
  if (isAlive() && (mFlagsA & EnemyFlagA::kCulling) != 0) {
    if (isFlying()) requestSound(mKind.flyingSe);
    if ((mFlagsA & EnemyFlagA::kDamaged) != 0 && mDamageAnimTimer == 0.0f) requestSound(mKind.damagedSe);
  }
}

void Obj::requestSound(std::uint32_t id) {
  if (mSoundObj != nullptr) mSoundObj->startSound(id);
}

void Obj::rumble(int number) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(number, &mPosition, 2);
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  // A hit that names no collision part is refused and costs no life.
  if (part == nullptr) return false;
  addDamage(damage, 1.0f);
  return true;
}

// Stops the drift and shuts down the effects; the end of stone has to start them again.
void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  startDeadEffect();
  finishDeadEffect();
  fadeSuckEffect();
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* m = mWaistJoint != nullptr ? mWaistJoint->getWorldMatrix() : nullptr;
  // Without a waist joint or its matrix the shadow is placed under the bag's own position.
  Vector3f at = m != nullptr ? m->getColumn(3) : mPosition;
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f;
  at.y = floor + (isFlying() ? 25.0f : 5.0f);
  param.mPosition = at;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // In flight the height follows the tunable flight height: at 90 it comes to 140.
  param.mHeight = isFlying() ? proper().mFlyHeight() + 50.0f : 50.0f;
  param.mRadius = 15.0f;
}

void Obj::createLandEffect() { createDownEffect(mPosition, getDownSmokeScale()); }

// ---- Flight ----

float Obj::setHeightVelocity(float offset, float extraRise) {
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f;
  const Parms::ProperParms& p = proper();
  // The speed is the remaining gap times the rise factor, so the bag slows as it nears its aim.
  // With floor 10, flight height 90, offset -20, the bag at y 100 and a factor of 1 + 5, the gap
  // is -20 and the speed -120. It has to be set again each frame to follow the floor and the
  // offset.
  mVelocity.y = (((offset + p.mFlyHeight()) + floor) - mPosition.y) * (extraRise + p.mRiseFactor());
  return mPosition.y - floor;
}

float Obj::getFloatingOffset() {
  // Advances half a turn per second, so one wave takes two seconds. Each call moves the phase, so
  // a second call in the same frame would speed the wave up.
  mFloatingPhase += kPi * frameTime();
  // One subtraction is enough as long as a frame stays under two seconds.
  if (mFloatingPhase > 6.2831855f) mFloatingPhase -= 6.2831855f;
  return mKind.waveHeight * sinByTable(mFloatingPhase);
}

float Obj::getAttackHeightOffset() { return curve(mKind.attackCurve, getMotionFrameInt()); }
float Obj::getFlyFlickHeightOffset() { return curve(mKind.flyFlickCurve, getMotionFrameInt()); }
float Obj::getTakeOffHeightOffset() { return curve(mKind.takeOffCurve, getMotionFrameInt()); }
// Runs on elapsed time at 30 frames per second and not on the motion's frame: 0.5 seconds is frame
// 15, which lies between (7, -20) and (17, -15) and gives -16.
float Obj::getFallHeightOffset(float seconds) { return curve(mKind.fallCurve, 30.0f * seconds); }

void Obj::setRandTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const int r1 = qstl::rng::rand();
  const float base = atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z);
  const int r2 = qstl::rng::rand();
  // base points from home to the bag, and a quarter turn plus up to half a turn is added, so the
  // new point lies on the other side of home. With r2 at 16384 the sum is base plus half a turn,
  // exactly opposite.
  const float angle = ((static_cast<float>(r2) * kPi) * (1.0f / 32768.0f) + base) + kPi / 2.0f;
  // Runs from the home range, at r1 = 0, towards the territory's edge.
  const float radius =
      g.mHomeRange() + static_cast<float>(r1) * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f);
  mMoveTarget = Vector3f(mHomePosition.x + radius * sinByTable(angle), mHomePosition.y,
                         mHomePosition.z + radius * cosByTable(angle));
}

// ---- Tuffs ----

bool Obj::suckTuff(float height) {
  const Parms::ProperParms& p = proper();
  // With nothing to suck with, the count stays as it is and the attack ends by its other
  // conditions.
  if (mSuckPart == nullptr || tuffMgr == nullptr) return mSuckCount >= p.mSuckNum();
  const float range = parms()->mGeneral.mAttackHitRange();
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    // The quota is tested again for each tuff, so a single pass can't go over it.
    if (!eligible(tuff, this) || mSuckCount >= p.mSuckNum()) continue;
    const float r = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f);
    // Rolled per tuff and per call: at a chance of 0.025 a tuff is drawn on average once in 40
    // calls.
    if (!(p.mSuckChance() > r)) continue;
    if (!below(mPosition, height, tuff->getPosition(), range)) continue;
    InteractSuikomi_Test suck(this, mSuckPart, mSuckPart);
    // A tuff that refuses the interaction does not count towards the quota.
    if (tuff->stimulate(suck)) {
      ++mSuckCount;
      requestSound(mKind.suckedSe);
    }
  }
  return mSuckCount >= p.mSuckNum();
}

int Obj::getStickStateID() {
  // The order is the priority: death first, then a single tuff of colour kBlack, which is enough
  // to bring the bag down.
  if (mLife <= 0.0f) return mKind.ids.dead;
  if (EnemyFunc::getStickTuffColorNum(this, kBlack) > 0) return mKind.ids.fall;
  const Parms::ProperParms& p = proper();
  const bool few = mStuckCount < p.mFallStickNum();
  // With a minimum of 10, nine clinging tuffs force nothing until the shake time has passed and
  // then cause a shake-off in the air; ten cause a fall at once. -1 means that nothing is forced.
  if (mStickTimer > p.mShakeTime()) return few ? mKind.ids.flyFlick : mKind.ids.fall;
  return few ? -1 : mKind.ids.fall;
}

void Obj::updateStickTimer() {
  // Counts for as long as at least one tuff clings; more tuffs joining don't restart it, and it
  // returns to 0 when the last one is gone.
  if (mStuckCount != 0) {
    mStickTimer += frameTime();
  } else {
    mStickTimer = 0.0f;
  }
}

int Obj::getAirMotionEndState(float height) {
  const int forced = getStickStateID();
  if (forced != -1) return forced;
  // Null asks about any eligible tuff, so a bag with one still in reach attacks again without
  // waiting first.
  return isAttackable(height, nullptr) ? mKind.ids.attack : mKind.ids.wait;
}

// ---- Manager ----

void Mgr::loadModelData() {
  // The base has to load first, since the loop below works on the model data it leaves behind.
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    // Clears the whole four-bit field before setting one bit in it; in the opposite order the new
    // bit would be wiped out.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null without reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::KurageBase
