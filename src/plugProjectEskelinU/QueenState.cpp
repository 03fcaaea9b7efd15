// The Queen's seven states: asleep, waiting, struggling under stuck
// creatures, throwing them off, the rolls across the arena, giving birth,
// and death.
#include <cstring>

#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Queen.h"
#include "Game/RumbleMgr.h"
#include "TSM/EnemyBase.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Queen {

namespace {

// Runs the Queen's behaviour from the key events of its motions. A state's init starts a motion,
// its exec acts on key 0 or key 2, and the change of state comes at the end key. Wait, damage,
// sleep and rolling store their choice in mNextState and ask the motion to finish, so a choice may
// still be replaced before the end. Cleanup undoes what init set up, such as the zero mass, the
// battle sound and looping effects.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* queen(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stopFlat(EnemyBase* enemy) {
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}
void vibrate(Obj* q, int type) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(type, q->mPosition, 2);
}
void rumble(Obj* q, int number) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(number, &q->mPosition, 2);
}
// A null argument means a roll to the right. The text is compared, not the pointer.
bool isLeft(void* arg) { return arg != nullptr && std::strcmp(static_cast<const char*>(arg), kRollLeftArg) == 0; }

// What sleep, wait, damage, flick and born begin with: pinned in place.
void commonBegin(Obj* q) {
  q->mNextState = -1;
  q->mRollBgmOn = 0;
  q->mStateTimer = 0.0f;
  // Each state that begins this way must call restoreMass in its cleanup.
  q->setZeroMass();
  stopFlat(q);
}

// A rule that holds chooses the state the running motion ends into.
void choose(Obj* q, int next) {
  // May be called again on later frames; the latest choice is the one used at the end key.
  q->mNextState = next;
  q->finishMotion();
}

}  // namespace

void FSM::init(EnemyBase*) {
  // Makes room for the states before they are registered, so kCount has to cover every id.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateSleep());
  registerState(new StateWait());
  registerState(new StateDamage());
  registerState(new StateFlick());
  registerState(new StateRolling());
  registerState(new StateBorn());
}

// Dead: shakes the ground, then is gone.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* q = queen(enemy);
  q->mEfxDead.create(nullptr);
  stopFlat(q);
  q->deathProcedure();
  q->startMotion(Motion::kDead, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  const int key = keyEvent(q);
  if (key == 2) {
    vibrate(q, 6);
    rumble(q, 14);
  } else if (key == kEnd) {
    // The simple shadow is restored before kill, while the Queen is still live.
    q->restoreShadowsForDeath();
    q->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

// Sleep: woken by death, a hit or a due birth at the motion's end.
void StateSleep::init(EnemyBase* enemy, void*) {
  Obj* q = queen(enemy);
  commonBegin(q);
  q->mShakeMark = q->mInstantDamage;
  q->startMotion(Motion::kSleep, nullptr);
}

void StateSleep::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  // A due birth also wakes the Queen but is not chosen below: it goes to the wait state, which
  // then picks kBorn.
  if (q->mLife <= 0.0f || q->isHitSinceMark() || q->isBirthDue()) q->finishMotion();
  if (q->isFinishMotion()) {
    // Chosen again on each frame until the end key, so the situation at the last moment counts.
    // Death comes before the flick, and the flick before the struggle.
    if (q->mLife <= 0.0f) {
      q->mNextState = StateID::kDead;
    } else if (q->isShakeOffTime(false)) {
      q->mNextState = StateID::kFlick;
    } else if (q->mStuckCount != 0) {
      q->mNextState = StateID::kDamage;
    } else {
      q->mNextState = StateID::kWait;
    }
  }
  const int key = keyEvent(q);
  if (key == 0) {
    q->mEfxHanacho.create(nullptr);
  } else if (key == 2) {
    q->mEfxHanacho.fade();
    q->mEfxWakeup.create(nullptr);
    q->wakeBossSound();
  } else if (key == kEnd && q->mNextState >= 0) {
    transit(q, q->mNextState, nullptr);
  }
}

void StateSleep::cleanup(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  q->restoreMass();
  // Sleep can end without key 2 having come, so the effect and the music are settled here too.
  // wakeBossSound ignores a second call.
  q->mEfxHanacho.fade();
  q->wakeBossSound();
}

// Wait: sleeps after 30 s without a birth due.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* q = queen(enemy);
  commonBegin(q);
  q->mShakeMark = q->mInstantDamage;
  q->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  // The tests run from weakest to strongest, each overriding the one before. A hit and a due birth
  // on the same frame lead to kBorn; if it is also time to shake off, kFlick wins, and death beats
  // them all.
  if (!q->isBirthDue() && q->mStateTimer > 30.0f) choose(q, StateID::kSleep);
  if (q->isHitSinceMark()) choose(q, StateID::kDamage);
  if (q->isBirthDue()) choose(q, StateID::kBorn);
  if (q->isShakeOffTime(false)) choose(q, StateID::kFlick);
  if (q->mLife <= 0.0f) choose(q, StateID::kDead);
  q->mStateTimer += frameTime();
  if (keyEvent(q) == kEnd && q->mNextState >= 0) transit(q, q->mNextState, nullptr);
}

