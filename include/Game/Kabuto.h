// File: Game/Kabuto.h
//
// The Kabuto family (`Game::Kabuto`): a beetle larva that spits stones. The
// walking kinds idle near home, wander to spots between their home range
// and their territory, turn toward the tuffs and captains they see and
// spit a stone (a Rock-family stone, type 74) at one standing in the lane
// ahead; clinging tuffs are shaken off, then it spits at once. The green
// kind (type 75) and the red kind (95, whose stones home in) walk; the
// fixed kind (96) lies buried at its birth point, surfaces when something
// comes into sight, turns and spits from its hole and dives back when
// nobody is left. The kinds share one model, each wearing its own skin on
// its three skin materials. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxBase.h"

namespace SysShape {
struct Joint;
}

namespace efx {
// The spit's puff on the head.
struct TKabutoAttack : TSimpleMtx1 {
  explicit TKabutoAttack(const Matrix34* m = nullptr) : TSimpleMtx1(m, 194) {}
};
// The fixed kind's dust while it turns in its hole and while it is out.
struct TKkabutoRot : TChasePos {
  explicit TKkabutoRot(const Vector3f* p = nullptr) : TChasePos(p, 647) {}
};
struct TKkabutoWait : TChasePos {
  explicit TKkabutoWait(const Vector3f* p = nullptr) : TChasePos(p, 648) {}
};
}  // namespace efx

namespace Game {

namespace Kabuto {

constexpr int kType = 75;
// The kinds' types, in the order their managers lend their files.
constexpr int kKinds[3] = {75, 95, 96};
// The three materials that wear a kind's skin.
inline constexpr const char* kSkinMaterials[3] = {"mat_babykabuto_body", "mat_babykabuto_eye", "mat_babykabuto_head"};
// The lane: at most 15 to either side and further than 15 ahead.
constexpr float kLaneSide = 15.0f;
constexpr float kLaneNear = 15.0f;
// A wait lasts 3 s, a move at most 6 s, ending within 25 of its point.
constexpr float kWaitTime = 3.0f;
constexpr float kMoveTime = 6.0f;
constexpr float kArrived = 25.0f;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kTurn = 2;
constexpr int kMove = 3;
constexpr int kFlick = 4;
constexpr int kAttack = 5;
constexpr int kFixStay = 6;
constexpr int kFixAppear = 7;
constexpr int kFixHide = 8;
constexpr int kFixWait = 9;
constexpr int kFixTurn = 10;
constexpr int kFixAttack = 11;
constexpr int kFixFlick = 12;
constexpr int kCount = 13;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kMove = 1;
constexpr int kFlick = 2;
constexpr int kAttack = 3;
constexpr int kTurn = 4;
constexpr int kWait = 5;
constexpr int kFixTurn = 6;
constexpr int kFixWait = 7;
constexpr int kFixAttack = 8;
constexpr int kFixFlick = 9;
constexpr int kFixDead = 10;
constexpr int kFixAppear = 11;
constexpr int kFixHide = 12;
constexpr int kCarcass = 13;
}  // namespace Motion

// The standard block and an empty family block.
struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms() : Parameters("KabutoParms") {}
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

  // The base's; invincible in the picture book; the fixed kind starts
  // buried, the others waiting.
  void onInit(CreatureInitArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  bool isUnderground() override { return mUnderground; }
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void changeMaterial() override = 0;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  int getEnemyTypeID() override { return kType; }
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.9f; }
  void doEffectsSuspend() override { hideEffects(); }
  void doEffectsResume() override { showEffects(); }
  virtual void setFSM(FSM* fsm);

  // The fixed kind's effects (empty for the walking kinds).
  virtual void createEffects() {}
  virtual void bindEffects() {}
  virtual void startRotEffect() {}
  virtual void fadeRotEffect() {}
  virtual void startWaitEffect() {}
  virtual void fadeWaitEffect() {}
  virtual void showEffects() {}
  virtual void hideEffects() {}

  bool isFixed() { return getEnemyTypeID() == 96; }
  // 180 degrees while alert, else fp13.
  float getSightAngle();
  // The nearest tuff or captain in sight; alert again when one is.
  Creature* findTarget();
  bool isTargetInLane();
  // A point between fp10 and fp09 from home, on the half of the circle
  // away from the Kabuto.
  void pickWanderTarget();
  // A stone from the mouth, when the Rock manager has a free one.
  void shootStone();
  void createAttackEffect();
  void setWalkVelocity();
  // One point of life back (not above fp00) and the tick's damage gone.
  void recover();
  // One turn step toward the point; the angle before the step (signed).
  float turnToward(const Vector3f& point);
  float angleTo(const Vector3f& point);
  void updateAlertTimer();
  // Everything near and clinging flicked along the angle.
  void shakeOff(float angle);

  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  float mStateTimer = 0.0f;
  int mNextState = -1;
  Vector3f mWanderTarget{0.0f, 0.0f, 0.0f};
  float mAlertTimer = 0.0f;
  bool mMoving = false;
  bool mUnderground = false;
  SysShape::Joint* mMouthJoint = nullptr;
  SysShape::Joint* mHeadJoint = nullptr;
  SysShape::Joint* mCenterJoint = nullptr;
  // Stones spat, spit effects made, and the fixed kind's surfacings and
  // dives (counted beside the effects).
  int mStones = 0;
  int mSpits = 0;
  int mAppears = 0;
  int mDives = 0;
};

