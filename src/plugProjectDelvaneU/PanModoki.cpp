// The PanModoki thieves: their nest, the walk over the route, the pellet
// search and grab, the drag home along the found path, the nest's
// treasures, the hits they take, their effects and their managers.
#include "Game/PanModoki.h"

#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Nest.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/PelletState.h"
#include "Game/Route.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace PanModokiBase {

namespace {

// Runs a thief from birth to death: it gets a nest, walks between route waypoints until a pellet
// is in reach, drags the pellet home and keeps the treasures. doUpdate runs the current state, and
// the step methods do the work: walkStep moves and searches, planPathHome, pollPath and
// followPathHome lead the way back in that order, and carryStep moves the pellet. mTargetCreature
// ties them together, since getHeldPellet derives the pellet from it on each call. After the move,
// doSimulation and updateTrMatrix fit the body to the pellet. onKill returns the loot before it
// lets the nest go.
constexpr const char* kFile = "plugProjectDelvaneU/panModoki";
// These fixed numbers are passed to Sys::panic where __LINE__ would otherwise go, so a report
// keeps its number when code above it moves.
constexpr int kNoNestLine = 89;
constexpr int kNoBodyLine = 137;
constexpr int kNoBiteLine = 140;
constexpr int kNoCurrentWayPointLine = 993;
constexpr int kNoHomeWayPointLine = 1369;
constexpr int kHomeWayPointGoneLine = 1374;
constexpr int kNoPathfinderLine = 1708;
constexpr int kNoRouteLine = 1756;
constexpr int kNoEdgeLine = 1810;
constexpr int kNoHoldLine = 1903;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Degrees to radians as every family turns them.
constexpr float kDegree = 0.0055555557f * kPi;

// Height is left out: (0, 100, 0) and (3, 0, 4) are 5 apart. Where height matters, the callers
// test y separately.
float horizontal(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

RouteMgr* route() { return mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr; }

bool isVersus() { return gameSystem != nullptr && gameSystem->isVersusMode(); }

// A claim by the thieves with this strength would win the pellet.
bool claimWins(Pellet* p, float strength) { return p->mMoveArbiter.canRequest(kClaimant, strength); }

void killPellet(Pellet* p) {
  PelletKillArg arg(true);
  p->kill(&arg);
}

}  // namespace

// Both kinds use this set, but each manager's createParms makes its own object, so their values
// can differ.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mNestScale(this, makeFourCharId("fp00"), "巣スケール", 1.0f, 0.0f, 5.0f),
      mWalkAnimSpeed(this, makeFourCharId("fp16"), "歩きモーションスピード", 1.0f, 0.0f, 5.0f),
      mSharpTurnRate(this, makeFourCharId("fp02"), "急回転速度率", 0.1f, 0.0f, 1.0f),
      mSharpTurnMax(this, makeFourCharId("fp05"), "急回転速度最大", 1.0f, 0.0f, 180.0f),
      mCarrySpeed(this, makeFourCharId("fp03"), "戻り速度", 10.0f, 0.0f, 100.0f),
      mContainerDamage(this, makeFourCharId("fp04"), "コンテナダメージ", 10.0f, 0.0f, 1000.0f),
      mPressDamage(this, makeFourCharId("fp06"), "プレスダメージ", 10.0f, 0.0f, 1000.0f),
      mWaitTime(this, makeFourCharId("fp14"), "待機時間", 20.0f, 0.0f, 500.0f),
      mHideTime(this, makeFourCharId("fp15"), "潜伏時間", 50.0f, 0.0f, 300.0f),
      mKindBoundary(this, makeFourCharId("ip01"), "ターゲットスロット数境界", 5, 1, 20) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  // Both pointers name the same animator; the base class works through mAnimator.
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state doUpdate does nothing, so the machine stays idle until onInit starts it.
  mCurrentState = nullptr;
}

// The nest is born at the thief's own position and direction, read back after the base birth has
// run. If no nest can be made, mNest stays null, and the other methods test for that.
void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  mNest = nullptr;
  EnemyBirthArg arg;
  arg.mPosition = mPosition;
  arg.mFaceDir = mFaceDir;
  EnemyBase* nest = generalEnemyMgr != nullptr && generalEnemyMgr->getEnemyMgr(Nest::kType) != nullptr
                        ? generalEnemyMgr->birth(Nest::kType, arg)
                        : nullptr;
  if (nest == nullptr) {
    Sys::panic(kFile, kNoNestLine, "T2Assert");
    return;
  }
  nest->init(nullptr);
  mNest = static_cast<Nest::Obj*>(nest);
  mNest->setOwnerType(getEnemyTypeID());
  // Run again now that mNest is set, because initFromParms returns before the nest scaling while
  // there is no nest.
  initFromParms();
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  if (mNest == nullptr) return;
  const float s = proper().mNestScale();
  // The nest's draw reads mScaleFactor, so it has to be set along with mScale and the collision
  // part; otherwise the picture and the hit area would differ in size.
  mNest->mScaleFactor = s;
  mNest->mScale = Vector3f(s, s, s);
  if (mNest->mCollTree != nullptr && mNest->mCollTree->mPart != nullptr) mNest->mCollTree->mPart->setScale(s);
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCulling);
  mMoveTarget = mHomePosition;
  mCarryDirection = mFaceDir;
  setBattleSoundOff();
  mEscapeTimer = 0;
  mStuckSample = mHomePosition;
  mStuckSampleCount = 0;
  mNearTargetCount = 0;
  mCarryStuck = false;
  mSlopeWiggleX = mSlopeWiggleZ = 0.0f;
  mHomeWayPoint = mCurrentWayPoint = mPreviousWayPoint = -1;
  mPathHandle = 0;
  mPathReady = false;
  mPathNodes = nullptr;
  mContainerHit = false;
  mGrabAngle = mGrabSideOffset = 0.0f;
  // -1 means no state is waiting; pressCallback stores kDamage here when the change has to wait
  // for the motion.
  mNextState = -1;
  mBodyJoint = mModel != nullptr ? mModel->getJoint("body") : nullptr;
  if (mBodyJoint == nullptr) Sys::panic(kFile, kNoBodyLine, "T2Assert");
  mBiteJoint = mModel != nullptr ? mModel->getJoint("kamu") : nullptr;
  if (mBiteJoint == nullptr) Sys::panic(kFile, kNoBiteLine, "T2Assert");
  mStolenCount = 0;
  for (Pellet*& p : mStolenItems) p = nullptr;
  // The machine starts after the resets above, since a state may read these fields as soon as it
  // is entered.
  if (mFsm != nullptr) mFsm->start(this, StateID::kAppear, nullptr);
  // The effect gets the address of the live position, not a copy, so it can follow the thief.
  mSmokeEffect.mPosition = &mPosition;
}

