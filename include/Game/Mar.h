// File: Game/Mar.h
//
// The Mar (`Game::Mar`, type 29): the Hanachirashi's balloon kin. It
// floats at a set height over the floor with a slow sway, wanders between
// its home range and its territory, chases the tufflets it sees and, with
// one in a small circle ahead, inhales and blows a cone of plain wind from
// its joint "hana3", ten times stronger on the axis: captains inside are
// pushed, tufflets thrown up, and black tufflets keep their place.
// Creatures stuck to it make it shake
// them off in the air after a while, or fall at once when many hang on or
// a black tufflet does; on the floor it shakes them off and takes off
// again. It leaves no carcass: its pellets drop from high above it at the
// end of its death motion. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxFusen.h"
#include "sysVTU/MaterialAnim.h"

namespace Game {

class Navi;
class Tuff;

namespace Mar {

constexpr int kType = 29;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kChase = 3;
constexpr int kChaseInside = 4;
constexpr int kAttack = 5;
constexpr int kFall = 6;
constexpr int kLand = 7;
constexpr int kGround = 8;
constexpr int kTakeOff = 9;
constexpr int kFlyFlick = 10;
constexpr int kGroundFlick = 11;
constexpr int kCount = 12;
}  // namespace StateID

namespace Motion {
constexpr int kDeadFlying = 0;
constexpr int kDeadGround = 1;
constexpr int kFlyFlick = 2;
constexpr int kGroundFlick = 3;
constexpr int kGround = 4;
constexpr int kWait = 5;
constexpr int kLand = 6;
constexpr int kTakeOff = 7;
constexpr int kFall = 8;
constexpr int kAttack = 9;
}  // namespace Motion

// Where the blow meets the floor is first sampled this far along it, then
// every kBlowHitStep.
constexpr float kBlowHitStart = 100.0f;
constexpr float kBlowHitStep = 25.0f;
// The blow's downward lean: its direction is (sin f, -0.85, cos f).
constexpr float kBlowDrop = -0.85f;
// A target this far above or below is never lost by distance.
constexpr float kNeverLostHeight = 12800.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlightHeight;  // fp01
    Parm<float> mClimbGain;     // fp02
    Parm<float> mAirWaitTime;   // fp03
    Parm<float> mGroundTime;    // fp10
    Parm<float> mStickTime;     // fp04
    Parm<int> mFallCount;       // ip01
    Parm<float> mSwaySpeed;     // fp05
    Parm<float> mSwayHeight;    // fp06
  };
  Parms();
  ~Parms() override;
  // The creature block, the general block, then the family block. A blow
  // reach (general fp22) not above 0 is refused: the default is kept and
  // one line reports it.
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  // The base's; flying and without a carcass; the fields reset, the joint
  // "hana3" found, the effects on it, "wait", and both material loops
  // started from frame 0.
  void onInit(CreatureInitArg* arg) override;
  // The effects fade, then the base's.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  // The state's step, the stuck timer, then the blow's origin and
  // direction.
  void doUpdate() override;
  void changeMaterial() override;
  // The joint "head" in x and z, 10 below in y.
  Vector3f getOffsetForMapCollision() override;
  int getEnemyTypeID() override { return kType; }
  // Alive, the pellets appear 500 above it without a push (a petrified
  // one throws them up from its centre).
  Vector3f getThrowupItemPosition() override;
  Vector3f getThrowupItemVelocity() override;
  // The drop waits for the death motion's end.
  void throwupItemInDeathProcedure() override {}
  void onStoneStart() override;
  // The airborne states take off again.
  void onStoneEnd() override;
  float getDownSmokeScale() override { return 1.15f; }
  void doEffectsSuspend() override { hideEffects(); }
  void doEffectsResume() override { showEffects(); }
  virtual void setFSM(FSM* fsm);

  Parms* hanaParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return hanaParms()->mProperParms; }

  // The vertical speed toward the flight height, swaying inside its band.
  void updateFloating();
  // A point between home range and territory on the half circle beyond
  // home (two draws).
  void chooseWanderTarget();
  void raiseShadowOffset();
  void lowerShadowOffset();
  void shrinkShadow();
  // What the stuck creatures force: dead, fall, flyflick, or -1.
  int getStickReactionState();
  // The first tufflet on a floor within the sight cone (a full circle
  // while creatures are stuck).
  Tuff* findTuffInSight();
  bool isTargetLost();
  bool isOutOfSight(Creature* creature, float range1, float range2, float heightLimit, float angleDegrees);
  // The first tufflet in the attack circle ahead, on a floor or not.
  Tuff* findTuffInFront();
  // Where the blow meets the floor; the origin of the world when the
  // reach is too short to sample.
  Vector3f findBlowHitPoint();
  // One frame of the blow.
  void blowWind();
  // The blow's cone tangent for its half angle (degrees).
  static float blowSpread(float halfAngleDegrees);
  void updateStuckTimer();
  void updateBlowVectors();
  // One turn step toward the creature, at most the largest turn.
  void turnToward(Creature* target);

  void setEffectMatrix();
  void startDeadEffect();
  void startSuckEffect();
  void startBlowEffect();
  void createLandEffect();
  void fadeEffects();
  void hideEffects();
  void showEffects();

  float floorHeight();
  // A joint's world translation; the enemy position without the joint.
  Vector3f jointPosition(const char* name);

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  float mStuckTimer = 0.0f;
  float mShadowOffset = -10.0f;
  float mShadowSize = 40.0f;
  Vector3f mTargetPosition{0.0f, 0.0f, 0.0f};
  Matrix34* mBlowJointMatrix = nullptr;
  Vector3f mBlowOrigin{0.0f, 0.0f, 0.0f};
  Vector3f mBlowDirection{0.0f, 0.0f, 0.0f};
  Vector3f mBlowHitPoint{0.0f, 0.0f, 0.0f};
  float mBlowRamp = 0.0f;
  bool mIsBlowing = false;
  float mSwayPhase = 0.0f;
  efx::TFusenDead mDeadEffect;
  efx::TFusenAirhit mBlowHitEffect;
  efx::TFusenAir mBlowEffect;
  efx::TFusenSui mSuckEffect;
  Sys::MatLoopAnimator mMatLoopAnimators[2];
  ProperAnimator* mProperAnimator = nullptr;
  // Landing effects made (counted beside the effects).
  int mLandEffects = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The materials named "mat1" record their colours per object.
  SysShape::Model* createModel() override;
  // "fuusen_model.btk" and ".brk" of its folder; a missing one is a fatal
  // report.
  void loadTexData() override;

  Obj* mObjects = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  Sys::MatTevRegAnimation* mTevRegAnimation = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define MAR_STATE(Class, Id, Name)           \
  class Class : public State {                        \
   public:                                            \
    Class() : State(StateID::Id, Name) {}             \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };

MAR_STATE(StateDead, kDead, "dead")
MAR_STATE(StateWait, kWait, "wait")
MAR_STATE(StateMove, kMove, "move")
MAR_STATE(StateChase, kChase, "chase")
MAR_STATE(StateChaseInside, kChaseInside, "chaseinside")
MAR_STATE(StateAttack, kAttack, "attack")
MAR_STATE(StateFall, kFall, "fall")
MAR_STATE(StateLand, kLand, "land")
MAR_STATE(StateGround, kGround, "ground")
MAR_STATE(StateTakeOff, kTakeOff, "takeoff")
MAR_STATE(StateFlyFlick, kFlyFlick, "flyflick")
MAR_STATE(StateGroundFlick, kGroundFlick, "groundflick")

#undef MAR_STATE

}  // namespace Mar

}  // namespace Game
