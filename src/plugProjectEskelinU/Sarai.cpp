// The Sarai: its flight height, its search and catch, the wander point,
// the shake-off decision, letting go of what it holds, its shadow, its
// manager and its parameter block.
#include "Game/Sarai.h"

#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Sarai {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Sarai";
// One degree in radians, 1/180 times pi: a parameter of 90 becomes about 1.571.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr int kBlack = 3;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Height is left out, so a flyer straight above a point is at distance 0 from it.
float flatDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

}  // namespace

// The numbered pairs are the two ends of a blend: updateFlightHeight mixes mClimbGain0 and
// mClimbGain5 by the stuck count, and decideShakeOff mixes mFlickChance1 and mFlickChance5 by the
// clinging count.
Parms::ProperParms::ProperParms()
    : Parameters("SaraiParms"),
      mFlightHeight(this, makeFourCharId("fp01"), "通常飛行高さ", 100.0f, 0.0f, 300.0f),
      mHoldHeight(this, makeFourCharId("fp02"), "掴み飛行高さ", 80.0f, 0.0f, 300.0f),
      mDecideHeight(this, makeFourCharId("fp03"), "状態遷移高さ", 50.0f, 0.0f, 300.0f),
      mMoveSpeed(this, makeFourCharId("fp04"), "通常移動速度", 100.0f, 0.0f, 300.0f),
      mHoldSpeed(this, makeFourCharId("fp05"), "掴み移動速度", 75.0f, 0.0f, 300.0f),
      mWaitTime(this, makeFourCharId("fp06"), "ウェイト時間", 3.0f, 0.0f, 10.0f),
      mClimbGain0(this, makeFourCharId("fp11"), "上昇係数(0)", 1.5f, 0.0f, 5.0f),
      mClimbGain5(this, makeFourCharId("fp12"), "上昇係数(5)", 1.0f, 0.0f, 5.0f),
      mFlickChance1(this, makeFourCharId("fp21"), "振払確率(1)", 0.1f, 0.0f, 1.0f),
      mFlickChance5(this, makeFourCharId("fp22"), "振払確率(5)", 0.7f, 0.0f, 1.0f),
      mStruggleTime(this, makeFourCharId("fp23"), "もがき時間", 3.0f, 0.0f, 10.0f),
      mDiveGain(this, makeFourCharId("fp31"), "ハント下降係数", 0.3f, 0.0f, 1.0f),
      mAfterDiveDamp(this, makeFourCharId("fp32"), "ハント後減衰率", 0.95f, 0.0f, 1.0f),
      mFallMeckSpeed(this, makeFourCharId("fp41"), "Fall Meck 速度", 200.0f, 0.0f, 1000.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// The machine registers its states here but enters none. With mCurrentState null, doUpdate skips
// exec until onInit starts the Move state.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA |= EnemyFlagA::kFlying;
  mStateTimer = 0.0f;
  setSearchTimer(12800.0f);
  if (mFsm != nullptr) mFsm->start(this, StateID::kMove, nullptr);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  // Runs after the state, so the slots follow whatever the state did in this frame.
  mMouthSlots.update();
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(2);
  const char* joints[2] = {"rkamujnt", "lkamujnt"};
  for (int i = 0; i < 2; ++i) {
    if (mModel != nullptr && mModel->getJoint(joints[i]) == nullptr) {
      // A model without the joint gets no setup for that slot; the loop goes on with the other
      // one.
      Sys::panic(kFile, __LINE__, "T2Assert");
      continue;
    }
    mMouthSlots.setup(i, mModel, joints[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = kMouthRadius;
      slot->mRadius = kMouthRadius;
    }
  }
}

Vector3f Obj::bodyPosition() {
  SysShape::Joint* body = mModel != nullptr ? mModel->getJoint("bodyjnt") : nullptr;
  Matrix34* m = body != nullptr ? body->getWorldMatrix() : nullptr;
  if (m == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return mPosition;
  }
  // Column 3 of the world matrix is its translation, the joint's place in the world.
  return m->getColumn(3);
}

// The shadow starts a little under the body joint and reaches down by depth. With a flight height
// of 100 it starts 20 below the joint and reaches 200. The tests run in order, so a dead one takes
// the short shadow at its own position whatever its state.
void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f body = bodyPosition();
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mRadius = 12.5f;
  const int state = getCurrStateID();
  float y = body.y - 20.0f;
  float depth = proper().mFlightHeight() + 100.0f;
  if (!isAlive()) {
    y = mPosition.y + 2.5f;
    depth = 25.0f;
  } else if (state == StateID::kFall || state == StateID::kDamage || state == StateID::kTakeOff) {
    y = body.y - 5.0f;
  } else if (onFloor()) {
    y = body.y - 5.0f;
    depth = 50.0f;
  }
  param.mPosition = Vector3f(body.x, y, body.z);
  param.mHeight = depth;
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  // Whatever the mouths hold is flicked out as the stone begins, so it is not carried through it.
  flickHeldCreatures();
}

