// File: Game/OniKurage.h
//
// The OniKurage (`Game::OniKurage`, type 72): the larger floating bag. It
// floats, wanders, chases and sucks up tuffs like the Kurage, and it also
// snatches captains below it into the two mouth slots on its "Proom"
// joint, pulls them in, drops to the floor with them and spits them out
// with a blast. A captain that gets free while the bag is stone kills it.
// Its joints and the "suck" part are looked up once when the manager sets
// its objects up. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/Kurage.h"
#include "efx/efxEnemyFamily.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class Creature;
class CollPart;

namespace OniKurage {

constexpr int kType = 72;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kChase = 3;
constexpr int kAttack = 4;
constexpr int kFall = 5;
constexpr int kDrop = 6;
constexpr int kLand = 7;
constexpr int kGround = 8;
constexpr int kTakeOff = 9;
constexpr int kFlyFlick = 10;
constexpr int kGroundFlick = 11;
constexpr int kCount = 12;
}  // namespace StateID

// The Kurage's motions; the drop plays the falling one.
namespace Motion = Kurage::Motion;

namespace Se {
constexpr std::uint32_t kFlying = 0x510B;
constexpr std::uint32_t kDamaged = 0x590C;
constexpr std::uint32_t kDrop = 0x5912;
constexpr std::uint32_t kBurst = 0x590A;
constexpr std::uint32_t kSucked = 0x282A;
// On the captain's own sound object: pulled in, let go.
constexpr int kNaviSettled = 0x815;
constexpr int kNaviReleased = 0x816;
}  // namespace Se

// The Kurage's block, ids, defaults and bounds alike.
struct Parms : public Kurage::Parms {};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  static constexpr int kSlots = 2;

  Obj();
  ~Obj() override;

  // The base's; no carcass, no common death burst, airborne; the fields
  // reset and no captain held, the effects bound and started, then "wait".
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  // The machine, the mouth slots' spheres, the stick timer, the sounds.
  void doUpdate() override;
  // The base's, then the releases.
  void doUpdateCommon() override;
  int getEnemyTypeID() override { return kType; }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  // The effects again; an airborne state or the drop restarts with the
  // ground flick while a captain is held, else with the take-off.
  void onStoneEnd() override;
  float getDownSmokeScale() override { return 0.65f; }
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }
  // Two upright slots of radius 1 on "Proom", 7.5 to either side.
  void initMouthSlots() override;
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }

  // The joints and the "suck" part; a missing one is a fatal report on
  // its own line (called by the manager).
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
  void createGepuEffect();

  float setHeightVelocity(float offset, float extraRise);
  // 20 x sin of the phase, which advances by pi a second.
  float getFloatingOffset();
  float getAttackHeightOffset();
  float getFlyFlickHeightOffset();
  float getTakeOffHeightOffset();
  float getFallHeightOffset(float seconds);
  void setRandTarget();
  // A captain or tuff below it: the first within the attackable range,
  // else the nearest in sight; none outside its territory.
  Creature* searchTarget(float height);
  bool isAttackable(float height, Creature* target);
  bool suckTuff(float height);
  // Captains below within the attack hit range into free slots (no
  // draw); whether a captain is held.
  bool suckNavi(float height);
  // Each held slot one step toward its rest; arriving, the captain's
  // sound, a camera shake and a rumble.
  void settleNavi();
  bool isNaviSettled();
  bool hasNavi() const { return mHeldNavi[0] != nullptr || mHeldNavi[1] != nullptr; }
  // Each held slot one step toward its spit-out point; there the captain
  // is flicked and blown away.
  void ejectNavi(bool whileDying);
  // A slot that lost its creature: life 0 while stone, else the puff,
  // a camera shake, a rumble and the captain's sound.
  void checkReleasedNavi();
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
  MouthSlots mMouthSlots;
  Creature* mHeldNavi[kSlots] = {nullptr, nullptr};
  efx::TKurageEye mEyeLeft;
  efx::TKurageEye mEyeRight;
  efx::TKurageHire mHire;
  efx::TKurageKira mKira;
  efx::TKurageSui mSui;
  efx::TKurageGepu mGepu;
  efx::TKurageDeadrun mDeadrun;
  ProperAnimator* mProperAnimator = nullptr;
  SysShape::Joint* mLeftEyeJoint = nullptr;
  SysShape::Joint* mRightEyeJoint = nullptr;
  SysShape::Joint* mHireJoint = nullptr;
  SysShape::Joint* mCenterJoint = nullptr;
  SysShape::Joint* mWaistJoint = nullptr;
  SysShape::Joint* mRoomJoint = nullptr;
  CollPart* mSuckPart = nullptr;
  // One-shot bursts, flicks and release puffs made.
  int mBombs = 0;
  int mFlicks = 0;
  int mGepus = 0;
  // Arrivals reported by settleNavi.
  int mSettles = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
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

#define QSTL_ONIKURAGE_STATE(Name, id, label)             \
  class Name : public State {                             \
   public:                                                \
    Name() : State(id, label) {}                          \
    void init(EnemyBase* enemy, void* arg) override;      \
    void exec(EnemyBase* enemy) override;                 \
    void cleanup(EnemyBase* enemy) override;              \
  };
QSTL_ONIKURAGE_STATE(StateDead, StateID::kDead, "dead")
QSTL_ONIKURAGE_STATE(StateWait, StateID::kWait, "wait")
QSTL_ONIKURAGE_STATE(StateMove, StateID::kMove, "move")
QSTL_ONIKURAGE_STATE(StateChase, StateID::kChase, "chase")
QSTL_ONIKURAGE_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_ONIKURAGE_STATE(StateFall, StateID::kFall, "fall")
QSTL_ONIKURAGE_STATE(StateDrop, StateID::kDrop, "drop")
QSTL_ONIKURAGE_STATE(StateLand, StateID::kLand, "land")
QSTL_ONIKURAGE_STATE(StateGround, StateID::kGround, "ground")
QSTL_ONIKURAGE_STATE(StateTakeOff, StateID::kTakeOff, "takeoff")
QSTL_ONIKURAGE_STATE(StateFlyFlick, StateID::kFlyFlick, "flyflick")
QSTL_ONIKURAGE_STATE(StateGroundFlick, StateID::kGroundFlick, "groundflick")
#undef QSTL_ONIKURAGE_STATE

}  // namespace OniKurage

}  // namespace Game
