// File: Game/UmiMushi.h
//
// The UmiMushi family (`Game::UmiMushi`): one manager (type 100) holding
// two kinds, the UmiMushi (71) and its eyeless kind (101). A large
// crawler that roams its territory; when it notices a captain it takes on
// that captain's colour (red for kind 0, blue otherwise), its weak point
// and eyes glow, it follows the captain slowly, turns toward it, bites
// with seven mouth slots, swallows and eats tuffs and shakes off those
// stuck to it; losing the captain it fades back and walks home. The blind
// kind is half as large, never notices captains, walks in bursts and
// bites whatever comes before its mouth. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/UmimushiShadowMgr.h"

#include "efx/efxEnemyFamily.h"
#include "sysVTU/MaterialAnim.h"

class Q3DMaterial;

namespace Game {

class Navi;

namespace UmiMushi {

constexpr int kManagerType = 100;
constexpr int kType = 71;
constexpr int kBlindType = 101;
constexpr int kMouths = 7;

namespace StateID {
constexpr int kWait = 0;
constexpr int kWalk = 1;
constexpr int kFind = 2;
constexpr int kSearch = 3;
constexpr int kTurn = 4;
constexpr int kFlick = 5;
constexpr int kAttack = 6;
constexpr int kEat = 7;
constexpr int kDead = 8;
constexpr int kLost = 9;
constexpr int kCount = 10;
}  // namespace StateID

// Fixed values.
constexpr float kSwayDegrees = 10.0f;
constexpr float kSwayStep = 0.05f;
constexpr float kBlindTurn = 0.3f;
constexpr float kWeakScale = 1.4f;
constexpr float kEyeScale = 0.45f;

// A body tint (red, green, blue, fourth), signed 16-bit.
struct Tint {
  std::int16_t r = 0, g = 0, b = 0, a = 0;
  bool sameColour(const Tint& o) const { return r == o.r && g == o.g && b == o.b; }
};

namespace TintID {
constexpr int kRedA = 0;
constexpr int kRedB = 1;
constexpr int kBlueA = 2;
constexpr int kBlueB = 3;
constexpr int kNormal = 4;
constexpr int kDead = 5;
}  // namespace TintID

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mDamageRate;       // fp01
    Parm<float> mTurnStartAngle;   // fp02
    Parm<float> mTurnEndAngle;     // fp03
    Parm<float> mSearchSpeed;      // fp04
    Parm<float> mSearchTurnRate;   // fp06
    Parm<float> mSearchMaxTurn;    // fp07
    Parm<float> mPurpleRate;       // fp09
    Parm<float> mCaveTerritory;    // fp10
    Parm<float> mWhitePoison;      // fp11
    Parm<float> mBlindLife;        // fp12
    Parm<float> mBlindPause;       // fp13
    Parm<float> mBlindWalk;        // fp14
    Parm<int> mAttackWait;         // ip01
  };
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

  void onInit(CreatureInitArg* arg) override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  float getBodyRadius() override;
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void doAnimationCalc() override;
  void doAnimationCulled() override;
  void changeMaterial() override;
  void initFromParms() override;
  void initMouthSlots() override;
  int getEnemyTypeID() override { return mKind; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  bool eatWhiteTuffCallback(Creature* source, float damage) override;
  float getDamageCoeStoneState() override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(8, nullptr); }
  // Other creatures never push it.
  void applyImpulse(Vector3f&, Vector3f&) override {}
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  bool isBlind() const { return mKind == kBlindType; }
  Parms::ProperParms& proper() { return static_cast<Parms*>(parms())->mProperParms; }
  // The territory radius: fp10 in a cave, else the enemy block's fp09.
  float territory();
  // Family operations.
  void createGlow();
  void fadeGlow();
  void fadeRipple();
  void startFindMotion();
  void updateTint();
  void updateLostTint();
  void createAttackEffect();
  void createEatEffect();
  void createDeadAwaEffect();
  void createDeadMeltEffect();
  void createFlickEffect();
  void disableShadow();
  void setBodyStickable(bool on);
  // Movement routines.
  bool isArrived(float limit);
  void updateWalk();
  void setRandomTarget();
  bool isOutOfTerritory(float k);
  bool chooseWalkTarget();
  bool findNavi();
  bool isAttackable();
  bool isNeedTurn();
  float turnToTarget();
  bool canChase();
  bool approachSearchPoint();
  void storeFaceDir() { mUnswayedFaceDir = mFaceDir; }
  float angleTo(const Vector3f& point);
  // The captain-colour pair of the target captain's kind.
  const Tint& colourA();
  const Tint& colourB();
  void threeFlicks();
  void startSound(std::uint32_t id);

