// File: Game/Pellet.h
//
// Pellets as the cave rooms and the map builder reach them: the pellet
// configurations by list kind (0 numbers, 1 fruit, 2 corpses, 3 treasures,
// 4 items) and name, the init arguments made from a pellet code (kind in
// the high byte, configuration index in the low byte) or a global pellet
// index, the "used" marks of configurations (a unique treasure already
// collected is refused), the birth of a pellet, and the buffer of pellets
// the enemies carry out of a floor. The pellets' behaviour comes with the
// pellet kinds. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/CarryInfoMgr.h"
#include "Game/DynCreature.h"
#include "Game/Interaction.h"
#include "Game/PelletList.h"
#include "Game/PelletState.h"
#include "Game/PelletView.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Parameters.h"

namespace TexCaster {
class Caster;
}

namespace Game {

class BasePelletMgr;

struct PelletInitArg : public CreatureInitArg {
  const char* getName() override { return "PelletInitArg"; }
  // The config's name (null: by kind and index).
  const char* mConfigName = nullptr;
  int mListKind = -1;
  int mConfigIndex = -1;
  // The creature the pellet stands for (null).
  PelletView* mView = nullptr;
  // Set: no refusal of a collected unique treasure.
  std::uint8_t mKeepUnique = 0;
  // The pellet's model is there already (a parked object reused).
  std::uint8_t mModelGiven = 0;
  // The minimum carriers lowered to the plant creatures on the field.
  std::uint8_t mFitToField = 0;
  // Birth takes a parked object of the same config.
  std::uint8_t mReuseParked = 0;
  // Carrier counts replacing the config's; both must be set (-1 none).
  int mMinCarriers = -1;
  int mMaxCarriers = -1;
  // How the pellet enters the world: 0 lying (Normal), 1 growing out of
  // the ground (Appear), 3 the picture book (Zukan), any other value
  // scaling up (ScaleAppear; enemy drops use 2).
  std::int16_t mState = 0;
  // A boss's drop, and the mark every enemy drop sets.
  std::uint8_t mBossDrop = 0;
  std::uint8_t mEnemyDrop = 0;
  std::int16_t mColour = 0;
};

// A number pellet of a value (1, 5, 10 or 20) and colour (0 to 2): the
// configuration "number1", "number5", "number10" or "number20".
struct PelletNumberInitArg : public PelletInitArg {
  PelletNumberInitArg(int value, int colour);
  int mValue;
};

// A pellet of an index code (kind << 24 | configuration): the config's
// name, and a colour of one draw (0 to 2). An unknown kind or index is a
// fatal assertion.
struct PelletIndexInitArg : public PelletInitArg {
  explicit PelletIndexInitArg(int code);
};

// Kill with the keep flag: the pool keeps the object's place reserved.
struct PelletKillArg : public CreatureKillArg {
  explicit PelletKillArg(bool keep = false) : mKeep(keep ? 1 : 0) {}
  const char* getName() override { return "PelletKillArg"; }
  std::uint8_t mKeep;
};

// kind << 24 | configuration index.
inline int makeIndexCode(int kind, int index) { return kind << 24 | (index & 0xFFFFFF); }

// Who moves a pellet when the carrying group (id 0) and an enemy that
// drags pellets away (its own id) both ask: the owner's request holds
// until a strictly stronger one takes over, after a half-second pause in
// which the pellet stands still.
class PelletMoveArbiter {
 public:
  static constexpr float kSwitchPause = 0.5f;
  void reset();
  bool request(int id, const Vector3f& direction, float strength);
  bool canRequest(int id, float strength) const;
  void release(int id);
  // False without an owner; during the switch pause the pause counts down
  // by the frame time and the direction is zero.
  bool getDirection(Vector3f& out);

