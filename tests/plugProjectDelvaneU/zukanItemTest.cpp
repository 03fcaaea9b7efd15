// The treasure book through its scene (10037) over the test pellet lists
// (sixteen treasures in reverse dictionary order, four items): complete
// series with and without a celebration, two celebrations in turn with
// their texts and smoke, the shades across a wrapping list's seam, the
// value and weight counters and an unknown dictionary number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/zukan2D.h"
#include "Game/ResultTexMgr.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Game/PelletList.h"
#include "Game/PlayCommonData.h"
#include "Game/PlayData.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/layout_writer.h"
#include "support/zukan_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::TItemZukan;
using Delvane::TZukanBase;
using Delvane::TZukanWindow;

constexpr std::uint32_t kDown = TZukanBase::kHeldDown, kA = 0x0100;

class ZukanItemTest : public screen_test::Game2DTest {
 protected:
  ZukanItemTest() {
    withMessages_ = true;
    extraFiles_.emplace_back("/user/Tresh/Pellet/us/pelletlist_us.szs", test_support::zukan_pellet_lists());
  }
  void SetUp() override {
    Game2DTest::SetUp();
    pads_ = new Controller(0);
    screens_->setGamePad(pads_);
    pellets_ = new Game::PelletList::Mgr();
    // The play data's memory is sized by the lists.
    delete Game::playData;
    Game::playData = new Game::PlayData();
    sys->getCommonSaveData()->mCompletionFlags = 0;
    icon_ = test_support::timg(6, 8, 8, 0x20C040FF);
    // The icons by picture-book position: sixteen treasures, four items.
    textures_ = new Game::ResultTexMgr::Mgr();
    textures_->mTexturesA.alloc(16);
    textures_->mTexturesB.alloc(4);
    for (int i = 0; i < 16; ++i) textures_->mTexturesA.mTextures[i].storeImage(icon_.data(), 0);
    for (int i = 0; i < 4; ++i) textures_->mTexturesB.mTextures[i].storeImage(icon_.data(), 0);
  }
  void TearDown() override {
    screens_->getScreenMgr()->reset();
    delete textures_;
    delete pads_;
    delete pellets_;
    Game2DTest::TearDown();
  }
  // The treasure of a dictionary number got (and seen unless `fresh`).
  static void get(int n, bool fresh = false) {
    const int kind = Game::PelletList::getKindByDictionaryNo(n);
    Game::PelletConfig* config = Game::PelletList::getConfigByDictionaryNo(n);
    Game::playData->mFirstMemory.counterOf(kind)->at(config->mIndex) = fresh ? 2 : 6;
  }
  TItemZukan* open(int remembered = -1) {
    remembered_ = remembered;
    record_.mItemTextures = textures_;
    record_.mRememberedEntry = &remembered_;
    EXPECT_TRUE(screens_->openZukanItem(record_));
    settle();
    auto* book = static_cast<TItemZukan*>(static_cast<Delvane::TZukanScene*>(mgr()->getCurrentScene())->getZukan());
    for (int i = 0; i < 60 && book != nullptr && !book->mFadeInDone; ++i) frame();
    return book;
  }
  std::vector<std::uint32_t> frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pads_->mButton.mButton = held;
    pads_->mButton.mTrigger = pressed;
    const std::size_t before = sound_->mSystemSe.size();
    screens_->update();
    screens_->draw(graphics_);
    return {sound_->mSystemSe.begin() + static_cast<std::ptrdiff_t>(before), sound_->mSystemSe.end()};
  }
  void fresh() {
    settle();
    ASSERT_TRUE(mgr()->reset());
  }

  Controller* pads_ = nullptr;
  Game::PelletList::Mgr* pellets_ = nullptr;
  Graphics graphics_;
  std::vector<std::uint8_t> icon_;
  Game::ResultTexMgr::Mgr* textures_ = nullptr;
  Delvane::DispMemberZukanItem record_;
  std::int32_t remembered_ = -1;
};

