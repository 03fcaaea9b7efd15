// The BlackMan's nine states, its walk step and its choice of the next
// way point on the map's route graph.
#include "Game/BlackMan.h"

#include "Game/BaseGameSection.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/EnemyTargeting.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/Tyre.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/Seq.h"
#include "efx/efxEnemyBoss.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::BlackMan {

namespace {

constexpr const char* kFile = "blackManState";
// Key event values below zero mean that no key came this update; the states below test for that
// before they run their timers.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// Size of the candidate array in chooseNextWayPoint. The gathering loop stops at this many, so
// links past the sixteenth are not considered.
constexpr int kMaxCandidates = 16;

// An unchecked downcast: every state of this machine relies on being given an Obj.
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }

// A random index below n (one draw).
int randomIndex(int n) {
  // Scales the draw to 0..n-1: a draw of 16384 with n = 4 gives 0.5 * 4 = 2. chooseNextWayPoint
  // still clamps the result before it indexes with it.
  const float r = static_cast<float>(qstl::rng::rand());
  return static_cast<int>(r / 32768.0f * static_cast<float>(n));
}

// Ignores height and skips the square root, so callers must compare the result with a squared
// limit.
float squared2D(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float squared3D(const Vector3f& a, const Vector3f& b) {
  const Vector3f d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

RouteMgr* routes() { return mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr; }

bool isOpen(const WayPoint* w) { return w != nullptr && !w->isFlag(WayPoint::kClosed); }
// Counts links in both directions, so a value of 1 marks a dead end. It does not accept null; test
// isOpen or the pointer first.
int linkCount(const WayPoint* w) { return w->mNumLinks + w->mNumFromLinks; }

TSM::EnemyMidBoss* activeMidBoss(EnemyBase* enemy) {
  TSM::EnemyBase* sound = enemy->getJAIObject();
  // The kind code has to be tested before the cast, since other kinds of sound object are not an
  // EnemyMidBoss.
  if (sound == nullptr || sound->getKindCode() != TSM::EnemyBase::kMidBoss) return nullptr;
  TSM::EnemyMidBoss* boss = static_cast<TSM::EnemyMidBoss*>(sound);
  return boss->isActive() ? boss : nullptr;
}

// Does nothing unless the mid boss sound is already active, so states can ask for a section at any
// time.
void requestBgm(EnemyBase* enemy, int state) {
  if (TSM::EnemyMidBoss* boss = activeMidBoss(enemy)) boss->requestBossSection(state);
}

}  // namespace

// Measured on the ground plane with both sides squared: a limit of 10 accepts a squared distance
// below 100.
bool Obj::isNearTarget(float limit) { return squared2D(mPosition, mTargetPoint) < limit * limit; }

// One step of walking, run from StateWalk. It picks speed and turning from the walk mode and
// stage, moves towards mTargetPoint, and then passes the result on to the tyre. It can change
// state by itself (to Bend or Tired), so the caller has to check the current state afterwards.
void Obj::updateWalk() {
  if (mTyre != nullptr && mTyre->isEvent(EnemyFlagA::kPetrified)) return;
  if (isTyreDown()) {
    if (mFsm != nullptr) mFsm->transit(this, StateID::kBend, nullptr);
    // StateBend counts this up to its timer but does not clear it on entry, so that a return from
    // Flick carries on with the old count. The fresh start therefore happens here.
    mStateCounter = 0;
    return;
  }
  const EnemyParmsBase::Parms& g = general(this);
  Parms::ProperParms& p = proper();
  if (mTyre != nullptr && mWalkMode == kRidingWalkMode) {
    // Riding restores 5 life per update, capped at the maximum on the next line.
    mLife += 5.0f;
    if (mLife > mMaxLife) mLife = mMaxLife;
  }
  float v = g.mSpeed();
  float r = g.mTurnRate();
  float m = g.mMaxTurnAngle();
  ++mStage2Counter;
  if (mSecondStage != 0) {
    v = p.mStage2Speed();
    r = p.mStage2TurnRate();
    m = p.mStage2MaxTurn();
  } else if (mStage2Counter > p.mStage2Timer()) {
    mStage2Counter = 0;
    mSecondStage = 1;
    mColourFade = 0.0f;
  }
  // Read once, before any motion is changed below. finishMotion only asks the running motion to
  // end; the next motion starts in the update where this end key arrives.
  const bool end = keyEvent(this) == kEnd;
  if (mWalkMode == kFootWalkMode) {
    if (Navi* navi = t2_nearest_navi(this)) {
      const float d2 = squared2D(navi->getPosition(), mPosition);
      const int anim = getCurrAnimIndex();
      // The limits are squares: beyond 800 units he plays motion 9, from 400 to 800 motion 11, and
      // within 400 motion 8.
      if (d2 > 640000.0f) {
        mNearCaptainCounter = 0;
        if (anim != 9) finishMotion();
        if (end) startMotion(9, nullptr);
      } else if (d2 > 160000.0f) {
        mNearCaptainCounter = 0;
        if (anim != 11) finishMotion();
        if (end) startMotion(11, nullptr);
      } else {
        // Counts updates with a captain within 400 units; either farther band sets it back to 0.
        // Once it passes mEscapeTimer the motion is asked to end, and its end key leads to Tired
        // instead of another round of motion 8.
        ++mNearCaptainCounter;
        if (mNearCaptainCounter > p.mEscapeTimer() || anim != 8) finishMotion();
        if (end) {
          if (mNearCaptainCounter <= p.mEscapeTimer()) {
            startMotion(8, nullptr);
          } else {
            mNearCaptainCounter = 0;
            if (mFsm != nullptr) mFsm->transit(this, StateID::kTired, nullptr);
            return;
          }
        }
      }
      // Read again because the block above may have started another motion. Speed follows the
      // motion actually playing, not the band he is in, so he does not slide while an old motion
      // runs out.
      const int now = getCurrAnimIndex();
      const float s = now == 9 ? 0.0f : (now == 11 ? p.mWalkSpeed() : p.mEscapeSpeed());
      // Closes a fifth of the gap per update: from 0 towards 100 it goes 20, 36, 48.8. This keeps
      // a change of motion from making the speed jump.
      mSmoothedSpeed += (s - mSmoothedSpeed) * 0.2f;
      v = mSmoothedSpeed;
      r = p.mEscapeTurnRate();
      m = p.mEscapeMaxTurn();
    }
  }
  if (mTyre != nullptr && mWalkMode == kRidingWalkMode && ItemOnyon::mgr != nullptr) {
    if (Onyon* pod = ItemOnyon::mgr->mSlots[Onyon::kPodKind]) {
      // Within 100 units of the pod he rides with motion 12, elsewhere with motion 6. Only the
      // opposite one of the pair is asked to finish, so a motion that already fits plays on.
      const int wanted = squared2D(pod->getPosition(), mPosition) < 10000.0f ? 12 : 6;
      const int other = wanted == 12 ? 6 : 12;
      if (getCurrAnimIndex() == other) finishMotion();
      if (end) startMotion(wanted, nullptr);
    }
  }
  const float f0 = mFaceDir;
  // Must be stored before walkToTarget turns him, or the tyre would lose the facing it had before
  // this step.
  if (mTyre != nullptr) mTyre->mPrevFaceDir = f0;
  walkToTarget(mTargetPoint, v, r, m);
  if (mTyre != nullptr) {
    // Expressed in wheel turns: the ground distance from the tyre's stored rider position divided
    // by the circumference, so half a circumference gives 0.5.
    mTyre->mRollDistance = musl_sqrtf(squared2D(mPosition, mTyre->mRiderPosition)) / kWheelCircumference;
    mTyre->mFaceDir = mFaceDir;
    mTyre->mRotation.y = mFaceDir;
  }
  if (mStuckCooldown == 0) {
    // Every 61st update compares his position with the last sample. Less than 10 units of movement
    // (100 squared) counts as being stuck.
    if (++mStuckCheckFrames > 60) {
      if (squared2D(mPosition, mStuckCheckPosition) < 100.0f) {
        // Has to be set before the call, because chooseNextWayPoint reads a positive value as the
        // order to restart from the nearest route edge.
        mStuckCooldown = 120;
        chooseNextWayPoint();
      }
      mStuckCheckPosition = mPosition;
      mStuckCheckFrames = 0;
    }
  }
  float a = atan2ByTable(mTargetPoint.x - mPosition.x, mTargetPoint.z - mPosition.z);
  // Brings the angle from the range of atan2 into 0 to two pi before it is compared with the
  // facing: -0.5 becomes about 5.78.
  if (a < 0.0f) a += kTwoPi;
  // Halves the ground speed while he is more than 0.25 radians off the target or has just turned
  // by more than 0.05, which keeps his curves tight. Vertical speed is left alone.
  if (angleDifference(a, mFaceDir) > 0.25f || musl_fabsf(f0 - mFaceDir) > 0.05f) {
    mVelocity.x *= 0.5f;
    mVelocity.z *= 0.5f;
  }
  if (mTyre != nullptr) {
    if (TSM::EnemyBase* sound = getJAIObject()) {
      sound->startSound(20852);
      if (mSecondStage != 0) sound->setLastPitch(1.4f);
    }
    if (TSM::EnemyBase* sound = mTyre->getJAIObject()) {
      sound->startSound(20846);
      sound->startSound(20873);
    }
  }
}

// Sets mCurrWayPoint, mPrevWayPoint and mTargetPoint for the next leg. After a stuck report it
// rejoins the graph at the nearest edge; otherwise it gathers the open neighbours of the current
// point and picks one by walk mode: towards prey when riding, at random with a bias away from the
// captain on foot.
void Obj::chooseNextWayPoint() {
  RouteMgr* mgr = routes();
  if (mgr == nullptr) return;
  if (mStuckCooldown > 0) {
    // Already sent back to the home point: head for the exact home position and leave the cooldown
    // running, which also holds off the stuck check in updateWalk.
    if (mCurrWayPoint == mPrevWayPoint && mPrevWayPoint == mHomeWayPoint) {
      mTargetPoint = mHomePosition;
      return;
    }
    mStuckCooldown = 0;
    WPEdgeSearchArg edge(mPosition);
    if (mgr->getNearestEdge(edge) && edge.mWayPointA != nullptr && edge.mWayPointB != nullptr) {
      WayPoint* a = edge.mWayPointA;
      WayPoint* b = edge.mWayPointB;
      const std::uint16_t oldCurr = mCurrWayPoint;
      const std::uint16_t oldPrev = mPrevWayPoint;
      const std::uint16_t ia = static_cast<std::uint16_t>(a->mIndex);
      const std::uint16_t ib = static_cast<std::uint16_t>(b->mIndex);
      // End a is taken if it is open, unless it is a dead end while b is open; in that case the
      // next branch takes b.
      if (isOpen(a) && (linkCount(a) != 1 || !isOpen(b))) {
        mCurrWayPoint = ia;
        mPrevWayPoint = linkCount(b) > 1 && isOpen(b) ? ib : mCurrWayPoint;
      } else if (isOpen(a)) {
        mPrevWayPoint = oldCurr;
        mCurrWayPoint = ib;
      } else {
        mCurrWayPoint = ib;
        mPrevWayPoint = linkCount(a) > 1 && isOpen(a) ? ia : mCurrWayPoint;
      }
      // The nearest edge gave the same pair as before, so aiming there again would change nothing.
      // He backs off instead: the target lies 100 units behind his facing, so at facing 0 that is
      // z - 100.
      if (mCurrWayPoint == oldCurr && mPrevWayPoint == oldPrev) {
        mTargetPoint = Vector3f(mPosition.x - 100.0f * sinByTable(mFaceDir), mPosition.y,
                                mPosition.z - 100.0f * cosByTable(mFaceDir));
        return;
      }
      // With both indices equal, the next choice has no point behind him to rule out, so he may
      // leave along any open link.
      mPrevWayPoint = mCurrWayPoint;
      WayPoint* current = mgr->getWayPoint(static_cast<std::int16_t>(mCurrWayPoint));
      if (current != nullptr) mTargetPoint = current->mPosition;
      return;
    }
  }
  WayPoint* w = mgr->getWayPoint(static_cast<std::int16_t>(mCurrWayPoint));
  if (w == nullptr) {
    Sys::panic(kFile, __LINE__, "no way point %d\n", static_cast<int>(mCurrWayPoint));
    return;
  }
  WayPoint* candidates[kMaxCandidates];
  int n = 0;
  // The first pass leaves out dead ends. The second runs only if that found nothing, and then
  // accepts them, so a dead end is entered only when there is no other open way.
  for (int pass = 0; pass < 2 && n == 0; ++pass) {
    WayPointLinks links(w, true);
    for (links.first(); !links.isDone() && n < kMaxCandidates; links.next()) {
      WayPoint* linked = mgr->getWayPoint(*links);
      if (!isOpen(linked)) continue;
      if (pass == 0 && linkCount(linked) <= 1) continue;
      candidates[n++] = linked;
    }
  }
  // No open neighbour at all: stay at the current point, so that a later call can try again.
  if (n == 0) {
    mTargetPoint = w->mPosition;
    return;
  }
  const auto index = [](WayPoint* wp) { return static_cast<std::uint16_t>(wp->mIndex); };
  int chosen = 0;
  Navi* navi = t2_nearest_navi(this);
  if (mWalkMode == kRidingWalkMode) {
    const float range = general(this).mSearchDistance();
    // The search range starts as the limit and shrinks with each hit, so one loop finds the
    // candidate with the closest prey and ignores prey out of range. With a range of 300 it starts
    // at 90000; prey 200 away lowers it to 40000.
    float limit2 = range * range;
    int best = -1;
    for (int i = 0; i < n; ++i) {
      if (index(candidates[i]) == mPrevWayPoint) continue;
      const Vector3f at = candidates[i]->mPosition;
      if (tuffMgr != nullptr) {
        for (void* it = tuffMgr->getStart(); it != tuffMgr->getEnd(); it = tuffMgr->getNext(it)) {
          Tuff* tuff = tuffMgr->get(it);
          // Only living Tuff for which isStickTo holds draw him; the rest are passed over.
          if (!tuff->isAlive() || !tuff->isStickTo()) continue;
          const float d2 = squared2D(tuff->getPosition(), at);
          if (d2 < limit2) {
            best = i;
            limit2 = d2;
          }
        }
      }
      if (navi != nullptr && navi->isAlive()) {
        const float d2 = squared2D(navi->getPosition(), at);
        if (d2 < limit2) {
          best = i;
          limit2 = d2;
        }
      }
    }
    if (best >= 0) {
      chosen = best;
    } else {
      // With no prey in range, draws until the pick is not the point he came from. The cap of 100
      // ends the loop when that point is the only candidate.
      for (int draw = 0; draw < 100; ++draw) {
        chosen = randomIndex(n);
        if (chosen < n && index(candidates[chosen]) != mPrevWayPoint) break;
      }
    }
  } else {
    int best = -1;
    // The square of 1000 units: a candidate farther than that from the captain is not marked as
    // the nearest.
    float bestDistance = 1000000.0f;
    if (navi != nullptr) {
      for (int i = 0; i < n; ++i) {
        if (index(candidates[i]) == mPrevWayPoint) continue;
        const float d2 = squared3D(navi->getPosition(), candidates[i]->mPosition);
        if (d2 < bestDistance) {
          best = i;
          bestDistance = d2;
        }
      }
    }
    // Here best is the point nearest the captain, which is the one to avoid. With three or more
    // candidates, up to ten draws look for a different one, and best stays chosen only if all of
    // them hit it. With one or two candidates the pick is purely random.
    if (n > 2 && best >= 0) {
      chosen = best;
      for (int draw = 0; draw < 10; ++draw) {
        const int pick = randomIndex(n);
        if (pick != best) {
          chosen = pick;
          break;
        }
      }
    } else {
      chosen = randomIndex(n);
    }
  }
  if (chosen > n - 1) chosen = n - 1;
  WayPoint* c = candidates[chosen];
  // Turning back is allowed only when there is a single candidate. Otherwise a pick of the
  // previous point leaves both indices as they are, and the target stays at the current point
  // until a later call draws again.
  if (n == 1 || index(c) != mPrevWayPoint) {
    mPrevWayPoint = mCurrWayPoint;
    mCurrWayPoint = index(c);
  }
  if (WayPoint* current = mgr->getWayPoint(static_cast<std::int16_t>(mCurrWayPoint))) mTargetPoint = current->mPosition;
}

// The Recover state's operations.
void Obj::recoverFlick() {
  const EnemyParmsBase::Parms& g = general(this);
  if (mTyre != nullptr) {
    EnemyFunc::flickStickTuff(mTyre, g.mShakeOffRate(), 2.0f * g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  }
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
}

// Called on each update of Recover. It ties the tyre's handle to his hands and adjusts the motion
// rate to whether the tyre is stone.
void Obj::holdTyre() {
  if (mTyre == nullptr) return;
  const bool manStone = isEvent(EnemyFlagA::kPetrified);
  const bool tyreStone = mTyre->isEvent(EnemyFlagA::kPetrified);
  if (manStone || !tyreStone) {
    setMotionFrameRate(30.0f);
  } else {
    // While only the tyre is petrified his motion rocks: from frame 5 it runs backwards at 15, and
    // below frame 1 forwards at 30. Between the two the rate is kept, so he strains at the tyre
    // without getting to the lifting frames.
    const float frame = getMotionFrameInt();
    if (frame >= 5.0f) {
      setMotionFrameRate(-15.0f);
    } else if (frame < 1.0f) {
      setMotionFrameRate(30.0f);
    }
  }
  mTyre->mHandleHeld = 1;
  const Vector3f left = jointPosition(mJoints[kHandL]);
  const Vector3f right = jointPosition(mJoints[kHandR]);
  // The handle sits midway between both hands. mHandlePoint keeps a copy, which
  // createTyreLandEffect uses later.
  mTyre->mHandlePosition = (left + right) * 0.5f;
  mHandlePoint = mTyre->mHandlePosition;
  // Straightens the wheel gradually: an angle of 1 becomes 0.8, then 0.64.
  mTyre->mSteerAngle *= 0.8f;
}

void Obj::tyrePress() {
  if (mTyre != nullptr) mTyre->landingPress();
}

void Obj::createTyreLandEffect() {
  if (mTyre == nullptr) return;
  mTyre->createLandEffect(mHandlePoint);
  mTyre->createWaterEffect();
}

// Ends the hold begun by holdTyre and starts the ride. It may also start the chase music, and last
// it shakes off Tuff still on the tyre.
void Obj::rideOnTyre() {
  if (mTyre == nullptr) return;
  mTyre->startRide();
  mTyre->mHandleHeld = 0;
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    // mChaseMusicStarted makes this a one-time start. It is set even if no scene or sequence was
    // found, so a failed attempt is not repeated.
    mChaseMusicStarted = 0;
  } else if (!isFinalFloor() && mMovieRequested == 0 && mChaseMusicStarted == 0 && gameSystem != nullptr &&
             gameSystem->mSection != nullptr && gameSystem->mSection->getCaveID() == makeFourCharId("y_04")) {
    TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
    TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
    if (scene != nullptr) {
      if (TSSystem::SeqBase* seq = scene->getSeqMgr().getSeq(1)) seq->startSeq();
    }
    mChaseMusicStarted = 1;
  }
  const EnemyParmsBase::Parms& g = general(this);
  EnemyFunc::flickStickTuff(mTyre, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
}

// The machine.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWalk());
  registerState(new StateDead());
  registerState(new StateFreeze());
  registerState(new StateBend());
  registerState(new StateEscape());
  registerState(new StateFall());
  registerState(new StateRecover());
  registerState(new StateFlick());
  registerState(new StateTired());
}

// Walk.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* man = obj(enemy);
  enemy->startMotion(man->mTyre != nullptr && man->mWalkMode == kRidingWalkMode ? 6 : 8, nullptr);
  man->createMoveEffect();
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  man->updateWalk();
  // updateWalk may already have moved on to Bend or Tired. Going on would run a second transition
  // on top of that one.
  if (enemy->mCurrentState != this) return;
  // The order sets the priority: death first, then the loss of the tyre, then shaking off Tuff,
  // and only then the route.
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (man->dropDeadTyre()) {
    transit(enemy, StateID::kEscape, nullptr);
  } else if (enemy->isShakeOffTime(false)) {
    // Must be set before the transition: StateFlick goes back to this state when its motion ends.
    man->mFlickReturnState = StateID::kWalk;
    transit(enemy, StateID::kFlick, nullptr);
  } else if (man->isNearTarget(kArrivalDistance)) {
    man->chooseNextWayPoint();
  } else {
    const int key = keyEvent(enemy);
    if (key == 2 || key == 3) {
      const int anim = enemy->getCurrAnimIndex();
      if (anim == 11) man->shake(3, 8);
      if (anim == 8) man->shake(6, 8);
    }
  }
}

