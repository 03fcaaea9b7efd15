// The title, prompt, appraisal and banner screens drawn for real: opened
// through the game 2D manager from the title screens' test files (layouts,
// the letter font, message data), drawn through the kit's 2D layer and the
// renderer on lavapipe, read back and kept as "floor_title.png",
// "cave_entry.png", "appraisal.png" and "ready_go_2p.png". Probes: a
// letter's body in its stage kind's colours once the cover is revealed,
// the entry prompt's cursor row and its error panel, a rolled digit of the
// value beside a digit not rolled yet, the appraisal text the game's draw
// adds in the text step ("appraisal_text.png"), and each banner's centre
// at -120 and +120 (the players' halves above each other).
#include <gtest/gtest.h>

#include "Game/BaseGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "TSSystem/TSGame.h"
#include "cw/AnaDemo.h"
#include "cw/FloorTitle.h"
#include "cw/KanteiDemo.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenTags.h"
#include "hd/Banners.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/System.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vi/vi.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

constexpr std::uint32_t kA = 0x100;
constexpr Rgb kClear{51, 102, 153};

Rgb rgbOf(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8)};
}

class TitleGpu : public title_test::TitleScreenTest {
 protected:
  void SetUp() override {
    TitleScreenTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    TitleScreenTest::TearDown();
  }
  vesper::test::ScenePicture drawAndSave(const char* name) {
    Graphics graphics;
    vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(graphics);
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  static Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    return p.at(static_cast<std::uint32_t>(x * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }
  static Rgb centreOf(const vesper::test::ScenePicture& p, const Q2DPane* pane) {
    float x = 0.0f, y = 0.0f;
    cw::Screen::getPaneCenter(pane, &x, &y);
    return at(p, x, y);
  }
  static bool near(Rgb a, Rgb b, int tolerance = 12) { return test_support::colours_near(a, b, tolerance); }

  test_support::ScratchDir dir_{"title-screens"};
  vesper::test::VxScene scene_;
};

TEST_F(TitleGpu, TheFloorTitleAtItsRevealShowsItsLettersInTheCaveColours) {
  preloadFloorNames();
  cw::Screen::DispMemberFloor record;
  record.mFloor = 9;
  record.mCaveId = cw::Screen::fourCC("t_02");
  screens_->openFloor(record);
  settle();
  auto* floor = object<cw::newScreen::ObjFloor>("floor screen");
  ASSERT_NE(floor, nullptr);
  for (int f = 0; f < 70; ++f) frame();
  screens_->revealFloor();
  for (int f = 0; f < 30; ++f) frame();
  ASSERT_EQ(floor->mCover.mAlpha, 0) << "revealed";
  test_support::give_layout_stages(floor->mNameScreen);
  const vesper::test::ScenePicture picture = drawAndSave("floor_title.png");
  ASSERT_GT(picture.width, 0u);
  // "WHITE GARDEN": the W's body is a yellow letter of the font, drawn
  // between the story caves' black and white.
  const Q2DPicture* body = floor->mTitle->getBody(0);
  ASSERT_NE(body, nullptr);
  const Rgb letter = centreOf(picture, body);
  EXPECT_FALSE(near(letter, kClear)) << test_support::colour_text(letter);
  EXPECT_TRUE(near(letter, {255, 255, 50}, 40)) << "yellow between 0x003200 and 0xFFFFC8: "
                                                 << test_support::colour_text(letter);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TitleGpu, TheEntryPromptShowsItsCursorRowAndThenTheErrorPanel) {
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  cw::Screen::DispMemberAnaDemo record;
  record.mTuffletsWith = 0;
  ASSERT_TRUE(screens_->openCaveEntry(record));
  settle();
  auto* prompt = object<cw::newScreen::ObjAnaDemo>("ana demo screen");
  ASSERT_NE(prompt, nullptr);
  for (int f = 0; f < 85; ++f) frame();
  test_support::give_layout_stages(prompt->mScreen);
  const vesper::test::ScenePicture choosing = drawAndSave("cave_entry_choice.png");
  // The cursor's row: the yes choice's panel (grey) where the layout puts
  // it, with the cursor on it; the gap between the rows stays dark.
  ASSERT_EQ(prompt->mChoice, 0);
  const Rgb yes = centreOf(choosing, prompt->mScreen->findByTag(Q2DTag("s_00")));
  float x = 0.0f, y0 = 0.0f, y1 = 0.0f;
  cw::Screen::getPaneCenter(prompt->mScreen->findByTag(Q2DTag("s_00")), &x, &y0);
  cw::Screen::getPaneCenter(prompt->mScreen->findByTag(Q2DTag("s_01")), &x, &y1);
  const Rgb gap = at(choosing, x, (y0 + y1) * 0.5f);
  EXPECT_TRUE(near(yes, {128, 128, 128}, 12)) << "yes row: " << test_support::colour_text(yes);
  EXPECT_TRUE(near(gap, {0, 0, 0}, 12)) << "between the rows: " << test_support::colour_text(gap);
  frame(kA);
  // The panel fades in after 0.5 s over a third of a second.
  for (int f = 0; f < 70; ++f) frame();
  ASSERT_EQ(prompt->mPromptState, 5);
  test_support::give_layout_stages(prompt->mScreen);
  const vesper::test::ScenePicture error = drawAndSave("cave_entry.png");
  ASSERT_NE(prompt->mErrorPane, nullptr);
  const Rgb panel = centreOf(error, prompt->mErrorPane);
  EXPECT_TRUE(near(panel, {255, 0, 0}, 30)) << "the error panel: " << test_support::colour_text(panel);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TitleGpu, TheAppraisalMidRollShowsTheUnitsRolledAndTheTotal) {
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  cw::Screen::DispMemberKantei record;
  record.mValue = 157;
  record.mTotal = 4321;
  record.mDictionaryIndex = 41;
  screens_->openKantei(record);
  settle();
  auto* kantei = object<cw::newScreen::ObjKantei>("kantei screen");
  ASSERT_NE(kantei, nullptr);
  // The roll starts on frame 56 (the units at once, a digit every 0.3 s).
  for (int f = 0; f < 60; ++f) frame();
  ASSERT_EQ(kantei->mStep, cw::newScreen::ObjKantei::kWaitTotal);
  for (auto* screen : {kantei->mBackdrop, kantei->mWindow, kantei->mNameScreen, kantei->mButtons}) {
    test_support::give_layout_stages(screen);
  }
  const vesper::test::ScenePicture picture = drawAndSave("appraisal.png");
  ASSERT_GT(picture.width, 0u);
  const Rgb units = centreOf(picture, kantei->mSlot->mDigitRecords[0].mPane);
  EXPECT_TRUE(near(units, rgbOf(test_support::digit_colour(7)), 20)) << "the rolled units digit: "
                                                                      << test_support::colour_text(units);
  const Rgb hundreds = centreOf(picture, kantei->mSlot->mDigitRecords[2].mPane);
  EXPECT_FALSE(near(hundreds, rgbOf(test_support::digit_colour(1)), 20))
      << "not rolled yet: " << test_support::colour_text(hundreds);
  EXPECT_EQ(panics_.only(), "");
}

// The game's 2D draw of a play section: in the appraisal's text step the
// screens leave the window out and the game draws the appraisal text over
// them; the screen manager's own draw shows no text.
TEST_F(TitleGpu, TheAppraisalTextIsDrawnThroughTheGamesDrawInItsTextStep) {
  struct DrawSection : public Game::BaseGameSection {
    explicit DrawSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
    bool doUpdate() override { return false; }
    void doDraw(Graphics&) override {}
  };
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
  auto* section = new DrawSection(heap);
  QKRHeap::makeCurrent(previous);
  // The text's message voices go to the effect manager.
  TSGame::SeMgr effects;
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  cw::Screen::DispMemberKantei record;
  record.mValue = 157;
  record.mTotal = 4321;
  record.mDictionaryIndex = 41;
  record.mMessage = Q2DTag("8700_00");
  screens_->openKantei(record);
  settle();
  auto* kantei = object<cw::newScreen::ObjKantei>("kantei screen");
  ASSERT_NE(kantei, nullptr);
  // The text step after the 3 s delay and A; its first letters out.
  for (int f = 0; f < 311; ++f) frame(f == 310 ? kA : 0);
  for (int f = 0; f < 30; ++f) frame();
  ASSERT_EQ(kantei->mStep, cw::newScreen::ObjKantei::kText);
  ASSERT_TRUE(kantei->mTextRunning);
  for (auto* screen : {kantei->mBackdrop, kantei->mWindow, kantei->mNameScreen, kantei->mButtons}) {
    test_support::give_layout_stages(screen);
  }
  const vesper::test::ScenePicture screensOnly = drawAndSave("appraisal_text_screens.png");
  Graphics graphics;
  vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    section->draw2DScreens(graphics);
    section->draw2DOverlay(graphics);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture game = scene_.read();
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("appraisal_text.png"), game.pixels,
                                      static_cast<int>(game.width), static_cast<int>(game.height)));
  ASSERT_EQ(game.width, screensOnly.width);
  ASSERT_EQ(game.height, screensOnly.height);
  // The text's pixels: what the game's draw adds to the screens' own.
  int text = 0;
  for (std::uint32_t y = 0; y < game.height; ++y) {
    for (std::uint32_t x = 0; x < game.width; ++x) text += near(game.at(x, y), screensOnly.at(x, y), 6) ? 0 : 1;
  }
  EXPECT_GT(text, 500) << "the appraisal text";
  delete section;
  heap->destroy();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TitleGpu, TheTwoPlayerReadyGoShowsABannerEachSide) {
  cw::Screen::DispMemberVs vs;
  screens_->openVs(vs, 1);
  settle();
  auto* banner = object<hd::Screen::ObjReadyGo>("ready go");
  ASSERT_NE(banner, nullptr);
  ASSERT_EQ(banner->mBannerCount, 2);
  for (int f = 0; f < 40; ++f) frame();
  for (auto* screen : banner->mScreens) test_support::give_layout_stages(screen);
  const vesper::test::ScenePicture picture = drawAndSave("ready_go_2p.png");
  ASSERT_GT(picture.width, 0u);
  // Each player's half: the banner (200 x 80 at the layout's centre, its
  // white "Pgo" in the middle) moved up and down by 120; between them
  // nothing of theirs. The banners are tuned screens: a layout point lands
  // at 95 % of its distance from the frame's centre, moved by -15.2.
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float cx = static_cast<float>(mode->fb_width) * 0.5f;
  const float cy = static_cast<float>(mode->efb_height) * 0.5f;
  const auto tuned = [&](float x, float y) {
    return at(picture, cx + 0.95f * (x - cx) - 15.2f, cy + 0.95f * (y - cy) - 15.2f);
  };
  struct Probe {
    float dy;
    Rgb body;
  };
  for (const Probe p : {Probe{-120.0f, {255, 0, 0}}, Probe{120.0f, {0, 0, 255}}}) {
    const Rgb centre = tuned(320.0f, 240.0f + p.dy);
    const Rgb body = tuned(240.0f, 240.0f + p.dy);
    EXPECT_TRUE(near(centre, {255, 255, 255}, 30)) << p.dy << ": " << test_support::colour_text(centre);
    EXPECT_TRUE(near(body, p.body, 40)) << p.dy << ": " << test_support::colour_text(body);
  }
  const Rgb middle = tuned(320.0f, 240.0f);
  EXPECT_TRUE(near(middle, {0, 0, 0}, 20)) << "between: " << test_support::colour_text(middle);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
