// The captain's harm states: knocked away and lying, hurt, dead, squashed,
// dropped, carried off and struggling free, and shaking off the creatures
// stuck to him.
#include "Game/NaviStateDamage.h"

#include "Game/BaseGameSection.h"
#include "Game/CreatureStick.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Navi.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "efx/efxEnemyGeneral.h"
#include "efx/efxTuffSets.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "naviStateDamage";
constexpr float kPi = 3.1415927f;
// The main stick's four direction bits in the pad's pressed word.
constexpr std::uint32_t kStickDirections = 0x0F000000;

// Scales a rand() result by 1/32768, so 16384 gives 0.5. The comparisons below can then be read as
// odds, such as random01() < 0.1f for about one in ten.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

bool playActive() { return gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive); }

// Any movie state other than idle counts here, which is a different test from the isPlaying() call
// in NaviPressedState::exec.
bool moviePlays() { return moviePlayer != nullptr && moviePlayer->mState != MoviePlayer::kIdle; }

void motion(Navi* navi, int id, SysShape::MotionListener* listener) { navi->startMotion(id, id, listener, nullptr); }

// The steering target is cleared along with the velocity, so that neither the present motion nor
// the last steering carries him on.
void stopAll(Navi* navi) {
  navi->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

// A harm state hands him back to the state noted in the machine. An ID of -1 means none was noted,
// and then, as with no machine at all, he walks.
int returnState(NaviState* state) {
  auto* fsm = static_cast<NaviFSM*>(state->mMachine);
  return fsm != nullptr && fsm->mReturnStateID != -1 ? fsm->mReturnStateID : NSID_Walk;
}

// Flick and FallMeck both end here. The damage only travels in the argument; KokeDamage takes it
// from his life when its first motion ends.
void lieDown(Navi* navi, Creature* from, float damage) {
  NaviKokeDamageInitArg arg(from, damage, 1.0f, 0);
  navi->transit(NSID_KokeDamage, &arg);
}

bool onGround(Navi* navi) { return navi->mBounceTriangle != nullptr; }

Vector3f mainStick(Navi* navi) {
  // Without a pad the stick reads as centred. Its Y goes into z, so the vector lies in the ground
  // plane and atan2Radian(x, z) turns it into a bearing like mFaceDir.
  if (navi->mController == nullptr) return Vector3f(0.0f, 0.0f, 0.0f);
  return Vector3f(navi->mController->mMainStick.mX, 0.0f, navi->mController->mMainStick.mY);
}

}  // namespace

void Navi::startDamageCue() {
  // The music's damage director bends its pitch once; the versus scene
  // (kind 7) has none. Without a sound scene there is nothing to cue.
  if (TSSystem::SceneMgr::sInstance == nullptr || TSSystem::SceneMgr::sInstance->getCurrentScene() == nullptr) return;
  if (TSSystem::DirectorBase* damage = TSM::getDamageDirector()) {
    damage->directOn();
    ++mDamageCues;
  }
}

// ---- Flick ----

void NaviFlickState::init(Navi* navi, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "flick needs NaviFlickInitArg !\n");
    return;
  }
  auto* flick = static_cast<NaviFlickInitArg*>(arg);
  // The source, the push and the damage are copied because exec, onKeyEvent and onBounce need them
  // on later ticks.
  mFrom = flick->mFrom;
  mVelocity = flick->mVelocity;
  mDamage = flick->mDamage;
  motion(navi, 22, navi);
  // While mLanded is 0 the push keeps its full speed; 1 is the slide after it. The change comes
  // when motion 22 ends, not when he touches the ground.
  mLanded = 0;
  // A flick pushes along the ground only.
  navi->mVelocity.y = 0.0f;
  // Half a turn is added so that he faces back along the push. A push toward +x has the bearing
  // pi/2, so he faces 3pi/2, which is -x.
  navi->mFaceDir = wrapAngle(atan2Radian(mVelocity.x, mVelocity.z) + kPi);
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2063, 0);
  if (navi->mEffects != nullptr) navi->mEffects->createDamage(navi->effectMatrix(navi->mHeadJoint));
  navi->startDamageCue();
}

void NaviFlickState::exec(Navi* navi) {
  if (mLanded == 0) {
    navi->mVelocity.x = mVelocity.x;
    navi->mVelocity.z = mVelocity.z;
    // If motion 22 was replaced without an end event, mLanded would stay 0 and the push would go
    // on, so he is sent to lie down at once.
    if (!navi->isMotion(22)) lieDown(navi, mFrom, mDamage);
    return;
  }
  // The slide keeps nine tenths of its speed each tick, so 100 becomes 90 and then 81, until there
  // is a triangle under him.
  navi->mVelocity.x *= 0.9f;
  navi->mVelocity.z *= 0.9f;
  if (onGround(navi)) lieDown(navi, mFrom, mDamage);
}

