// The KingVodizo's thirteen states and the decisions they take: blended
// motion starts, the death, shake-off, attack and turn checks, the target
// search and the wandering, walking and turning, the bombs and tuffs in
// its mouth, its stamp and war cry, and the calls that wake or rouse
// another KingVodizo.
#include <algorithm>

#include "Game/Bomb.h"
#include "Game/CameraMgr.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/Interaction.h"
#include "Game/KingVodizo.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "TSM/EnemyBoss.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::KingVodizo {

namespace {

constexpr const char* kFile = "plugProjectDelvaneU/kingVodizo";
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kBlendEnd = SysShape::KeyEvent::kBlendEnd;
// Turns degrees into radians. The angle parameters below are in degrees while facings and angleTo
// are in radians, so a limit of 90 has to become about 1.571 before the two are compared.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kPi = 3.1415927f;
constexpr float kBlendLength = 30.0f;
// Sounds of burrowing and surfacing, in water and in sand.
constexpr std::uint32_t kWaterSe = 0x5806;
constexpr std::uint32_t kSandSe = 0x585A;
// The music cues of the attack and the flick.
constexpr std::int16_t kAttackCue = 3;
constexpr std::int16_t kFlickCue = 4;
// Flags A: a spray only marks petrification as pending; a spray does
// nothing; the motion started as a blend.
constexpr std::uint32_t kStonePending = EnemyFlagA::kStoneDeferred;
constexpr std::uint32_t kStoneless = EnemyFlagA::kNoStone;
constexpr std::uint32_t kBlendStarted = 0x4000000u;

// An unchecked downcast: the states get an EnemyBase but must be run only with a KingVodizo's Obj.
Obj* king(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
// Falls back to a thirtieth of a second when there is no system object, so the wall trace still
// gets a usable step.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f; }
const EnemyParmsBase::Parms& general(Obj* k) { return k->parms()->mGeneral; }

// Ignores height and skips the square root, so callers compare the result with a squared radius: a
// gap of 3 by 4 gives 25, to be tested against range * range.
float horizontalSquared(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

void stopTarget(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
// Clears the present velocity as well as the wanted one. stopTarget leaves mVelocity alone, so use
// this one where the motion must begin from a standstill.
void stopAll(EnemyBase* enemy) {
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

// A return inside the callback only skips to the next tuff and cannot end the loop. With no
// manager the callback never runs.
template <typename F>
void forEachTuff(F&& f) {
  if (tuffMgr == nullptr) return;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) f(tuffMgr->get(at));
}

template <typename F>
void forEachNavi(F&& f) {
  if (naviMgr == nullptr) return;
  for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
    if (Navi* navi = naviMgr->getAt(i)) f(navi);
  }
}

// A null from getEnemyMgr stays null through the cast, so callers need a single null test for both
// missing managers.
Bomb::Mgr* bombMgr() {
  return generalEnemyMgr != nullptr ? static_cast<Bomb::Mgr*>(generalEnemyMgr->getEnemyMgr(Bomb::kType)) : nullptr;
}

// Alive and in its first state.
bool isWaiting(Bomb::Obj* bomb) { return bomb->isAlive() && bomb->getCurrStateID() == 0; }

// Goes through the manager's slots by index, passing over empty ones and bombs that are dead or
// past their first state. The waiting test is made just before the callback, so a bomb changed by
// an earlier call is judged afresh.
template <typename F>
void forEachBomb(F&& f) {
  Bomb::Mgr* bombs = bombMgr();
  if (bombs == nullptr) return;
  for (int i = 0; i < bombs->getMaxObjects(); ++i) {
    auto* bomb = static_cast<Bomb::Obj*>(bombs->getEnemy(i));
    if (bomb != nullptr && isWaiting(bomb)) f(bomb);
  }
}

// A positional sound while a sound scene plays.
void startSe(std::uint32_t id, const Vector3f& p) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return;
  const float at[3] = {p.x, p.y, p.z};
  TSGame::startSeAtPosition(id, at);
}

// A one-shot effect at the position, facing and scale.
template <typename Effect>
void burst(Obj* k) {
  // The effect object is a temporary that ends with the statement, so no handle is kept and such a
  // burst cannot be faded later, unlike those made with createEffect.
  efx::ArgRotYScale arg(k->mPosition, k->mFaceDir, k->mScaleFactor);
  Effect().create(&arg);
}

void musicCue(Obj* k, std::int16_t cue) {
  if (TSM::EnemyBoss* b = k->boss()) b->sendMusicCue(cue);
}

// The check methods return nothing and may change the state, so an exec asks this after calling
// one. If it is true the exec must return, or it would go on working with values that the next
// state's init has just set.
bool left(EnemyBase* enemy, State* state) { return enemy->mCurrentState != state; }

}  // namespace

void FSM::init(EnemyBase*) {
  // The table is sized before the states go into it. The states keep their working values in the
  // Obj (mNextState, mEating, mExplodeTimer and so on), so an init must reset those it relies on.
  create(StateID::kCount);
  registerState(new StateWalk());
  registerState(new StateAttack());
  registerState(new StateDead());
  registerState(new StateFlick());
  registerState(new StateWarCry());
  registerState(new StateDamage());
  registerState(new StateTurn());
  registerState(new StateEat());
  registerState(new StateHide());
  registerState(new StateHideWait());
  registerState(new StateAppear());
  registerState(new StateCaution());
  registerState(new StateSwallow());
}

// Decisions.
float Obj::angleTo(const Vector3f& point) {
  // Signed angle in radians from the facing to the point, over x and z only. A facing of zero
  // looks along positive z, because x is the first argument of the arc tangent; callers wanting
  // only the size take the absolute value.
  return angleDifference(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z), mFaceDir);
}

