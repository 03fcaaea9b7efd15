// File: Game/ItemTreasure.h
//
// The buried-treasure mound: an invisible item that holds a buried pellet
// by a matrix, takes the plant creatures' attacks as digging, raises the
// pellet a quarter of its depth at a time and lets it go with a small
// jump once the depth reaches 0. While more than 85 % buried only plant
// creatures of colour 4 touch it. A mound a generator places has no
// pellet and ignores damage. Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/EnemyParmsBase.h"
#include "Game/WorkItem.h"

namespace Game {

class Pellet;

namespace ItemTreasure {

class Item;

class State : public ItemState<Item> {
 public:
  State(int id, const char* name) : ItemState<Item>(id, name) {}
};

class FSM : public ItemFSM<Item> {
 public:
  enum { kNormal = 0, kCount = 1 };
  void init(Item* item) override;
};

class NormalState : public State {
 public:
  NormalState() : State(FSM::kNormal, "normal") {}
  void init(Item* item, StateArg* arg) override;
  void onDamage(Item* item, float damage) override;
};

struct TreasureParms : public CreatureParms {
  // "Plant::Parms": the dig life of each quarter of the depth, deepest
  // first.
  struct Parms : public Parameters {
    Parms();
    Parm<float> mLife0;  // p000: depth / depth max 0.75 or more
    Parm<float> mLife1;  // p001: 0.5 to below 0.75
    Parm<float> mLife2;  // p002: 0.25 to below 0.5
    Parm<float> mLife3;  // p003: below 0.25
  };
  void read(Stream& stream) override { mTreasureParms.read(stream); }
  Parms mTreasureParms;
};

class Item : public WorkItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemTreasure";
  static constexpr int kTypeID = 1038;
  static constexpr std::uint32_t kDigSound = 14386;
  static constexpr std::uint32_t kDugOutSound = 14387;
  static constexpr float kNoPelletRadius = 10.0f;
  static constexpr float kShallowRatio = 0.85f;
  // The versus yellow marble lies this deep whatever its configuration.
  static constexpr float kVsYellowDepth = 20.0f;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  const char* getCreatureName() override { return "Treasure"; }
  void doAI() override;
  bool interactAttack(InteractAttack& attack) override;
  bool getVectorField(const Sys::Sphere& sphere, Vector3f& out) override;
  float getWorkDistance(const Sys::Sphere& sphere) override;
  void updateBoundSphere() override;
  void onItemSetPosition() override;
  void makeTrMatrix() override { mBaseTrMatrix.makeT(mPosition); }
  // Beyond 85 % buried every creature but a colour-4 plant creature.
  bool ignoresCollisionWith(Creature* other) override;

  // The pellet to hold (none: nothing but the holding matrix changes):
  // captured at the mound, its depth from its configuration.
  void setPellet(Pellet* pellet);
  // A pellet lies no more than 85 % buried.
  bool isShallow();
  // What the plant creatures' work search asks.
  bool isDugOut() override { return isShallow(); }
  // The digging: the first dig of a fully buried story treasure asks for
  // its cut scene; each quarter of the depth takes its own life. Damage
  // on a mound without pellet is ignored.
  void dig(float damage);
  // The dig life for a depth: p003 below a quarter of the depth max, p002
  // below half, p001 below three quarters, p000 above.
  float lifeFor(float depth);
  float getDepthMax();
  float getMoundRadius();

  float mDigLife = 0.0f;
  float mDepth = 0.0f;
  Pellet* mPellet = nullptr;
  Matrix34 mHoldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  float mPendingDamage = 0.0f;

 private:
  void digOut();
};

// Code "trsr": no archive, model or animations; the parameters
// ("user/Tresh/item/treasureParms.txt"; the defaults when it does not
// load). A generator's mound has no pellet.
class Mgr : public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override {}
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;

  TreasureParms* mParms = nullptr;
};
extern Mgr* mgr;

}  // namespace ItemTreasure
}  // namespace Game
