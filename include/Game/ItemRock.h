// File: Game/ItemRock.h
//
// The obstacle rock: it makes the plants of the farm around it wither.
// Plant creatures break it down in three stages by attacking it (each stage
// ends when the life falls below the next stage's life), and left alone at
// a broken stage it grows back one stage after that stage's regrowth time.
// While it stands it is an obstacle of the nearest farm, whose power falls
// as the rock is broken: 1, 2/3, 1/3 and 0 when flat. Damage taken while
// a down or up animation plays is kept for the next hit. A flattened rock
// is not alive and has no work radius; damage that still reaches it lowers
// its life and nothing else. Game thread only.
#pragma once

#include "Game/EnemyParmsBase.h"
#include "Game/BaseItem.h"

namespace efx {
class TBase;
}

namespace Game {

class InteractAttack;

namespace Farm {
class Obstacle;
}

namespace ItemRock {

class Item;

class State : public ItemState<Item> {
 public:
  State(int id, const char* name) : ItemState<Item>(id, name) {}
};

class FSM : public ItemFSM<Item> {
 public:
  enum { kNormal = 0, kDown = 1, kUp = 2, kCount = 3 };
  void init(Item* item) override;
};

class NormalState : public State {
 public:
  NormalState() : State(FSM::kNormal, "normal") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onDamage(Item* item, float damage) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  std::uint8_t mFlagA = 0;
  std::uint8_t mFlagB = 0;
};

class DownState : public State {
 public:
  DownState() : State(FSM::kDown, "down") {}
  void init(Item* item, StateArg* arg) override;
  void onDamage(Item* item, float damage) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

class UpState : public State {
 public:
  UpState() : State(FSM::kUp, "up") {}
  void init(Item* item, StateArg* arg) override;
  void onDamage(Item* item, float damage) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

struct RockParms : public CreatureParms {
  struct Parms : public Parameters {
    Parms();
    Parm<float> mLife0;      // p000
    Parm<float> mLife1;      // p001
    Parm<float> mLife2;      // p002
    Parm<float> mLife3;      // p003
    Parm<float> mRegrow0;    // p004 (minutes)
    Parm<float> mRegrow1;    // p005
    Parm<float> mRegrow2;    // p006
    Parm<float> mRegrow3;    // p007
    Parm<float> mWorkRadius0;  // p008
    Parm<float> mWorkRadius1;  // p009
    Parm<float> mWorkRadius2;  // p010
  };
  void read(Stream& stream) override { mRockParms.read(stream); }
  Parms mRockParms;
};

class Item : public WorkItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemRock";
  static constexpr int kTypeID = 1033;
  static constexpr int kStageCount = 3;
  static constexpr float kFarmRadius = 180.0f;
  static constexpr std::uint32_t kDustSound = 0x3839;
  static constexpr std::uint32_t kDownSound = 0x383b;
  static constexpr std::uint32_t kUpSound = 0x383a;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doSave(Stream& stream) override;
  void doLoad(Stream& stream) override;
  const char* getCreatureName() override { return "Rock(Manju)"; }
  void doAI() override;
  bool interactAttack(InteractAttack& attack) override;
  bool getVectorField(const Sys::Sphere& sphere, Vector3f& out) override;
  float getWorkDistance(const Sys::Sphere& sphere) override;
  void updateBoundSphere() override;
  void onItemSetPosition() override;

  // Registers with the nearest farm, intact (none without farms).
  void attachFarm();
  // The farm's power for `stage` of `stageCount` stages broken.
  void setBreakStage(int stage, int stageCount);
  float getWorkRadius() const { return mStage >= 0 && mStage < mStageCount ? mWorkRadius[mStage] : 0.0f; }
  void startStageAnimation();
  // The current stage's effect at the rock (none when flat); `record`
  // notes it in the item effect log.
  void showStageEffect(bool record = true);
  void fadeStageEffects();
  void killStageEffects();
  void dustAt(const Vector3f& point);
  void damageEffect();
  void updateFarmPower() { setBreakStage(mStage, mStageCount); }

  Farm::Obstacle* mFarmObstacle = nullptr;
  // The stage clouds: stage 0 the third, stage 1 the second, stage 2 the
  // first; a flat rock has none.
  efx::TBase* mStageEffects[3] = {};
  std::uint8_t mDamageCooldown = 0;
  float mLife = 0.0f;
  float mInitialLife = 0.0f;
  float mLifeTable[kStageCount + 1] = {};
  // Seconds.
  float mRegrowTable[kStageCount + 1] = {};
  float mWorkRadius[kStageCount] = {};
  float mRegrowTimer = 0.0f;
  float mPendingDamage = 0.0f;
  int mStage = 0;
  int mStageCount = kStageCount;
};

// The rocks' manager, code "rock": the model, animation list and the
// parameters ("user/Tresh/item/rockParms.txt"; defaults without it).
// The model files go last, after the items made of them.
class Mgr : public ItemModelFiles, public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  using ItemModelFiles::createModel;

  RockParms* mParms = nullptr;
};
extern Mgr* mgr;

}  // namespace ItemRock
}  // namespace Game
