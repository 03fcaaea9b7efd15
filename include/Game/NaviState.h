// File: Game/NaviState.h
//
// The captain's state machine: 27 states registered by id, and the
// return state, the last of Walk (0) or Follow (1) the captain was in when
// a transit started, where temporary reactions (Damaged, KokeDamage) go
// back to. Walk runs the player's captain (or an idle AI captain), Follow
// an AI captain after the other one, Change the captain the player just
// left, Gather the whistle. The states of the grab, throw, punch,
// plucking, spray, nest, damage, death and scripted moves start here in a
// first form that keeps the captain still and records its entries; the
// machine's register writes an id outside 0..26 into its table without
// counting it. Game thread only.
#pragma once

#include <cstdint>

#include "Game/FakeTuff.h"
#include "Game/StateMachine.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/ShapeAnimation.h"

namespace Sys {
struct Triangle;
}

namespace Game {

class Creature;
class Navi;
class Tuff;
struct CollPart;
struct CollEvent;
struct WallEvent;

enum NaviStateID : int {
  NSID_Walk = 0,
  NSID_Follow = 1,
  NSID_Punch = 2,
  NSID_Change = 3,
  NSID_Gather = 4,
  NSID_Throw = 5,
  NSID_ThrowWait = 6,
  NSID_Dope = 7,
  NSID_Nuku = 8,
  NSID_NukuAdjust = 9,
  NSID_Container = 10,
  NSID_Absorb = 11,
  NSID_Flick = 12,
  NSID_Damaged = 13,
  NSID_Pressed = 14,
  NSID_FallMeck = 15,
  NSID_KokeDamage = 16,
  NSID_Sarai = 17,
  NSID_SaraiExit = 18,
  NSID_Dead = 19,
  NSID_Stuck = 20,
  NSID_Demo_Ufo = 21,
  NSID_Demo_HoleIn = 22,
  NSID_Pellet = 23,
  NSID_CarryBomb = 24,
  NSID_Climb = 25,
  NSID_PathMove = 26,
  NSID_StateCount = 27,
};

// One flag byte (Follow, Gather's silent flag, Nuku's sent-along flag).
struct NaviFlagArg : public StateArg {
  explicit NaviFlagArg(bool flag, bool second = false) : mFlag(flag ? 1 : 0), mSecond(second ? 1 : 0) {}
  std::uint8_t mFlag;
  std::uint8_t mSecond;
};

// A creature (Container, Absorb, CarryBomb, Climb, Throw).
struct NaviCreatureArg : public StateArg {
  explicit NaviCreatureArg(Creature* creature) : mCreature(creature) {}
  Creature* mCreature;
};

// The sprout a captain walks up to pluck, and whether it was sent along
// by the other captain's search.
struct NaviNukuAdjustArg : public StateArg {
  NaviNukuAdjustArg(Creature* sprout, std::uint8_t sentAlong) : mSprout(sprout), mSentAlong(sentAlong) {}
  Creature* mSprout;
  std::uint8_t mSentAlong;
};

struct NaviPunchArg : public StateArg {
  NaviPunchArg(bool ai, int returnId) : mAI(ai ? 1 : 0), mReturnId(returnId) {}
  std::uint8_t mAI;
  int mReturnId;
};

class NaviState : public FSMState<Navi> {
 public:
  NaviState(int id, const char* name) : FSMState<Navi>(id, name) {}

  virtual bool isInvincible() { return false; }
  virtual void onKeyEvent(Navi*, const SysShape::KeyEvent&) {}
  virtual void onCollision(Navi*, CollEvent&) {}
  virtual void onWallHit(Navi*, WallEvent&) {}
  virtual void onBounce(Navi*, Sys::Triangle*) {}
  virtual bool canBePressed() { return true; }
  virtual bool canBeCalled() { return false; }
  virtual bool ignoresCollisionWith(Navi*, Creature*) { return false; }
  virtual bool canSwitchTo() { return false; }
  virtual bool canUseVsCard() { return true; }

  // Entries since the machine was made (what the first-form states keep).
  int mInits = 0;
};

class NaviFSM : public StateMachine<Navi> {
 public:
  NaviFSM() = default;
  ~NaviFSM() override;

  void init(Navi* navi) override;
  void transit(Navi* navi, int id, StateArg* arg) override;
  // Full table: ignored; an id outside 0..26 is written to the next slot
  // and not counted.
  void registerNaviState(NaviState* state);
  NaviState* getNaviState(int id) const { return static_cast<NaviState*>(getState(id)); }

  int mReturnStateID = -1;

