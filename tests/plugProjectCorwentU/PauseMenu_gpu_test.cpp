// The pause menu and the container drawn for real: the above-ground pause
// page at rest on its second row, the radar map page over the test area
// map with icons inside and outside its window, and the container screen,
// from the pause-menu test layouts, driven by a scripted pad through the
// game 2D manager, drawn through the kit's 2D layer and the renderer on
// lavapipe, read back, saved under test-artifacts and probed: the rows'
// colours, icons inside the window and none outside it, a counter digit.
#include <gtest/gtest.h>

#include <deque>

#include "Game/Radar.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/Contena.h"
#include "cw/HudScreens.h"
#include "cw/SMenuPages.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenTags.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

// Drives the real menu screens frame by frame and judges them by pixels read back from the
// rendered picture. The fixture owns the renderer scene, and a test opens a screen through the
// screens object, steps it with single-frame button presses until its page rests, then draws once
// and probes the picture at pane centres. Pane positions are in 640 by 480 layout units and are
// scaled to the picture's size only when a pixel is read. Page state is checked before drawing, so
// a missed press or a page that never opened fails before any colour is compared.
constexpr std::uint32_t kDown = 0x04, kR = 0x20;

// Takes red from the top byte and drops alpha from the lowest: 0xFF8000FF gives 255, 128, 0.
test_support::Rgb rgbOf(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8)};
}

