// File: Game/ItemWeed.h
//
// Weed and pebble patches (`Game::ItemWeed`, creature type 1042, kind
// name "草と小石", item code "weed"): a circle of radius 75 holding up to
// a few dozen weeds (model 0) or pebbles (models 1 to 3) as flock members.
// Plant creatures that touch the patch pull or smash its members one at a
// time through `InteractFlockAttack`; a destroyed member may drop a honey
// drop, a pebble smashed by a plant creature shows the stone effect, and
// the patch switches itself off when its last member is gone. It collides
// with plant creatures only. The generator record holds the member count
// and, from local version "0001" on, the kind (1 weeds, any other value
// pebbles). Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/FlockMgr.h"
#include "Game/ItemDummyShape.h"
#include "Game/Interaction.h"

class QKRArchive;
class Q3DModelData;
class Viewport;

namespace Game {

// A hit on one member of a flock item: the item writes back the member's
// position and whether the hit destroyed or found no member.
class InteractFlockAttack : public Interaction {
 public:
  InteractFlockAttack(Creature* attacker, int index, float damage)
      : Interaction(attacker), mIndex(index), mDamage(damage) {}
  bool actItem(BaseItem* item) override;

  int mIndex;
  float mDamage;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  // Set when the member was destroyed or the slot held none.
  std::uint8_t mResult = 0;
};

namespace ItemWeed {

class WeedMgr;

struct Weed : public TFlock, public QKRHeapObject {
  // The model rotation about the vertical axis is drawn anew each time.
  void makeMatrix() override;
  bool isWeed() override { return mModelIndex == 0; }

  Vector3f mScale{1.0f, 1.0f, 1.0f};
  WeedMgr* mOwner = nullptr;
};

class WeedMgr : public TFlockMgr<Weed> {
 public:
  static constexpr int kWorkerLimit = 5;
  explicit WeedMgr(int capacity) : TFlockMgr<Weed>(capacity) { mWorkerLimit = kWorkerLimit; }
  // The bounding sphere, then every member placed at random in it.
  void setup(const Sys::Sphere& sphere, int kind);
};

struct InitArg : public CreatureInitArg {
  InitArg(int count, int kind) : mCount(count), mKind(kind) {}
  const char* getName() override { return "ItemWeed::InitArg"; }
  int mCount;
  int mKind;
};

class Item;

// The patch's one state: it waits.
struct State : public ItemState<Item> {
  State(int id, const char* name) : ItemState<Item>(id, name) {}
};
struct WaitState : public State {
  WaitState() : State(0, "wait") {}
};
struct FSM : public ItemFSM<Item> {
  void init(Item*) override {
    create(1);
    registerState(new WaitState());
  }
};

class Item : public FSMItem<Item, FSM, State> {
 public:
  static constexpr int kTypeId = 1042;
  static constexpr float kRadius = 75.0f;
  static constexpr int kWeedKind = 1;

  Item();
  ~Item() override;
  void onInit(CreatureInitArg* arg) override;
  // The matrix is a translation, and the members are placed.
  void onItemSetPosition() override;
  void makeTrMatrix() override {}
  // The machine, the collision sphere at the position, the flock's update;
  // the item switches off without members.
  void doAI() override;
  void updateBoundSphere() override;
  bool interactFlockAttack(InteractFlockAttack& interaction) override;
  BaseFlockMgr* getFlockMgr() override { return mFlockMgr; }
  bool getWorkRecord(WorkRecord& record) override;
  // Plant creatures only.
  bool ignoresCollisionWith(Creature* other) override;
  const char* getCreatureName() override { return "Weed"; }
  void drawFlock(Viewport* viewport);

  // The collision sphere's one joint: the item's matrix.
  struct DummyShape : public ItemDummyShape {
    using ItemDummyShape::ItemDummyShape;
  };
  DummyShape mDummyShape;
  WeedMgr* mFlockMgr = nullptr;
  // 1 weeds, any other value pebbles.
  int mKind = 0;
};

struct GenWeedParm : public GenItemParm {
  std::int16_t mKind = 0;
  int mCount = 50;
};

class Mgr : public NodeItemMgr<Item> {
 public:
  static constexpr int kModels = 4;
  Mgr();
  ~Mgr() override;
  // The patch models from the kind's archive (missing ones are not drawn).
  void onLoadResources() override;
  // Every patch's members, in list order, in the viewport pass.
  void doSimpleDraw(Viewport* viewport);
  void doViewportDraw(Viewport* viewport) override { doSimpleDraw(viewport); }

  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0001"); }
  GenItemParm* createGenParm() override { return new GenWeedParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  // 0 when the name's first four characters are "weed", -1 otherwise.
  static int compareName(const char* name);

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModels[kModels] = {};
};

extern Mgr* mgr;

}  // namespace ItemWeed
}  // namespace Game