// The kinds' shared manager: one model and one set of motions for all
// three, whichever loads first.
class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void createParms() override { init(new Parms()); }
  SysShape::Model* createModel() override;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // The kind's skin (a 32-byte texture header, then its data).
  virtual void* getChangeTexture() { return mChangeTexture; }
  // Loads the kind's skin; a missing one, or one whose image or palette
  // lies outside the file, stops the game at the kind's line.
  void loadSkin(const char* path, const char* file);

  void* mChangeTexture = nullptr;
};

// Runs the model's material calculation (the materials' animations), puts
// the kind's skin on the shared model's first texture entry and records
// it into the object's packets.
void applySkin(Obj* obj);

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define KABUTO_STATE(Name, Id, Text)                          \
  class Name : public State {                                 \
   public:                                                    \
    Name() : State(Id, Text) {}                               \
    void init(EnemyBase* enemy, void* arg) override;          \
    void exec(EnemyBase* enemy) override;                     \
    void cleanup(EnemyBase* enemy) override;                  \
  };
KABUTO_STATE(StateDead, StateID::kDead, "dead")
KABUTO_STATE(StateWait, StateID::kWait, "wait")
KABUTO_STATE(StateTurn, StateID::kTurn, "turn")
KABUTO_STATE(StateMove, StateID::kMove, "move")
KABUTO_STATE(StateFlick, StateID::kFlick, "flick")
KABUTO_STATE(StateAttack, StateID::kAttack, "attack")
KABUTO_STATE(StateFixStay, StateID::kFixStay, "fixstay")
KABUTO_STATE(StateFixAppear, StateID::kFixAppear, "fixappear")
KABUTO_STATE(StateFixHide, StateID::kFixHide, "fixhide")
KABUTO_STATE(StateFixWait, StateID::kFixWait, "fixwait")
KABUTO_STATE(StateFixTurn, StateID::kFixTurn, "fixturn")
KABUTO_STATE(StateFixAttack, StateID::kFixAttack, "fixattack")
KABUTO_STATE(StateFixFlick, StateID::kFixFlick, "fixflick")
#undef KABUTO_STATE

}  // namespace Kabuto

namespace GreenKabuto {

constexpr int kType = 75;
inline constexpr const char* kTexturePath = "/enemy/data/Kabuto/babykabuto_green_s3tc.bti";

class Obj : public Kabuto::Obj {
 public:
  void changeMaterial() override { Kabuto::applySkin(this); }
  int getEnemyTypeID() override { return kType; }
};

class Mgr : public Kabuto::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void loadTexData() override;

  Obj* mObjects = nullptr;
};

}  // namespace GreenKabuto

namespace RedKabuto {

constexpr int kType = 95;
inline constexpr const char* kTexturePath = "/enemy/data/Rkabuto/babykabuto_red_s3tc.bti";

class Obj : public Kabuto::Obj {
 public:
  void changeMaterial() override { Kabuto::applySkin(this); }
  int getEnemyTypeID() override { return kType; }
};

class Mgr : public Kabuto::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void loadTexData() override;

  Obj* mObjects = nullptr;
};

}  // namespace RedKabuto

namespace FixKabuto {

constexpr int kType = 96;
inline constexpr const char* kTexturePath = "/enemy/data/Kabuto/babykabuto_green_s3tc.bti";

class Obj : public Kabuto::Obj {
 public:
  Obj() { createEffects(); }
  void changeMaterial() override { Kabuto::applySkin(this); }
  int getEnemyTypeID() override { return kType; }
  // Both effects fade, then the base's.
  void onKill(CreatureKillArg* arg) override;
  void createEffects() override;
  void bindEffects() override;
  void startRotEffect() override;
  void fadeRotEffect() override { mRotEffect.fade(); }
  void startWaitEffect() override;
  void fadeWaitEffect() override { mWaitEffect.fade(); }
  void showEffects() override;
  void hideEffects() override;

  // The effects live in the object (the enemy heap runs no destructors).
  efx::TKkabutoRot mRotEffect;
  efx::TKkabutoWait mWaitEffect;
};

class Mgr : public Kabuto::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void loadTexData() override;

  Obj* mObjects = nullptr;
};

}  // namespace FixKabuto

}  // namespace Game