void Obj::shake(int vibration, int rumble) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &mPosition, 2);
}

// Blends only if a check asked for it through mBlendRequested, no blend is running and a different
// motion is still under way; otherwise the motion starts plainly. The request is used up on either
// path, so it must be set again before each transition that should blend.
void Obj::startBlendedMotion(int motion, SysShape::MotionListener* listener) {
  if (mBlendRequested && !isBlending() && mProperAnimator != nullptr) {
    SysShape::Animator& a = mProperAnimator->getAnimator();
    const float frame = a.mFrame;
    bool ended = true;
    int previous = -1;
    if (a.mCurrentAnim != nullptr) {
      // The last frame counts as ended: with 60 frames, frame 58 is below 59 and can be blended
      // from, while frame 59 leads to a plain start.
      ended = !(frame < static_cast<float>(a.mCurrentAnim->getFrameCount()) - 1.0f);
      previous = a.mCurrentAnim->mId;
    } else {
      // With no animation, previous stays -1, which rules out the blend whatever this gives.
      ended = !(frame < -1.0f);
    }
    if (!ended && previous != motion && previous >= 0) {
      static SysShape::BlendLinearFun linear;
      startBlendMotion(previous, motion, &linear, kBlendLength, listener);
      // Puts the outgoing motion back on the frame saved before the blend was set up, so it
      // carries on from the pose it had.
      mProperAnimator->getAnimator(0).setCurrFrame(frame);
      mBlendRequested = false;
      return;
    }
  }
  startMotion(motion, listener);
  mBlendRequested = false;
}

// Turns a finished blend into an ordinary motion. Animator 1 holds the incoming motion, so its id
// and frame are read before endBlendMotion; the motion is then restarted alone and moved to that
// frame, which avoids a jump back to its beginning.
void Obj::finishBlend() {
  if (mProperAnimator == nullptr) return;
  SysShape::Animator& b = mProperAnimator->getAnimator(1);
  const int motion = b.mCurrentAnim != nullptr ? b.mCurrentAnim->mId : -1;
  const float frame = b.mFrame;
  endBlendMotion();
  // Nothing was blending in, so the blend is closed and no motion is restarted.
  if (motion < 0) return;
  startMotion(motion, nullptr);
  setMotionFrame(frame);
}

void Obj::checkDead(bool blendAllowed) {
  if (currentState() == StateID::kDead) return;
  // A running blend puts the check off rather than dropping it: life stays at or below zero, so a
  // later call finds it again.
  if (blendAllowed && isBlending()) return;
  if (mLife > 0.0f) return;
  mBlendRequested = blendAllowed;
  // Death may come after a last war cry. With a chance of 0.3, a draw of 0.2 leads to the cry and
  // a draw of 0.5 straight to death.
  mFsm->transit(this, proper().mDeathCryChance() > rnd() ? StateID::kWarCry : StateID::kDead, nullptr);
}

// Decides the shake-off, and also feeds it: captains who stay close raise mInstantDamage even when
// they do no harm. Since it adds on each call, call it at most once per tick.
void Obj::checkFlick(bool blendAllowed) {
  if (currentState() == StateID::kDead) return;
  if (blendAllowed && isBlending()) return;
  const float blind = proper().mBlindRange();
  forEachNavi([&](Navi* navi) {
    if (!navi->isAlive()) return;
    const Vector3f d = navi->getPosition() - mPosition;
    // The distance here includes height. One captain within the blind range adds 1.0 over ten
    // calls, two captains add 2.0; nothing is added while a blend holds the check back.
    if (d.x * d.x + d.y * d.y + d.z * d.z < blind * blind) mInstantDamage += 0.1f;
  });
  if (!isShakeOffTime(false)) return;
  mBlendRequested = blendAllowed;
  int next = StateID::kFlick;
  // Below half of the life parameter the war cry may replace the flick. With a parameter of 1000,
  // a life of 499 makes the draw and a life of 500 goes to the flick.
  if (mLife < 0.5f * general(this).mLife() && proper().mFlickCryChance() > rnd()) next = StateID::kWarCry;
  mFsm->transit(this, next, nullptr);
}

