// File: Game/PelletState.h
//
// The pellet's state machine (`Game::PelletFSM`): how a pellet enters the
// world (Appear grows it out of the ground, ScaleAppear scales it up where
// it was dropped, Zukan shows it in the picture book), lies and is carried
// (Normal), is buried (Bury, Up), waits for a cut scene (GoalWait), is
// sucked into a nest or the ship (Goal) or hops home (Return). Each pellet
// owns one machine with the nine states, made at construction. Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "sysCommonU/Vector3.h"

namespace efx {
class TVeskLight;
class TVeskLightAct;
}  // namespace efx

namespace Game {

class Creature;
class Onyon;
struct PathNode;
class Pellet;

enum PelletStateID : int {
  PELSTATE_Normal = 0,
  PELSTATE_Goal = 1,
  PELSTATE_Bury = 2,
  PELSTATE_Up = 3,
  PELSTATE_Appear = 4,
  PELSTATE_ScaleAppear = 5,
  PELSTATE_Zukan = 6,
  PELSTATE_GoalWait = 7,
  PELSTATE_Return = 8,
  PELSTATE_Count = 9,
};

// The nest (an onyon, the pod or the ship) that takes the pellet in.
struct PelletGoalStateArg : public StateArg {
  explicit PelletGoalStateArg(Creature* nest) : mNest(nest) {}
  const char* getName() const { return "PelletGoalStateArg"; }
  Creature* mNest;
};

// Where a returning pellet hops to (none: it stays Normal).
struct PelletReturnStateArg : public StateArg {
  explicit PelletReturnStateArg(const Vector3f* destination) : mDestination(destination) {}
  const Vector3f* mDestination;
};

class PelletState : public FSMState<Pellet> {
 public:
  PelletState(int id, const char* name) : FSMState<Pellet>(id, name) {}
  virtual bool isBuried() { return false; }
  virtual bool isAppeared() { return true; }
  virtual bool isPickable() { return false; }
};

class PelletFSM : public StateMachine<Pellet> {
 public:
  // Registers the nine states.
  void init(Pellet* pellet) override;
  // An id never registered stops the game in the pellet manager's source.
  void transit(Pellet* pellet, int id, StateArg* arg) override;
};

class PelletNormalState : public PelletState {
 public:
  PelletNormalState() : PelletState(PELSTATE_Normal, "NORMAL") {}
  bool isPickable() override { return true; }
};

class PelletBuryState : public PelletState {
 public:
  PelletBuryState() : PelletState(PELSTATE_Bury, "BURY") {}
  void init(Pellet* pellet, StateArg* arg) override;
  bool isBuried() override { return true; }
};

class PelletUpState : public PelletState {
 public:
  PelletUpState() : PelletState(PELSTATE_Up, "UP") {}
  void init(Pellet* pellet, StateArg* arg) override;
  bool isBuried() override { return true; }
};

// The picture book's display: a plain translation to the position.
class PelletZukanState : public PelletState {
 public:
  PelletZukanState() : PelletState(PELSTATE_Zukan, "ZUKAN") {}
  void init(Pellet* pellet, StateArg* arg) override;
  void exec(Pellet* pellet) override;
};

// Growing out of the ground after a random delay (four draws), then a
// fading wobble; the dew effect and sound 14400 when it is grown; Normal at
// the end. ScaleAppear (below) is the quick linear form of an enemy's drop.
class PelletAppearState : public PelletState {
 public:
  PelletAppearState() : PelletState(PELSTATE_Appear, "APPEAR") {}
  PelletAppearState(int id, const char* name) : PelletState(id, name) {}
  void init(Pellet* pellet, StateArg* arg) override;
  void exec(Pellet* pellet) override;
  bool isAppeared() override { return false; }

  float mTime = 0.0f;
  float mPhase = 0.0f;
  float mAmplitude = 1.0f;
  float mDelay = 0.0f;
  float mGrowTime = 0.0f;
  float mWobbleTime = 0.0f;
  float mPhaseSpeed = 0.0f;
  std::uint8_t mEffectDone = 0;

