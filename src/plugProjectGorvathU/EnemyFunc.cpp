// The enemies' search, attack, flick and eat functions.
#include "Game/EnemyFunc.h"

#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyBase.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace Game {
namespace EnemyFunc {

// Finds, flicks, eats, kills and counts the creatures around an enemy. Most functions walk the
// navis or the tuffs through forEachNavi and forEachTuff, filter them with an optional Condition
// and a distance or angle test, and act by sending an Interact object to stimulate. Those that
// deal with creatures already stuck to the enemy walk its Stickers instead. The two walkers add to
// sVisited, a running count of creatures looked at that is not reset here and leaves the sticker
// loops out.
long long sVisited = 0;

namespace {

constexpr float kLargest = 3.4028235e38f;

// Left squared to save the root, so a limit compared with it must be squared too.
float squared3D(Creature* a, Creature* b) {
  const Vector3f d = a->getPosition() - b->getPosition();
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Height is ignored: a target straight above counts as distance 0.
float squared2D(Creature* a, Creature* b) {
  const Vector3f d = a->getPosition() - b->getPosition();
  return d.x * d.x + d.z * d.z;
}

// A null condition lets everyone pass, which is what makes the condition arguments optional.
bool passes(Condition* condition, Creature* creature) { return condition == nullptr || condition->satisfy(creature); }

// Facing angle 0, a target at equal positive x and z offsets lies 45 degrees off. A half angle of
// 45 is then the exact boundary, which the normal test is meant to include and the strict one to
// leave out.
bool withinAngle(EnemyBase* enemy, Creature* target, float halfAngleDegrees, bool strict = false) {
  const Vector3f to = target->getPosition();
  const Vector3f from = enemy->getPosition();
  float direction = atan2Radian(to.x - from.x, to.z - from.z);
  if (direction < 0.0f) direction += kTwoPi;
  const float difference = angleDifference(direction, enemy->getFaceDir());
  const float limit = halfAngleDegrees * kPi / 180.0f;
  return strict ? limit > musl_fabsf(difference) : limit >= musl_fabsf(difference);
}

template <typename F>
void forEachNavi(F&& f) {
  if (naviMgr == nullptr) return;
  for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
    if (Navi* navi = naviMgr->getAt(i)) {
      ++sVisited;
      f(navi);
    }
  }
}

template <typename F>
void forEachTuff(F&& f) {
  if (tuffMgr == nullptr) return;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    ++sVisited;
    f(tuffMgr->get(at));
  }
}

// Works in squared units, and so does the caller's best. A range of 100 gives 10000, and a best of
// 2500 lowers that to 2500. A negative range means no limit.
float startBest(float range, float* best) {
  float b = range < 0.0f ? kLargest : range * range;
  if (best != nullptr && *best < b) b = *best;
  return b;
}

}  // namespace

bool isTarget(Tuff* tuff) { return tuff->isTargetable() && tuff->isAlive() && !tuff->isStickToMouth(); }

bool ConditionTuffletNearby::satisfy(Creature* creature) {
  // Creatures stuck to this enemy are left out; flickStickTuff deals with those. The range has to
  // arrive already squared.
  return creature->mStickTarget != mEnemy && squared3D(creature, mEnemy) < mSquaredRange;
}

bool EatTuffletDefaultCondition::satisfy(Creature* creature) {
  // Must come first, since the cast below is valid only for a tuff.
  if (!creature->isTuff()) return false;
  return static_cast<Tuff*>(creature)->isTargetable() && creature->mStickTarget != mEnemy && !creature->isStickToMouth();
}

Navi* getNearestNavi(EnemyBase* enemy, float halfAngle, float range, float* best, Condition* condition) {
  float b = startBest(range, best);
  Navi* found = nullptr;
  forEachNavi([&](Navi* navi) {
    if (!passes(condition, navi) || !navi->isAlive()) return;
    // The cheaper distance first; the angle only for a nearer candidate.
    const float d = squared2D(navi, enemy);
    // The strict comparison keeps the first of two equally near candidates and shuts out one
    // exactly at the range.
    if (b > d && withinAngle(enemy, navi, halfAngle)) {
      b = d;
      found = navi;
    }
  });
  // Without a find the caller's best stays untouched, so it can be carried through several
  // searches.
  if (found != nullptr && best != nullptr) *best = b;
  return found;
}