// The loot goes first: the first stolen item is captured on the nest's matrix and has to be freed
// from it before detachNest gives the nest up.
void Obj::onKill(CreatureKillArg* arg) {
  EnemyBase::onKill(arg);
  dropStolenItems();
  releasePath();
  detachNest();
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::inWaterCallback(WaterBox* water) {
  EnemyBase::inWaterCallback(water);
  fadeSmokeEffect();
}

void Obj::outWaterCallback() {
  EnemyBase::outWaterCallback();
  // Going into the water faded the smoke, so it is made again on leaving, but just for a thief
  // still being pulled.
  if (getCurrStateID() == StateID::kPulled) createSmokeEffect();
}

void Obj::bounceCallback(Sys::Triangle*) {
  // A sucked thief stays in kSucked until it touches ground, and this landing is what moves it on
  // to kDamage.
  if (getCurrStateID() == StateID::kSucked && mFsm != nullptr) mFsm->transit(this, StateID::kDamage, nullptr);
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* c = event.mCollidingCreature;
  // Any nest counts here, not just the thief's own. The push is cleared before the base handler
  // sees the event.
  const bool nest = c != nullptr && c->isTeki() && static_cast<EnemyBase*>(c)->getEnemyTypeID() == Nest::kType;
  if (nest || isEvent(EnemyFlagA::kPetrified)) mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  EnemyBase::collisionCallback(event);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* m = mBodyJoint != nullptr ? mBodyJoint->getWorldMatrix() : nullptr;
  const Vector3f body = m != nullptr ? m->getColumn(3) : mPosition;
  // The shadow follows the body joint sideways but keeps to the height of the feet: a body at (10,
  // 40, 5) over a position with y = 0 gives (10, 2, 5).
  param.mPosition = Vector3f(body.x, mPosition.y + 2.0f, body.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 50.0f;
  param.mRadius = mShadowSize;
}

// No shadow while it rests as a stone or has shed its mass to carry.
bool Obj::needShadow() {
  return EnemyBase::needShadow() && !isEvent(EnemyFlagA::kRestingStone) && !isEvent(EnemyFlagA::kStatic);
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  mMouthSlots.setup(0, mModel, "kamu");
  if (MouthCollPart* slot = mMouthSlots.getSlot(0)) {
    slot->mBaseRadius = 30.0f;
    slot->mRadius = 30.0f;
  }
}

void Obj::initWalkSmokeEffect() {
  mWalkSmokeMgr.alloc(2);
  mWalkSmokeMgr.setup(0, mModel, "asiL", 2.0f);
  mWalkSmokeMgr.setup(1, mModel, "asiR", 2.0f);
}

// Damage reaches the base class only while the thief is petrified, and the answer is false even
// then.
bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  if (isEvent(EnemyFlagA::kPetrified)) EnemyBase::damageCallback(source, damage, part);
  return false;
}

bool Obj::pressCallback(Creature* source, float, CollPart*) {
  if (source == nullptr || !source->isTuff() || mLife <= 0.0f || isEvent(EnemyFlagA::kPetrified)) return false;
  // A motion already being finished means an earlier press is waiting, so a second one is refused.
  if (panParms()->mPressAfterMotion && isFinishMotion()) return false;
  const int id = getCurrStateID();
  if (id != StateID::kWalk && id != StateID::kBack && id != StateID::kPulled && id != StateID::kWait &&
      id != StateID::kStick) {
    return false;
  }
  mContainerHit = false;
  mVelocity = mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // With mPressAfterMotion the change to kDamage is put off: the motion is told to finish and the
  // state is noted in mNextState. Otherwise the state changes at once. No life is taken off here
  // in either case.
  if (panParms()->mPressAfterMotion) {
    finishMotion();
    mNextState = StateID::kDamage;
  } else if (mFsm != nullptr) {
    mFsm->transit(this, StateID::kDamage, nullptr);
  }
  return true;
}

void Obj::onStoneStart() {
  mVelocity = mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mCollTree != nullptr) {
    if (CollPart* p = mCollTree->getCollPart(makeFourCharId("body"))) p->mAttribute = FourCharId(makeFourCharId("st__"));
  }
  // The pellet is given up when the stone starts, so a petrified thief neither claims nor holds
  // one.
  releasePellet();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  if (mCollTree != nullptr) {
    if (CollPart* p = mCollTree->getCollPart(makeFourCharId("body"))) p->mAttribute = FourCharId(makeFourCharId("____"));
  }
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  // Whatever stands in mInstantDamage at the end of the stone is dropped rather than carried into
  // the next state.
  mInstantDamage = 0.0f;
  const int id = getCurrStateID();
  // onStoneStart let the pellet go, so the two dragging states have nothing left to drag and give
  // way to kWait.
  if ((id == StateID::kBack || id == StateID::kPulled) && mFsm != nullptr) mFsm->transit(this, StateID::kWait, nullptr);
}

void Obj::onMovieBegin(bool actor) {
  EnemyBase::onMovieBegin(actor);
  mHideEffect.setDrawOff();
  mSmokeEffect.setDrawOff();
}

void Obj::onMovieEnd(bool actor) {
  EnemyBase::onMovieEnd(actor);
  mHideEffect.setDrawOn();
  mSmokeEffect.setDrawOn();
}

