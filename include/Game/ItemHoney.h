// File: Game/ItemHoney.h
//
// The honey drops (`Game::ItemHoney`, creature type 1030, kind name
// "Honey", item code "mitu"): a small glob of a colour (0 yellow, which
// plant creatures drink to bloom; 1 red and 2 black, which a captain drinks
// for a spray of the first or second kind) that falls, splashes, sits
// wobbling and is drunk. Dying enemies, weeds and cut scenes make them at
// run time, a generator may place one. Each drop is a machine of six states
// (Fall, Bounce, Wait, Shrink, Touch, Demo) kept in a fixed array of 24 by
// the section's honey manager (which may be absent). A drinker asks
// `isAbsorbable` before it starts, drinks by sending `InteractAbsorb` and
// checks `isShrinking` at a later key of its drinking animation. A drop
// that ends its shrink or falls out of the world frees its slot. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/Interaction.h"

class ModelMgr;
class QKRArchive;
class Q3DModelData;

namespace Game {

// A drinker (a plant creature or a captain) drinks from a honey drop; the
// drop's current state answers (Wait and Touch start the shrink, Shrink
// accepts without restarting it, the others refuse).
class InteractAbsorb : public Interaction {
 public:
  explicit InteractAbsorb(Creature* drinker) : Interaction(drinker) {}
  bool actItem(BaseItem* item) override;
};

namespace ItemHoney {

enum StateID : int {
  kFall = 0,
  kBounce = 1,
  kWait = 2,
  kShrink = 3,
  kTouch = 4,
  kDemo = 5,
  kStateCount = 6,
};

constexpr int kYellow = 0;
constexpr int kRed = 1;
constexpr int kBlack = 2;

// Colour (0, 1 or 2; the byte of a larger value is kept) and whether the
// drop starts in Demo, an actor of a cut scene, instead of falling.
struct InitArg : public CreatureInitArg {
  explicit InitArg(int colour, bool demo = false)
      : mKind(static_cast<std::uint8_t>(colour)), mDemo(demo ? 1 : 0) {}
  const char* getName() override { return "ItemHoney::InitArg"; }
  std::uint8_t mKind;
  std::uint8_t mDemo;
};

class Item;
class Mgr;

// A drop's state: the item callbacks, then a creature's touch, a drink and
// whether a drink would be taken (nothing and false by default). The
// machine's owner is always the drop.
struct State : public CItemState {
  State(int id, const char* name) : CItemState(id, name) {}
  virtual void onTouch(Item*, CollEvent&) {}
  virtual bool onAbsorb(Item*, InteractAbsorb&) { return false; }
  virtual bool isAbsorbable(Item*) { return false; }
};

struct FallState : public State {
  FallState() : State(kFall, "fall") {}
  void onBounce(CFSMItem* item, Sys::Triangle* triangle) override;
};

// The landing: animation 3, the velocity stopped, sound 14336 and the
// colour's splash; waits once the animation sends a key.
struct BounceState : public State {
  BounceState() : State(kBounce, "bounce") {}
  void init(CFSMItem* item, StateArg* arg) override;
  void onKeyEvent(CFSMItem* item, const SysShape::KeyEvent& event) override;
};

// At rest: a creature moving through it at speed 10 or more makes it
// wobble, except a drinker of its colour and another drop.
struct WaitState : public State {
  WaitState() : State(kWait, "wait") {}
  void init(CFSMItem* item, StateArg* arg) override;
  void onTouch(Item* item, CollEvent& event) override;
  bool onAbsorb(Item* item, InteractAbsorb& absorb) override;
  bool isAbsorbable(Item*) override { return true; }
};

// Being drunk: the drop dies at the animation's key.
struct ShrinkState : public State {
  ShrinkState() : State(kShrink, "shrink") {}
  void init(CFSMItem* item, StateArg* arg) override;
  void onKeyEvent(CFSMItem* item, const SysShape::KeyEvent& event) override;
  bool onAbsorb(Item*, InteractAbsorb&) override { return true; }
  bool isAbsorbable(Item*) override { return true; }
};

// A wobble: a captain touching it hears sound 2059 once per wobble; back to
// Wait at the animation's key.
struct TouchState : public State {
  TouchState() : State(kTouch, "touch") {}
  void init(CFSMItem* item, StateArg* arg) override;
  void onKeyEvent(CFSMItem* item, const SysShape::KeyEvent& event) override;
  void onTouch(Item* item, CollEvent& event) override;
  bool onAbsorb(Item* item, InteractAbsorb& absorb) override;
  bool isAbsorbable(Item*) override { return true; }

