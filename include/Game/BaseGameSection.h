// File: Game/BaseGameSection.h
//
// The base of the game sections as the world reaches it through the game
// system: the screen faders it starts, the draw buffer the next model
// entries go to, and its light manager. The section's frame order, floor
// set-up and the faders' drawing come with the game sections; this is the
// face the world core needs of them. Game thread only.
#pragma once

#include <cstdint>

#include "sysVTU/StandInSections.h"

namespace Game {

class GameLightMgr;

class BaseGameSection : public BaseHIOSection {
 public:
  static constexpr int kDrawBufferCount = 10;
  enum Fader : std::int32_t {
    kNoFader = -1,
    kWipeOutFader = 0,
    kWipeInFader = 1,
    kWipeOutInFader = 2,
    kBlackFader = 3,
  };

  explicit BaseGameSection(QKRHeap* heap, bool makeDisplay = true);
  ~BaseGameSection() override;

  // Each starts its fader and makes it the current one.
  virtual void startWipeOutFader(float duration);
  virtual void startWipeInFader(float duration);
  virtual void startWipeOutInFader(float duration);
  virtual void setBlackFaderOpaque(float duration);
  virtual void setBlackFaderTransparent(float duration);

  // Selects buffer `index` of the opaque and translucent sets for the next
  // model entries; above 9 stops with "T2Assert".
  virtual void setDrawBuffer(int index);

  bool forceReset() override {
    mIsResetRequested = 1;
    return true;
  }

  std::int32_t mCurrentFader = kNoFader;
  float mFaderDuration = 0.0f;
  std::uint8_t mBlackOpaque = 0;
  std::int32_t mDrawBufferIndex = 0;
  GameLightMgr* mLightMgr = nullptr;
};

}  // namespace Game
