// The SnakeWhole's eleven states: hiding and watching underground, the
// two ways of surfacing, diving, waiting, crawling after prey and home,
// the strike and its chain, eating, struggling and death.
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/SnakeWhole.h"
#include "Game/Tuff.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::SnakeWhole {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr std::uint32_t kHiddenFlags = 0x40000000u;
constexpr std::uint32_t kNoStone = 0x400000u;

// The cast is unchecked and holds because these states are registered by the SnakeWhole's own
// machine.
Obj* snake(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// Clears only the target velocity; the current velocity is not touched here.
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
void shake(EnemyBase* enemy, int vibration, int rumble) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, enemy->mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &enemy->mPosition, 2);
}
bool shakeOff(EnemyBase* enemy) { return enemy->isShakeOffTime(false); }
// Attack, or struggle while something stands on the head.
int headCheck(Obj* s, int next) {
  // Only an attack is ever replaced; any other decision passes through unchanged.
  return next == StateID::kAttack && s->countHeadStickers() != 0 ? StateID::kStruggle : next;
}

// The decision after a surfacing: no stray test, head check.
int afterSurfacing(Obj* s) {
  // The order is the priority: death, shaking off, strike, pursuit, rest. The callers refresh the
  // strike points first, so that the zone search works from the current pose.
  if (s->mLife <= 0.0f) return StateID::kDead;
  if (shakeOff(s)) return StateID::kDisappear;
  if (s->zoneTarget() != nullptr) return headCheck(s, StateID::kAttack);
  if (s->getNearestTarget() != nullptr) return StateID::kWalk;
  return StateID::kWait;
}

// The decision of eating: zone before stray, head check.
int afterEating(Obj* s, bool head) {
  if (s->mLife <= 0.0f) return StateID::kDead;
  if (shakeOff(s)) return StateID::kDisappear;
  // Struggling passes false for head. With the check it would choose kStruggle again for as long
  // as something stood on the head; without it the snake strikes.
  if (s->zoneTarget() != nullptr) return head ? headCheck(s, StateID::kAttack) : StateID::kAttack;
  if (s->isOutOfTerritory()) return StateID::kHome;
  if (s->getNearestTarget() != nullptr) return StateID::kWalk;
  return StateID::kWait;
}

void surfacingInit(Obj* s, int motion, int effect, int vibration, int rumble) {
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  // Stoning is put off from the first frame until the motion's key 2. The flag, the culling and
  // the mass are all put back by surfacingCleanup, so a change here needs its counterpart there.
  s->mFlagsA |= Flag::kStonePostponed;
  s->setZeroMass();
  stop(s);
  s->setBattleSoundLinked();
  s->startMotion(motion, nullptr);
  s->createAppearEffect(effect);
  shake(s, vibration, rumble);
}

void surfacingCleanup(Obj* s) {
  s->mFlagsA &= ~Flag::kStonePostponed;
  s->mFlagsA |= EnemyFlagA::kCulling;
  s->restoreMass();
  // StateStay::init faded the water effect, so it is created anew if the snake comes up in water.
  if (s->mWaterBox != nullptr) s->createWaterEffect();
}

void crawlInit(Obj* s) {
  // The snake stands still until key 2 of the crawl motion sets mIsMoving; until then the states
  // stop it on each frame.
  s->mIsMoving = false;
  s->mTurnStep = 0.0f;
  stop(s);
  s->startMotion(Motion::kCrawl, nullptr);
}

}  // namespace

void FSM::init(EnemyBase*) {
  // Room for kCount states is made before any is registered, so a new state needs both its number
  // in StateID and a line here.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateAppear1());
  registerState(new StateAppear2());
  registerState(new StateDisappear());
  registerState(new StateWait());
  registerState(new StateWalk());
  registerState(new StateHome());
  registerState(new StateAttack());
  registerState(new StateEat());
  registerState(new StateStruggle());
}

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->deathProcedure();
  // Culling stays off and cleanup is empty, because this state ends in kill, not in another state.
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(s);
  s->setBattleSoundPaused();
  s->startMotion(Motion::kDead, nullptr);
  s->mDeadEffect.create(nullptr);
  shake(s, 0, 13);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // The motion's keys drive the whole death: the item is thrown at key 2, the impacts follow, and
  // the snake is removed only when the motion ends.
  switch (keyEvent(s)) {
    case 2:
      s->useSimpleShadow();
      s->createDeadWingEffect();
      s->throwupItem();
      break;
    case 3:
      s->createStepEffect(0.9f);
      shake(s, 3, 11);
      break;
    case 4:
      s->createStepEffect(0.75f);
      shake(s, 3, 11);
      break;
    case 5:
      shake(s, 8, 13);
      break;
    case kEnd:
      s->kill(nullptr);
      break;
    default:
      break;
  }
}

