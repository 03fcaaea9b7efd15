// The in-game save prompt through the game 2D manager over the card
// screens' archives: its start delay, its notice sound, the save manager
// it reuses and its end once the manager is finished. The save manager
// here is the real one on a machine without a card, so it waits at its
// card check until the test finishes it after a chosen number of frames.
// Behind it the background fill turns opaque blue.
#include <gtest/gtest.h>

#include <vector>

#include "bos/bosSaveMgr.h"
#include "cw/SavePrompt.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"

namespace {

using cw::newScreen::ObjSave;

class SavePrompt : public title_test::TitleScreenTest {
 protected:
  void SetUp() override {
    for (auto& file : test_support::card_screen_files()) extraFiles_.push_back(std::move(file));
    extraFiles_.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
    TitleScreenTest::SetUp();
    cw::Screen::DispMemberGround hud;
    screens_->openGround(hud);
    settle();
  }
  void TearDown() override {
    mgr()->reset();
    QKRDelete(bos::Save::TMgr::sInstance);
    TitleScreenTest::TearDown();
  }
  ObjSave* prompt() { return screens_->getSceneType() == 10021 ? object<ObjSave>("save menu") : nullptr; }
  // Opens the prompt and runs it until the save manager has run `frames`
  // frames of its save, then finishes the manager (the stand-in's end);
  // the frames until the prompt is done.
  int save(std::uint8_t notice, int frames, int* noticeSounds, bos::Save::TMgr** made, int* mainFrames = nullptr) {
    cw::Screen::DispMemberSave record;
    record.mNotice = notice;
    EXPECT_TRUE(screens_->openSave(record));
    settle();
    ObjSave* p = prompt();
    if (p == nullptr) return -1;
    *made = p->mSaveMgr;
    sound_->mSystemSe.clear();
    int saving = 0, total = 0, main = 0;
    for (; total < 200 && !screens_->isSaveDone(); ++total) {
      main += p->getState() == Screen::ObjBase::kMain;
      frame();
      if (p->mSaveState == ObjSave::kWaiting && p->mClock <= ObjSave::kStartDelay) {
        EXPECT_EQ(p->mSaveMgr->getStateId(), bos::Save::TMgr::kStandby) << "nothing of it runs or draws yet";
      }
      if (p->mSaveState == ObjSave::kSaving && ++saving == frames) p->mSaveMgr->finish(0);
    }
    *noticeSounds = count(16390);
    if (mainFrames != nullptr) *mainFrames = main;
    return total;
  }
};

TEST_F(SavePrompt, WaitsATenthOfASecondSavesAndEndsWhenTheManagerIsFinished) {
  int notices = 0;
  bos::Save::TMgr* first = nullptr;
  int main = 0;
  const int frames = save(1, 20, &notices, &first, &main);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(screens_->isSaveDone());
  // 7 frames of waiting (past 0.1 s), 20 of saving, one more to end.
  EXPECT_EQ(frames, 29);
  EXPECT_EQ(notices, main) << "the notice every frame of the prompt's main phase";
  EXPECT_EQ(first->mSkipSaveQuestion, 1);
  EXPECT_EQ(first->mNoContinueQuestion, 1);
  EXPECT_EQ(first->mController, pad_);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SavePrompt, WithTheNoticeClearNoSoundAndASecondPromptReusesTheManager) {
  int notices = -1;
  bos::Save::TMgr* first = nullptr;
  save(0, 5, &notices, &first);
  EXPECT_EQ(notices, 0);
  ASSERT_TRUE(screens_->isSaveDone());
  cw::Screen::DispMemberGround hud;
  screens_->openGround(hud);
  settle();
  bos::Save::TMgr* second = nullptr;
  save(0, 3, &notices, &second);
  EXPECT_EQ(second, first) << "made once";
  EXPECT_TRUE(screens_->isSaveDone());
  EXPECT_EQ(panics_.only(), "");
}

// Behind the save screens the prompt asks for an opaque blue fill: its
// alpha climbs frame by frame to 255 while the prompt is current.
TEST_F(SavePrompt, TheBackgroundFillTurnsOpaqueBlueBehindThePrompt) {
  ASSERT_EQ(mgr()->mFillAlpha, 0) << "none over the HUD";
  cw::Screen::DispMemberSave record;
  ASSERT_TRUE(screens_->openSave(record));
  settle();
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(mgr()->mRequestedColour[0], 0);
  EXPECT_EQ(mgr()->mRequestedColour[1], 0);
  EXPECT_EQ(mgr()->mRequestedColour[2], 255);
  EXPECT_EQ(mgr()->mRequestedColour[3], 255);
  std::vector<int> alphas{mgr()->mFillAlpha};
  for (int f = 0; f < 16 && alphas.back() < 255; ++f) {
    frame();
    alphas.push_back(mgr()->mFillAlpha);
  }
  for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_GT(alphas[i], alphas[i - 1]) << i;
  EXPECT_EQ(alphas.back(), 255);
  EXPECT_EQ(screens_->getSceneType(), 10021u) << "still the prompt";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SavePrompt, APromptWithoutItsRecordStopsTheGame) {
  Screen::SetSceneArg set(10021, nullptr, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  settle();
  EXPECT_EQ(panics_.only(), "ERR! in ObjSave Create失敗！\n");
  panics_.messages().clear();
}

}  // namespace
