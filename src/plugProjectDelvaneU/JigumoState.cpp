// The trapdoor spider's thirteen states.
#include "Game/Jigumo.h"

#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/EnemyTargeting.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyFamily.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"

namespace Game::Jigumo {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// Stands in for an angle in the flick calls below; real headings here are in radians, so -1000
// lies far outside their range.
constexpr float kNoDirection = -1000.0f;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
int key(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }

void rumble(EnemyBase* enemy, int number) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(number, &enemy->mPosition, 2);
}

void vibrate(EnemyBase* enemy, int type) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(type, enemy->mPosition, 2);
}

void biteSound(EnemyBase* enemy) {
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(enemy->mWaterBox != nullptr ? 22738 : 22737);
}

// The dive splash of the creature held in the mouth, in water only.
void diveSplash(Obj* spider) {
  // Needs both water and a creature in mouth slot 0. The splash takes the creature's x and z but
  // the water's surface height, so it sits on the surface even when the mouth is below it.
  if (spider->mWaterBox == nullptr) return;
  MouthCollPart* mouth = spider->mMouthSlots.getSlot(0);
  if (mouth == nullptr || mouth->mStuckCreature == nullptr) return;
  Vector3f at = mouth->mStuckCreature->getPosition();
  at.y = spider->mWaterBox->getSeaLevel();
  efx::TEnemyDive dive;
  efx::ArgScale arg(at, spider->mScaleFactor);
  dive.create(&arg);
}

// Walking heading back home for the walk that follows.
void headHome(Obj* spider) {
  // The heading is the facing turned by half a circle, while mFaceDir itself stays as it is.
  // Setting the target to home matters as much: Return and Carry both measure their arrival with
  // distanceToTargetSq, so this must run after the lunge has finished with the old target.
  spider->mWalkHeading = wrapAngle(spider->mFaceDir + kPi);
  spider->mTargetPoint = spider->mHomePosition;
  spider->mWeaveRamp = 0.0f;
}

}  // namespace

// The table is sized with kCount before the states are registered. A new state needs its own ID
// below kCount as well as a line here.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateAppear());
  registerState(new StateHide());
  registerState(new StateDead());
  registerState(new StateAttack());
  registerState(new StateMiss());
  registerState(new StateReturn());
  registerState(new StateCarry());
  registerState(new StateFlick());
  registerState(new StateEat());
  registerState(new StateSearch());
  registerState(new StateSAttack());
  registerState(new StateSMiss());
}

// Wait.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  enemy->startMotion(15, nullptr);
  enemy->mPosition = enemy->mHomePosition;
  enemy->mTargetCreature = nullptr;
  // -1 means that no decision has been made yet; exec relies on it to choose just once per visit.
  s->mNextState = -1;
}

