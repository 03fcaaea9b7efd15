// File: Game/SnakeWhole.h
//
// The SnakeWhole (`Game::SnakeWhole`, type 70): a large snake that lies
// hidden underground at its home, surfaces 120 before a tuff or captain
// within its territory, strikes into five zones ahead of its head (its
// neck bending to the zone's height) and swallows tuffs into three mouth
// slots; it crawls after prey in lunging steps, crawls home when it
// strays, shakes off tuffs standing on its head and dives again after a
// while of empty waiting or when clinging tuffs make it. Only tuffs hurt
// it. Its body casts joint shadows. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/SnakeBase.h"
#include "efx/efxEnemyFamily.h"

namespace TSM {
class EnemyBoss;
}

namespace SysShape {
class AnimMgr;
}

namespace Game {

class Navi;
class SnakeJointMgr;
class SnakeWholeShadowMgr;
class Tuff;

namespace SnakeWhole {

constexpr int kType = 70;
using SnakeBase::kZones;

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kAppear1 = 2;
constexpr int kAppear2 = 3;
constexpr int kDisappear = 4;
constexpr int kWait = 5;
constexpr int kWalk = 6;
constexpr int kHome = 7;
constexpr int kAttack = 8;
constexpr int kEat = 9;
constexpr int kStruggle = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kAppear1 = 1;
constexpr int kAppear2 = 2;
constexpr int kDive = 3;
constexpr int kStrike = 4;  // + zone
constexpr int kWait = 9;
constexpr int kEat = 10;
constexpr int kStruggle = 11;
constexpr int kCrawl = 12;
constexpr int kCarcass = 13;
}  // namespace Motion

// The enemy flag bits the states switch.
namespace Flag {
constexpr std::uint32_t kStonePostponed = 0x200000u;
constexpr std::uint32_t kHold = 0x400u;
}  // namespace Flag

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mAppear1Chance;  // fp01
    Parm<float> mWaitTime;       // fp11
    Parm<float> mStayTime;       // fp12
    Parm<float> mWhiteDamage;    // fp21
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

using Zone = SnakeBase::Zone;
extern const Zone kZoneTable[kZones];

class Obj : public SnakeBase::Obj {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void doAnimationCalc() override;
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  Vector3f getThrowupItemPosition() override { return mouthAt(); }
  // The drop comes at key 2 of the dead state.
  void throwupItemInDeathProcedure() override {}
  void onStoneStart() override { mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.25f; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.9f; }
  void doEffectsSuspend() override { mDeadEffect.setDrawOff(); }
  void doEffectsResume() override { mDeadEffect.setDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  Vector3f mouthAt();
  // The mouth, neck, leg and jaw joints of the model, looked up once when
  // the manager sets its objects up; one the model lacks stops the load
  // ("T2Assert" on the line that names it).
  void resolveJoints();

  // Surfacing.
  void chooseAppearPosition(Creature* target);
  // The underground watch of "stay".
  void watch();

  // Family operations of the states.
  bool isOutOfTerritory();
  bool isInHomeRange();
  Creature* getNearestTarget();
  void walkTowards(const Vector3f& point);
  void applyTurnStep();
  // +10 life up to fp00, the frame's damage and Damaged cleared (each
  // surfacing).
  void recoverSurfacingLife();
  void showJointShadows();
  void hideJointShadows();
  void createDeadWingEffect();
  void createStepEffect(float scale);
  void updateHoldPosition();

  FSM* mFsm = nullptr;
  bool mIsMoving = false;
  float mStateTimer = 0.0f;
  float mTurnStep = 0.0f;
  int mNextState = -1;
  Vector3f mMouthPosition{0.0f, 0.0f, 0.0f};
  // Resolved at the manager's set-up.
  Matrix34* mMouthJoint = nullptr;
  Matrix34* mFootJoint = nullptr;
  SnakeWholeShadowMgr* mShadowMgr = nullptr;
  efx::TCphebiDead mDeadEffect;
  ProperAnimator* mProperAnimator = nullptr;
  // One-shot effects made (counted beside the effects).
  int mWingEffects = 0;
};

class Mgr : public SnakeBase::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The base's, then each strike motion checked for its bite and
  // recovery keys (a motion lacking one stops the load).
  void loadAnimData() override;
  // Whether every strike motion has its keys; a fatal report for each
  // that lacks one.
  static bool checkStrikeMotions(SysShape::AnimMgr* motions);
  // The base's, then every object's joints resolved.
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

#define QSTL_SNAKE_STATE(Name, id, label)             \
  class Name : public State {                         \
   public:                                            \
    Name() : State(id, label) {}                      \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };
QSTL_SNAKE_STATE(StateDead, StateID::kDead, "dead")
QSTL_SNAKE_STATE(StateStay, StateID::kStay, "stay")
QSTL_SNAKE_STATE(StateAppear1, StateID::kAppear1, "appear1")
QSTL_SNAKE_STATE(StateAppear2, StateID::kAppear2, "appear2")
QSTL_SNAKE_STATE(StateDisappear, StateID::kDisappear, "disappear")
QSTL_SNAKE_STATE(StateWait, StateID::kWait, "wait")
QSTL_SNAKE_STATE(StateWalk, StateID::kWalk, "walk")
QSTL_SNAKE_STATE(StateHome, StateID::kHome, "home")
QSTL_SNAKE_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_SNAKE_STATE(StateEat, StateID::kEat, "eat")
QSTL_SNAKE_STATE(StateStruggle, StateID::kStruggle, "struggle")
#undef QSTL_SNAKE_STATE

}  // namespace SnakeWhole

}  // namespace Game
