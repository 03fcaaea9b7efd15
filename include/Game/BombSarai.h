// File: Game/BombSarai.h
//
// The BombSarai (`Game::BombSarai`, type 58): a flying bomb dropper that
// hovers at a set height over the floor with a slow sway and wanders
// about its home. A captain or a tuff in sight inside its territory makes
// it produce a bomb rock (`Game::Bomb`) in its mouth, fly at the nearest
// one and let the bomb go when close enough or after holding it 15 s.
// Tuffs clinging to it weigh it down: it shakes them off in the air or
// falls, struggles on the floor and takes off again. Blasts hurt it only
// while it touches the floor. Its model must have the joints
// "kuti_joint1", "kamu_jnt1" and "body_joint1"; the manager's load stops
// with the fatal report on one it lacks. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxBase.h"

namespace efx {
// The supply glow at the mouth while a bomb is produced.
struct TBsaraiSupli : TChaseMtx {
  explicit TBsaraiSupli(const Matrix34* m = nullptr) : TChaseMtx(m, 0x14) {}
};
// A balloon bursting.
struct TBsaraiDead : TSimple2 {
  TBsaraiDead() : TSimple2(0x12, 0x13) {}
};
}  // namespace efx

namespace Game::Bomb {
class Obj;
}

namespace Game::BombSarai {

constexpr int kType = 58;

namespace StateID {
constexpr int kDead = 0;
constexpr int kDamage = 1;
constexpr int kWait = 2;
constexpr int kBombWait = 3;
constexpr int kMove = 4;
constexpr int kBombMove = 5;
constexpr int kSupply = 6;
constexpr int kRelease = 7;
constexpr int kFall = 8;
constexpr int kTakeOff1 = 9;
constexpr int kTakeOff2 = 10;
constexpr int kFlick = 11;
constexpr int kBombFlick = 12;
constexpr int kCount = 13;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kFall = 1;
constexpr int kFlick = 2;
constexpr int kBombFlick = 3;
constexpr int kDamage = 4;
constexpr int kRelease = 5;
constexpr int kMove = 6;
constexpr int kBombMove = 7;
constexpr int kSupply = 8;
constexpr int kTakeOff1 = 9;
constexpr int kTakeOff2 = 10;
constexpr int kCarcass = 11;
constexpr int kWait = 12;
constexpr int kBombWait = 13;
}  // namespace Motion

namespace Se {
constexpr std::uint32_t kFlying = 0x50E5;
constexpr std::uint32_t kDead = 0x58EA;
}  // namespace Se

// Seconds a bomb may be held before it is let go whoever is in sight.
constexpr float kBombHoldLimit = 15.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlightHeight;  // fp01
    Parm<float> mDecideHeight;  // fp03
    Parm<float> mSwaySpeed;     // fp10
    Parm<float> mSwayWidth;     // fp11
    Parm<float> mClimbGain0;    // fp21
    Parm<float> mClimbGain5;    // fp22
    Parm<float> mFlickChance1;  // fp31
    Parm<float> mFlickChance5;  // fp32
    Parm<float> mStruggleTime;  // fp40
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

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  // A bomb still held falls with no velocity.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // Only on the floor.
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  float getDownSmokeScale() override { return 0.9f; }
  void onMovieBegin(bool actor) override;
  void onMovieEnd(bool actor) override;
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  // The mouth, bite and body joints of the model; the fatal report (and
  // the joint left unresolved) for one the model lacks.
  void setupJoints();
  void startSupplyEffect() { mSupplyEffect.create(nullptr); }
  // A bomb from the bomb manager held at "kamu_jnt1"; none while one is
  // held, without the manager or when its birth fails.
  void createBomb();
  // Lets the held bomb go with the velocity; the pointer is cleared.
  void releaseBomb(const Vector3f& velocity);
  // Steers the climb toward the flight height (with the sway near it);
  // the height above the floor before the new velocity acts.
  float setHeightVelocity(bool fastRise);
  void updateFloatingPhase();
  // A point on the far side of home, fp10 to fp09 from it (50 to 100 in
  // the versus and challenge sections); two draws.
  void setRandTarget();
  // The nearest captain or tuff in sight; nobody outside the territory.
  Creature* searchTarget();
  // The state clinging tuffs force: fall, flick or bomb flick; -1 for
  // none (at most one draw).
  int getStickStateID();
  // The balloon of the index bursts (none without its joint).
  void createDeadEffect(int index);
  void createDownEffect(float scale);
  float floorHeight();

  FSM* mFsm = nullptr;
  float mFloatingPhase = 0.0f;
  float mStateTimer = 0.0f;
  float mBombHoldTimer = 0.0f;
  Vector3f mMoveTarget{0.0f, 0.0f, 0.0f};
  Bomb::Obj* mBomb = nullptr;
  int mNextState = -1;
  efx::TBsaraiSupli mSupplyEffect;
  Matrix34* mMouthMatrix = nullptr;
  Matrix34* mBiteMatrix = nullptr;
  Matrix34* mBodyMatrix = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  // Balloon bursts made (counted beside the effects).
  int mBalloonBursts = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The base's, then every shape's matrix-load mode becomes 0x2000.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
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

#define QSTL_BOMBSARAI_STATE(Name, id, label)        \
  class Name : public State {                        \
   public:                                           \
    Name() : State(id, label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
QSTL_BOMBSARAI_STATE(StateDead, StateID::kDead, "dead")
QSTL_BOMBSARAI_STATE(StateDamage, StateID::kDamage, "damage")
QSTL_BOMBSARAI_STATE(StateWait, StateID::kWait, "wait")
QSTL_BOMBSARAI_STATE(StateBombWait, StateID::kBombWait, "bombwait")
QSTL_BOMBSARAI_STATE(StateMove, StateID::kMove, "move")
QSTL_BOMBSARAI_STATE(StateBombMove, StateID::kBombMove, "bombmove")
QSTL_BOMBSARAI_STATE(StateSupply, StateID::kSupply, "supply")
QSTL_BOMBSARAI_STATE(StateRelease, StateID::kRelease, "release")
QSTL_BOMBSARAI_STATE(StateFall, StateID::kFall, "fall")
QSTL_BOMBSARAI_STATE(StateTakeOff1, StateID::kTakeOff1, "takeoff1")
QSTL_BOMBSARAI_STATE(StateTakeOff2, StateID::kTakeOff2, "takeoff2")
QSTL_BOMBSARAI_STATE(StateFlick, StateID::kFlick, "flick")
QSTL_BOMBSARAI_STATE(StateBombFlick, StateID::kBombFlick, "bombflick")
#undef QSTL_BOMBSARAI_STATE

}  // namespace Game::BombSarai
