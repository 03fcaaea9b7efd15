// File: Game/ItemGate.h
//
// The gate: a wall of three segments that blocks a path until plant
// creatures have brought every segment down. Each segment has its own
// life; a segment whose life falls below 0 falls with an animation (the
// damage taken meanwhile is kept for the next segment), and when the last
// one is down the gate no longer collides, the way point it held closed
// opens, and its work music ends. The electric gate is the same class with
// its electric flag (`mGateKind` 1), its own manager, model, crackle
// effects and hum; its moving platform carries the id "elec".
//
// The gate is a box 40 deep and 153 wide around its position: four face
// planes give the plant creatures their work distance and their way round
// it. Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/PlatMgr.h"
#include "sysVTU/MaterialAnim.h"

namespace efx {
class TEgateA;
class TEgateBC;
}  // namespace efx

namespace Game {

class InteractAttack;
class WayPoint;
class ItemGate;

struct ItemGateInitArg : public CreatureInitArg {
  explicit ItemGateInitArg(float angle) : mAngle(angle) {}
  const char* getName() override { return "ItemGateInitArg"; }
  float mAngle;  // radians
};

// The gate kinds' generator settings: the life of a segment and (the
// ordinary gate only) the colour.
struct GenGateParm : public GenItemParm {
  float mLife = 100.0f;
  std::uint8_t mColour = 0;
};

class GateState : public ItemState<ItemGate> {
 public:
  GateState(int id, const char* name) : ItemState<ItemGate>(id, name) {}
};

class GateFSM : public ItemFSM<ItemGate> {
 public:
  enum { kWait = 0, kDamaged = 1, kDown = 2, kCount = 3 };
  void init(ItemGate* gate) override;
};

class GateWaitState : public GateState {
 public:
  GateWaitState() : GateState(GateFSM::kWait, "wait") {}
  void onDamage(ItemGate* gate, float damage) override;
};

class GateDamagedState : public GateState {
 public:
  GateDamagedState() : GateState(GateFSM::kDamaged, "damaged") {}
  void init(ItemGate* gate, StateArg* arg) override;
  void exec(ItemGate* gate) override;
  void onDamage(ItemGate* gate, float damage) override;
  void onKeyEvent(ItemGate*, const SysShape::KeyEvent&) override { mAnimFinished = 1; }
  std::uint8_t mAnimFinished = 0;
};

class GateDownState : public GateState {
 public:
  GateDownState() : GateState(GateFSM::kDown, "down") {}
  void init(ItemGate* gate, StateArg* arg) override;
  void onDamage(ItemGate* gate, float damage) override;
  void onKeyEvent(ItemGate* gate, const SysShape::KeyEvent& event) override;
};

class ItemGate : public WorkItem<ItemGate, GateFSM, GateState> {
 public:
  static constexpr const char* kFile = "src/plugProjectArvellU/itemGate";
  static constexpr int kTypeID = 1028;
  static constexpr float kBoundingRadius = 170.0f;
  static constexpr float kHalfDepth = 20.0f;
  static constexpr float kHalfWidth = 76.5f;
  static constexpr int kShakeRaise = 200;
  static constexpr int kShakeFall = 4;
  static constexpr std::uint32_t kHumSound = 12344;
  static constexpr std::uint32_t kFallSound = 14339;
  static constexpr std::uint32_t kOpenSystemSound = 6172;
  static constexpr int kFindGateDemoFlag = 8;

  ItemGate();
  ~ItemGate() override;

  void onInit(CreatureInitArg* arg) override;
  float getFaceDir() override { return mFaceDir; }
  void doSave(Stream& stream) override;
  void doLoad(Stream& stream) override;
  const char* getCreatureName() override { return "Gate"; }
  // The shake counter is what the gate's counter reads (reset by `init`).
  int getCreatureCounter() const { return mShakeCounter; }
  void makeTrMatrix() override {}
  void doAI() override;
  void onEntryModel() override;
  bool interactAttack(InteractAttack& attack) override;
  bool getVectorField(const Sys::Sphere& sphere, Vector3f& out) override;
  float getWorkDistance(const Sys::Sphere& sphere) override;
  void updateBoundSphere() override { mBoundingRadius = kBoundingRadius; }
  void updateItem() override;
  void onItemSetPosition() override;

