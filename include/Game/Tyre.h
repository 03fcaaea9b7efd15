// File: Game/Tyre.h
//
// The tyre (`Game::Tyre`, type 98): the big wheel the BlackMan pushes and
// rides. It is born by its BlackMan, falls from the sky with it, lies on
// its side until the BlackMan lifts and mounts it, then rolls wherever
// the BlackMan walks (the rider hands it velocity, face direction and
// roll distance every frame). Its two wheels follow the ground, steer and
// roll through joint callbacks of the shared model; it crushes tuffs and
// captains it runs over or lands on, blasts every other enemy it touches,
// climbs over pellets, and takes the pair's damage once it has been
// ridden. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxBase.h"
#include "efx/efxEnemyBoss.h"
#include "efx/efxEnemyGeneral.h"

class Q3DJoint;

namespace Game {

class TyreShadowMgr;

namespace BlackMan {
class Obj;
}

namespace Tyre {

constexpr int kType = 98;

namespace StateID {
constexpr int kMove = 0;
constexpr int kLand = 1;
constexpr int kFreeze = 2;
constexpr int kDead = 3;
constexpr int kCount = 4;
}  // namespace StateID

// Fixed values of the family.
constexpr float kSteerGain = 0.75f;
constexpr float kSteerRelax = 0.05f;
constexpr float kSteerThreshold = 0.025f;
constexpr float kSteerLimit = 0.5f;
constexpr std::uint8_t kClimbFrames = 10;
constexpr float kClimbFactor = 1.2f;
// Horizontal reach of a crush.
constexpr float kPressRange = 30.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mRollSpeed;  // fp01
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
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  bool isUnderground() override { return mUnderground != 0; }
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void doAnimationCalc() override;
  int getEnemyTypeID() override { return kType; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature*, float, CollPart*) override { return false; }
  bool earthquakeCallback(Creature* source, float strength) override;
  bool bombCallback(Creature*, const Vector3f&, float) override { return false; }
  void onStoneStart() override;
  void onStoneEnd() override;
  virtual void setFSM(FSM* fsm);

  // What the rider uses.
  void startRide();
  // Crushes what lies under the tyre; how many creatures were pressed.
  int landingPress();
  void createLandEffect(const Vector3f& at);
  void fadeInShadow();
  bool isDown();
  // The state operations.
  void createSmokeEffect();
  void fadeSmokeEffect();
  void setStickable();
  void setUnstickable();
  void createDeadEffect();
  // One roll step of the Move state.
  void roll();
  float rollSpeed() { return static_cast<Parms*>(parms())->mProperParms.mRollSpeed(); }
  const Vector3f jointPosition(std::uint16_t index);

  // The joint callbacks' steps on this tyre.
  void frontWheel(Matrix34& joint);
  void backWheel(Matrix34& joint);

  BlackMan::Obj* mRider = nullptr;
  float mRollAngle = 0.0f;
  float mRollStep = 0.0f;
  float mBackWheelHeight = 0.0f;
  float mSteerAngle = 0.0f;
  std::uint8_t mHandleHeld = 0;
  // isUnderground's answer; the rider copies its own here.
  std::uint8_t mUnderground = 1;
  std::uint8_t mShadowShown = 0;
  Vector3f mHandlePosition{0.0f, 0.0f, 0.0f};
  Vector3f mRiderPosition{0.0f, 0.0f, 0.0f};
  Vector3f mLeftHandle{0.0f, 0.0f, 0.0f};
  Vector3f mRightHandle{0.0f, 0.0f, 0.0f};
  FSM* mFsm = nullptr;
  float mShadowAlpha = 0.01f;
  float mRollDistance = 0.0f;
  std::uint16_t mFrontJoint = 0xFFFF;
  std::uint16_t mBackJoint = 0xFFFF;
  float mPrevFaceDir = 0.0f;
  std::int32_t mClimbFrames = 0;
  float mClimbStep = 0.0f;
  std::uint8_t mLandEffectPending = 1;
  std::uint8_t mReleased = 0;
  std::uint8_t mBumpedPellet = 0;
  Vector3f mRipplePoint{0.0f, 0.0f, 0.0f};
  // The effects live in the object (the enemy heap runs no destructors).
  efx::TKageTyresmoke mSmokeBody[2];
  efx::TChasePosYRot* mSmoke[2] = {nullptr, nullptr};
  TyreShadowMgr* mShadowMgr = nullptr;
  efx::TEnemyHamonChasePos mRippleBody;
  efx::TEnemyHamonChasePos* mRipple = nullptr;
  WaterBox* mWheelWater = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  // Effects made, counted beside the effects themselves.
  int mLandEffects = 0;
  int mSplashEffects = 0;
  int mDeadEffects = 0;
  int mSmokeOn = 0;

  // The tyre whose model is being calculated (the joint callbacks act on
  // it only).
  static Obj* sCurrent;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjects = nullptr;
};

// Every shape of the model data drawn in packet mode 2 (bits 12 to 15 of
// the shape flags); shared with the BlackMan's manager.
void setShapesMode2(Q3DModelData* data);

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class StateMove : public EnemyFSMState {
 public:
  StateMove() : EnemyFSMState(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateLand : public EnemyFSMState {
 public:
  StateLand() : EnemyFSMState(StateID::kLand, "land") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateFreeze : public EnemyFSMState {
 public:
  StateFreeze() : EnemyFSMState(StateID::kFreeze, "freeze") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateDead : public EnemyFSMState {
 public:
  StateDead() : EnemyFSMState(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Tyre
}  // namespace Game