// Series 0 (numbers 0 to 6) all got and seen: complete (steady tint, a
// second page) but not celebrated; series 1, partly got, has no second
// page. Object ids are the picture-book positions (the treasure list's
// index), and the name ids follow them.
TEST_F(ZukanItemTest, ACompleteSeriesSeenBeforeIsNotCelebrated) {
  for (int n = 0; n <= 7; ++n) get(n);
  TItemZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(book->mTotal, 20);
  EXPECT_EQ(book->mEntryCount, 8);
  EXPECT_EQ(book->mSeriesComplete[0], 1);
  EXPECT_EQ(book->mSeriesComplete[1], 0);
  EXPECT_FALSE(book->mCelebrating);
  EXPECT_EQ(book->mSeriesCount, 2);
  EXPECT_EQ(book->currentEntry(), 0);
  EXPECT_EQ(book->getObjectId(0), 15) << "listed last";
  EXPECT_EQ(book->getEntryMsgId(0), Q2DTag("0116_00"));
  EXPECT_TRUE(book->hasSecondPage());
  frame();
  Delvane::TScrollCell* cell = book->mRows[book->mCursorRow]->mCells[0];
  ASSERT_NE(cell->mSeriesPane, nullptr);
  EXPECT_EQ(cell->mSeriesPane->getAlpha(), 153) << "a complete series holds its tint";
  book->mRows[book->mCursorRow]->mCells[0]->mIndexPlusOne = 8;  // number 7, series 1
  EXPECT_FALSE(book->hasSecondPage());
  EXPECT_EQ(panics_.only(), "");
}

// Value and weight: number 5 weighs 128, shown as 1000; a treasure not
// got is blank; an unknown dictionary number stops with its message.
TEST_F(ZukanItemTest, ValueAndWeightWithTheHeaviestShownAsAThousand) {
  sys->getCommonSaveData()->mCompletionFlags = 1;  // every number listed
  for (int n : {4, 5, 16}) get(n);
  TItemZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_FALSE(book->mCompactList);
  EXPECT_EQ(book->mIconSlot, 0);
  struct Case {
    int entry;
    bool known;
    std::uint32_t value, weight;
  };
  for (const Case& c : {Case{4, true, 50, 5}, Case{5, true, 60, 1000}, Case{16, true, 200, 2}, Case{6, false, 0, 0}}) {
    Delvane::TScrollRow* cursor = book->mRows[book->mCursorRow];
    cursor->mCells[0]->mIndexPlusOne = c.entry + 1;
    TZukanBase::sCursorColumn = 0;
    book->refreshSelection();
    EXPECT_EQ(book->mEntryKnown, c.known) << c.entry;
    EXPECT_EQ(book->mPriceCounter->mBlank, !c.known) << c.entry;
    EXPECT_EQ(book->mWeightCounter->mBlank, !c.known) << c.entry;
    EXPECT_EQ(book->mCounterValues[0], c.value) << c.entry;
    EXPECT_EQ(book->mCounterValues[1], c.weight) << c.entry;
  }
  // The weight's last digit pane is its second ("Ptaosi01" twice): two
  // digits wide, at least two shown.
  Delvane::TScaleUpCounter* weight = book->mWeightCounter;
  EXPECT_EQ(weight->mPaneLast, weight->mPane2);
  EXPECT_EQ(weight->mPaneCount, 2);
  EXPECT_FLOAT_EQ(weight->mWidth, weight->mPitch + weight->mPaneWidth);
  EXPECT_FLOAT_EQ(weight->mPitch, 20.0f);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(Game::PelletList::getDictionaryIndex(20), -1);
  EXPECT_EQ(panics_.only(), "dictNo:20 \n");
  panics_.messages().clear();
}

// Series 0 and 1 completed with new treasures, nothing remembered: each
// is celebrated in turn: the list scrolls to the series' last treasure,
// the window opens on the series text ("1431_00" for series 0), A closes
// it and five smokes rise, then the next series; the book takes its
// normal input again after the last. A remembered entry celebrates
// nothing.
TEST_F(ZukanItemTest, TwoCompletedSeriesAreCelebratedInTurnUnlessAnEntryIsRemembered) {
  for (int n = 0; n <= 15; ++n) get(n, n == 3 || n == 12);
  get(16);
  TItemZukan* book = open(2);
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(book->mCelebrating) << "remembered";
  EXPECT_EQ(book->currentEntry(), 2);
  fresh();
  book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_TRUE(book->mCelebrating);
  EXPECT_TRUE(screens_->isZukanBusy());
  EXPECT_EQ(book->mSeriesCelebrate[0] + book->mSeriesCelebrate[1], 2);
  struct Seen {
    int target;
    std::uint64_t text;
  };
  std::vector<Seen> seen;
  std::vector<int> smokes;
  int frames = 0;
  for (; frames < 600 && book->mCelebrating; ++frames) {
    const int step = book->mCelebrationStep;
    if (step == 3 && book->mWindow->mState == TZukanWindow::kOpen) {
      seen.push_back({book->currentEntry(), book->mWindowTextPane->getUserInfo()});
      EXPECT_TRUE(book->hasSecondPage());
      frame(0, kA);
      continue;
    }
    const int before = book->mSmokes;
    const auto heard = frame();
    if (book->mSmokes != before) {
      smokes.push_back(book->mSmokes - before);
      EXPECT_EQ(heard, (std::vector<std::uint32_t>{6271}));
    }
  }
  EXPECT_FALSE(book->mCelebrating) << frames;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, 6);
  EXPECT_EQ(seen[0].text, Q2DTag("1431_00"));
  EXPECT_EQ(seen[1].target, 15);
  EXPECT_EQ(seen[1].text, Q2DTag("1432_00"));
  EXPECT_EQ(smokes, (std::vector<int>{5, 5}));
  EXPECT_FLOAT_EQ(book->mHintSecondAlpha, 1.0f);
  frame(TZukanBase::kHeldUp, 0);
  EXPECT_NE(book->mMotion->mState, Delvane::TScrollMotion::kIdle) << "input again";
  EXPECT_EQ(panics_.only(), "");
}

