// The SnakeCrow's nine states: hiding and watching underground, the two
// ways of surfacing, diving, turning on the spot while it waits, the
// strike and its chain, eating, struggling and death.
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/SnakeCrow.h"
#include "Game/SnakeJointMgr.h"
#include "Game/Tuff.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::SnakeCrow {

namespace {

// Drives the SnakeCrow through its life, each state starting a motion in init and most of them
// acting on that motion's key events in exec. The snake goes from stay through one of the
// surfacing states to wait, attack, struggle or death, and returns to stay by diving. Transitions
// are taken at the end event of a motion, except from stay, where watch makes them. Apart from
// death, flags changed for a state's duration are put back in its cleanup. zoneTarget, used in
// many decisions, also sets mZone, which chooses the strike.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr std::uint32_t kHiddenFlags = 0x40000000u;
constexpr std::uint32_t kNoStone = 0x400000u;
constexpr std::uint32_t kStonePostponed = 0x200000u;

Obj* snake(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
void shake(EnemyBase* enemy, int vibration, int rumble) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, enemy->mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &enemy->mPosition, 2);
}
bool shakeOff(EnemyBase* enemy) { return enemy->isShakeOffTime(false); }
int headCheck(Obj* s, int next) {
  // A strike becomes a struggle while living creatures cling to the head; other states pass
  // unchanged.
  return next == StateID::kAttack && s->countHeadStickers() != 0 ? StateID::kStruggle : next;
}

// After surfacing, eating and struggling: dead, dive, strike or wait.
int choose(Obj* s, bool head) {
  // The order sets the priority: death before diving, diving before striking. Struggle passes head
  // as false, so it can go on to strike with creatures still on the head instead of struggling
  // again.
  if (s->mLife <= 0.0f) return StateID::kDead;
  if (shakeOff(s)) return StateID::kDisappear;
  if (s->zoneTarget() != nullptr) return head ? headCheck(s, StateID::kAttack) : StateID::kAttack;
  return StateID::kWait;
}

void surfacingInit(Obj* s, int motion, int effect, int vibration, int rumble) {
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  // Holds until key 2 of the motion; surfacingCleanup clears it again in case the state ends
  // earlier.
  s->mFlagsA |= kStonePostponed;
  stop(s);
  s->setBattleSoundLinked();
  s->startMotion(motion, nullptr);
  s->createAppearEffect(effect);
  shake(s, vibration, rumble);
}

void surfacingCleanup(Obj* s) {
  s->mFlagsA &= ~kStonePostponed;
  s->mFlagsA |= EnemyFlagA::kCulling;
  s->startWaitEffect();
  if (s->mWaterBox != nullptr) s->createWaterEffect();
}

int afterSurfacing(Obj* s) {
  // The snake has just come up in a new place, so the stored points are out of date, and
  // zoneTarget compares heights with them.
  s->updateStrikePoints();
  if (s->mLife <= 0.0f) return StateID::kDead;
  if (s->zoneTarget() != nullptr) return headCheck(s, StateID::kAttack);
  return StateID::kWait;
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateAppear1());
  registerState(new StateAppear2());
  registerState(new StateDisappear());
  registerState(new StateWait());
  registerState(new StateAttack());
  registerState(new StateEat());
  registerState(new StateStruggle());
}

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->deathProcedure();
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(s);
  s->setBattleSoundPaused();
  s->startMotion(Motion::kDead, nullptr);
  s->startDeadEffect();
  shake(s, 0, 13);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  switch (keyEvent(s)) {
    case 2:
      s->createMouthDownEffect(0.65f);
      break;
    case 3:
      s->useSimpleShadow();
      s->createDeadWingEffect();
      s->mWaitEffect.fade();
      s->throwupItem();
      shake(s, 0, 11);
      break;
    case 4:
      s->createMouthDownEffect(0.5f);
      break;
    case 5:
      shake(s, 8, 13);
      break;
    case kEnd:
      // The snake is killed at the end of the motion and not before, so the earlier events can
      // still use its joints and effects.
      s->kill(nullptr);
      break;
    default:
      break;
  }
}

void StateDead::cleanup(EnemyBase*) {}

// ---- stay ----