void Obj::onStoneEnd() {
  // Depends on the numeric order of StateID: states up to kDamage carry on as they were, later
  // ones begin again from the takeoff. Renumbering the states changes this choice.
  if (getCurrStateID() > StateID::kDamage && mFsm != nullptr) mFsm->transit(this, StateID::kTakeOff, nullptr);
}

float Obj::floorHeight() { return mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f; }

// Steers the height by setting the vertical speed, and returns the present height above the floor
// for the callers' decisions. With no one stuck, a floor at 0, a wanted height of 100 and a gain
// of 1.5, a position of 60 gives a climb of 60; above the wanted height the speed turns negative
// and it sinks.
float Obj::updateFlightHeight() {
  // Clamped to 0 to 5, so neither weight of the blend below goes negative. Held creatures count
  // here too.
  int n = mStuckCount;
  if (n < 0) n = 0;
  if (n > 5) n = 5;
  const Parms::ProperParms& p = proper();
  const float floor = floorHeight();
  const float height = getHeldNum() > 0 ? p.mHoldHeight() : p.mFlightHeight();
  // With gains 1.5 and 1.0, two stuck give 0.9 + 0.4 = 1.3: the more it bears, the slower it
  // climbs.
  const float gain =
      p.mClimbGain0() * static_cast<float>(5 - n) / 5.0f + p.mClimbGain5() * static_cast<float>(n) / 5.0f;
  mVelocity.y = (height + floor - mPosition.y) * gain;
  return mPosition.y - floor;
}

int Obj::getHeldNum() {
  int n = 0;
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot != nullptr && slot->mStuckCreature != nullptr) ++n;
  }
  return n;
}

// The stuck count includes those in the mouths, so three stuck with one held leave two clinging.
int Obj::getClingNum() { return mStuckCount - getHeldNum(); }

// Returns the first tuff that passes, in the manager's order, not the nearest. Outside its
// territory it finds none, which lets the wandering bring it back first.
Creature* Obj::searchTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  if (!(flatDistance(mPosition, mHomePosition) < g.mTerritory()) || tuffMgr == nullptr) return nullptr;
  const float angle = g.mSightAngle() * kDegree;
  const float sight = g.mSightDistance();
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (tuff == nullptr || !tuff->isAlive() || !tuff->isTargetable() || tuff->isStickToMouth() ||
        tuff->mStickTarget == this || tuff->mBounceTriangle == nullptr) {
      continue;
    }
    const Vector3f to = tuff->getPosition();
    const float heading = atan2ByTable(to.x - mPosition.x, to.z - mPosition.z);
    // The angle is allowed to either side of the facing, so a sight angle of 60 covers 120 degrees
    // in all.
    if (musl_fabsf(angleDifference(heading, mFaceDir)) <= angle && flatDistance(to, mPosition) < sight) return tuff;
  }
  return nullptr;
}

int Obj::catchTarget() { return EnemyFunc::eatTuff(this); }

