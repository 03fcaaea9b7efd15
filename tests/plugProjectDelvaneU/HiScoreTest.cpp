// The high-score screen through its scene (10038) with a scripted pad over
// the test archive: the list opening on the first course with the wrapped
// courses hidden, numbers and times with their blanks (every negative
// result blank), closed results, the bumps at the last course, the panel
// fade while scrolling, B and the finished flag, and a missing row pane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/dvCounter.h"
#include "Delvane/hiScore2D.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "support/archive_copy.h"
#include "support/rarc_writer.h"
#include "Game/PlayCommonData.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/front_end_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::THiScore;

constexpr std::uint32_t kDown = 0x0004, kB = 0x0200;

class HiScoreTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    data().reset();
  }
  void TearDown() override {
    delete pad_;
    Game2DTest::TearDown();
  }
  Game::PlayCommonData& data() { return *sys->getCommonSaveData(); }
  // Opened, loaded and faded in (input taken).
  THiScore* open() {
    record_.mArchive = nullptr;
    record_.mFlag = 0;
    EXPECT_TRUE(screens_->openHighScore(record_));
    settle();
    auto* screen = static_cast<THiScore*>(mgr()->getCurrentScene()->searchObj("hiscore"));
    for (int i = 0; i < 60 && screen != nullptr && !screen->mInputEnabled; ++i) frame();
    return screen;
  }
  // A frame with the pad; the system sounds it made.
  std::vector<std::uint32_t> frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    const std::size_t before = sound_->mSystemSe.size();
    screens_->update();
    return {sound_->mSystemSe.begin() + static_cast<std::ptrdiff_t>(before), sound_->mSystemSe.end()};
  }
  static int rowOf(THiScore* s, int entry) {
    for (int i = 0; i < s->mRowCount; ++i) {
      if (s->mRows[i]->getFirstIndex() == entry) return i;
    }
    return -1;
  }
  // The six results' counters as the screen shows them: a value, "-" for
  // a blank, "." for a hidden counter.
  static std::string shown(THiScore* s, bool times) {
    std::string out;
    for (int k = 0; k < THiScore::kResults; ++k) {
      auto* c = times ? s->mMinutes[k] : s->mNumbers[k];
      if (c == nullptr || c->mHidden) {
        out += ".";
      } else if (c->mBlank) {
        out += "-";
      } else if (times) {
        out += std::to_string(s->mMinuteValues[k]) + ":" + std::to_string(s->mSecondValues[k]);
      } else {
        out += std::to_string(s->mNumberValues[k]);
      }
      out += " ";
    }
    return out;
  }

  Controller* pad_ = nullptr;
  Delvane::DispMemberHiScore record_;
};

// The list opens on course 0 in the cursor row; courses 14 and 15, which
// sit above it, are hidden. Course 0's results (stage 0) as numbers: an
// empty place and a negative one from a card are both blank.
TEST_F(HiScoreTest, OpensOnTheFirstCourseWithNumbersAndTheWrappedCoursesHidden) {
  data().mCompletionFlags = 1;
  data().getStoryScoresA(0).mScores[0] = 500;
  data().getStoryScoresA(0).mScores[1] = 300;
  data().getStoryScoresB(0).mScores[0] = -2;
  data().getStoryScoresB(0).mScores[1] = 7;
  data().getStoryScoresB(0).mScores[2] = 9;
  data().getStoryScoresA(8).mScores[0] = 88;  // course 1's stage
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(s->currentEntry(), 0);
  for (int entry : {14, 15}) {
    const int r = rowOf(s, entry);
    ASSERT_GE(r, 0) << entry;
    EXPECT_FALSE(s->mRows[r]->mPane->isVisible()) << entry << " wraps above the cursor";
    EXPECT_LT(s->mRows[r]->mY, s->mRows[s->mCursorRow]->mY);
  }
  for (int entry : {0, 1, 2}) EXPECT_TRUE(s->mRows[rowOf(s, entry)]->mPane->isVisible()) << entry;
  EXPECT_EQ(s->mRows[rowOf(s, 1)]->mSubPane->getUserInfo(), Q2DTag("8503_00"));
  EXPECT_EQ(shown(s, false), "500 300 - - 7 9 ");
  EXPECT_EQ(shown(s, true), ". . . . . . ");
  EXPECT_TRUE(s->mPicture->isVisible());
  EXPECT_FALSE(s->mTimeHeadings[0]->isVisible());
  EXPECT_EQ(s->mListEnd, 1);
  // Each frame the picture is lifted 8 above where the screen's update
  // leaves it (the fixture's animation holds no track for it).
  const float before = s->mPicture->getTranslateY();
  frame();
  EXPECT_FLOAT_EQ(s->mPicture->getTranslateY(), before - 8.0f);
}