void Obj::shakeOnContainerHit() {
  if (cameraMgr != nullptr) cameraMgr->startVibration(3, mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &mPosition, 2);
}

// The target may be the pellet itself or an enemy being carried, whose mPellet is then used. Just
// mTargetCreature is read, so a pellet that walkStep has merely picked out is returned as well;
// code that needs a real grip also tests isStickTo.
Pellet* Obj::getHeldPellet() {
  Creature* c = mTargetCreature;
  if (c == nullptr) return nullptr;
  if (c->isPellet()) return static_cast<Pellet*>(c);
  if (c->isTeki()) {
    auto* e = static_cast<EnemyBase*>(c);
    return e->isCarried() && e->mPellet->isPellet() ? static_cast<Pellet*>(e->mPellet) : nullptr;
  }
  return nullptr;
}

void Obj::letGoOfTarget() {
  // The claim is released first, because getHeldPellet can no longer find the pellet once
  // mTargetCreature is null.
  if (Pellet* p = getHeldPellet()) p->mMoveArbiter.release(kClaimant);
  if (isStickTo()) endStick();
  mTargetCreature = nullptr;
}

// Turns by a share of the angle still missing, capped at maxDegrees. With 90 degrees missing, rate
// 0.1 and a cap of 1, the share of 9 is cut to 1 degree. Rate 1 with a cap of 180 faces the point
// at once.
void Obj::turnToFace(const Vector3f& point, float rate, float maxDegrees) {
  float d = angleDifference(atan2Radian(point.x - mPosition.x, point.z - mPosition.z), mFaceDir) * rate;
  const float limit = maxDegrees * kDegree;
  if (musl_fabsf(d) > limit) d = d > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + d);
  mRotation.y = mFaceDir;
}

// Waypoints.

void Obj::initHomeWayPoint() {
  RouteMgr* r = route();
  if (r == nullptr) {
    Sys::panic(kFile, kNoRouteLine, "T2Assert");
    return;
  }
  // The nearest waypoint is taken first as a fallback; an end of the nearest edge replaces it
  // below if an edge is found.
  WPSearchArg near(mPosition, nullptr, false, 10.0f);
  WayPoint* wp = r->getNearestWayPoint(near);
  if (wp == nullptr) {
    Sys::panic(kFile, kNoHomeWayPointLine, "T2Assert");
    return;
  }
  auto take = [&](WayPoint* w) {
    WayPoint* got = r->getWayPoint(w->mIndex);
    if (got == nullptr) {
      Sys::panic(kFile, kHomeWayPointGoneLine, "T2Assert");
      return;
    }
    // Setting all three to the same index marks a thief that has not left its home waypoint, which
    // chooseNextWayPoint checks when it is stuck.
    mHomeWayPoint = mCurrentWayPoint = mPreviousWayPoint = got->mIndex;
    mMoveTarget = got->mPosition;
  };
  take(wp);
  WPEdgeSearchArg edge(mPosition);
  if (r->getNearestEdge(edge) && edge.mWayPointA != nullptr) {
    WayPoint* first = edge.mWayPointA;
    if (first->isFlag(WayPoint::kClosed) && edge.mWayPointB != nullptr) first = edge.mWayPointB;
    take(first);
  }
  turnToFace(mMoveTarget, 1.0f, 180.0f);
}

// A stuck thief picks an end of the nearest edge; any other, or one with no edge to be found,
// draws a linked waypoint at random. The stuck branch needs mEscapeTimer above zero, so walkStep
// sets the timer before it calls.
void Obj::chooseNextWayPoint(bool stuck) {
  RouteMgr* r = route();
  if (r == nullptr) {
    Sys::panic(kFile, kNoRouteLine, "T2Assert");
    return;
  }
  if (stuck && mEscapeTimer > 0) {
    if (mCurrentWayPoint == mPreviousWayPoint && mCurrentWayPoint == mHomeWayPoint) {
      mMoveTarget = mHomePosition;
      return;
    }
    WPEdgeSearchArg edge(mPosition);
    if (r->getNearestEdge(edge) && edge.mWayPointA != nullptr && edge.mWayPointB != nullptr) {
      WayPoint* a = edge.mWayPointA;
      WayPoint* b = edge.mWayPointB;
      const std::int16_t oldCurrent = mCurrentWayPoint;
      const std::int16_t oldPrevious = mPreviousWayPoint;
      if (a->isFlag(WayPoint::kClosed)) {
        // With a closed, b is the one end left, so it is stored as both current and previous.
        mCurrentWayPoint = mPreviousWayPoint = b->mIndex;
      } else if (a->mNumLinks == 1 && !b->isFlag(WayPoint::kClosed)) {
        // An a with a single outgoing link is passed over in favour of an open b.
        mPreviousWayPoint = oldCurrent;
        mCurrentWayPoint = b->mIndex;
      } else {
        mCurrentWayPoint = a->mIndex;
        // b is remembered as the way it came only if it is open and has two links or more;
        // otherwise a fills both places.
        mPreviousWayPoint = b->mNumLinks < 2 || b->isFlag(WayPoint::kClosed) ? a->mIndex : b->mIndex;
      }
      if (mCurrentWayPoint == oldCurrent && mPreviousWayPoint == oldPrevious) {
        // The choice changed nothing, so it would head into the same obstacle again; it backs off
        // 100 units instead. At the origin with mFaceDir 0 the target is (0, 0, -100).
        mMoveTarget = mPosition - Vector3f(sinByTable(mFaceDir), 0.0f, cosByTable(mFaceDir)) * 100.0f;
      } else if (WayPoint* w = r->getWayPoint(mCurrentWayPoint)) {
        mMoveTarget = w->mPosition;
      }
      return;
    }
  }
  WayPoint* current = r->getWayPoint(mCurrentWayPoint);
  if (current == nullptr) {
    Sys::panic(kFile, kNoCurrentWayPointLine, "T2Assert");
    return;
  }
  // The outgoing links, then the incoming ones: at most 8 of each, so the
  // 16 places always hold them all.
  std::int16_t candidates[kLinkMax];
  int count = 0;
  auto consider = [&](std::int16_t index) {
    if (count >= kLinkMax) return;
    WayPoint* w = index >= 0 ? r->getWayPoint(index) : nullptr;
    // Closed waypoints and dead ends with fewer than two links in total are skipped. One linked
    // both ways is entered twice and so is twice as likely to be drawn.
    if (w == nullptr || w->isFlag(WayPoint::kClosed) || w->mNumLinks + w->mNumFromLinks < 2) return;
    candidates[count++] = index;
  };
  for (int i = 0; i < current->mNumLinks && i < WayPoint::kMaxLinks; ++i) consider(current->mLinks[i]);
  for (int i = 0; i < current->mNumFromLinks && i < WayPoint::kMaxLinks; ++i) consider(current->mFromLinks[i]);
  if (count > 0) {
    // Scales the random number to an index: 16384 of 32768 with 3 candidates gives 1.5, cut to 1.
    // The clamp below keeps the index inside the list.
    int pick = static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * static_cast<float>(count));
    if (pick > count - 1) pick = count - 1;
    const std::int16_t chosen = candidates[pick];
    // Turning back is accepted only if it is the single candidate. Otherwise the draw is thrown
    // away, both indices stay as they are, and a later call draws again.
    if (!(chosen == mPreviousWayPoint && count > 1)) {
      mPreviousWayPoint = mCurrentWayPoint;
      mCurrentWayPoint = chosen;
    }
  }
  if (WayPoint* w = r->getWayPoint(mCurrentWayPoint)) mMoveTarget = w->mPosition;
}