// Starts the tongue sweep at the current target or at a waiting bomb. Range and angle come from
// the big form's own parameters when mIsBig is set, and from the general ones otherwise.
void Obj::checkAttack(bool blendAllowed) {
  if (currentState() == StateID::kDead) return;
  if (blendAllowed) {
    if (mAnimator == nullptr) {
      Sys::panic(kFile, 1098, "T2Assert");
      return;
    }
    if (isBlending()) return;
  }
  const EnemyParmsBase::Parms& g = general(this);
  const float range = mIsBig ? proper().mBigAttackRange() : g.mAttackRange();
  const float angle = mIsBig ? proper().mBigAttackAngle() : g.mAttackAngle();
  const float blind = proper().mBlindRange();
  Creature* target = mTargetCreature;
  if (target != nullptr && target->isAlive()) {
    // A target that has got away is forgotten here, so the next searchTarget starts without it.
    if (isTargetLost(target, g.mPrivateDistance(), g.mSightDistance(), g.mSightHeight(), g.mSightAngle())) {
      mTargetCreature = nullptr;
    } else if (isTargetInSight(target, range, angle)) {
      // The tongue is not used on what stands within the blind range. Such a target is still
      // dropped below, leaving close captains to checkFlick.
      if (horizontalSquared(target->getPosition(), mPosition) > blind * blind) {
        mBlendRequested = blendAllowed;
        mFsm->transit(this, StateID::kAttack, nullptr);
      }
      mTargetCreature = nullptr;
    }
  }
  // Bombs are looked at only if the parameters allow it and this layout bit is set; the sight and
  // blind range tests are then the same as for a creature.
  if (!kingParms()->mAttackBombs || (mLayoutLod & 0x04) == 0) return;
  forEachBomb([&](Bomb::Obj* bomb) {
    if (!isTargetInSight(bomb, range, angle)) return;
    if (horizontalSquared(bomb->getPosition(), mPosition) <= blind * blind) return;
    mBlendRequested = blendAllowed;
    mFsm->transit(this, StateID::kAttack, nullptr);
    mTargetCreature = nullptr;
  });
}

void Obj::checkTurnToTarget(bool blend) {
  if (currentState() == StateID::kDead) return;
  if (blend && isBlending()) return;
  // Measures against mTargetPos, not the creature, so it also serves for wandering and for the way
  // home. With a turn angle of 45, anything beyond about 0.785 radians to either side stops the
  // walk for a turn.
  if (musl_fabsf(angleTo(mTargetPos)) > proper().mTurnAngle() * kDegree) {
    mBlendRequested = blend;
    mFsm->transit(this, StateID::kTurn, nullptr);
  }
}

// Picks the nearest captain or tuff in front of it. The old target is cleared first, so an early
// return leaves it with none, while mTargetPos keeps its value and the walk goes on to the old
// point.
void Obj::searchTarget() {
  mTargetCreature = nullptr;
  if (mWallTimer > 0 || kingParms()->mNoSearch) return;
  // On its way home it takes no new target until it is back within 0.8 of the territory, or it
  // could be drawn out again at the edge. The exact comparison works because mTargetPos is set by
  // copying mHomePosition.
  if (mTargetPos.x == mHomePosition.x && mTargetPos.z == mHomePosition.z && isOutOfTerritory(0.8f)) return;
  const EnemyParmsBase::Parms& g = general(this);
  // A squared distance, shared by both searches: it is handed to getNearestNavi by address, and a
  // tuff must then beat the value it holds.
  float best = g.mSearchDistance() * g.mSearchDistance();
  Creature* target = EnemyFunc::getNearestNavi(this, g.mSearchAngle(), g.mSearchDistance(), &best);
  const float blind = proper().mBlindRange();
  const float limit = g.mSearchAngle() * kDegree;
  forEachTuff([&](Tuff* tuff) {
    if (!tuff->isTargetable() || !tuff->isAlive() || tuff->isStickToMouth()) return;
    const Vector3f at = tuff->getPosition();
    // Tuffs more than 50 above or below are passed over, so one on another level is not chased.
    if (at.y < mPosition.y - 50.0f || at.y > mPosition.y + 50.0f) return;
    if (musl_fabsf(angleTo(at)) > limit) return;
    const float d = horizontalSquared(at, mPosition);
    // A tuff inside the blind range is left out because the tongue could not be used on it anyway.
    if (d < best && d > blind * blind) {
      target = tuff;
      best = d;
    }
  });
  mTargetCreature = target;
  if (target != nullptr) mTargetPos = target->getPosition();
}

// Gives the walk its next point once the last is reached. Outside the territory that is home, and
// the turn check may then change the state, so the caller has to test for that.
void Obj::chooseNewTarget() {
  const float territory = general(this).mTerritory();
  if (horizontalSquared(mPosition, mHomePosition) > territory * territory) {
    mTargetPos = mHomePosition;
    checkTurnToTarget(true);
    return;
  }
  if (mTargetCreature != nullptr) {
    mTargetPos = mTargetCreature->getPosition();
    return;
  }
  // A draw from 0 to 1 gives 0.3 to 1.3 times the territory, measured from home and not from where
  // it stands. With a territory of 200, a draw of 0.5 gives a point 160 away; the lower bound
  // keeps it from circling at home.
  const float r = territory * (rnd() + 0.3f);
  const float a = rnd() * 2.0f * kPi;
  mTargetPos = mHomePosition + Vector3f(r * sinByTable(a), 0.0f, r * cosByTable(a));
}

