// File: Game/ItemPlant.h
//
// Fruit plants (`Game::ItemPlant`, creature type 1032, kind name "Plant",
// item code "plnt"): plants of the surface maps that grow small, medium,
// large and, when large, bear up to five fruit pellets at the tip of their
// stalk, refilling their empty slots every few seconds. Hits collect
// damage and drop one fruit whenever the damage passes the limit, and
// knock every clinging enemy off; an enemy eating takes the fruit nearest
// to it. The farm of the area makes a plant wither (its fruit destroyed,
// then no longer alive) while an intact rock covers it and revive (small
// again) when the rock is broken. The large plant's stalk sways under the
// creatures that cling to it and the fruit it carries. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/EnemyParmsBase.h"
#include "Game/Interaction.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysVTU/ShapeAnimation.h"

class QKRArchive;
class Q3DAnmColor;
class Q3DModelData;

namespace Game {

class CollPart;
class InteractFarmHaero;
class InteractFarmKarero;
class Pellet;

namespace Farm {
class Plant;
}  // namespace Farm

// An enemy eats from a plant: the fruit nearest to it goes.
class InteractEat : public Interaction {
 public:
  explicit InteractEat(Creature* eater) : Interaction(eater) {}
  bool actItem(BaseItem* item) override;
  // A living fruit lying on the field falls apart (its effect and sound)
  // and is gone; any other pellet refuses.
  bool actPellet(Pellet* pellet) override;
  // 1 a fruit of colour 1 was eaten, 0 one of another colour, 2 a pellet
  // of another kind.
  int mResult = 0;
};

namespace ItemPlant {

class Item;

// One fruit place at the stalk tip: the fruit (none when empty) and its
// place in the tip joint's frame.
struct FruitSlot : public CNode {
  Pellet* mPellet = nullptr;
  Matrix34 mLocal;
};

// The five places the fruit follow, at the tip joint.
struct FruitSlots {
  static constexpr int kCount = 5;
  void init(Matrix34* tip);

  FruitSlot mSlots[kCount];
  int mCount = kCount;
  Matrix34* mTip = nullptr;
};

// The four stalk joints and their sway: a damped spring of the bend
// towards a target, the joints above the first turned by growing shares
// of it.
struct StalkChain {
  static constexpr int kJoints = 4;
  static constexpr float kMinBend = -0.5235988f;
  static constexpr float kMaxBend = 0.69813174f;
  // Binds the joint matrices (null ones are skipped) and measures the
  // rest tilts, lengths and axis angles.
  void bind(Matrix34* joints[kJoints]);
  // One step of the spring and the joints placed from it.
  void sway(float target, float faceDir, float dt);

  Vector3f mBase{0.0f, 0.0f, 0.0f};
  Matrix34* mJoints[kJoints] = {};
  Matrix34 mRest[kJoints];
  float mRestAngle[kJoints] = {};
  float mRestTilt[kJoints] = {};
  float mLength[kJoints] = {};
  int mCount = kJoints;
  float mBend = 0.0f;
  float mBendVelocity = 0.0f;
};

struct PlantParms : public CreatureParms {
  struct Parms : public Parameters {
    Parms();
    Parm<float> mGrowSmall;   // p000: small to medium (s)
    Parm<float> mGrowMedium;  // p001: medium to large (s)
    Parm<float> mDropDamage;  // p002: damage above which one fruit drops
    Parm<float> mRefill;      // p003: between refills of a large plant (s)
    Parm<float> mRegrow;      // p004 (no behaviour uses it)
    Parm<float> mRotTime;     // p005: read by the fruit pellets
  };
  void read(Stream& stream) override { mPlantParms.read(stream); }
  Parms mPlantParms;
};

class State : public ItemState<Item> {
 public:
  State(int id, const char* name) : ItemState<Item>(id, name) {}
  virtual void farmWither(Item*) {}
  virtual void farmRevive(Item*) {}
};

class FSM : public ItemFSM<Item> {
 public:
  enum { kNormal = 0, kDamaged = 1, kGrowUp = 2, kKareru = 3, kCount = 4 };
  void init(Item* item) override;
};

class NormalState : public State {
 public:
  NormalState() : State(FSM::kNormal, "normal") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onDamage(Item* item, float damage) override;
  void farmWither(Item* item) override;
};

class DamagedState : public State {
 public:
  DamagedState() : State(FSM::kDamaged, "damaged") {}
  void init(Item* item, StateArg* arg) override;
  void onDamage(Item* item, float damage) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  void farmWither(Item*) override { mPendingWither = 1; }
  std::int16_t mPendingWither = 0;
};

class GrowUpState : public State {
 public:
  GrowUpState() : State(FSM::kGrowUp, "growup") {}
  void init(Item* item, StateArg* arg) override;
  void onDamage(Item* item, float damage) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  void farmWither(Item*) override { mPendingWither = 1; }
  std::uint8_t mPendingWither = 0;
};

// Withering: the fruit go, the wither blend plays; at its end the plant
// stops being alive (phase 1) and waits for a revive, whose motion's end
// makes it a small plant again.
class KareruState : public State {
 public:
  KareruState() : State(FSM::kKareru, "kareru") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
  void farmRevive(Item*) override {
    if (mPhase != 2) mReviveRequest = 1;
  }
  std::int16_t mPhase = 0;
  std::int16_t mReviveRequest = 0;
};

class Mgr;

class Item : public FSMItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemPlant";
  static constexpr int kTypeId = 1032;
  enum Stage { kSmall = 0, kMedium = 1, kLarge = 2, kWithered = 3 };
  enum Motion { kIdle = 0, kGrow = 1, kWither = 2, kRevive = 3, kHit = 4 };
  // The key event of the wither blend's end; 1000 ends an animation.
  static constexpr int kBlendEndEvent = 2000;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  // The shared colour animation at this plant's colour value.
  void onEntryModel() override { setColourFrame(mColourValue); }
  // The plant's own sound object (`TSM::Tsuyukusa`).
  void postConstruct() override;
  // The machine's frame; then, while the field is set up and play runs,
  // the sound object hears whether the plant is not withered.
  void doAI() override;
  void updateTrMatrix() override;
  void onStickStart(Creature* other) override;
  void onStickEnd(Creature* other) override;
  bool interactAttack(InteractAttack& attack) override;
  bool interactFarmKarero(InteractFarmKarero& interaction) override;
  bool interactFarmHaero(InteractFarmHaero& interaction) override;
  // Joins the farm nearest to it.
  void onItemSetPosition() override;
  void attachFarm();