void NaviFlickState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd && mLanded == 0) {
    mLanded = 1;
    // The slide needs no listener because ground contact ends it. KokeDamage starts motion 23
    // again with navi as listener, since there the end event matters.
    motion(navi, 23, nullptr);
  }
}

// A bounce ends the flick in either phase and passes no source creature on, unlike the two exits
// in exec.
void NaviFlickState::onBounce(Navi* navi, Sys::Triangle*) { lieDown(navi, nullptr, mDamage); }

// ---- KokeDamage ----

void NaviKokeDamageState::init(Navi* navi, StateArg* arg) {
  auto* lie = static_cast<NaviKokeDamageInitArg*>(arg);
  // A missing argument is allowed and means no source, no damage and no lying time, so he starts
  // to get up on the first tick of phase 1.
  mFrom = lie != nullptr ? lie->mFrom : nullptr;
  mDamage = lie != nullptr ? lie->mDamage : 0.0f;
  mLyingTime = lie != nullptr ? lie->mLyingTime : 0.0f;
  mEffects = lie != nullptr ? lie->mEffects : 0;
  motion(navi, 23, navi);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(1, t2_cam_id(navi->mNaviIndex));
  // Phase 0 is the fall in motion 23, phase 1 the wait for mLyingTime, and phase 2 getting up in
  // motion 14. The key event moves 0 to 1 and the timer in exec moves 1 to 2.
  mSubState = 0;
}

void NaviKokeDamageState::exec(Navi* navi) {
  // This comes before the phases, so a movie or a halt in play ends the state from whichever phase
  // he is in, and always into Walk instead of the noted return state.
  if (moviePlays() || !playActive()) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  stopAll(navi);
  switch (mSubState) {
    case 0:
      // If the motion was replaced, its end event may not come, so he leaves instead of waiting
      // for it. Phase 2 has the same guard for motion 14.
      if (!navi->isMotion(23)) navi->transit(returnState(this), nullptr);
      break;
    case 1:
      mLyingTime -= frameTime();
      if (mLyingTime <= 0.0f) {
        motion(navi, 14, navi);
        mSubState = 2;
      }
      break;
    case 2:
      if (!navi->isMotion(14)) navi->transit(returnState(this), nullptr);
      break;
    default:
      break;
  }
}

void NaviKokeDamageState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType != SysShape::KeyEvent::kAnimationEnd) return;
  if (mSubState == 0) {
    // Life is taken once per fall: with the phase moved on to 1, another end event cannot take it
    // again.
    navi->loseLife(mDamage, mEffects != 0);
    mSubState = 1;
  } else if (mSubState == 2) {
    navi->transit(returnState(this), nullptr);
  }
}

// ---- Damaged ----

void NaviDamagedState::init(Navi* navi, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  navi->startMotion(4, 4, navi, nullptr);
  // The legs keep walking while he flinches.
  navi->resetSecondaryMotion();
}

void NaviDamagedState::exec(Navi* navi) {
  // Covers a flinch whose motion was replaced before its end event reached onKeyEvent.
  if (!navi->isMotion(4)) navi->transit(returnState(this), nullptr);
}

void NaviDamagedState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) navi->transit(returnState(this), nullptr);
}

// Being in cleanup, this serves both exits above, and the 60 ticks count from the end of the
// flinch, not from the hit.
void NaviDamagedState::cleanup(Navi* navi) { navi->mInvincibleTicks = 60; }

// ---- Dead ----

void NaviDeadState::init(Navi* navi, StateArg*) {
  // The section and the manager are told before he is marked as not alive. No method of this state
  // transits, so he stays here until something outside it moves him on.
  if (gameSystem != nullptr && gameSystem->mSection != nullptr) gameSystem->mSection->onNaviDown(navi->mNaviIndex);
  if (naviMgr != nullptr) naviMgr->informDeath(navi->mNaviIndex);
  navi->setAlive(false);
}

void NaviDeadState::exec(Navi* navi) { stopAll(navi); }

void NaviDeadState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) navi->setAlive(false);
}

// ---- Pressed ----

