// The versus pause page and the two information windows driven by a
// scripted pad through the game 2D manager: A refused until the window has
// rested 0.8 s while B and Start answer at once, the mode-2 game's quit
// row, and each window's answers by row, by cancel and from its opening
// row, with the background each leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cw/DispMembers.h"
#include "cw/InfoWindows.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"

namespace {

using cw::newScreen::ObjSMenuPauseVS;
constexpr std::uint32_t kDown = 0x04, kA = 0x100, kB = 0x200, kStart = 0x1000, kR = 0x20;

const char* objectName(std::uint32_t type) {
  switch (type) {
    case 10024: return "SMenuPauseVS screen";
    case 10025: return "WorldMapInfoWindow0 screen";
    default: return "WorldMapInfoWindow1 screen";
  }
}

class InfoWindows : public title_test::TitleScreenTest {
 protected:
  void step(std::uint32_t pressed = 0) {
    if (Screen::SceneBase* current = mgr()->getCurrentScene()) {
      if (current->getState() == Screen::SceneBase::kLoading && current->mArchivePath[0] != '\0') {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
    }
    frame(pressed);
  }
  void openVersusHud() {
    cw::Screen::DispMemberVs vs;
    screens_->openVs(vs, 0);
    settle();
    ASSERT_EQ(screens_->getSceneType(), 10002u);
  }
  // Frames until the window of that scene rests; the frames it took.
  ObjSMenuPauseVS* rest(std::uint32_t type, int* frames = nullptr) {
    for (int f = 0; f < 120; ++f) {
      if (screens_->getSceneType() == type) {
        auto* w = object<ObjSMenuPauseVS>(objectName(type));
        if (w != nullptr && w->getState() == Screen::ObjBase::kMain && w->mSlideMode == ObjSMenuPauseVS::kResting) {
          if (frames != nullptr) *frames = f;
          return w;
        }
      }
      step();
    }
    auto* w = object<ObjSMenuPauseVS>(objectName(type));
    ADD_FAILURE() << "no resting window " << type << " (scene " << screens_->getSceneType() << ", window state "
                  << (w != nullptr ? w->getState() : -1) << ", slide " << (w != nullptr ? w->mSlideMode : -1) << ")";
    return nullptr;
  }
  // Frames until A is taken.
  void untilReady(ObjSMenuPauseVS* w) {
    for (int f = 0; f < 60 && !w->mInputReady; ++f) step();
    ASSERT_TRUE(w->mInputReady);
  }
};

TEST_F(InfoWindows, TheVersusPauseRefusesAForPointEightSecondsButBAndStartAnswerAtOnce) {
  // B and Start the moment the window rests: continue (2, menu code 1)
  // with the window-close sound, out to the left, back to the versus HUD.
  for (std::uint32_t cancel : {kB, kStart}) {
    openVersusHud();
    cw::Screen::DispMemberSMenuAll menu;
    menu.mMenuMode = 1;
    ASSERT_TRUE(screens_->openPauseMenu(menu));
    int slide = 0;
    ObjSMenuPauseVS* w = rest(10024, &slide);
    ASSERT_NE(w, nullptr);
    EXPECT_GE(slide, 17) << "0.3 s in from the right";
    EXPECT_EQ(mgr()->mRequestedColour[3], 180);
    EXPECT_EQ(w->mLeftMask | w->mRightMask, 0u) << "L and R do nothing";
    sound_->mSystemSe.clear();
    step(kA);
    step(kR);
    EXPECT_EQ(w->getState(), Screen::ObjBase::kMain) << "A before 0.8 s";
    EXPECT_EQ(w->mRecord->mResult, 1);
    step(cancel);
    EXPECT_EQ(w->mRecord->mResult, 2);
    EXPECT_EQ(count(6148), 1);
    EXPECT_EQ(count(6150), 0) << "no page sound";
    step();
    EXPECT_EQ(w->mSlideMode, ObjSMenuPauseVS::kOutToLeft);
    int answer = 0;
    for (int f = 0; f < 60 && answer == 0; ++f) {
      step();
      answer = screens_->checkPauseMenu();
    }
    EXPECT_EQ(answer, 1);
    settle();
    EXPECT_EQ(screens_->getSceneType(), 10002u) << "back to the versus HUD";
    mgr()->reset();
  }
  // After 0.8 s at rest: A on the first row continues (menu code 1), on
  // the second quits (7, menu code 5) and ends the scene.
  const std::pair<int, int> rows[] = {{0, 1}, {1, 5}};
  for (auto [row, code] : rows) {
    openVersusHud();
    cw::Screen::DispMemberSMenuAll menu;
    menu.mMenuMode = 1;
    ASSERT_TRUE(screens_->openPauseMenu(menu));
    ObjSMenuPauseVS* w = rest(10024);
    ASSERT_NE(w, nullptr);
    int frames = 0;
    while (!w->mInputReady && frames < 60) step(), ++frames;
    EXPECT_GE(frames, 46) << "0.8 s at 60 frames a second";
    sound_->mSystemSe.clear();
    if (row == 1) step(kDown);
    EXPECT_EQ(count(6146), row);
    step(kA);
    EXPECT_EQ(count(6144), 1);
    EXPECT_EQ(w->mRecord->mResult, row == 0 ? 2 : 7);
    int answer = 0;
    for (int f = 0; f < 60 && answer == 0; ++f) {
      step();
      answer = screens_->checkPauseMenu();
    }
    EXPECT_EQ(answer, code) << row;
    mgr()->reset();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(InfoWindows, InTheModeTwoGameTheQuitRowAsksTheOtherWayWithTheSameAnswer) {
  const std::pair<int, const char*> modes[] = {{1, "6081_00"}, {2, "6082_00"}};
  for (auto [mode, quit] : modes) {
    openVersusHud();
    cw::Screen::DispMemberSMenuAll menu;
    menu.mMenuMode = mode;
    ASSERT_TRUE(screens_->openPauseMenu(menu));
    ObjSMenuPauseVS* w = rest(10024);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mModeTwo, mode == 2);
    ASSERT_NE(w->mTexts[0], nullptr);
    ASSERT_NE(w->mTexts[1], nullptr);
    EXPECT_EQ(w->mTexts[0]->mBody->getUserInfo(), Q2DTag("6080_00"));
    EXPECT_EQ(w->mTexts[1]->mBody->getUserInfo(), Q2DTag(quit)) << mode;
    untilReady(w);
    step(kDown);
    step(kA);
    EXPECT_EQ(w->mRecord->mResult, 7) << mode;
    mgr()->reset();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(InfoWindows, EachWindowAnswersByRowAndByCancelAndStartsOnItsOpeningRow) {
  struct Case {
    std::uint32_t scene;
    std::uint8_t openingRow;
    std::vector<std::uint32_t> presses;
    int answer;
  };
  const Case cases[] = {
      {10025, 0, {kA}, 0},        {10025, 0, {kDown, kA}, 1}, {10025, 0, {kB}, 0},
      {10025, 0, {kStart}, 0},    {10025, 1, {kA}, 1},        {10026, 0, {kA}, 0},
      {10026, 0, {kDown, kA}, 1}, {10026, 0, {kB}, 1},        {10026, 0, {kStart}, 1},
  };
  for (const Case& c : cases) {
    cw::Screen::DispMemberGround hud;
    screens_->openGround(hud);
    settle();
    cw::Screen::DispMemberWorldMapInfoWin0 window0;
    window0.mInitialCursor = c.openingRow;
    window0.mValue = 436;  // the option screen's value: alpha 180
    cw::Screen::DispMemberWorldMapInfoWin1 window1;
    window1.mBackgroundAlpha = 90;
    sound_->mSystemSe.clear();
    ASSERT_TRUE(c.scene == 10025 ? screens_->openWorldMapInfoWindow0(window0)
                                 : screens_->openWorldMapInfoWindow1(window1));
    ObjSMenuPauseVS* w = rest(c.scene);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(count(6161), 1) << "the window's opening sound";
    EXPECT_EQ(mgr()->mRequestedColour[3], c.scene == 10025 ? 180 : 90);
    EXPECT_EQ(w->mChoice, c.openingRow);
    // A waits for the window to take it; B and Start answer at once.
    if (c.presses.back() == kA) untilReady(w);
    for (std::uint32_t pressed : c.presses) step(pressed);
    EXPECT_EQ(w->getResult(), c.answer) << c.scene << " row " << int(c.openingRow) << " " << c.presses.back();
    int seen = 3;
    for (int f = 0; f < 60 && seen == 3; ++f) {
      step();
      seen = c.scene == 10025 ? screens_->checkWorldMapInfoWindow0() : screens_->checkWorldMapInfoWindow1();
    }
    EXPECT_EQ(seen, c.answer);
    // Window 0 clears the background only for its first answer; window 1
    // always.
    const bool cleared = c.scene == 10026 || c.answer == 0;
    EXPECT_EQ(mgr()->mRequestedColour[3] == 0, cleared) << c.scene << " " << c.answer;
    mgr()->reset();
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
