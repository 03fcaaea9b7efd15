// The burrowing worms' shared operations: the appear delay, the bridge
// search and the three approaches onto the bridge, the bridge bite, the
// water, the appear, dive, bite and eat effects, and the squash.
#include "Game/BurrowWorm.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyParmsBase.h"
#include "Game/GameSystem.h"
#include "Game/ItemBridge.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::BurrowWorm {

namespace {

// Gives the worm's states their shared moves, effects and bookkeeping, with the progress kept on
// the worm itself. onInit clears that progress and starts the machine hidden in Stay, and doUpdate
// then runs whichever state is current. One bridge is picked per search, chooseBridgeApproach
// names the state to walk in with, and the step methods answer true on arrival so that the state
// can move on. chooseBridgeApproach has to run before moveSideStep, because it sets the side
// offset that step walks to.
constexpr float kDegree = 0.0055555557f * 3.1415927f;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

float flatDistance2(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace

Obj::Obj(const Kind& kind) : mKind(kind) {}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(EnemyStateMachine* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kLifeGauge | EnemyFlagA::kCulling);
  resetAppearDelay();
  // Has to come before the start below: Stay's init sets mUnderground to true, and clearing it
  // afterwards would lose that.
  mUnderground = false;
  mNextState = -1;
  initBridgeSearch();
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

bool Obj::pressCallback(Creature* source, float, CollPart*) {
  if (source == nullptr || !source->isTuff() || isEvent(EnemyFlagA::kPetrified)) return false;
  const int state = getCurrStateID();
  // The ids are compared by order: states below kMove refuse the press, so renumbering them
  // changes when a worm can be squashed.
  if (state < StateID::kMove || state == mKind.fly || mFsm == nullptr) return false;
  mFsm->transit(this, StateID::kPress, nullptr);
  return true;
}

void Obj::resetAppearDelay() {
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    // The high byte holds the ticks to wait, the low byte counts them. Creature id 2 with a roll
    // of 10 gives 20 ticks, stored as 0x1400.
    const int ticks = static_cast<int>(rnd() * 30.0f) + 5 * getCreatureID();
    mAppearDelay = static_cast<std::uint16_t>(ticks << 8);
  } else {
    mAppearDelay = 0;
  }
}

// Each call is one tick, so the wait advances only while a state asks. From 0x1400 twenty calls
// answer false; the next brings the count to 21, above 20, which clears the delay.
bool Obj::isAppearDelayOver() {
  if (mAppearDelay == 0) return true;
  const std::uint16_t next = static_cast<std::uint16_t>(mAppearDelay + 1);
  if ((next & 0xFF) > (next >> 8)) {
    mAppearDelay = 0;
    return true;
  }
  mAppearDelay = next;
  return false;
}

void Obj::initBridgeSearch() {
  mBridgeSearchPending = true;
  mBridge = nullptr;
  mBridgeOffset = 0.0f;
  mSideOffset = 0.0f;
}

void Obj::searchBridgeOnce() {
  if (!mBridgeSearchPending) return;
  // Dropped even when the search finds nothing, so a worm without a bridge does not look again
  // until initBridgeSearch.
  mBridgeSearchPending = false;
  searchBridge();
}

void Obj::searchBridge() {
  mBridge = nullptr;
  mBridgeOffset = 0.0f;
  mSideOffset = 0.0f;
  if (ItemBridge::mgr == nullptr) return;
  const float territory = parms()->mGeneral.mTerritory();
  // Doubles as the search radius: a bridge at or beyond the territory is not taken, and of two
  // equally near the first stays.
  float best = territory * territory;
  const Vector3f at = mPosition;
  ItemBridge::mgr->forEach([&](ItemBridge::Item& bridge) {
    const float d = flatDistance2(bridge.getStartPosition(), at);
    if (d < best) {
      best = d;
      mBridge = &bridge;
    }
  });
  if (mBridge == nullptr) return;
  const float w = mBridge->getBridgeWidth();
  // For a roll between 0 and 1, a width of 60 gives -20 to 20, keeping 10 units clear of both
  // edges.
  mBridgeOffset = (rnd() - 0.5f) * (w - 20.0f);
}

bool Obj::hasBridgeStage() { return mBridge != nullptr && mBridge->mStage > 0; }

int Obj::chooseBridgeApproach() {
  if (mBridge == nullptr) return StateID::kMoveCentre;
  const float w = mBridge->getBridgeWidth();
  const Vector3f d = mBridge->getBridgeDirection();
  const Vector3f s = mBridge->getSideDirection();
  const Vector3f v = mBridge->getStartPosition() - mPosition;
  // v runs from the worm to the bridge's start, so a positive product means the start still lies
  // ahead and can be walked to directly.
  if (d.x * v.x + d.y * v.y + d.z * v.z > 0.0f) return StateID::kMoveCentre;
  const float c = s.x * v.x + s.y * v.y + s.z * v.z;
  // A negative c means the worm stands on the positive side, so the offset keeps it on its own
  // side instead of sending it across.
  mSideOffset = c < 0.0f ? kSideMargin + w / 2.0f : -(kSideMargin + w / 2.0f);
  if (musl_fabsf(c) > w / 2.0f) return StateID::kMoveSide;
  // Within the width, only height tells a worm on the bridge from one beside its line. Without a
  // map the difference is 0 and the side approach is chosen.
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : mPosition.y;
  return mPosition.y - floor > 5.0f ? StateID::kMoveTop : StateID::kMoveSide;
}

bool Obj::moveSideStep() {
  if (mBridge == nullptr) return false;
  const Vector3f goal = mBridge->getStartPosition() + mBridge->getSideDirection() * mSideOffset -
                        mBridge->getBridgeDirection() * 20.0f;
  const float speed = parms()->mGeneral.mSpeed();
  if (flatDistance2(goal, mPosition) < 250.0f) {
    walkForward(0.75f * speed);
    return true;
  }
  turnToward(goal);
  walkForward(speed);
  return false;
}

bool Obj::moveCentreStep() {
  if (mBridge == nullptr) return false;
  const Vector3f goal = mBridge->getStartPosition() + mBridge->getSideDirection() * (0.7f * mBridgeOffset);
  const float speed = parms()->mGeneral.mSpeed();
  if (flatDistance2(goal, mPosition) < 250.0f) {
    walkForward(0.75f * speed);
    return true;
  }
  turnToward(goal);
  walkForward(speed);
  return false;
}

// Needs at least one stage, since it indexes n - 1; the states check hasBridgeStage first. Between
// 50 and 250 it reports arrival but keeps walking, and Attack1 calls it every tick to hold its
// place.
bool Obj::moveTopStep() {
  if (mBridge == nullptr) return false;
  const int n = mBridge->mStage;
  Vector3f goal = mBridge->getStagePosition(n - 1) + mBridge->getSideDirection() * mBridgeOffset;
  if (n >= 2) goal = goal - mBridge->getBridgeDirection() * 20.0f;
  turnToward(goal);
  const float d = flatDistance2(goal, mPosition);
  if (d < 50.0f) {
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    return true;
  }
  walkForward(parms()->mGeneral.mSpeed());
  return d < 250.0f;
}

void Obj::breakBridge() {
  if (mBridge == nullptr) return;
  InteractBreakBridge blow(this, bridgePower());
  mBridge->stimulate(blow);
  ++mBridgeBites;
}

void Obj::addWaterDamage() {
  if (mWaterBox != nullptr) addDamage(mKind.waterDamage, 1.0f);
}

void Obj::clearAppearDamage() {
  mDamageThisFrame = 0.0f;
  mFlagsA &= ~EnemyFlagA::kDamaged;
  // Damage taken while hidden must not kill the worm as it surfaces, so life is lifted to at least
  // 1.
  if (mLife <= 0.0f) mLife = 1.0f;
}

void Obj::createAppearEffect() {
  efx::TUjinkoAp effect(jointMatrix(mKind.effectJoint));
  efx::Arg at(mPosition);
  if (effect.mMtx != nullptr) effect.create(&at);
  ++mAppearEffects;
}

void Obj::createDiveEffect() {
  efx::TUjinkoHd effect(jointMatrix(mKind.effectJoint));
  efx::Arg at(mPosition);
  if (effect.mMtx != nullptr) effect.create(&at);
  ++mDiveEffects;
}

void Obj::createBiteEffect() {
  efx::Arg at(jointPosition("kamujnt"));
  efx::TUjinkoEat().create(&at);
  ++mBiteEffects;
}

void Obj::createEatEffect() {
  efx::Arg at(jointPosition("kamujnt"));
  efx::TUjinkoTfate().create(&at);
  ++mEatEffects;
}

float Obj::angleTo(const Vector3f& point) {
  return angleDifference(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z), mFaceDir);
}

void Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Turns by a share of the remaining angle, capped per call: 90 degrees off at a rate of 0.1 asks
  // for 9, and a cap of 5 allows 5.
  float step = angleTo(point) * g.mTurnRate();
  const float limit = g.mMaxTurnAngle() * kDegree;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

// Leaves the vertical velocity alone. Sine goes to x and cosine to z, matching the x, z order
// angleTo uses.
void Obj::walkForward(float speed) {
  mTargetVelocity.x = sinByTable(mFaceDir) * speed;
  mTargetVelocity.z = cosByTable(mFaceDir) * speed;
}

float Obj::homeDistance() {
  const Vector3f d = mHomePosition - mPosition;
  return musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

Creature* Obj::search(float halfAngle, float range) { return EnemyFunc::getNearestTuffOrNavi(this, halfAngle, range); }

// A missing joint panics only when a model is present; without one the result is null, which
// callers have to check.
const Matrix34* Obj::jointMatrix(const char* name) {
  const Matrix34* m = getJointMatrix(name);
  if (m == nullptr && mModel != nullptr) Sys::panic(mKind.file, __LINE__, "T2Assert");
  return m;
}

Vector3f Obj::jointPosition(const char* name) {
  const Matrix34* m = jointMatrix(name);
  return m != nullptr ? m->getColumn(3) : mPosition;
}

void Obj::setGroundShadow(ShadowParam& param, float depth, float radius) {
  const Vector3f at = jointPosition("kosijnt");
  param.mPosition = Vector3f(at.x, at.y - 2.5f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 50.0f : depth;
  param.mRadius = radius;
}

void Obj::transitAtEnd(int id) {
  if (mFsm != nullptr) mFsm->transitAtMotionEnd(this, id, nullptr);
}

}  // namespace Game::BurrowWorm