void StateDead::cleanup(EnemyBase*) {}

// ---- stay ----

void StateStay::init(EnemyBase* enemy, void*) {
  // Hides the snake completely: no collision, no damage, no stoning, no life gauge. All of it is
  // reversed in cleanup, and the timer set to zero here is the one watch compares with the stay
  // time.
  Obj* s = snake(enemy);
  s->mStateTimer = 0.0f;
  s->hideJointShadows();
  s->setCollisionActive(false);
  s->mUnderground = true;
  s->mFlagsA |= EnemyFlagA::kInvincible | kNoStone;
  s->setZeroMass();
  s->mFlagsA &= ~(EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim);
  s->mFlagsA |= kHiddenFlags;
  stop(s);
  s->startMotion(Motion::kAppear1, nullptr);
  // The surfacing motion is started and stopped at once, so the snake is held in that motion while
  // it waits underground.
  s->stopMotion();
  if (s->mWaterBox != nullptr) s->fadeWaterEffect();
}

void StateStay::exec(EnemyBase* enemy) { snake(enemy)->watch(); }

void StateStay::cleanup(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // Mirrors init and must match it flag by flag; a flag set there and forgotten here would stay on
  // above ground. Leftover damage is cleared last, before the surfacing state makes its decisions.
  s->setCollisionActive(true);
  s->mUnderground = false;
  s->mFlagsA &= ~(EnemyFlagA::kInvincible | kNoStone | kHiddenFlags);
  s->restoreMass();
  s->mFlagsA |= EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim;
  s->recoverSurfacingLife();
}

// ---- appear1 ----

void StateAppear1::init(EnemyBase* enemy, void*) { surfacingInit(snake(enemy), Motion::kAppear1, 0, 6, 15); }

void StateAppear1::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  const int key = keyEvent(s);
  // Frames without a key end here, so the shake at the bottom comes once per key and is added to
  // the key's own. Key 3 therefore shakes with 6, 14 and then with 3, 8.
  if (key < 0) return;
  if (key == 2) {
    s->mFlagsA &= ~Flag::kStonePostponed;
    s->showJointShadows();
  } else if (key == 3) {
    // Stoning is possible between keys 2 and 3 and again from key 4; in between it is postponed.
    s->mFlagsA |= Flag::kStonePostponed;
    s->startAppearBgm();
    shake(s, 6, 14);
  } else if (key == 4) {
    s->mFlagsA &= ~Flag::kStonePostponed;
    shake(s, 6, 14);
  } else if (key == kEnd) {
    // The strike points have not been followed during the surfacing, so they are refreshed before
    // afterSurfacing searches the zones.
    s->updateStrikePoints();
    transit(s, afterSurfacing(s), nullptr);
  }
  shake(s, 3, 8);
}

void StateAppear1::cleanup(EnemyBase* enemy) { surfacingCleanup(snake(enemy)); }

// ---- appear2 ----

void StateAppear2::init(EnemyBase* enemy, void*) { surfacingInit(snake(enemy), Motion::kAppear2, 1, 8, 12); }

void StateAppear2::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // The same course as the first surfacing with its keys placed differently: here stoning is
  // postponed a second time from key 5 to key 6, and a second effect appears at key 4.
  switch (keyEvent(s)) {
    case 2:
      s->mFlagsA &= ~Flag::kStonePostponed;
      s->showJointShadows();
      break;
    case 3:
      s->startAppearBgm();
      break;
    case 4:
      s->createAppearEffect(2);
      shake(s, 3, 11);
      break;
    case 5:
      s->mFlagsA |= Flag::kStonePostponed;
      shake(s, 3, 11);
      break;
    case 6:
      s->mFlagsA &= ~Flag::kStonePostponed;
      shake(s, 6, 14);
      break;
    case kEnd:
      s->updateStrikePoints();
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
  // Mass and culling changed here are put back in cleanup.
  s->setZeroMass();
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(s);
  s->setBattleSoundPaused();
  s->startMotion(Motion::kDive, nullptr);
}