void Obj::walkStep() {
  const EnemyParmsBase::Parms& g = general(this);
  const float speed = mIsBig ? proper().mBigSpeed() : g.mSpeed();
  const float rate = mIsBig ? proper().mBigTurnRate() : g.mTurnRate();
  const float maxTurn = mIsBig ? proper().mBigMaxTurn() : g.mMaxTurnAngle();
  // The search comes before the step so that the step already heads for a target found in this
  // tick.
  searchTarget();
  walkToTarget(mTargetPos, speed, rate, maxTurn);
  // On the 121st step it compares its place with the one noted at the last check. Less than 30
  // units of progress (900 squared) counts as stuck: it gives up the target, heads home, and
  // mWallTimer keeps searchTarget idle while above zero.
  if (++mStuckCounter >= 121) {
    if (horizontalSquared(mPosition, mLastCheckPos) < 900.0f) {
      mWallTimer = 120;
      mTargetCreature = nullptr;
      mTargetPos = mHomePosition;
    }
    mLastCheckPos = mPosition;
    mStuckCounter = 0;
  }
}

// Turns by a share of the remaining angle, held to a maximum step, so it slows down as it comes
// round. With a rate of 0.1 and a limit of 5 degrees, 90 degrees off would give 9 and is cut to 5,
// while 20 degrees off gives 2.
float Obj::turnToTarget(float factor) {
  const EnemyParmsBase::Parms& g = general(this);
  const Vector3f p = mTargetCreature != nullptr ? mTargetCreature->getPosition() : mTargetPos;
  const float maxStep = factor * (mIsBig ? proper().mBigMaxTurn() : g.mMaxTurnAngle()) * kDegree;
  const float rate = factor * (mIsBig ? proper().mBigTurnRate() : g.mTurnRate());
  const float d = angleTo(p);
  float step = rate * d;
  if (musl_fabsf(step) > maxStep) step = step < 0.0f ? -maxStep : maxStep;
  mFaceDir = wrapAngle(mFaceDir + step);
  // The model's rotation has to follow the facing, which the angle checks read.
  mRotation.y = mFaceDir;
  // The angle as it was before this step, so a caller sees the effect of the turn on its next
  // call.
  return d;
}

bool Obj::isOutOfTerritory(float factor) {
  const float t = factor * general(this).mTerritory();
  return horizontalSquared(mHomePosition, mPosition) > t * t;
}

bool Obj::isTargetPointNear(float radius) { return horizontalSquared(mPosition, mTargetPos) < radius * radius; }

// Puts waiting bombs into free mouth slots and returns how many were caught in this call alone,
// since those already in the mouth are skipped.
int Obj::eatBombs() {
  int eaten = 0;
  forEachBomb([&](Bomb::Obj* bomb) {
    if (bomb->isStickToMouth()) return;
    for (int i = 0; i < kMouthSlotCount; ++i) {
      MouthCollPart* slot = mMouthSlots.getSlot(i);
      if (slot == nullptr || slot->mStuckCreature != nullptr) continue;
      Vector3f at;
      slot->getPosition(at);
      const Vector3f d = bomb->getPosition() - at;
      // The bomb must be inside the slot's sphere, height included; if not, the next slot is
      // tried.
      if (d.x * d.x + d.y * d.y + d.z * d.z >= slot->mRadius * slot->mRadius) continue;
      bomb->startStickMouth(this, slot);
      bomb->mLight.fade();
      bomb->stopMotion();
      ++eaten;
      // Ends the search for this bomb, so that it takes no second slot.
      return;
    }
  });
  return eaten;
}

// Counts or kills what is stuck in the mouth. Without kill the result covers tuffs and bombs
// alike; with kill, tuffs die but are left out, so the result is the number of other creatures
// killed, from which StateDamage works out its damage.
int Obj::killMouthCreatures(bool kill) {
  int n = 0;
  Stickers stickers(this);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* c = stickers.get(at);
    if (c == nullptr || !c->isStickToMouth()) continue;
    if (!kill) {
      ++n;
    } else if (c->isTuff()) {
      InteractKill killing(this, nullptr);
      c->stimulate(killing);
    } else if (c->isAlive()) {
      c->kill(nullptr);
      ++n;
    }
  }
  return n;
}

// The kind is the id of the state being called for, and the result tells whether the call was
// answered. A war cry is taken up only by one that is walking and already hurt, an appearance only
// by one waiting in the ground; in other states the call changes nothing.
bool Obj::answerCall(int kind) {
  const int state = currentState();
  if (kind == StateID::kWarCry) {
    if (state != StateID::kWalk || !(mInstantDamage > 0.0f)) return false;
    mBlendRequested = true;
    mFsm->transit(this, StateID::kWarCry, nullptr);
    return true;
  }
  if (kind == StateID::kAppear && state == StateID::kHideWait) {
    mFsm->transit(this, StateID::kAppear, nullptr);
    return true;
  }
  return false;
}

void Obj::callOthers(int kind) {
  if (mMgr != nullptr) static_cast<Mgr*>(mMgr)->callOthers(this, kind);
}

// Presses living tuffs and captains under the body and reports whether a captain was among them,
// which StateFlick needs to know.
bool Obj::stamp() {
  const float top = mPressCentre.y + 25.0f;
  const float reach = proper().mStampRange() * mScaleFactor;
  const float damage = general(this).mAttackDamage();
  auto under = [&](Creature* c) {
    const Vector3f at = c->getPosition();
    // The height window runs from 5 below the press centre to 25 above it: for a centre at 100,
    // heights between 95 and 125 count. The sideways test is a circle around the same centre, not
    // around mPosition.
    return top - 30.0f < at.y && at.y < top && horizontalSquared(at, mPressCentre) < reach * reach;
  };
  forEachTuff([&](Tuff* tuff) {
    if (!tuff->isAlive() || !under(tuff)) return;
    InteractPress press(this, damage, nullptr);
    tuff->stimulate(press);
  });
  bool captain = false;
  forEachNavi([&](Navi* navi) {
    if (!navi->isAlive() || !under(navi)) return;
    InteractPress press(this, damage, nullptr);
    navi->stimulate(press);
    captain = true;
  });
  return captain;
}

