// The Imomushi's fourteen states: hidden, coming out, crawling to a plant,
// climbing it, eating on top, waiting there, falling off, going home and
// burrowing, and the picture book's own three.
#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Imomushi.h"
#include "Game/ItemPlant.h"
#include "Game/MapMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Imomushi {

namespace {

using EnemyTargeting::keyEvent;
using EnemyTargeting::zeroTargetVelocity;

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kEatKey = 2;
// Seconds hidden before it may come out.
constexpr float kStayTime = 6.0f;
// Squared distance to the plant at which it starts to climb.
constexpr float kClimbReach2 = 900.0f;
// Height over the floor below which a fall ends.
constexpr float kLandHeight = 25.0f;
// Hidden: invincible, its sound culled, never petrified.
constexpr std::uint32_t kHiddenFlags = EnemyFlagA::kInvincible | EnemyFlagA::kSoundCulling | EnemyFlagA::kNoStone;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

void walkTo(Obj* imo, const Vector3f& at) {
  const EnemyParmsBase::Parms& g = general(imo);
  imo->walkToTarget(at, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
}

void finishTo(Obj* imo, int next) {
  // The change is not made at once: the next state is stored, the motion is asked to finish, and
  // exec makes the transit when the motion reports kEnd. Calling it again before then simply
  // replaces the choice.
  imo->mNextState = next;
  imo->finishMotion();
}

// The plant's top part, where it eats and waits.
CollPart* topOf(Creature* plant) {
  // Null when there is no plant or no collision tree; callers then stay unstuck.
  if (plant == nullptr || plant->mCollTree == nullptr) return nullptr;
  return plant->mCollTree->getCollPart(makeFourCharId("tops"));
}

// On the plant: its own death first, then the plant's; true when it left.
bool leftPlant(State* state, Obj* imo) {
  // Callers return at once on true, as the transit has been made and the rest of their exec
  // belongs to the old state.
  if (imo->mLife <= 0.0f) {
    state->transit(imo, StateID::kFallDive, nullptr);
    return true;
  }
  if (imo->isStuckToDead()) {
    state->transit(imo, StateID::kFallMove, nullptr);
    return true;
  }
  return false;
}

// A fall ends when it rises again or is near the floor.
void fallStep(Obj* imo) {
  // Without a map the floor counts as 0. With a floor of 10 the fall ends below a height of 35, or
  // as soon as the creature moves upwards.
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(imo->mPosition) : 0.0f;
  if (imo->mVelocity.y > 0.0f || imo->mPosition.y - floor < kLandHeight) imo->finishMotion();
}

void fallEnter(Obj* imo, int motion) {
  imo->mNextState = -1;
  imo->mTargetCreature = nullptr;
  zeroTargetVelocity(imo);
  imo->startMotion(motion, nullptr);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateFallDive());
  registerState(new StateFallMove());
  registerState(new StateStay());
  registerState(new StateAppear());
  registerState(new StateDive());
  registerState(new StateMove());
  registerState(new StateGoHome());
  registerState(new StateClimb());
  registerState(new StateAttack());
  registerState(new StateWait());
  registerState(new StateZukanStay());
  registerState(new StateZukanAppear());
  registerState(new StateZukanMove());
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kDead, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// Stay: hidden in the ground at home.
void StateStay::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  // What init switches off for hiding, cleanup switches back on: collision, mass, the drawing and
  // kHiddenFlags. The life gauge is the exception and waits for StateAppear.
  enemy->setCollisionActive(false);
  imo->mUnderground = true;
  enemy->mFlagsA &= ~EnemyFlagA::kLifeGauge;
  enemy->mFlagsA |= kHiddenFlags;
  enemy->setZeroMass();
  enemy->mFlagsA &= ~EnemyFlagA::kFullAnim;
  enemy->mFlagsA |= EnemyFlagA::kNotDrawn;
  zeroTargetVelocity(enemy);
  imo->mTimer = 0.0f;
  // Started and stopped at once, so the model rests on the opening pose of the motion that
  // StateAppear will play.
  enemy->startMotion(Motion::kAppear, nullptr);
  enemy->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  imo->mTimer += frameTime();
  // The timer is not reset on failure, so after the first 6 seconds the search is repeated each
  // frame until no tuff is near and a plant with fruit turns up.
  if (imo->mTimer <= kStayTime || EnemyFunc::isThereTuff(enemy, general(enemy).mPrivateDistance())) return;
  ItemPlant::Item* plant = imo->findFruitPlant();
  if (plant == nullptr) return;
  enemy->mTargetCreature = plant;
  transit(enemy, StateID::kAppear, nullptr);
}

void StateStay::cleanup(EnemyBase* enemy) {
  enemy->setCollisionActive(true);
  obj(enemy)->mUnderground = false;
  enemy->mFlagsA &= ~kHiddenFlags;
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kNotDrawn;
  enemy->mFlagsA |= EnemyFlagA::kFullAnim;
}

// Appear: coming out of the ground with full life.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  // Damage left over is cleared along with kDamaged before life is refilled, so each outing starts
  // whole.
  enemy->mDamageThisFrame = 0.0f;
  enemy->mFlagsA &= ~EnemyFlagA::kDamaged;
  enemy->mLife = general(enemy).mLife();
  enemy->setZeroMass();
  enemy->mFlagsA |= EnemyFlagA::kLifeGauge | EnemyFlagA::kStoneDeferred;
  zeroTargetVelocity(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kAppear, nullptr);
  imo->createAppearEffect();
}