Tuff* getNearestTuff(EnemyBase* enemy, float halfAngle, float range, float* best, Condition* condition) {
  float b = startBest(range, best);
  Tuff* found = nullptr;
  forEachTuff([&](Tuff* tuff) {
    if (!passes(condition, tuff) || !isTarget(tuff)) return;
    const float d = squared2D(tuff, enemy);
    if (b > d && withinAngle(enemy, tuff, halfAngle)) {
      b = d;
      found = tuff;
    }
  });
  if (found != nullptr && best != nullptr) *best = b;
  return found;
}

Creature* getNearestTuffOrNavi(EnemyBase* enemy, float halfAngle, float range, float* best, Condition* naviCondition,
                               Condition* tuffCondition) {
  float b = startBest(range, best);
  Navi* navi = getNearestNavi(enemy, halfAngle, range, &b, naviCondition);
  // The navi search has already lowered b, so a tuff is found only if it is strictly nearer. With
  // a navi at 50, b is 2500: a tuff at 40 gives 1600 and wins, one at 60 gives 3600 and does not.
  // A tie goes to the navi.
  Tuff* tuff = getNearestTuff(enemy, halfAngle, range, &b, tuffCondition);
  Creature* found = tuff != nullptr ? static_cast<Creature*>(tuff) : navi;
  if (found != nullptr && best != nullptr) *best = b;
  return found;
}

void flickStickCreature(EnemyBase* enemy, Creature* creature, float knockBack, float damage, float direction) {
  // Creatures held in a mouth are not shaken off, nor are those stuck to something else.
  if (creature->mStickTarget != enemy || creature->isStickToMouth()) return;
  InteractFlick flick(enemy, knockBack, damage, direction);
  creature->stimulate(flick);
}

void flickStickTuff(EnemyBase* enemy, float chance, float knockBack, float damage, float direction,
                    Condition* condition) {
  Stickers stickers(enemy);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* creature = stickers.get(at);
    if (creature == nullptr || !creature->isTuff() || !passes(condition, creature)) continue;
    // Drawn anew for each sticker that passes. A draw of 16384 gives 0.5, which flicks at a chance
    // of 0.6 but not at 0.5.
    const float r = static_cast<float>(qstl::rng::rand()) / 32768.0f;
    if (r < chance) flickStickCreature(enemy, creature, knockBack, damage, wrapAngle(direction + kPi));
  }
}

void flickNearbyTuff(EnemyBase* enemy, float range, float knockBack, float damage, float direction,
                     Condition* condition) {
  // The condition compares squared distances, hence the squared range.
  ConditionTuffletNearby nearby(enemy, range * range);
  forEachTuff([&](Tuff* tuff) {
    if (!nearby.satisfy(tuff) || !passes(condition, tuff)) return;
    // The given direction is turned by half a circle before it is sent.
    InteractFlick flick(enemy, knockBack, damage, direction + kPi);
    tuff->stimulate(flick);
  });
}

void flickNearbyNavi(EnemyBase* enemy, float range, float knockBack, float damage, float direction,
                     Condition* condition) {
  forEachNavi([&](Navi* navi) {
    if (!passes(condition, navi) || !(squared3D(navi, enemy) < range * range)) return;
    InteractFlick flick(enemy, knockBack, damage, direction + kPi);
    navi->stimulate(flick);
  });
}

