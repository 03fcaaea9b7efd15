// The Fuefuki's object and manager: its landing and walking points, the
// whistle and the calls it sends, when to leave, its effects, and the
// followers' hold on it.
#include "Game/Fuefuki.h"

#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game {

// Holds the body of the enemy that the states steer: where it lands and walks, when it whistles or
// leaves, and how its call spreads. The state machine runs first in doUpdate, then the appearance
// timer and the follower countdown move on. An incoming timer reset refills that countdown, which
// lengthens the pause between whistles and keeps nearby creatures from driving it away.
// mWhistleGrowth is both the size of the call and the sign that one is in progress.
bool InteractFuefukiTimerReset::actEnemy(EnemyBase* enemy) {
  // The type test must come before the cast, since the interaction can be sent to other kinds of
  // enemy.
  if (enemy->getEnemyTypeID() != Fuefuki::kType) return false;
  static_cast<Fuefuki::Obj*>(enemy)->mFollowerCountdown = Fuefuki::Obj::kFollowerHold;
  return true;
}

namespace Fuefuki {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kCursorKind = 3;
constexpr int kCursorPoints = 10;

float draw() { return static_cast<float>(qstl::rng::rand()); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// A tuff the whistle may call, or whose coming near sends it away.
bool callable(Tuff* tuff, Creature* self) {
  return tuff->isAlive() && !tuff->isStickToMouth() && !tuff->isFollowing(self);
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("FuefukiParms"),
      mAppearMax(this, makeFourCharId("fp01"), "出現時間(Max)", 30.0f, 0.0f, 100.0f),
      mAppearMin(this, makeFourCharId("fp02"), "出現時間(Min)", 20.0f, 0.0f, 100.0f),
      mAwayTime(this, makeFourCharId("fp03"), "出現間隔", 3.0f, 0.0f, 100.0f),
      mFirstWhistle(this, makeFourCharId("fp11"), "フエ間隔(1)", 0.0f, 0.0f, 5.0f),
      mWhistleAlone(this, makeFourCharId("fp12"), "フエ間隔(2～:隊列ナシ)", 5.0f, 0.0f, 10.0f),
      mWhistleLeading(this, makeFourCharId("fp13"), "フエ間隔(2～:隊列アリ)", 10.0f, 0.0f, 20.0f),
      mStruggleTime(this, makeFourCharId("fp21"), "もがき時間", 3.0f, 0.0f, 10.0f),
      mJumpTime(this, makeFourCharId("fp22"), "逃げジャンプ時間", 0.0f, 0.0f, 5.0f),
      mPlainLandChance(this, makeFourCharId("fp31"), "通常出現率", 0.5f, 0.0f, 1.0f) {}

Obj::Obj() : mNoteEffect(&mPosition) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mPositionHistory.alloc(10);
  mCursor.init(kCursorKind, kCursorPoints);
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // No state is current until onInit starts the machine, and doUpdate skips exec until then.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mBirthType = 0;
  mExposed = false;
  resetAppearTimer();
  mStateTimer = 0.0f;
  resetWhistleTimer(true);
  mWhistleGrowth = 0.0f;
  mFollowerCountdown = 0.0f;
  mNextState = -1;
  // Starting comes last because StateLand::init sets mNextState, the timers and the position,
  // which the resets above would otherwise wipe out.
  if (mFsm != nullptr) mFsm->start(this, StateID::kLand, nullptr);
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  if (playData != nullptr) playData->incFuefukiCount();
}

void Obj::onKill(CreatureKillArg* arg) {
  stopWhistleEffects();
  // Balances the count raised in birth.
  if (playData != nullptr) playData->decFuefukiCount();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = Vector3f(mBoundingSphere.mPosition.x, mPosition.y + 5.0f, mBoundingSphere.mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 75.0f : 50.0f;
  param.mRadius = 15.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mAppearTimer += frameTime();
  // This counts updates, one per call, while the timers beside it add frame time.
  if (mFollowerCountdown > 0.0f) mFollowerCountdown -= 1.0f;
  const std::int32_t frame = gameSystem != nullptr ? gameSystem->mFrameCounter : 0;
  const std::int32_t since = frame - mPositionHistory.mLastFrame;
  // The difference is a whole number, so a position is added from three frames on; two are not
  // enough.
  if (static_cast<float>(since < 0 ? -since : since) > 2.5f) mPositionHistory.add(mPosition);
}

Vector3f Obj::getOffsetForMapCollision() {
  const int id = getCurrStateID();
  // In these two states the body's centre may lie away from mPosition, so the flat offset to the
  // bounding sphere is returned.
  if (id != StateID::kDead && id != StateID::kStruggle) return Vector3f(0.0f, 0.0f, 0.0f);
  return Vector3f(mBoundingSphere.mPosition.x - mPosition.x, 0.0f, mBoundingSphere.mPosition.z - mPosition.z);
}

bool Obj::pressCallback(Creature* source, float, CollPart*) {
  // A press takes effect just while mExposed is set. StateStruggle::init clears it, so further
  // presses do not restart the struggle.
  if (source == nullptr || !mExposed || isEvent(EnemyFlagA::kPetrified)) return true;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kStruggle, nullptr);
  return false;
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // The effects fade but mWhistleGrowth is kept, so onStoneEnd can see that a call was cut off and
  // start it again from zero. Calling stopWhistle here would lose that.
  if (mWhistleGrowth > 0.0f) stopWhistleEffects();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  if (mWhistleGrowth > 0.0f) startWhistle();
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  if (mWhistleGrowth > 0.0f) stopWhistleEffects();
}

void Obj::onFitEnd() {
  EnemyBase::onFitEnd();
  if (mWhistleGrowth > 0.0f) startWhistle();
}

void Obj::doEffectsSuspend() {
  mCursor.setDrawOff();
  mNoteEffect.setDrawOff();
}

void Obj::doEffectsResume() {
  mCursor.setDrawOn();
  mNoteEffect.setDrawOn();
}

void Obj::resetAppearTimer() {
  const Parms::ProperParms& p = fuefukiParms()->mProperParms;
  // The timer gets a random head start, so the stay lasts between mAppearMin and mAppearMax. With
  // 20 and 30, a draw of 16384 starts it at 5 and leaves 25 to run.
  mAppearTimer = draw() * (p.mAppearMax() - p.mAppearMin()) * (1.0f / 32768.0f);
}

void Obj::resetWhistleTimer(bool first) {
  const Parms::ProperParms& p = fuefukiParms()->mProperParms;
  // The first whistle is timed by starting partway: with mWhistleAlone 5 and mFirstWhistle 2 the
  // timer begins at 3 and has 2 left.
  mWhistleTimer = first ? p.mWhistleAlone() - p.mFirstWhistle() : 0.0f;
}

bool Obj::isWhistleTime() {
  const Parms::ProperParms& p = fuefukiParms()->mProperParms;
  // The longer interval needs a running countdown and no tuff clinging; otherwise the shorter one
  // applies.
  if (mFollowerCountdown > 0.0f && mStuckCount == 0) return mWhistleTimer > p.mWhistleLeading();
  return mWhistleTimer > p.mWhistleAlone();
}

bool Obj::shouldEscape() {
  const Parms::ProperParms& p = fuefukiParms()->mProperParms;
  if (mAppearTimer > p.mAppearMax()) return true;
  // Followers keep it from being scared off, but the time limit above still holds.
  if (mFollowerCountdown > 0.0f || cellMgr == nullptr) return false;
  const float reach = general(this).mPrivateDistance();
  CellIteratorArg arg(Sys::Sphere(mPosition, reach));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive()) continue;
    bool near = false;
    if (creature->isNavi()) {
      near = true;
    } else if (creature->isTuff()) {
      near = callable(static_cast<Tuff*>(creature), this);
    }
    if (near && sqrDistanceXZ(creature->getPosition(), mPosition) < reach * reach) {
      // This makes the choice stick. doUpdate adds frame time afterwards, so the limit is passed
      // on the next check even if the creature has gone. The method is therefore more than a plain
      // query.
      mAppearTimer = p.mAppearMax();
      return true;
    }
  }
  return false;
}

