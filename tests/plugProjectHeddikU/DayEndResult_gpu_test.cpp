// The day-end result pages drawn for real: opened through the game 2D
// manager, drawn through the kit's 2D layer and the renderer on lavapipe,
// read back and kept as "dayend_items.png" and "dayend_mail.png". The
// items page is caught mid-tally with nine rows, its list 15 pixels above
// the last step's place, so that seven rows are drawn and the first and the
// last are cut by the window: a row icon (red) shows inside the scissor
// box and not just outside it, and the today counter (2800 after seven
// rows) shows the only 8 of the page. A list of three leaves the window's
// other three rows blank. The mail page shows the day's icon. The title
// page's cut-out panes show only as far as its fade lowered the alpha it
// wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "hd/DayEndResult.h"
#include "hd/ResultScenes.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "support/artifacts.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"
#include "support/hud_files.h"
#include "support/mail_table_writer.h"
#include "support/picture_probes.h"
#include "support/result_files.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

bool near(Rgb a, std::uint32_t rgba, int tolerance = 6) {
  return std::abs(a.r - static_cast<int>(rgba >> 24)) <= tolerance &&
         std::abs(a.g - static_cast<int>(rgba >> 16 & 0xFF)) <= tolerance &&
         std::abs(a.b - static_cast<int>(rgba >> 8 & 0xFF)) <= tolerance;
}

// A layout point on screen: the tuned screens shrink by 0.95 about the
// centre and move by -15.2.
float screenX(float x) { return (x - 320.0f) * 0.95f + 320.0f - 15.2f; }
float screenY(float y) { return (y - 240.0f) * 0.95f + 240.0f - 15.2f; }

class DayEndGpu : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    extraFiles_ = test_support::card_screen_files();
    extraFiles_.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
    extraFiles_.emplace_back("/new_screen/eng/result_mail.szs", test_support::result_archive());
    extraFiles_.emplace_back("/user/Fessar/mail_table.szs",
                             test_support::mail_table_archive(test_support::mail_table({{0x1000, 49, 1, 2, "ma"}})));
    extraFiles_.emplace_back("/user/Fessar/mail_icon.szs",
                             test_support::mail_icon_archive({{"ma", 2, 0x206090FF}}));
    // The mail text is drawn with the message font.
    withMessages_ = true;
    DayEndTest::SetUp();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    if (mgr()->getSceneType() == 20005) {
      auto* mail = static_cast<hd::Screen::SceneDayEndResultMail*>(mgr()->getCurrentScene());
      if (mail->mIconArchive != nullptr) mail->mIconArchive->dismount();
    }
    mgr()->reset();
    if (heap_ != nullptr) heap_->destroy();
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    DayEndTest::TearDown();
  }
  void stages(hd::Screen::ObjDayEndResultBase* page) {
    test_support::give_layout_stages(page->mTitleBand);
    test_support::give_layout_stages(page->mPage);
    test_support::give_layout_stages(page->mConstellation);
  }
  vesper::test::ScenePicture drawAndKeep(const char* name) {
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  Graphics* graphics_ = nullptr;
  QKRExpHeap* heap_ = nullptr;
  test_support::ScratchDir dir_{"dayend-frame"};
  vesper::test::VxScene scene_;
  hd::Screen::DispDayEndResult record_;
};