  std::int16_t mOwner = -1;
  float mStrength = 0.0f;
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
  float mPause = 0.0f;
};

// A pellet is a rigid body (a dynamic creature) whose dynamic particles
// come from its config ("numparticles", "radius", "height",
// "particletype"), or a simple sphere of half its height (dynamics
// "never"): it falls, rolls and settles on the map and the platforms, is
// carried along the move arbiter's direction, and a pellet that falls out
// of the world comes back at an open way point. The pellet position is
// the body's, the base matrix the body's rotation about its centre of
// mass, and the model takes it with the pellet's scale.
class Pellet : public DynCreature, public SysShape::MotionListener, public CarryInfoOwner {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/pelletMgr";
  // Dynamics modes: always a rigid body, only while near, never.
  static constexpr std::uint8_t kDynamicsAlways = 0;
  static constexpr std::uint8_t kDynamicsLOD = 1;
  static constexpr std::uint8_t kDynamicsNever = 2;
  // Landing sounds by size class (p_radius above 10, above 30); in water.
  static constexpr std::uint32_t kLandSound = 14344;
  static constexpr std::uint32_t kSplashSound = 14347;
  // A story treasure or item lying free while the area still has some.
  static constexpr std::uint32_t kTreasureHum = 16386;
  // How far a pellet that fell out comes back from exit holes and
  // geysers, and how high above the floor.
  static constexpr float kFallOutClearance = 70.0f;
  static constexpr float kFallOutDrop = 100.0f;
  // How far the body moves along its up axis when it is lifted.
  static constexpr float kLiftHeight = 4.0f;

  Pellet();
  ~Pellet() override;
  bool stimulate(Interaction& interaction) override;
  bool keepsTuffsLast() override { return true; }

  // ---- The creature face (PelletMotion.cpp) ----
  Vector3f getPosition() override { return mPosition; }
  float getFaceDir() override { return mFaceDir; }
  void setFaceDir(float angle) { mFaceDir = angle; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = mBoundingRadius;
  }
  // Radius the bounding sphere's with a view, else the cell radius.
  void getLODSphere(Sys::Sphere& sphere) override;
  float getCellRadius() override { return mCellRadius; }
  // The pellet position, then the placement (`onPlace`).
  void onSetPosition(const Vector3f& position) override;
  // Rotation about the centre of mass, at the pellet position.
  void updateTrMatrix() override;
  // The sound object (two channels over the creature) while the section's
  // sound-object list exists.
  void postConstruct() override;
  void doAnimation() override;
  void doEntry() override;
  // The falling-out check: a pellet below -500 comes back at the nearest
  // open way point clear of exit holes and geysers.
  void doSimulation(float frameTime) override;
  // The first floor or water contact: the landing sound by size (none for
  // carcasses on land), the splash in water.
  void bounceCallback(Sys::Triangle* triangle) override;
  void getShadowParam(ShadowParam& param) override;
  bool needShadow() override;
  void onStartCapture() override;
  void onUpdateCapture(Matrix34& local) override;
  void onEndCapture() override;
  bool inWater() override { return mInWater != 0; }
  bool getVectorField(const Sys::Sphere&, Vector3f&) override { return true; }
  void* getSoundObject() override { return mSoundObj; }
  Vector3f* getSoundPosition() override { return &mPosition; }
  const char* getCreatureName() override { return getConfigName(); }
  std::int32_t getCreatureID() override { return getConfig() != nullptr ? getConfig()->mIndex : -1; }
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  // Sound id on the sound object; "(%s) no mSoundCreature\n" without one.
  void startSound(std::uint32_t id);
  // Placement: the body at the position with no rotation, the particles
  // and the inertia of a solid cylinder.
  virtual void onPlace(const Vector3f& position);
  virtual void onFirstBounce() {}
  virtual void onSimulated(float speed) {}
  virtual void onCaptureEnd(const Vector3f& position) {}
  // The sparkle at the position (only number pellets have one; the other
  // kinds do nothing).
  virtual void startKiraEffect(const Vector3f& position) {}
  virtual void onEntryShape() {}
  // The last step of a drawn pellet's entry: its model into the draw
  // buffers.
  virtual void entryShape();
  void enableShadow();
  void disableShadow();
  // The rotation of the matrix as the body's orientation (face direction
  // from it); an angle as face direction, turning the base matrix.
  void setOrientation(const Matrix34& matrix);
  void setOrientationAngle(float angle);
  // The config's dynamic particles, and their centre of mass.
  void setupParticles();
  // The once-a-frame movement (from doAnimation).
  void updateMotion();
  bool isLiftedOrLocked() const { return mCarryLock != 0 || isLifted(); }
  // 0 up axis up, 1 down, 2 level (always 0 with dynamics "never").
  int getUpSide();
  // While lifted: up by 2 on a wall met head-on, else down by 1.
  void updateWallCounter(const MoveInfo& info);
  // The level of detail; a cut-scene actor is forced visible.
  void refreshLOD();