  Vector3f mTargetPoint{0.0f, 0.0f, 0.0f};
  std::int32_t mNextState = -1;
  MouthSlots mMouthSlots;
  SysShape::Joint* mHeadJoint = nullptr;
  Navi* mTargetNavi = nullptr;
  std::uint8_t mGlowing = 0;
  std::uint8_t mMelted = 0;
  std::int32_t mStuckCooldown = 0;
  Vector3f mStuckCheckPosition{0.0f, 0.0f, 0.0f};
  std::int32_t mStuckCheckCounter = 0;
  std::int32_t mRetargetCounter = 0;
  float mUnswayedFaceDir = 0.0f;
  float mSwayPhase = 0.0f;
  std::int32_t mGlowSoundCounter = 0;
  Vector3f mSearchPoint{0.0f, 0.0f, 0.0f};
  Tint mCurrentTint;
  // The model's "cc_mat1_v": colour register 0 takes the current tint.
  Q3DMaterial* mBodyMaterial = nullptr;
  // Loops the manager's texture animation over the shared materials.
  Sys::MatLoopAnimator mMatAnimator;
  Tint mPreviousTint;
  Tint mTints[6];
  UmimushiShadowMgr* mShadows = nullptr;
  float mEyeScale = 0.0f;
  std::uint16_t mEyesJoint = 0xFFFF;
  std::uint16_t mWeakJoint = 0xFFFF;
  // The effects live in the object (the enemy heap runs no destructors).
  efx::TUmiHamon mHamonBody;
  efx::TUmiWeakRed mWeakRedBody;
  efx::TUmiWeakBlue mWeakBlueBody;
  efx::TUmiEyeRed mEyeRedBody[2];
  efx::TUmiEyeBlue mEyeBlueBody[2];
  efx::TUmiEat mEatBody;
  efx::TUmiDeadawa mDeadawaBody;
  efx::TUmiHamon* mHamon = nullptr;
  efx::TUmiWeakRed* mWeakRed = nullptr;
  efx::TUmiWeakBlue* mWeakBlue = nullptr;
  efx::TUmiEyeRed* mEyeRed[2] = {nullptr, nullptr};
  efx::TUmiEyeBlue* mEyeBlue[2] = {nullptr, nullptr};
  efx::TUmiEat* mEat = nullptr;
  efx::TUmiDeadawa* mDeadawa = nullptr;
  const Matrix34* mTongue = nullptr;
  Vector3f mRipplePoint{0.0f, 0.0f, 0.0f};
  FSM* mFsm = nullptr;
  std::int32_t mKind = kType;
  std::uint16_t mMouthJoints[kMouths] = {};
  ProperAnimator* mProperAnimator = nullptr;
  // Glow and flick effects made, counted beside the effects.
  int mRedGlows = 0;
  int mBlueGlows = 0;
  int mFlickEffects = 0;
  // Bites sent to captains, one a mouth slot a captain stood in.
  int mCaptainBites = 0;

  // The blind UmiMushi whose model is being calculated.
  static Obj* sCurrent;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override;
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kManagerType; }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // "umimusi_model1.btk" bound to the model data; a missing file is fatal.
  void loadTexData() override;
  SysShape::Model* createModel() override;

  Obj* mObjects = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mWalkCounter = 0;
  std::int32_t mPauseCounter = 0;
};

class StateFind : public State {
 public:
  StateFind() : State(StateID::kFind, "find") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateSearch : public State {
 public:
  StateSearch() : State(StateID::kSearch, "search") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateAttack : public State {
 public:
  StateAttack() : State(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::uint8_t mEatWindow = 0;
  std::uint8_t mSwallowed = 0;
};

class StateEat : public State {
 public:
  StateEat() : State(StateID::kEat, "eat") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateLost : public State {
 public:
  StateLost() : State(StateID::kLost, "lost") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace UmiMushi
}  // namespace Game
