// File: Game/ItemUjamushi.h
//
// Insect swarms (`Game::ItemUjamushi`, creature type 1041, kind name
// "Ujamushi", item code "ujas"): a field item holding a flock of small
// flying insects inside a home sphere of radius 90. Placing it startles
// the plant creatures within 500; plant creatures swat the insects one at
// a time through `InteractFlockAttack`, and a swatted insect may drop a
// honey drop. The insects fly by boid rules (cohesion, alignment, spacing,
// bounds, wander, the swarm's centre, plant creatures and captains) whose
// weights come from the kind's parameter sets ("parms.txt" of the kind's
// text archive); the item drifts at random from one set to another. The
// costly neighbour searches run for each insect once in 30 updates, and
// the flight runs only while viewport 0 or 1 sees the swarm. The generator
// record holds the insect count. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/FlockMgr.h"
#include "Game/ItemDummyShape.h"
#include "Game/UpdateMgr.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"

class QKRArchive;
class Q3DModelData;
class Viewport;

namespace Game {

class InteractFlockAttack;
class Tuff;

namespace ItemUjamushi {

// One set of flight weights.
struct BoidParms : public Parameters {
  BoidParms();
  static constexpr int kCount = 15;
  // The entries in file order (for the blend).
  Parm<float>* entry(int i);

  Parm<float> mCohesion;     // p000
  Parm<float> mAlignment;    // p001 (the only weight not scaled by MaxSpeed)
  Parm<float> mSeparation;   // p002
  Parm<float> mBounds;       // p003
  Parm<float> mTarget;       // p004: the insect's own home point
  Parm<float> mRandom;       // p005
  Parm<float> mGohome;       // p006: the swarm's mean position
  Parm<float> mTuff;         // p008
  Parm<float> mNavi;         // p009
  Parm<float> mCollision;    // p010 (not used by the flight)
  Parm<float> mMaxSpeed;     // p011
  Parm<float> mFov;          // p012: half-angle in degrees
  Parm<float> mDistance;     // p013: neighbour radius beyond the body size
  Parm<float> mRotation;     // p014 (not used by the flight)
  Parm<float> mRandomAngle;  // p007: full spread in degrees
};

// The insects' own settings (defaults only: no file sets them).
struct UjaParms : public Parameters {
  UjaParms();
  Parm<float> mScale;        // u001: model scale; the body size is 10 x this
  Parm<float> mThrust;       // u002
  Parm<float> mLife;         // u003
  Parm<float> mMotionSpeed;  // u004: the wobble's speed
};

// The kind's list of flight weight sets: children holding one block each.
// Built with one default set. The sets live on the current kit heap, so
// they go with the float memory that holds the kind's manager.
class BoidParameter : public CNode {
 public:
  struct TNode : public CNode, public QKRHeapObject {
    TNode() : CNode("BoidParameter::TNode") {}
    BoidParms mParms;
  };

  BoidParameter();
  ~BoidParameter() override;
  // The count, then that many blocks, each into a new default set; the old
  // sets go. False, with no set left, when the count is negative or more
  // blocks than the remaining bytes can hold.
  bool read(Stream& stream);
  // out = set b x t + set a x (1 - t); a missing set is fatal.
  void blend(int a, int b, float t, BoidParms& out);
  void clearSets();
};

class UjaMgr;

struct Uja : public TFlock, public QKRHeapObject {
  enum : std::uint8_t { kFlying = 0, kLeaping = 2, kGathering = 3, kDigging = 4, kHidden = 6 };

  // Scale from the insect settings and the wobble, rotation (pitch,
  // heading, 0), the position lowered by the depth.
  void makeMatrix() override;
  bool isAlive() override { return mState != kHidden; }
  // The life falls by the amount; destroyed at 0 or below.
  bool damaged(float amount) override;

  Vector3f mHomePoint{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  float mHeading = 0.0f;
  Vector3f mWobbleScale{1.0f, 1.0f, 1.0f};
  float mWobblePhase = 0.0f;
  UjaMgr* mOwner = nullptr;
  UpdateContext mUpdateContext;
  Vector3f mAlignmentCache{0.0f, 0.0f, 0.0f};
  Vector3f mCohesionCache{0.0f, 0.0f, 0.0f};
  Vector3f mSpacingCache{0.0f, 0.0f, 0.0f};
  float mLife = 0.0f;
  std::uint8_t mState = kFlying;
  // Frames left of the current flight or rest.
  std::uint8_t mTimer = 0;
  bool mResting = false;
  float mDepth = 0.0f;
  float mPitch = 0.0f;
  Tuff* mTuff = nullptr;
  float mTuffDistance = 12800.0f;
};

class UjaMgr : public TFlockMgr<Uja> {
 public:
  static constexpr int kUpdateSlots = 30;
  static constexpr float kHomeRing = 120.0f;

  explicit UjaMgr(int capacity);
  ~UjaMgr() override;