// Every number listed (a wrapping list of 20) with three series present:
// two shades cannot alternate all the way round, so the row that comes
// in across the seam takes the shade its neighbour does not have.
TEST_F(ZukanItemTest, AnOddSeriesCountKeepsNeighboursApartAcrossTheWrap) {
  sys->getCommonSaveData()->mCompletionFlags = 1;
  for (int n : {0, 8, 18}) get(n);
  TItemZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_TRUE(book->mListWraps);
  EXPECT_EQ(book->mSeriesCount, 3);
  // Each row that comes in at the bottom is checked against the row above
  // it: where their series meet, the shades differ. Two rows round the
  // list, past the seam between 18, 19 and 0, 1, 2 twice.
  int seams = 0, fills = 0;
  int entry = book->currentEntry();
  for (int f = 0; f < 600 && seams < 2; ++f) {
    frame(kDown, 0);
    if (book->currentEntry() == entry) continue;
    entry = book->currentEntry();
    const Delvane::TScrollRow* filled = book->mRows[book->mBottomRow];
    const Delvane::TScrollRow* above = book->mRows[(book->mBottomRow + book->mRowCount - 1) % book->mRowCount];
    int last = -1;
    for (int k = 0; k < 3; ++k) {
      if (above->mCells[k]->mIndexPlusOne > 0) last = above->mCells[k]->mSeries;
    }
    const int first = filled->mCells[0]->mSeries;
    ++fills;
    if (filled->mFirstIndex == 0) ++seams;
    if (last != first) {
      EXPECT_NE(book->getCellShade(last), book->getCellShade(first))
          << "rows " << above->mFirstIndex << " and " << filled->mFirstIndex;
    }
  }
  EXPECT_EQ(seams, 2);
  EXPECT_GE(fills, 8);
  EXPECT_EQ(panics_.only(), "");
}

// The full list of 20 ends in a row of two: the row of 18 and 19 holds
// no third cell, and no row anywhere holds a cell past the last entry.
TEST_F(ZukanItemTest, TheLastRowOfAFullListHoldsNoCellPastTheEnd) {
  sys->getCommonSaveData()->mCompletionFlags = 1;
  for (int n : {0, 8, 18}) get(n);
  TItemZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->mCellsUsed, 20);
  bool lastRowSeen = false;
  int entry = book->currentEntry();
  for (int f = 0; f < 600 && !lastRowSeen; ++f) {
    frame(kDown, 0);
    if (book->currentEntry() == entry) continue;
    entry = book->currentEntry();
    for (int r = 0; r < book->mRowCount; ++r) {
      const Delvane::TScrollRow* row = book->mRows[r];
      for (int k = 0; k < 3; ++k) EXPECT_LE(row->mCells[k]->mIndexPlusOne, 20) << "row " << row->mFirstIndex;
      if (row->mFirstIndex != 18) continue;
      lastRowSeen = true;
      EXPECT_EQ(row->mCells[0]->mIndexPlusOne, 19);
      EXPECT_EQ(row->mCells[1]->mIndexPlusOne, 20);
      EXPECT_EQ(row->mCells[2]->mIndexPlusOne, 0) << "no cell past the end";
    }
  }
  EXPECT_TRUE(lastRowSeen);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
