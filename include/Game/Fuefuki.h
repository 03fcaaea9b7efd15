// File: Game/Fuefuki.h
//
// The Fuefuki (`Game::Fuefuki`, type 41): a small whistling insect. It
// drops in at a random point around its home, waits, turns and walks to
// points on a ring round its home, and every few seconds whistles: a
// circle growing round it calls every free tuff inside away from its
// captain to follow the Fuefuki. It stays out for a limited time and
// leaps away (landing again later) when the time is up or a captain or a
// tuff comes too close; pressed while out it struggles, then leaps away.
// Presses and hip drops never hurt it. Its followers keep a countdown of
// it up each frame; while they do it neither flees nor waits. Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/PositionHistory.h"
#include "efx/efxBase.h"
#include "efx/efxTuff.h"

namespace efx {

// The notes over a whistling Fuefuki, following its position.
class TFuebugOnpa : public TChasePos {
 public:
  explicit TFuebugOnpa(const Vector3f* position = nullptr) : TChasePos(position, 107) {}
};

}  // namespace efx

namespace Game::Fuefuki {

constexpr int kType = 41;

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kLand = 2;
constexpr int kJump = 3;
constexpr int kWait = 4;
constexpr int kTurn = 5;
constexpr int kWalk = 6;
constexpr int kWhisle = 7;
constexpr int kStruggle = 8;
constexpr int kCount = 9;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kLand = 1;
constexpr int kLand2 = 2;
constexpr int kWalk = 3;
constexpr int kTurn = 4;
constexpr int kWait = 5;
constexpr int kWhistle = 6;
constexpr int kStruggle = 7;
constexpr int kJump = 8;
constexpr int kCarcass = 9;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mAppearMax;        // fp01
    Parm<float> mAppearMin;        // fp02
    Parm<float> mAwayTime;         // fp03
    Parm<float> mFirstWhistle;     // fp11
    Parm<float> mWhistleAlone;     // fp12
    Parm<float> mWhistleLeading;   // fp13
    Parm<float> mStruggleTime;     // fp21
    Parm<float> mJumpTime;         // fp22
    Parm<float> mPlainLandChance;  // fp31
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
  // Frames a follower's hold lasts.
  static constexpr float kFollowerHold = 5.0f;

  Obj();
  ~Obj() override = default;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  // The trail the tuffs it whistled away walk.
  PositionHistory* getPositionHistory() override { return &mPositionHistory; }
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  Vector3f getOffsetForMapCollision() override;
  // No ripple while it is away.
  void createWaterEffect() override {
    if (!isEvent(EnemyFlagA::kFlying)) EnemyBase::createWaterEffect();
  }
  int getEnemyTypeID() override { return kType; }
  // Not out, petrified or without a source: nothing (true); else it
  // struggles (false).
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  // Counted on the field.
  void birth(const Vector3f& position, float faceDir) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void onFitStart() override;
  void onFitEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  // Movies and hidden effects: the circle and the notes too.
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  Parms* fuefukiParms() { return static_cast<Parms*>(mParms); }
  void resetAppearTimer();
  void resetWhistleTimer(bool first);
  bool isWhistleTime();
  bool shouldEscape();
  bool reachedTarget();
  void chooseTargetPoint(bool landing);
  void startWhistle();
  void whistleStep();
  void stopWhistle();
  void stopWhistleEffects();
  void createLandingEffect(float scale);
  // One turning step toward the point (fp08, at most fp28 degrees); the
  // angle before it.
  float turnToward(const Vector3f& point);
  // The whistle's reach now.
  float whistleRadius();

  FSM* mFsm = nullptr;
  bool mExposed = false;
  float mAppearTimer = 0.0f;
  float mStateTimer = 0.0f;
  float mWhistleTimer = 0.0f;
  float mWhistleGrowth = 0.0f;
  float mFollowerCountdown = 0.0f;
  int mNextState = -1;
  Vector3f mTargetPoint{0.0f, 0.0f, 0.0f};
  PositionHistory mPositionHistory;
  efx::TCursor mCursor;
  efx::TFuebugOnpa mNoteEffect;
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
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

#define GAME_FUEFUKI_STATE(Name, id, label)                 \
  class Name : public State {                               \
   public:                                                  \
    Name() : State(id, label) {}                            \
    void init(EnemyBase* enemy, void* arg) override;        \
    void exec(EnemyBase* enemy) override;                   \
    void cleanup(EnemyBase* enemy) override;                \
  };
GAME_FUEFUKI_STATE(StateDead, StateID::kDead, "dead")
GAME_FUEFUKI_STATE(StateStay, StateID::kStay, "stay")
GAME_FUEFUKI_STATE(StateLand, StateID::kLand, "land")
GAME_FUEFUKI_STATE(StateJump, StateID::kJump, "jump")
GAME_FUEFUKI_STATE(StateWait, StateID::kWait, "wait")
GAME_FUEFUKI_STATE(StateTurn, StateID::kTurn, "turn")
GAME_FUEFUKI_STATE(StateWalk, StateID::kWalk, "walk")
GAME_FUEFUKI_STATE(StateWhisle, StateID::kWhisle, "whisle")
GAME_FUEFUKI_STATE(StateStruggle, StateID::kStruggle, "struggle")
#undef GAME_FUEFUKI_STATE

}  // namespace Game::Fuefuki