void StateAppear::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) != kEnd) return;
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  // The plant chosen in StateStay may have lost its fruit during the motion, so the target is
  // picked again; with none left it burrows back.
  enemy->mTargetCreature = obj(enemy)->findFruitPlant();
  transit(enemy, enemy->mTargetCreature != nullptr ? StateID::kMove : StateID::kDive, nullptr);
}

void StateAppear::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
}

// Move: crawling to the target plant.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  imo->mNextState = -1;
  enemy->startMotion(Motion::kMove, nullptr);
  imo->createSmoke();
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  // This must stay ahead of the test below: the branch that walks uses the target without checking
  // it and relies on isFinishMotion() being true after finishTo.
  if (enemy->mTargetCreature == nullptr) finishTo(imo, StateID::kGoHome);
  if (enemy->isFinishMotion()) {
    zeroTargetVelocity(enemy);
  } else {
    // A copy taken before the target may be replaced, even by null, so the walk in this frame is
    // unaffected; a null is dealt with in the next frame.
    const Vector3f at = enemy->mTargetCreature->getPosition();
    if (imo->hasFruitTarget()) {
      // kClimbReach2 is squared, so the climb is asked for within 30 units on the ground plane.
      if (sqrDistanceXZ(at, enemy->mPosition) < kClimbReach2) finishTo(imo, StateID::kClimb);
    } else {
      enemy->mTargetCreature = imo->findFruitPlant();
    }
    walkTo(imo, at);
  }
  if (keyEvent(enemy) != kEnd) return;
  // The fruit can go while the motion runs out. Then kMove is entered again with a new target, and
  // if there is none its exec turns for home.
  if (imo->mNextState == StateID::kClimb && !imo->hasFruitTarget()) {
    enemy->mTargetCreature = imo->findFruitPlant();
    imo->mNextState = StateID::kMove;
  }
  transitAtMotionEnd(enemy, imo->mNextState);
}

void StateMove::cleanup(EnemyBase* enemy) { obj(enemy)->fadeSmoke(); }

// Climb: up the stalk, one tube after another.
void StateClimb::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  imo->mNextState = -1;
  // The crawl may end some way from the stalk. Smoothing starts from the present x and z, and
  // doAnimationStick draws the model over to the stalk in small steps.
  imo->mSmoothing = true;
  imo->mSmoothStarted = false;
  imo->mSmoothXZ[0] = enemy->mPosition.x;
  imo->mSmoothXZ[1] = enemy->mPosition.z;
  Creature* plant = enemy->mTargetCreature;
  // The stalk begins at the child of the root part, not at the root itself.
  CollPart* root = plant != nullptr && plant->mCollTree != nullptr ? plant->mCollTree->mPart : nullptr;
  imo->startClimbSegment(root != nullptr ? root->getChild() : nullptr);
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kClimb, nullptr);
  const float a = enemy->mFaceDir;
  // Front and up point almost opposite ways, and the 0.01 is what gives their cross product a
  // length. Facing 0, front is (0, 0.01, 1) and up is (0, 0, -1), so the side is (0.01, 0, 0);
  // without it the side would be zero until doAnimationStick had turned the front.
  imo->mBodyFront = Vector3f(sinByTable(a), 0.01f, cosByTable(a));
  imo->mBodyUp = Vector3f(-sinByTable(a), 0.0f, -cosByTable(a));
}