  std::uint8_t mNaviSoundPlayed = 0;
};

// A cut scene's actor: wobbles on; the drop leaves it for Wait when its cut
// scene ends.
struct DemoState : public State {
  DemoState() : State(kDemo, "demo") {}
  void init(CFSMItem* item, StateArg* arg) override;
  void onKeyEvent(CFSMItem* item, const SysShape::KeyEvent& event) override;
};

struct FSM : public ItemFSM<CFSMItem> {
  void init(CFSMItem*) override;
};

class Item : public CFSMItem {
 public:
  static constexpr int kTypeId = 1030;
  static constexpr const char* kFile = "src/plugProjectArvellU/itemHoney";
  static constexpr float kRadius = 15.0f;
  static constexpr float kMapRadius = 7.5f;
  static constexpr std::uint32_t kBounceSound = 14336;
  static constexpr std::uint32_t kNaviTouchSound = 2059;
  // Below this squared horizontal speed a touch does not wobble the drop.
  static constexpr float kWobbleSpeedSq = 100.0f;

  Item();
  ~Item() override;
  StateMachine<CFSMItem>* createFSM() override { return new FSM(); }
  // The slot's model (from the manager's pool), the colour (from the argument, else one draw of
  // the game's rand), animation 0 at speed 30, then Fall or Demo; alive.
  void onInit(CreatureInitArg* arg) override;
  // Falls under gravity while not held and in Fall; otherwise still.
  void doSimulation(float dt) override;
  void onStartCapture() override;
  void onUpdateCapture(Matrix34& local) override;
  void onEndCapture() override;
  void collisionCallback(CollEvent& event) override;
  // A drop in Demo goes back to Wait.
  void onMovieEnd(bool actor) override;
  const char* getCreatureName() override { return "Honey"; }
  void makeTrMatrix() override;
  // The machine, then the fall-out check: a drop below -500 dies and
  // frees its slot.
  void doAI() override;
  // The colour into colour register 0 of the "mitu1" material (a model
  // without it stops the game with "no mat mitu1\n").
  void onEntryModel() override;
  float getMapCollisionRadius() override { return kMapRadius; }
  bool interactAbsorb(InteractAbsorb& absorb) override;
  void updateBoundSphere() override;

  bool isAbsorbable();
  // Resting: Wait or Touch.
  bool isWaiting();
  bool isShrinking() { return getStateID() == kShrink; }
  // Alive flag off, the creature's kill, the slot back to the manager.
  void die();
  // The manager whose array holds the drop (null for a drop of none).
  Mgr* owner();
  State* state() { return static_cast<State*>(mCurrentState); }

  // 0 yellow, 1 red, 2 black; a larger value draws black without a splash.
  std::uint8_t mHoneyKind = 0;
};

class Mgr : public FixedSizeItemMgr<Item> {
 public:
  static constexpr int kItemCount = 24;
  Mgr();
  ~Mgr() override;
  // The drop model and animation list from "user/Arvell/objects/honey"
  // (missing files leave the drops without a model), the 24 drops, then
  // the pool of their 24 models (two views each).
  void onLoadResources() override;
  // The model of the drop's slot, built anew in the slot's own heap; null
  // without model data.
  SysShape::Model* createModel(Item* item);
  // A drop of random colour in Fall at the position; null when all 24
  // live. The rotation is not used.
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  SysShape::AnimMgr* mAnimMgr = nullptr;
  ModelMgr* mModelMgr = nullptr;
};

extern Mgr* mgr;

}  // namespace ItemHoney
}  // namespace Game