void NaviPressedState::buildMatrix(Navi* navi) {
  const Vector3f at = navi->mPosition + Vector3f(0.0f, 2.0f, 0.0f);
  navi->mBaseTrMatrix.makeSRT(navi->mScale, Vector3f(0.0f, navi->mFaceDir, 0.0f), at);
}

void NaviPressedState::init(Navi* navi, StateArg*) {
  // The scale must be saved before it is flattened, because exec springs back toward it and
  // cleanup restores it.
  mSavedScale = navi->mScale;
  navi->mScale = Vector3f(1.5f, 0.01f, 1.5f);
  mTimer = 2.0f;
  mPhase = 0;
  // From here this state builds the base matrix itself, so the regular update is switched off
  // first.
  navi->setTransformUpdate(false);
  buildMatrix(navi);
  navi->setCollisionActive(false);
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2063, 0);
  navi->startDamageCue();
}

void NaviPressedState::exec(Navi* navi) {
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  mTimer -= frameTime();
  // The matrix is built before the scale changes further down, so each new scale shows on the next
  // tick.
  buildMatrix(navi);
  stopAll(navi);
  if (mPhase == 0) {
    if (mTimer <= 0.0f) {
      // He lies flat for 2 seconds, then the timer is loaded again for the 0.7 second spring.
      mPhase = 1;
      mTimer = 0.7f;
    }
    return;
  }
  // Springing back with a wobble.
  const float t = mTimer;
  // p runs from 0 (flat) to 1 (saved scale), with a sine of four swings a second that fades as p
  // nears 1. At t = 0.35, p is 0.5 and becomes 0.5 + 0.25 * 0.588, about 0.65; a saved scale of 1
  // then gives about 1.18 in x and 0.65 in y.
  float p = 1.0f - t / 0.7f;
  p = p + (1.0f - p) * 0.5f * sinByTable(t * 2.0f * kPi * 4.0f);
  // The first swing goes below zero, and a negative p would flatten y past 0.01 and turn the model
  // inside out.
  if (p < 0.0f) p = 0.0f;
  navi->mScale.x = p * mSavedScale.x + (1.0f - p) * 1.5f;
  navi->mScale.y = p * mSavedScale.y + (1.0f - p) * 0.01f;
  navi->mScale.z = navi->mScale.x;
  if (mTimer <= 0.0f) navi->transit(NSID_Walk, nullptr);
}

void NaviPressedState::cleanup(Navi* navi) {
  // A movie can end the state while he is still flat, so the undoing is done here and not at the
  // end of the spring. It also sets the exact scale, as the last step seldom lands on p = 1.
  navi->setCollisionActive(true);
  navi->setTransformUpdate(true);
  navi->mScale = mSavedScale;
}

// ---- FallMeck ----

void NaviFallMeckState::init(Navi* navi, StateArg* arg) {
  auto* fall = static_cast<NaviFallMeckArg*>(arg);
  mDamage = fall != nullptr ? fall->mDamage : 0.0f;
  motion(navi, 9, nullptr);
  if (navi->isStickTo()) navi->endStick();
  mLanded = 0;
  // A fall that hurts starts four times as fast as a harmless one. The target gets the same value
  // so that steering agrees with the drop.
  const float speed = mDamage > 0.0f ? -400.0f : -100.0f;
  navi->mVelocity.y = speed;
  navi->mTargetVelocity.y = speed;
}

void NaviFallMeckState::exec(Navi* navi) {
  if (mLanded == 0 && !navi->isMotion(9)) navi->transit(NSID_Walk, nullptr);
}

void NaviFallMeckState::onBounce(Navi* navi, Sys::Triangle*) {
  mLanded = 1;
  if (navi->inWater()) {
    efx::ArgScale arg(navi->mPosition, 0.5f);
    efx::TEnemyDownWat().create(&arg);
  } else {
    efx::Arg arg(navi->mPosition);
    efx::TEnemyDownSmoke(0.5f).create(&arg);
  }
  if (mDamage > 0.0f) {
    // No life is taken by this call's own amount of zero; the fall's mDamage goes on with lieDown.
    navi->loseLife(0.0f, true);
    lieDown(navi, nullptr, mDamage);
    return;
  }
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(2, t2_cam_id(navi->mNaviIndex));
  navi->transit(NSID_Walk, nullptr);
}

// ---- Sarai and SaraiExit ----

void NaviSaraiState::init(Navi* navi, StateArg*) {
  motion(navi, 9, nullptr);
  // Each bit of mHistory stands for one tick, with the newest in bit 0, and mCount is the number
  // of presses still inside the window. The two must be cleared together.
  mHistory = 0;
  mCount = 0;
  navi->disbandSquad();
}