void Obj::chooseWanderTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  float radius = 0.0f;
  // With a catch the point lies within the home range. Without one it lies 50 to 100 from home in
  // a cave, and between the home range and the territory's edge elsewhere.
  if (getHeldNum() > 0) {
    radius = rnd() * g.mHomeRange();
  } else if (gameSystem != nullptr && gameSystem->mIsInCave != 0) {
    radius = 50.0f + rnd() * 50.0f;
  } else {
    radius = g.mHomeRange() + rnd() * (g.mTerritory() - g.mHomeRange());
  }
  const float away = atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z);
  // The angle is a quarter to three quarters of a turn from its own bearing, so the point falls on
  // the far side of home. Standing toward +x, it gets a point whose x is at or below home's.
  const float theta = away + kPi / 2.0f + rnd() * kPi;
  mWanderTarget = Vector3f(mHomePosition.x + sinByTable(theta) * radius, mHomePosition.y,
                           mHomePosition.z + cosByTable(theta) * radius);
}

// Returns the next state, or -1 when it is alive with nobody clinging. Callers test for a negative
// result, so -1 must not be passed to transit.
int Obj::decideShakeOff() {
  if (mLife <= 0.0f) return StateID::kFall;
  const int c = getClingNum();
  if (c <= 0) return -1;
  if (EnemyFunc::getStickTuffColorNum(this, kBlack) > 0) return StateID::kFall;
  // One clinging tuff gives k = 0 and five or more give 4. With chances 0.1 and 0.7, three tuffs
  // give k = 2 and 0.05 + 0.35 = 0.4; when the draw fails it falls.
  const int k = c - 1 < 4 ? c - 1 : 4;
  const Parms::ProperParms& p = proper();
  const float chance =
      p.mFlickChance1() * static_cast<float>(4 - k) / 4.0f + p.mFlickChance5() * static_cast<float>(k) / 4.0f;
  return chance > rnd() ? StateID::kFlick : StateID::kFall;
}

void Obj::flickHeldCreatures() {
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    Creature* held = slot != nullptr ? slot->mStuckCreature : nullptr;
    if (held == nullptr) continue;
    InteractFlick flick(this, 10.0f, 0.0f, -1000.0f);
    held->stimulate(flick);
  }
}

void Obj::fallMeckHeldCreatures() {
  // The held ones first gathered: each drop ends its own stick.
  Creature* held[2] = {nullptr, nullptr};
  // The inner scope ends the Stickers walk before any drop changes what is stuck, and the bound of
  // 2 matches both the array and the mouth slots.
  int n = 0;
  {
    Stickers stickers(this);
    for (void* at = stickers.getStart(); at != stickers.getEnd() && n < 2; at = stickers.getNext(at)) {
      Creature* creature = stickers.get(at);
      if (creature != nullptr && creature->isStickToMouth()) held[n++] = creature;
    }
  }
  const float speed = proper().mFallMeckSpeed();
  for (int i = 0; i < n; ++i) {
    InteractFallMeck drop(this, parms()->mGeneral.mAttackDamage());
    // The downward speed goes to those that accept the drop; one that refuses keeps its own
    // velocity.
    if (held[i]->stimulate(drop)) held[i]->setVelocity(Vector3f(0.0f, -speed, 0.0f));
  }
}

void Obj::createFallDownEffect() {
  createDownEffect(mPosition, getDownSmokeScale());
  ++mFallDowns;
}

// Turns by a share of the remaining angle, capped per call. With 1.0 radian to go, a turn rate of
// 0.1 and a cap of 5 degrees, the step of 0.1 is cut to about 0.087. The rotation is set along
// with mFaceDir so that the two agree.
void Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float heading = atan2ByTable(point.x - mPosition.x, point.z - mPosition.z);
  float step = angleDifference(heading, mFaceDir) * g.mTurnRate();
  const float limit = g.mMaxTurnAngle() * kDegree;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("サライムシマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Sarai
