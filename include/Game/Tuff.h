// File: Game/Tuff.h
//
// The tuffs as the world services see them: a creature with a colour, a
// leaf stage and the self-sustaining mark (a tuff that lives on its own
// before its colour's onyon is found), and the tuff manager that births
// them. A first version holding what the generators set; the tuffs'
// behaviour comes with the plant creatures. Game thread only.
#pragma once

#include "Game/BaseItem.h"

namespace Game {

class FakeTuff : public BaseItem {
 public:
  bool isTuff() override { return true; }
  bool isSelfSustaining() const { return mSelfSustaining != 0; }
  void setSelfSustaining(bool on) { mSelfSustaining = on ? 1 : 0; }

  std::uint8_t mSelfSustaining = 0;
};

class Tuff : public FakeTuff {
 public:
  Tuff() {
    mObjectTypeID = 0;
    mCollisionBuffer.alloc(this, 8);
  }
  const char* getCreatureName() override { return "Tuff"; }
  bool keepsTuffsLast() override { return true; }
  // Only a living tuff takes an interaction (tested before the common
  // hook).
  bool stimulate(Interaction& interaction) override;
  void changeShape(int colour) { mColour = colour; }
  void changeHappa(int stage) { mHappa = stage; }

  int mColour = 0;
  int mHappa = 0;
};

// At most kCapacity tuffs live at once; birth gives null beyond.
class TuffMgr : public BaseItemMgr<Tuff> {
 public:
  static constexpr int kCapacity = 100;
  Tuff* birth() override { return this->getChildCount() >= kCapacity ? nullptr : BaseItemMgr<Tuff>::birth(); }
};

extern TuffMgr* tuffMgr;

}  // namespace Game
