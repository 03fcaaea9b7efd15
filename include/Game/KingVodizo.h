// File: Game/KingVodizo.h
//
// The KingVodizo (`Game::KingVodizo`, type 53): a big boss that lies
// buried until a captain or a tuff comes near, surfaces, walks after the
// nearest target, sweeps its tongue to swallow tuffs and bombs, stamps on
// what stands behind it, shakes off clinging tuffs with a war cry (which
// wakes another KingVodizo) or a flick, and buries itself again after a
// while with nothing to chase. A big form (larger, with its own life,
// speed, turning and attack values) is chosen per cave or by a tuning
// switch. Its feet stay planted on the ground while the other one steps.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxEnemyBoss.h"

namespace SysShape {
struct Joint;
}

namespace TSM {
class EnemyBoss;
}

namespace Game {

class WaterBox;

namespace KingVodizo {

constexpr int kType = 53;
// The cave whose KingVodizo is always big ("f_03").
constexpr std::uint32_t kBigCave = 0x665F3033;
constexpr int kMouthSlotCount = 9;

namespace StateID {
constexpr int kWalk = 0;
constexpr int kAttack = 1;
constexpr int kDead = 2;
constexpr int kFlick = 3;
constexpr int kWarCry = 4;
constexpr int kDamage = 5;
constexpr int kTurn = 6;
constexpr int kEat = 7;
constexpr int kHide = 8;
constexpr int kHideWait = 9;
constexpr int kAppear = 10;
constexpr int kCaution = 11;
constexpr int kSwallow = 12;
constexpr int kCount = 13;
}  // namespace StateID

namespace Motion {
constexpr int kAttack = 0;
constexpr int kWarCry = 1;
constexpr int kDamage = 2;
constexpr int kDead = 3;
constexpr int kHide = 4;
constexpr int kFlick = 5;
constexpr int kWalk = 6;
constexpr int kSwallow = 7;
constexpr int kEat = 8;
constexpr int kAppear = 9;
constexpr int kHideWait = 10;
constexpr int kTurn = 11;
constexpr int kCaution = 12;
constexpr int kCarcass = 13;
}  // namespace Motion

// The kinds of kept effect createEffect and fadeEffect take.
namespace Effect {
constexpr int kDrool = 0;
constexpr int kDive = 1;
constexpr int kCry = 2;
constexpr int kCryMouth = 3;
constexpr int kDamage = 4;
constexpr int kNoseSmoke = 5;
constexpr int kAttackDrool = 6;
constexpr int kDeath = 7;
constexpr int kRipples = 8;
}  // namespace Effect

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mTurnAngle;        // fp01
    Parm<float> mAppearRange;      // fp02
    Parm<float> mCryAngle;         // fp03
    Parm<float> mCryRange;         // fp04
    Parm<float> mBombDamage;       // fp05
    Parm<float> mBlindRange;       // fp06
    Parm<float> mTurnEndAngle;     // fp07
    Parm<float> mStampRange;       // fp08
    Parm<float> mAppearFlickRange; // fp09
    Parm<float> mAppearFlickForce; // fp10
    Parm<float> mWalkAnimSpeed;    // fp11
    Parm<float> mDeathCryChance;   // fp12
    Parm<float> mFlickCryChance;   // fp13
    Parm<float> mWhitePoison;      // fp14
    Parm<float> mBigScale;         // fp15
    Parm<float> mBigLife;          // fp16
    Parm<float> mBigSpeed;         // fp17
    Parm<float> mBigTurnRate;      // fp18
    Parm<float> mBigMaxTurn;       // fp19
    Parm<float> mBigAttackAngle;   // fp20
    Parm<float> mBigAttackRange;   // fp21
    Parm<int> mHideTicks;          // ip01
    Parm<int> mBuriedTicks;        // ip02
    Parm<int> mExplodeTicks;       // ip03
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
  // Tuning switches the file does not set.
  bool mForceHide = false;
  bool mNoSearch = false;
  bool mFootAdjust = true;
  bool mAttackBombs = true;
  bool mAlwaysBig = false;
  float mFootLiftHeight = 3.0f;
};

// Plays one motion or blends two.
class ProperAnimator : public EnemyBlendAnimatorBase {};

class FSM;

// One foot: its joint, where it stands and how far it follows the motion
// (0 planted, 1 following).
struct Foot {
  std::uint16_t mJointIndex = 0;
  Vector3f mPlanted{0.0f, 0.0f, 0.0f};
  float mBlend = 0.0f;
};

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  float getBodyRadius() override;
  float getCellRadius() override;
  void inWaterCallback(WaterBox* water) override;
  bool isUnderground() override;
  // Records nothing; whether the touched part is the mouth.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  // It is not pushed.
  void applyImpulse(Vector3f&, Vector3f&) override {}
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void updateAnimator() override;
  void doAnimationCalc() override;
  // Then the big form again when it was big or always is.
  void initFromParms() override;
  void initMouthSlots() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  void updateEffects() override;
  void createWaterEffect() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  bool eatWhiteTuffCallback(Creature* source, float damage) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void wallCallback(MoveInfo& info) override;
  float getDownSmokeScale() override { return 1.3f; }
  // The kept effects stop drawing through a cut-scene.
  void onMovieBegin(bool actor) override;
  void onMovieEnd(bool actor) override;
  virtual void setFSM(FSM* fsm);

