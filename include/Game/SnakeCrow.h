// File: Game/SnakeCrow.h
//
// The SnakeCrow (`Game::SnakeCrow`, type 34): the smaller, rooted snake.
// Like the SnakeWhole it hides underground, surfaces 120 before a tuff or
// captain within its territory, strikes into five zones ahead of its head
// (closer in than the SnakeWhole's) and swallows tuffs into three mouth
// slots, but it never crawls: it turns on the spot toward the nearest
// prey, spinning with an effect and a sound while the turn is wide. Only
// tuffs hurt it; it drops its treasure and pellets from its mouth as it
// dies. In the story's cave "f_02" its manager's life is fp31. Its joints
// are looked up once when the manager sets its objects up. Game thread
// only.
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

namespace Game {

class Navi;
class SnakeJointMgr;
class SnakeCrowShadowMgr;
class Tuff;

namespace SnakeCrow {

constexpr int kType = 34;
using SnakeBase::kZones;

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kAppear1 = 2;
constexpr int kAppear2 = 3;
constexpr int kDisappear = 4;
constexpr int kWait = 5;
constexpr int kAttack = 6;
constexpr int kEat = 7;
constexpr int kStruggle = 8;
constexpr int kCount = 9;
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
constexpr int kCarcass = 12;
}  // namespace Motion

namespace Se {
constexpr std::uint32_t kTurn = 0x5033;
}  // namespace Se

// Its zones: the SnakeWhole's shape, nearer the head.
using Zone = SnakeBase::Zone;
extern const Zone kZoneTable[kZones];

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mAppear1Chance;  // fp01
    Parm<float> mWaitTime;       // fp11
    Parm<float> mStayTime;       // fp12
    Parm<float> mWhiteDamage;    // fp21
    Parm<float> mForest2Life;    // fp31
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

class Obj : public SnakeBase::Obj {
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
  void doAnimationCalc() override;
  // The death burst at the mouth.
  Vector3f getCommonEffectPos() override { return mouthAt(); }
  // In the story's cave "f_02" the manager's life becomes fp31 first.
  void initFromParms() override;
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  Vector3f getThrowupItemPosition() override { return mouthAt(); }
  // The drop comes at key 3 of the dead state.
  void throwupItemInDeathProcedure() override {}
  void onStoneStart() override;
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.25f; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  Vector3f mouthAt();
  // The mouth, body and mouth-slot joints; a missing one is a fatal
  // report (called by the manager).
  void resolveParts();

  // Surfacing.
  void chooseAppearPosition(Creature* target);
  void watch();

  // One frame of "wait": re-aims at the nearest prey and turns toward it.
  void turnToPrey();
  // The 10 life it regains each time it surfaces, up to its maximum: a
  // name of its own, apart from the enemies' every-frame recoverLife,
  // which would wipe each frame's damage.
  void recoverSurfacingLife();
  void showJointShadows();
  void hideJointShadows();
  void startDeadEffect();
  void createDeadWingEffect();
  void startWaitEffect();
  void startRotEffect();
  void createMouthDownEffect(float scale);

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  SnakeCrowShadowMgr* mShadowMgr = nullptr;
  efx::THebiRot mRotEffect;
  efx::THebiWait mWaitEffect;
  efx::THebiDead mDeadEffect;
  ProperAnimator* mProperAnimator = nullptr;
  const Matrix34* mMouthMatrix = nullptr;
  Vector3f mMouthPosition{0.0f, 0.0f, 0.0f};
  // Frames the spin ran, one-shot effects made.
  int mRotFrames = 0;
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
  // The base's, then each object's joints.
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

#define QSTL_SNAKECROW_STATE(Name, id, label)         \
  class Name : public State {                         \
   public:                                            \
    Name() : State(id, label) {}                      \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };
QSTL_SNAKECROW_STATE(StateDead, StateID::kDead, "dead")
QSTL_SNAKECROW_STATE(StateStay, StateID::kStay, "stay")
QSTL_SNAKECROW_STATE(StateAppear1, StateID::kAppear1, "appear1")
QSTL_SNAKECROW_STATE(StateAppear2, StateID::kAppear2, "appear2")
QSTL_SNAKECROW_STATE(StateDisappear, StateID::kDisappear, "disappear")
QSTL_SNAKECROW_STATE(StateWait, StateID::kWait, "wait")
QSTL_SNAKECROW_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_SNAKECROW_STATE(StateEat, StateID::kEat, "eat")
QSTL_SNAKECROW_STATE(StateStruggle, StateID::kStruggle, "struggle")
#undef QSTL_SNAKECROW_STATE

}  // namespace SnakeCrow

}  // namespace Game
