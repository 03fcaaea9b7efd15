// The interactions' acts on enemies and the further-captain punch rule.
#include "Game/EnemyBase.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "qstl/game/navi_rules.h"

namespace Game {

// Passes interactions on to an enemy's callbacks and limits repeated navi punches with marks kept
// on the enemy. Attack and swallow share attackEnemy, which refuses invincible enemies and already
// marked punches, scales damage for petrified ones and then calls damageCallback. The punch test
// has to run before the mark is set, or a navi would block its own first punch. With t2_nplayer()
// on, indices 2 to 7 use mPunchMarks; every other case here falls back to kPunch2.
bool t2_punch_allowed(EnemyBase* enemy, Navi* navi) {
  const int index = navi != nullptr ? navi->mNaviIndex : 1;
  if (t2_nplayer() && index >= 2 && index <= 7) return t2_mark_free(enemy->mPunchMarks, index);
  return (enemy->mFlagsA & EnemyFlagA::kPunch2) == 0;
}

// Must choose the same store as t2_punch_allowed. A null navi counts as index 1 and sets kPunch2,
// while index 3 with t2_nplayer() on changes mPunchMarks and leaves kPunch2 alone.
void t2_punch_mark(EnemyBase* enemy, Navi* navi) {
  const int index = navi != nullptr ? navi->mNaviIndex : 1;
  if (t2_nplayer() && index >= 2 && index <= 7) {
    enemy->mPunchMarks = t2_mark_set(enemy->mPunchMarks, index);
  } else {
    enemy->mFlagsA |= EnemyFlagA::kPunch2;
  }
}

Navi* t2_nearest_navi(Creature* object) {
  if (naviMgr == nullptr) return nullptr;
  if (!t2_nplayer() || object == nullptr) return naviMgr->getActiveNavi();
  Navi* best = nullptr;
  float bestDistance = 0.0f;
  const Vector3f at = object->getPosition();
  for (int i = 0; i < t2_navi_count(); ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (navi == nullptr || !navi->isAlive()) continue;
    const Vector3f d = navi->getPosition() - at;
    // The squared distance is enough for comparing, and the strict test below keeps the lower
    // index on a tie. If no navi is alive, the result is null.
    const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    if (best == nullptr || distance < bestDistance) {
      best = navi;
      bestDistance = distance;
    }
  }
  return best;
}

namespace {

bool attackEnemy(EnemyBase* enemy, Creature* source, float& damage, CollPart* part) {
  if ((enemy->mFlagsA & EnemyFlagA::kInvincible) != 0) return false;
  if (source != nullptr && source->isNavi()) {
    auto* navi = static_cast<Navi*>(source);
    if (navi->mNaviIndex == 0) {
      if ((enemy->mFlagsA & EnemyFlagA::kPunch1) != 0) return false;
      // The mark is set before damageCallback runs, so a punch uses it up even when the callback
      // returns false.
      enemy->mFlagsA |= EnemyFlagA::kPunch1;
    } else {
      if (!t2_punch_allowed(enemy, navi)) return false;
      t2_punch_mark(enemy, navi);
    }
  }
  // damage refers to the interaction's own mDamage, so the scaled value stays there after the
  // call.
  if ((enemy->mFlagsA & EnemyFlagA::kPetrified) != 0) damage *= enemy->getDamageCoeStoneState();
  return enemy->damageCallback(source, damage, part);
}

}  // namespace

bool InteractAttack::actEnemy(EnemyBase* enemy) { return attackEnemy(enemy, mCreature, mDamage, mPart); }

bool InteractSwallow::actEnemy(EnemyBase* enemy) { return attackEnemy(enemy, mCreature, mDamage, mMouth); }

bool InteractHipdrop::actEnemy(EnemyBase* enemy) {
  if (enemy->pressCallback(mCreature, mDamage, mPart)) return true;
  // Reached when the press callback returns false, so an enemy that accepts the press gets no
  // hipdrop callback.
  return enemy->hipdropCallback(mCreature, mDamage, mPart);
}

bool InteractPress::actEnemy(EnemyBase* enemy) { return enemy->pressCallback(mCreature, mDamage, mPart); }

bool InteractFlyCollision::actEnemy(EnemyBase* enemy) {
  return enemy->flyCollisionCallback(mCreature, mDamage, mPart);
}

bool InteractEarthquake::actEnemy(EnemyBase* enemy) {
  // A quake that makes the enemy appear is spent on that and does not also reach
  // earthquakeCallback.
  if (enemy->appearByEarthquake()) return false;
  return enemy->earthquakeCallback(mCreature, mDamage);
}

bool InteractBomb::actEnemy(EnemyBase* enemy) {
  if (enemy->isBeforeAppear()) return false;
  return enemy->bombCallback(mCreature, mVector, mDamage);
}

bool InteractDrop::actEnemy(EnemyBase* enemy) { return enemy->dropCallback(mCreature); }

// Shares farmCallback with InteractFarmHaero; the sign tells them apart, so an mAmount of 5
// arrives here as -5.
bool InteractFarmKarero::actEnemy(EnemyBase* enemy) { return enemy->farmCallback(mCreature, -mAmount); }

bool InteractFarmHaero::actEnemy(EnemyBase* enemy) { return enemy->farmCallback(mCreature, mAmount); }

bool InteractDope::actEnemy(EnemyBase* enemy) { return enemy->dopeCallback(mCreature, mDopeKind); }

}  // namespace Game