void Obj::astonish() {
  const float range = proper().mCryRange();
  const float cone = proper().mCryAngle() * kDegree;
  forEachTuff([&](Tuff* tuff) {
    if (!tuff->isAlive()) return;
    const Vector3f at = tuff->getPosition();
    // Only tuffs from 20 below to 10 above its own position are frightened.
    if (!(mPosition.y - 20.0f < at.y && at.y < mPosition.y + 10.0f)) return;
    const Vector3f d = at - mPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z >= range * range) return;
    // The cone angle applies to each side of the facing, so a value of 60 covers 120 degrees in
    // all.
    if (musl_fabsf(angleTo(at)) > cone) return;
    InteractAstonish astonished(this);
    tuff->stimulate(astonished);
  });
}

// Walk.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kWalk);
  k->resetFeet();
  // Without a target the count carries over, so time spent searching adds up across walks broken
  // by turns and it can still grow tired and hide.
  if (k->mTargetCreature != nullptr) k->mNoTargetTicks = 0;
  // Below zero means that no exit is planned and it may go on walking.
  k->mNextState = -1;
  k->setMotionFrameRate(30.0f * k->proper().mWalkAnimSpeed());
}

// Works in two phases. While mNextState is negative it walks and looks for reasons to go home;
// once set, it stands still and lets the motion run out before changing state. Death, shake-off
// and attack are tested in both phases, in that order of weight, so a planned hide can still be
// broken off.
void StateWalk::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  if (k->mNextState < 0) {
    k->walkStep();
    k->checkTurnToTarget(true);
    if (left(k, this)) return;
    if (k->mTargetCreature == nullptr) ++k->mNoTargetTicks;
    const int hideTicks = k->proper().mHideTicks();
    if (k->isOutOfTerritory(1.0f) || k->kingParms()->mNoSearch || k->mNoTargetTicks > hideTicks) {
      k->mTargetPos = k->mHomePosition;
      // Holding the count at the limit keeps it homeward bound yet lets it change its mind. With a
      // limit of 300, a tick without a target makes 301 and it goes on home; a tick with a target
      // leaves 300, which is not above the limit, and it gives chase.
      k->mNoTargetTicks = hideTicks;
      if (k->isTargetPointNear(general(k).mHomeRange())) {
        // Home is reached, so the hide is only planned here; the transition waits for the end of
        // the walk motion.
        k->mNextState = StateID::kHide;
        k->mNoTargetTicks = 0;
      }
    } else if (k->isTargetPointNear(20.0f)) {
      k->chooseNewTarget();
      if (left(k, this)) return;
    }
  }
  k->checkDead(true);
  if (left(k, this)) return;
  k->checkFlick(true);
  if (left(k, this)) return;
  k->checkAttack(true);
  if (left(k, this)) return;
  if (k->mNextState >= 0) {
    k->finishMotion();
    stopTarget(k);
  }
  if (key == kBlendEnd) k->finishBlend();
  if (key == kEnd && k->mNextState >= 0) transit(k, k->mNextState, nullptr);
}

void StateWalk::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

// Attack: the tongue sweep.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kAttack);
  stopTarget(k);
  // The catch is counted afresh for this sweep, as endSweep chooses the next state from these two
  // numbers alone.
  k->mEatenTuffs = 0;
  k->mEatenBombs = 0;
  k->mEating = false;
  k->mMouthClosed = false;
}

namespace {

// Where a sweep goes once it ends: eat what it caught (bombs first), or
// walk on.
void endSweep(Obj* k, State* state) {
  // StateEat::init reads its argument through a bool pointer, so the flag needs an address; a
  // static one stays valid after this call. If both bombs and tuffs were caught, the bombs win.
  static bool bombs = true;
  static bool noBombs = false;
  if (k->mEatenBombs > 0) {
    state->transit(k, StateID::kEat, &bombs);
  } else if (k->mEatenTuffs > 0) {
    state->transit(k, StateID::kSwallow, &noBombs);
  } else {
    state->transit(k, StateID::kWalk, nullptr);
  }
}

}  // namespace

