// File: Game/ItemBridge.h
//
// The bridge: plant creatures build it stage by stage by striking its
// construction front. Each stage has a life that their work uses up; a
// used-up stage is finished after a 40-frame pause, the front moves on and
// the next stage's platform comes on. When the last stage is finished the
// route across opens. Enemies that break bridges push the front back one
// stage at a time. Stage k of the model owns the joints "room" 2k and
// 2k + 1: finished stages show the odd one, the stage under construction the
// even one; the complete bridge shows the joint "final". Three types: 0
// short, 1 sloping up (8 higher a stage), 2 long. Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/EnemyParmsBase.h"
#include "Game/Interaction.h"
#include "Game/PlatMgr.h"

class PlatAttacher;

namespace Game {

class InteractAttack;
class WayPoint;

// An enemy's blow to a bridge: it restores the last finished stage's life.
class InteractBreakBridge : public Interaction {
 public:
  InteractBreakBridge(Creature* enemy, float damage) : Interaction(enemy), mDamage(damage) {}
  bool actItem(BaseItem* item) override;
  float mDamage;
};

namespace ItemBridge {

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
};

struct BridgeInitArg : public CreatureInitArg {
  explicit BridgeInitArg(std::uint16_t type) : mType(type) {}
  const char* getName() override { return "BridgeInitArg"; }
  std::uint16_t mType;
};

struct GenBridgeParm : public GenItemParm {
  std::uint16_t mType = 0;
};

struct BridgeParms : public CreatureParms {
  struct Parms : public Parameters {
    Parms();
    Parm<float> mLife;  // p000
  };
  void read(Stream& stream) override { mBridgeParms.read(stream); }
  Parms mBridgeParms;
};

// A type's stages, read from its model's joint names.
struct StageInfo {
  static constexpr int kMaxJoints = 32;
  int mJointCount = 0;
  int mStageCount = 0;
  std::int16_t mJoints[kMaxJoints] = {};
  // -1: no "final" joint.
  std::int16_t mFinalJoint = -1;
};

class Item : public WorkItem<Item, FSM, State> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemBridge";
  static constexpr int kTypeID = 1037;
  static constexpr int kTypes = 3;
  static constexpr std::uint8_t kStagePause = 40;
  static constexpr float kWidth = 150.0f;
  static constexpr std::uint32_t kStageSound = 0x3801;

  Item();
  ~Item() override;

  void onInit(CreatureInitArg* arg) override;
  void onItemSetPosition() override;
  void makeTrMatrix() override {}
  void doAI() override;
  void updateItem() override;
  void updateBoundSphere() override { mBoundingRadius = 100.0f; }
  // Seen by the cylinder along the bridge: from 100 behind its position to
  // its far end (170 ahead for the short type, 80 ahead and 40 up for the
  // slope, 360 ahead for the long one), radius 90.
  void updateLOD() override;
  void getLODCylinder(Sys::Cylinder& cylinder) override;
  void onEntryModel() override;
  bool interactAttack(InteractAttack& attack) override;
  bool interactBreakBridge(InteractBreakBridge& blow) override;
  bool getVectorField(const Sys::Sphere& sphere, Vector3f& out) override;
  float getWorkDistance(const Sys::Sphere& sphere) override;
  bool canWorkFrom(const Vector3f& position) override { return isInWorkArea(position); }
  void doSave(Stream& stream) override;
  void doLoad(Stream& stream) override;
  const char* getCreatureName() override { return "Bridge"; }

  Vector3f getBridgeDirection() const;
  Vector3f getSideDirection() const;
  Vector3f getStartPosition() const;
  float getStageZ(int stage) const;
  Vector3f getStagePosition(int stage) const;
  // (lateral, forward) of a point from the start, horizontally.
  void getLocalPosition(const Vector3f& point, float& lateral, float& forward) const;
  float getBridgeWidth() const { return kWidth; }
  bool isInWorkArea(const Vector3f& point);
  bool isComplete() const { return mStage >= mStageCount; }
  void setStage(int stage);
  // Whether joint j's platforms are on (the stage rule).
  bool isJointOn(int joint) const { return joint >= 0 && joint < StageInfo::kMaxJoints + 1 && mJointOn[joint] != 0; }
  const StageInfo* stageInfo() const;
  void setJoint(int joint, bool on);
  void openRoute(bool open);

  float mAngle = 0.0f;
  std::uint8_t mStagePauseTimer = 0;
  WayPoint* mStartWayPoint = nullptr;
  WayPoint* mEndWayPoint = nullptr;
  PlatInstanceSet mPlatforms;
  std::uint16_t mType = 0;
  int mStage = 0;
  int mStageCount = 0;
  float* mStageLife = nullptr;
  // By model joint index: room joints then the final joint.
  std::uint8_t mJointOn[StageInfo::kMaxJoints + 1] = {};
};

// The bridges' manager, code "brdg" (local version "0001": the type).
class Mgr : public NodeItemMgr<Item> {
 public:
  Mgr();
  ~Mgr() override;
  void onLoadResources() override;
  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0001"); }
  GenItemParm* createGenParm() override { return new GenBridgeParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;
  static void readGenFields(Stream& stream, GenBridgeParm& parm, std::uint32_t localVersion);
  // The stages of a type from its model ("T2Assert" for an odd count, the
  // named stops for a missing stage joint or "final"); false when refused.
  bool makeStageInfo(int type);
  SysShape::Model* createModel(int type);

  BridgeParms* mParms = nullptr;
  QKRArchive* mArchives[Item::kTypes] = {};
  Q3DModelData* mModelData[Item::kTypes] = {};
  PlatAttacher* mAttachers[Item::kTypes] = {};
  StageInfo mStageInfo[Item::kTypes];
};
extern Mgr* mgr;

}  // namespace ItemBridge
}  // namespace Game