bool Obj::checkReach(float radius) {
  if (mLife <= 0.0f) return false;
  Pellet* target = mTargetCreature != nullptr && mTargetCreature->isPellet() ? static_cast<Pellet*>(mTargetCreature) : nullptr;
  PelletConfig* config = target != nullptr ? target->getConfig() : nullptr;
  // A pellet target adds its own radius, while a bare waypoint doubles the given one: for radius
  // 20, a pellet of radius 15 is reached at 35 and a waypoint at 40.
  const float reach = target != nullptr ? radius + (config != nullptr ? config->mParms.mRadius.mData : 0.0f) : 2.0f * radius;
  if (horizontal(mMoveTarget, mPosition) >= reach) return false;
  // The pellet may have moved since mMoveTarget was copied from it, so its present position has to
  // be in reach too before the thief goes on to kStick.
  if (getCurrStateID() == StateID::kWalk && target != nullptr && horizontal(target->getPosition(), mPosition) < reach &&
      mFsm != nullptr) {
    mFsm->transit(this, StateID::kStick, nullptr);
  }
  mNearTargetCount = 0;
  return true;
}

// Pellets.

bool Obj::canGrab(Pellet* p) {
  if (p == nullptr) return false;
  if (isVersus() && p->mVsKind == Pellet::kVsFlower) return false;
  // A treasure or item is refused once the list is full, as the nest would have no place left to
  // keep it.
  if (p->isTreasureOrItem() && mStolenCount > kStolenMax - 1) return false;
  if (PelletConfig* config = p->getConfig(); config != nullptr && (config->mParms.mCode.mData & 1) != 0) return false;
  // One enemy already stuck to the pellet is enough to refuse it, so two thieves do not pull at
  // the same one.
  for (Creature* s = p->mStickerHead; s != nullptr; s = s->mNextStick) {
    if (s->isTeki()) return false;
  }
  // The strength is the mean of the carry limits, 15 for 10 and 20. grabPellet stores the same
  // value, so the claim tested here is the one made later.
  return claimWins(p, static_cast<float>(p->getMinCarry() + p->getMaxCarry()) / 2.0f);
}

// Returns the nearest pellet that passes all the tests, or null. A return inside the lambda skips
// that one pellet, and the search goes on.
Pellet* Obj::searchPellet() {
  if (pelletMgr == nullptr) return nullptr;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float range = g.mSearchDistance();
  const float angle = g.mSearchAngle() * kDegree;
  const int boundary = proper().mKindBoundary();
  Pellet* best = nullptr;
  float bestDistance = 0.0f;
  pelletMgr->forEach([&](Pellet& p) {
    if (p.getStateID() != PELSTATE_Normal || !p.isAlive() || p.getKind() == 4 || p.mCaptureMatrix != nullptr) return;
    if (!canGrab(&p)) return;
    PelletConfig* config = p.getConfig();
    const int min = config != nullptr ? config->mParms.mMin.mData : p.getMinCarry();
    if (!isTargetClass(min, boundary)) return;
    const Vector3f at = p.getPosition();
    const float height = config != nullptr ? config->mParms.mHeight.mData : p.getConfigHeight();
    // Compares the pellet's underside with the thief's feet: a centre at 25 and a height of 30 put
    // the underside at 10, which a thief at y = 5 accepts.
    if (musl_fabsf(at.y - 0.5f * height - mPosition.y) > 10.0f) return;
    // The limit counts to each side of the facing direction, so the whole field of view is twice
    // the search angle.
    if (musl_fabsf(angleDifference(atan2Radian(at.x - mPosition.x, at.z - mPosition.z), mFaceDir)) > angle) return;
    if (p.getKind() == 1 && (p.getConfigIndex() == 0 || p.getConfigIndex() == 1) && config != nullptr &&
        config->isNamed("vesk")) {
      return;
    }
    const float d = horizontal(at, mPosition);
    // A negative search distance turns the range limit off.
    if (range >= 0.0f && d > range) return;
    if (best == nullptr || d < bestDistance) {
      best = &p;
      bestDistance = d;
    }
  });
  return best;
}

