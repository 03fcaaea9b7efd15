// File: Game/Rock.h
//
// The Rock family (`Game::Rock`): two hazards in one manager of type 19.
// The falling rock (type 19) waits unseen above its spot until a captain
// or a tuff comes near (a rock another creature drops, with a lifetime,
// after a short random delay), grows in the air over its warning shadow,
// falls, crushes what it lands on and breaks. The rolling stone (type 74)
// rolls along its facing from its birth, homing on a captain or tuff when
// its shooter asks; it crushes captains and tuffs, strikes other enemies,
// and breaks on walls, hip drops, other creatures or after 15 s. The
// manager gives its objects the two kinds in consecutive blocks of the
// planned counts. A placement's generator keeps its own settings
// (`Game::Rock::Generator`), read and written with the generator file;
// the rock does not read them. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"


namespace Game {

namespace Rock {

constexpr int kType = 19;
constexpr int kStoneType = 74;

namespace StateID {
constexpr int kWait = 0;
constexpr int kAppear = 1;
constexpr int kDropWait = 2;
constexpr int kFall = 3;
constexpr int kMove = 4;
constexpr int kDead = 5;
constexpr int kCount = 6;
}  // namespace StateID

// The placement's values as the rock receives them at birth.
struct InitialSetting {
  float mVelocity = 100.0f;
  float mOffset = 500.0f;
  float mScale = 0.4f;
};

// Version "0000": velocity, offset and scale.
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("落石ジェネレータ") { mVersion.setID(makeFourCharId("0000")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0000"); }
  void* getInitialSetting() override { return &mSetting; }

  InitialSetting mSetting;
};

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mHomingSpeed;  // fp01
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void birth(const Vector3f& position, float faceDir) override;
  // The fall speed, appear height and growth come from fp14, fp26 and
  // fp15; the placement's own record is not read.
  void setInitialSetting(void* setting) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  bool isLiving() override { return false; }
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  bool needShadow() override;
  // The stone passes through its shooter for its first second.
  bool ignoresCollisionWith(Creature* other) override { return other != nullptr && other == mShooter && mTimer < 1.0f; }
  void doUpdate() override;
  int getEnemyTypeID() override { return mTypeId; }
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  void wallCallback(MoveInfo& info) override;
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  Parms* rockParms() const { return static_cast<Parms*>(parms()); }
  bool isStone() const { return mTypeId == kStoneType; }
  // Grows the scale by rate x frame time up to 1 (model and root
  // collision part with it); true once it is 1.
  bool grow(float rate);
  void setScaleModifier(float scale);
  // The rolling stone's steering of one tick.
  void steer();
  // Turns toward the point by fp08 of the angle, at most fp28 degrees.
  void turnToward(const Vector3f& point);
  void startWaterRun();
  void updateWaterRun();
  void fadeRunEffects();

  FSM* mFsm = nullptr;
  Creature* mShooter = nullptr;
  bool mHoming = false;
  float mTimer = 0.0f;
  float mFallSpeed = 0.0f;
  float mAppearHeight = 0.0f;
  float mGrowRate = 0.0f;
  efx::TRockRun mRunEffect{&mPosition};
  efx::TRockGrRun mGroundRunEffect{&mPosition};
  efx::TRockWRun mWaterRunEffect;
  int mTypeId = kType;
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  // The objects, the first of them falling rocks and the next rolling
  // stones as many as planned, within the count; a plan above the count
  // leaves its surplus without an object (one log line).
  void doAlloc(int count) override;
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }

  Obj* mObjects = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class StateWait : public EnemyFSMState {
 public:
  StateWait() : EnemyFSMState(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateAppear : public EnemyFSMState {
 public:
  StateAppear() : EnemyFSMState(StateID::kAppear, "appear") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDropWait : public EnemyFSMState {
 public:
  StateDropWait() : EnemyFSMState(StateID::kDropWait, "dropwait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateFall : public EnemyFSMState {
 public:
  StateFall() : EnemyFSMState(StateID::kFall, "fall") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateMove : public EnemyFSMState {
 public:
  StateMove() : EnemyFSMState(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDead : public EnemyFSMState {
 public:
  StateDead() : EnemyFSMState(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Rock
}  // namespace Game