// Running into a wall counts as arriving, which spares it from pushing on; otherwise the flat
// distance must be under 25, whose square is 625.
bool Obj::reachedTarget() { return mWall != nullptr || sqrDistanceXZ(mPosition, mTargetPoint) < 625.0f; }

void Obj::chooseTargetPoint(bool landing) {
  const EnemyParmsBase::Parms& g = general(this);
  const Vector3f& home = mHomePosition;
  float c;
  float d;
  if (landing) {
    c = draw() * (2.0f * kPi) * (1.0f / 32768.0f);
    if (gameSystem != nullptr && gameSystem->mIsInCave != 0) {
      d = draw() * 25.0f * (1.0f / 32768.0f) + 50.0f;
    } else {
      // Spreads the distance between the two ranges: with mHomeRange 50, mTerritory 200 and a draw
      // of 16384 it is 125.
      d = draw() * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f) + g.mHomeRange();
    }
  } else {
    d = draw() * (g.mTerritory() - g.mHomeRange()) * (1.0f / 32768.0f) + g.mHomeRange();
    const float h = draw() * kPi * (1.0f / 32768.0f);
    // The next point lies on the far side of home, 90 to 270 degrees round from where it stands
    // now. A draw of 16384 makes h a quarter turn and the point exactly opposite, so walks lead
    // across the home.
    c = (atan2Radian(mPosition.x - home.x, mPosition.z - home.z) + h) + kPi / 2.0f;
  }
  mTargetPoint = Vector3f(home.x + sinByTable(c) * d, home.y, home.z + cosByTable(c) * d);
  // A landing point becomes the object's position, so it needs the ground's height; a walking
  // point keeps that of home.
  if (landing && mapMgr != nullptr) mTargetPoint.y = mapMgr->getHeight(mTargetPoint);
}