void StateDisappear::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  switch (keyEvent(s)) {
    case 2:
      // Navis and tuffs within range are flung away first, then the tuffs stuck to the body. The
      // shake-off rate applies only to the stuck ones; force and damage are the same for all
      // three.
      EnemyFunc::flickNearbyNavi(s, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      EnemyFunc::flickNearbyTuff(s, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      EnemyFunc::flickStickTuff(s, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
      s->mFlagsA |= Flag::kStonePostponed;
      s->startDiveBgm();
      break;
    case 3:
      s->mFlagsA &= ~Flag::kStonePostponed;
      break;
    case 4:
      s->createDiveEffect();
      shake(s, 6, 15);
      break;
    case 5:
      // From this key on the snake counts as underground although the dive motion is still
      // running. Pending damage is dropped so that it does not carry over into hiding.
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
  // Whatever still clings is thrown off without damage, at rate 1 where key 2 used the parameter's
  // rate.
  EnemyFunc::flickStickTuff(s, 1.0f, 10.0f, 0.0f, -1000.0f);
  // Cleared for any way out of the dive; StateStay::init sets it again when the dive ends
  // normally.
  s->mUnderground = false;
  s->mFlagsA &= ~(Flag::kStonePostponed | kNoStone);
  s->mFlagsA |= EnemyFlagA::kCulling;
  s->restoreMass();
}

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->mStateTimer = 0.0f;
  s->mNextState = -1;
  // Once is enough here, since the snake stands still while it waits.
  s->updateStrikePoints();
  s->mTargetCreature = nullptr;
  stop(s);
  s->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // The choice is made afresh on each frame, and only the one standing when the motion ends
  // counts. If prey enters a zone and leaves again before that, the choice falls back to kWait and
  // the wait begins anew.
  int next = StateID::kWait;
  if (s->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (shakeOff(s) || s->mStateTimer > s->proper().mWaitTime()) {
    next = StateID::kDisappear;
  } else if (s->isOutOfTerritory()) {
    next = StateID::kHome;
  } else if (s->zoneTarget() != nullptr) {
    next = StateID::kAttack;
  } else if (s->getNearestTarget() != nullptr) {
    next = StateID::kWalk;
  }
  s->mNextState = next;
  if (next != StateID::kWait) s->finishMotion();
  s->mStateTimer += frameTime();
  if (keyEvent(s) == kEnd) {
    s->mNextState = headCheck(s, s->mNextState);
    transit(s, s->mNextState, nullptr);
  }
}

void StateWait::cleanup(EnemyBase*) {}

// ---- walk ----

void StateWalk::init(EnemyBase* enemy, void*) { crawlInit(snake(enemy)); }

void StateWalk::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  s->updateStrikePoints();
  // Unlike in StateWait, a frame without a reason to leave keeps the earlier choice. Once kAttack
  // is noted it stands until the motion ends, even if the prey steps out of the zone, unless
  // another choice replaces it.
  int next = -1;
  if (s->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (shakeOff(s)) {
    next = StateID::kDisappear;
  } else if (s->isOutOfTerritory()) {
    next = StateID::kHome;
  } else if (s->zoneTarget() != nullptr) {
    next = StateID::kAttack;
  }
  if (next >= 0) {
    s->mNextState = next;
    s->finishMotion();
  }
  if (s->mIsMoving) {
    s->applyTurnStep();
  } else {
    stop(s);
  }
  const int key = keyEvent(s);
  if (key == kEnd) {
    s->mNextState = headCheck(s, s->mNextState);
    transitAtMotionEnd(s, s->mNextState);
  } else if (key == 3) {
    // The step ends here and the snake may be stoned again; from the next frame on, it is stopped
    // until the following key 2.
    s->mFlagsA &= ~Flag::kStonePostponed;
    s->mIsMoving = false;
    s->createStepEffect(0.75f);
    shake(s, 6, 14);
  } else if (key == 2) {
    s->mFlagsA |= Flag::kStonePostponed;
    s->mIsMoving = true;
    // Cleared first because mIsMoving is already true: with no target found, the turn of the
    // previous step would otherwise go on.
    s->mTurnStep = 0.0f;
    if (Creature* target = s->getNearestTarget()) {
      s->walkTowards(target->getPosition());
    } else {
      s->mNextState = StateID::kWait;
      s->finishMotion();
    }
    s->createStepEffect(0.75f);
  }
}

// The motion can be left in the middle of a step, between keys 2 and 3, where the flag is still
// set.
void StateWalk::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~Flag::kStonePostponed; }

// ---- home ----

void StateHome::init(EnemyBase* enemy, void*) { crawlInit(snake(enemy)); }

void StateHome::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  s->updateStrikePoints();
  // There is no search for prey here: a snake on its way home ignores targets until it is back in
  // its home range.
  if (s->mLife <= 0.0f) {
    s->mNextState = StateID::kDead;
    s->finishMotion();
  } else if (shakeOff(s)) {
    s->mNextState = StateID::kDisappear;
    s->finishMotion();
  } else if (s->isInHomeRange()) {
    s->mNextState = StateID::kWait;
    s->finishMotion();
    stop(s);
  }
  if (s->mIsMoving) {
    s->applyTurnStep();
  } else {
    stop(s);
  }
  const int key = keyEvent(s);
  if (key == kEnd) {
    transitAtMotionEnd(s, s->mNextState);
  } else if (key == 3) {
    s->mFlagsA &= ~Flag::kStonePostponed;
    s->mIsMoving = false;
    s->createStepEffect(0.75f);
  } else if (key == 2) {
    s->mFlagsA |= Flag::kStonePostponed;
    s->mIsMoving = true;
    s->mTurnStep = 0.0f;
    // The aim is taken anew with each step, which corrects the heading towards home.
    s->walkTowards(s->mHomePosition);
    s->createStepEffect(0.75f);
  }
}

void StateHome::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~Flag::kStonePostponed; }

