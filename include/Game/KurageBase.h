// File: Game/KurageBase.h
//
// The floating bags' base (`Game::KurageBase`): a bag that hovers at a set
// height over the floor near its home with a floating wave, wanders, closes
// in on what it hunts below it and sucks tuffs up through its "suck"
// collision part. Tuffs clinging to it weigh it down: enough of them, or
// one black tuff, make it fall to the floor, where it shakes them off and
// takes off again; fewer, clinging long enough, are flicked off in the air.
// The kinds (the Kurage and the OniKurage) supply their state numbers, the
// height curves of their motions, the wave's height, the extra rise of
// their air motions, their shakes and sounds, their effects, what they
// hunt, the suction and death states and the hooks below; they share the
// parameters, the flight, the wander point, the suction of tuffs and the
// wait, move, chase, fall, land, take-off, flick and death states. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class Creature;
class CollPart;

namespace KurageBase {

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

struct CurvePoint {
  float frame;
  float value;
};

// A height curve: piecewise linear between the points, 0 outside them.
struct Curve {
  const CurvePoint* points;
  int count;
};

// A kind's state numbers.
struct StateIDs {
  int dead;
  int wait;
  int move;
  int chase;
  int attack;
  int fall;
  int land;
  int ground;
  int takeOff;
  int flyFlick;
  int groundFlick;
};

// What tells the kinds apart in the shared code.
struct Kind {
  StateIDs ids;
  Curve attackCurve;
  Curve flyFlickCurve;
  Curve takeOffCurve;
  Curve fallCurve;
  // The floating wave: this much x sin of the phase.
  float waveHeight;
  // The rise added while it sucks and flicks in the air, and while it
  // falls and takes off.
  float airRise;
  float climbRise;
  // The camera shake on landing, the rumble of a flick.
  int landVibration;
  int flickRumble;
  std::uint32_t flyingSe;
  std::uint32_t damagedSe;
  std::uint32_t suckedSe;
};

class FSM;

class Obj : public EnemyBase {
 public:
  explicit Obj(const Kind& kind);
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
  // The machine, the kind's step after it, the stick timer, then the
  // flying and hurt sounds.
  void doUpdate() override;
  // Only a hit on a collision part hurts it.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }

  // The kind's hooks.
  // After the state's step.
  virtual void afterStateStep() {}
  // Each frame it floats in wait and move.
  virtual void onFloating() {}
  // Each frame of the flick on the floor, before its key event.
  virtual void onGroundFlickFrame() {}
  // Each frame of the death motion, before its key event.
  virtual void onDeadFrame(float frame) = 0;
  // The burst of the death.
  virtual void onDeadBurst() = 0;
  // What it hunts below it: the first within the attackable range, else
  // the nearest in sight; none outside its territory.
  virtual Creature* searchTarget(float height) = 0;
  // Whether the target (or, without one, any it hunts) is below it within
  // the attackable range.
  virtual bool isAttackable(float height, Creature* target) = 0;
  // The effects.
  virtual void setupEffects() = 0;
  virtual void startEffects() = 0;
  virtual void startDeadEffect() = 0;
  virtual void finishDeadEffect() = 0;
  virtual void fadeSuckEffect() = 0;
  virtual void effectDrawOff() = 0;
  virtual void effectDrawOn() = 0;
  virtual void createSuckEffect(const Vector3f& point) = 0;
  virtual void setSuckEffectPosition(const Vector3f& point) = 0;
  virtual void setHireLifeTime(int frames) = 0;
  virtual void createBombEffect() = 0;
  virtual void createFlickEffect() = 0;

  void createLandEffect();

  // Steers the vertical velocity toward the flying height plus the
  // offset; the height above the floor.
  float setHeightVelocity(float offset, float extraRise);
  // The floating wave: the kind's height x sin of the phase, which
  // advances by pi a second.
  float getFloatingOffset();
  float getAttackHeightOffset();
  float getFlyFlickHeightOffset();
  float getTakeOffHeightOffset();
  float getFallHeightOffset(float seconds);
  // A point on the far side of home within the wander ring (two draws).
  void setRandTarget();
  // One frame of suction; whether ip11 tuffs were taken.
  bool suckTuff(float height);
  // The state the clinging tuffs force: dead, fall, flyflick or -1.
  int getStickStateID();
  void updateStickTimer();
  void requestSound(std::uint32_t id);
  // Where the attack and the flick in the air go when their motion ends.
  int getAirMotionEndState(float height);
  // Dead when out of life, else the state.
  int aliveOr(int next) const { return mLife <= 0.0f ? mKind.ids.dead : next; }
  void stop() { mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
  void rumble(int number);

  // The kind's table (static, never copied).
  const Kind& mKind;
  FSM* mFsm = nullptr;
  int mNextState = -1;
  float mStateTimer = 0.0f;
  float mFloatingPhase = 3.5f;
  float mStickTimer = 0.0f;
  Vector3f mMoveTarget{0.0f, 0.0f, 0.0f};
  bool mIsSucking = false;
  int mSuckCount = 0;
  EnemyAnimator* mProperAnimator = nullptr;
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
  using EnemyMgrBase::EnemyMgrBase;
  // Every shape loads its matrices into the texture-matrix slots too.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
};

class FSM : public EnemyStateMachine {};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define QSTL_KURAGE_BASE_STATE(Name, label)               \
  class Name : public State {                             \
   public:                                                \
    explicit Name(int id) : State(id, label) {}           \
    void init(EnemyBase* enemy, void* arg) override;      \
    void exec(EnemyBase* enemy) override;                 \
    void cleanup(EnemyBase* enemy) override;              \
  };
QSTL_KURAGE_BASE_STATE(StateDead, "dead")
QSTL_KURAGE_BASE_STATE(StateWait, "wait")
QSTL_KURAGE_BASE_STATE(StateMove, "move")
QSTL_KURAGE_BASE_STATE(StateChase, "chase")
QSTL_KURAGE_BASE_STATE(StateFall, "fall")
QSTL_KURAGE_BASE_STATE(StateLand, "land")
QSTL_KURAGE_BASE_STATE(StateTakeOff, "takeoff")
QSTL_KURAGE_BASE_STATE(StateFlyFlick, "flyflick")
QSTL_KURAGE_BASE_STATE(StateGroundFlick, "groundflick")
#undef QSTL_KURAGE_BASE_STATE

}  // namespace KurageBase

}  // namespace Game
