// File: Game/MiniHoudai.h
//
// The MiniHoudai (`Game::MiniHoudai`): a small walking gun. It follows the
// map's way points around a home point that keeps just ahead of it, turns
// toward the tuffs and captains it sees and follows them, and when one
// stands in the lane before its mouth it stops, raises its gun and lobs a
// volley of three shells onto that spot. It shakes off clinging tuffs. Its
// carcass, while nobody carries it away, shows a gauge after a while that
// fills until the MiniHoudai comes back to life on the spot. The normal
// kind (type 78) walks; the fixed kind (97) turns on its spot and never
// moves. The gun (`ShellLauncher`) turns the "kuti" joint to the elevation
// that lobs a shell onto the aimed point and flies six shells through the
// map. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxBase.h"
#include "sysCommonU/CNode.h"

class Q3DJoint;

namespace SysShape {
struct Joint;
}

namespace efx {
struct TChibiCharge : TChaseMtx {
  explicit TChibiCharge(const Matrix34* m = nullptr) : TChaseMtx(m, 560) {}
};
struct TChibiDeadLight : TChaseMtx {
  explicit TChibiDeadLight(const Matrix34* m = nullptr) : TChaseMtx(m, 561) {}
};
struct TChibiSmokeS : TSimpleMtx1 {
  explicit TChibiSmokeS(const Matrix34* m = nullptr) : TSimpleMtx1(m, 574) {}
};
struct TChibiSmokeL : TSimpleMtx1 {
  explicit TChibiSmokeL(const Matrix34* m = nullptr) : TSimpleMtx1(m, 573) {}
};
struct TChibiDeadMouth : TSimpleMtx1 {
  explicit TChibiDeadMouth(const Matrix34* m = nullptr) : TSimpleMtx1(m, 562) {}
};
struct TChibiDeadSe : TSimpleMtx2 {
  explicit TChibiDeadSe(const Matrix34* m = nullptr) : TSimpleMtx2(m, 563, 564) {}
};
struct TChibiShoot : TSimpleMtx3 {
  explicit TChibiShoot(const Matrix34* m = nullptr) : TSimpleMtx3(m, 570, 571, 572) {}
};
struct TChibiShell : TChasePos {
  explicit TChibiShell(const Vector3f* p = nullptr) : TChasePos(p, 569) {}
};
}  // namespace efx

