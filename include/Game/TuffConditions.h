// File: Game/TuffConditions.h
//
// Conditions over the tufflets that the section's gatherings choose by.
#pragma once

#include "Game/Tuff.h"
#include "sysCommonU/ObjectMgr.h"

namespace Game {

// Every tufflet but the Vodizo-born ones (colour 5).
struct TuffCond_ExceptVodizoTufflet : public Condition<Tuff> {
  static constexpr int kVodizoColour = 5;
  bool satisfy(Tuff* tuff) override { return tuff != nullptr && tuff->mColourKind != kVodizoColour; }
};

}  // namespace Game