void Obj::grabPellet() {
  Pellet* p = getHeldPellet();
  // The thief drags backwards: it goes on facing the pellet while it moves the opposite way, so
  // the two directions are kept apart.
  mCarryDirection = wrapAngle(mFaceDir + kPi);
  mGrabSideOffset = 0.0f;
  if (p == nullptr) return;
  // The thief's place in the pellet's own frame.
  const Vector3f d = mPosition - p->getPosition();
  const float yaw = p->mFaceDir;
  const float c = cosByTable(yaw);
  const float s = sinByTable(yaw);
  // The angle at which the thief sits round the pellet, measured from the pellet's front. With the
  // pellet turned 90 degrees and the thief 10 units along +x, the turned offset is (0, 10) and the
  // angle is 0. getHoldPoint and carryStep rely on it.
  mGrabAngle = atan2Radian(d.x * c - d.z * s, d.x * s + d.z * c);
  mCarryStrength = static_cast<float>(p->getMinCarry() + p->getMaxCarry()) / 2.0f;
}

bool Obj::canKeepClaim() {
  Pellet* p = getHeldPellet();
  return p != nullptr && claimWins(p, mCarryStrength);
}

// Each axis gets a push of 10 against the lean of the ground's normal, which is uphill. On nearly
// level ground the old push dies away by the factor decay: at 0.9, -10 becomes -9, then -8.1. With
// no ground triangle both pushes stay as they were.
void Obj::slopeCorrection(float decay) {
  auto step = [&](float n, float& w) {
    if (n > 0.1f) {
      w = -10.0f;
    } else if (n < -0.1f) {
      w = 10.0f;
    } else {
      w *= decay;
    }
  };
  if (mBounceTriangle == nullptr) return;
  const Vector3f& n = mBounceTriangle->mTrianglePlane.mNormal;
  step(n.x, mSlopeWiggleX);
  step(n.z, mSlopeWiggleZ);
}

void Obj::walkStep() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  float speed = g.mSpeed();
  float rate = g.mTurnRate();
  float maxTurn = g.mMaxTurnAngle();
  const float near = isLarge() ? 150.0f : 100.0f;
  if (musl_fabsf(mMoveTarget.x - mPosition.x) < near && musl_fabsf(mMoveTarget.z - mPosition.z) < near) {
    ++mNearTargetCount;
    // After 100 steps in a row close to the target the speed is halved, which tightens the turn of
    // a thief circling it. Past 200 the count starts over and full speed returns.
    if (mNearTargetCount > 100) speed *= 0.5f;
    if (mNearTargetCount > 200) mNearTargetCount = 0;
  } else {
    mNearTargetCount = 0;
  }
  // The search runs afresh each step and also clears the target if nothing is found. During an
  // escape it is left out, so the pellet just given up does not draw the thief back.
  if (mEscapeTimer == 0) {
    Pellet* found = searchPellet();
    mTargetCreature = found;
    if (found != nullptr) mMoveTarget = found->getPosition();
  } else {
    rate = proper().mSharpTurnRate();
    maxTurn = proper().mSharpTurnMax();
  }
  walkToTarget(mMoveTarget, speed, rate, maxTurn);
  if (mBounceTriangle != nullptr) {
    slopeCorrection(0.9f);
    // Added after walkToTarget, which works out the velocity that this push corrects.
    mTargetVelocity.x += mSlopeWiggleX;
    mTargetVelocity.z += mSlopeWiggleZ;
  }
  // About every 60 steps the position is compared with the last sample. Less than 10 units of
  // progress starts an escape of 120 simulation steps, counted down in doSimulation.
  if (mEscapeTimer == 0 && ++mStuckSampleCount > 60) {
    if (horizontal(mPosition, mStuckSample) < 10.0f) {
      mEscapeTimer = 120;
      mTargetCreature = nullptr;
      chooseNextWayPoint(true);
    }
    mStuckSample = mPosition;
    mStuckSampleCount = 0;
  }
}

void Obj::carryStep(float factor) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float speed = factor * proper().mCarrySpeed();
  float rate = g.mTurnRate();
  float maxTurn = g.mMaxTurnAngle();
  Pellet* p = getHeldPellet();
  if (getCurrStateID() == StateID::kPulled) {
    rate *= 0.5f;
    if (p != nullptr && p->getStateID() != PELSTATE_Goal) {
      const Vector3f v = p->getVelocity();
      const Vector3f at = p->getPosition();
      // Aims at a point opposite to the pellet's movement: a pellet at x = 100 moving at +5 gives
      // 100 - 50 = 50, so the thief pulls against those moving it.
      mMoveTarget.x = at.x - 10.0f * v.x;
      mMoveTarget.z = at.z - 10.0f * v.z;
    }
  }
  // Close to the target the sharp turn values replace the ones above, including the halved rate of
  // a pulled thief.
  if (horizontal(mMoveTarget, mPosition) < 100.0f) {
    rate = proper().mSharpTurnRate();
    maxTurn = proper().mSharpTurnMax();
  }
  if (p == nullptr) return;
  // walkToTarget steers by mFaceDir, so the drag direction is lent to it for the call and stored
  // back after the turn. turnToFace below then points the body at the pellet again.
  mFaceDir = mCarryDirection;
  walkToTarget(mMoveTarget, speed, rate, maxTurn);
  mCarryDirection = mFaceDir;
  Vector3f v = mTargetVelocity;
  const Vector3f pv = p->getVelocity();
  const float damp = frameTime() / 0.15f;
  // Vertical speed fades with a time of 0.15 seconds: a frame of 0.03 takes off a fifth, so 10
  // becomes 8. The cap at 1 keeps a long frame from turning the speed round.
  v.y = pv.y - pv.y * (damp > 1.0f ? 1.0f : damp);
  if (panParms()->mCarryCorrection) {
    if (!mCarryStuck) {
      if (++mStuckSampleCount > 90) {
        if (horizontal(mPosition, mStuckSample) < 10.0f) mCarryStuck = true;
        mStuckSample = mPosition;
        mStuckSampleCount = 0;
      }
    }
    // Once set, mCarryStuck is not tested again here; the drag stays half as strong again until
    // the flag is reset elsewhere, as onInit does.
    if (mCarryStuck) {
      v.x *= 1.5f;
      v.z *= 1.5f;
    }
    slopeCorrection(0.99f);
    v.x += mSlopeWiggleX;
    v.z += mSlopeWiggleZ;
  }
  // The velocity is a request under the thieves' claim, weighed by mCarryStrength, rather than
  // written to the pellet directly.
  p->requestCarryVelocity(kClaimant, v, mCarryStrength);
  turnToFace(p->getPosition(), 1.0f, 180.0f);
  // Turns the pellet so that the gripped side leads: dragging towards 90 degrees with a grab angle
  // of 30 and no side offset sets the pellet to 60.
  p->mFaceDir = wrapAngle(mCarryDirection + mGrabSideOffset - mGrabAngle);
}

