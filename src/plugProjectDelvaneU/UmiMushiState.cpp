// The UmiMushi's ten states and the routines that move it.
#include "Game/UmiMushi.h"

#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/Tuff.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace Game::UmiMushi {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kNoDirection = -1000.0f;
constexpr float kDegree = kPi / 180.0f;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
int key(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }

float clampAbs(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

void zeroTarget(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// Doesn't change state itself: it asks the motion to finish, stops the creature and records the
// choice. The caller's exec makes the change when the end key arrives.
void leave(EnemyBase* enemy, int next) {
  enemy->finishMotion();
  zeroTarget(enemy);
  obj(enemy)->mNextState = next;
}

// The kind code is checked before the cast, since a creature may have another sort of sound object
// or none.
TSM::EnemyMidBoss* midBoss(EnemyBase* enemy) {
  TSM::EnemyBase* sound = enemy->getJAIObject();
  return sound != nullptr && sound->getKindCode() == TSM::EnemyBase::kMidBoss ? static_cast<TSM::EnemyMidBoss*>(sound)
                                                                               : nullptr;
}

void shake(EnemyBase* enemy, int vibration, int rumble) {
  // A negative vibration skips the camera and leaves just the rumble, as StateAttack does with -1.
  if (cameraMgr != nullptr && vibration >= 0) cameraMgr->startVibration(vibration, enemy->mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &enemy->mPosition, 2);
}

}  // namespace

// Movement routines.
float Obj::angleTo(const Vector3f& point) {
  // Headings are radians measured from +z towards +x, so a point straight along +x gives π/2. That
  // is why velocities use sin for x and cos for z.
  return wrapAngle(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z));
}

bool Obj::isArrived(float limit) {
  // Gives up on a target that can't be reached: the 801st call reports arrival even when the point
  // is far off, and the walk then picks another.
  if (++mRetargetCounter > 800) {
    mRetargetCounter = 0;
    return true;
  }
  return sqrDistanceXZ(mPosition, mTargetPoint) < limit * limit;
}

void Obj::updateWalk() {
  const EnemyParmsBase::Parms& g = general(this);
  const float v = g.mSpeed();
  const float r = g.mTurnRate();
  const float m = g.mMaxTurnAngle();
  mSwayPhase += kSwayStep;
  if (mSwayPhase > kTwoPi) mSwayPhase -= kTwoPi;
  const float s = kSwayDegrees * sinByTable(mSwayPhase) * kDegree;
  // Drops last frame's sway before steering. Turning from the swayed heading would feed the sway
  // back into the course and make it drift.
  mFaceDir = mUnswayedFaceDir;
  // Turns by a share of the remaining angle, capped per call: 90 degrees off at a rate of 0.1 asks
  // for 9, and a cap of 5 lets 5 through.
  const float d = clampAbs(angleDifference(angleTo(mTargetPoint), mFaceDir) * r, m * kDegree);
  mFaceDir = wrapAngle(mFaceDir + d);
  mRotation.y = mFaceDir;
  const float f = mFaceDir;
  mTargetVelocity.x = sinByTable(f + s) * v;
  mTargetVelocity.z = cosByTable(f + s) * v;
  // The plain heading is saved for the next call, while the face direction and the velocity carry
  // the sway.
  mUnswayedFaceDir = f;
  mFaceDir = f + wrapAngle(s);
  mRotation.y = mFaceDir;
  // After every 121 calls the distance covered is compared with 30 units (900 is its square). A
  // creature that moved less counts as stuck: it heads home and ignores targets until the cooldown
  // has run out.
  if (++mStuckCheckCounter > 120) {
    if (sqrDistanceXZ(mPosition, mStuckCheckPosition) < 900.0f) {
      mStuckCooldown = 120;
      mTargetCreature = nullptr;
      mTargetPoint = mHomePosition;
    }
    mStuckCheckPosition = mPosition;
    mStuckCheckCounter = 0;
  }
  startSound(20796);
}

void Obj::setRandomTarget() {
  const float a = static_cast<float>(qstl::rng::rand()) / 32768.0f * kTwoPi;
  const float radius = territory();
  // The point lies on the rim of the territory, not inside it: angle 0 gives home plus the radius
  // along z, and π/2 the radius along x.
  mTargetPoint = mHomePosition + Vector3f(radius * sinByTable(a), 0.0f, radius * cosByTable(a));
}