// The first call looks for prey and picks the next state, and the later calls merely wait for the
// motion to end. Prey in sight leads to Search, otherwise the spider goes back under through Hide.
void StateWait::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  if (s->mNextState < 0) {
    const EnemyParmsBase::Parms& g = general(enemy);
    if (Creature* prey = s->preySearch(g.mSightAngle(), g.mSightDistance())) {
      enemy->mTargetCreature = prey;
      enemy->finishMotion();
      s->mTargetPoint = prey->getPosition();
      s->mNextState = StateID::kSearch;
    } else {
      enemy->finishMotion();
      // Nothing is carried here. The flag makes Hide play motion 7 and skip its slide, which is
      // not needed because init has already put the spider at home.
      s->mCarry = 1;
      s->mNextState = StateID::kHide;
    }
  }
  if (key(enemy) == kEnd) transitAtMotionEnd(enemy, s->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// Appear.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  enemy->startMotion(0, nullptr);
  // The motion is held right after its start. Exec takes the stopped motion as the sign that the
  // spider is still lying in wait, so this call has to follow startMotion.
  enemy->stopMotion();
  enemy->setZeroMass();
  enemy->setCollisionActive(false);
  enemy->setAlive(false);
  enemy->mInstantDamage = 0.0f;
  enemy->mFlagsA |= EnemyFlagA::kNoStone;
  enemy->mPosition = enemy->mHomePosition;
  s->mCarry = 0;
  s->setExposedCodes(false);
  s->mExposed = 0;
  // A spider that went under nearly dead comes back with a little life: 0.4 becomes 5.4. The
  // damage of the frame and its flag are cleared too, so that old damage is not carried into the
  // new appearance.
  if (enemy->mLife < 1.0f) {
    enemy->mLife += 5.0f;
    enemy->mDamageThisFrame = 0.0f;
    enemy->mFlagsA &= ~EnemyFlagA::kDamaged;
  }
  mFrames = 0;
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  // Counts calls, not seconds. With a hidden time of 100, the first 100 calls return here and the
  // 101st goes on.
  if (++mFrames <= s->proper().mHiddenTime()) return;
  const EnemyParmsBase::Parms& g = general(enemy);
  // While the motion is stopped, a captain or tuff inside the territory is what releases it. The
  // return below leaves the key events to later calls, once the motion runs again.
  if (enemy->isMotionStopped()) {
    const float territory = g.mTerritory();
    if (EnemyFunc::isThereNavi(enemy, territory) || EnemyFunc::isThereTuff(enemy, territory)) {
      enemy->resumeMotion();
      rumble(enemy, 8);
      if (Creature* prey = s->preySearch(360.0f, territory)) {
        const float a = s->angleTo(prey->getPosition());
        // Facing, model rotation and walking heading are set together, so the spider comes up
        // already turned to its prey. If the full-circle search finds none, the old facing stays.
        enemy->mFaceDir = a;
        enemy->mRotation.y = a;
        s->mWalkHeading = a;
      }
    }
    return;
  }
  const int k = key(enemy);
  if (k == 2) {
    if (enemy->mWaterBox != nullptr) {
      enemy->createWaterEffect();
    } else {
      enemy->createDownSmokeEffect(enemy->mPosition, 0.53f * enemy->mScaleFactor);
    }
    // Lifts the flag that init set, so petrifying is blocked from the start of Appear until this
    // key.
    enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  } else if (k == kEnd) {
    transit(enemy, StateID::kWait, nullptr);
    enemy->setAlive(true);
    enemy->mFlagsA |= EnemyFlagA::kLifeGauge;
  }
}

void StateAppear::cleanup(EnemyBase*) {}

// Hide.
void StateHide::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  enemy->startMotion(s->mCarry != 0 ? 7 : 8, nullptr);
  // Kept as the starting point for slideHome in exec, so it has to be taken before the spider is
  // moved.
  s->mSlideStart = enemy->mPosition;
  s->stop();
  enemy->setZeroMass();
  enemy->setCollisionActive(false);
  s->setExposedCodes(false);
  s->mExposed = 0;
  enemy->mFlagsA &= ~EnemyFlagA::kLifeGauge;
  const EnemyParmsBase::Parms& g = general(enemy);
  EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  enemy->setBattleSoundPaused();
}

void StateHide::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  // The share of the way home grows with the motion: frame 10 passes 0.5 and frame 20 passes 1.0.
  // With mCarry set there is no slide, since Eat has already done it or Wait began at home.
  if (s->mCarry == 0) s->slideHome(enemy->getMotionFrameInt() * 0.05f);
  if (key(enemy) != kEnd) return;
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->fadeWaterEffect();
  if (enemy->mWaterBox != nullptr) {
    efx::TJgmBubble bubble;
    efx::Arg arg(enemy->mPosition);
    bubble.create(&arg);
  }
  headHome(s);
  transit(enemy, StateID::kAppear, nullptr);
}

void StateHide::cleanup(EnemyBase*) {}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->startMotion(4, nullptr);
  obj(enemy)->stop();
  enemy->deathProcedure();
}