void StateWalk::cleanup(EnemyBase* enemy) { obj(enemy)->fadeMoveEffect(); }

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->startMotion(2, nullptr);
  obj(enemy)->createDeadEffect();
  // Runs at the start of the motion, while kill waits for the end key, so the body stays until the
  // death motion has played out.
  enemy->deathProcedure();
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == 2 || key == 3 || key == 4) {
    man->shake(12, 14);
  } else if (key == 5) {
    man->createDeadEndEffect();
  } else if (key == kEnd) {
    man->shake(17, 15);
    enemy->kill(nullptr);
  }
}

// Freeze.
void StateFreeze::init(EnemyBase* enemy, void*) {
  // Must be read before startMotion replaces it. Motion 4 is the flick on foot, so after such a
  // flick the freeze motion resumes at frame 3 instead of starting over.
  const bool fromShake = enemy->getCurrAnimIndex() == 4;
  obj(enemy)->setBodyStickable();
  enemy->startMotion(1, nullptr);
  if (fromShake) enemy->setMotionFrame(3.0f);
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void StateFreeze::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  ++man->mStateCounter;
  const int key = keyEvent(enemy);
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (enemy->isShakeOffTime(false)) {
    man->mFlickReturnState = StateID::kFreeze;
    transit(enemy, StateID::kFlick, nullptr);
  } else if (key == kEnd) {
    transit(enemy, StateID::kWalk, nullptr);
  } else if (key == 2) {
    man->shake(12, 14);
    const float t = enemy->mFaceDir;
    const Vector3f p = enemy->mPosition;
    enemy->createDownEffect(Vector3f(p.x + 32.0f * sinByTable(t) - 4.0f * cosByTable(t), p.y,
                                     p.z + 32.0f * cosByTable(t) - 4.0f * sinByTable(t)),
                            0.42f);
  } else if (key < 0 && man->mStateCounter > man->proper().mFreezeTimer()) {
    enemy->finishMotion();
  }
}

