// File: Game/Hana.h
//
// The Hana (`Game::Hana`, type 84): the sleeping big-mouthed enemy's kind
// that sleeps hidden and harmless (underground, invincible, intangible,
// immovable, sprays have no effect), wakes when a captain or a tuff comes
// within its private distance, stomps as it wakes (knocking away every
// captain and tuff within that distance), and eats the tuffs inside its
// three mouths, those clinging to its own body too. It runs on the
// Vodizo family's machine and parameters and keeps the default motion
// rate wherever that machine would speed it up. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyFunc.h"
#include "Game/VodizoBase.h"

namespace Game {

// What the Hana eats: a living tuff that may be aimed at and is not held
// in a mouth, whatever it clings to.
struct ConditionNotStickSlot : public EnemyFunc::Condition {
  bool satisfy(Creature* creature) override;
};

namespace Hana {

constexpr int kType = 84;

class Obj : public VodizoBase::Obj {
 public:
  void onInit(CreatureInitArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void changeMaterial() override {}
  void initWalkSmokeEffect() override {}
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return nullptr; }
  bool isUnderground() override { return mIsAsleep; }
  void getShadowParam(ShadowParam& param) override;
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  float getDownSmokeScale() override { return 1.2f; }

  // A captain or a tuff within fp11.
  bool isWakeUp() override;
  void setAnimationSpeed(float) override {}
  void shakeOffStickers() override {}
  void flickAround() override;
  void createImpactEffect() override;
  int eatTufflets() override;
  void onSleepEnd() override;
  void onSleepStart() override;
  void createEffect() override {}
  void setupEffect() override {}
  void startSleepEffect() override {}
  void finishSleepEffect() override {}
  // The stomp: of the waking motion (4) round it, of the missed bite (8)
  // ahead of it.
  void doSpecialKeyEvent() override;

  bool mIsAsleep = false;
  // Stomps and missed-bite effects made (counted beside the effects).
  int mStomps = 0;
  int mMissEffects = 0;
  // The lip the missed-bite effect stands on, bound at init (null: the
  // model lacks it, already reported).
  SysShape::Joint* mLip = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new VodizoBase::Parms()); }
  int getEnemyTypeID() override { return kType; }
  // Every shape drawn in mode 2.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjects = nullptr;
};

}  // namespace Hana

}  // namespace Game
