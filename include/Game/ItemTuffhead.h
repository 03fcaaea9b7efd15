// File: Game/ItemTuffhead.h
//
// Buried sprouts (`Game::ItemTuffhead`, creature type 1031, kind name
// "TuffHead", item code "tfhd"): a plant creature in the ground. A seed
// falls with gravity and air drag and lands: on or near a warp item it
// dies, elsewhere it buries itself, sprouts and waits with its head (leaf,
// bud or flower) above the ground. A waiting leaf or bud grows one step
// every few seconds; a flower wilts back to a leaf and buries itself
// again. Only a waiting sprout is plucked: by a captain (the sprout becomes
// a plant creature being pulled out), by the whistle of a captain with the
// third upgrade, or by its exit timer (the plant creature pops out by
// itself). Sprouts count with the plant creatures towards the limit of 100
// and per colour in the game statistics. The manager keeps a fixed pool of
// 100 and draws the heads of every sprout in use. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "efx/efxTuffSets.h"

class QKRArchive;
class Q3DModelData;
class Viewport;

namespace Game {

class Navi;
class Tuff;
struct InteractFue;

namespace ItemTuffhead {

class Item;
class Mgr;

enum StateID : int {
  kFall = 0,
  kBury = 1,
  kWait = 2,
  kTane = 3,
  kHatuga = 4,
  kGrow = 5,
  kSiore = 6,
  kStateCount = 7,
};

// Heads.
constexpr int kLeaf = 0;
constexpr int kBud = 1;
constexpr int kFlower = 2;

struct InitArg : public CreatureInitArg {
  const char* getName() override { return "ItemTuffHead::InitArg"; }
  // -1 for none (colour 0, not counted in the statistics).
  int mColour = -1;
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  // Set: the sprout starts sprouting instead of falling.
  std::uint8_t mStartSprouted = 0;
  std::int16_t mHead = kLeaf;
  // Seconds until the sprout pops out by itself; zero or below: never.
  float mExitTimer = -1.0f;
};

struct State : public ItemState<Item> {
  State(int id, const char* name) : ItemState<Item>(id, name) {}
};

// Falling with air drag: vertical drag k = 10 - (0 .. 0.5), horizontal
// 0.2 k; the seed trail shows. Landing on a warp item's platform, near a
// warp item or on a platform kills the seed; elsewhere it splashes or
// appears and buries itself.
struct FallState : public State {
  FallState() : State(kFall, "fall") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void cleanup(Item* item) override;
  void onBounce(Item* item, Sys::Triangle* triangle) override;
  void onPlatCollision(Item* item, PlatEvent& event) override;
  float mVerticalDrag = 0.0f;
  float mHorizontalDrag = 0.0f;
};

// The bury animation; from its key, p049 (+ up to 2) seconds to sprouting.
struct BuryState : public State {
  BuryState() : State(kBury, "bury") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  std::uint8_t mPhase = 0;
  float mTimer = 0.0f;
};

// Pluckable: the glow shows; after p051 (a flower: p052) seconds plus up
// to 2, counted only while no cut scene plays, a leaf or bud grows and a
// flower wilts.
struct WaitState : public State {
  WaitState() : State(kWait, "wait") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void cleanup(Item* item) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  float mTimer = 0.0f;
};

// A seed in the ground: from the animation's key, p050 (+ up to 2)
// seconds to sprouting. Registered; no path of the sprout enters it.
struct TaneState : public State {
  TaneState() : State(kTane, "tane") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  std::uint8_t mPhase = 0;
  float mTimer = 0.0f;
};

// Sprouting: waits at the animation's key.
struct HatugaState : public State {
  HatugaState() : State(kHatuga, "hatuga") {}
  void init(Item* item, StateArg* arg) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

// Growing: key event 2 raises the head one step with a flash and its
// sound; the next key waits again.
struct GrowState : public State {
  GrowState() : State(kGrow, "grow") {}
  void init(Item* item, StateArg* arg) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

// Wilting: at the key the head is a leaf again; p053 (+ up to 2) seconds
// later the sprout buries itself.
struct SioreState : public State {
  SioreState() : State(kSiore, "siore") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  float mTimer = 0.0f;
  std::uint8_t mPhase = 0;
};

struct FSM : public ItemFSM<Item> {
  void init(Item* item) override;
};

class Item : public FSMItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemTuffhead";
  static constexpr int kTypeId = 1031;
  static constexpr int kRadarKind = 9;
  static constexpr std::uint32_t kLandSound = 0x2817;
  static constexpr std::uint32_t kSproutSound = 0x2818;
  static constexpr std::uint32_t kBudSound = 0x281a;
  static constexpr std::uint32_t kFlowerSound = 0x281b;
  static constexpr std::uint32_t kWiltSound = 0x281c;
  static constexpr std::uint32_t kDiveSound = 0x380b;
  // Seeds landing this near an exit hole, cave entrance or geyser die.
  static constexpr float kWarpReach = 100.0f;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  // The radar lets go, the state ends, the slot is freed; the statistics
  // lose the sprout unless bit 0 of the argument's flags is set.
  void onKill(CreatureKillArg* arg) override;
  // Gravity and the move against the map while falling.
  void doSimulation(float dt) override;
  void getLODSphere(Sys::Sphere& sphere) override;
  const char* getCreatureName() override { return "Tuffhead"; }
  // Falling with a velocity: the root leads the flight.
  void makeTrMatrix() override;
  // The machine, then the exit timer.
  void doAI() override;
  // The colour's tint on the first material.
  void onEntryModel() override;
  void updateBoundSphere() override;
  void onItemSetPosition() override {}
  bool interactFue(InteractFue& fue) override;

