// File: Game/EnemyMgr.h
//
// Enemies as the cave rooms place them: the birth argument (position,
// facing, the layout's "$" value and the pellet the enemy carries), the
// general enemy manager that births an enemy of a type and keeps the
// expected counts a floor reserves, and the type-99 enemy (`BlackMan::Obj`)
// with its timer. The enemy kinds and their managers come with the enemy
// framework. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"

namespace Game {

class Generator;

struct EnemyBirthArg {
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mFaceDir = 0.0f;
  int mTypeValue = 0;
  std::uint32_t mExtraCode = 0;
};

class EnemyBase : public BaseItem {
 public:
  EnemyBase() {
    mObjectTypeID = 2;
    mCollisionBuffer.alloc(this, 8);
  }
  bool isTeki() override { return true; }
  bool stimulate(Interaction& interaction) override;
  int mEnemyType = -1;
  EnemyBirthArg mBirthArg;
};

namespace BlackMan {
constexpr int kEnemyType = 99;
class Obj : public EnemyBase {
 public:
  // The seconds after which it comes out.
  void setTimer(float seconds) { mTimer = seconds; }
  float mTimer = 0.0f;
};
}  // namespace BlackMan

class GeneralEnemyMgr : public BaseItemMgr<EnemyBase> {
 public:
  static constexpr int kTypeCount = 128;

  // A new enemy of the type (a `BlackMan::Obj` for type 99), or null.
  virtual EnemyBase* birth(int type, EnemyBirthArg& arg);
  // Reserves `count` enemies of the type.
  virtual void addEnemyNum(int type, int count, Generator* generator);

  std::int32_t mExpected[kTypeCount] = {};
};
extern GeneralEnemyMgr* generalEnemyMgr;

}  // namespace Game