void StateDead::exec(EnemyBase* enemy) {
  const int k = key(enemy);
  // Key 2 is the moment the body hits the ground, with dust, shake and rumble; the object is
  // killed only when the motion has ended.
  if (k == 2) {
    enemy->createDownEffect(enemy->mPosition, 0.75f);
    vibrate(enemy, 0);
    rumble(enemy, 8);
  } else if (k == kEnd) {
    enemy->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

// Attack.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  enemy->startMotion(1, nullptr);
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  // A miss is assumed from the start. Only a successful eatTuff in exec changes this to Carry.
  s->mNextState = StateID::kMiss;
  s->mCarry = 0;
  mLunging = 0;
  mTracking = 1;
  s->setExposedCodes(true);
  s->mExposed = 1;
  enemy->setBattleSoundLinked();
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  // Until key 2 the aim follows the prey. After that the target point is frozen, so prey that
  // moves can get out of the way of the lunge. With no prey in range, the point stored by Search
  // stays in use.
  if (mTracking != 0) {
    if (Creature* prey = s->preySearch(g.mSearchAngle(), g.mSearchDistance())) {
      s->turnToward(prey->getPosition());
      s->mTargetPoint = prey->getPosition();
    }
  }
  const int k = key(enemy);
  if (k == kEnd) {
    mLunging = 0;
    s->stop();
    // Replaces the lunge target with home, which both ways out depend on: Carry walks there
    // directly, and Miss leads to Return.
    headHome(s);
    transitAtMotionEnd(enemy, s->mNextState);
    return;
  }
  // The lunge starts here. Mass, collision and the alive flag come back together, as the earlier
  // states had taken them away, and the block below already runs in this same call.
  if (k == 2) {
    mLunging = 1;
    enemy->restoreMass();
    enemy->setCollisionActive(true);
    enemy->setAlive(true);
    mTracking = 0;
    s->startMoveEffect();
    biteSound(enemy);
  }
  if (mLunging != 0) {
    EnemyFunc::attackNavi(enemy, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
    s->moveToTarget();
    // The limits are taken from the spider's own height: at y 100 the condition gets 75 and 110,
    // so it reaches further down than up.
    ConditionHeightCheckTuff condition(enemy, enemy->mPosition.y - 25.0f, enemy->mPosition.y + 10.0f);
    if (EnemyFunc::eatTuff(enemy, &condition) > 0) {
      s->mNextState = StateID::kCarry;
      s->mCarry = 1;
      mLunging = 0;
      s->fadeMoveEffect();
      enemy->mTargetVelocity.x = 0.0f;
      enemy->mTargetVelocity.z = 0.0f;
    }
    // 100 is a distance of 10 squared. Arriving ends the lunge but leaves mNextState alone, so
    // without a catch it is still Miss. The vertical target velocity is not touched.
    if (s->distanceToTargetSq() < 100.0f) {
      mLunging = 0;
      s->fadeMoveEffect();
      enemy->mTargetVelocity.x = 0.0f;
      enemy->mTargetVelocity.z = 0.0f;
    }
  }
  s->boostLunge();
}

// Fades the move effect again, which covers leaving the state in the middle of a lunge, and pauses
// the battle sound that init linked.
void StateAttack::cleanup(EnemyBase* enemy) {
  obj(enemy)->fadeMoveEffect();
  enemy->setBattleSoundPaused();
}

// Miss.
void StateMiss::init(EnemyBase* enemy, void*) {
  // Overrides the reversed heading that headHome set at the end of Attack; the target point
  // remains home.
  obj(enemy)->mWalkHeading = enemy->mFaceDir;
  enemy->startMotion(16, nullptr);
}

void StateMiss::exec(EnemyBase* enemy) {
  if (key(enemy) == kEnd) transit(enemy, StateID::kReturn, nullptr);
}

void StateMiss::cleanup(EnemyBase*) {}

// Return.
void StateReturn::init(EnemyBase* enemy, void*) {
  enemy->startMotion(10, nullptr);
  obj(enemy)->startMoveEffect();
}

void StateReturn::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  s->moveToTarget();
  // Death is tested before shaking off, so a spider without life does not start a flick. Each
  // transit is followed by a return, because the rest of the method belongs to the state just
  // left.
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (enemy->isShakeOffTime(false)) {
    // Flick goes on to whatever is stored here, so it must be set before the transit. Naming this
    // state resumes the walk home afterwards.
    s->mNextState = StateID::kReturn;
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  // Squares are compared to avoid a root: at scale 1.5 the reach is 30 and the limit 900. Arriving
  // just asks the motion to finish; the change of state waits for its end event.
  const float reach = 20.0f * enemy->mScaleFactor;
  if (s->distanceToTargetSq() < reach * reach) {
    s->mEarthquake = 0;
    enemy->finishMotion();
  }
  if (key(enemy) == kEnd) {
    s->stop();
    if (s->stuckCount() < 1) {
      transit(enemy, StateID::kHide, nullptr);
    } else {
      s->mNextState = StateID::kHide;
      transit(enemy, StateID::kFlick, nullptr);
    }
  }
}

void StateReturn::cleanup(EnemyBase* enemy) {
  // Sets the flag back to 1, as exec clears it near home, whichever way the state is left.
  obj(enemy)->mEarthquake = 1;
  obj(enemy)->fadeMoveEffect();
}

// Carry.
void StateCarry::init(EnemyBase* enemy, void*) {
  enemy->startMotion(2, nullptr);
  obj(enemy)->startMoveEffect();
}

void StateCarry::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  s->moveToTarget();
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (enemy->isShakeOffTime(false)) {
    s->mNextState = StateID::kCarry;
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  const float x = 10.0f * enemy->mScaleFactor + 20.0f;
  const float d = s->distanceToTargetSq();
  // Two limits around home: at scale 1, x is 30, so the motion is told to finish below 990 and the
  // walk stops below 900. Unlike Return, this state does not wait for the end of the motion.
  if (d < 1.1f * x * x) {
    enemy->finishMotion();
    s->mEarthquake = 0;
  }
  if (d < x * x) {
    s->stop();
    // One stuck creature is accepted here, where Return accepts none, because Attack enters this
    // state after a catch. From two on, Flick comes before Eat.
    if (s->stuckCount() < 2) {
      transit(enemy, StateID::kEat, nullptr);
    } else {
      s->mNextState = StateID::kEat;
      transit(enemy, StateID::kFlick, nullptr);
    }
  }
}

void StateCarry::cleanup(EnemyBase* enemy) {
  obj(enemy)->mEarthquake = 1;
  obj(enemy)->fadeMoveEffect();
}

// Flick.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  s->stop();
  enemy->startMotion(s->mCarry != 0 ? 6 : 9, nullptr);
  vibrate(enemy, 0);
  rumble(enemy, 8);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  const int k = key(enemy);
  if (k == kEnd) {
    transitAtMotionEnd(enemy, s->mNextState);
  } else if (k == 3) {
    enemy->createDownEffect(enemy->mPosition, 0.75f);
  } else if (k == 2) {
    const EnemyParmsBase::Parms& g = general(enemy);
    // Throws off the tuffs nearby first and then those clinging on. The instant damage is zeroed
    // afterwards, so the next state begins its count afresh.
    EnemyFunc::flickNearbyTuff(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
    EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
    enemy->mInstantDamage = 0.0f;
  }
}

void StateFlick::cleanup(EnemyBase*) {}

// Eat.
void StateEat::init(EnemyBase* enemy, void*) {
  obj(enemy)->mSlideStart = enemy->mPosition;
  enemy->startMotion(5, nullptr);
  enemy->setZeroMass();
}

void StateEat::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  // Slides twice as fast as Hide: frame 5 passes 0.5 and frame 10 passes 1.0.
  s->slideHome(enemy->getMotionFrameInt() * 0.1f);
  const int k = key(enemy);
  // Keys 2 to 6 are splashes, 7 starts the swallow and 8 kills the catch and ends it. Life is
  // looked at only when the motion ends.
  if (k >= 2 && k <= 6) {
    diveSplash(s);
  } else if (k == 7) {
    s->mSwallow = 1;
  } else if (k == 8) {
    EnemyFunc::killStickTuff(enemy, 300.0f);
    s->mSwallow = 0;
  } else if (k == kEnd) {
    transit(enemy, enemy->mLife == 0.0f ? StateID::kDead : StateID::kHide, nullptr);
  }
}

void StateEat::cleanup(EnemyBase*) {}

// Search.
void StateSearch::init(EnemyBase* enemy, void*) {
  enemy->startMotion(13, nullptr);
  enemy->setCollisionActive(false);
  enemy->setAlive(false);
  enemy->mTargetCreature = nullptr;
  obj(enemy)->mSwallow = 0;
  // A negative value means the end of the motion leads to an attack; otherwise it is the motion to
  // play next within this state.
  mNextMotion = -1;
}

void StateSearch::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  const int m = enemy->getCurrAnimIndex();
  Creature* prey = s->preySearch(g.mSearchAngle(), g.mSearchDistance());
  enemy->mTargetCreature = prey;
  // The nearer search range is tried before the wider sight range. In the first the spider must
  // line up within 0.01 to attack; in the second 0.1 is enough, and it then merely watches with
  // motion 15. Motion 13 is the one for turning, so a watching spider changes back to it first.
  if (prey != nullptr) {
    if (musl_fabsf(s->angleDifferenceTo(prey->getPosition())) < 0.01f) {
      enemy->finishMotion();
      mNextMotion = -1;
      s->mTargetPoint = prey->getPosition();
    } else if (m == 15) {
      enemy->finishMotion();
      mNextMotion = 13;
    } else {
      s->turnToward(prey->getPosition());
    }
  } else if (Creature* seen = s->preySearch(g.mSightAngle(), g.mSightDistance())) {
    if (musl_fabsf(s->angleDifferenceTo(seen->getPosition())) < 0.1f) {
      if (m == 13) {
        mNextMotion = 15;
        enemy->finishMotion();
      }
    } else if (m != 15) {
      s->turnToward(seen->getPosition());
    } else {
      mNextMotion = 13;
      enemy->finishMotion();
    }
  } else {
    transit(enemy, StateID::kWait, nullptr);
    return;
  }
  if (key(enemy) == kEnd) {
    if (mNextMotion < 0) {
      // With a hit range of 30 and scale 2, r is 60: a target 50 away gives 3600 > 2500 and the
      // short attack, one 70 away gives the full lunge.
      const float r = g.mAttackHitRange() * enemy->mScaleFactor;
      transit(enemy, r * r > s->distanceToTargetSq() ? StateID::kSAttack : StateID::kAttack, nullptr);
    } else {
      enemy->startMotion(mNextMotion, nullptr);
    }
  }
}