  bool canPluck() { return getStateID() == kWait; }
  // The landing rules (FallState's bounce).
  void land(Sys::Triangle* triangle);
  // A plant creature of the sprout's colour and head in its place, pulled
  // out by the captain (none: pops out by itself); the sprout goes.
  // Null (and the sprout stays) when no plant creature can be born. A
  // plucked one is pulled with the pluck kind (1 in a row, else 0).
  Tuff* becomeTuff(Navi* navi, bool plucked, int pluckKind = 0);
  // One byte head x 16 + colour, then the position.
  void saveToCache(Stream& stream);
  // Waiting again with the saved colour and head, at the saved position,
  // counted in the statistics. A record of a colour above 6 or a head
  // above the flower is refused: the sprout goes, uncounted (false).
  bool loadFromCache(Stream& stream);
  // The head joint's position + (0, 3, 0).
  void refreshEffectPosition();
  // The manager whose pool holds the sprout (null for none).
  Mgr* owner();

  efx::TTuffHeadEffect mEffect;
  float mExitTimer = -1.0f;
  Vector3f mEffectPosition{0.0f, 0.0f, 0.0f};
  std::int16_t mColour = 0;
  std::int16_t mHead = kLeaf;
  // The slot in the manager's pool; picks the slot's model.
  int mPoolIndex = 0;
  SysShape::Joint* mHeadJoint = nullptr;
};

// The sprouts' pool of 100 with their files from
// "user/Arvell/objects/tuffhead" (without them the sprouts have no model).
// Births follow the plant creatures' birth mode: in mode 0 none once
// sprouts in use and plant creatures alive reach 100; mode 2 belongs to
// plant-creature births and is fatal here.
class Mgr : public FixedSizeItemMgr<Item> {
 public:
  static constexpr int kCapacity = 100;
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  void onAlloc(Item* item) override;
  Item* birth() override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  // Every alive sprout killed without a change to the statistics; every
  // sprout's sound object leaves the sound-object list.
  void killAll() override;
  void doViewportDraw(Viewport* viewport) override { doSimpleDraw(viewport); }
  // The heads: per head model and material, every visible sprout in use
  // showing that head at its head joint.
  void doSimpleDraw(Viewport* viewport);
  // Every sprout in use.
  template <typename F>
  void forEach(F&& f) {
    for (int i = 0; i < mMax; ++i) {
      if (isLive(i)) f(mArray[i]);
    }
  }
  // The head model of the sprout: 0 leaf, 1 bud, 2 flower, 3 and 4 the
  // bud and flower of colours 3 and 4.
  static int headModel(int colour, int head);

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  SysShape::AnimMgr* mAnimMgr = nullptr;
};

extern Mgr* mgr;

}  // namespace ItemTuffhead
}  // namespace Game