// Runs on every way out, including Flick, so the body can be clung to only while he is frozen;
// init opens it again on return.
void StateFreeze::cleanup(EnemyBase* enemy) { obj(enemy)->setBodyUnstickable(); }

// Bend.
void StateBend::init(EnemyBase* enemy, void*) {
  // Motion 3 is the flick on the tyre. Coming back from it skips the first 5 frames of the bend.
  const bool fromFlick = enemy->getCurrAnimIndex() == 3;
  obj(enemy)->setBodyStickable();
  enemy->startMotion(0, nullptr);
  if (fromFlick) enemy->setMotionFrame(5.0f);
}

void StateBend::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  const int key = keyEvent(enemy);
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (man->dropDeadTyre()) {
    transit(enemy, StateID::kEscape, nullptr);
  } else if (enemy->isShakeOffTime(false)) {
    man->mFlickReturnState = StateID::kBend;
    transit(enemy, StateID::kFlick, nullptr);
  } else if (key == kEnd) {
    man->setBodyUnstickable();
    transit(enemy, man->dropDeadTyre() ? StateID::kEscape : StateID::kRecover, nullptr);
  } else if (key == 2) {
    man->createBendEffect();
    man->shake(12, 14);
  } else if (key < 0) {
    // Counts only updates without a key event, and carries on across a Flick since init does not
    // clear it.
    if (++man->mStateCounter > man->proper().mBendTimer()) enemy->finishMotion();
  }
}