void Obj::releasePellet() {
  Pellet* p = getHeldPellet();
  if (p != nullptr) {
    // In kBack the pellet's sideways velocity is reversed. A pellet held in the mouth is freed
    // from its matrix first and then tossed forwards and up.
    if (getCurrStateID() == StateID::kBack) {
      const Vector3f v = p->getVelocity();
      p->setVelocity(Vector3f(-v.x, v.y, -v.z));
    } else if (p->mCaptureMatrix != nullptr) {
      p->endCapture();
      p->setVelocity(Vector3f(50.0f * sinByTable(mFaceDir), 100.0f, 50.0f * cosByTable(mFaceDir)));
    }
  }
  letGoOfTarget();
}

// True means the pellet has been released and the state already changed to kWait, so the caller
// must not go on with the old state's work.
bool Obj::checkLostPellet() {
  Pellet* p = getHeldPellet();
  if (p == nullptr) return false;
  bool lost = false;
  if (isVersus() && !isStickTo() && p->mCaptureMatrix == nullptr) lost = true;
  if (p->getKind() == 1 && !p->isAlive()) lost = true;
  if (musl_fabsf(p->getPosition().y - mPosition.y) > 50.0f) lost = true;
  for (Creature* s = p->mStickerHead; s != nullptr && !lost; s = s->mNextStick) {
    if (s != this && s->isTeki()) lost = true;
  }
  if (!lost) return false;
  releasePellet();
  if (mFsm != nullptr) mFsm->transit(this, StateID::kWait, nullptr);
  return true;
}

void Obj::checkPelletAtGoal() {
  Pellet* p = getHeldPellet();
  if (!isAlive() || p == nullptr || p->getStateID() != PELSTATE_Goal) return;
  // The target is kept here; just the flag is raised and the smoke faded while the pellet is in
  // its goal state.
  mFlagsA |= EnemyFlagA::kStoneDeferred;
  fadeSmokeEffect();
}

// The path home.

void Obj::releasePath() {
  mPathReady = false;
  // Handle 0 stands for no request. The node list was obtained through this handle, so the pointer
  // to it is dropped at the same time.
  if (mPathHandle != 0 && pathfinder != nullptr) pathfinder->release(mPathHandle);
  mPathHandle = 0;
  mPathNodes = nullptr;
}

void Obj::planPathHome(bool retry) {
  // The old request goes back first, since its handle is overwritten below.
  releasePath();
  mSlopeWiggleX = mSlopeWiggleZ = 0.0f;
  RouteMgr* r = route();
  if (r == nullptr) {
    Sys::panic(kFile, kNoRouteLine, "T2Assert");
    return;
  }
  WPEdgeSearchArg edge(mPosition);
  if (!r->getNearestEdge(edge) || edge.mWayPointA == nullptr || edge.mWayPointB == nullptr) {
    Sys::panic(kFile, kNoEdgeLine, "%s", "");
    return;
  }
  WayPoint* a = edge.mWayPointA;
  WayPoint* b = edge.mWayPointB;
  const bool aNearer = horizontal(a->mPosition, mHomePosition) <= horizontal(b->mPosition, mHomePosition);
  WayPoint* choice = aNearer ? a : b;
  WayPoint* other = aNearer ? b : a;
  if (choice->isFlag(WayPoint::kClosed)) {
    choice = other;
  } else if (!other->isFlag(WayPoint::kClosed) && musl_fabsf(choice->mPosition.y - mPosition.y) > 15.0f) {
    choice = other;
  }
  mPreviousWayPoint = mCurrentWayPoint;
  mCurrentWayPoint = choice->mIndex;
  if (pathfinder == nullptr) {
    Sys::panic(kFile, kNoPathfinderLine, "T2Assert");
    return;
  }
  PathfindRequest request(mCurrentWayPoint, mHomeWayPoint, retry ? kRetryFlags : kSearchFlags);
  mPathHandle = pathfinder->start(request);
  // The thief sets off for the chosen end at once, while the search from that end to the home
  // waypoint may still be running.
  mMoveTarget = choice->mPosition;
}

// Meant to be called repeatedly: false means still searching or just replanned, and once a path is
// found later calls return true at once.
bool Obj::pollPath() {
  if (mPathReady) return true;
  if (pathfinder == nullptr) {
    Sys::panic(kFile, kNoPathfinderLine, "T2Assert");
    return false;
  }
  switch (pathfinder->check(mPathHandle)) {
    case PathfindContext::kFound: {
      PathNode* first = nullptr;
      pathfinder->makepath(mPathHandle, &first);
      mPathNodes = first;
      mPathReady = true;
      return true;
    }
    case PathfindContext::kNoPath:
      if (getCurrAnimIndex() != Motion::kWait) startMotion(Motion::kWait, nullptr);
      // A failed search is started again with the retry flags under a new handle, which the next
      // call checks.
      planPathHome(true);
      return false;
    default:
      return false;
  }
}

