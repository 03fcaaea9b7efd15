// File: Game/Kurage.h
//
// The Kurage (`Game::Kurage`, type 57): a floating bag that hovers at a
// set height over the floor near its home, closes in on tuffs below it
// and sucks them up through its "suck" collision part. Tuffs clinging to
// it weigh it down: enough of them, or one black tuff, make it fall to
// the floor, where it shakes them off and takes off again; fewer, clinging
// long enough, are flicked off in the air. Its joints and the "suck" part
// are looked up once when the manager sets its objects up. Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class Tuff;
class CollPart;

namespace Kurage {

constexpr int kType = 57;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kChase = 3;
constexpr int kAttack = 4;
constexpr int kFall = 5;
constexpr int kLand = 6;
constexpr int kGround = 7;
constexpr int kTakeOff = 8;
constexpr int kFlyFlick = 9;
constexpr int kGroundFlick = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion {
constexpr int kDeadAir = 0;
constexpr int kDeadGround = 1;
constexpr int kFlyFlick = 2;
constexpr int kGroundFlick = 3;
constexpr int kGround = 4;
constexpr int kFloat = 5;
constexpr int kLand = 6;
constexpr int kTakeOff = 7;
constexpr int kFall = 8;
constexpr int kSuck = 9;
}  // namespace Motion

// The sounds it asks for.
namespace Se {
constexpr std::uint32_t kFlying = 0x50C7;
constexpr std::uint32_t kDamaged = 0x58C8;
constexpr std::uint32_t kFloat = 0x50CE;
constexpr std::uint32_t kSucked = 0x282A;
constexpr std::uint32_t kBurst = 0x58C6;
}  // namespace Se

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlyHeight;     // fp01
    Parm<float> mRiseFactor;    // fp02
    Parm<float> mGroundTime;    // fp10
    Parm<float> mSuckTime;      // fp11
    Parm<float> mSuckChance;    // fp12
    Parm<float> mShakeTime;     // fp04
    Parm<int> mFallStickNum;    // ip01
    Parm<int> mSuckNum;         // ip11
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

  // The base's; no carcass, no common death burst, airborne; the fields
  // reset, the effects bound and started, then "wait".
  void onInit(CreatureInitArg* arg) override;
  // Every effect faded, then the base's.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  // The machine, the stick timer, then the flying and hurt sounds.
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // Only a hit on a collision part hurts it.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  // The effects again; an airborne state restarts with "takeoff".
  void onStoneEnd() override;
  float getDownSmokeScale() override { return 0.65f; }
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }

  // The joints and the "suck" part of this object's model and collision;
  // a missing one is a fatal report naming it (called by the manager).
  void resolveParts();

  // Effects.
  void setupEffects();
  void startEffects();
  void startDeadEffect();
  void finishDeadEffect();
  void fadeSuckEffect();
  void effectDrawOff();
  void effectDrawOn();
  void createSuckEffect(const Vector3f& point);
  void setSuckEffectPosition(const Vector3f& point);
  void setHireLifeTime(int frames);
  void createBombEffect();
  void createLandEffect();
  void createFlickEffect();

  // Steers the vertical velocity toward the flying height plus the
  // offset; the height above the floor.
  float setHeightVelocity(float offset, float extraRise);
  // The floating wave: 50 x sin of the phase, which advances by pi a
  // second.
  float getFloatingOffset();
  float getAttackHeightOffset();
  float getFlyFlickHeightOffset();
  float getTakeOffHeightOffset();
  float getFallHeightOffset(float seconds);
  // A point on the far side of home within the wander ring (two draws).
  void setRandTarget();
  // A tuff below it: the first within the attackable range, else the
  // nearest in sight; none outside its territory.
  Tuff* searchTarget(float height);
  // Whether the tuff (or, without one, any tuff) is below it within the
  // attackable range.
  bool isAttackable(float height, Tuff* tuff);
  // One frame of suction; whether ip11 tuffs were taken.
  bool suckTuff(float height);
  // The state the clinging tuffs force: dead, fall, flyflick or -1.
  int getStickStateID();
  void updateStickTimer();
  void requestSound(std::uint32_t id);

  FSM* mFsm = nullptr;
  int mNextState = -1;
  float mStateTimer = 0.0f;
  float mFloatingPhase = 3.5f;
  float mStickTimer = 0.0f;
  Vector3f mMoveTarget{0.0f, 0.0f, 0.0f};
  bool mIsSucking = false;
  int mSuckCount = 0;
  efx::TNewkurageEye mEyeLeft;
  efx::TNewkurageEye mEyeRight;
  efx::TNewkurageHire mHire;
  efx::TNewkurageKira mKira;
  efx::TNewkurageSui mSui;
  efx::TNewkurageDeadrun mDeadrun;
  ProperAnimator* mProperAnimator = nullptr;
  // Resolved by the manager.
  SysShape::Joint* mLeftEyeJoint = nullptr;
  SysShape::Joint* mRightEyeJoint = nullptr;
  SysShape::Joint* mHireJoint = nullptr;
  SysShape::Joint* mCenterJoint = nullptr;
  SysShape::Joint* mWaistJoint = nullptr;
  CollPart* mSuckPart = nullptr;
  // One-shot bursts and flicks made (counted beside the effects).
  int mBombs = 0;
  int mFlicks = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // Every shape loads its matrices into the texture-matrix slots too.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // The base's, then each object's joints and "suck" part.
  void initObjects() override;

  Obj* mObjects = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define QSTL_KURAGE_STATE(Name, id, label)                \
  class Name : public State {                             \
   public:                                                \
    Name() : State(id, label) {}                          \
    void init(EnemyBase* enemy, void* arg) override;      \
    void exec(EnemyBase* enemy) override;                 \
    void cleanup(EnemyBase* enemy) override;              \
  };
QSTL_KURAGE_STATE(StateDead, StateID::kDead, "dead")
QSTL_KURAGE_STATE(StateWait, StateID::kWait, "wait")
QSTL_KURAGE_STATE(StateMove, StateID::kMove, "move")
QSTL_KURAGE_STATE(StateChase, StateID::kChase, "chase")
QSTL_KURAGE_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_KURAGE_STATE(StateFall, StateID::kFall, "fall")
QSTL_KURAGE_STATE(StateLand, StateID::kLand, "land")
QSTL_KURAGE_STATE(StateGround, StateID::kGround, "ground")
QSTL_KURAGE_STATE(StateTakeOff, StateID::kTakeOff, "takeoff")
QSTL_KURAGE_STATE(StateFlyFlick, StateID::kFlyFlick, "flyflick")
QSTL_KURAGE_STATE(StateGroundFlick, StateID::kGroundFlick, "groundflick")
#undef QSTL_KURAGE_STATE

}  // namespace Kurage

}  // namespace Game