  // The life gauge: position raised by 120, radius 10, the ratio of the
  // whole gate's life left; shown while the gate is visible.
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  float getLifeRatio() const;
  bool isElectric() const { return mGateKind == 1; }
  // A plane test: n . c - d >= -r.
  bool touches(int plane, const Sys::Sphere& sphere) const;
  float planeDistance(int plane, const Vector3f& point) const;

  enum Plane { kFront = 0, kBack = 1, kRight = 2, kLeft = 3 };

  int mShakeCounter = 0;
  int mPendingShake = 0;
  PlatInstance* mGatePlatform = nullptr;
  PlatInstance* mFixedPlatform = nullptr;
  WayPoint* mWayPoint = nullptr;
  // Life of the current segment and of every segment (the cave builder and
  // generator records set both).
  float mLife = 100.0f;
  float mMaxLife = 100.0f;
  float mPendingDamage = 0.0f;
  int mSegmentsDown = 0;
  int mSegmentCount = 3;
  // 1 for the electric gate.
  int mGateKind = 0;
  // The ordinary gate's colour: its material frame and fall effect.
  int mVariant = 0;
  efx::TEgateA* mEffectA = nullptr;
  efx::TEgateBC* mEffectB = nullptr;
  float mPlanes[4][4] = {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}};
  Vector3f mSideDir{1.0f, 0.0f, 0.0f};
  Vector3f mForwardDir{0.0f, 0.0f, 1.0f};
  Sys::MatLoopAnimator* mMatAnimator = nullptr;
};

// The gate kinds' manager: the model, animation list, collision parts and
// the two platform shapes, loaded when the manager is made. The ordinary
// gate's manager has the code "gate" (local version "0002": life and
// colour), the electric gate's "dgat" ("0000": life).
class ItemGateMgr : public NodeItemMgr<ItemGate> {
 public:
  explicit ItemGateMgr(bool electric = false);
  ~ItemGateMgr() override;

  ItemGate* birth() override;
  void loadResources() override {}
  void killAll() override;
  std::uint32_t generatorLocalVersion() override;
  GenItemParm* createGenParm() override { return new GenGateParm(); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;

  // The cave information's names: index 0 is "gate" (a name matches by its
  // first four characters) or "e-gate" (six); other indexes give null and
  // other names -1.
  const char* getCaveName(int index) const;
  int getCaveID(const char* name) const;
  // The generator fields alone (also read by the fuzz target).
  static void readGenFields(Stream& stream, GenGateParm& parm, std::uint32_t localVersion, bool electric);
  static void writeGenFields(Stream& stream, const GenGateParm& parm, bool electric);

  // The model made for a gate (null: none).
  SysShape::Model* createModel();
  // The kind's material animation from its own archive ("gate_soft.brk",
  // the colours an ordinary gate picks a frame of; "e-gate.btk", the
  // electric gate's looping textures), bound to the model data; without
  // the archive or the file the gates keep their materials as they are.
  void loadMaterialAnimation();

  bool mElectric;
  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  SysShape::AnimMgr* mAnimMgr = nullptr;
  CollPartFactory* mCollFactory = nullptr;
  Platform* mGateShape = nullptr;
  Platform* mFixedShape = nullptr;
  QKRArchive* mMatArchive = nullptr;
  Sys::MatBaseAnimation* mMatAnimation = nullptr;
};

extern ItemGateMgr* itemGateMgr;

namespace ItemDengekiGate {
class Mgr : public ItemGateMgr {
 public:
  Mgr() : ItemGateMgr(true) {}
};
extern Mgr* mgr;
}  // namespace ItemDengekiGate

}  // namespace Game
