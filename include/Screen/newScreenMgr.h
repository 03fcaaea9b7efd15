// File: Screen/newScreenMgr.h
//
// The screen manager of all game screens: the scene factory that turns a
// scene type into a HUD, menu, picture-book, selection or result scene
// (types 10000-10027, 10029-10041, 20000-20010), a black background fill
// whose alpha approaches the alpha the current scene asks for, and the
// game-section, cave and cut-scene flags the screens read. Owned by the
// game 2D manager; one instance. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/screenMgr.h"

namespace Screen {
class SceneBase;
}

namespace newScreen {

class Mgr : public Screen::Mgr {
 public:
  // Fill modes: the whole screen, the upper half, the lower half.
  enum BGMode : int { kWhole = 0, kUpper = 1, kLower = 2 };

  // Makes the scene heap in the current heap ("T2Assert" without one).
  Mgr();
  ~Mgr() override;

  bool reset() override;
  void setColorBG(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) override;
  void setBGMode(int mode) override { mBGMode = mode; }
  Screen::SceneBase* createScene(std::uint32_t sceneType) override;
  // One step of the fill alpha toward the requested alpha, then the fill.
  void drawBG(Graphics& graphics) override;

  static Screen::SceneBase* createHudScene(std::uint32_t sceneType);
  static Screen::SceneBase* createDelvaneScene(std::uint32_t sceneType);
  static Screen::SceneBase* createResultScene(std::uint32_t sceneType);
  // The fill alpha after one step from `fill` toward `target`.
  static std::uint8_t approachAlpha(std::uint8_t fill, std::uint8_t target);
  // The box the fill covers in a frame of w x h.
  static Q2DBox getFillBox(int mode, float w, float h);

  std::uint8_t mIsGameSection = 0;
  std::uint8_t mIsCaveMode = 0;
  std::uint8_t mIsMoviePlaying = 0;
  std::uint8_t mRequestedColour[4] = {};
  std::uint8_t mFillAlpha = 0;
  int mBGMode = kWhole;

  static Mgr* sInstance;
};

}  // namespace newScreen