TEST_F(DayEndGpu, TheItemsPageMidTallyCutsItsRowsAtTheWindow) {
  ASSERT_TRUE(scene_.started());
  fill(record_, 9);
  Screen::SetSceneArg set(20003, &record_, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  hd::Screen::SArgDayEndResultItem start(true);
  mgr()->startScene(&start);
  settleAll();
  auto* p = page<hd::Screen::ObjDayEndResultItem>("ObjDayEndResultItem");
  ASSERT_NE(p, nullptr);
  stages(p);
  // The fourth frame of the step that brings the list from row 0 to row 1;
  // the window comes from the frame drawn before.
  for (int f = 0; f < 400 && !(p->mTop == 1 && p->mStepCount == 4); ++f) frame();
  ASSERT_TRUE(scene_.draw([&] {
    screens_->draw(*graphics_);
    vesper::vx::flush_and_publish();
  }));
  frame();
  ASSERT_EQ(p->mTop, 1);
  ASSERT_FLOAT_EQ(p->mListOffset, -15.0f);
  ASSERT_EQ(p->mTodayPokos, 2800);
  const vesper::test::ScenePicture picture = drawAndKeep("dayend_items.png");
  // The window on screen, as the page set the scissor box.
  EXPECT_EQ(p->mClipTop, static_cast<int>(screenY(150.0f) + 0.5f));
  const int clipBottom = p->mClipTop + p->mClipHeight;
  // The picture may be larger than the 640 x 480 frame.
  const float scale = static_cast<float>(picture.width) / 640.0f;
  const auto x = static_cast<std::uint32_t>(screenX(104.0f + 12.0f) * scale);
  const test_support::Rgb red{255, 0, 0};
  // Row 0's icon spans layout y 137 to 161, row 6's 317 to 341.
  struct Probe {
    const char* what;
    int y;
    bool red;
  };
  const Probe probes[] = {
      {"row 0 inside", p->mClipTop + 3, true},
      {"row 0 above the window", p->mClipTop - 3, false},
      {"row 3 inside", static_cast<int>(screenY(152.0f + 75.0f + 12.0f)), true},
      {"row 6 inside", clipBottom - 3, true},
      {"row 6 below the window", clipBottom + 3, false},
  };
  for (const Probe& probe : probes) {
    const Rgb c = picture.at(x, static_cast<std::uint32_t>(static_cast<float>(probe.y) * scale));
    EXPECT_EQ(test_support::colours_near(c, red, 8), probe.red) << probe.what << " " << test_support::colour_text(c);
  }
  std::set<int> glyphs;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t xx = 0; xx < picture.width; ++xx) {
      for (int g = 0; g <= 9; ++g) {
        if (near(picture.at(xx, y), test_support::digit_colour(g), 3)) glyphs.insert(g);
      }
    }
  }
  EXPECT_TRUE(glyphs.count(8)) << "the today counter's 2800";
  EXPECT_TRUE(glyphs.count(2));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndGpu, AShortListFillsTheWindowWithBlankRows) {
  ASSERT_TRUE(scene_.started());
  fill(record_, 3);
  Screen::SetSceneArg set(20003, &record_, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  hd::Screen::SArgDayEndResultItem start(true);
  mgr()->startScene(&start);
  settleAll();
  auto* p = page<hd::Screen::ObjDayEndResultItem>("ObjDayEndResultItem");
  ASSERT_NE(p, nullptr);
  stages(p);
  for (int f = 0; f < 400 && p->mState != hd::Screen::ObjDayEndResultItem::kIdleState; ++f) frame();
  ASSERT_TRUE(scene_.draw([&] {
    screens_->draw(*graphics_);
    vesper::vx::flush_and_publish();
  }));
  frame();
  const vesper::test::ScenePicture picture = drawAndKeep("dayend_items_short.png");
  const float scale = static_cast<float>(picture.width) / 640.0f;
  const auto x = static_cast<std::uint32_t>(screenX(116.0f) * scale);
  // Rows 0 to 2 show their icons; positions 3 to 5 are blank (the row
  // template's own red icon hidden).
  for (int row = 0; row < 6; ++row) {
    const auto y = static_cast<std::uint32_t>(screenY(150.0f + 14.0f + 30.0f * static_cast<float>(row)) * scale);
    EXPECT_EQ(test_support::colours_near(picture.at(x, y), {255, 0, 0}, 8), row < 3) << row;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndGpu, TheMailPageShowsTheDaysIcon) {
  ASSERT_TRUE(scene_.started());
  QKRHeap* current = QKRHeap::getCurrentHeap();
  heap_ = QKRExpHeap::create(256 * 1024, current, false);
  QKRHeap::makeCurrent(current);
  fill(record_, 1);
  record_.mMail = hd::Screen::DispDayEndResultMail(heap_, 49);
  record_.mMail.mDay = 2;
  record_.onClearSubMember();
  std::memset(Game::playData->mMail.mSecond, 0xFF, 20);
  Screen::SetSceneArg set(20005, &record_, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  hd::Screen::SArgDayEndResultMail start(true);
  mgr()->startScene(&start);
  settleAll();
  auto* p = page<hd::Screen::ObjDayEndResultMail>("ObjDayEndResultMail");
  ASSERT_NE(p, nullptr);
  stages(p);
  test_support::give_layout_stages(p->mBigIcon);
  for (int f = 0; f < 300 && (p->getState() != Screen::ObjBase::kMain || p->mState != 0); ++f) frame();
  ASSERT_EQ(p->mState, 0);
  for (int f = 0; f < 40; ++f) frame();
  p->mIconFrame = 0;
  frame();
  const vesper::test::ScenePicture picture = drawAndKeep("dayend_mail.png");
  // The icon's first frame over 'Pset_p' (layout 120, 140 to 200, 220).
  const float scale = static_cast<float>(picture.width) / 640.0f;
  const Rgb c = picture.at(static_cast<std::uint32_t>(screenX(160.0f) * scale),
                           static_cast<std::uint32_t>(screenY(180.0f) * scale));
  EXPECT_TRUE(near(c, 0x206090FF)) << test_support::colour_text(c);
  EXPECT_EQ(panics_.only(), "");
}

// The title page over a frame whose alpha the clear left at 0 (as a
// section's clear leaves it): the page writes alpha 255 over the whole
// frame first, and its band drawn at the screen's alpha a leaves
// a·a + (1 − a) there, so its cut-out panes (white, yellow and green,
// blending by the destination alpha) show by a·(1 − a) over the band: a
// quarter half way into the fade-in, a little at the held 240, not at all
// at the 255 of the first fade-out frame. The frame around the band keeps
// the clear colour.
TEST_F(DayEndGpu, TheTitlesCutOutPanesShowOnlyWhereItsFadeLeftTheAlphaBelowFull) {
  ASSERT_TRUE(scene_.started());
  fill(record_, 3);
  ASSERT_TRUE(screens_->openDayEndResult(record_));
  settle();
  ASSERT_EQ(mgr()->getSceneType(), 20010u);
  auto* title = page<hd::Screen::ObjDayEndResultTitl>("ObjDayEndResultTitl");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->mScreen, nullptr);
  test_support::give_layout_stages(title->mScreen);
  const Rgb clear{51, 102, 153};
  const auto check = [&](const char* name, int alpha) {
    SCOPED_TRACE(name);
    ASSERT_EQ(title->mScreen->getAlpha(), alpha);
    vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 0.0f};
    ASSERT_TRUE(scene_.draw([&] {
      VXSetPixelFmt(1, 0);
      screens_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
    const vesper::test::ScenePicture p = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), p.pixels, static_cast<int>(p.width),
                                        static_cast<int>(p.height)));
    const float scale = static_cast<float>(p.width) / 640.0f;
    const auto at = [&](float x, float y) {
      return p.at(static_cast<std::uint32_t>(screenX(x) * scale), static_cast<std::uint32_t>(screenY(y) * scale));
    };
    const Rgb outside = at(60.0f, 60.0f), band = at(140.0f, 300.0f);
    EXPECT_TRUE(test_support::colours_near(outside, clear, 4)) << test_support::colour_text(outside);
    const float a = static_cast<float>(alpha) / 255.0f;
    const auto mix = [&](int under, int over) { return under + (1.0f - a) * static_cast<float>(over - under); };
    const Rgb expectedBand{static_cast<std::uint8_t>(mix(0, clear.r) + 0.5f),
                           static_cast<std::uint8_t>(mix(0, clear.g) + 0.5f),
                           static_cast<std::uint8_t>(mix(255, clear.b) + 0.5f)};
    EXPECT_TRUE(test_support::colours_near(band, expectedBand, 4)) << test_support::colour_text(band);
    const float shows = a * (1.0f - a);
    const struct {
      const char* pane;
      Rgb seen, colour;
    } cutOuts[] = {{"nuki_tex", at(210.0f, 230.0f), {255, 255, 255}},
                   {"efect_00", at(330.0f, 230.0f), {255, 255, 0}},
                   {"efect_01", at(410.0f, 230.0f), {0, 255, 0}}};
    for (const auto& c : cutOuts) {
      const auto over = [&](int b, int pane) {
        return static_cast<std::uint8_t>(static_cast<float>(b) + shows * static_cast<float>(pane - b) + 0.5f);
      };
      const Rgb expected{over(band.r, c.colour.r), over(band.g, c.colour.g), over(band.b, c.colour.b)};
      EXPECT_TRUE(test_support::colours_near(c.seen, expected, 4))
          << c.pane << ": " << test_support::colour_text(c.seen) << ", not " << test_support::colour_text(expected);
    }
  };
  for (int f = 0; f < 40 && title->mScreen->getAlpha() < 128; ++f) frame();
  ASSERT_EQ(title->getState(), Screen::ObjBase::kFadeIn);
  check("dayend_title_fading.png", 128);
  for (int f = 0; f < 40 && title->getState() == Screen::ObjBase::kFadeIn; ++f) frame();
  ASSERT_EQ(title->getState(), Screen::ObjBase::kMain);
  check("dayend_title.png", 240);
  frame(0, 0x100);
  frame();
  ASSERT_EQ(title->getState(), Screen::ObjBase::kFadeOut);
  check("dayend_title_leaving.png", 255);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