  Parms* kingParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return kingParms()->mProperParms; }
  // The boss sound object (null without sound; a non-boss kind stops the
  // game).
  TSM::EnemyBoss* boss();

  // Effects.
  void createEffect(int kind);
  void fadeEffect(int kind);
  void fadeAllEffects();
  void createDownSmoke();
  // Both feet planted where their joints are now.
  void resetFeet();
  // The tongue tip ("bero6") and the direction from "bero5" to it (zero
  // when they coincide).
  void getTongueTip(Vector3f& tip, Vector3f& direction);
  // One foot's step inside the model's calculation: a lifted foot follows
  // the motion, a foot down stays planted and shakes the ground as it
  // lands.
  void adjustFoot(Foot& foot, Matrix34& joint);

  // Decisions of the states.
  void startBlendedMotion(int motion, SysShape::MotionListener* listener = nullptr);
  void finishBlend();
  bool isBlending();
  int currentState();
  void checkDead(bool blendAllowed);
  void checkFlick(bool blendAllowed);
  void checkAttack(bool blendAllowed);
  void checkTurnToTarget(bool blend);
  void searchTarget();
  void chooseNewTarget();
  void walkStep();
  float turnToTarget(float factor);
  bool isOutOfTerritory(float factor);
  bool isTargetPointNear(float radius);
  int eatBombs();
  int killMouthCreatures(bool kill);
  bool answerCall(int kind);
  void callOthers(int kind);
  // Presses what stands behind it; whether a captain was pressed.
  bool stamp();
  void astonish();
  // The shake of a state change, both at the position.
  void shake(int vibration, int rumble);
  // The signed angle from the facing to the point.
  float angleTo(const Vector3f& point);

  // The KingVodizo whose model is being calculated (its feet are the ones
  // the joint callbacks move), null outside its doAnimationCalc.
  static Obj* sCurrentFootOwner;

  Vector3f mTargetPos{0.0f, 0.0f, 0.0f};
  MouthSlots mMouthSlots;
  SysShape::Joint* mWaistJoint = nullptr;
  SysShape::Joint* mTongueTipJoint = nullptr;
  SysShape::Joint* mTongueBaseJoint = nullptr;
  SysShape::Joint* mMouthJoint = nullptr;
  bool mBlendRequested = false;
  int mNextState = -1;
  bool mFirstAppear = true;
  int mWallTimer = 0;
  Vector3f mLastCheckPos{0.0f, 0.0f, 0.0f};
  Vector3f mPressCentre{0.0f, 0.0f, 0.0f};
  int mStuckCounter = 0;
  Foot mLeftFoot;
  Foot mRightFoot;
  bool mMouthClosed = false;
  std::uint16_t mMouthSlotJoints[kMouthSlotCount] = {};
  // The first water box within 500 (the drool's water height).
  WaterBox* mNearWater = nullptr;
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  efx::TKchYodare mDrool;
  efx::TKchDiveSand mDiveSand;
  efx::TKchDiveWat mDiveWater;
  efx::TKchCryAB mCryEffect;
  efx::TKchCryInd mCryMouthEffect;
  efx::TKchSmokeHana mNoseSmoke;
  efx::TKchAttackYodare mAttackDrool;
  efx::TKchDeadYodare mDeadDrool;
  efx::TKchDeadHana mDeadNoseEffect;
  efx::TEnemyHamonChasePos mEyeRippleRight;
  efx::TEnemyHamonChasePos mEyeRippleLeft;
  Vector3f mEyeRightPos{0.0f, 0.0f, 0.0f};
  Vector3f mEyeLeftPos{0.0f, 0.0f, 0.0f};
  bool mIsBig = false;
  // The states' own counters and switches.
  int mNoTargetTicks = 0;
  int mEatenTuffs = 0;
  int mEatenBombs = 0;
  bool mEating = false;
  int mExplodeTimer = 0;
  bool mBombsEaten = false;
  int mBuriedTicks = 0;
  bool mRipplesMade = false;
  // Counted beside the effects and shakes (what the tests and scenes see).
  int mLandings = 0;
  int mEffectsMade[9] = {};
  int mCries = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // Offers the call to every other living KingVodizo not yet in the state;
  // the first that answers ends it.
  void callOthers(Obj* caller, int kind);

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

#define KINGVODIZO_STATE(Name, Id, Text)                     \
  class Name : public State {                               \
   public:                                                  \
    Name() : State(Id, Text) {}                             \
    void init(EnemyBase* enemy, void* arg) override;        \
    void exec(EnemyBase* enemy) override;                   \
    void cleanup(EnemyBase* enemy) override;                \
  };
KINGVODIZO_STATE(StateWalk, StateID::kWalk, "walk")
KINGVODIZO_STATE(StateAttack, StateID::kAttack, "attack")
KINGVODIZO_STATE(StateDead, StateID::kDead, "dead")
KINGVODIZO_STATE(StateFlick, StateID::kFlick, "flick")
KINGVODIZO_STATE(StateWarCry, StateID::kWarCry, "warcry")
KINGVODIZO_STATE(StateDamage, StateID::kDamage, "damage")
KINGVODIZO_STATE(StateTurn, StateID::kTurn, "turn")
KINGVODIZO_STATE(StateEat, StateID::kEat, "eat")
KINGVODIZO_STATE(StateHide, StateID::kHide, "hide")
KINGVODIZO_STATE(StateHideWait, StateID::kHideWait, "hidewait")
KINGVODIZO_STATE(StateAppear, StateID::kAppear, "appear")
KINGVODIZO_STATE(StateCaution, StateID::kCaution, "caution")
KINGVODIZO_STATE(StateSwallow, StateID::kSwallow, "swallow")
#undef KINGVODIZO_STATE

}  // namespace KingVodizo

}  // namespace Game