class PauseMenuGpu : public screen_test::Game2DTest {
 protected:
  // The fixed time step of a 60th of a second ties frame counts to game time. A renderer that does
  // not start is a fatal failure here, so the test body is not run.
  void SetUp() override {
    Game2DTest::SetUp();
    screens_->setGamePad(pad_);
    sys->mDeltaTime = 1.0f / 60.0f;
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  // The renderer stops and the manager drops its scenes before the base fixture takes down what
  // they were set up on.
  void TearDown() override {
    scene_.stop();
    mgr()->reset();
    Game2DTest::TearDown();
  }
  // Runs one update with the given buttons both held and newly pressed, then clears them, so a
  // press lasts exactly one frame. A scene still loading an archive has its request synced first,
  // which keeps the frame counts in the tests independent of loading speed.
  void frame(std::uint32_t pressed = 0) {
    if (Screen::SceneBase* current = mgr()->getCurrentScene()) {
      if (current->getState() == Screen::SceneBase::kLoading && current->mArchivePath[0] != '\0') {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
    }
    pad_->mButton.mButton = pad_->mButton.mTrigger = pressed;
    screens_->update();
    pad_->mButton.mButton = pad_->mButton.mTrigger = 0;
  }
  // The cast is unchecked, so the name must belong to an object of type T. Gives null when there
  // is no current scene.
  template <typename T>
  T* object(const char* name) {
    Screen::SceneBase* s = mgr()->getCurrentScene();
    return s != nullptr ? static_cast<T*>(s->searchObj(name)) : nullptr;
  }
  // Looks before it steps, so a page already at rest is returned without using a frame. Gives null
  // after 120 frames, and callers must check for that.
  template <typename T>
  T* restingPage(std::uint32_t type, const char* name) {
    for (int f = 0; f < 120; ++f) {
      // The scene type is compared first, so an object is looked up and cast only in the scene
      // expected to hold it.
      if (screens_->getSceneType() == type) {
        auto* p = object<T>(name);
        if (p != nullptr && p->getState() == Screen::ObjBase::kMain && p->mSlideMode == cw::newScreen::ObjSMenuBase::kResting) {
          return p;
        }
      }
      frame();
    }
    return nullptr;
  }
  // The ground HUD is opened and settled first, as the menu opens over it. A failed assertion
  // leaves only this helper, and the caller's null check on the page then ends the test.
  void openMenu(cw::Screen::DispMemberSMenuAll& record) {
    cw::Screen::DispMemberGround hud;
    screens_->openGround(hud);
    settle();
    ASSERT_TRUE(screens_->openPauseMenu(record));
  }
  vesper::test::ScenePicture drawAndSave(const char* name) {
    Graphics graphics;
    vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(graphics);
      // Flushing inside the callback puts the geometry still batched into this frame, before the
      // picture is read.
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  // Scales layout units to pixels, so x 320 reads column 640 of a picture 1280 wide. The point
  // must lie on the screen, since a negative value has no valid unsigned conversion.
  static test_support::Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    return p.at(static_cast<std::uint32_t>(x * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }
  static test_support::Rgb centreOf(const vesper::test::ScenePicture& p, const Q2DPane* pane) {
    float x = 0, y = 0;
    cw::Screen::getPaneCenter(pane, &x, &y);
    return at(p, x, y);
  }

  // Declared before the scene that is started on its path, so the directory is destroyed after it.
  test_support::ScratchDir dir_{"pause-menu"};
  vesper::test::VxScene scene_;
};

TEST_F(PauseMenuGpu, TheAboveGroundPageRestsWithItsRowsDrawn) {
  cw::Screen::DispMemberSMenuAll record;
  openMenu(record);
  ASSERT_NE((restingPage<cw::newScreen::ObjSMenuMap>(10013, "SMenuMap screen")), nullptr);
  // The menu opens on the map page, and R moves to the pause page once the map rests.
  frame(kR);
  auto* p = restingPage<cw::newScreen::ObjSMenuPause>(10010, "SMenuPause screen");
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 70; ++f) frame();
  frame(kDown);
  for (int f = 0; f < 5; ++f) frame();
  ASSERT_EQ(p->mLists[0].mRow, 1);
  test_support::give_layout_stages(p->mPageScreen);
  const vesper::test::ScenePicture picture = drawAndSave("pause_ground.png");
  ASSERT_GT(picture.width, 0u);
  // Row 0's label is blue, the selected row 1's green, over the dark fill.
  const test_support::Rgb first = centreOf(picture, p->mPageScreen->findByTag(Q2DTag("s_00")));
  const test_support::Rgb selected = centreOf(picture, p->mPageScreen->findByTag(Q2DTag("s_01")));
  EXPECT_GT(first.b, first.g + 40) << test_support::colour_text(first);
  // A margin between channels, not an exact colour, leaves room for blending.
  EXPECT_GT(selected.g, selected.b + 40) << "the selected row: " << test_support::colour_text(selected);
}

TEST_F(PauseMenuGpu, TheRadarShowsItsIconsOnlyInsideTheMapWindow) {
  cw::Screen::DispMemberSMenuAll record;
  openMenu(record);
  auto* m = restingPage<cw::newScreen::ObjSMenuMap>(10013, "SMenuMap screen");
  ASSERT_NE(m, nullptr);
  CNode list("points");
  // Deques keep their elements in place as they grow, so the list's links and each point's pointer
  // to its dummy stay valid.
  std::deque<Game::Radar::Point> points;
  std::deque<Game::CwDummy> dummies;
  // A row of yellow icons (kind 3) across the map and beyond its edges.
  for (int i = 0; i < 24; ++i) {
    points.emplace_back();
    points.back().reset();
    points.back().mKind = 3;
    // The x positions run from -4000 to -4000 + 23 * 350 = 4050.
    dummies.emplace_back(-4000.0f + 350.0f * static_cast<float>(i), 0.0f, 0.0f);
    points.back().mDummy = &dummies.back();
    list.add(&points.back());
  }
  m->buildIcons(list.getChild());
  ASSERT_EQ(m->mIconCount, 24);
  m->mZoom = 1.0f;
  for (int f = 0; f < 3; ++f) frame();
  test_support::give_layout_stages(m->mPageScreen);
  test_support::give_layout_stages(m->mIconScreenA);
  const vesper::test::ScenePicture picture = drawAndSave("pause_radar.png");
  // Starts inside out, so the first corner sets all four bounds and the corners may come in any
  // order.
  Q2DBox window{1e9f, 1e9f, -1e9f, -1e9f};
  for (std::uint8_t c = 0; c < 4; ++c) {
    const Q2DPoint3 q = m->mWindow->getGlobalCorner(c);
    window.x0 = std::min(window.x0, q.x), window.y0 = std::min(window.y0, q.y);
    window.x1 = std::max(window.x1, q.x), window.y1 = std::max(window.y1, q.y);
  }
  const test_support::Rgb yellow{255, 255, 0};
  int inside = 0, outside = 0;
  for (int i = 0; i < m->mIconCount; ++i) {
    float x = 0, y = 0;
    cw::Screen::getPaneCenter(m->mIcons[i], &x, &y);
    // Icons within 3 units of an edge count as neither in nor out, as they may be partly masked.
    const bool in = x > window.x0 + 3 && x < window.x1 - 3 && y > window.y0 + 3 && y < window.y1 - 3;
    const bool out = x < window.x0 - 3 || x > window.x1 + 3 || y < window.y0 - 3 || y > window.y1 + 3;
    if (!in && !out) continue;
    if (x < 0 || x >= 640 || y < 0 || y >= 480) continue;
    const test_support::Rgb seen = at(picture, x, y);
    if (in) {
      ++inside;
      EXPECT_TRUE(test_support::colours_near(seen, yellow, 40)) << "icon " << i << ": " << test_support::colour_text(seen);
    } else {
      ++outside;
      EXPECT_FALSE(test_support::colours_near(seen, yellow, 60)) << "masked icon " << i << ": "
                                                                << test_support::colour_text(seen);
    }
  }
  // Without both counts the loop could pass having probed nothing on one side.
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
  while (CNode* n = list.getChild()) n->remove();
}

TEST_F(PauseMenuGpu, TheContainerScreenShowsItsCounts) {
  cw::Screen::DispMemberGround hud;
  screens_->openGround(hud);
  settle();
  cw::Screen::DispMemberContena record;
  record.mColour = 1;
  record.mNestCount = 345;
  ASSERT_TRUE(screens_->openContena(record));
  cw::newScreen::ObjContena* c = nullptr;
  for (int f = 0; f < 60; ++f) {
    frame();
    // The pointer is looked up afresh each frame and stays null until the container scene is
    // current.
    c = screens_->getSceneType() == 10004 ? object<cw::newScreen::ObjContena>("contena screen") : nullptr;
    if (c != nullptr && c->mRecord != nullptr && c->mRecord->mState == 1) break;
  }
  ASSERT_NE(c, nullptr);
  test_support::give_layout_stages(c->mPageScreen);
  frame();
  const vesper::test::ScenePicture picture = drawAndSave("container.png");
  cw::Screen::CallBack_CounterRV* nest = c->mPageScreen->mCounters[0];
  ASSERT_NE(nest, nullptr);
  EXPECT_EQ(nest->mValue, 345u);
  // Digit record 0 is the units place, so 345 must show the colour of digit 5.
  const test_support::Rgb units = centreOf(picture, nest->mDigitRecords[0].mPane);
  EXPECT_TRUE(test_support::colours_near(units, rgbOf(test_support::digit_colour(5)), 12))
      << "the nest count's units digit: " << test_support::colour_text(units);
  const Q2DPoint3 corner = c->mPageScreen->findByTag(Q2DTag("Pback"))->getGlobalCorner(0);
  const test_support::Rgb back = at(picture, corner.x + 6.0f, corner.y + 6.0f);
  // The clear colour has more blue than red, 153 to 51, so an undrawn backdrop cannot pass.
  EXPECT_GT(back.r, back.b + 60) << "the red container's backdrop: " << test_support::colour_text(back);
}

}  // namespace
