// File: Game/Houdai.h
//
// The Houdai (`Game::Houdai`, type 66): a boss on four long legs that the
// four-legged walker (`Game::LegSystem`) steps, carrying a gun on its
// back. It lies hidden until something comes within fp11 or hurts it,
// rises, then waits, walks about its territory, shakes off clinging tuffs
// and fires bursts of shells. Only tuffs clinging to it hurt it (a quarter
// while it rises); below 35 % of its life it smokes.
//
// The gun (`HoudaiGun`) turns the turret joint "tamajnt" and tilts the
// barrel joint "gun" toward an aim target, marks where the barrel points
// with a sight, and fires shells from a pool of ten. A shell flies
// straight at 600 a second, hurts every captain, tuff and other enemy in a
// box around its path, bursts where it meets the map and vanishes beyond
// the range box around its owner. A shell that never gets anywhere (no
// speed) is taken back after `kMaxShellFlight` seconds, the longest flight
// any shell could need to cross its range box, so the pool cannot run dry.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/JointShadowNodes.h"
#include "Game/LegStepParms.h"
#include "Game/LegSystem.h"
#include "efx/efxBigTreasure.h"
#include "efx/efxEnemyBoss.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/CNode.h"

class Q3DJoint;

namespace TSM {
class EnemyBoss;
}

namespace efx {
struct THdamaHahen : TChasePosPos {
  THdamaHahen() : TChasePosPos(nullptr, nullptr, 515) {}
};
struct THdamaOnHahen1 : TChaseMtx {
  explicit THdamaOnHahen1(const Matrix34* m = nullptr) : TChaseMtx(m, 516) {}
};
struct THdamaOnHahen2 : TChasePosPos {
  THdamaOnHahen2() : TChasePosPos(nullptr, nullptr, 517) {}
};
struct THdamaOnSteam1 : TChaseMtx {
  explicit THdamaOnSteam1(const Matrix34* m = nullptr) : TChaseMtx(m, 520) {}
};
struct THdamaSteamBd : TChaseMtx {
  explicit THdamaSteamBd(const Matrix34* m = nullptr) : TChaseMtx(m, 524) {}
};
struct THdamaSteam : TChaseMtx {
  explicit THdamaSteam(const Matrix34* m = nullptr) : TChaseMtx(m, 523) {}
};
struct THdamaSteamSt : TChaseMtx {
  explicit THdamaSteamSt(const Matrix34* m = nullptr) : TChaseMtx(m, 525) {}
};
struct THdamaDeadbomb : TChaseMtx4 {
  explicit THdamaDeadbomb(const Matrix34* m = nullptr) : TChaseMtx4(m, 505, 506, 507, 508) {}
};
struct THdamaDeadSteam : TChaseMtx2 {
  explicit THdamaDeadSteam(const Matrix34* m = nullptr) : TChaseMtx2(m, 512, 513) {}
};
struct THdamaOnSmoke : TSimple2 {
  THdamaOnSmoke() : TSimple2(518, 519) {}
};
struct THdamaOnSteam2 : TSimple1 {
  THdamaOnSteam2() : TSimple1(521) {}
};
struct THdamaOpen : TSimple1 {
  THdamaOpen() : TSimple1(522) {}
};
struct THdamaDeadSteamT : TSimple1 {
  THdamaDeadSteamT() : TSimple1(514) {}
};
}  // namespace efx

namespace Game::Houdai {

constexpr int kType = 66;

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kLand = 2;
constexpr int kWait = 3;
constexpr int kFlick = 4;
constexpr int kWalk = 5;
constexpr int kShot = 6;
constexpr int kCount = 7;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kLand = 1;
constexpr int kWait = 2;
constexpr int kFlick = 3;
constexpr int kShot = 4;
}  // namespace Motion

namespace Se {
constexpr std::uint32_t kWeak = 0x5844;
constexpr std::uint32_t kAwake = 0x512E;
constexpr std::uint32_t kSight = 0x3055;
constexpr std::uint32_t kFire = 0x5934;
constexpr std::uint32_t kGunTurn = 0x5139;
constexpr std::uint32_t kShellWater = 0x5805;
constexpr std::uint32_t kShellHit = 0x5935;
constexpr std::uint32_t kWaterStep = 0x380C;
constexpr std::uint32_t kFrontWaterStep = 0x380D;
constexpr std::uint32_t kStep = 0x5926;
constexpr std::uint32_t kFrontStep = 0x5927;
}  // namespace Se

