// The electric gate's four states, run by the leading post for both:
// broken, waiting, the warning sign and the discharge.
#include "Game/ElecHiba.h"

#include "Game/HibaVent.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/System.h"

namespace Game::ElecHiba {

namespace {

// The leading post runs this machine for the pair: its timer and life decide for both, while
// motions and the culling flag go to both posts through the setBoth calls. Waiting leads to the
// sign, the sign to the discharge, and the discharge back to waiting, with death as the way out
// when life reaches 0. In versus play, waiting and discharging ask the gate whether to move on and
// look neither at life nor at their set times. Sign and discharge clear the culling flag on entry
// and set it again in cleanup.
constexpr std::uint32_t kSignSe = 20652;
constexpr std::uint32_t kDischargeSe = 20653;
constexpr int kMotion = 0;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
void sound(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* s = enemy->getJAIObject()) s->startSound(id);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateSign());
  registerState(new StateAttack());
}

// Breaks both posts, so neither is left intact alone; a missing partner is skipped.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* partner = obj(enemy)->getPartner();
  for (Obj* post : {obj(enemy), partner}) {
    if (post == nullptr) continue;
    post->mIsIntact = false;
    HibaVent::breakVent(post);
  }
}

void StateWait::init(EnemyBase* enemy, void* arg) {
  // The argument, if given, points to a float the timer starts from: with 2 and a wait time of 5,
  // the sign comes after about 3 seconds. The discharge passes null, which gives the full wait.
  obj(enemy)->mStateTimer = arg != nullptr ? *static_cast<float*>(arg) : 0.0f;
  obj(enemy)->startBothMotion(kMotion);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* gate = obj(enemy);
  gate->mStateTimer += frameTime();
  if (gate->mIsVersus) {
    if (gate->isVersusReady()) transit(enemy, StateID::kSign, nullptr);
    return;
  }
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (gate->mStateTimer > gate->elecParms().mWaitTime()) {
    transit(enemy, StateID::kSign, nullptr);
  }
}

void StateSign::init(EnemyBase* enemy, void*) {
  Obj* gate = obj(enemy);
  gate->mStateTimer = 0.0f;
  gate->setBothFlag(EnemyFlagA::kCulling, false);
  gate->startBothMotion(kMotion);
  gate->startSignEffect();
}

void StateSign::exec(EnemyBase* enemy) {
  Obj* gate = obj(enemy);
  gate->mStateTimer += frameTime();
  sound(enemy, kSignSe);
  if (enemy->mLife <= 0.0f) {
    // Only death fades the sign effect here. The cleanup restores culling and nothing more, so the
    // effect is still running when the discharge begins.
    gate->fadeEffect();
    transit(enemy, StateID::kDead, nullptr);
  } else if (gate->mStateTimer > gate->elecParms().mSignTime()) {
    transit(enemy, StateID::kAttack, nullptr);
  }
}

void StateSign::cleanup(EnemyBase* enemy) { obj(enemy)->setBothFlag(EnemyFlagA::kCulling, true); }

void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* gate = obj(enemy);
  gate->mStateTimer = 0.0f;
  gate->setBothFlag(EnemyFlagA::kCulling, false);
  gate->startBothMotion(kMotion);
  gate->chooseElement();
  gate->startDischargeEffect();
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* gate = obj(enemy);
  gate->mStateTimer += frameTime();
  if (!gate->mIsVersus) {
    if (enemy->mLife <= 0.0f) {
      transit(enemy, StateID::kDead, nullptr);
    } else if (gate->mStateTimer > gate->elecParms().mDischargeTime()) {
      transit(enemy, StateID::kWait, nullptr);
    }
  } else if (gate->isVersusDischargeOver()) {
    transit(enemy, StateID::kWait, nullptr);
  }
  // The arc's last tick is the one that ends it.
  if (Obj* partner = gate->getPartner()) {
    // The arc ends at the partner's position, so without a partner nothing is checked for a hit.
    gate->checkArcHit(partner->getPosition());
    gate->updateEffectLod();
  }
  sound(enemy, kDischargeSe);
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* gate = obj(enemy);
  gate->setBothFlag(EnemyFlagA::kCulling, true);
  // Fading here covers both ways out, to death and to waiting, so the exits in exec need no fade
  // of their own.
  gate->fadeEffect();
  gate->clearHitCounts();
}

}  // namespace Game::ElecHiba