float Obj::whistleRadius() { return mWhistleGrowth * general(this).mAttackHitRange(); }

void Obj::startWhistle() {
  mFlagsA &= ~EnemyFlagA::kCulling;
  mWhistleTimer = 0.0f;
  mWhistleGrowth = 0.0f;
  efx::ArgCursor at(Vector3f(mPosition.x, 0.0f, mPosition.z), 0.0f);
  mCursor.create(&at);
  efx::Arg notes(mPosition);
  mNoteEffect.create(&notes);
}

void Obj::whistleStep() {
  mWhistleGrowth += frameTime();
  // Growth is held at 1, so the circle stops at mAttackHitRange. At 0.5 with a range of 200 the
  // radius is 100.
  if (mWhistleGrowth > 1.0f) mWhistleGrowth = 1.0f;
  const float r = whistleRadius();
  efx::ArgCursor at(mPosition, r);
  mCursor.update(&at);
  mCursor.mSpeed = general(this).mAttackHitAngle();
  if (tuffMgr != nullptr) {
    for (void* it = tuffMgr->getStart(); it != tuffMgr->getEnd(); it = tuffMgr->getNext(it)) {
      Tuff* tuff = tuffMgr->get(it);
      // The test repeats each tick as the circle widens, so tuffs are called when it reaches them.
      // Those already following are passed over.
      if (!callable(tuff, this) || !(sqrDistanceXZ(tuff->getPosition(), mPosition) < r * r)) continue;
      InteractFueFuki call(this);
      tuff->stimulate(call);
    }
  }
  if (playData != nullptr) playData->incWhistleCount();
}

void Obj::stopWhistle() {
  mFlagsA |= EnemyFlagA::kCulling;
  mWhistleTimer = 0.0f;
  // Zero growth tells the petrification and fit handlers that no call is left to resume.
  mWhistleGrowth = 0.0f;
  stopWhistleEffects();
}

void Obj::stopWhistleEffects() {
  mCursor.fade();
  mNoteEffect.fade();
}

void Obj::createLandingEffect(float scale) {
  createDownEffect(Vector3f(mBoundingSphere.mPosition.x, mPosition.y, mBoundingSphere.mPosition.z), scale);
}

float Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = general(this);
  const float a = angleDifference(wrapAngle(atan2Radian(point.x - mPosition.x, point.z - mPosition.z)), mFaceDir);
  const float limit = g.mMaxTurnAngle() * kPi / 180.0f;
  float step = g.mTurnRate() * a;
  // The step is a share of the angle, cut to the limit on either side. With mTurnRate 0.1, an
  // angle of 3 and a limit of 10 degrees, 0.3 is cut to about 0.175.
  if (musl_fabsf(step) > limit) step = step > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  // The angle returned is the one before this step, which is what StateTurn compares.
  return a;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("フエフキムシマネージャ");
}

}  // namespace Fuefuki

}  // namespace Game