bool Obj::isOutOfTerritory(float k) {
  const float radius = k * territory();
  return sqrDistanceXZ(mHomePosition, mPosition) > radius * radius;
}

bool Obj::chooseWalkTarget() {
  mTargetCreature = nullptr;
  // False with mTargetCreature cleared makes StateWalk fall back to a random point, which is how a
  // stuck creature gets away from what it was chasing.
  if (mStuckCooldown >= 1) return false;
  const EnemyParmsBase::Parms& g = general(this);
  const float range = g.mSearchDistance();
  // A captain already targeted wins if he is in range, whatever the angle; the searches below also
  // apply the search angle.
  if (mTargetNavi != nullptr && sqrDistanceXZ(mTargetNavi->getPosition(), mPosition) < range * range) {
    mTargetCreature = mTargetNavi;
    mTargetPoint = mTargetNavi->getPosition();
    return true;
  }
  float best = range * range;
  mTargetCreature = EnemyFunc::getNearestNavi(this, g.mSearchAngle(), range, &best);
  // Both searches share best, and a Tuff found here replaces the captain found above.
  if (Tuff* tuff = EnemyFunc::getNearestTuff(this, g.mSearchAngle(), range, &best)) mTargetCreature = tuff;
  if (mTargetCreature == nullptr) return false;
  mTargetPoint = mTargetCreature->getPosition();
  return true;
}

// True means that the target changed, either to a new captain or from one to none, and not simply
// that a captain is near; the same captain still in range gives false. Callers go to StateFind in
// both cases, and its init sends a lost captain on to StateLost.
bool Obj::findNavi() {
  if (isBlind()) return false;
  const float range = general(this).mSearchDistance();
  Navi* c = gameSystem != nullptr && gameSystem->isMode(kModeChallenge2P)
                ? EnemyFunc::getNearestNavi(this, 360.0f, range)
                : t2_nearest_navi(this);
  if (c == nullptr) return false;
  // With a target the limit widens by a fifth: at a range of 200 a captain is noticed below 200
  // but dropped only from 240. Without the gap a captain at the edge would be found and lost in
  // turn.
  const float limit = mTargetNavi != nullptr ? range * 1.2f : range;
  const Vector3f d = c->getPosition() - mPosition;
  if (c->isAlive() && d.x * d.x + d.y * d.y + d.z * d.z < limit * limit) {
    if (c == mTargetNavi) return false;
    // Saved before the find or lost motion starts, because their blends begin from this tint.
    mPreviousTint = mCurrentTint;
    mTargetNavi = c;
    mTargetCreature = c;
    mTargetPoint = c->getPosition();
    // Silences the glow sound until StateFind ends and createGlow lights the new captain's colour.
    mGlowing = 0;
    return true;
  }
  if (mTargetNavi == nullptr) return false;
  mTargetNavi = nullptr;
  mPreviousTint = mCurrentTint;
  mGlowing = 0;
  return true;
}

bool Obj::isAttackable() {
  const EnemyParmsBase::Parms& g = general(this);
  const float h = g.mAttackHitAngle();
  const float range = g.mAttackHitRange();
  // The targeted captain is tested first, in the XZ plane. After him a Tuff counts, and becomes
  // mTargetCreature. Other captains count just for the blind kind, for which findNavi never sets a
  // target.
  if (mTargetNavi != nullptr && mTargetNavi->isAlive()) {
    const Vector3f at = mTargetNavi->getPosition();
    if (musl_fabsf(angleDifference(angleTo(at), mFaceDir)) <= h * kDegree && sqrDistanceXZ(at, mPosition) < range * range) {
      return true;
    }
  }
  if (Tuff* tuff = EnemyFunc::getNearestTuff(this, h, range)) {
    mTargetCreature = tuff;
    return true;
  }
  return isBlind() && EnemyFunc::getNearestNavi(this, h, range) != nullptr;
}

bool Obj::isNeedTurn() {
  const float start = proper().mTurnStartAngle() * kDegree;
  // Either direction is enough: the walking point or the captain, who may have moved since
  // mTargetPoint was stored.
  if (musl_fabsf(angleDifference(angleTo(mTargetPoint), mFaceDir)) > start) return true;
  return mTargetNavi != nullptr && musl_fabsf(angleDifference(angleTo(mTargetNavi->getPosition()), mFaceDir)) > start;
}