void StateStay::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->mStateTimer = 0.0f;
  s->hideJointShadows();
  s->setCollisionActive(false);
  s->mUnderground = true;
  s->mFlagsA |= EnemyFlagA::kInvincible | kNoStone | kHiddenFlags;
  s->mFlagsA &= ~(EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim);
  stop(s);
  s->startMotion(Motion::kAppear1, nullptr);
  // Starts the surfacing motion and halts it at once, so the hidden snake holds that motion's
  // opening pose.
  s->stopMotion();
  if (s->mWaterBox != nullptr) s->fadeWaterEffect();
}

void StateStay::exec(EnemyBase* enemy) { snake(enemy)->watch(); }

void StateStay::cleanup(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  s->setCollisionActive(true);
  s->mUnderground = false;
  // Mirrors init: a flag set there and not cleared here would stay with the snake above ground.
  s->mFlagsA &= ~(EnemyFlagA::kInvincible | kNoStone | kHiddenFlags);
  s->mFlagsA |= EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim;
  s->recoverSurfacingLife();
}

// ---- appear1 ----

void StateAppear1::init(EnemyBase* enemy, void*) { surfacingInit(snake(enemy), Motion::kAppear1, 0, 6, 15); }

void StateAppear1::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  const int key = keyEvent(s);
  if (key == 2) {
    // Stone is no longer postponed from this event on, and the joint shadows appear with it.
    s->mFlagsA &= ~kStonePostponed;
    s->startAppearBgm();
    s->showJointShadows();
  } else if (key == kEnd) {
    transit(s, afterSurfacing(s), nullptr);
  }
}

void StateAppear1::cleanup(EnemyBase* enemy) { surfacingCleanup(snake(enemy)); }

// ---- appear2 ----

void StateAppear2::init(EnemyBase* enemy, void*) { surfacingInit(snake(enemy), Motion::kAppear2, 1, 8, 12); }

void StateAppear2::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  switch (keyEvent(s)) {
    case 2:
      s->mFlagsA &= ~kStonePostponed;
      s->showJointShadows();
      break;
    case 3:
      s->startAppearBgm();
      break;
    case 4:
      // A second burst, kind 2, follows the one made in init.
      s->createAppearEffect(2);
      shake(s, 3, 11);
      break;
    case 5:
      shake(s, 3, 11);
      break;
    case kEnd:
      transit(s, afterSurfacing(s), nullptr);
      break;
    default:
      break;
  }
}

void StateAppear2::cleanup(EnemyBase* enemy) { surfacingCleanup(snake(enemy)); }

// ---- disappear ----

void StateDisappear::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->createDiveEffect();
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(s);
  s->setBattleSoundPaused();
  s->startMotion(Motion::kDive, nullptr);
  shake(s, 6, 14);
}