void StateClimb::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  if (leftPlant(this, imo)) return;
  CollPart* part = enemy->mStickPart;
  if (!enemy->isFinishMotion() && part != nullptr) {
    imo->setClimbVelocity();
    const float t = enemy->mStickOffset.y;
    // The offset is a ratio along the tube, and mClimbInvLength is one unit in that ratio. On a 40
    // unit tube the next segment is taken above 0.975, and the one before below -0.025.
    if (t > 1.0f - imo->mClimbInvLength) {
      CollPart* child = part->getChild();
      // A further tube of the chain is climbed next; any other child, or none, means the top is
      // reached.
      if (child != nullptr && child->mKind == CollPart::kTubeChain) {
        imo->startClimbSegment(child);
      } else {
        finishTo(imo, StateID::kAttack);
      }
    } else if (t < -imo->mClimbInvLength) {
      CollPart* parent = part->getParent();
      if (parent != nullptr && parent->mKind == CollPart::kTubeChain) imo->startClimbSegment(parent);
    }
  }
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, imo->mNextState);
}

void StateClimb::cleanup(EnemyBase* enemy) { enemy->endStick(); }

// Attack: eating on top of the plant.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  imo->mNextState = -1;
  // Starts from zero, so the first bite needs the full mEatTime on this plant.
  imo->mTimer = 0.0f;
  enemy->endStick();
  CollPart* top = topOf(enemy->mTargetCreature);
  if (top != nullptr) enemy->startStick(enemy->mTargetCreature, top);
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kAttack, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  if (leftPlant(this, imo)) return;
  if (!enemy->isFinishMotion()) {
    imo->crawlOnTop();
    if (!imo->hasFruitTarget()) {
      // The present target has no fruit, so any plant found here is another one. fallEnter clears
      // the target again, and the fall ends with a new pick.
      ItemPlant::Item* plant = imo->findFruitPlant();
      if (plant != nullptr) {
        enemy->mTargetCreature = plant;
        imo->mNextState = StateID::kFallMove;
      } else {
        imo->mNextState = StateID::kWait;
      }
      enemy->finishMotion();
    }
  }
  imo->mTimer += frameTime();
  const int key = keyEvent(enemy);
  // eatFruit runs on the motion's key alone, so a bite that has fallen due waits for the next one.
  if (key == kEatKey) {
    imo->eatFruit();
  } else if (key == kEnd) {
    transitAtMotionEnd(enemy, imo->mNextState);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) { enemy->endStick(); }

// Wait: on top of a plant with no fruit in reach.
void StateWait::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->endStick();
  CollPart* top = topOf(enemy->mTargetCreature);
  if (top != nullptr) enemy->startStick(enemy->mTargetCreature, top);
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kClimb, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  if (leftPlant(this, imo)) return;
  if (!enemy->isFinishMotion()) {
    imo->crawlOnTop();
    ItemPlant::Item* plant = imo->findFruitPlant();
    if (plant != nullptr) {
      // Fruit may have grown back on the plant it sits on, and then it eats without coming down.
      // The pick is random, so another plant can be chosen even so.
      const bool same = static_cast<Creature*>(plant) == enemy->mStickTarget;
      enemy->mTargetCreature = plant;
      finishTo(imo, same ? StateID::kAttack : StateID::kFallMove);
    }
  }
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, imo->mNextState);
}

void StateWait::cleanup(EnemyBase* enemy) { enemy->endStick(); }

// FallDive: shaken off or dying on the plant; home (or dead) after.
void StateFallDive::init(EnemyBase* enemy, void*) { fallEnter(obj(enemy), Motion::kFallDive); }

void StateFallDive::exec(EnemyBase* enemy) {
  fallStep(obj(enemy));
  if (keyEvent(enemy) != kEnd) return;
  // Life is read at the end of the fall, so damage taken on the way down counts too.
  transit(enemy, enemy->mLife <= 0.0f ? StateID::kDead : StateID::kGoHome, nullptr);
}

void StateFallDive::cleanup(EnemyBase*) {}