void StateBend::cleanup(EnemyBase* enemy) { obj(enemy)->setBodyUnstickable(); }

// Escape.
void StateEscape::init(EnemyBase* enemy, void*) {
  enemy->startMotion(5, nullptr);
  obj(enemy)->setBodyUnstickable();
  requestBgm(enemy, 11);
}

// Life is not tested here: he plays the motion to its end, and Walk then notices a life of zero.
void StateEscape::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == 3 || key == 4) {
    man->shake(17, 16);
    const float t = enemy->mFaceDir;
    const Vector3f p = enemy->mPosition;
    enemy->createDownEffect(Vector3f(p.x - 30.0f * cosByTable(t) - 22.0f * sinByTable(t), p.y,
                                     p.z - 22.0f * cosByTable(t) - 30.0f * sinByTable(t)),
                            0.85f);
  } else if (key == 2) {
    man->shakeOff();
  } else if (key == 5) {
    man->shake(17, 16);
  } else if (key == kEnd) {
    transit(enemy, StateID::kWalk, nullptr);
  }
}

// Fall.
void StateFall::init(EnemyBase* enemy, void*) {
  enemy->startMotion(13, nullptr);
  enemy->setZeroMass();
  // Stays set for the whole fall and is taken off only when he has landed, just before Recover.
  enemy->mFlagsA |= EnemyFlagA::kStoneDeferred;
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == kEnd) {
    // An end key in mid-air is ignored and the state goes on; only one that comes after landing
    // leads to Recover.
    if (man->isLanded()) {
      enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      transit(enemy, StateID::kRecover, nullptr);
      return;
    }
  } else if (key == 2) {
    man->startCaveMusicAfterMovie();
    man->shake(17, 14);
  }
  const Vector3f p = enemy->mPosition;
  // The probe starts 20 units above him so that ground level with his feet, or slightly higher, is
  // still found below it. Without a map the floor counts as 0.
  const float h = mapMgr != nullptr ? mapMgr->getHeight(Vector3f(p.x, p.y + 20.0f, p.z)) : 0.0f;
  if (p.y < h + kFallFinishHeight) enemy->finishMotion();
}