void StateWait::cleanup(EnemyBase* enemy) { enemy->restoreMass(); }

// Damage: struggles while creatures are stuck.
void StateDamage::init(EnemyBase* enemy, void*) {
  Obj* q = queen(enemy);
  commonBegin(q);
  q->mEfxDamage.create(nullptr);
  q->setBattleSoundLinked();
  q->startMotion(Motion::kDamage, nullptr);
}

void StateDamage::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  // Here too the later test wins. With nothing stuck, kWait replaces a due birth, which the wait
  // state then picks up itself.
  if (q->isBirthDue()) choose(q, StateID::kBorn);
  if (q->mStuckCount == 0) choose(q, StateID::kWait);
  if (q->isShakeOffTime(false)) choose(q, StateID::kFlick);
  if (q->mLife <= 0.0f) choose(q, StateID::kDead);
  if (keyEvent(q) == kEnd && q->mNextState >= 0) transit(q, q->mNextState, nullptr);
}

void StateDamage::cleanup(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  q->restoreMass();
  q->mEfxDamage.fade();
  q->setBattleSoundPaused();
}

// Flick: throws off the stuck ones, then rolls.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* q = queen(enemy);
  commonBegin(q);
  q->mEfxFlick.create(nullptr);
  q->setBattleSoundLinked();
  q->startMotion(Motion::kFlick, nullptr);
  q->setFlickBgm();
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  const int key = keyEvent(q);
  if (key == 2) {
    q->flickStuck(q->mFaceDir);
  } else if (key == kEnd) {
    // Death is looked at only when the motion ends, so a flick under way still plays out.
    // isRollLeft is called on the living path alone because it uses up the aimed roll.
    if (q->mLife <= 0.0f) {
      transit(q, StateID::kDead, nullptr);
    } else {
      transit(q, StateID::kRolling, q->isRollLeft() ? const_cast<char*>(kRollLeftArg) : nullptr);
    }
  }
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->setBattleSoundPaused();
}

// Rolling: sideways to the arena's edge and back, crushing what is ahead.
void StateRolling::init(EnemyBase* enemy, void* arg) {
  Obj* q = queen(enemy);
  // Does not use commonBegin: the mass is kept, and mStateTimer carries on from roll to roll, so
  // the roll time covers the whole series. mRollBgmOn also survives, which keeps the music going
  // between rolls.
  q->mNextState = -1;
  q->mIsRolling = 0;
  stopFlat(q);
  q->setBattleSoundLinked();
  q->startMotion(isLeft(arg) ? Motion::kRollLeft : Motion::kRollRight, nullptr);
}