bool Obj::followPathHome() {
  if (!mPathReady) return false;
  const bool slow = mNearTargetCount > 100;
  // A thief that has been near its target for over 100 counts gets looser limits: 60 for home, 60
  // instead of 30 for a node and 75 instead of 50 for the pellet.
  const float arrival = slow ? 60.0f : parms()->mGeneral.mHomeRange();
  if (horizontal(mHomePosition, mPosition) < arrival) {
    releasePath();
    return true;
  }
  const float nodeReach = slow ? 60.0f : 30.0f;
  const float pelletReach = slow ? 75.0f : 50.0f;
  Pellet* p = getHeldPellet();
  const bool pelletNear = p != nullptr && horizontal(p->getPosition(), mMoveTarget) < pelletReach;
  // Either the thief or its pellet may reach the node, as the pellet trails behind and can pass it
  // at a different moment.
  if (horizontal(mMoveTarget, mPosition) >= nodeReach && !pelletNear) return false;
  mNearTargetCount = 0;
  RouteMgr* r = route();
  if (mCurrentWayPoint == mHomeWayPoint) {
    mMoveTarget = mHomePosition;
    return pelletNear;
  }
  // If the current waypoint is last on the path or not on it at all, the home waypoint is next. On
  // a path 4, 7, 9 with 7 current, next is 9.
  std::int16_t next = mHomeWayPoint;
  for (PathNode* n = mPathNodes; n != nullptr; n = n->mNext) {
    if (n->mWpIndex == mCurrentWayPoint) {
      if (n->mNext != nullptr) next = n->mNext->mWpIndex;
      break;
    }
  }
  mPreviousWayPoint = mCurrentWayPoint;
  mCurrentWayPoint = next;
  if (WayPoint* w = r != nullptr ? r->getWayPoint(next) : nullptr) mMoveTarget = w->mPosition;
  return false;
}

// Holding and placing.

Vector3f Obj::getHoldPoint() {
  Pellet* p = getHeldPellet();
  if (p == nullptr) {
    Sys::panic(kFile, kNoHoldLine, "%s", "");
    return mPosition;
  }
  const float r = p->getConfigPRadius();
  const Vector3f local(r * sinByTable(mGrabAngle), 0.0f, r * cosByTable(mGrabAngle));
  return p->mBaseTrMatrix.mtxMult(local);
}

void Obj::doSimulation(float step) {
  if (isStickTo()) mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  // Counts down to exactly zero, the value walkStep takes as no escape.
  mEscapeTimer = mEscapeTimer >= 2 ? mEscapeTimer - 1 : 0;
  EnemyBase::doSimulation(step);
  Pellet* p = getHeldPellet();
  if (isEvent(EnemyFlagA::kCulling) || !isStickTo() || p == nullptr) return;
  if (isEvent(EnemyFlagA::kRestingStone) || isEvent(EnemyFlagA::kStatic)) return;
  const Vector3f h = getHoldPoint();
  // Done after the base simulation, so the grip decides the final place. The thief stands
  // mGrabRadius behind the hold point along its facing direction.
  Vector3f at(h.x - mGrabRadius * sinByTable(mFaceDir), mPosition.y, h.z - mGrabRadius * cosByTable(mFaceDir));
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(Vector3f(at.x, h.y + 20.0f, at.z)) : mPosition.y;
  if (h.y < floor) {
    // A hold point under the ground puts the thief halfway between: 10 with the floor at 20 gives
    // 15. Otherwise it hangs below the point by the margin, but not under the floor.
    at.y = (h.y + floor) / 2.0f;
  } else {
    const float lifted = h.y - panParms()->mHoldHeightMargin;
    at.y = lifted > floor ? lifted : floor;
  }
  onSetPosition(at);
}

void Obj::doAnimation() {
  EnemyBase::doAnimation();
  if (isEvent(EnemyFlagA::kPetrified)) return;
  const int id = getCurrStateID();
  if ((id == StateID::kCarryEnd || id == StateID::kHide) && mTargetCreature != nullptr) holdPelletInMouth();
  // Slot 0 alone is shown, at a tenth of its size on the nest; absorbHeldPellet killed the later
  // ones.
  if (mStolenItems[0] != nullptr && mNest != nullptr) {
    Matrix34 local = {{{0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, 0.1f, 0}}};
    mStolenItems[0]->startCapture(&mNest->mBaseTrMatrix);
    mStolenItems[0]->updateCapture(local);
  }
}

void Obj::holdPelletInMouth() {
  Pellet* p = getHeldPellet();
  if (p == nullptr) return;
  if ((isVersus() && !isStickTo()) || (p->getKind() == 1 && !p->isAlive())) {
    releasePellet();
    return;
  }
  const Matrix34* joint = mBiteJoint != nullptr ? mBiteJoint->getWorldMatrix() : nullptr;
  if (joint == nullptr) return;
  const Vector3f h = getHoldPoint();
  // Moves the pellet's centre out along the joint's x axis so that its rim meets the mouth: a grab
  // radius of 40 and a rim 20 from the centre give 8 + 20 = 28.
  const float shift = 0.2f * mGrabRadius + horizontal(h, p->getPosition());
  Vector3f axis = joint->getColumn(0);
  normalise(axis);
  mMouthMatrix = *joint;
  mMouthMatrix.setColumn(3, joint->getColumn(3) + axis * shift);
  // The matrix is a member because its address is handed over and has to outlive this call.
  p->startCapture(&mMouthMatrix);
  Matrix34 local;
  local.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, kPi / 2.0f - mGrabAngle, kPi));
  p->updateCapture(local);
}

void Obj::updateTrMatrix() {
  Pellet* p = getHeldPellet();
  if (p == nullptr || p->mCaptureMatrix != nullptr) {
    EnemyBase::updateTrMatrix();
    return;
  }
  // While dragging, the thief tilts with the pellet. Facing is first taken flat, so it is rebuilt
  // from the two cross products to stay square to the tilted up axis; up (0, 1, 0) with forward
  // (0, 0, 1) gives side (1, 0, 0).
  Vector3f up = p->mBaseTrMatrix.getColumn(1);
  normalise(up);
  Vector3f forward(sinByTable(mFaceDir), 0.0f, cosByTable(mFaceDir));
  normalise(forward);
  Vector3f side = up.cross(forward);
  normalise(side);
  Vector3f ahead = side.cross(up);
  normalise(ahead);
  mBaseTrMatrix.setColumn(0, side);
  mBaseTrMatrix.setColumn(1, up);
  mBaseTrMatrix.setColumn(2, ahead);
  mBaseTrMatrix.setColumn(3, mPosition);
}

// The nest's loot.