void StateSearch::cleanup(EnemyBase*) {}

// SAttack.
void StateSAttack::init(EnemyBase* enemy, void*) {
  enemy->startMotion(11, nullptr);
  mAte = 0;
  mBiting = 0;
  enemy->setBattleSoundLinked();
}

void StateSAttack::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  // Opens the bite, which stays open over several frames until key 3 closes it.
  if (enemy->getMotionFrameInt() == kBiteFrame) {
    mBiting = 1;
    enemy->setCollisionActive(true);
    enemy->setAlive(true);
  }
  if (mBiting != 0) {
    EnemyFunc::EatTuffletDefaultCondition condition(enemy);
    // Latched, since a catch may come on any frame of the bite while key 3 asks about the whole of
    // it.
    if (EnemyFunc::eatTuff(enemy, &condition) > 0) mAte = 1;
    EnemyFunc::attackNavi(enemy, 50.0f * enemy->mScaleFactor, g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
  }
  const int k = key(enemy);
  if (k == 2) {
    biteSound(enemy);
  } else if (k == 3) {
    mBiting = 0;
    enemy->setCollisionActive(false);
    enemy->setAlive(false);
    // With nothing eaten the motion is cut short for SMiss. After a catch it plays on through the
    // swallowing keys, which do the same work as in Eat but are numbered two higher.
    if (mAte == 0) transit(enemy, StateID::kSMiss, nullptr);
  } else if (k >= 4 && k <= 8) {
    diveSplash(s);
  } else if (k == 9) {
    s->mSwallow = 1;
  } else if (k == 10) {
    EnemyFunc::killStickTuff(enemy, 300.0f);
    s->mSwallow = 0;
  } else if (k == kEnd) {
    transit(enemy, StateID::kSearch, nullptr);
  }
}

void StateSAttack::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// SMiss.
void StateSMiss::init(EnemyBase* enemy, void*) { enemy->startMotion(12, nullptr); }

void StateSMiss::exec(EnemyBase* enemy) {
  if (key(enemy) == kEnd) transit(enemy, StateID::kSearch, nullptr);
}

void StateSMiss::cleanup(EnemyBase*) {}

}  // namespace Game::Jigumo
