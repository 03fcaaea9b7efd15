// File: Game/ElecBug.h
//
// The electric beetle (`Game::ElecBug`, type 28): a small beetle that
// wanders around its home and cannot be hurt while it stands. Some 5 to 15
// seconds after its birth or its last charge it charges up and looks for
// another beetle within 300; the two turn their backs to each other and
// discharge an arc between them that shocks every captain and tuff in
// it, and touching either of them while they discharge shocks as well. A
// tuff landing on it, or a tuff's quake, throws it on its back, where it
// can be hurt until it rights itself. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace Game::ElecBug {

constexpr int kType = 28;
// A charge starts once the charge timer is above this.
constexpr float kChargeTime = 15.0f;
// Partners are looked for within this distance.
constexpr float kPairRange = 300.0f;
// The partner search keeps at most this many candidates (the nearest).
constexpr int kMaxCandidates = 32;
// The arc's half thickness across it and half height.
constexpr float kArcHalfWidth = 10.0f;
constexpr float kArcHalfHeight = 15.0f;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kTurn = 2;
constexpr int kMove = 3;
constexpr int kCharge = 4;
constexpr int kDischarge = 5;
constexpr int kChildCharge = 6;
constexpr int kChildDischarge = 7;
constexpr int kReverse = 8;
constexpr int kReturn = 9;
constexpr int kCount = 10;
}  // namespace StateID

namespace Motion {
constexpr int kDeath = 0;
constexpr int kWalk = 1;
constexpr int kWait = 2;
constexpr int kCharge = 3;
constexpr int kDischarge = 4;
constexpr int kReverse = 5;
constexpr int kReturn = 6;
constexpr int kCarcass = 7;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mReverseTime;    // fp01
    Parm<float> mWaitTime;       // fp02
    Parm<float> mDischargeTime;  // fp11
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

// The glows and the arc; the second glow and the arcs' far end follow
// the partner while discharging.
struct Effects {
  explicit Effects(const Vector3f* self) : mGlow(self), mPartnerGlow(nullptr), mGlowB(self) {
    mThunderA.mPosA = self;
    mThunderB.mPosA = self;
  }
  Effects(const Effects&) = delete;
  Effects& operator=(const Effects&) = delete;
  void fade();
  void setDrawOff();
  void setDrawOn();

  efx::TDnkmsHoudenA mGlow;
  efx::TDnkmsHoudenA mPartnerGlow;
  efx::TDnkmsHoudenB mGlowB;
  efx::TDnkmsThunderA mThunderA;
  efx::TDnkmsThunderB mThunderB;
};

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  // Touching a discharging beetle shocks captains and tuffs.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // A tuff landing on it turns it over (and is shocked during a
  // discharge); nothing else does.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  // A tuff's quake turns it over; the common quake reaction is not used.
  bool earthquakeCallback(Creature* source, float strength) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void doEffectsSuspend() override { mEffects.setDrawOff(); }
  void doEffectsResume() override { mEffects.setDrawOn(); }
  float getDownSmokeScale() override { return 0.55f; }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() { return static_cast<Parms*>(parms())->mProperParms; }
  // A point on the ring between fp10 and fp09 around home.
  void chooseWanderTarget();
  // Alive, not petrified and waiting, turning or walking.
  bool canPair(Obj* other);
  // Both links set; the other beetle starts its own charge.
  void pairWith(Obj* other);
  // Every other beetle that can pair within 300 (the nearest 32); one of
  // them at random becomes the partner.
  void searchPartner();
  // Both links cleared and the effects faded.
  void releasePartner();
  // Both links cleared, the effects left as they are.
  void dropPartnerLink();
  void startChargeEffect();
  void startThunderEffect();
  // Shocks every captain and tuff inside the arc to the partner; the
  // number hit.
  int checkArcHit();
  // One turn step toward the point by the factor (at most fp28 degrees);
  // the angle that remained before it.
  float turnToward(const Vector3f& point, float factor);
  // One turn step to face straight away from the partner.
  void turnAwayFromPartner();
  // The shock of a captain or tuff touching or pressing it: away from the
  // beetle, lifted by `lift`.
  void shock(Creature* target, float lift);

  FSM* mFsm = nullptr;
  float mChargeTimer = 0.0f;
  float mStateTimer = 0.0f;
  Vector3f mWanderTarget{0.0f, 0.0f, 0.0f};
  bool mPartnerSearched = false;
  Obj* mPartner = nullptr;
  Effects mEffects{&mPosition};
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }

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

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateMove : public State {
 public:
  StateMove() : State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateCharge : public State {
 public:
  StateCharge() : State(StateID::kCharge, "charge") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDischarge : public State {
 public:
  StateDischarge() : State(StateID::kDischarge, "discharge") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateChildCharge : public State {
 public:
  StateChildCharge() : State(StateID::kChildCharge, "childcharge") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateChildDischarge : public State {
 public:
  StateChildDischarge() : State(StateID::kChildDischarge, "childdischarge") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateReverse : public State {
 public:
  StateReverse() : State(StateID::kReverse, "reverse") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateReturn : public State {
 public:
  StateReturn() : State(StateID::kReturn, "return") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Game::ElecBug