void Obj::absorbHeldPellet() {
  setZeroMass();
  Pellet* p = getHeldPellet();
  if (p == nullptr) {
    mTargetCreature = nullptr;
    return;
  }
  for (Creature* s = p->mStickerHead; s != nullptr;) {
    // The next link is read first, since the kill may take this creature off the list.
    Creature* next = s->mNextStick;
    if (s->isTuff()) {
      InteractKill kill(this, nullptr);
      s->stimulate(kill);
    }
    s = next;
  }
  letGoOfTarget();
  if (p->getKind() == 3 && mStolenCount < kStolenMax) {
    mStolenItems[mStolenCount] = p;
    // The first treasure is not killed but marked not alive and fixed to the nest for show. Later
    // ones are killed, and their pointers are kept so dropStolenItems can bring them back.
    if (mStolenCount == 0 && mNest != nullptr) {
      p->setAlive(false);
      p->startCapture(&mNest->mBaseTrMatrix);
    } else {
      killPellet(p);
    }
    ++mStolenCount;
  } else {
    killPellet(p);
  }
}

void Obj::dropStolenItems() {
  // The shown treasure is freed and killed so that it starts the loop in the same condition as the
  // others.
  if (mStolenItems[0] != nullptr) {
    mStolenItems[0]->endCapture();
    killPellet(mStolenItems[0]);
  }
  for (int i = 0; i < mStolenCount && i < kStolenMax; ++i) {
    Pellet* t = mStolenItems[i];
    mStolenItems[i] = nullptr;
    if (t == nullptr || pelletMgr == nullptr) continue;
    PelletInitArg arg;
    const char* name = t->getConfigName();
    if (!pelletMgr->makePelletInitArg(arg, name)) continue;
    // The killed pellet's place is marked in use again before init fills it.
    if (t->mPelletMgr != nullptr) t->mPelletMgr->setInUse(t);
    t->init(&arg);
    const Vector3f at = mHomePosition + Vector3f(0.0f, 10.0f, 0.0f);
    t->setPosition(at, false);
    Vector3f v = getThrowupItemVelocity();
    if (mStolenCount > 1) {
      // Several treasures are spread evenly round a circle: with 4, they leave at 0, 90, 180 and
      // 270 degrees. The count must therefore stay unchanged until the loop ends.
      const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(mStolenCount);
      v = v + Vector3f(50.0f * sinByTable(a), 0.0f, 50.0f * cosByTable(a));
    }
    t->setVelocity(v);
    if (mSoundObj != nullptr) mSoundObj->startSound(kTreasureBackSound);
    ++mTreasuresBack;
  }
  mStolenCount = 0;
}

void Obj::detachNest() {
  // The nest outlives this link: it fades on its own through its manager's draw.
  if (mNest != nullptr) mNest->startFade();
  mNest = nullptr;
}

// Effects.

void Obj::createAppearEffect() {
  if (mWaterBox != nullptr) {
    createWaterEffect();
    createDownWatEffect(mPosition, mDownEffectScale);
  } else {
    efx::TPanApp app;
    efx::ArgScale arg(mPosition, mEffectScale);
    app.create(&arg);
  }
  ++mAppearEffects;
}

void Obj::createHideEffect() {
  if (mWaterBox != nullptr) {
    // In water no hide effect is made; the water effect is faded instead.
    fadeWaterEffect();
    return;
  }
  efx::ArgScale arg(mNest != nullptr ? mNest->mPosition : mPosition, mEffectScale);
  mHideEffect.create(&arg);
}

void Obj::fadeHideEffect() { mHideEffect.fade(); }

void Obj::createSmokeEffect() {
  efx::ArgScale arg(mPosition, mEffectScale);
  mSmokeEffect.create(&arg);
}

void Obj::fadeSmokeEffect() { mSmokeEffect.fade(); }

}  // namespace PanModokiBase

bool InteractSuckFinish::actEnemy(EnemyBase* enemy) {
  const int type = enemy->getEnemyTypeID();
  // The type test has to come before the cast, since the interaction can reach any enemy.
  if (type != PanModokiBase::kSmallType && type != PanModokiBase::kLargeType) return false;
  auto* thief = static_cast<PanModokiBase::Obj*>(enemy);
  if (thief->isStickTo()) thief->endStick();
  if (Pellet* p = thief->getHeldPellet()) p->mMoveArbiter.release(PanModokiBase::kClaimant);
  if (thief->mFsm != nullptr) thief->mFsm->transit(thief, PanModokiBase::StateID::kSucked, nullptr);
  // Cleared last, because the claim above is released through the pellet found from this target.
  thief->mTargetCreature = nullptr;
  thief->fadeSmokeEffect();
  return true;
}

namespace PanModoki {
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("パンモドキマネージャ"); }
void Mgr::createParms() { init(new PanModokiBase::Parms()); }
}  // namespace PanModoki

namespace OoPanModoki {

Obj::Obj() {
  // The larger grab radius places this thief farther from the hold point and moves the pellet
  // farther out of its mouth.
  mGrabRadius = 40.0f;
  mShadowSize = 30.0f;
  mDownEffectScale = 0.9f;
  mEffectScale = 1.6f;
}

bool Obj::pressCallback(Creature* source, float damage, CollPart* part) {
  // Presses count only from a Tuff with colour kind 3; the shared checks on state and life follow
  // in the base method.
  if (source == nullptr || !source->isTuff() || static_cast<Tuff*>(source)->mColourKind != 3) return false;
  return PanModokiBase::Obj::pressCallback(source, damage, part);
}

void Obj::onAppearStart() {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &mPosition, 2);
}

void Obj::onHideEffect() {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(10, &mPosition, 2);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("大パンモドキマネージャ"); }
void Mgr::createParms() { init(new PanModokiBase::Parms()); }

namespace {
// The large kind's model load flags.
constexpr std::uint32_t kLargeBmdFlags = 0x240030;
}  // namespace

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kLargeBmdFlags) : nullptr;
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    // The four bits are cleared before one is set, so no old value mixes in: 0x5001 becomes
    // 0x0001, then 0x2001.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

}  // namespace OoPanModoki

}  // namespace Game
