// File: Game/ItemBigFountain.h
//
// The geyser that carries the party from a cave back to the surface. In
// story play it erupts from the moment the floor is built; in the two
// challenge modes it waits sunk and hidden until the key's scene, rises,
// and then has to be beaten down by the plant creatures until its life
// runs out (exactly 0 counts), when it erupts. A captain may ride an
// erupting geyser, which is then no longer alive. Game thread only.
#pragma once

#include "Game/EnemyParmsBase.h"
#include "Game/BaseItem.h"
#include "Game/ItemWayOut.h"
#include "efx/efxItem.h"

class Platform;

namespace Game {

class InteractAttack;
class PlatInstance;

namespace ItemBigFountain {

class Item;

inline constexpr char kInitArgName[] = "ItemBigFountain::InitArg";
using InitArg = WarpItem::InitArg<kInitArgName>;
// Open (a captain may ride the geyser) only while it erupts.
using State = WarpItem::State<Item>;

class FSM : public ItemFSM<Item> {
 public:
  enum { kWait = 0, kOut = 1, kAppear = 2, kClose = 3, kCount = 4 };
  void init(Item* item) override;
};

class WaitState : public State {
 public:
  WaitState() : State(FSM::kWait, "wait") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onDamage(Item* item, float damage) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

// The eruption.
class OutState : public State {
 public:
  OutState() : State(FSM::kOut, "out") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  bool isOpen() override { return true; }
};

class AppearState : public State {
 public:
  AppearState() : State(FSM::kAppear, "appear") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  float mTimer = 0.0f;
};

class CloseState : public State {
 public:
  CloseState() : State(FSM::kClose, "close") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
};

struct FountainParms : public CreatureParms {
  struct Parms : public Parameters {
    Parms();
    Parm<float> mLife;  // p000
  };
  void read(Stream& stream) override { mFountainParms.read(stream); }
  Parms mFountainParms;
};

class Item : public WorkItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemBigFountain";
  static constexpr int kTypeID = 1036;
  static constexpr float kSinkDepth = 45.0f;
  static constexpr float kRadius = 65.0f;
  static constexpr std::uint32_t kWaitSound = 0x3048;
  static constexpr std::uint32_t kOutSound = 0x303c;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  void doSimulation(float) override {}
  float getFaceDir() override { return mFaceDir; }
  bool isSoundCulled() override { return false; }
  // The key's appear scene: command 100 lifts the pellets around the
  // geyser and opens it at once when the scene is skipped, else it rises.
  void cutSceneCommand(int command, MoviePlayer* player) override;
  // What command 100 does; a scene the disc lacks counts as skipped.
  void appear(bool skipped);
  const char* getCreatureName() override { return "BigFountain"; }
  void resolveDependency() override;
  void makeTrMatrix() override;
  void doAI() override;
  bool interactAttack(InteractAttack& attack) override;
  bool interactGotKey(InteractGotKey& key) override;
  bool getVectorField(const Sys::Sphere& sphere, Vector3f& out) override;
  float getWorkDistance(const Sys::Sphere& sphere) override;
  void updateBoundSphere() override;
  // Cell and level of detail run also while the geyser is not alive.
  void updateItem() override;
  void onItemSetPosition() override;

  bool isOpen() { return mCurrentState != nullptr && mCurrentState->isOpen(); }
  // The party leaves the floor: both sprays fade.
  void fadeEffects();

  float mSinkDepth = 0.0f;
  efx::TGeyserAct mEruption;
  efx::TGeyserSet mIdle;
  PlatInstance* mPlatform = nullptr;
  float mLife = 0.0f;
};

// The geysers' manager, code "warp": the model, the animation list and the
// walkable top, and the parameters ("user/Tresh/item/fountainParms.txt";
// the defaults when it does not load).
// The model files go last, after the items made of them.
class Mgr : public ItemModelFiles, public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  using ItemModelFiles::createModel;
  // Every geyser's sprays fade before the party leaves the floor.
  void onFloorExit();

  FountainParms* mParms = nullptr;
  Platform* mPlatformShape = nullptr;
};
extern Mgr* mgr;

// The escape scene is over: every geyser it took in leaves it (the scene
// player's stop lets the plant creatures, enemies, nests and pellets go,
// not the items). Nothing without a manager.
void endEscapeScene();

}  // namespace ItemBigFountain
}  // namespace Game