// Catches what the mouth slots touch, ends the sweep early if the tongue meets a wall or the
// floor, and hurts captains in its way.
void StateAttack::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  if (k->mEating) {
    // eatBombs reports only new catches, so a later empty tick returns 0. The maximum keeps the
    // catch from being forgotten: 2 and then 0 stays 2.
    k->mEatenBombs = std::max(k->mEatenBombs, k->eatBombs());
    EnemyFunc::EatTuffletDefaultCondition condition(k);
    k->mEatenTuffs = std::max(k->mEatenTuffs, EnemyFunc::eatTuff(k, &condition));
  }
  Vector3f tip;
  Vector3f direction;
  k->getTongueTip(tip, direction);
  // The sphere is raised by its own radius, so its lowest point lies at the tip.
  Sys::Sphere sphere(tip + Vector3f(0.0f, 5.0f, 0.0f), 5.0f);
  Vector3f velocity = direction;
  MoveInfo info(&sphere, &velocity, k->parms()->mProperty.mWallReflection());
  info.mWallThreshold = kMoveWallThreshold;
  info.mFloorThreshold = kMoveFloorThreshold;
  if (mapMgr != nullptr) mapMgr->traceMove(info, frameTime());
  if (info.mWallTriangle != nullptr || info.mFloorTriangle != nullptr) {
    // The sweep is cut off in mid motion here, so the next state is asked to blend. At the
    // motion's own end there is nothing left to blend from, and endSweep is called without the
    // request.
    k->mBlendRequested = true;
    k->fadeEffect(Effect::kAttackDrool);
    endSweep(k, this);
    return;
  }
  const float damage = general(k).mAttackDamage();
  // Captains are hurt by touching a slot whether or not mEating is set, so the sweep is dangerous
  // before it can catch anything.
  for (int i = 0; i < kMouthSlotCount; ++i) {
    MouthCollPart* slot = k->mMouthSlots.getSlot(i);
    if (slot == nullptr) continue;
    Vector3f at;
    slot->getPosition(at);
    forEachNavi([&](Navi* navi) {
      const Vector3f d = navi->getPosition() - at;
      if (d.x * d.x + d.y * d.y + d.z * d.z >= slot->mRadius * slot->mRadius) return;
      InteractAttack attack(k, damage, nullptr);
      navi->stimulate(attack);
    });
  }
  switch (key) {
    case 2:
      musicCue(k, kAttackCue);
      break;
    case 3:
      // Catching starts with the next tick, as the test stands at the top of exec, and lasts until
      // the sweep is over.
      k->mEating = true;
      k->createEffect(Effect::kAttackDrool);
      break;
    case 5:
      k->fadeEffect(Effect::kAttackDrool);
      break;
    case 6:
      k->mMouthClosed = true;
      break;
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      endSweep(k, this);
      return;
    default:
      break;
  }
  k->checkDead(true);
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* k = king(enemy);
  // Also covers exits before the key that fades it, such as dying in mid sweep.
  k->fadeEffect(Effect::kAttackDrool);
  k->mMouthClosed = true;
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kDead);
  stopAll(k);
  k->deathProcedure();
  k->createEffect(Effect::kDeath);
  k->shake(12, 13);
  k->mFlagsA &= ~EnemyFlagA::kCulling;
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  switch (keyEvent(k)) {
    case 2:
      k->createDownSmoke();
      k->shake(3, 11);
      break;
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      // The creature is removed only when the motion has run out, so the smoke and shaking of the
      // fall come first.
      k->kill(nullptr);
      break;
    default:
      break;
  }
}

void StateDead::cleanup(EnemyBase* enemy) { king(enemy)->fadeEffect(Effect::kDeath); }

// Flick: the stamp behind and the shake-off.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kFlick);
  stopAll(k);
  // A spray during the flick is held back as pending, so it does not freeze the motion halfway.
  k->mFlagsA |= kStonePending;
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const EnemyParmsBase::Parms& g = general(k);
  // The family's own fp19 (the big form's turn limit) sets the reach, times the scale.
  const float reach = k->proper().mBigMaxTurn() * k->mScaleFactor;
  switch (keyEvent(k)) {
    case 2:
      if (k->mWaterBox != nullptr) {
        burst<efx::TKchApWat>(k);
        startSe(kWaterSe, k->mPosition);
      } else {
        burst<efx::TKchFlickSand>(k);
      }
      k->shake(3, 11);
      musicCue(k, kFlickCue);
      break;
    case 3: {
      // The stamp goes first because its result decides about the captains: if one was pressed,
      // none is flung away as well in this tick.
      const bool captain = k->stamp();
      EnemyFunc::flickNearbyTuff(k, reach, g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), k->mFaceDir);
      if (!captain) EnemyFunc::flickNearbyNavi(k, reach, g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      // The shake-off has been paid for; left standing, this value could send the next walk
      // straight back into a flick.
      k->mInstantDamage = 0.0f;
      // After a plain start the hold on petrification ends here; after a blended one it lasts
      // until cleanup.
      if ((k->mFlagsA & kBlendStarted) == 0) k->mFlagsA &= ~(kStonePending | kBlendStarted);
      break;
    }
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      transit(k, StateID::kWalk, nullptr);
      return;
    default:
      break;
  }
  k->checkDead(true);
}

// Covers the blended start and an exit before the stamp, as when it dies.
void StateFlick::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~kStonePending; }

// War cry: it wakes and rouses the others and shakes everything off.
void StateWarCry::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kWarCry);
  stopAll(k);
  ++k->mCries;
}