float Obj::turnToTarget() {
  if (mTargetNavi != nullptr) mTargetPoint = mTargetNavi->getPosition();
  startSound(20796);
  const float k = isBlind() ? kBlindTurn : 1.0f;
  const float d = angleDifference(angleTo(mTargetPoint), mFaceDir);
  const float step = clampAbs(k * proper().mSearchTurnRate() * d, k * proper().mSearchMaxTurn() * kDegree);
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  // Returns the angle before this step, which StateTurn compares with the end angle. Off by 60
  // degrees at a rate of 0.1 with a cap of 5, the creature turns 5 and reports 60.
  return musl_fabsf(d);
}

bool Obj::canChase() {
  // Inside the territory, or without a captain, the chase goes on. Outside it goes on only while
  // the captain himself is within the radius of home; otherwise the creature stops and
  // approachSearchPoint takes over.
  if (isOutOfTerritory(1.0f) && mTargetNavi != nullptr) {
    mTargetPoint = mTargetNavi->getPosition();
    mTargetCreature = mTargetNavi;
    const float radius = territory();
    if (sqrDistanceXZ(mTargetNavi->getPosition(), mHomePosition) <= radius * radius) return true;
    zeroTarget(this);
    return false;
  }
  return true;
}

bool Obj::approachSearchPoint() {
  if (mTargetNavi != nullptr) {
    const Vector3f captain = mTargetNavi->getPosition();
    Vector3f n(captain.x - mHomePosition.x, 0.0f, captain.z - mHomePosition.z);
    const float length = musl_sqrtf(n.x * n.x + n.z * n.z);
    if (length > 0.0f) n = n * (1.0f / length);
    const float radius = 1.5f * territory();
    // The point lies 1.5 territories from home in the captain's direction: with a radius of 200
    // and a captain due +x, that is 300 along x. If he stands exactly on home, n stays zero and
    // the point is home itself.
    mSearchPoint = Vector3f(mHomePosition.x + n.x * radius, mHomePosition.y, mHomePosition.z + n.z * radius);
    const float a1 = angleTo(mSearchPoint);
    const float a2 = angleTo(captain);
    const float rate = 0.5f * proper().mSearchTurnRate();
    const float limit = 0.5f * proper().mSearchMaxTurn() * kDegree;
    // The limit is 1 radian, about 57 degrees. When the point and the captain lie roughly the same
    // way the creature walks to the point at half speed; otherwise it just turns to the captain,
    // standing still because canChase has zeroed the velocity.
    if (musl_fabsf(angleDifference(a2, a1)) < 1.0f) {
      // Arrival means within 10 units. It is the one case that returns true, which lets
      // StateSearch leave for the turn state.
      if (sqrDistanceXZ(mPosition, mSearchPoint) < 100.0f) {
        zeroTarget(this);
        return true;
      }
      mFaceDir = wrapAngle(mFaceDir + clampAbs(rate * angleDifference(a1, mFaceDir), limit));
      mRotation.y = mFaceDir;
      Vector3f to(mSearchPoint.x - mPosition.x, 0.0f, mSearchPoint.z - mPosition.z);
      const float l = musl_sqrtf(to.x * to.x + to.z * to.z);
      if (l > 0.0f) to = to * (1.0f / l);
      mTargetVelocity.x = to.x * 0.5f * proper().mSearchSpeed();
      mTargetVelocity.z = to.z * 0.5f * proper().mSearchSpeed();
    } else {
      mFaceDir = wrapAngle(mFaceDir + clampAbs(rate * angleDifference(a2, mFaceDir), limit));
      mRotation.y = mFaceDir;
    }
  }
  startSound(20796);
  return false;
}

void Obj::threeFlicks() {
  const EnemyParmsBase::Parms& g = general(this);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  // Starts the damage count afresh after shaking off, as onStoneEnd does.
  mInstantDamage = 0.0f;
}

// The machine.
void FSM::init(EnemyBase*) {
  // Makes room for the states before they are registered. Each object builds its own machine, so
  // states may keep per-creature counters such as mWalkCounter in their members.
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateWalk());
  registerState(new StateFind());
  registerState(new StateSearch());
  registerState(new StateTurn());
  registerState(new StateFlick());
  registerState(new StateAttack());
  registerState(new StateEat());
  registerState(new StateDead());
  registerState(new StateLost());
}