  // The home sphere and the kind's settings, then every free slot born as
  // a flying insect at the centre.
  void setup(const Vector3f& centre, float radius, BoidParameter* sets, UjaParms* parms);
  // A set outside the list is fatal.
  void setBlend(int a, int b, float t);
  void gatherAll();
  void activateAll();
  void digAll();
  void refreshBoundSphere() override;
  // The flight of every insect in use, while viewport 0 or 1 sees the
  // swarm.
  void updateFlocks() override;
  // The body size, 10 x the model scale.
  float bodySize() const;
  float insectScale() const;

  Vector3f mHomeCentre{0.0f, 0.0f, 0.0f};
  float mHomeRadius = 0.0f;
  Vector3f mMeanPosition{0.0f, 0.0f, 0.0f};
  Vector3f mMeanVelocity{0.0f, 0.0f, 0.0f};
  UpdateMgr* mUpdateMgr = nullptr;
  int mBlendA = 0;
  int mBlendB = 0;
  float mBlendFactor = 0.0f;
  BoidParameter* mParmSets = nullptr;
  BoidParms mParms;
  UjaParms* mUjaParms = nullptr;

 private:
  void fly(Uja& uja, float dt);
  void wobble(Uja& uja, float speed, float dt);
};

struct InitArg : public CreatureInitArg {
  explicit InitArg(int count) : mCount(count) {}
  const char* getName() override { return "ItemUjamushi::InitArg"; }
  int mCount;
};

class Item;

struct State : public ItemState<Item> {
  State(int id, const char* name) : ItemState<Item>(id, name) {}
};
// Gathers the insects, then after 10 seconds activates them.
struct WaitState : public State {
  WaitState() : State(0, "wait") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  float mTimer = 0.0f;
};
struct ActiveState : public State {
  ActiveState() : State(1, "active") {}
  void init(Item* item, StateArg* arg) override;
};
// Digs the insects in, then after 10 seconds waits again (nothing enters
// it).
struct DigState : public State {
  DigState() : State(2, "dig") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  float mTimer = 0.0f;
};
struct FSM : public ItemFSM<Item> {
  void init(Item*) override;
};

class Mgr;

class Item : public FSMItem<Item, FSM, State> {
 public:
  static constexpr int kTypeId = 1041;
  static constexpr float kRadius = 90.0f;
  static constexpr float kStartleRadius = 500.0f;

  Item();
  ~Item() override;
  void onInit(CreatureInitArg* arg) override;
  // The matrix is a translation; the insects are born and the plant
  // creatures nearby startled.
  void onItemSetPosition() override;
  void makeTrMatrix() override {}
  // The machine, the collision sphere, the drift between weight sets, the
  // flight; the item switches off without insects.
  void doAI() override;
  void updateBoundSphere() override;
  bool interactFlockAttack(InteractFlockAttack& interaction) override;
  BaseFlockMgr* getFlockMgr() override { return mFlockMgr; }
  bool getWorkRecord(WorkRecord& record) override;
  // Plant creatures only.
  bool ignoresCollisionWith(Creature* other) override;
  void drawFlock(Viewport* viewport);
  Mgr* kindMgr();
  // Never pushed by what it touches.
  bool isPushable() override { return false; }

  // The collision sphere's one joint: the item's matrix.
  struct DummyShape : public ItemDummyShape {
    using ItemDummyShape::ItemDummyShape;
  };
  DummyShape mDummyShape;
  int mBlendA = 0;
  int mBlendB = 0;
  float mBlendFactor = 0.0f;
  int mSetCount = 0;
  float mBlendTimer = 0.0f;
  float mBlendPeriod = 0.0f;
  UjaMgr* mFlockMgr = nullptr;

 private:
  void driftBlend(float dt);
};

struct GenUjamushiParm : public GenItemParm {
  int mCount = 100;
};

class Mgr : public NodeItemMgr<Item> {
 public:
  static constexpr int kModels = 2;
  static constexpr const char* kFolder = "/user/Arvell/objects/ujamushi";

  Mgr();
  ~Mgr() override;
  // The two models (missing ones are not drawn) and the weight sets of
  // "parms.txt": a text archive without the file, or a file without a
  // set, stops the game. Without the text archive the one default set
  // stays.
  void onLoadResources() override;
  // Reads the weight sets from a file's bytes; a file without a set stops
  // the game naming it.
  void readParmSets(void* file, int bytes);
  void doSimpleDraw(Viewport* viewport);
  void doViewportDraw(Viewport* viewport) override { doSimpleDraw(viewport); }

  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0000"); }
  GenItemParm* createGenParm() override { return new GenUjamushiParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  // 0 when the name's first eight characters are "ujamushi", -1 otherwise.
  static int compareName(const char* name);

  BoidParameter mParmSets;
  UjaParms mUjaParms;
  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModels[kModels] = {};
};

extern Mgr* mgr;

}  // namespace ItemUjamushi
}  // namespace Game