  void* mSoundObj = nullptr;
  std::uint32_t mLastSoundId = 0;
  int mSoundStarts = 0;
  SysShape::Animator mAnimator;
  float mAnimSpeed = 0.0f;
  // The extra joint animation of a config with "num_pmotions": over the
  // same animations, it drives the joint "pmotion", advancing once a frame
  // for each of them.
  SysShape::Animator mPMotionAnimator;
  int mPMotionCount = 0;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mFaceDir = 0.0f;
  float mBoundingRadius = 10.0f;
  float mCellRadius = 10.0f;
  std::uint8_t mDynamicsMode = kDynamicsAlways;
  std::uint8_t mSimulate = 1;
  std::uint8_t mBouncedOnce = 0;
  std::uint8_t mInWater = 0;
  std::uint8_t mFloorContact = 0;
  std::uint8_t mResting = 0;
  std::uint8_t mDugOut = 0;
  std::uint8_t mShadowOn = 0;
  WaterBox* mWaterBox = nullptr;
  // The versus kinds a configuration name gives.
  static constexpr std::uint8_t kVsFlower = 3;
  static constexpr std::uint8_t kVsRedMarble = 4;
  static constexpr std::uint8_t kVsBlueMarble = 5;
  static constexpr std::uint8_t kVsYellowMarble = 6;
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  // The drop hook: where an enemy let it fall.
  void setDropPosition(const Vector3f& at) {
    mDropPosition = at;
    mDropped = 1;
  }
  virtual float getPelletHeight() { return mHeight; }
  bool isTreasureOrItem() const { return mListKind == 3 || mListKind == 4; }
  // The kind code (0 number, 1 carcass, 2 fruit, 3 treasure, 4 item).
  virtual int getKind() { return mListKind; }
  // The config's name ("no config pellet" without one) and index.
  const char* getConfigName();
  int getConfigIndex();
  // The kind manager that owns the object, and its place in the pool.
  BasePelletMgr* mPelletMgr = nullptr;
  int mObjectIndex = -1;

  int mListKind = -1;
  int mConfigIndex = -1;
  // From the configuration name at init: "tobbo" 0, "vesk" 1, "flower_red"
  // 3, "be_dama_red_l" 4, "be_dama_blue_l" 5, "be_dama_yellow_l" 6, any
  // other 2.
  std::uint8_t mVsKind = 2;
  float mHeight = 10.0f;
  std::uint8_t mHasTextureCaster = 0;
  // A treasure's or item's shadow texture on the ground where a generator
  // or a cave room placed it: twice "p_radius" wide, turned by one draw;
  // hidden while something holds the pellet, else faded in over 0.5 s.
  // Once per object (a pellet that has one keeps it).
  void setupTextureCaster();
  TexCaster::Caster* mTextureCaster = nullptr;
  // Set for a pellet a generator made, until it has appeared.
  std::uint8_t mAppearing = 0;
  void setupAppear() { mAppearing = 1; }
  // Set while plant creatures carry it (the carrying comes with the pellet
  // kinds).
  std::uint8_t mCarried = 0;
  // Whether plant creatures hold it.
  bool isPicked() const { return mCarried != 0; }
  // The colour of the tufflets carrying it (-1 none or mixed).
  std::int16_t mCarrierColour = -1;
  // ---- The state machine (PelletState.cpp) ----
  FSMState<Pellet>* getCurrState() { return mCurrentState; }
  void setCurrState(FSMState<Pellet>* state) { mCurrentState = static_cast<PelletState*>(state); }
  // The current state's id, Normal (0) before the machine started.
  int getStateID() const { return mCurrentState != nullptr ? mCurrentState->mId : PELSTATE_Normal; }
  bool isPickable() { return mCurrentState == nullptr || mCurrentState->isPickable(); }
  bool isBuried() { return mCurrentState != nullptr && mCurrentState->isBuried(); }
  bool isAppeared() { return mCurrentState == nullptr || mCurrentState->isAppeared(); }
  // The machine's step.
  void doAI();
  // A nest starts to suck it in.
  virtual void onSuckStart() {}
  PelletFSM* mFsm = nullptr;
  PelletState* mCurrentState = nullptr;
  Vector3f mScale{1.0f, 1.0f, 1.0f};
  std::uint8_t mBossDrop = 0;
  std::uint8_t mEnemyDrop = 0;
  std::int16_t mColour = 0;
  Vector3f mDropPosition{0.0f, 0.0f, 0.0f};
  std::uint8_t mDropped = 0;
  // Frames an item waits before it can be carried (the pickup lock);
  // counted down each frame.
  std::int32_t mCarryWait = 0;
  // In the story plant creatures do not pick the pellet up while its
  // pickup lock runs.
  bool isPickupLocked() const;
  // The body this pellet is the carcass of.
  PelletView* mView = nullptr;
  // The configuration set on the pellet, else the pellet lists' entry of
  // its kind and index (null when neither is known).
  PelletConfig* getConfig();
  PelletConfig* mConfig = nullptr;
  // A versus marble that came back out of its own nest.
  virtual void onReturned() {}

