// File: Game/NaviStateScripted.h
//
// The captain's special and scripted moves: lying down to be carried home
// as a pellet, carrying and throwing a bomb, walking into the ship, jumping
// into a hole, following the route network to a point, and the retired
// climb. Game thread only.
#pragma once

#include <cstdint>

#include "Game/NaviState.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class BaseItem;

// The goal of a route walk.
struct NaviPathMoveArg : public StateArg {
  explicit NaviPathMoveArg(const Vector3f& goal) : mGoal(goal) {}
  Vector3f mGoal;
};

class NaviPelletState : public NaviState {
 public:
  NaviPelletState() : NaviState(NSID_Pellet, "PELLET") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool canBeCalled() override { return true; }

  std::int32_t mPhase = 0;
};

class NaviCarryBombState : public NaviState {
 public:
  NaviCarryBombState() : NaviState(NSID_CarryBomb, "CARRYBOMB") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;

  Creature* mBomb = nullptr;
  Matrix34 mHoldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::uint8_t mThrowing = 0;

 private:
  void buildHold(Navi* navi);
};

class NaviDemo_UfoState : public NaviState {
 public:
  NaviDemo_UfoState() : NaviState(NSID_Demo_Ufo, "DEMO_UFO") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;

  std::int16_t mSubState = 0;
  float mProgress = 0.0f;
  float mDistance = 0.0f;
  float mStartScale = 1.0f;
  Vector3f mStart{0.0f, 0.0f, 0.0f};
  Vector3f mGoal{0.0f, 0.0f, 0.0f};
  float mRiseSpeed = 0.0f;
};

class NaviDemo_HoleInState : public NaviState {
 public:
  NaviDemo_HoleInState() : NaviState(NSID_Demo_HoleIn, "DEMO_HOLEIN") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi*, const SysShape::KeyEvent&) override { mJump = 1; }

  std::int16_t mSubState = 0;
  std::uint8_t mJump = 0;
  BaseItem* mHole = nullptr;
};

class NaviPathMoveState : public NaviState {
 public:
  NaviPathMoveState() : NaviState(NSID_PathMove, "PATHMOVE") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;

  std::int16_t mSubState = 0;
  std::uint32_t mHandle = 0;
  Vector3f mGoal{0.0f, 0.0f, 0.0f};
  // The route's way point indices, first to last.
  static constexpr int kMaxNodes = 128;
  std::int16_t mNodes[kMaxNodes] = {};
  std::int32_t mNodeCount = 0;
  std::int32_t mCurrentNode = 0;
};

class NaviClimbState : public NaviState {
 public:
  NaviClimbState() : NaviState(NSID_Climb, "CLIMB") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi*) override {}

  Creature* mClimbed = nullptr;
  CollPart* mPart = nullptr;
  float mLength = 0.0f;
};

}  // namespace Game
