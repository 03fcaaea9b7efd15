// Enemy births and the counts a floor reserves.
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"

namespace Game {

// Creates enemies from their birth arguments, tallies how many of each type are expected, and
// offers interactions to an enemy.
GeneralEnemyMgr* generalEnemyMgr = nullptr;

EnemyBase* GeneralEnemyMgr::birth(int type, EnemyBirthArg& arg) {
  EnemyBase* enemy = type == BlackMan::kEnemyType ? new BlackMan::Obj() : new EnemyBase();
  if (enemy == nullptr) return nullptr;
  enemy->mEnemyType = type;
  enemy->mBirthArg = arg;
  enemy->mPosition = arg.mPosition;
  enemy->mFaceDir = arg.mFaceDir;
  add(enemy);
  return enemy;
}

void GeneralEnemyMgr::addEnemyNum(int type, int count, Generator*) {
  // Repeated calls add up; a type outside 0 to kTypeCount - 1 is ignored.
  if (type >= 0 && type < kTypeCount) mExpected[type] += count;
}

}  // namespace Game

namespace Game {

bool EnemyBase::stimulate(Interaction& interaction) {
  // actEnemy runs only if actCommon returned true.
  return interaction.actCommon(this) && interaction.actEnemy(this);
}

}  // namespace Game