constexpr int kShells = 10;
constexpr float kWeakRatio = 0.35f;
constexpr float kShellSpeed = 600.0f;
// The longest flight a shell can need: the diagonal of its range box
// (3000 x 2000 x 3000, corner to corner, about 4690) at 600 a second is
// 7.8 s; a shell still flying after this is taken back.
constexpr float kMaxShellFlight = 8.0f;

struct Parms : public EnemyParmsBase {
  // The walker's step set (fp01 to fp06), then its own entries.
  struct ProperParms : public LegStepParms {
    ProperParms();
    Parm<float> mBurstMax;     // fp10
    Parm<float> mBurstMin;     // fp11
    Parm<float> mPauseMax;     // fp12
    Parm<float> mPauseMin;     // fp13
    Parm<float> mLastTerritory;  // fp20
  };
  Parms();
  ~Parms() override;
  // A block whose slowest step (fp04 + fp01) does not move forward is
  // refused: both keep their defaults, with a report line.
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class Obj;
class FSM;

// A shell: in the gun's free list or in flight.
class HoudaiShotGunNode : public CNode, public QKRHeapObject {
 public:
  explicit HoudaiShotGunNode(Obj* owner) : mOwner(owner) {}
  void setPosition(const Vector3f& p) { mPosition = p; }
  void setVelocity(const Vector3f& v) { mVelocity = v; }
  void startEffect();
  // One frame of flight; true when the shell is finished.
  bool update();

  Obj* mOwner;
  efx::THdamaShell mEffect;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  // Seconds in flight (the cap on a shell that never arrives).
  float mFlightTime = 0.0f;
  // The last update ended in a burst.
  bool mBurst = false;
};

class HoudaiGun {
 public:
  explicit HoudaiGun(Obj* owner);
  HoudaiGun(const HoudaiGun&) = delete;
  HoudaiGun& operator=(const HoudaiGun&) = delete;

  // The two joints and their callbacks; the gun at rest.
  void setupJoints();
  void start();
  void requestStop();
  bool isActive() const { return mActive != 0; }
  bool isAimed() const { return mAimed != 0; }
  bool isReturning() const { return mReturning != 0; }
  void setTarget(const Vector3f& target) { mTarget = target; }
  void update();
  void fireShell();
  void updateShells();
  void killShells();
  void hideEffects();
  void showEffects();
  void hideSight() { mSight.setDrawOff(); }
  void showSight() { mSight.setDrawOn(); }
  void setCurrent() { sCurrent = this; }
  static void clearCurrent() { sCurrent = nullptr; }
  int shellsInFlight() const;
  static int turretCallback(Q3DJoint* joint, std::uint32_t stage);
  static int barrelCallback(Q3DJoint* joint, std::uint32_t stage);

  // One aim step of both angles toward the target.
  void aimStep();
  // One step of both angles toward their rest values; true when done.
  bool returnStep();
  void updateSight();
  Vector3f barrelAxis() const;
  Vector3f barrelPosition() const;

  Obj* mOwner;
  std::uint8_t mActive = 0;
  std::uint8_t mAimed = 0;
  std::uint8_t mReturning = 0;
  float mYaw = 0.0f;
  float mPitch = 0.0f;
  Matrix34* mTurretMatrix = nullptr;
  Matrix34* mBarrelMatrix = nullptr;
  Vector3f mTarget{0.0f, 0.0f, 0.0f};
  Vector3f mSightPos{0.0f, 0.0f, 0.0f};
  efx::THdamaSight mSight;
  CNode mActiveShells{"activeShells"};
  CNode mFreeShells{"freeShells"};
  // Shells fired and shell bursts (counted beside the effects).
  int mFired = 0;
  int mBursts = 0;

 private:
  static HoudaiGun* sCurrent;
};

// Feet effects and sounds as each foot lands and lifts.
class HoudaiGroundCallBack : public JointGroundCallBack {
 public:
  explicit HoudaiGroundCallBack(Obj* obj);
  void onFootDown(int leg, WaterBox* water) override;
  void onFootUp(int leg, WaterBox* water) override;
  Obj* mObj;
};

// The body and leg-0 foot spheres and, per leg, four tubes and three
// spheres; each leg's four points go to the Obj.
class HoudaiShadowMgr : public QKRHeapObject {
 public:
  explicit HoudaiShadowMgr(Obj* obj);
  void init();
  void update();

