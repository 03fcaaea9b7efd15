// File: Game/ItemDownFloor.h
//
// The paper-bag floor: a platform that sinks under weight. Captains and
// plant creatures standing on it add their weight (each counted once until
// another creature touches it); a number above it shows that weight against
// the weight it needs. A plain floor sinks for good once its kept weight
// reaches its sink count: its platform goes, the way point it closed opens
// and, the first time, a cut scene plays. Two floors with the same id form
// a seesaw instead: the heavier side goes down and lifts the other, again
// and again. Weight rises take effect only while the floor waits. Three
// looks: two weighted floors (kinds 0 and 1) and the paper bag (kind 2).
// Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/CarryInfoMgr.h"
#include "Game/PlatMgr.h"

namespace Game {

class WayPoint;

// What a plant creature or captain weighs on a sinking floor: a plant
// creature 0 in its state 4, 10 of colour 3, else 1; a captain its
// seesaw weight, plus 1 (2 for colour 3) while it holds a plant creature.
int getFloorWeight(Creature* creature);

namespace ItemDownFloor {

class Item;

class State : public ItemState<Item> {
 public:
  State(int id, const char* name) : ItemState<Item>(id, name) {}
  virtual void onWeightIncrease(Item*) {}
};

class FSM : public ItemFSM<Item> {
 public:
  enum { kWait = 0, kDamaged = 1, kDown = 2, kUp = 3, kDead = 4, kCount = 5 };
  void init(Item* item) override;
};

class WaitState : public State {
 public:
  WaitState() : State(FSM::kWait, "wait") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onWeightIncrease(Item* item) override;
};

class DamagedState : public State {
 public:
  DamagedState() : State(FSM::kDamaged, "damaged") {}
  void init(Item* item, StateArg* arg) override;
  void exec(Item* item) override;
  void onKeyEvent(Item*, const SysShape::KeyEvent&) override { mAnimFinished = 1; }
  std::uint8_t mAnimFinished = 0;
};

class DownState : public State {
 public:
  DownState() : State(FSM::kDown, "down") {}
  void init(Item* item, StateArg* arg) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

class UpState : public State {
 public:
  UpState() : State(FSM::kUp, "up") {}
  void init(Item* item, StateArg* arg) override;
  void onKeyEvent(Item* item, const SysShape::KeyEvent& event) override;
};

class DeadState : public State {
 public:
  DeadState() : State(FSM::kDead, "dead") {}
};

// The generator settings: the sink count, the look, the seesaw byte and the
// seesaw's pairing id.
struct GenDownFloorParm : public GenItemParm {
  std::int16_t mSinkCount = 10;
  std::int16_t mKind = 0;
  std::uint8_t mSeesaw = 0;
  FourCharId mId{makeFourCharId("none")};
};

class Item : public WorkItem<Item, FSM, State>, public CarryInfoOwner {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemDownFloor";
  static constexpr int kTypeID = 1039;
  static constexpr float kBoundingRadius = 170.0f;
  static constexpr int kJoinedDemoFlag = 39;
  static constexpr int kSunkDemoFlag = 48;

  Item();
  ~Item() override;

  // The set-up the cave builder gives a floor it births (before `init`).
  void setup(int kind, int sinkCount, std::uint8_t seesaw, std::uint8_t role, std::uint32_t id) {
    mKind = static_cast<std::int16_t>(kind);
    mSinkCount = sinkCount;
    mRole = seesaw != 0 ? role : 0;
    mId.mId = id;
  }
  bool isSeesaw() const { return mRole != 0; }

  void onInit(CreatureInitArg* arg) override;
  float getFaceDir() override { return mFaceDir; }
  void doSave(Stream& stream) override;
  void doLoad(Stream& stream) override;
  void platCallback(PlatEvent& event) override;
  const char* getCreatureName() override { return "Downfloor"; }
  void resolveDependency() override;
  void makeTrMatrix() override {}
  void doAI() override;
  void updateBoundSphere() override { mBoundingRadius = kBoundingRadius; }
  void onItemSetPosition() override;
  void getDisplayParam(CarryInfoParam& param) override;

  // The reactions: an animation and an effect of the floor's look (wet
  // when a water box holds the floor lowered by 20).
  void react(int reaction);
  void releaseCarryInfo();
  // A plain floor's end: work over, no platform, way point open, the scene.
  void sink();

  PlatInstance* mPlatform = nullptr;
  int mSinkCount = 10;
  int mWeight = 0;
  int mKeptWeight = 0;
  Creature* mLastCounted = nullptr;
  CarryInfoList* mCarryInfo = nullptr;
  std::uint8_t mDown = 0;
  std::int16_t mKind = 0;
  WayPoint* mWayPoint = nullptr;
  Item* mPartner = nullptr;
  FourCharId mId{makeFourCharId("none")};
  // 0 plain; 1 starts down, 2 starts up (after `resolveDependency`).
  std::uint8_t mRole = 0;
};

// The floors' manager, code "dwfl" (local version "0002"): the three
// models and platform shapes by look.
class Mgr : public NodeItemMgr<Item> {
 public:
  static constexpr int kKinds = 3;
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0002"); }
  GenItemParm* createGenParm() override { return new GenDownFloorParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  static void readGenFields(Stream& stream, GenDownFloorParm& parm, std::uint32_t localVersion);
  static void writeGenFields(Stream& stream, const GenDownFloorParm& parm);
  // "DownFloor", "DownFloor2", "DownFloor3" by look.
  static const char* getLookName(int index);
  static int getLookID(const char* name);
  SysShape::Model* createModel(int kind);

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData[kKinds] = {};
  SysShape::AnimMgr* mAnimMgr = nullptr;
  Platform* mShapes[kKinds] = {};
};
extern Mgr* mgr;

}  // namespace ItemDownFloor
}  // namespace Game
