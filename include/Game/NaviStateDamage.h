// File: Game/NaviStateDamage.h
//
// The captain's reactions to what others do to him: knocked away (Flick)
// and lying (KokeDamage), hurt (Damaged), dead, squashed (Pressed),
// dropped (FallMeck), carried off by a snatching enemy and struggling free
// (Sarai, SaraiExit) and shaking off stuck creatures (Stuck). Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/NaviState.h"
#include "Game/StateMachine.h"
#include "sysCommonU/Vector3.h"

namespace Game {

// The push a flick, wind, bomb or shock gives a captain.
struct NaviFlickInitArg : public StateArg {
  // The velocity is copied into the argument, so a temporary vector may be passed. The creature is
  // kept as a bare pointer: the argument neither owns it nor keeps it alive.
  NaviFlickInitArg(Creature* from, const Vector3f& velocity, float damage)
      : mFrom(from), mVelocity(velocity), mDamage(damage) {}
  Creature* mFrom;
  Vector3f mVelocity;
  float mDamage;
};

// Lying after a fall: who caused it, the damage, the time on the ground and
// whether the damage shows its sound, shake, rumble and burst.
struct NaviKokeDamageInitArg : public StateArg {
  // The effects value is stored as the byte given, not reduced to 0 or 1 as NaviFlagArg does with
  // its flags.
  NaviKokeDamageInitArg(Creature* from, float damage, float lyingTime, std::uint8_t effects)
      : mFrom(from), mDamage(damage), mLyingTime(lyingTime), mEffects(effects) {}
  Creature* mFrom;
  float mDamage;
  float mLyingTime;
  std::uint8_t mEffects;
};

// The fall damage of a drop.
struct NaviFallMeckArg : public StateArg {
  explicit NaviFallMeckArg(float damage) : mDamage(damage) {}
  float mDamage;
};

// Invincibility, being called and being switched to keep the base answers, all false: a captain in
// flight can still be hurt, but is open to neither a call nor a switch.
class NaviFlickState : public NaviState {
 public:
  NaviFlickState() : NaviState(NSID_Flick, "FLICK") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  void onBounce(Navi* navi, Sys::Triangle*) override;
  // Same answer as the base class, so a captain in flight can still be squashed.
  bool canBePressed() override { return true; }
  bool canUseVsCard() override { return false; }

  // These fields mirror NaviFlickInitArg, so the state can hold the values after the transit
  // without needing the argument to live on. Their initialisers run once, when the state object is
  // made, and not on each entry: whatever an earlier knock left stays until it is overwritten.
  Creature* mFrom = nullptr;
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  float mDamage = 0.0f;
  std::uint8_t mLanded = 0;
};

// Unlike Damaged, this state does not override isInvincible, so a lying captain still counts as
// vulnerable, and canBePressed keeps its base answer of true.
class NaviKokeDamageState : public NaviState {
 public:
  NaviKokeDamageState() : NaviState(NSID_KokeDamage, "KOKEDAMAGE") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool canUseVsCard() override { return false; }

  float mDamage = 0.0f;
  float mLyingTime = 0.0f;
  Creature* mFrom = nullptr;
  std::uint8_t mEffects = 0;
  std::int32_t mSubState = 0;
};

class NaviDamagedState : public NaviState {
 public:
  NaviDamagedState() : NaviState(NSID_Damaged, "DAMAGED") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  // Invincibility and pressing are separate questions: this state answers true here but leaves
  // canBePressed at the base's true. A caller has to ask both.
  bool isInvincible() override { return true; }
  bool canUseVsCard() override { return false; }
};

// Both questions are closed here: the captain is invincible and cannot be pressed, so neither
// answer lets a new hit in.
class NaviDeadState : public NaviState {
 public:
  NaviDeadState() : NaviState(NSID_Dead, "DEAD") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool isInvincible() override { return true; }
  bool canBePressed() override { return false; }
  bool canUseVsCard() override { return false; }
};

class NaviPressedState : public NaviState {
 public:
  NaviPressedState() : NaviState(NSID_Pressed, "PRESSED") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  bool isInvincible() override { return true; }
  // False while already squashed, so one press does not invite another on top of it.
  bool canBePressed() override { return false; }
  bool canUseVsCard() override { return false; }

  float mTimer = 0.0f;
  // Starts at the neutral scale of 1 on each axis, so using it before anything is saved would
  // leave the size unchanged.
  Vector3f mSavedScale{1.0f, 1.0f, 1.0f};
  std::uint8_t mPhase = 0;

 private:
  void buildMatrix(Navi* navi);
};

// Refuses pressing but is not invincible, and cards stay usable in versus because canUseVsCard is
// not overridden.
class NaviFallMeckState : public NaviState {
 public:
  NaviFallMeckState() : NaviState(NSID_FallMeck, "FALLMECK") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onBounce(Navi* navi, Sys::Triangle*) override;
  bool canBePressed() override { return false; }

  float mDamage = 0.0f;
  std::int32_t mLanded = 0;
};

// The carried captain cannot be pressed, yet isInvincible stays false.
class NaviSaraiState : public NaviState {
 public:
  NaviSaraiState() : NaviState(NSID_Sarai, "SARAI") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  bool canBePressed() override { return false; }

  std::uint32_t mHistory = 0;
  std::int16_t mCount = 0;
};

// Has no fields of its own, so anything that must last from one tick to the next has to live in
// the captain or the base state.
class NaviSaraiExitState : public NaviState {
 public:
  NaviSaraiExitState() : NaviState(NSID_SaraiExit, "SARAIEXIT") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  void onBounce(Navi* navi, Sys::Triangle*) override;
  bool canBePressed() override { return false; }
};

class NaviStuckState : public NaviState {
 public:
  NaviStuckState() : NaviState(NSID_Stuck, "STUCK") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  bool canUseVsCard() override { return false; }

  // Persists between ticks and, like the two counters below, between entries, since the same state
  // object serves each time.
  Vector3f mLastDirection{0.0f, 0.0f, 0.0f};
  float mShakeTimer = 0.0f;
  std::int32_t mShakeCount = 0;

 private:
  void throwOff(Navi* navi, const Vector3f& stick);
};

}  // namespace Game

#include "Game/NaviStateScripted.h"