 private:
  // A state written but not counted (the machine still owns it).
  NaviState* mUncounted = nullptr;
};

class NaviWalkState : public NaviState {
 public:
  enum Idle : std::uint8_t { kIdleNone = 0, kIdleWaiting = 1, kIdleMotion = 2, kIdleBacking = 3 };
  NaviWalkState() : NaviState(NSID_Walk, "WALK") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  void onWallHit(Navi* navi, WallEvent& event) override;
  // The enemy type of the bomb.
  static constexpr int kBombType = 36;
  // A red or black honey drop that takes a drink, touched while no cut
  // scene plays: the captain drinks it (Absorb); in versus, a bomb pushed
  // long enough is picked up (CarryBomb).
  void onCollision(Navi* navi, CollEvent& event) override;
  void pushBomb(Navi* navi, Creature* enemy);
  bool canBeCalled() override { return true; }
  bool canSwitchTo() override { return true; }

  void startIdle(Navi* navi);
  void execIdle(Navi* navi);
  void lookSearch(Navi* navi);
  void backAway(Navi* navi);
  void switchCaptain(Navi* navi);

  std::uint8_t mIdleState = kIdleNone;
  float mIdleTimer = 0.0f;
  Creature* mLookCreature = nullptr;
  Vector3f mEntryPosition{0.0f, 0.0f, 0.0f};
  std::uint8_t mSide = 0;
  std::uint8_t mSideCooldown = 0;
  std::uint8_t mIdleMotion = 0;
  std::int8_t mHoldX = 0;
  std::uint8_t mBombPush = 0;
};

class NaviFollowState : public NaviState {
 public:
  NaviFollowState() : NaviState(NSID_Follow, "FOLLOW") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool canSwitchTo() override { return true; }

  Navi* mLeader = nullptr;
  std::uint8_t mSubState = 0;
  std::uint8_t mStillCount = 0;
  std::uint8_t mIdleMotion = 0;
  Creature* mPunchTarget = nullptr;
  std::uint8_t mPunchApproach = 0;
};

class NaviChangeState : public NaviState {
 public:
  NaviChangeState() : NaviState(NSID_Change, "CHANGE") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;

  Navi* mOther = nullptr;
  std::uint8_t mEnded = 0;
};

class NaviGatherState : public NaviState {
 public:
  NaviGatherState() : NaviState(NSID_Gather, "GATHER") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;

  std::uint8_t mSilent = 0;
  std::uint8_t mSecond = 0;
};

// The captain switch with Y of the walking captain; the held and lying
// captains run it without the whistle, the held one without the second
// captain's join flag.
void switchCaptainFrom(Navi* navi, bool whistle, bool needsDemoFlag);

// The centre of the captain's right-hand part ("rhnd"), its position
// without one.
Vector3f handPosition(Navi* navi);

// A follower in the right hand: called, held, swapped by the D-pad, and
// thrown when A is let go.
class NaviThrowWaitState : public NaviState, public SysShape::MotionListener {
 public:
  NaviThrowWaitState() : NaviState(NSID_ThrowWait, "THROWWAIT") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  // The grab motion's own key events raise the throw level.
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  void onKeyEvent(Navi*, const SysShape::KeyEvent&) override {}

  // Keeps the held tuff at the hand after every animation update.
  struct HoldCallback : public FakeTuffDelegate {
    void invoke() override;
    NaviThrowWaitState* mState = nullptr;
  };

  Tuff* mHeld = nullptr;
  Tuff* mCalled = nullptr;
  Navi* mNavi = nullptr;
  std::uint8_t mHeldFlag = 0;
  std::int32_t mLevel = 0;
  std::int32_t mWantedStage = -1;
  float mCallTimer = 0.0f;
  float mLayoutTimer = 0.0f;
  HoldCallback mHoldCallback;
  // How often the formation was re-laid.
  int mRelays = 0;

 private:
  void take(Navi* navi, Tuff* tuff);
  Tuff* findReplacement(Navi* navi, int colour, int stage);
  bool swap(Navi* navi);
  void relay(Navi* navi);
};

class NaviThrowState : public NaviState, public SysShape::MotionListener {
 public:
  NaviThrowState() : NaviState(NSID_Throw, "THROW") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  void onKeyEvent(Navi*, const SysShape::KeyEvent&) override {}

  Tuff* mTuff = nullptr;
  Navi* mNavi = nullptr;
  std::uint8_t mReleased = 0;
};

class NaviPunchState : public NaviState {
 public:
  NaviPunchState() : NaviState(NSID_Punch, "PUNCH") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  void hitPart(Navi* navi, CollPart* part);

  Creature* mHitCreature = nullptr;
  std::uint8_t mHitWindow = 0;
  std::uint8_t mComboRequest = 0;
  std::uint8_t mComboCount = 0;
  std::uint8_t mHit = 0;
  std::uint8_t mEndCountdown = 0;
  std::uint8_t mAI = 0;
  std::int32_t mReturnId = 0;
  // The last hit sphere and the parts hit since the state began.
  Sys::Sphere mLastSphere;
  int mHits = 0;
};

}  // namespace Game

#include "Game/NaviStateDamage.h"
#include "Game/NaviNukuState.h"