namespace Game {

class WayPoint;

namespace MiniHoudai {

constexpr int kType = 78;
constexpr int kFixedType = 97;
constexpr int kKinds[2] = {78, 97};
constexpr int kShells = 6;
constexpr int kVolley = 3;
// The way points gathered when it picks the next one.
constexpr int kMaxGathered = 8;

namespace StateID {
constexpr int kDead = 0;
constexpr int kRebirth = 1;
constexpr int kLost = 2;
constexpr int kAttack = 3;
constexpr int kFlick = 4;
constexpr int kTurn = 5;
constexpr int kTurnHome = 6;
constexpr int kTurnPath = 7;
constexpr int kWalk = 8;
constexpr int kWalkHome = 9;
constexpr int kWalkPath = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion {
constexpr int kWalk = 0;
constexpr int kLost = 1;
constexpr int kTurn = 2;
constexpr int kAttack = 3;
constexpr int kFlick = 4;
constexpr int kDead = 5;
constexpr int kCarcass = 6;
constexpr int kRebirth = 7;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mGaugeDelay;  // fp11
    Parm<float> mReviveTime;  // fp12
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class Obj;

// One shell and its trail.
class MiniHoudaiShotGunNode : public CNode, public QKRHeapObject {
 public:
  explicit MiniHoudaiShotGunNode(Obj* owner) : CNode("MiniHoudaiShotGunNode"), mOwner(owner), mEffect(&mPosition) {}
  void setPosition(const Vector3f& p) { mPosition = p; }
  void setVelocity(const Vector3f& v) { mVelocity = v; }
  void launch(bool isLead);
  // One tick of flight and its hits; whether the shell is done.
  bool update();

  bool mIsLead = false;
  Obj* mOwner;
  efx::TChibiShell mEffect;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
};

class ShellLauncher {
 public:
  explicit ShellLauncher(Obj* owner);
  ShellLauncher(const ShellLauncher&) = delete;
  ShellLauncher& operator=(const ShellLauncher&) = delete;

  void init();
  void startAim();
  void startReturn();
  bool isActive() const { return mActive != 0; }
  bool isAimDone() const { return mAimDone != 0; }
  bool isReturning() const { return mReturning != 0; }
  void setTarget(const Vector3f& target) { mTargetPos = target; }
  Vector3f getMouthPosition() const;
  void update();
  void fire();
  void updateShells();
  void killShells();
  void hideShells();
  void showShells();
  // One step toward the elevation that lobs a shell onto the target;
  // whether it was on target before the step.
  bool aimStep();
  // One step back to rest; whether it is there.
  bool returnStep();
  // Turns the joint matrix by the gun angle about its own z axis and makes
  // it the kit's current matrix, so the joint's children follow.
  void rotateJoint(Matrix34& m);
  // The gun joint's callback: acts only for the launcher whose owner's
  // animation is being calculated, and only at timing 0.
  static int jointCallback(Q3DJoint* joint, std::uint32_t timing);
  static ShellLauncher* sCurrent;

  Obj* mOwner;
  std::uint8_t mActive = 0;
  std::uint8_t mAimDone = 0;
  std::uint8_t mReturning = 0;
  float mShellSpeed = 0.0f;
  float mGunAngle = 0.0f;
  const Matrix34* mMouthMatrix = nullptr;
  Vector3f mTargetPos{0.0f, 0.0f, 0.0f};
  CNode mActiveShells{"activeShells"};
  CNode mFreeShells{"freeShells"};
  // Volleys fired and shells launched (counted beside the effects).
  int mVolleys = 0;
  int mLaunched = 0;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void doUpdateCommon() override;
  // The revival of the carcass.
  void doUpdateCarcass() override;
  void doAnimationCalc() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  int getEnemyTypeID() override { return kType; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  void onFitStart() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  // The carcass timer and the life start from 0.
  bool onBecomeCarcass() override;
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  float getDownSmokeScale() override { return 0.9f; }
  virtual void setFSM(FSM* fsm);

  Parms* houdaiParms() const { return static_cast<Parms*>(parms()); }
  bool isFixed() { return getEnemyTypeID() == kFixedType; }
  float getSightAngle();
  Creature* findTarget();
  bool findFireTarget();
  float angleTo(const Vector3f& point);
  // One turn step toward the point; whether the angle before it was
  // within the limit (degrees).
  bool turnToward(const Vector3f& point, float factor, float maxDegrees, float limitDegrees);
  // The state's turn: fp08 and fp28; a walk turns slowly while its motion
  // finishes.
  float turnStep(const Vector3f& point);
  void pickNearestWayPoint();
  void nextWayPoint();
  void setHomeAhead();
  void updateRoute();
  void updateAlertTimer();
  float homeDistance();
  // The walking states' velocity along the facing (none for the fixed
  // kind and while the motion finishes).
  void walkVelocity();
  bool isTargetLost(Creature* target, float angleBefore);
  void shakeOff();
  void createFootSmoke(bool first);
  void createRecoilSmoke();
  void createDeadEffects();
  const Matrix34* jointMatrix(const char* name);
  // The decision at the end of a motion; `shake` and `homeFirst` leave
  // steps out as the states need.
  int decide(bool shake, bool homeSteps);
  int rebirthDecision();

  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  float mAlertTimer = 128.0f;
  float mAttackTimer = 0.0f;
  float mPathTimer = 0.0f;
  int mNextState = -1;
  Vector3f mFireTarget{0.0f, 0.0f, 0.0f};
  Vector3f mWaypointTarget{0.0f, 0.0f, 0.0f};
  WayPoint* mCurrWayPoint = nullptr;
  WayPoint* mPrevWayPoint = nullptr;
  ShellLauncher mLauncher;
  efx::TChibiCharge mChargeEffect;
  efx::TChibiDeadLight mDeadLightEffect;
  // Revivals started (counted beside the effects).
  int mRevivals = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void createParms() override { init(new Parms()); }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define MINIHOUDAI_STATE(Name, Id, Text)                      \
  class Name : public State {                                 \
   public:                                                    \
    Name() : State(Id, Text) {}                               \
    void init(EnemyBase* enemy, void* arg) override;          \
    void exec(EnemyBase* enemy) override;                     \
    void cleanup(EnemyBase* enemy) override;                  \
  };
MINIHOUDAI_STATE(StateDead, StateID::kDead, "dead")
MINIHOUDAI_STATE(StateRebirth, StateID::kRebirth, "rebirth")
MINIHOUDAI_STATE(StateLost, StateID::kLost, "lost")
MINIHOUDAI_STATE(StateAttack, StateID::kAttack, "attack")
MINIHOUDAI_STATE(StateFlick, StateID::kFlick, "flick")
MINIHOUDAI_STATE(StateTurn, StateID::kTurn, "turn")
MINIHOUDAI_STATE(StateTurnHome, StateID::kTurnHome, "turnhome")
MINIHOUDAI_STATE(StateTurnPath, StateID::kTurnPath, "turnpath")
MINIHOUDAI_STATE(StateWalk, StateID::kWalk, "walk")
MINIHOUDAI_STATE(StateWalkHome, StateID::kWalkHome, "walkhome")
MINIHOUDAI_STATE(StateWalkPath, StateID::kWalkPath, "walkpath")
#undef MINIHOUDAI_STATE

}  // namespace MiniHoudai

namespace NormMiniHoudai {

class Obj : public MiniHoudai::Obj {};

class Mgr : public MiniHoudai::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return MiniHoudai::kType; }
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }

  Obj* mObjects = nullptr;
};

}  // namespace NormMiniHoudai

namespace FixMiniHoudai {

class Obj : public MiniHoudai::Obj {
 public:
  int getEnemyTypeID() override { return MiniHoudai::kFixedType; }
};

class Mgr : public MiniHoudai::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return MiniHoudai::kFixedType; }
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }

  Obj* mObjects = nullptr;
};

}  // namespace FixMiniHoudai

}  // namespace Game