 protected:
  // The scale of this frame (after the time step's checks), 0 while
  // waiting; the machine goes to Normal at the end.
  float step(Pellet* pellet, bool quick);
};

class PelletScaleAppearState : public PelletAppearState {
 public:
  PelletScaleAppearState() : PelletAppearState(PELSTATE_ScaleAppear, "SCALEAPPEAR") {}
  void init(Pellet* pellet, StateArg* arg) override;
  void exec(Pellet* pellet) override;
  void cleanup(Pellet* pellet) override;
};

// After `InteractSuck`: waits until no cut scene plays, then Goal.
class PelletGoalWaitState : public PelletState {
 public:
  PelletGoalWaitState() : PelletState(PELSTATE_GoalWait, "GOALWAIT") {}
  // A null argument is fatal.
  void init(Pellet* pellet, StateArg* arg) override;
  void exec(Pellet* pellet) override;

  Creature* mNest = nullptr;
};

// Sucked into the nest: the pellet is no longer alive, waits 1.5 s and
// until the nest is ready, then flies to the nest's intake point faster
// and faster while it shrinks, and is handed to the nest on arrival.
class PelletGoalState : public PelletState {
 public:
  static constexpr float kWaitTime = 1.5f;
  static constexpr float kSuckAcceleration = 720.0f;
  PelletGoalState() : PelletState(PELSTATE_Goal, "GOAL") {}
  void init(Pellet* pellet, StateArg* arg) override;
  void exec(Pellet* pellet) override;

  Onyon* mNest = nullptr;
  float mProgress = 0.0f;
  float mDistance = 0.0f;
  float mWaitTimer = 0.0f;
  float mBaseScale = 1.0f;
  Vector3f mStart{0.0f, 0.0f, 0.0f};
  float mSuckSpeed = 0.0f;
  std::uint8_t mRestartMeasure = 0;
  std::uint8_t mCutScene = 0;
  std::uint8_t mArrivalPending = 0;
  std::uint8_t mEffectStarted = 0;

  // The story's and the challenge's cut scene of a delivery (the first of
  // a treasure or item, the pod's and the ship's scenes, the juice a fruit
  // gives the ship): true when one was asked of the movie player.
  bool startSuckDemo(Pellet* pellet);

 private:
  void arrived(Pellet* pellet);
};

// Hops home along the route; without a destination it goes straight back
// to Normal.
// Home along the route in hops: the path from the route edge nearest the
// pellet to the way point nearest the destination is searched, then the
// pellet hops from way point to way point (each hop squashes, lifts it 50
// with a sound that flicks off whatever sticks to it, and lands with a
// sound and smoke) and lies again after the last. In the versus mode two
// lights follow it.
class PelletReturnState : public PelletState {
 public:
  static constexpr std::uint32_t kHopSound = 22566;
  static constexpr std::uint32_t kLandSound = 22567;
  static constexpr float kReach = 15.0f;
  static constexpr float kHopHeight = 50.0f;
  static constexpr float kHopSpeed = 200.0f;
  PelletReturnState();
  void init(Pellet* pellet, StateArg* arg) override;
  void exec(Pellet* pellet) override;
  void cleanup(Pellet* pellet) override;
  // The squash of a hop's take-off and landing (0 to 1 over their tenth).
  static float ease(float t) { return t <= 0.0f ? 0.0f : t >= 1.0f ? 1.0f : t * t * (3.0f - 2.0f * t); }

  float mHopTime = 0.0f;
  float mVerticalScale = 1.0f;
  // 0 the path is searched, 1 hopping along it.
  std::int16_t mPhase = 0;
  std::uint8_t mLanded = 0;
  std::uint8_t mLifted = 0;
  std::uint32_t mPathHandle = 0;
  PathNode* mPath = nullptr;
  PathNode* mNode = nullptr;
  Vector3f mDestination{0.0f, 0.0f, 0.0f};
  efx::TVeskLight* mLight = nullptr;
  efx::TVeskLightAct* mLightAct = nullptr;

 private:
  bool startPath(Pellet* pellet);
  void releasePath();
  // One hop's frame toward the target; the scale and the lift.
  void hop(Pellet* pellet, const Vector3f& target);
};

}  // namespace Game
