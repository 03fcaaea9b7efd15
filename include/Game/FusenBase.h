// File: Game/FusenBase.h
//
// The balloon blowers' base (`Game::FusenBase`): a balloon that floats at
// a set height over the floor with a slow sway, wanders between its home
// range and its territory, chases the tufflets it sees and, with one in a
// small circle ahead, inhales and blows a cone of wind from its joint
// "hana3". Creatures stuck to it make it shake them off in the air after a
// while, or fall at once when many hang on or a black tufflet does; on the
// floor it shakes them off and takes off again. It leaves no carcass: its
// pellets drop from high above it at the end of its death motion. The
// kinds (the Hanachirashi and the Mar) supply the wind's strength and what
// it does to a tufflet, their shadow's size, their blow effects, their
// manager's files and the hooks below; they share the parameters, the
// twelve states and the manager's model. Game thread only.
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

namespace FusenBase {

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
    explicit ProperParms(const char* name);
    Parm<float> mFlightHeight;  // fp01
    Parm<float> mClimbGain;     // fp02
    Parm<float> mAirWaitTime;   // fp03
    Parm<float> mGroundTime;    // fp10
    Parm<float> mStickTime;     // fp04
    Parm<int> mFallCount;       // ip01
    Parm<float> mSwaySpeed;     // fp05
    Parm<float> mSwayHeight;    // fp06
  };
  // The family block goes by the name (its report lines too).
  explicit Parms(const char* name);
  ~Parms() override;
  // The creature block, the general block, then the family block. A blow
  // reach (general fp22) not above 0 is refused: the default is kept and
  // one line reports it.
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class FSM;

// How strong a kind's wind is: each push is k * rim + (1 - k) * axis for
// the relative distance k from the cone's axis (0 on it, 1 at the rim).
struct Wind {
  float naviRim;
  float naviAxis;
  float tuffRim;
  float tuffAxis;
  float liftRim;
  float liftAxis;
};

// A kind's shadow: its offset moves between -lift and lift, it starts at
// the size and shrinks by the step while the balloon dies.
struct Shadow {
  float lift;
  float size;
  float shrink;
};

class Obj : public EnemyBase {
 public:
  Obj(const Wind& wind, const Shadow& shadow);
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
  // Alive, the pellets appear 500 above it without a push (a petrified
  // one throws them up from its centre).
  Vector3f getThrowupItemPosition() override;
  Vector3f getThrowupItemVelocity() override;
  // The drop waits for the death motion's end.
  void throwupItemInDeathProcedure() override {}
  void onStoneStart() override;
  // The airborne states take off again.
  void onStoneEnd() override;
  void doEffectsSuspend() override { hideEffects(); }
  void doEffectsResume() override { showEffects(); }
  virtual void setFSM(FSM* fsm);

  // The kind's hooks.
  // Where the shadow falls in x and z.
  virtual Vector3f getShadowCentre() = 0;
  // What the wind does to a tufflet in the cone; the tufflet's answer.
  virtual bool blowTuff(Tuff* tuff, float damage, const Vector3f& push) = 0;
  // Whether the dying balloon's shadow shrinks at this frame of its motion.
  virtual bool isDeathShadowShrinking(float frame) = 0;
  // The blow's effect on the joint and its impact on the floor.
  virtual efx::TChaseMtx3& blowEffect() = 0;
  virtual efx::TChasePosYRot2& blowHitEffect() = 0;
  // The attack's start, one frame of its blow, and the state it ends in.
  virtual void onAttackStart() {}
  virtual void blowFrame() { blowWind(); }
  virtual int getAttackEndState() { return StateID::kWait; }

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
  // One frame of the blow; true when the last tufflet hit accepted it.
  bool blowWind();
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

  const Wind mWind;
  const Shadow mShadow;
  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  float mStuckTimer = 0.0f;
  float mShadowOffset;
  float mShadowSize;
  Vector3f mTargetPosition{0.0f, 0.0f, 0.0f};
  Matrix34* mBlowJointMatrix = nullptr;
  Vector3f mBlowOrigin{0.0f, 0.0f, 0.0f};
  Vector3f mBlowDirection{0.0f, 0.0f, 0.0f};
  Vector3f mBlowHitPoint{0.0f, 0.0f, 0.0f};
  float mBlowRamp = 0.0f;
  bool mIsBlowing = false;
  float mSwayPhase = 0.0f;
  efx::TFusenDead mDeadEffect;
  efx::TFusenSui mSuckEffect;
  Sys::MatLoopAnimator mMatLoopAnimators[2];
  EnemyAnimator* mProperAnimator = nullptr;
  // Landing effects made (counted beside the effects).
  int mLandEffects = 0;
};

// Where a kind's manager finds its material animations, and where its
// report of a missing one points.
struct TexFiles {
  const char* file;
  int noTexAnimationLine;
  int noTevRegAnimationLine;
  const char* texAnimationPath;
  const char* tevRegAnimationPath;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType, const TexFiles& files);
  ~Mgr() override;
  // The materials named "mat1" record their colours per object.
  SysShape::Model* createModel() override;
  // The texture and colour-register animations of the kind's folder; a
  // missing one is a fatal report.
  void loadTexData() override;

  const TexFiles mFiles;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  Sys::MatTevRegAnimation* mTevRegAnimation = nullptr;
};

class FSM : public EnemyStateMachine {
 protected:
  // The twelve shared states, in their order.
  void registerSharedStates();
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define FUSEN_STATE(Class, Id, Name)                  \
  class Class : public State {                        \
   public:                                            \
    Class() : State(StateID::Id, Name) {}             \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };

FUSEN_STATE(StateDead, kDead, "dead")
FUSEN_STATE(StateWait, kWait, "wait")
FUSEN_STATE(StateMove, kMove, "move")
FUSEN_STATE(StateChase, kChase, "chase")
FUSEN_STATE(StateChaseInside, kChaseInside, "chaseinside")
FUSEN_STATE(StateAttack, kAttack, "attack")
FUSEN_STATE(StateFall, kFall, "fall")
FUSEN_STATE(StateLand, kLand, "land")
FUSEN_STATE(StateGround, kGround, "ground")
FUSEN_STATE(StateTakeOff, kTakeOff, "takeoff")
FUSEN_STATE(StateFlyFlick, kFlyFlick, "flyflick")
FUSEN_STATE(StateGroundFlick, kGroundFlick, "groundflick")

#undef FUSEN_STATE

}  // namespace FusenBase

}  // namespace Game
