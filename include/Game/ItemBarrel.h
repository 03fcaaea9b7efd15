// File: Game/ItemBarrel.h
//
// The barrel: plant creatures attack it until its life is gone (captains
// cannot hurt it); it then plays its break animation, and when it stands in
// a water box while a game state plays, breaking it drains the water. A
// broken barrel leaves its manager's list and stays broken in the save; it
// then has no collision radius. Game thread only.
#pragma once

#include "Game/EnemyParmsBase.h"
#include "Game/BaseItem.h"

namespace Game {

class InteractAttack;

namespace ItemBarrel {

class Item;

class State : public ItemState<Item> {
 public:
  State(int id, const char* name) : ItemState<Item>(id, name) {}
};

class FSM : public ItemFSM<Item> {
 public:
  enum { kNormal = 0, kDamaged = 1, kDead = 2, kCount = 3 };
  void init(Item* item) override;
};

class NormalState : public State {
 public:
  NormalState() : State(FSM::kNormal, "normal") {}
  void init(Item* item, StateArg* arg) override;
  void onDamage(Item* item, float damage) override;
};

// Nothing leads here; damage is kept for later.
class DamagedState : public State {
 public:
  DamagedState() : State(FSM::kDamaged, "damaged") {}
  void onDamage(Item* item, float damage) override;
};

class DeadState : public State {
 public:
  DeadState() : State(FSM::kDead, "dead") {}
  void init(Item* item, StateArg* arg) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  std::uint8_t mKeyDone = 0;
};

struct BarrelParms : public CreatureParms {
  struct Parms : public Parameters {
    Parms();
    Parm<float> mLife;  // p000
  };
  void read(Stream& stream) override { mBarrelParms.read(stream); }
  Parms mBarrelParms;
};

class Item : public WorkItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemBarrel";
  static constexpr int kTypeID = 1040;
  static constexpr std::uint32_t kBreakSound = 22635;
  static constexpr std::uint32_t kDrainSound = 14407;
  static constexpr std::uint32_t kBreakSystemSound = 6172;
  static constexpr float kDrainDepth = -100.0f;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  void doSave(Stream& stream) override;
  void doLoad(Stream& stream) override;
  const char* getCreatureName() override { return "Barrel"; }
  void doAI() override;
  bool interactAttack(InteractAttack& attack) override;
  bool getVectorField(const Sys::Sphere& sphere, Vector3f& out) override;
  float getWorkDistance(const Sys::Sphere& sphere) override;
  void updateBoundSphere() override;
  void onItemSetPosition() override;
  void makeTrMatrix() override { mBaseTrMatrix.makeT(mPosition); }

  // The water box that holds the barrel, drained by 100 (none: nothing).
  bool drainWater();
  // The root collision part's radius while alive, else 0.
  float collisionRadius();

  float mLife = 0.0f;
  float mMaxLife = 0.0f;
  float mPendingDamage = 0.0f;
  float mCollRadius = 0.0f;
};

// The barrels' manager, code "barl": the model, animation list and
// collision parts, and the parameters ("user/Tresh/item/barrelParms.txt";
// the defaults when it does not load).
// The model files go last, after the items made of them.
class Mgr : public ItemModelFiles, public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  using ItemModelFiles::createModel;

  BarrelParms* mParms = nullptr;
  CollPartFactory* mCollFactory = nullptr;
};
extern Mgr* mgr;

}  // namespace ItemBarrel
}  // namespace Game