// Recover.
void StateRecover::init(EnemyBase* enemy, void*) {
  Obj* man = obj(enemy);
  // Motion 13 belongs to Fall, so the request is skipped on the way in from there. It has to be
  // read before the new motion starts.
  if (enemy->getCurrAnimIndex() != 13) requestBgm(enemy, 3);
  enemy->startMotion(7, nullptr);
  man->recoverFlick();
  man->createTyreupEffect();
}

void StateRecover::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  man->holdTyre();
  // Checked before the key events, so none of them acts for a tyre that has just been dropped.
  if (man->dropDeadTyre()) {
    transit(enemy, StateID::kEscape, nullptr);
    return;
  }
  const int key = keyEvent(enemy);
  if (key == 2) {
    man->shakeOff();
  } else if (key == 3) {
    man->shakeOff();
    man->tyrePress();
  } else if (key == 4) {
    man->createTyreLandEffect();
  } else if (key == 5) {
    if (man->isFinalFloor()) {
      TSM::EnemyBase* sound = enemy->getJAIObject();
      // activeMidBoss would return null here, as the boss sound is not yet active; hence the
      // separate kind check before it is switched on.
      if (sound != nullptr && sound->getKindCode() == TSM::EnemyBase::kMidBoss) {
        static_cast<TSM::EnemyMidBoss*>(sound)->setActive(1);
      }
    }
  } else if (key == kEnd) {
    man->rideOnTyre();
    transit(enemy, StateID::kWalk, nullptr);
  }
}

