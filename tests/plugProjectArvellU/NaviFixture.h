// File: tests/plugProjectArvellU/NaviFixture.h
//
// A world with a game system, play data and the captain manager; `both`
// births the two captains the way the section does (birth, init, a pad
// each, placed apart), `press` scripts one tick of a pad (held, pressed
// and released words and the main stick) and `tick` runs one captain
// update. Everything is put back after the test.
#pragma once

#include <cstdint>

#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/Controller.h"

namespace navi_test {

class NaviWorldTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    Game::playData = new Game::PlayData();
    Game::NaviRequests::get() = Game::NaviRequests();
    navis_ = new Game::NaviMgr();
    for (Controller*& pad : pads_) pad = new Controller(-1);
  }
  void TearDown() override {
    delete navis_;
    Game::naviMgr = nullptr;
    for (Controller*& pad : pads_) {
      delete pad;
      pad = nullptr;
    }
    delete Game::playData;
    Game::playData = nullptr;
    Game::NaviRequests::get() = Game::NaviRequests();
    WorldTest::TearDown();
  }

  // Captain 0 at (0, 0, 0) with pad 0, captain 1 at (200, 0, 0) without
  // one unless asked.
  void both(bool secondPad = false) {
    for (int i = 0; i < 2; ++i) {
      Game::Navi* navi = navis_->birth();
      navi->init(nullptr);
      navi->setPosition(Vector3f(200.0f * static_cast<float>(i), 0.0f, 0.0f), false);
      navi->mController = i == 0 || secondPad ? pads_[i] : nullptr;
    }
  }
  Game::Navi* navi(int i) { return navis_->getAt(i); }
  void press(int pad, std::uint32_t held, std::uint32_t pressed = 0, std::uint32_t released = 0, float x = 0.0f,
             float y = 0.0f) {
    pads_[pad]->mButton.mButton = held;
    pads_[pad]->mButton.mTrigger = pressed;
    pads_[pad]->mButton.mRelease = released;
    pads_[pad]->mMainStick.mX = x;
    pads_[pad]->mMainStick.mY = y;
  }
  void tick(int i) {
    ++Game::gameSystem->mFrameCounter;
    navi(i)->update();
  }

  Game::NaviMgr* navis_ = nullptr;
  Controller* pads_[2] = {};
};

// The first captain's equipment: only the item (none for -1).
inline void equip(int item) {
  Game::playData->mNaviItemFlags[0][0] = Game::playData->mNaviItemFlags[0][1] = 0;
  if (item >= 0) Game::playData->setNaviItem(0, item);
}

}  // namespace navi_test