  Matrix34* mKosiMatrix = nullptr;
  Obj* mObj;
  Vector3f* mOutputs[LegSystem::kLegs][4] = {};
  JointShadowRootNode* mRoot;
  TubeShadowSetNode* mTubes[4][LegSystem::kLegs];
  SphereShadowNode* mBodySphere;
  SphereShadowNode* mLegSpheres[3][LegSystem::kLegs];
  SphereShadowNode* mFootSphere;
};

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  // The base's, the shells' flight, then the boss music's stuck flag.
  void doUpdateCommon() override;
  void doAnimationCalc() override;
  // In cave "l_02" of the story the territory is fp20.
  void initFromParms() override;
  int getEnemyTypeID() override { return kType; }
  Vector3f getThrowupItemPosition() override;
  Vector3f getThrowupItemVelocity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
  // The dead state drops at the end of its motion instead.
  void throwupItemInDeathProcedure() override {}
  // Only a clinging tuff hurts it (a quarter while it rises).
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.25f; }
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  float lifeRatio() const;
  TSM::EnemyBoss* boss();
  void activateBossSound();
  void requestShotBgm();
  void requestFlickBgm();
  void startFireBgm();
  void stopFireBgm();
  void chooseAimMode();
  void chooseWalkTarget();
  void updateShotTarget();
  void fireShot();
  void startGun() { mGun.start(); }
  void stopGun() { mGun.requestStop(); }
  bool isGunActive() const { return mGun.isActive(); }
  bool isGunAimed() const { return mGun.isAimed(); }
  bool isGunReturning() const { return mGun.isReturning(); }
  void setBurstTimer();
  void setPauseTimer();
  bool isCalmTimeOver() const;
  void checkWeak();
  // The shake-off of the family: fp16, fp17, fp18 unless given.
  void shakeOff(float chance, float force, float damage);
  void shakeOff();

  void createSteamEffects(bool withBody);
  void fadeSteamEffects();
  void createSteamSt();
  void fadeSteamSt();
  void createLegSmoke();
  void fadeLegSmoke();
  void createOnHahen1() { mOnHahen1.create(nullptr); }
  void createOnHahen2(int leg) { mOnHahen2[leg].create(nullptr); }
  void createEmergeEffects();
  void createOpenEffect();
  void createDeathBlast();
  void createDeathDebris();
  void effectDrawOff();
  void effectDrawOn();

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  float mStateTimeLimit = 0.0f;
  float mCalmTimer = 0.0f;
  float mFireTimer = 0.0f;
  int mNextState = -1;
  Vector3f mWalkTarget{0.0f, 0.0f, 0.0f};
  Vector3f mShotTarget{0.0f, 0.0f, 0.0f};
  bool mLowLife = false;
  bool mFiring = false;
  bool mAimAtAnyone = true;
  bool mFireBgmOn = false;
  LegSystem mLegs;
  LegSystemParms mLegParms;
  HoudaiGroundCallBack mGroundCallBack;
  HoudaiShadowMgr* mShadowMgr = nullptr;
  HoudaiGun mGun;
  Vector3f mLegPoints[LegSystem::kLegs][4];
  efx::TDamaSmoke mLegSmoke[2];
  efx::THdamaHahen mLegHahen[3];
  efx::TDamaDeadElecA mDeadElec[3];
  efx::THdamaOnHahen1 mOnHahen1;
  efx::THdamaOnHahen2 mOnHahen2[LegSystem::kLegs];
  efx::THdamaOnSteam1 mOnSteam1;
  efx::THdamaSteamBd mSteamBd;
  efx::THdamaSteam mSteam[3];
  efx::THdamaSteamSt mSteamSt[3];
  efx::THdamaDeadbomb mDeadbomb;
  efx::THdamaDeadSteam mDeadSteam;
  ProperAnimator* mProperAnimator = nullptr;
  // One-shot effects made (counted beside the effects).
  int mSplashes = 0;
  int mFootSmokes = 0;
  int mDeadBombs = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The base's, then every material draws in mode 2.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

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

#define QSTL_HOUDAI_STATE(Name, id, label)           \
  class Name : public State {                        \
   public:                                           \
    Name() : State(id, label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
QSTL_HOUDAI_STATE(StateDead, StateID::kDead, "dead")
QSTL_HOUDAI_STATE(StateStay, StateID::kStay, "stay")
QSTL_HOUDAI_STATE(StateLand, StateID::kLand, "land")
QSTL_HOUDAI_STATE(StateWait, StateID::kWait, "wait")
QSTL_HOUDAI_STATE(StateFlick, StateID::kFlick, "flick")
QSTL_HOUDAI_STATE(StateWalk, StateID::kWalk, "walk")
QSTL_HOUDAI_STATE(StateShot, StateID::kShot, "shot")
#undef QSTL_HOUDAI_STATE

}  // namespace Game::Houdai
