// File: Game/Ruzoze.h
//
// The Ruzoze family's base (`Game::Ruzoze`, type 9): a shy beetle that
// hides, comes out when a captain or a tuff comes near, runs about in
// short runs and pauses, and goes back into hiding after a while. It is
// invincible except while petrified; a tuff landing on it, a hip drop or
// an earthquake plays its hit motion and drops its reward (the treasure it
// carries, number pellets or honey, as the kind decides). An unstruck
// treasure carrier in a cave comes out again at another enemy spot instead
// of vanishing. `Obj` and `Mgr` are abstract: the kinds supply the object
// array, the parameters, the body texture and the kind hooks (the Obj's
// own operations after setFSM). Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game::Ruzoze {

constexpr int kType = 9;

namespace StateID {
constexpr int kAppear = 0;
constexpr int kDisappear = 1;
constexpr int kMove = 2;
constexpr int kWait = 3;
constexpr int kPress = 4;
constexpr int kCount = 5;
}  // namespace StateID

namespace Motion {
constexpr int kRun = 0;
constexpr int kPause = 1;
constexpr int kHit = 2;
}  // namespace Motion

// The hidden scale, and the appear timer's marks: a picture-book start
// that never runs out, and the value that sends the Ruzoze in.
constexpr float kHiddenScale = 0.0001f;
constexpr float kForeverOut = -12800.0f;
constexpr float kGoIn = 12800.0f;
// hitCount after the treasure drop: no later hit counts as the first.
constexpr int kTreasureDropped = 12800;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mAppearMin;  // fp01
    Parm<float> mAppearMax;  // fp02
    Parm<float> mMoveMin;    // fp10
    Parm<float> mMoveMax;    // fp11
    Parm<float> mWaitMin;    // fp20
    Parm<float> mWaitMax;    // fp21
    Parm<float> mTurnAngle;  // fp30
    Parm<float> mScale;      // fp40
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
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void wallCallback(MoveInfo& info) override;
  // The body's look is the kind's.
  void changeMaterial() override = 0;
  void doEffectsSuspend() override { kindStartMovie(); }
  void doEffectsResume() override { kindEndMovie(); }
  // Stores the machine, registers its states, clears the current state.
  virtual void setFSM(FSM* fsm);

  // The kinds' hooks, in this order; all empty here.
  virtual void createHitItems() {}
  virtual void initKind() {}
  virtual void onAppearFinished() {}
  virtual void onVanish() {}
  virtual void onMoveStart() {}
  virtual void kindEndMovie() {}
  virtual void kindStartMovie() {}
  virtual void onPressStart() {}
  virtual void onPressKey() {}

  // What the kinds drop. The treasure only on the first hit: false when
  // it was dropped already, the Ruzoze carries none or none is born.
  bool dropTreasure();
  // count number pellets of the value (1, 5, 10 or 20; any other value
  // the 1-pellet) in the colours of the tuffs met, fanned out behind.
  void dropNumberPellets(int value, int count);
  // count honey drops of the kind (0, 1 or 2), fanned out behind.
  void dropHoney(int kind, int count);
  // The "body" joint's position (the enemy's position without it).
  Vector3f getBodyPosition();

  Parms* ruzozeParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return ruzozeParms()->mProperParms; }
  void resetAppearTimer();
  void resetStateTimer(float min, float max);
  // One grow step toward full size (fp40); whether it got there this call.
  bool growScale();
  // One shrink step toward the hidden scale; whether it was there already.
  bool shrinkScale();
  // A point 1000 ahead of the facing turned at random (once larger than
  // 0.1), or 1000 along the direction given.
  void setTargetPosition(const Vector3f* direction = nullptr);
  bool isSomeoneNear();
  // A tuff's press, hip drop or earthquake: the damage while petrified, the
  // hit while running or pausing; false otherwise.
  bool onStruck(float damage);
  // After shrinking: false when it moved to another enemy spot of the
  // cave, true when it is to vanish.
  bool vanishOrRelocate();
  void applyScale();

  FSM* mFsm = nullptr;
  int mHitCount = 0;
  float mAppearTimer = 0.0f;
  float mStateTimer = 0.0f;
  float mCurrentScale = kHiddenScale;
  Vector3f mTargetPosition{0.0f, 0.0f, 0.0f};
  ProperAnimator* mProperAnimator = nullptr;
  // The treasure dropped last (null before).
  Creature* mDroppedTreasure = nullptr;
  // Dive and hit effects made (counted beside the effects).
  int mDiveEffects = 0;
  int mHitEffects = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  // The model data and animations of the first kind's manager that holds
  // some; otherwise its own, every shape's texture-matrix field set to 2.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  // The body material "karada" records its texture per object.
  SysShape::Model* createModel() override;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // The kind's loaded body texture image.
  virtual void* getBodyTexture() = 0;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

class StateAppear : public State {
 public:
  StateAppear() : State(StateID::kAppear, "appear") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDisappear : public State {
 public:
  StateDisappear() : State(StateID::kDisappear, "disappear") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateMove : public State {
 public:
  StateMove() : State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StatePress : public State {
 public:
  StatePress() : State(StateID::kPress, "press") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Ruzoze