int eatTuff(EnemyBase* enemy, Condition* condition) {
  MouthSlots* slots = enemy->getMouthSlots();
  if (slots == nullptr) return 0;
  EatTuffletDefaultCondition defaults(enemy);
  // A given condition replaces the default test instead of adding to it, so it has to rule out
  // creatures already in a mouth itself.
  Condition* test = condition != nullptr ? condition : &defaults;
  int eaten = 0;
  forEachTuff([&](Tuff* tuff) {
    if (!test->satisfy(tuff)) return;
    for (int i = 0; i < slots->mMax; ++i) {
      MouthCollPart* slot = slots->getSlot(i);
      // Read again for each tuff, so a slot filled earlier in this walk is passed over.
      if (slot == nullptr || slot->mStuckCreature != nullptr) continue;
      Vector3f at;
      slot->getPosition(at);
      const Vector3f d = tuff->getPosition() - at;
      if (!(slot->mRadius > musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z))) continue;
      InteractSwallow swallow(enemy, 1.0f, slot);
      // Only accepted swallows count, but the break follows either way: a tuff that refuses is not
      // offered to another slot.
      if (tuff->stimulate(swallow)) ++eaten;
      break;
    }
  });
  return eaten;
}

void killStickTuff(EnemyBase* enemy, float value, Condition* condition) {
  Stickers stickers(enemy);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* creature = stickers.get(at);
    if (creature == nullptr || !creature->isTuff() || !passes(condition, creature) || !creature->isStickToMouth()) {
      continue;
    }
    InteractKill kill(enemy, nullptr);
    // The rest is for white tuffs whose kill was accepted; others are finished here.
    if (!creature->stimulate(kill) || static_cast<Tuff*>(creature)->mColourKind != Tuff::kWhite) continue;
    enemy->eatWhiteTuffCallback(creature, value);
    // The demo flag is set right after the scene starts, so several white tuffs dying in one call
    // start it only once.
    if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && playData != nullptr &&
        !playData->isDemoFlag(12) && moviePlayer != nullptr) {
      MoviePlayArg play;
      play.mFolder = "g2B_white_poison";
      play.mPosition = enemy->getPosition();
      play.mAngle = enemy->getFaceDir();
      play.mFollow = enemy;
      moviePlayer->play(play);
      playData->setDemoFlag(12);
    }
  }
}

int attackNavi(EnemyBase* enemy, float range, float halfAngle, float damage, CollPart* part, Condition* condition) {
  int attacked = 0;
  forEachNavi([&](Navi* navi) {
    if (!passes(condition, navi) || !withinAngle(enemy, navi, halfAngle, true)) return;
    // Distance is taken in three dimensions here, and a navi exactly at the range is not hit.
    if (!(musl_sqrtf(squared3D(navi, enemy)) < range)) return;
    InteractAttack attack(enemy, damage, part);
    navi->stimulate(attack);
    // Counts the attacks sent; the answer of stimulate is not looked at.
    ++attacked;
  });
  return attacked;
}

bool isThereTuff(Creature* creature, float radius, Condition* condition) {
  // Walks all the tuffs even after the first match, so it costs as much as the full count.
  return countTuffInRange(creature, radius, condition) > 0;
}

bool isThereNavi(Creature* creature, float radius, Condition* condition) {
  bool found = false;
  forEachNavi([&](Navi* navi) {
    // After a match the remaining navis are still visited, but their tests are skipped.
    if (!found && passes(condition, navi) && musl_sqrtf(squared3D(navi, creature)) < radius) found = true;
  });
  return found;
}

int countTuffInRange(Creature* creature, float radius, Condition* condition) {
  int n = 0;
  forEachTuff([&](Tuff* tuff) {
    if (passes(condition, tuff) && isTarget(tuff) && musl_sqrtf(squared3D(tuff, creature)) < radius) ++n;
  });
  return n;
}

int getStickTuffColorNum(EnemyBase* enemy, int colour) {
  int n = 0;
  Stickers stickers(enemy);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* creature = stickers.get(at);
    // The tuff test guards the cast, since other creatures can be among the stickers.
    if (creature != nullptr && creature->isTuff() && static_cast<Tuff*>(creature)->mColourKind == colour) ++n;
  }
  return n;
}

}  // namespace EnemyFunc
}  // namespace Game