void StateRolling::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  const EnemyParmsBase::Parms& g = q->parms()->mGeneral;
  if (q->mIsRolling != 0) {
    // The direction of travel is a quarter turn from the facing, to the side the motion names.
    const float a = q->getCurrAnimIndex() != Motion::kRollLeft ? q->mFaceDir + kHalfPi : q->mFaceDir - kHalfPi;
    const float s = sinByTable(a);
    const float c = cosByTable(a);
    const float d = (q->mPosition.x - q->mHomePosition.x) * s + (q->mPosition.z - q->mHomePosition.z) * c;
    if (d > g.mTerritory()) {
      q->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    } else {
      // Aims 10 past the territory's edge on the line through home, which also corrects sideways
      // drift. As d is at most the territory here, the target lies at least 10 ahead and the
      // vector to normalise is never zero.
      const float reach = g.mTerritory() + 10.0f;
      Vector3f v(q->mHomePosition.x + reach * s - q->mPosition.x, 0.0f, q->mHomePosition.z + reach * c - q->mPosition.z);
      normalise(v);
      q->mTargetVelocity = Vector3f(g.mSpeed() * v.x, 0.0f, g.mSpeed() * v.z);
    }
    q->flickStuck(-1000.0f);
    q->pressFront();
    q->mStateTimer += frameTime();
    vibrate(q, 15);
  } else {
    q->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
  // Death stops the movement at once, though the state changes only at the end key.
  if (q->mLife <= 0.0f) {
    q->mNextState = StateID::kDead;
    q->mIsRolling = 0;
    q->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    q->finishMotion();
    q->clearRollBgm();
  }
  const int key = keyEvent(q);
  if (key == 0) {
    // Movement starts at key 0, not in init. The test keeps a repeated key from restarting effects
    // and music.
    if (q->mIsRolling == 0) {
      q->mIsRolling = 1;
      q->startRollEffects();
      q->setRollBgm();
    }
  } else if (key == kEnd) {
    const bool right = q->getCurrAnimIndex() == Motion::kRollRight;
    if (q->mNextState >= 0) {
      // The argument is turned round, so after a crash a right roll is followed by a left one. The
      // wait and dead states ignore it.
      transit(q, q->mNextState, right ? const_cast<char*>(kRollLeftArg) : nullptr);
    } else {
      // A roll that ends without a choice rolls on the same way.
      transit(q, StateID::kRolling, right ? nullptr : const_cast<char*>(kRollLeftArg));
    }
  } else if (key == 2) {
    const float d = q->rollDistance();
    if (q->mLife <= 0.0f) q->clearRollBgm();
    // The crash comes 50 short of the edge: with a territory of 300, at the first key 2 where d is
    // above 250.
    if (d > g.mTerritory() - 50.0f) {
      // mIsRolling is cleared just below, so a second key 2 before the motion ends drops no more
      // rocks.
      if (q->mIsRolling != 0) {
        q->fallRocks();
        vibrate(q, 27);
        rumble(q, 15);
      }
      q->mIsRolling = 0;
      q->mNextState = StateID::kRolling;
      q->finishMotion();
      q->finishRollEffects(true);
      if (q->mSoundObj != nullptr) q->mSoundObj->startSound(kCrashSound);
    } else if (q->mStateTimer > q->proper().mRollTime() && -(g.mHomeRange() + 50.0f) < d && d < 50.0f) {
      // Reached once the roll time is used up and the Queen is near home: with a home range of
      // 100, d must lie between -150 and 50. As this is tested at key 2 alone, the series can run
      // past the roll time.
      if (q->mIsRolling != 0) q->clearRollBgm();
      q->mIsRolling = 0;
      q->mNextState = StateID::kWait;
      q->finishMotion();
      q->finishRollEffects(false);
    }
  }
}

void StateRolling::cleanup(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  q->setBattleSoundPaused();
  q->fadeRollEffects();
  // Zeroing both together keeps damage taken during the roll from counting as a new hit
  // afterwards. This also happens between two rolls.
  q->mInstantDamage = 0.0f;
  q->mShakeMark = 0.0f;
  q->mIsRolling = 0;
}

// Born: one Baby at each key 2.
void StateBorn::init(EnemyBase* enemy, void*) {
  Obj* q = queen(enemy);
  commonBegin(q);
  q->startMotion(Motion::kBorn, nullptr);
  q->setBattleSoundLinked();
}

void StateBorn::exec(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  const int key = keyEvent(q);
  if (key == 2) {
    q->birthBaby();
    q->mEfxLay.create(nullptr);
  } else if (key == kEnd) {
    // Death waits for the end of the motion, so a birth at key 2 still takes place.
    transit(q, q->mLife <= 0.0f ? StateID::kDead : StateID::kWait, nullptr);
  }
}

void StateBorn::cleanup(EnemyBase* enemy) {
  Obj* q = queen(enemy);
  q->restoreMass();
  q->setBattleSoundPaused();
  // The interval to the next birth is counted from the end of this one.
  q->mBirthTimer = 0.0f;
}

}  // namespace Game::Queen