  // The birth's model steps: the owner's model of the config (unless a
  // parked object keeps its own), its animation list, the cell radius of
  // twice the model's radius, and the collision parts on the model.
  void setupModel(PelletInitArg* init);

  // ---- What each kind adds (the kinds' classes override these) ----
  // At the end of every birth, once the config is known.
  virtual void onKindInit(PelletInitArg*) {}
  // Right after the owner made the birth's model.
  virtual void onModelCreated() {}
  // The versus rules' value of the kind (-1 none).
  virtual int getKindValue() { return -1; }
  // The first lift, every later lift, put down.
  virtual void onCarryStart() {}
  virtual void onCarryRestart() {}
  virtual void onCarryEnd() {}

  // ---- Burying (PelletBury.cpp) ----
  // The config's "depth", "depth_max" (0 without a config), and the
  // mound radius over the dig progress t (0 to 1) from "depth_a" to
  // "depth_d"; t outside 0..1 stops the game ("T2Assert") and gives 0.
  float getBuryDepth();
  float getBuryDepthMax();
  float getBuryDepthCurve(float t);
  // Buried with a mound now: "depth" above 0 and never dug out, not in the
  // picture book, not held; in the versus mode the marbles of characters
  // 4 and 5 never are. Without a "depth_max" nothing is buried (no dig
  // could bring it out).
  bool needsMound();
  // The placement's first step: a buried pellet gets its mound there
  // ("がっかり\n" when none can be born).
  void placeInMound();
  // The depth its mound holds it at now.
  float mBuryDepthNow = 0.0f;
  // The dug-out flag, one byte. Loaded back, a pellet whose nearest way
  // point is a nest's or the ship's moves to the nearest way point that is
  // none of theirs, half its height above it.
  void doSave(Stream& stream) override;
  void doLoad(Stream& stream) override;

