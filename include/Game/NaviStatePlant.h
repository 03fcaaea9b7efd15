// File: Game/NaviStatePlant.h
//
// The captain's spray and honey states: Dope (7) uses one of the two
// sprays, on the followers (kind 0, nothing without followers) or at the
// cursor (kind 1), the kind given as a flag argument (D-pad up 1, down 0);
// Absorb (11) drinks a honey drop for a spray. Game thread only.
#pragma once

#include "Game/NaviState.h"

namespace Game {

namespace ItemHoney {
class Item;
}

class NaviDopeState : public NaviState {
 public:
  NaviDopeState() : NaviState(NSID_Dope, "DOPE") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool isInvincible() override { return true; }

  int mKind = 0;
  std::uint8_t mSprayed = 0;
  Vector3f mSprayPoint{0.0f, 0.0f, 0.0f};
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
};

class NaviAbsorbState : public NaviState {
 public:
  NaviAbsorbState() : NaviState(NSID_Absorb, "ABSORB") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) override;
  bool isInvincible() override { return true; }
  bool canBePressed() override { return false; }
  bool canUseVsCard() override { return false; }

  ItemHoney::Item* mItem = nullptr;
  std::uint8_t mSubState = 0;
  std::uint8_t mAbsorbed = 0;
};

}  // namespace Game
