// The final result through the game 2D manager under a scripted pad: the
// image records in display order, the intro through the eight pages, Up
// and Down together, A only on the last page, the save prompt's answers,
// blank and zero values, the places' colours and the cycling colour.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "Game/Highscore.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "bos/bosSaveMgr.h"
#include "hd/FinalResult.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "support/result_files.h"

namespace {

using hd::Screen::DispFinalResult;
using hd::Screen::FinalResultImage;
using hd::Screen::ObjFinalResult;
using Screen::ObjBase;

constexpr std::uint32_t kA = 0x100;
constexpr std::uint32_t kUp = 0x8;
constexpr std::uint32_t kDown = 0x4;

class FinalResult : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    addSavePromptFiles();
    extraFiles_.emplace_back("/new_screen/eng/result_final.szs", test_support::result_archive());
    extraFiles_.emplace_back("/new_screen/cmn/result_final_image.szs", test_support::final_result_image_archive());
    DayEndTest::SetUp();
    // The tables live in the test's kit heap, so they go before it does.
    tables_ = std::make_unique<Game::Highscore[]>(16);
    // Category c: this play 100 + c, the table 900 + c, 800 + c, 700 + c;
    // category 2 reached second place, category 8 is -1 and 9 is 0.
    for (int c = 0; c < 16; ++c) {
      values_[c] = 100 + c;
      ranks_[c] = -1;
      tables_[c].allocate(3);
      tables_[c].mScores[0] = 900 + c;
      tables_[c].mScores[1] = 800 + c;
      tables_[c].mScores[2] = 700 + c;
      tablePointers_[c] = &tables_[c];
    }
    ranks_[2] = 1;
    values_[8] = -1;
    values_[9] = 0;
    values_[15] = 3725;
    tables_[15].mScores[2] = -1;
  }
  void TearDown() override {
    tables_.reset();
    DayEndTest::TearDown();
  }
  ObjFinalResult* open(std::int32_t complete = 0) {
    images_ = hd::Screen::makeFinalResultImages(values_, ranks_, tablePointers_);
    record_ = DispFinalResult(images_, complete, nullptr);
    EXPECT_TRUE(screens_->openFinalResult(record_));
    settleAll();
    auto* p = page<ObjFinalResult>("ObjFinalResult");
    for (int i = 0; p != nullptr && i < 100 && p->getState() == ObjBase::kFadeIn; ++i) frame();
    return p;
  }
  std::uint32_t colourOf(ObjFinalResult* p, const char* tag) {
    Q2DPane* pane = p->mScreen->findByTag(Q2DTag(tag));
    return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId ? static_cast<Q2DPicture*>(pane)->getBlackColor()
                                                                        : 1;
  }

  std::int32_t values_[16] = {};
  std::int32_t ranks_[16] = {};
  std::unique_ptr<Game::Highscore[]> tables_;
  const Game::Highscore* tablePointers_[16] = {};
  FinalResultImage* images_ = nullptr;
  DispFinalResult record_;
};