// Wait: decides on its first frame.
void StateWait::init(EnemyBase* enemy, void*) {
  enemy->startMotion(6, nullptr);
  obj(enemy)->mNextState = -1;
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  // Death is tested first and passes through mNextState, so it takes effect in this same call and
  // beats the other choices.
  if (enemy->mLife <= 0.0f) {
    enemy->finishMotion();
    u->mNextState = StateID::kDead;
  }
  if (u->mNextState >= 0) {
    transit(enemy, u->mNextState, nullptr);
  } else if (enemy->isShakeOffTime(false)) {
    // Flick doesn't reset mNextState but returns to it, so the way back has to be stored before
    // the change.
    u->mNextState = StateID::kSearch;
    transit(enemy, StateID::kFlick, nullptr);
  } else if (u->findNavi()) {
    transit(enemy, StateID::kFind, nullptr);
  } else if (u->isAttackable()) {
    transit(enemy, StateID::kAttack, nullptr);
  } else if (u->mTargetNavi != nullptr) {
    transit(enemy, u->isNeedTurn() ? StateID::kTurn : StateID::kSearch, nullptr);
  } else {
    transit(enemy, StateID::kWalk, nullptr);
  }
}

// Walk.
void StateWalk::init(EnemyBase* enemy, void*) {
  enemy->startMotion(4, nullptr);
  obj(enemy)->mNextState = -1;
  // Gives updateWalk its unswayed heading; without it the first step would steer from a heading
  // left by an earlier walk.
  obj(enemy)->storeFaceDir();
  mWalkCounter = 0;
  mPauseCounter = 0;
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  if (u->isArrived(50.0f)) {
    // Beyond the territory no prey is considered; the new point on the rim around home draws the
    // creature back.
    if (u->isOutOfTerritory(1.0f)) {
      u->setRandomTarget();
    } else if (!u->chooseWalkTarget()) {
      u->setRandomTarget();
    }
  }
  if (enemy->mLife <= 0.0f) {
    leave(enemy, StateID::kDead);
  } else if (u->mNextState < 0) {
    if (!u->isBlind()) {
      u->updateWalk();
    } else if (mPauseCounter > 0) {
      zeroTarget(enemy);
      // The pause counter is also the flag for pausing: it starts at 1 and is raised first, so a
      // value of 200 gives 200 still frames before both counters return to 0.
      if (++mPauseCounter > u->proper().mBlindPause()) mWalkCounter = mPauseCounter = 0;
    } else {
      ++mWalkCounter;
      u->updateWalk();
      if (mWalkCounter > u->proper().mBlindWalk()) {
        mWalkCounter = 0;
        mPauseCounter = 1;
      }
    }
    // Tested during the pause as well, so a resting blind creature still shakes off and attacks.
    if (enemy->isShakeOffTime(false)) {
      leave(enemy, StateID::kFlick);
    } else if (u->isAttackable()) {
      leave(enemy, StateID::kAttack);
    } else if (u->findNavi()) {
      // A change of captain doesn't wait for the motion to end. The return matters: the code below
      // could otherwise change state a second time in this call.
      enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      zeroTarget(enemy);
      transit(enemy, StateID::kFind, nullptr);
      return;
    }
  }
  if (key(enemy) == kEnd) {
    const int next = u->mNextState;
    if (next >= 0) enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // mNextState turns from the destination into flick's way back; next was copied before, so the
    // change below still goes to flick.
    if (next == StateID::kFlick) u->mNextState = StateID::kWalk;
    transitAtMotionEnd(enemy, next);
  }
}

// Find.
void StateFind::init(EnemyBase* enemy, void*) {
  Obj* u = obj(enemy);
  // The captain was lost, not found. The return keeps the find motion from starting after the
  // change to the lost state.
  if (u->mTargetNavi == nullptr) {
    enemy->setBattleSoundPaused();
    u->fadeGlow();
    transit(enemy, StateID::kLost, nullptr);
    return;
  }
  enemy->setBattleSoundLinked();
  u->startFindMotion();
  u->mNextState = -1;
}

void StateFind::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  u->updateTint();
  if (key(enemy) != kEnd) return;
  // Lit when the motion ends, so the glow follows the tint's swing and matches the captain found.
  u->createGlow();
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (u->isNeedTurn()) {
    transit(enemy, StateID::kTurn, nullptr);
  } else if (u->isAttackable()) {
    transit(enemy, StateID::kAttack, nullptr);
  } else {
    transit(enemy, StateID::kSearch, nullptr);
  }
}