void StateWarCry::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const EnemyParmsBase::Parms& g = general(k);
  // The family's own fp19 (the big form's turn limit) sets the reach, times the scale.
  const float reach = k->proper().mBigMaxTurn() * k->mScaleFactor;
  switch (keyEvent(k)) {
    case 2:
      k->createEffect(Effect::kCryMouth);
      break;
    case 3:
      k->createEffect(Effect::kCry);
      // By the rules of answerCall, the first call suits those waiting in the ground and the
      // second those that are walking and hurt.
      k->callOthers(StateID::kAppear);
      k->callOthers(StateID::kWarCry);
      k->shake(26, 3);
      break;
    case 4:
      k->astonish();
      EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), k->mFaceDir);
      EnemyFunc::flickNearbyTuff(k, reach, g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      EnemyFunc::flickNearbyNavi(k, reach, g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      // As in the flick, the build-up starts again from zero once everything has been thrown off.
      k->mInstantDamage = 0.0f;
      break;
    case 5:
      k->fadeEffect(Effect::kCry);
      break;
    case 6:
      k->fadeEffect(Effect::kCryMouth);
      break;
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      // If life ran out during the cry it goes directly to death, without another draw for a cry.
      transit(k, k->mLife <= 0.0f ? StateID::kDead : StateID::kWalk, nullptr);
      return;
    default:
      break;
  }
  k->checkDead(true);
}

void StateWarCry::cleanup(EnemyBase* enemy) {
  Obj* k = king(enemy);
  // Fades both effects again for an exit before their own keys were reached.
  k->fadeEffect(Effect::kCry);
  k->fadeEffect(Effect::kCryMouth);
}

// Damage: the bombs go off in its mouth.
void StateDamage::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kDamage);
  k->mExplodeTimer = 0;
}

void StateDamage::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  // Zero means the timer is not running; key 6 sets it to 1. With a limit of 60 it reaches 61 on
  // the sixtieth tick after that, and the motion is told to finish.
  if (k->mExplodeTimer > 0 && ++k->mExplodeTimer > k->proper().mExplodeTicks()) k->finishMotion();
  switch (keyEvent(k)) {
    case 2:
      k->createEffect(Effect::kDamage);
      break;
    case 3:
      k->createEffect(Effect::kNoseSmoke);
      break;
    case 4: {
      const int n = k->killMouthCreatures(true);
      // The damage grows with the bombs killed in the mouth: two bombs at 500 make 1000. Tuffs
      // caught with them die but add nothing.
      k->addDamage(static_cast<float>(n) * k->proper().mBombDamage(), 1.0f);
      // Cleared after the damage is added, so the blast itself does not bring on a shake-off in
      // the next walk.
      k->mInstantDamage = 0.0f;
      break;
    }
    case 5:
      k->createDownSmoke();
      break;
    case 6:
      k->mExplodeTimer = 1;
      break;
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      transit(k, k->mLife <= 0.0f ? StateID::kDead : StateID::kWalk, nullptr);
      return;
    default:
      break;
  }
  k->checkDead(true);
}

void StateDamage::cleanup(EnemyBase* enemy) {
  Obj* k = king(enemy);
  k->fadeEffect(Effect::kNoseSmoke);
  k->fadeEffect(Effect::kDamage);
}

// Turn.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kTurn);
  stopTarget(k);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  // With a target it must come round to the set angle; for a mere point 0.5 radians, about 29
  // degrees, is close enough.
  const float limit = k->mTargetCreature != nullptr ? k->proper().mTurnEndAngle() * kDegree : 0.5f;
  // Reaching the limit only asks the motion to finish. It keeps turning on the following ticks
  // until the end key arrives and the walk takes over.
  if (limit > musl_fabsf(k->turnToTarget(1.0f))) k->finishMotion();
  if (key == kBlendEnd) k->finishBlend();
  if (key == kEnd) {
    transit(k, StateID::kWalk, nullptr);
    return;
  }
  k->checkDead(true);
  if (left(k, this)) return;
  k->checkFlick(true);
}

void StateTurn::cleanup(EnemyBase*) {}

// Eat: bombs lead to the damage, tuffs to the swallow.
void StateEat::init(EnemyBase* enemy, void* arg) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kEat);
  // A missing argument counts as no bombs, and the null test must come before the pointer is read.
  k->mBombsEaten = arg != nullptr && *static_cast<bool*>(arg);
}

void StateEat::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  if (key == kBlendEnd) k->finishBlend();
  if (key == kEnd) {
    transit(k, k->mBombsEaten ? StateID::kDamage : StateID::kSwallow, nullptr);
    return;
  }
  k->checkDead(true);
}

void StateEat::cleanup(EnemyBase*) {}

// Hide: it burrows.
void StateHide::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kHide);
  k->setBattleSoundPaused();
  stopTarget(k);
  // Stays set through the whole burial: this state's cleanup leaves it, and StateHideWait clears
  // it on leaving.
  k->mFlagsA |= kStoneless;
  // The mass is given back only at the end of StateAppear, so a new way out of the ground would
  // have to call restoreMass too.
  k->setZeroMass();
  k->shake(6, 13);
}

void StateHide::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  switch (keyEvent(k)) {
    case 2:
      k->createEffect(Effect::kDive);
      startSe(k->mWaterBox != nullptr ? kWaterSe : kSandSe, k->mPosition);
      break;
    case 4:
      k->fadeEffect(Effect::kDive);
      break;
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      // The boss sound is switched off once it is fully under; StateAppear switches it on again.
      if (TSM::EnemyBoss* b = k->boss()) b->setActive(false);
      transit(k, StateID::kHideWait, nullptr);
      return;
    default:
      break;
  }
}

