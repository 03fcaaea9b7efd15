// File: tests/plugProjectCorwentU/TitleScreenFixture.h
//
// The game 2D manager over a disc with the title screens' files (the
// floor-name archive, loaded into the 2D resource manager the way the
// game loads it before a floor, and message data with the screens'
// texts); `frame` runs one update and one draw with the buttons pressed
// this frame.
#pragma once

#include <cstdint>
#include <string>

#include "Screen/screenScene.h"
#include "cw/FloorTitle.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/title_screen_files.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/System.h"

namespace title_test {

class TitleScreenTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    withMessages_ = true;
    messageSkip_ = "/message/mesRes_eng.szs";
    extraFiles_.push_back(test_support::title_message_archive());
    extraFiles_.emplace_back(std::string("/new_screen/eng/") + cw::newScreen::Floor::getArchiveName(),
                             test_support::floor_name_archive());
    Game2DTest::SetUp();
    screens_->setGamePad(pad_);
    sys->mDeltaTime = 1.0f / 60.0f;
  }
  void TearDown() override {
    mgr()->reset();
    preload_.release();
    Game2DTest::TearDown();
  }
  // The floor-name archive into the 2D resource manager.
  // The resource node keeps the name it was loaded by: the path lives as
  // long as the fixture.
  void preloadFloorNames() {
    cw::Screen::makeScreenPath(preloadPath_, sizeof preloadPath_, cw::newScreen::Floor::getArchiveName());
    Resource::gResMgr2D->loadResource(&preload_, preloadPath_);
    Resource::gResMgr2D->sync(&preload_, true);
  }
  void frame(std::uint32_t pressed = 0) {
    pad_->mButton.mButton = pressed;
    pad_->mButton.mTrigger = pressed;
    screens_->update();
    pad_->mButton.mButton = 0;
    pad_->mButton.mTrigger = 0;
    screens_->draw(graphics_);
  }
  template <typename T>
  T* object(const char* name) {
    Screen::SceneBase* scene = mgr()->getCurrentScene();
    return scene != nullptr ? static_cast<T*>(scene->searchObj(name)) : nullptr;
  }
  int count(std::uint32_t id) const {
    int n = 0;
    for (std::uint32_t s : sound_->mSystemSe) n += s == id;
    return n;
  }

  Resource::MgrCommand preload_{"floor names"};
  char preloadPath_[128] = {};
  Graphics graphics_;
};

}  // namespace title_test