// Search.
void StateSearch::init(EnemyBase* enemy, void*) {
  enemy->startMotion(6, nullptr);
  obj(enemy)->mNextState = -1;
}

void StateSearch::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  if (enemy->mLife <= 0.0f) {
    leave(enemy, StateID::kDead);
  } else if (u->mNextState < 0) {
    bool moved;
    if (u->canChase()) {
      // Walks straight along the face direction without steering; once the angle grows too wide
      // the turn state corrects it.
      const float f = enemy->mFaceDir;
      enemy->mTargetVelocity.x = sinByTable(f) * u->proper().mSearchSpeed();
      enemy->mTargetVelocity.z = cosByTable(f) * u->proper().mSearchSpeed();
      u->startSound(20796);
      moved = true;
    } else {
      moved = u->approachSearchPoint();
    }
    if (enemy->isShakeOffTime(false)) {
      leave(enemy, StateID::kFlick);
    } else if (u->findNavi()) {
      leave(enemy, StateID::kFind);
    } else if (u->isAttackable()) {
      // Comes after findNavi, so a change of captain wins over an attack in the same frame.
      leave(enemy, StateID::kAttack);
    } else if (moved && u->isNeedTurn()) {
      // moved is false while approachSearchPoint steers by itself, which keeps the turn state from
      // cutting in.
      leave(enemy, StateID::kTurn);
    }
  }
  if (key(enemy) == kEnd) {
    const int next = u->mNextState;
    if (next >= 0) enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (next == StateID::kFlick) u->mNextState = StateID::kSearch;
    transitAtMotionEnd(enemy, next);
  }
}

// Turn.
void StateTurn::init(EnemyBase* enemy, void*) {
  enemy->startMotion(7, nullptr);
  obj(enemy)->mNextState = -1;
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  // Checked ahead of the rest, so death overrides a next state that is already waiting for the
  // motion to end.
  if (enemy->mLife <= 0.0f) {
    enemy->finishMotion();
    u->mNextState = StateID::kDead;
  } else if (u->mNextState < 0) {
    if (enemy->isShakeOffTime(false)) {
      enemy->finishMotion();
      u->mNextState = StateID::kFlick;
    } else if (u->findNavi()) {
      enemy->finishMotion();
      u->mNextState = StateID::kFind;
    } else if (u->turnToTarget() < u->proper().mTurnEndAngle() * kDegree) {
      // The call turns the creature as well as measuring, so it runs once a frame and just when
      // the tests above have failed.
      enemy->finishMotion();
      u->mNextState = u->isAttackable() ? StateID::kAttack : StateID::kSearch;
    }
  } else if (u->mNextState != StateID::kFind && u->mNextState != StateID::kFlick && u->mNextState != StateID::kDead) {
    // While the motion runs out towards attack or search the creature keeps turning to follow the
    // captain, and a change of captain still redirects it to find.
    u->turnToTarget();
    if (u->findNavi()) {
      u->mNextState = StateID::kFind;
    } else if (u->mNextState == StateID::kAttack && t2_nearest_navi(enemy) == nullptr) {
      u->mNextState = StateID::kTurn;
    }
  }
  if (key(enemy) == kEnd) {
    const int next = u->mNextState;
    if (next == StateID::kFlick) u->mNextState = StateID::kTurn;
    transitAtMotionEnd(enemy, next);
  }
}

// Flick.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* u = obj(enemy);
  // mNextState is left alone here, unlike in most other states, because exec uses it as the state
  // to return to.
  enemy->startMotion(3, nullptr);
  u->createFlickEffect();
  if (!u->isBlind()) {
    shake(enemy, 9, 13);
    if (TSM::EnemyMidBoss* boss = midBoss(enemy)) boss->requestBossSection(4);
  }
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  const int k = key(enemy);
  if (k == 2) {
    u->threeFlicks();
  } else if (k == kEnd) {
    if (enemy->mLife <= 0.0f) {
      // Death and a change of captain come before the stored way back.
      transit(enemy, StateID::kDead, nullptr);
    } else if (u->findNavi()) {
      transit(enemy, StateID::kFind, nullptr);
    } else {
      // Without a state to come back to it walks on: replaying the
      // motion would shake off again.
      transit(enemy, u->mNextState >= 0 ? u->mNextState : StateID::kWalk, nullptr);
    }
  }
}