// Down held to the last course (stage 15): its results show as minutes
// and seconds, 125 as 2:05 and every negative blank; Down held on it
// bumps with 6151 every 31 frames while the list stays; the panel fades
// x0.75 a frame while the list moves and comes back at +0.04 once it
// rests; the scroll arrow shows the list's top, middle and bottom.
TEST_F(HiScoreTest, TheLastCourseShowsTimesAndDownThereBumpsEveryThirtyOneFrames) {
  data().mCompletionFlags = 1;
  data().getStoryScoresA(15).mScores[0] = 125;
  data().getStoryScoresA(15).mScores[1] = 59;
  data().getStoryScoresB(15).mScores[0] = -2;
  data().getStoryScoresB(15).mScores[2] = 3600;
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  // The arrow: the top half of its animation at the first course, the
  // whole loop in between, the bottom half at the last.
  using cw::Screen::TreasurePicture;
  ASSERT_NE(s->mArrow, nullptr);
  EXPECT_EQ(s->mArrowState.mRangeState, TreasurePicture::kFirstHalf);
  EXPECT_LE(s->mArrow->mAnim->getFrame(), 20);
  frame(kDown, kDown);
  const float first = s->mPanelFade;
  EXPECT_FLOAT_EQ(first, 0.75f) << "moving: x0.75";
  frame(kDown, 0);
  EXPECT_FLOAT_EQ(s->mPanelFade, 0.5625f);
  std::vector<int> bumps;
  int arrived = -1;
  for (int f = 0; f < 2000 && bumps.size() < 3; ++f) {
    for (std::uint32_t id : frame(kDown, 0)) {
      if (id == 6151) bumps.push_back(f);
    }
    if (s->currentEntry() == 1) {
      EXPECT_EQ(s->mArrowState.mRangeState, TreasurePicture::kWhole);
    }
    if (arrived < 0 && s->currentEntry() == 15) arrived = f;
  }
  EXPECT_EQ(s->mArrowState.mRangeState, TreasurePicture::kSecondHalf);
  EXPECT_GE(s->mArrow->mAnim->getFrame(), 21);
  EXPECT_LE(s->mArrow->mAnim->getFrame(), 40);
  ASSERT_GE(arrived, 0);
  ASSERT_EQ(bumps.size(), 3u);
  EXPECT_EQ(bumps[1] - bumps[0], 31);
  EXPECT_EQ(bumps[2] - bumps[1], 31);
  EXPECT_EQ(s->currentEntry(), 15) << "the list stays on the last course";
  EXPECT_EQ(shown(s, true), "2:5 0:59 - - - 60:0 ");
  EXPECT_EQ(shown(s, false), ". . . . . . ");
  EXPECT_TRUE(s->mTimeHeadings[0]->isVisible());
  EXPECT_EQ(s->mListEnd, 2);
  // At rest the panel has come back to full.
  EXPECT_FLOAT_EQ(s->mPanelFade, 1.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Without the open flag every result is blank and the picture hidden.
TEST_F(HiScoreTest, ClosedResultsAreBlankAndThePictureHidden) {
  data().mCompletionFlags = 0;
  data().getStoryScoresA(0).mScores[0] = 500;
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(shown(s, false), "- - - - - - ");
  EXPECT_FALSE(s->mPicture->isVisible());
}

// B ends the scene with 6145; after the fade-out the record's finished
// flag is up, and the manager hands it over once.
TEST_F(HiScoreTest, BEndsAndTheFinishedFlagIsTakenOnce) {
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(frame(kB, kB), (std::vector<std::uint32_t>{6145}));
  EXPECT_FALSE(s->mInputEnabled);
  bool taken = false;
  for (int f = 0; f < 60 && !taken; ++f) {
    frame();
    taken = screens_->takeHighScoreFlag();
  }
  EXPECT_TRUE(taken);
  EXPECT_FALSE(screens_->takeHighScoreFlag()) << "taken";
}

// A list layout without a row pane stops the game naming the row.
// The list is clipped to 0.95 of its frame widened by 5 up and right: a
// scissor callback on the frame and a scissor pane under "Pmap_l" start
// it, a full-screen scissor pane as the frame's last child ends it.
TEST_F(HiScoreTest, TheListIsClippedToItsFrameBetweenTwoScissorPanes) {
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  Delvane::THiScoreListScreen* list = s->mListScreen;
  ASSERT_NE(list->mListClip, nullptr);
  const float box[4] = {0.0f, 0.95f * -5.0f, 0.95f * 645.0f, 0.95f * 480.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(list->mListBox[i], box[i]) << i;
  EXPECT_FLOAT_EQ(list->mListClip->mX1, box[2]);
  EXPECT_FLOAT_EQ(list->mListClip->mY0, box[1]);
  ASSERT_NE(list->mClipStart, nullptr);
  ASSERT_NE(list->mClipEnd, nullptr);
  EXPECT_EQ(list->mClipStart->getParentPane(), list->mScreen->findByTag(Q2DTag("Pmap_l")));
  EXPECT_FLOAT_EQ(list->mClipStart->mY1, box[3]);
  Q2DPane* frame = list->mScreen->findByTag(Q2DTag("Nlist1"));
  EXPECT_EQ(list->mClipEnd->getParentPane(), frame);
  Q2DPane* last = frame->getFirstChild();
  while (last != nullptr && last->getNextSibling() != nullptr) last = last->getNextSibling();
  EXPECT_EQ(last, list->mClipEnd) << "drawn after the rows";
  EXPECT_FLOAT_EQ(list->mClipEnd->mX1, 640.0f);
  EXPECT_FLOAT_EQ(list->mClipEnd->mY1, 480.0f);
}

// The four marks frame the cursor row's first pane (30 x 10, centred, as
// drawn),
// each its corner's offset scaled by 0.85 + 0.02 sin(phase) and pushed 20
// out to its side; the phase grows by 0.25 a frame.
TEST_F(HiScoreTest, TheSelectionMarksFrameTheCursorRowAndPulse) {
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->mSelIcon, nullptr);
  Graphics graphics;
  Q2DOrthoGraph graph(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  s->mListScreen->draw(graphics, graph);
  const float phase = s->mSelPhase;
  frame();
  EXPECT_NEAR(s->mSelPhase, phase + 0.25f, 1e-5f);
  const float scale = 0.85f + 0.02f * std::sin(s->mSelPhase);
  EXPECT_NEAR(s->mSelScale, scale, 1e-5f);
  struct Mark {
    int index;
    float x, y;
  };
  // The pane's global half sizes are 15 and 5 under the layout's 0.95.
  const float w = 15.0f * 0.95f * scale, h = 5.0f * 0.95f * scale;
  const Mark marks[] = {{0, -w - 20.0f, -h}, {1, w + 20.0f, -h}, {2, -w - 20.0f, h}, {3, w + 20.0f, h}};
  for (const Mark& m : marks) {
    EXPECT_NEAR(s->mSelMarks[m.index]->getTranslateX(), m.x, 1e-3f) << m.index;
    EXPECT_NEAR(s->mSelMarks[m.index]->getTranslateY(), m.y, 1e-3f) << m.index;
  }
  EXPECT_EQ(panics_.only(), "");
}

// Without "Nselicon" there are no marks and no error; with it, a missing
// mark is fatal.
TEST_F(HiScoreTest, SelectionMarksComeAsAGroup) {
  kit().insertDisc({{"/new_screen/eng/res_hiscore.szs", test_support::hiscore_archive("Nselicon")}});
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mSelIcon, nullptr);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(panics_.only(), "");
  screens_->getScreenMgr()->reset();
  kit().insertDisc({{"/new_screen/eng/res_hiscore.szs", test_support::hiscore_archive("Psel_rl")}});
  EXPECT_TRUE(screens_->openHighScore(record_));
  settle();
  EXPECT_NE(panics_.messages().end(), std::find(panics_.messages().begin(), panics_.messages().end(), "T2Assert"));
  panics_.messages().clear();
}

// The resting cursor row's name takes the top row's (red) style and its
// shadow pulses: normal (blue) right after the cursor change, red a
// quarter turn later and through the half turn, toward blue again after
// 2 pi / 0.1 frames. The other rows, and every row while the list moves,
// keep the bottom row's (blue) style.
TEST_F(HiScoreTest, TheRestingCursorRowIsHighlightedAndPulsesTowardTheNormalStyle) {
  THiScore* s = open();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->mHasStyles);
  auto style = [&](int r) {
    auto* text = static_cast<Q2DTextBox*>(s->mRows[r]->mSubPane);
    auto* shadow = static_cast<Q2DTextBox*>(text->getFirstChild());
    const Q2DRegisterColor* reg = shadow->getMaterial()->mTevBlock->getRegisterColor(0);
    return std::pair{text->getMaterial()->mColorBlock.mMatColor[0], reg->r};
  };
  constexpr std::uint32_t kRedRgba = 0xFF0000FF, kBlueRgba = 0x0000FFFF;
  s->refreshSelection();
  std::vector<int> red;
  for (int f = 0; f < 63; ++f) {
    frame();
    red.push_back(style(s->mCursorRow).second);
    EXPECT_EQ(style(s->mCursorRow).first, kRedRgba) << f;
    for (int r = 0; r < s->mRowCount; ++r) {
      if (r != s->mCursorRow) {
        EXPECT_EQ(style(r), (std::pair{kBlueRgba, std::int16_t{0}})) << r;
      }
    }
  }
  EXPECT_LE(red[0], 2) << "h = cos(0.1): nearly the normal colour";
  EXPECT_EQ(red[20], 255) << "past a quarter turn: highlighted";
  EXPECT_EQ(red[45], 255);
  EXPECT_LT(red[61], 10) << "toward the normal colour again";
  frame(kDown, kDown);
  for (int r = 0; r < s->mRowCount; ++r) EXPECT_EQ(style(r), (std::pair{kBlueRgba, std::int16_t{0}})) << "moving";
  EXPECT_EQ(panics_.only(), "");
}

// The picture-rows flag (common flag 2): each row's picture moves up to
// the row, in place of its mark, showing its course's picture; the rows
// stand 2.55 pitches apart; "PICT_001" gives way to "Notakara"; the list
// frame sits 25 lower; a row that comes in shows its new course.
TEST_F(HiScoreTest, PictureRowsCarryTheCoursesPictures) {
  data().mCompletionFlags = 3;
  test_support::RarcWriter pictures("pictures");
  for (const auto& [name, bytes] : test_support::hiscore_pictures()) pictures.add(name, bytes);
  QKRArchive* archive = test_support::mount_archive_copy(pictures.build());
  ASSERT_NE(archive, nullptr);
  record_.mFlag = 0;
  record_.mArchive = archive;
  ASSERT_TRUE(screens_->openHighScore(record_));
  settle();
  auto* s = static_cast<THiScore*>(mgr()->getCurrentScene()->searchObj("hiscore"));
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 60 && !s->mInputEnabled; ++i) frame();
  EXPECT_EQ(panics_.only(), "");
  EXPECT_TRUE(s->mPictureRows);
  auto imageOf = [&](int entry) {
    QUTTexture texture;
    texture.storeImage(s->mPictures[entry], 0);
    return texture.getImage();
  };
  auto shownImage = [&](int r) {
    auto* picture = static_cast<Q2DPicture*>(s->mRows[r]->mPane->getFirstChild());
    return picture->getTexture(0)->getImage();
  };
  for (int r = 0; r < s->mRowCount; ++r) {
    Q2DPane* first = s->mRows[r]->mPane->getFirstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), Q2DTag(("Pmpic0" + std::to_string(r)).c_str()));
    EXPECT_EQ(s->mRows[r]->mSubPane->getParentPane(), s->mRows[r]->mPane);
    EXPECT_EQ(shownImage(r), imageOf(s->mRows[r]->getFirstIndex())) << r;
    EXPECT_FLOAT_EQ(first->getScaleY(), 2.0f);
  }
  EXPECT_FLOAT_EQ(s->mMotion->mPitch, 2.55f * 40.0f);
  EXPECT_FALSE(s->mPicture->isVisible());
  EXPECT_TRUE(s->mTreasure->isVisible());
  EXPECT_FLOAT_EQ(s->mListFrame->getTranslateY(), 25.0f);
  for (int f = 0; f < 120 && s->currentEntry() != 1; ++f) frame(kDown, 0);
  for (int f = 0; f < 60; ++f) frame();
  ASSERT_EQ(s->currentEntry(), 1);
  for (int r = 0; r < s->mRowCount; ++r) EXPECT_EQ(shownImage(r), imageOf(s->mRows[r]->getFirstIndex())) << r;
  EXPECT_EQ(panics_.only(), "");
  settle();
  mgr()->reset();
  archive->dismount();
}

TEST_F(HiScoreTest, AMissingRowPaneNamesItsIndex) {
  kit().insertDisc({{"/new_screen/eng/res_hiscore.szs", test_support::hiscore_archive("Nmenu03")}});
  EXPECT_TRUE(screens_->openHighScore(record_));
  settle();
  EXPECT_NE(panics_.messages().end(),
            std::find(panics_.messages().begin(), panics_.messages().end(), "assertindex = 3 \n"));
  panics_.messages().clear();
}

}  // namespace