// ---- attack ----

void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* s = snake(enemy);
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(s);
  // Each zone has its own strike motion; with no zone chosen yet, the first is played.
  s->startMotion(Motion::kStrike + (s->mZone >= 0 ? s->mZone : 0), nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* s = snake(enemy);
  // Once the motion has been told to finish, the strike points are no longer moved.
  if (!s->isFinishMotion()) s->updateStrikePoints();
  if (s->mLife <= 0.0f) s->finishMotion();
  const int key = keyEvent(s);
  if (key == 2) {
    s->startStrikeBend();
  } else if (key == 3) {
    // Tuffs come before navis, and one bite takes at most one tuff. A navi in the zone is hurt
    // only if no tuff was found.
    if (Tuff* t = s->findTuffInZones(s->mZone)) {
      InteractSwallow swallow(s, 1.0f, s->getFreeMouthSlot());
      t->stimulate(swallow);
    } else {
      if (Navi* n = s->findNaviInZones(s->mZone)) {
        InteractAttack attack(s, s->parms()->mGeneral.mAttackDamage(), nullptr);
        n->stimulate(attack);
      }
      // Without a tuff in the mouth the strike is told to finish, and that also bars the chain at
      // key 4.
      s->finishMotion();
    }
    s->startStrikeReturn();
  } else if (key == 4) {
    // The chain: after a swallow, with a mouth slot still free and prey in reach, the next strike
    // begins without leaving the state. The zone may differ from the last one, so the motion is
    // chosen again.
    if (!s->isFinishMotion() && s->getFreeMouthSlot() != nullptr && s->zoneTarget() != nullptr) {
      s->startMotion(Motion::kStrike + s->mZone, nullptr);
      s->setMotionFrame(s->getMotionInfoValue());
      // The bend is started here as well as at key 2, because the chained strike does not begin at
      // the head of its motion.
      s->startStrikeBend();
    } else {
      s->stopStrikeBend();
    }
  } else if (key == kEnd) {
    int next = StateID::kWait;
    if (s->mLife <= 0.0f) {
      next = StateID::kDead;
    } else if (s->hasMouthCreature()) {
      next = StateID::kEat;
    } else if (shakeOff(s)) {
      next = StateID::kDisappear;
    } else if (s->zoneTarget() != nullptr) {
      next = headCheck(s, StateID::kAttack);
    } else if (s->isOutOfTerritory()) {
      next = StateID::kHome;
    } else if (s->getNearestTarget() != nullptr) {
      next = StateID::kWalk;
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
  // The prey is killed at key 2 and the next state is chosen only at the end, so the life test in
  // afterEating sees any damage taken meanwhile.
  if (key == kEnd) {
    s->updateStrikePoints();
    transit(s, afterEating(s, true), nullptr);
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
  // After 1.5 seconds the motion is asked to finish, but the state changes only at its end key, so
  // the struggle lasts a little longer.
  if (s->mStateTimer > 1.5f) s->finishMotion();
  s->mStateTimer += frameTime();
  if (keyEvent(s) == kEnd) {
    s->updateStrikePoints();
    transit(s, afterEating(s, false), nullptr);
  }
}

void StateStruggle::cleanup(EnemyBase*) {}

}  // namespace Game::SnakeWhole
