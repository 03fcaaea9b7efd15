// The Pom flowers' six states.
#include "Game/EnemyTargeting.h"
#include "Game/Pom.h"
#include "efx/efxEnemyFamily.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Pom {

namespace {

using EnemyTargeting::keyEvent;

// Runs the flower's cycle: waiting passes at once to opening, a bump on the open bloom starts the
// swing, and the swing ends in closing. Closing leads to the shot if anything is stuck to the
// flower, otherwise back to waiting. After the shot the flower starts over, or withers once
// mSwallowCount has reached mCapacity. The object's mMouthOpen, mCanSwallow and mOpenTimer carry
// the progress between the states and pressCallback.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }

// Clears mCanSwallow as well, so pressCallback refuses tuffs from here until StateOpen reaches its
// opening key.
void shut(EnemyBase* enemy) {
  Obj* p = obj(enemy);
  p->mMouthOpen = false;
  p->mCanSwallow = false;
  p->mOpenTimer = 0.0f;
}

bool bumped(EnemyBase* enemy) { return enemy->isEvent(EnemyFlagA::kCollEvent); }

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateDead());
  registerState(new StateOpen());
  registerState(new StateClose());
  registerState(new StateShot());
  registerState(new StateSwing());
}

// Wait.
void StateWait::init(EnemyBase* enemy, void*) { enemy->startMotion(Motion::kIdle, nullptr); }

void StateWait::exec(EnemyBase* enemy) {
  obj(enemy)->cycleColour();
  transit(enemy, StateID::kOpen, nullptr);
}

void StateWait::cleanup(EnemyBase*) {}

// Dead: it withers.
void StateDead::init(EnemyBase* enemy, void*) {
  shut(enemy);
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  enemy->startMotion(Motion::kWither, nullptr);
  efx::TPonDead effect;
  efx::Arg at(enemy->mPosition);
  effect.create(&at);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// Open: the bloom opens and waits for a bump.
void StateOpen::init(EnemyBase* enemy, void*) {
  shut(enemy);
  enemy->startMotion(Motion::kOpen, nullptr);
}

void StateOpen::exec(EnemyBase* enemy) {
  Obj* p = obj(enemy);
  p->cycleColour();
  if (!p->mMouthOpen) {
    // Bumps are ignored until the opening key; from then on tuffs can also be swallowed.
    if (keyEvent(enemy) == 2) {
      p->mMouthOpen = true;
      p->mCanSwallow = true;
    }
  } else if (bumped(enemy)) {
    transit(enemy, StateID::kSwing, nullptr);
  }
}

void StateOpen::cleanup(EnemyBase*) {}

// Close.
void StateClose::init(EnemyBase* enemy, void*) {
  shut(enemy);
  enemy->startMotion(Motion::kClose, nullptr);
}

void StateClose::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) != kEnd) return;
  // A flower that timed out half full still shoots what it holds.
  transit(enemy, enemy->mStuckCount > 0 ? StateID::kShot : StateID::kWait, nullptr);
}

void StateClose::cleanup(EnemyBase*) {}

// Shot: the swallowed tuffs come out as sprouts.
void StateShot::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  shut(enemy);
  enemy->startMotion(Motion::kShoot, nullptr);
}

void StateShot::exec(EnemyBase* enemy) {
  Obj* p = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    p->shoot();
  } else if (key == kEnd) {
    // shoot has already given back the places of matching tuffs. With a capacity of 5, a count of
    // 4 returns to waiting and a count of 5 withers.
    transit(enemy, p->mSwallowCount < p->mCapacity ? StateID::kWait : StateID::kDead, nullptr);
  }
}

void StateShot::cleanup(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kCulling; }

// Swing: the bumped bloom sways, counting down fp01.
void StateSwing::init(EnemyBase* enemy, void*) {
  Obj* p = obj(enemy);
  // mCanSwallow is deliberately not cleared as shut would do: tuffs can still drop in during the
  // sway. Here mMouthOpen only marks that the first sway has played through.
  p->mMouthOpen = false;
  p->mOpenTimer = 0.0f;
  enemy->startMotion(Motion::kSway, nullptr);
}

void StateSwing::exec(EnemyBase* enemy) {
  Obj* p = obj(enemy);
  p->cycleColour();
  p->mOpenTimer += frameTime();
  // Checked before any bump, so a full flower closes at once instead of swaying again.
  if (p->mOpenTimer > p->proper().mOpenTime() || p->mSwallowCount >= p->mCapacity) {
    transit(enemy, StateID::kClose, nullptr);
    return;
  }
  if (!p->mMouthOpen) {
    // From the first motion end on, a new bump enters this state again, which restarts both the
    // sway and the timer.
    if (keyEvent(enemy) == kEnd) p->mMouthOpen = true;
  } else if (bumped(enemy)) {
    transit(enemy, StateID::kSwing, nullptr);
  }
}

void StateSwing::cleanup(EnemyBase*) {}

}  // namespace Game::Pom