void StateHide::cleanup(EnemyBase* enemy) {
  Obj* k = king(enemy);
  k->fadeEffect(Effect::kDive);
  k->fadeEffect(Effect::kDrool);
  k->fadeWaterEffect();
}

// Hide-wait: buried until something comes near (at once the first time,
// after ip02 ticks later on).
void StateHideWait::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->mBuriedTicks = 0;
  k->startBlendedMotion(Motion::kHideWait);
  // Hidden while buried, and shown again only when it has fully surfaced.
  k->mFlagsA &= ~EnemyFlagA::kLifeGauge;
  k->setZeroMass();
  k->fadeEffect(Effect::kDrool);
  k->mRipplesMade = false;
  k->mFlagsA |= kStoneless;
}

void StateHideWait::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  k->fadeWaterEffect();
  // The flag lets the ripples be made once per burial. Testing each tick means they still appear
  // if the water box is set only after init.
  if (!k->mRipplesMade && k->mWaterBox != nullptr) {
    k->createEffect(Effect::kRipples);
    k->mRipplesMade = true;
  }
  ++k->mBuriedTicks;
  if (k->mFirstAppear || k->mBuriedTicks > k->proper().mBuriedTicks()) {
    const float r = k->proper().mAppearRange() * k->mScaleFactor;
    if (EnemyFunc::isThereNavi(k, r) || EnemyFunc::isThereTuff(k, r)) {
      transit(k, StateID::kAppear, nullptr);
      k->mFirstAppear = false;
      return;
    }
  }
  if (key == kBlendEnd) k->finishBlend();
  // When the waiting motion ends by itself it surfaces even with nobody near.
  if (key == kEnd) {
    transit(k, StateID::kAppear, nullptr);
    k->mFirstAppear = false;
  }
}

void StateHideWait::cleanup(EnemyBase* enemy) {
  Obj* k = king(enemy);
  k->fadeEffect(Effect::kRipples);
  k->mFlagsA &= ~kStoneless;
}

// Appear: it surfaces, flicking what stands on it.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* k = king(enemy);
  k->startBlendedMotion(Motion::kAppear);
  // Looks around while surfacing, so that mTargetPos is already set if something is in view.
  k->searchTarget();
  k->setBattleSoundLinked();
  // Petrification passes from impossible to merely held back: while it surfaces a spray counts,
  // but takes effect later.
  k->mFlagsA |= kStonePending;
  k->mFlagsA &= ~kStoneless;
  if (k->mWaterBox != nullptr) {
    burst<efx::TKchApWat>(k);
    startSe(kWaterSe, k->mPosition);
  } else {
    burst<efx::TKchApSand>(k);
    startSe(kSandSe, k->mPosition);
  }
  k->createEffect(Effect::kDrool);
  k->createWaterEffect();
  k->shake(15, 12);
  if (TSM::EnemyBoss* b = k->boss()) b->setActive(true);
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const Parms::ProperParms& p = k->proper();
  switch (keyEvent(k)) {
    case 3: {
      // Range and force are the appearance's own, while the damage is the one used for the
      // shake-off.
      const float damage = general(k).mShakeOffDamage();
      EnemyFunc::flickNearbyTuff(k, p.mAppearFlickRange(), p.mAppearFlickForce(), damage, -1000.0f);
      EnemyFunc::flickNearbyNavi(k, p.mAppearFlickRange(), p.mAppearFlickForce(), damage, -1000.0f);
      break;
    }
    case 4:
      k->createDownSmoke();
      k->shake(6, 11);
      break;
    case kBlendEnd:
      k->finishBlend();
      break;
    case kEnd:
      transit(k, StateID::kCaution, nullptr);
      // These lines run after StateCaution::init, which touches only the motion, so they are not
      // overwritten. They undo the zero mass and hidden gauge of the burial and end the hold on
      // petrification.
      k->restoreMass();
      k->mFlagsA &= ~kStonePending;
      k->mFlagsA |= EnemyFlagA::kLifeGauge;
      break;
    default:
      break;
  }
}

void StateAppear::cleanup(EnemyBase*) {}

// Caution.
void StateCaution::init(EnemyBase* enemy, void*) { king(enemy)->startBlendedMotion(Motion::kCaution); }

void StateCaution::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  if (key == kBlendEnd) k->finishBlend();
  if (key == kEnd) transit(k, StateID::kWalk, nullptr);
}

void StateCaution::cleanup(EnemyBase*) {}

// Swallow: the tuffs in its mouth die (a white one poisons it).
void StateSwallow::init(EnemyBase* enemy, void*) { king(enemy)->startBlendedMotion(Motion::kSwallow); }

void StateSwallow::exec(EnemyBase* enemy) {
  Obj* k = king(enemy);
  const int key = keyEvent(k);
  if (key == kBlendEnd) k->finishBlend();
  if (key == kEnd) {
    // The tuffs die only when the motion is complete, and before the state changes. There is no
    // death check here, so if life runs out it is noticed in the walk that follows.
    EnemyFunc::killStickTuff(k, 300.0f);
    transit(k, StateID::kWalk, nullptr);
  }
}

void StateSwallow::cleanup(EnemyBase*) {}

}  // namespace Game::KingVodizo
