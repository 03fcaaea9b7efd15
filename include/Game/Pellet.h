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
#include "Game/Interaction.h"
#include "Game/PelletList.h"
#include "Game/PelletView.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Parameters.h"

namespace Game {

struct PelletInitArg : public CreatureInitArg {
  const char* getName() override { return "PelletInitArg"; }
  int mListKind = -1;
  int mConfigIndex = -1;
  // The state the pellet starts in (enemy drops use 2; -1 none).
  std::int16_t mState = -1;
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

// A pellet of the global pellet index (kind x 256 + configuration).
struct PelletIndexInitArg : public PelletInitArg {
  explicit PelletIndexInitArg(int index) {
    mListKind = index >> 8;
    mConfigIndex = index & 0xFF;
  }
};

class Pellet : public BaseItem {
 public:
  Pellet() {
    mObjectTypeID = 1025;
    mCollisionBuffer.alloc(this, 8);
  }
  bool stimulate(Interaction& interaction) override;
  bool keepsTuffsLast() override { return true; }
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

  int mListKind = -1;
  int mConfigIndex = -1;
  // From the configuration name at init: "tobbo" 0, "vesk" 1, "flower_red"
  // 3, "be_dama_red_l" 4, "be_dama_blue_l" 5, "be_dama_yellow_l" 6, any
  // other 2.
  std::uint8_t mVsKind = 2;
  float mHeight = 10.0f;
  Matrix34 mOrientation = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::uint8_t mHasTextureCaster = 0;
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
  // The state it was started in; lying in its normal state is 0.
  std::int16_t mState = -1;
  int getStateID() const { return mState < 0 ? 0 : mState; }
  std::uint8_t mBossDrop = 0;
  std::uint8_t mEnemyDrop = 0;
  std::int16_t mColour = 0;
  Vector3f mDropPosition{0.0f, 0.0f, 0.0f};
  std::uint8_t mDropped = 0;
  // Frames an item waits before it can be carried.
  std::int32_t mCarryWait = 0;
  // The body this pellet is the carcass of.
  PelletView* mView = nullptr;
  // The configuration set on the pellet, else the pellet lists' entry of
  // its kind and index (null when neither is known).
  PelletConfig* getConfig();
  PelletConfig* mConfig = nullptr;
  // A versus marble that came back out of its own nest.
  virtual void onReturned() {}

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
  void onSlotStickStart(Creature* sticker, int slot) override;
  void onSlotStickEnd(Creature* sticker, int slot) override;
  void calcStickSlotGlobal(int slot, Vector3f& position) override;
  void doSimulation(float frameTime) override;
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
  void startCarryMotion();
  void endCarryMotion(bool arrived);
  // The nest the carriers head for (null when none).
  Onyon* getGoalNest();
  void setGoalColour(int colour) { mGoalColour = colour; }
  // Accepted when nobody moves it, the id is the mover's, or the priority
  // is higher than the mover's.
  bool requestCarryVelocity(int id, const Vector3f& velocity, float priority);
  void resetCarryDynamics();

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
  std::int16_t mMoveOwner = -1;
  float mMovePriority = 0.0f;
  Vector3f mMoveVelocity{0.0f, 0.0f, 0.0f};
  // The state a returned marble grows back in.
  static constexpr std::int16_t kScaleAppearState = 5;
};

// The goal nest sucks a delivered pellet in: the nest hears of its
// arrival and intake, and the pellet is gone.
class InteractSuck : public Interaction {
 public:
  explicit InteractSuck(Creature* nest) : Interaction(nest) {}
  bool actPellet(Pellet* pellet) override;
};

// The settings a generator keeps for one placed pellet: its configuration.
struct PelletGenParm : public QKRHeapObject {
  virtual ~PelletGenParm() = default;
  int mConfigIndex = -1;
};

namespace PelletList {
constexpr int kListCount = 5;
constexpr int kMaxConfigs = 256;
// The registered names of the lists (the loader registers every config it
// reads; tests register bare names). The configuration index of the exact
// name in the five lists searched in order (listOut the list), or -1.
int findName(const char* name, int& listOut);
// The first configuration, in list order, whose name begins with `prefix`
// (listOut the list), or -1.
int findByPrefix(const char* prefix, int& listOut);
// The registered name of a configuration, or null.
const char* nameOf(int list, int index);
// Registers a configuration name (the pellet lists' loader does).
void add(int list, const char* name);
void clear();
// The configurations a list holds.
int countOf(int list);
}  // namespace PelletList

class PelletMgr : public NodeItemMgr<Pellet> {
 public:
  // Whether the code names a configuration (kind 3 or 4 and an index the
  // list has).
  virtual bool setupInitArgFromCode(PelletInitArg& arg, std::uint16_t code);
  // False for a unique treasure already collected; else marks it used.
  virtual bool setUse(PelletInitArg& arg);
  // Null when the pool is full.
  virtual Pellet* birth(PelletInitArg& arg);
  // The floor's end: its pellets and their list nodes die with the float
  // heap, so the manager only forgets them.
  void resetMgr() override {
    mNode.mChild = nullptr;
    mLive = 0;
  }
  // Whether the code's unique configuration is already collected (true
  // for codes of other kinds).
  bool isUsedCode(std::uint16_t code) const;
  // The pool: at most this many pellets live at once (-1 no limit).
  int mLimit = -1;
  int mLive = 0;
  bool isUsed(int list, int config) const;
  void setCollected(int list, int config) { mCollected[list][config & 0xFF] = 1; }

  std::uint8_t mUsed[PelletList::kListCount][PelletList::kMaxConfigs] = {};
  std::uint8_t mCollected[PelletList::kListCount][PelletList::kMaxConfigs] = {};
};
extern PelletMgr* pelletMgr;

// The generator face of a pellet kind's manager (one per list kind; the id
// is the kind): its name and id, the local version of its generator
// settings, the births from generators and the configurations marked used.
// Managers register themselves under their id while they live.
class BasePelletMgr {
 public:
  static constexpr int kCapacity = 8;
  BasePelletMgr(const char* name, std::uint8_t id);
  virtual ~BasePelletMgr();
  BasePelletMgr(const BasePelletMgr&) = delete;
  BasePelletMgr& operator=(const BasePelletMgr&) = delete;

  virtual std::uint32_t generatorLocalVersion() { return makeFourCharId("0000"); }
  // The configuration index as the settings.
  virtual void generatorWrite(Stream& stream, PelletGenParm* parm);
  virtual void generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t localVersion);
  virtual PelletGenParm* createGenParm() { return new PelletGenParm(); }
  // A pellet of the kind and configuration from the pellet manager, placed
  // and turned (radians); null when none.
  virtual Pellet* generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm);
  // An index outside the kind's configurations stops with "T2Assert".
  void setUse(int configIndex);
  static BasePelletMgr* getMgrByID(int id);

  const char* mName;
  std::uint8_t mId;
  std::uint8_t mUsed[PelletList::kMaxConfigs] = {};

 private:
  static BasePelletMgr* sMgrs[kCapacity];
};

// The pellets enemies of a floor carry, queued until the enemies exist.
class PelletBirthBuffer {
 public:
  static constexpr int kCapacity = 128;
  static void clear() { sCount = 0; }
  // At most 128 ("too many birthbuffer\n"); only while the buffer is on.
  static void push(const PelletInitArg& arg);

  static bool sActive;
  static int sCount;
  static PelletInitArg sArgs[kCapacity];
};

}  // namespace Game