// FallMove: off a plant that died or has no fruit left; on to another.
void StateFallMove::init(EnemyBase* enemy, void*) { fallEnter(obj(enemy), Motion::kFallMove); }

void StateFallMove::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  fallStep(imo);
  if (keyEvent(enemy) != kEnd) return;
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  enemy->mTargetCreature = imo->findFruitPlant();
  transit(enemy, enemy->mTargetCreature != nullptr ? StateID::kMove : StateID::kGoHome, nullptr);
}

void StateFallMove::cleanup(EnemyBase*) {}

// GoHome: crawling back to burrow.
void StateGoHome::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  imo->mNextState = -1;
  enemy->startMotion(Motion::kMove, nullptr);
  imo->createSmoke();
}

void StateGoHome::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (enemy->isFinishMotion()) {
    zeroTargetVelocity(enemy);
  } else {
    const float reach = general(enemy).mHomeRange();
    // Once asked to dive it walks this one frame more and then stands still while the motion
    // finishes.
    if (sqrDistanceXZ(enemy->mHomePosition, enemy->mPosition) < reach * reach) finishTo(imo, StateID::kDive);
    walkTo(imo, enemy->mHomePosition);
  }
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, imo->mNextState);
}

void StateGoHome::cleanup(EnemyBase* enemy) { obj(enemy)->fadeSmoke(); }

// Dive: burrowing.
void StateDive::init(EnemyBase* enemy, void*) {
  enemy->setZeroMass();
  // cleanup lowers kNoStone and StateStay::init raises it again with kHiddenFlags, so the flag
  // must be set in both states.
  enemy->mFlagsA |= EnemyFlagA::kNoStone;
  enemy->mTargetCreature = nullptr;
  zeroTargetVelocity(enemy);
  enemy->setBattleSoundPaused();
  enemy->startMotion(Motion::kDive, nullptr);
  obj(enemy)->createDiveEffect();
}

void StateDive::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kStay, nullptr);
}

void StateDive::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
}

// ZukanStay: the picture book's caterpillars come out one after another.
void StateZukanStay::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  const float r = static_cast<float>(qstl::rng::rand());
  int index = 0;
  EnemyMgrBase* mgr = enemy->mMgr;
  if (mgr != nullptr) {
    for (int i = 0; i < mgr->getMaxObjects(); ++i) {
      if (mgr->getEnemy(i) == enemy) {
        index = i;
        break;
      }
    }
  }
  // The wait until 5 is index / 2 plus up to half a second, so neighbours keep their order. Index
  // 3 with a draw of 16384 starts at 5 - 1.75 = 3.25 and comes out after 1.75 seconds.
  imo->mTimer = 5.0f - (static_cast<float>(index) / 2.0f + r / 65536.0f);
  enemy->mFlagsA |= EnemyFlagA::kNoStone;
  enemy->setZeroMass();
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kAppear, nullptr);
  enemy->stopMotion();
}

void StateZukanStay::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  imo->mTimer += frameTime();
  if (imo->mTimer > 5.0f) transit(enemy, StateID::kZukanAppear, nullptr);
}

void StateZukanStay::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  enemy->restoreMass();
}

// ZukanAppear.
void StateZukanAppear::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA |= EnemyFlagA::kStoneDeferred;
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kAppear, nullptr);
  obj(enemy)->createAppearEffect();
}

void StateZukanAppear::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kZukanMove, nullptr);
}

void StateZukanAppear::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

// ZukanMove: wandering round home.
void StateZukanMove::init(EnemyBase* enemy, void*) {
  Obj* imo = obj(enemy);
  imo->chooseBookTarget();
  zeroTargetVelocity(enemy);
  enemy->startMotion(Motion::kMove, nullptr);
  imo->createSmoke();
}

void StateZukanMove::exec(EnemyBase* enemy) {
  Obj* imo = obj(enemy);
  walkTo(imo, imo->mBookTarget);
  if (imo->reachedBookTarget()) imo->chooseBookTarget();
  // The state is entered again at the end of the motion, so init picks a fresh goal even if the
  // old one was not reached.
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kZukanMove, nullptr);
}

void StateZukanMove::cleanup(EnemyBase* enemy) { obj(enemy)->fadeSmoke(); }

}  // namespace Game::Imomushi
