// File: Game/NaviStatePlant.h
//
// The captain's spray and honey states: Dope (7) uses one of the two
// sprays, on the followers (kind 0, nothing without followers) or at the
// cursor (kind 1), the kind given as a flag argument (D-pad up 1, down 0);
// Absorb (11) drinks a honey drop for a spray, the captain's own camera
// in its nearest view and deaf to his pad meanwhile; Container (10) stands at a
// nest while its screen (an onyon's container, or the ship's menu with its
// two containers) lets the player move tufflets in or out, then moves them
// as the screen answered. Game thread only.
#pragma once

#include "Game/NaviState.h"
#include "cw/DispMembers.h"

namespace Game {

class Onyon;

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
  void cleanup(Navi* navi) override;
  bool isInvincible() override { return true; }
  bool canBePressed() override { return false; }
  bool canUseVsCard() override { return false; }

  ItemHoney::Item* mItem = nullptr;
  std::uint8_t mSubState = 0;
  std::uint8_t mAbsorbed = 0;
};

// While its screen is open the game system's menu freeze and movie pause
// hold ("open-cont"); the captains' manager keeps running under the freeze
// so this state reads the screen's answer. The records live here for as
// long as the screen works on them.
class NaviContainerState : public NaviState {
 public:
  NaviContainerState() : NaviState(NSID_Container, "CONTAINER") {}
  void init(Navi* navi, StateArg* arg) override;
  void exec(Navi* navi) override;
  void cleanup(Navi* navi) override;
  bool isInvincible() override { return true; }

  // The onyon's record (or one of the ship's) as the captain sees it.
  static void fillRecord(cw::Screen::DispMemberContena& record, Navi* navi, int colour);

  Onyon* mNest = nullptr;
  std::uint8_t mScreenOpened = 0;
  std::uint8_t mDone = 0;
  std::int32_t mColour = 0;
  cw::Screen::DispMemberContena mRecord;
  cw::Screen::DispMemberUfoGroup mGroup;

  // A positive count sends that many followers of the colour into the
  // nest, the first in the plate's order; a negative one has the nest call
  // that many out.
  void move(Navi* navi, int colour, int count);
};

}  // namespace Game