// Attack.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* u = obj(enemy);
  enemy->startMotion(0, nullptr);
  u->mNextState = -1;
  mEatWindow = 0;
  mSwallowed = 0;
  if (!u->isBlind()) {
    if (TSM::EnemyMidBoss* boss = midBoss(enemy)) boss->requestBossSection(3);
  }
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  // Runs ahead of the key handling, so eating begins on the call after key 3 and happens one last
  // time on the call of key 6, which closes the window.
  if (mEatWindow != 0) {
    EnemyFunc::EatTuffletDefaultCondition condition(enemy);
    // Remembers a catch from any frame of the window, since the choice between eating and waiting
    // comes at the end of the motion.
    if (EnemyFunc::eatTuff(enemy, &condition) > 0) mSwallowed = 1;
  }
  const int k = key(enemy);
  if (k == 3) {
    mEatWindow = 1;
  } else if (k == 4) {
    u->createAttackEffect();
    if (!u->isBlind()) shake(enemy, -1, 12);
  } else if (k == 5) {
    if (naviMgr != nullptr) {
      for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
        Navi* navi = naviMgr->getAt(i);
        if (navi == nullptr) continue;
        for (int s = 0; s < u->mMouthSlots.mMax; ++s) {
          MouthCollPart* slot = u->mMouthSlots.getSlot(s);
          if (slot == nullptr) continue;
          Vector3f at;
          slot->getPosition(at);
          const Vector3f d = navi->getPosition() - at;
          // A captain is hit when he is strictly inside the slot's sphere: with a radius of 30 the
          // squared distance must be below 900. He is tested against each slot, so overlapping
          // spheres can each count a bite.
          if (slot->mRadius * slot->mRadius > d.x * d.x + d.y * d.y + d.z * d.z) {
            InteractAttack attack(enemy, general(enemy).mAttackDamage(), nullptr);
            ++u->mCaptainBites;
            navi->stimulate(attack);
          }
        }
      }
    }
  } else if (k == 6) {
    u->threeFlicks();
    mEatWindow = 0;
  } else if (k == kEnd) {
    transit(enemy, mSwallowed != 0 ? StateID::kEat : StateID::kWait, nullptr);
  }
}

// Eat.
void StateEat::init(EnemyBase* enemy, void*) {
  enemy->startMotion(2, nullptr);
  obj(enemy)->createEatEffect();
}

void StateEat::exec(EnemyBase* enemy) {
  if (key(enemy) != kEnd) return;
  // The caught Tufflets die once the motion has ended; until then they stay in the mouth, where
  // doAnimationCalc rescales the blind kind's slots.
  EnemyFunc::killStickTuff(enemy, 300.0f);
  transit(enemy, enemy->mLife <= 0.0f ? StateID::kDead : StateID::kWait, nullptr);
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* u = obj(enemy);
  enemy->startMotion(1, nullptr);
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  zeroTarget(enemy);
  // Called once on entering the state, while kill waits for the end of the motion so that the
  // melting can be seen.
  enemy->deathProcedure();
  u->fadeRipple();
  u->createDeadAwaEffect();
  u->startSound(22845);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  // Because the state isn't find, this takes the branch that fades to kDead.
  u->updateTint();
  const int k = key(enemy);
  if (k == 2) {
    u->createFlickEffect();
  } else if (k == 3) {
    // Sets mMelted too, so this key also ends the special scaling of the eyes.
    u->createDeadMeltEffect();
    u->startSound(22846);
  } else if (k == 4) {
    u->disableShadow();
  } else if (k == kEnd) {
    enemy->kill(nullptr);
  }
}

// Lost.
void StateLost::init(EnemyBase* enemy, void*) {
  enemy->startMotion(9, nullptr);
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  zeroTarget(enemy);
}

void StateLost::exec(EnemyBase* enemy) {
  Obj* u = obj(enemy);
  u->updateLostTint();
  if (key(enemy) != kEnd) return;
  // The target point may still be the captain's last position, so it is put back to home before
  // walking on. Life isn't tested here; StateWalk does that on its next call.
  u->mTargetPoint = enemy->mHomePosition;
  transit(enemy, StateID::kWalk, nullptr);
}

}  // namespace Game::UmiMushi