void StateDisappear::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  switch (keyEvent(s)) {
    case 2:
      // Navis and tuffs nearby, then tuffs stuck to the snake, are thrown off before it goes under
      // at key 3.
      EnemyFunc::flickNearbyNavi(s, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      EnemyFunc::flickNearbyTuff(s, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      EnemyFunc::flickStickTuff(s, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      s->mWaitEffect.fade();
      s->startDiveBgm();
      break;
    case 3:
      // From here createWaterEffect does nothing, and damage gathered in mInstantDamage is
      // dropped.
      s->mUnderground = true;
      s->mFlagsA |= kNoStone;
      s->mInstantDamage = 0.0f;
      s->hideJointShadows();
      break;
    case kEnd:
      transit(s, StateID::kStay, nullptr);
      break;
    default:
      break;
  }
}

void StateDisappear::cleanup(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // Tuffs that still cling are flicked with rate 1 and no damage before the snake hides.
  EnemyFunc::flickStickTuff(s, 1.0f, 10.0f, 0.0f, -1000.0f);
  // StateStay::init sets mUnderground and kNoStone again when it follows.
  s->mUnderground = false;
  s->mFlagsA &= ~kNoStone;
  s->mFlagsA |= EnemyFlagA::kCulling;
}

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->mStateTimer = 0.0f;
  s->mTargetCreature = nullptr;
  stop(s);
  s->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // turnToPrey resets mStateTimer when it finds prey and lets it run otherwise, so the timer
  // measures time without prey.
  s->turnToPrey();
  if (!s->isFinishMotion()) {
    // Any of these asks the motion to end, but the choice is made afresh at the end event, since
    // prey may have left or the snake died meanwhile.
    if (s->mLife <= 0.0f || s->mStateTimer > s->proper().mWaitTime() || shakeOff(s) || s->zoneTarget() != nullptr) {
      s->finishMotion();
    }
  }
  if (keyEvent(s) == kEnd) {
    int next = StateID::kWait;
    if (s->mLife <= 0.0f) {
      next = StateID::kDead;
    } else if (s->mStateTimer > s->proper().mWaitTime() || shakeOff(s)) {
      next = StateID::kDisappear;
    } else if (s->zoneTarget() != nullptr) {
      next = headCheck(s, StateID::kAttack);
    }
    transit(s, next, nullptr);
  }
}

void StateWait::cleanup(EnemyBase* enemy) { snake(enemy)->mRotEffect.fade(); }

// ---- attack ----

void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(s);
  // Zone 2 plays kStrike + 2; without a zone the motion of zone 0 is used, as startStrikeBend also
  // does.
  s->startMotion(Motion::kStrike + (s->mZone >= 0 ? s->mZone : 0), nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // Once the motion is finishing, the aim stays fixed.
  if (!s->isFinishMotion()) s->updateStrikePoints();
  if (s->mLife <= 0.0f) s->finishMotion();
  const int key = keyEvent(s);
  if (key == 2) {
    s->startStrikeBend();
  } else if (key == 3) {
    // A zone number as limit searches that zone alone, so prey that has moved to another zone is
    // missed.
    if (Tuff* t = s->findTuffInZones(s->mZone)) {
      InteractSwallow swallow(s, 1.0f, s->getFreeMouthSlot());
      t->stimulate(swallow);
    } else {
      if (Navi* n = s->findNaviInZones(s->mZone)) {
        InteractAttack attack(s, s->parms()->mGeneral.mAttackDamage(), nullptr);
        n->stimulate(attack);
      }
      // A bite that finds no tuff ends the motion, which also rules out another strike at key 4,
      // even if a navi was hit.
      s->finishMotion();
    }
    s->startStrikeReturn();
  } else if (key == 4) {
    // Chains another bite while a slot is free. zoneTarget searches all zones and updates mZone
    // before startMotion reads it, so the next bite may go another way. With three slots, a third
    // caught tuff ends the chain.
    if (!s->isFinishMotion() && s->getFreeMouthSlot() != nullptr && s->zoneTarget() != nullptr) {
      s->startMotion(Motion::kStrike + s->mZone, nullptr);
      // The new motion starts at the frame from getMotionInfoValue, so the bend is started here
      // instead of waiting for key 2.
      s->setMotionFrame(s->getMotionInfoValue());
      s->startStrikeBend();
    } else {
      s->stopStrikeBend();
    }
  } else if (key == kEnd) {
    int next = StateID::kWait;
    if (s->mLife <= 0.0f) {
      next = StateID::kDead;
    } else if (s->hasMouthCreature()) {
      // Eating comes before diving and striking, so creatures held in the mouth are dealt with
      // first.
      next = StateID::kEat;
    } else if (shakeOff(s)) {
      next = StateID::kDisappear;
    } else if (s->zoneTarget() != nullptr) {
      next = StateID::kAttack;
    }
    transit(s, next, nullptr);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kCulling; }

// ---- eat ----

void StateEat::init(EnemyBase* enemy, void*) {
  stop(enemy);
  enemy->startMotion(Motion::kEat, nullptr);
}

void StateEat::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  const int key = keyEvent(s);
  if (key == kEnd) {
    transit(s, choose(s, true), nullptr);
  } else if (key == 2) {
    EnemyFunc::killStickTuff(s, s->proper().mWhiteDamage());
  }
}

void StateEat::cleanup(EnemyBase*) {}

// ---- struggle ----

void StateStruggle::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->mStateTimer = 0.0f;
  stop(s);
  s->startMotion(Motion::kStruggle, nullptr);
}

void StateStruggle::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // The motion is asked to end once 1.5 seconds have passed; the next state is chosen at its end
  // event.
  if (s->mStateTimer > 1.5f) s->finishMotion();
  s->mStateTimer += frameTime();
  if (keyEvent(s) == kEnd) transit(s, choose(s, false), nullptr);
}

void StateStruggle::cleanup(EnemyBase*) {}

}  // namespace Game::SnakeCrow