  // ---- Carrying (PelletCarry.cpp) ----
  // A ring of min(maximum carriers, 128) slots at "p_radius" around the
  // pellet; slot 9999 holds on anywhere. The carriers' counts by colour,
  // their carry strength, the lift, the goal nest, the stuck and wall
  // counters and the one carry velocity request that moves the pellet.
  static constexpr int kMaxSlots = 128;
  static constexpr int kAnySlot = 9999;
  bool isSlotFree(int slot) override;
  std::int16_t getFreeStickSlot() override;
  std::int16_t getNearestFreeStickSlot(Vector3f& position) override;
  std::int16_t getRandomFreeStickSlot() override;
  // 9999, or -1 while the carry lock is set.
  std::int16_t getAnyStickSlot() { return mCarryLock != 0 ? -1 : static_cast<std::int16_t>(kAnySlot); }
  void onSlotStickStart(Creature* sticker, int slot) override;
  void onSlotStickEnd(Creature* sticker, int slot) override;
  void calcStickSlotGlobal(int slot, Vector3f& position) override;
  void resetCarry();
  int getSlotCount();
  int getTotalCarriers() const;
  int getCarriers(int colour) const;
  // The carriers' colour counts times their strength (10 for colour 3).
  int getCarryPower() const;
  // The summed carry powers of the tuffs holding it.
  float getCarryStrength() const { return mCarryStrength; }
  int getMinCarry() const { return mMinCarry; }
  int getMaxCarry() const { return mMaxCarry; }
  float getConfigPRadius() const { return mPRadius; }
  float getConfigHeight() const { return mHeight; }
  void incStuckCounter() {
    if (mStuckCounter < 10) ++mStuckCounter;
  }
  bool isLifted() const { return (mCarryFlags & 1) != 0; }
  // Every carrying slot taken, or lifted.
  bool isBeingCarried();
  // Lifted: the carry animation (animation 0 from its start unless it is
  // still running out to its end) at 30 frames a second; put down: it
  // runs to its end and starts again there, held while the pellet lies.
  void startCarryMotion();
  void endCarryMotion(bool arrived);
  std::uint8_t mAnimStopRequested = 0;
  // The nest the carriers head for (null when none).
  Onyon* getGoalNest();
  // In the versus mode a new goal starts the carry again (its music
  // follows the goal).
  void setGoalColour(int colour);
  // The move arbiter's request (the carrying group is id 0).
  bool requestCarryVelocity(int id, const Vector3f& velocity, float priority) {
    return mMoveArbiter.request(id, velocity, priority);
  }
  // The arbiter reset and the pellet stopped.
  void resetCarryDynamics();
  // The carry numbers over the pellet while carriers hold it (when more
  // than one can): their power over the minimum, in the goal's colour.
  void getDisplayParam(CarryInfoParam& param) override;
  void removeCarryInfo();
  CarryInfoList* mCarryInfo = nullptr;

  std::uint32_t mSlotBits[kMaxSlots / 32] = {};
  float mSlotAngleOffset = 0.0f;
  std::int32_t mCarriersByColour[7] = {};
  std::int32_t mOtherCarriers = 0;
  float mCarryStrength = 0.0f;
  std::int32_t mMinCarry = 1;
  std::int32_t mMaxCarry = 1;
  float mPRadius = 10.0f;
  std::uint8_t mCarryLock = 0;
  std::uint8_t mCarryFlags = 0;
  std::int32_t mGoalColour = 5;
  std::int32_t mStuckCounter = 0;
  std::int32_t mWallCounter = 0;
  PelletMoveArbiter mMoveArbiter;
  // The state a returned marble grows back in.
  static constexpr std::int16_t kScaleAppearState = 5;
};

// The goal nest sucks a delivered pellet in: the pellet waits for any cut
// scene (GoalWait), then flies into the nest, which hears of its arrival
// and intake (Goal).
class InteractSuck : public Interaction {
 public:
  explicit InteractSuck(Creature* nest) : Interaction(nest) {}
  bool actPellet(Pellet* pellet) override;
};

// The nest has taken in the pellet a creature sticks to: it lets go.
class InteractSuckFinish : public Interaction {
 public:
  explicit InteractSuckFinish(Creature* pellet) : Interaction(pellet) {}
  // Only thieves answer: they let go and are lifted with the pellet.
  bool actEnemy(EnemyBase* enemy) override;
};

// The settings a generator keeps for one placed pellet: its configuration.
struct PelletGenParm : public QKRHeapObject {
  virtual ~PelletGenParm() = default;
  int mConfigIndex = -1;
};

namespace PelletList {
constexpr int kListCount = 5;
constexpr int kMaxConfigs = 256;
// Name look-ups over the pellet lists (lists 0 to 4 in turn): the index of
// the config of exactly that name (listOut the list), or -1.
int findName(const char* name, int& listOut);
// The first config, in list order, whose name begins with `prefix`
// (listOut the list), or -1.
int findByPrefix(const char* prefix, int& listOut);
// The name of a config, or null.
const char* nameOf(int list, int index);
// Appends a config of that name, every other key at its default, to a
// list (the lists are made empty first when none are loaded): for tools
// and tests that build their lists in code. The configs already in the
// list keep their names and indices only.
void add(int list, const char* name);
// Drops the lists.
void clear();
// The configs a list holds (0 without lists).
int countOf(int list);
}  // namespace PelletList

}  // namespace Game

#include "Game/PelletMgr.h"