TEST_F(FinalResult, TheImagesFollowTheDisplayOrderAndTheIntroRunsThroughEveryPage) {
  ObjFinalResult* p = open();
  ASSERT_NE(p, nullptr);
  // Position 1 shows category 8, position 9 category 14.
  EXPECT_EQ(images_[1].mValue, -1);
  EXPECT_EQ(images_[9].mValue, 114);
  EXPECT_EQ(images_[9].mFirst, 914);
  EXPECT_EQ(images_[2].mRank, -1) << "position 2 is category 1";
  EXPECT_EQ(images_[3].mRank, 1) << "position 3 is category 2";
  for (int i = 0; i < 16; ++i) EXPECT_NE(images_[i].mScreen, nullptr) << i;
  EXPECT_FLOAT_EQ(p->mPagePitch, 140.0f);
  EXPECT_EQ(p->mMinutes[0], 62);
  EXPECT_EQ(p->mSeconds[0], 5);
  EXPECT_TRUE(p->mMinuteCounters[3]->mBlank) << "no third time";
  EXPECT_EQ(Game::playData->mMail.mSecond[0], 0xFE) << "-2 pushed: a day without mail";
  // The page at each change, the frames counted from the first main
  // frame (the first wait ran on through the fade-in; the first slide
  // takes 17 frames, every later page 90 and 16); A during the intro does
  // nothing.
  // The page indicators stay dimmed through the whole intro; only the
  // last page's light up, once it has arrived.
  auto alphas = [&] {
    std::string out;
    for (const char* base : {"Nsel0", "Nicon0"}) {
      for (int k = 0; k < 8; ++k) {
        Q2DPane* pane = p->mScreen->findByTag(Q2DTag((base + std::to_string(k)).c_str()));
        out += pane != nullptr ? std::to_string(pane->getAlpha()) + " " : "- ";
      }
    }
    return out;
  };
  const std::string dimmed = "80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 ";
  EXPECT_EQ(alphas(), dimmed);
  sound_->mSystemSe.clear();
  std::string pages;
  std::string litDuringIntro;
  int last = p->mPage;
  for (int f = 1; f <= 1000 && p->mState != ObjFinalResult::kBrowse; ++f) {
    frame(0, f % 50 == 0 ? kA : 0);
    if (p->mPage != last) pages += std::to_string(p->mPage) + "@" + std::to_string(f) + " ";
    if (p->mState != ObjFinalResult::kBrowse && litDuringIntro.empty() && alphas() != dimmed) {
      litDuringIntro = "page " + std::to_string(p->mPage) + ": " + alphas();
    }
    last = p->mPage;
  }
  EXPECT_EQ(pages, "2@82 3@188 4@294 5@400 6@506 7@612 ");
  EXPECT_EQ(litDuringIntro, "");
  EXPECT_EQ(alphas(), "80 80 80 80 80 80 80 255 80 80 80 80 80 80 80 255 ");
  EXPECT_EQ(p->mState, ObjFinalResult::kBrowse);
  EXPECT_EQ(count(6161), 7) << "one slide sound per slide";
  EXPECT_FALSE(p->mResultFlags & ObjFinalResult::kSavePromptOpen);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(FinalResult, UpAndDownTogetherBothRunAndAOnlyOpensThePromptOnTheLastPage) {
  ObjFinalResult* p = open();
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 1000 && p->mState != ObjFinalResult::kBrowse; ++f) frame();
  // Back to page 3.
  for (int f = 0; f < 200 && p->mPage > 3; ++f) frame(p->mState == ObjFinalResult::kBrowse ? kUp : 0);
  for (int f = 0; f < 30 && p->mState != ObjFinalResult::kBrowse; ++f) frame();
  ASSERT_EQ(p->mPage, 3);
  sound_->mSystemSe.clear();
  frame(kUp | kDown);
  EXPECT_EQ(p->mPage, 3) << "up then down";
  EXPECT_EQ(p->mState, ObjFinalResult::kSlideDown);
  EXPECT_EQ(count(6161), 2);
  for (int f = 0; f < 30 && p->mState != ObjFinalResult::kBrowse; ++f) frame();
  frame(0, kA);
  EXPECT_FALSE(p->mResultFlags & ObjFinalResult::kSavePromptOpen) << "A on page 3";
  for (int f = 0; f < 200 && p->mPage < 7; ++f) frame(p->mState == ObjFinalResult::kBrowse ? kDown : 0);
  for (int f = 0; f < 30 && p->mState != ObjFinalResult::kBrowse; ++f) frame();
  frame(0, kA);
  ASSERT_TRUE(p->mResultFlags & ObjFinalResult::kSavePromptOpen);
  EXPECT_EQ(screens_->getFinalResultState(), 0);
  for (int f = 0; f < 8; ++f) frame();
  EXPECT_EQ(p->mShade, 160) << "behind the prompt the shade darkens by 32 a frame to 160";
  p->mSave->finish(1);
  frame();
  EXPECT_FALSE(p->mResultFlags & ObjFinalResult::kSavePromptOpen) << "back";
  frame();
  EXPECT_EQ(p->mShade, 128) << "and lifts by 32 a frame";
  for (int result : {0, 2}) {
    SCOPED_TRACE(result);
    static_cast<DispFinalResult*>(mgr()->getDispMember())->mState = 0;
    frame(0, kA);
    p->mSave->finish(result);
    frame();
    EXPECT_EQ(screens_->getFinalResultState(), 1);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(FinalResult, BlankAndZeroValuesAndThePlacesColours) {
  // Category 0 shows its 1; categories 3 and 4 (page 2) reached first and
  // third place.
  values_[0] = 1;
  ranks_[3] = 0;
  ranks_[4] = 2;
  ObjFinalResult* p = open(1);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->mScreen->findByTag(Q2DTag("Ntitl_fi"))->isVisible());
  EXPECT_TRUE(p->mScreen->findByTag(Q2DTag("Ntitl_co"))->isVisible());
  // Page 0: positions 0 (category 0) and 1 (category 8, -1).
  p->fillPage(0);
  EXPECT_EQ(p->mValues[0][0], 1);
  EXPECT_FALSE(p->mValueCounters[0][0]->mBlank);
  EXPECT_EQ(p->mValues[1][0], 0);
  EXPECT_TRUE(p->mValueCounters[1][0]->mBlank) << "-1 is blank";
  EXPECT_EQ(p->mValues[1][1], 908);
  for (const char* tag : {"P1st_01", "P2nd_01", "P3rd_01", "P1st_11", "P2nd_11", "P3rd_11"}) {
    EXPECT_EQ(colourOf(p, tag), ObjFinalResult::kPlain) << tag << ": no place reached";
  }
  EXPECT_EQ(colourOf(p, "Ptokyop1"), p->mHighlight);
  // Page 1: position 3 (category 2) reached second place; position 9 on
  // page 4 shows a 0.
  p->fillPage(1);
  EXPECT_EQ(colourOf(p, "P2nd_11"), p->mHighlight);
  EXPECT_EQ(colourOf(p, "P1st_11"), ObjFinalResult::kPlain);
  EXPECT_EQ(colourOf(p, "P2nd_01"), ObjFinalResult::kPlain);
  EXPECT_EQ(colourOf(p, "P2ndt3"), p->mHighlight) << "the second column's times too";
  p->fillPage(2);
  EXPECT_EQ(colourOf(p, "P1st_01"), p->mHighlight);
  EXPECT_EQ(colourOf(p, "P3rd_11"), p->mHighlight);
  for (const char* tag : {"P3rdt3", "P3rdt1"}) EXPECT_EQ(colourOf(p, tag), p->mHighlight) << tag;
  for (const char* tag : {"P2nd_01", "P3rd_01", "P1st_11", "P2nd_11", "P1stt3", "P1stt1", "P2ndt3", "P2ndt1"}) {
    EXPECT_EQ(colourOf(p, tag), ObjFinalResult::kPlain) << tag;
  }
  p->fillPage(6);
  EXPECT_EQ(p->mValues[0][0], 0) << "position 12 is category 9, 0";
  EXPECT_FALSE(p->mValueCounters[0][0]->mBlank);
  EXPECT_EQ(panics_.only(), "");
}

TEST(FinalResultColour, CyclesThroughThreeColoursInEightyFrames) {
  const struct {
    float phase;
    std::uint32_t colour;
  } cases[] = {{0.0f, 0xFF004000}, {0.5f, 0xFF7F2000}, {1.0f, 0xFFFF0000},
               {1.5f, 0xFF972800}, {2.5f, 0xFF972800}, {3.5f, 0xFF7F2000},
               // The third colour itself, and a quarter into each way between it and the second.
               {2.0f, 0xFF305000}, {1.25f, 0xFFCB1400}, {2.25f, 0xFF633C00}};
  for (const auto& c : cases) EXPECT_EQ(ObjFinalResult::highlightAt(c.phase), c.colour) << c.phase;
}

}  // namespace