  // The plant operations (the fruit-bearing plant implements them).
  virtual bool hasFruit() { return false; }
  virtual int getFruitCount() { return 0; }
  virtual Pellet* getNearestFruit(const Vector3f&) { return nullptr; }
  virtual void growFruits() {}
  virtual void killFruits() {}
  virtual void dropFruits(int) {}
  virtual void setColourFrame(float) {}
  void setColourMode(std::int16_t mode);
  void stepColour(float speed);
  virtual void setMotion(int) {}
  // The plant's matrix into the model, its calculation and a sway step
  // towards the target.
  virtual void calcModel(float) {}
  // Collected damage: one fruit drops above the limit, and every clinging
  // enemy is knocked off.
  virtual void addDamage(float) {}
  // The stalk sway's target for the clingers and fruit.
  float targetBend() { return targetBend(mClingCount, getFruitCount()); }
  static float targetBend(int clingers, int fruit);

  Farm::Plant* mFarmPlant = nullptr;
  // 0 always colour 0, 1 always colour 1, 2 colour 1 one time in ten.
  std::int16_t mFruitType = 0;
  float mColourValue = 0.0f;
  std::int16_t mColourMode = 0;
  int mClingCount = 0;
  float mDamage = 0.0f;
  int mStage = kSmall;
  float mTimer = 0.0f;
  float mJitter = 0.0f;
};

class Plant : public Item {
 public:
  Plant();
  ~Plant() override;
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doAnimation() override;
  bool interactEat(InteractEat& eat) override;
  void updateBoundSphere() override;
  bool hasFruit() override { return getFruitCount() > 0; }
  int getFruitCount() override;
  Pellet* getNearestFruit(const Vector3f& point) override;
  void growFruits() override;
  void killFruits() override;
  void dropFruits(int n) override;
  void setColourFrame(float frame) override;
  void setMotion(int type) override;
  void addDamage(float damage) override;
  void calcModel(float target) override;
  // Whether the collision tree's first stalk part became a tube.
  static bool stalkIsTube(CollPart* part);
  Mgr* kindMgr();

  SysShape::BlendAnimator mBlendAnimator;
  SysShape::BlendQuadraticFunc mBlendFunction;
  std::uint8_t mBlendFlag = 0;
  float mBlendSpeed = 0.0f;
  StalkChain mStalk;
  FruitSlots mFruits;
  // The colour from the fruit type for the next fruit (one draw for
  // type 2).
  int fruitColour();

 private:
  void buildCollision();
};

struct GenPlantParm : public GenItemParm {
  int mFruitType = 2;
};

// The plants' manager, code "plnt": the model, its colour animation, the
// animation list and the parameters ("user/Tresh/item/plantParms.txt";
// defaults without it).
class Mgr : public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  // The model and animation list; the kind's text archive missing is
  // fatal.
  void onLoadResources() override;
  Item* birth() override;
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0001"); }
  GenItemParm* createGenParm() override { return new GenPlantParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;

  PlantParms* mParms = nullptr;
  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  SysShape::AnimMgr* mAnimMgr = nullptr;
  // The shared colour animation "model.bpk" (a material colour key
  // animation), bound to every material of the model; its frame is each
  // plant's colour value while that plant is drawn (0 fresh, 1 withered).
  // Null without the file or for a file of another kind.
  Q3DAnmColor* mColourAnim = nullptr;

 private:
  void loadColourAnimation();
};

extern Mgr* mgr;

// The plant's parameters: the kind manager's, else built-in defaults.
PlantParms::Parms& plantParms();

}  // namespace ItemPlant
}  // namespace Game
