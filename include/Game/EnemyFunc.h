// File: Game/EnemyFunc.h
//
// The free functions every enemy family uses to find, hit, shake off,
// flick and eat plant creatures (tuffs) and captains (`Game::EnemyFunc`).
// They read the tuff and captain managers in their own order and act on
// creatures only through interactions; an optional condition filters the
// candidates. Game thread only; `Game::Stickers` allows one snapshot at a
// time, so none of these nests inside another.
#pragma once

#include "sysCommonU/ObjectMgr.h"

namespace Game {

class CollPart;
class Creature;
class EnemyBase;
class Navi;
class Tuff;

namespace EnemyFunc {

using Condition = ::Condition<Creature>;

// Not stuck to the enemy and nearer (3D, squared) than the squared range.
struct ConditionTuffletNearby : public Condition {
  ConditionTuffletNearby(EnemyBase* enemy, float squaredRange) : mEnemy(enemy), mSquaredRange(squaredRange) {}
  bool satisfy(Creature* creature) override;
  EnemyBase* mEnemy;
  float mSquaredRange;
};

// Targetable, not stuck to the enemy and not stuck to any mouth.
struct EatTuffletDefaultCondition : public Condition {
  explicit EatTuffletDefaultCondition(EnemyBase* enemy) : mEnemy(enemy) {}
  bool satisfy(Creature* creature) override;
  EnemyBase* mEnemy;
};

// Candidates the functions have visited (the benchmark reads it).
extern long long sVisited;
// Whether the tuff qualifies as a target (targetable, alive, not in a
// mouth).
bool isTarget(Tuff* tuff);

// The nearest living captain (tuff) within the half angle (degrees) of
// the face direction and strictly nearer (x and z, squared) than the
// squared range (no limit when the range is negative) and the given best,
// which receives the found distance; null when none. Ties keep the first.
Navi* getNearestNavi(EnemyBase* enemy, float halfAngle, float range, float* best = nullptr,
                     Condition* condition = nullptr);
Tuff* getNearestTuff(EnemyBase* enemy, float halfAngle, float range, float* best = nullptr,
                     Condition* condition = nullptr);
// The captain search, then the tuff search against the captain's
// distance: the tuff only when strictly nearer.
Creature* getNearestTuffOrNavi(EnemyBase* enemy, float halfAngle, float range, float* best = nullptr,
                               Condition* naviCondition = nullptr, Condition* tuffCondition = nullptr);

void flickStickCreature(EnemyBase* enemy, Creature* creature, float knockBack, float damage, float direction);
// Every stuck tuff passing the condition draws a number; below the chance
// it is flicked toward the direction + pi (wrapped).
void flickStickTuff(EnemyBase* enemy, float chance, float knockBack, float damage, float direction,
                    Condition* condition = nullptr);
void flickNearbyTuff(EnemyBase* enemy, float range, float knockBack, float damage, float direction,
                     Condition* condition = nullptr);
void flickNearbyNavi(EnemyBase* enemy, float range, float knockBack, float damage, float direction,
                     Condition* condition = nullptr);
// Swallows tuffs into free mouth slots that reach them; how many.
int eatTuff(EnemyBase* enemy, Condition* condition = nullptr);
void killStickTuff(EnemyBase* enemy, float value, Condition* condition = nullptr);
// Attacks every captain strictly within the range and half angle; how
// many.
int attackNavi(EnemyBase* enemy, float range, float halfAngle, float damage, CollPart* part,
               Condition* condition = nullptr);
bool isThereTuff(Creature* creature, float radius, Condition* condition = nullptr);
// Dead captains count too.
bool isThereNavi(Creature* creature, float radius, Condition* condition = nullptr);
int countTuffInRange(Creature* creature, float radius, Condition* condition = nullptr);
int getStickTuffColorNum(EnemyBase* enemy, int colour);

}  // namespace EnemyFunc
}  // namespace Game