// Flick.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* man = obj(enemy);
  // The motion index matters beyond this state: Bend looks for 3 and Freeze for 4 to tell that
  // they are being resumed.
  if (man->mTyre != nullptr && man->mWalkMode == kRidingWalkMode) {
    enemy->startMotion(3, nullptr);
    requestBgm(enemy, 4);
  } else {
    enemy->startMotion(4, nullptr);
    requestBgm(enemy, 12);
  }
  man->createFlickEffect();
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* man = obj(enemy);
  if (man->dropDeadTyre()) {
    transit(enemy, StateID::kEscape, nullptr);
    return;
  }
  const int key = keyEvent(enemy);
  if (key == 2) {
    man->shakeOff();
  } else if (key == kEnd) {
    // A negative return state means none was stored, and Walk is used.
    transit(enemy, man->mFlickReturnState >= 0 ? man->mFlickReturnState : StateID::kWalk, nullptr);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) { obj(enemy)->fadeFlickEffect(); }

// Tired.
void StateTired::init(EnemyBase* enemy, void*) {
  enemy->startMotion(10, nullptr);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // The count belongs to the state object and outlives a visit, so each entry must clear it.
  mFrames = 0;
}

void StateTired::exec(EnemyBase* enemy) {
  // Cleared on each update, not just on entry, so that a push cannot make him drift while he
  // rests.
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  const int key = keyEvent(enemy);
  if (key == kEnd) {
    obj(enemy)->shakeOff();
    transit(enemy, StateID::kWalk, nullptr);
  } else if (key < 0) {
    if (++mFrames > obj(enemy)->proper().mTiredTimer()) enemy->finishMotion();
  }
}

}  // namespace Game::BlackMan