void NaviSaraiState::exec(Navi* navi) {
  // A press counts for 28 ticks.
  if ((mHistory & (1u << 27)) != 0 && mCount > 0) --mCount;
  // The shift follows the expiry test, so a press set in bit 0 is seen in bit 27 and dropped 28
  // ticks later.
  mHistory <<= 1;
  if (!navi->isStickTo()) {
    navi->endStick();
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (navi->mController != nullptr && (navi->mController->mButton.mTrigger & kStickDirections) != 0) {
    mHistory |= 1;
    ++mCount;
  }
  switchCaptainFrom(navi, false, false);
  // switchCaptainFrom can move him to another state, and the rest of this tick must not act on a
  // state he has left.
  if (navi->getStateID() != NSID_Sarai) return;
  navi->mMotionSpeed = 30.0f;
  if (mCount >= 6) {
    // Six presses in the window give e = 0.27, a speed of about 76 and odds of about 0.07 * 0.1 a
    // tick. From 22 presses on, the second test alone decides, at about one in ten.
    const float e = static_cast<float>(mCount) / 22.0f;
    navi->mMotionSpeed = 60.0f + 60.0f * e;
    if (e * e > random01() && random01() < 0.1f) navi->transit(NSID_SaraiExit, nullptr);
  }
}

void NaviSaraiState::cleanup(Navi* navi) { navi->mMotionSpeed = 30.0f; }

void NaviSaraiExitState::init(Navi* navi, StateArg*) {
  navi->endStick();
  motion(navi, 9, nullptr);
  // Collision stays off while he drops away from his carrier, until cleanup turns it on again at
  // the landing.
  navi->setCollisionActive(false);
}

void NaviSaraiExitState::exec(Navi* navi) {
  if (onGround(navi)) navi->transit(NSID_Walk, nullptr);
}

void NaviSaraiExitState::onBounce(Navi* navi, Sys::Triangle*) { navi->transit(NSID_Walk, nullptr); }

void NaviSaraiExitState::cleanup(Navi* navi) { navi->setCollisionActive(true); }

// ---- Stuck ----

void NaviStuckState::init(Navi* navi, StateArg*) {
  mShakeTimer = 0.45f;
  mShakeCount = 0;
  if (navi->mController != nullptr) mLastDirection = mainStick(navi);
  navi->disbandSquad();
}

void NaviStuckState::exec(Navi* navi) {
  // This test comes before the stick is used, so he walks again as soon as nothing is stuck to him
  // or his pad is gone.
  if (navi->mController == nullptr || navi->mStuckCount == 0) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  navi->controlStep();
  const Vector3f stick = mainStick(navi);
  const float length = musl_sqrtf(stick.x * stick.x + stick.z * stick.z);
  if (length > 0.3f) {
    Vector3f now = stick;
    Vector3f last = mLastDirection;
    normalise(now);
    normalise(last);
    // Both vectors have length 1, so a dot product below 0.5 means a turn of more than 60 degrees.
    // mLastDirection moves only on such a turn, so a slow sweep adds up until it counts as one.
    if (now.x * last.x + now.z * last.z < 0.5f) {
      ++mShakeCount;
      // The tenth quick turn throws, and the next throw needs ten more.
      if (mShakeCount > 9) {
        throwOff(navi, stick);
        mShakeCount = 0;
      }
      mLastDirection = stick;
      // After a counted turn the next one must come within 0.2 seconds, or the count below starts
      // again from zero.
      mShakeTimer = 0.2f;
    }
  }
  mShakeTimer -= frameTime();
  if (mShakeTimer < 0.0f) {
    mShakeCount = 0;
    mLastDirection = stick;
    mShakeTimer = 0.5f;
  }
}

void NaviStuckState::throwOff(Navi* navi, const Vector3f& stick) {
  const float along = atan2Radian(stick.x, stick.z);
  Stickers stickers(navi);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* creature = stickers.get(at);
    // Each creature has its own odds, so about one in twenty stays on through a throw.
    if (creature == nullptr || !(random01() < 0.95f)) continue;
    const float power = 120.0f + random01() * 100.0f;
    float angle = -1000.0f;
    // Nine times in ten the creature flies within 0.47 radians, or 27 degrees, to either side of
    // the stick's bearing. Otherwise the angle stays at -1000.
    if (random01() < 0.9f) angle = along + (random01() * 2.0f - 1.0f) * 0.47123894f;
    InteractFlick flick(navi, power, 5.0f, angle);
    creature->stimulate(flick);
  }
}

}  // namespace Game
