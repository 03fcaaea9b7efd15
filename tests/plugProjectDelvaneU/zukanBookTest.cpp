// The creature book through its scene (10036) with a scripted pad over the
// test archive, drawn every frame: the model request after the cursor
// rests, unknown entries, the refusals and their sound timer, the detail
// pages, the zoom, the darkening, the openings on a remembered or a new
// creature, the big entries and the counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/zukan2D.h"
#include "Game/ZukanState.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "cw/ScreenAnims.h"
#include "Game/PlayCommonData.h"
#include "Game/PlayData.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/layout_writer.h"
#include "support/zukan_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "T2QME/messageMgr.h"

namespace {

using Delvane::TEnemyZukan;
using Delvane::TZukanBase;
using Delvane::TZukanWindow;

constexpr std::uint32_t kUp = TZukanBase::kHeldUp, kDown = TZukanBase::kHeldDown;
constexpr std::uint32_t kRight = TZukanBase::kPressedRight, kLeft = TZukanBase::kPressedLeft;
constexpr std::uint32_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800;

class ZukanBookTest : public screen_test::Game2DTest {
 protected:
  ZukanBookTest() { withMessages_ = true; }
  void SetUp() override {
    Game2DTest::SetUp();
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    sys->getCommonSaveData()->mCompletionFlags = 0;
    icon_ = test_support::timg(6, 8, 8, 0xFF8040FF);
    textures_ = new Game::IllustratedBook::EnemyTexMgr();
    textures_->mTextures.alloc(Game::IllustratedBook::EnemyTexMgr::kCount);
    for (int id = 0; id < Game::IllustratedBook::EnemyTexMgr::kCount; ++id) {
      textures_->mTextures.mTextures[id].storeImage(icon_.data(), 0);
    }
  }
  void TearDown() override {
    newScreen::Mgr* mgr = screens_->getScreenMgr();
    mgr->reset();
    delete textures_;
    delete pad_;
    Game2DTest::TearDown();
  }
  // The creature of an entry met (and seen in the book unless `fresh`).
  static void meet(int entry, bool fresh = false, int defeated = 0, int killed = 0) {
    auto* info = Game::playData->mTekiStat.getTekiInfo(TEnemyZukan::kEnemyIds[entry]);
    info->mFlags = fresh ? 1 : 3;
    info->mDefeatCount = defeated;
    info->mTuffKillCount = killed;
  }
  // Frames until the detail window is open (or closed).
  void settleWindow(TEnemyZukan* book) {
    for (int f = 0; f < 40 && (book->mWindow->mState == TZukanWindow::kOpening ||
                               book->mWindow->mState == TZukanWindow::kClosing); ++f) {
      frame();
    }
  }
  // Opened, created and faded in.
  TEnemyZukan* open(int remembered = -1) {
    remembered_ = remembered;
    record_.mEnemyTextures = textures_;
    record_.mRememberedEntry = &remembered_;
    EXPECT_TRUE(screens_->openZukanEnemy(record_));
    settle();
    auto* scene = static_cast<Delvane::TZukanScene*>(mgr()->getCurrentScene());
    auto* book = static_cast<TEnemyZukan*>(scene->getZukan());
    for (int i = 0; i < 60 && book != nullptr && !book->mFadeInDone; ++i) frame();
    return book;
  }
  // A frame with the pad, drawn; the screen sounds it made.
  std::vector<std::uint32_t> frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    const std::size_t before = sound_->mSystemSe.size();
    screens_->update();
    screens_->draw(graphics_);
    return {sound_->mSystemSe.begin() + static_cast<std::ptrdiff_t>(before), sound_->mSystemSe.end()};
  }
  // The scene dropped: the next open starts a new book.
  void fresh() {
    settle();
    ASSERT_TRUE(mgr()->reset());
  }
  static std::string sounds(const std::vector<std::uint32_t>& ids) {
    std::string out;
    for (std::uint32_t id : ids) out += " " + std::to_string(id);
    return out;
  }

  Controller* pad_ = nullptr;
  Graphics graphics_;
  std::vector<std::uint8_t> icon_;
  Game::IllustratedBook::EnemyTexMgr* textures_ = nullptr;
  Delvane::DispMemberZukanEnemy record_;
  std::int32_t remembered_ = -1;
};

// The full list (common flag 1): a known entry under the cursor asks for
// its model once the cursor has rested; an unknown one never does by
// itself, only X, Y and A ask, with id -1. Each frame of the trace: the
// request and its id, the current entry and the sounds.
TEST_F(ZukanBookTest, TheModelIsAskedForAfterTheCursorRestsAndUnknownEntriesOnlyThroughButtons) {
  sys->getCommonSaveData()->mCompletionFlags = 1;
  meet(0);
  meet(2);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_FALSE(book->mCompactList);
  EXPECT_EQ(book->currentEntry(), 0);
  // To the unknown entry 1 and back onto entry 0.
  std::string trace;
  auto step = [&](std::uint32_t pressed) {
    const auto heard = frame(0, pressed);
    trace += std::to_string(book->mRequest) + ":" + std::to_string(book->mRequestId) + "@" +
             std::to_string(book->currentEntry()) + sounds(heard) + "\n";
  };
  step(kRight);
  for (int i = 0; i < 20; ++i) step(0);
  EXPECT_EQ(trace.find("1:"), std::string::npos) << "an unknown entry is never asked for by resting\n" << trace;
  for (std::uint32_t button : {kX, kY, kA}) {
    trace.clear();
    step(button);
    EXPECT_EQ(trace, "1:-1@1\n") << "button " << button;
    frame();
  }
  EXPECT_FALSE(book->isWindowOpen()) << "no details of an unknown entry";
  EXPECT_FALSE(book->mZoomed);
  trace.clear();
  step(kLeft);
  for (int i = 0; i < 14; ++i) step(0);
  const std::string golden =
      "0:-1@0 6146\n"  // the move: the cell pops
      "0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n0:-1@0\n"
      "1:2@0\n"  // the 13th frame on the entry: the model of its enemy id
      "1:2@0\n";
  EXPECT_EQ(trace, golden);
  // Confirmed: no more requests; another entry clears the confirmation.
  book->setModelReady();
  frame();
  EXPECT_EQ(book->mRequest, 0);
  EXPECT_EQ(screens_->getZukanEnemySelected(), 2);
  frame(0, kRight);
  frame(0, kRight);
  EXPECT_EQ(book->currentEntry(), 2);
  EXPECT_FALSE(book->mModelReady);
  EXPECT_EQ(panics_.only(), "");
}

// Five creatures known (one row and a half): right on the last entry
// and left in column 0 do nothing and make no sound; holding up on the
// top row is refused with 6151 at once and then every 15 frames, down on
// the last row likewise.
// The window's icon frame takes, each frame, the alpha that the window's
// colour animation gives its first material.
TEST_F(ZukanBookTest, TheWindowsIconFrameFollowsItsColourAnimation) {
  sys->getCommonSaveData()->mCompletionFlags = 1;
  meet(0);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  Delvane::TZukanWindow* window = book->mWindow;
  ASSERT_NE(window, nullptr);
  ASSERT_GT(window->mAnimCount, 1);
  const cw::Screen::AnimBaseBase* anim = window->mAnims[1];
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(anim->mAnimation, nullptr);
  ASSERT_EQ(anim->mAnimation->getKind(), Q2DAnmBase::kColor);
  window->mIconFramePane->setAlpha(7);
  frame();
  std::uint8_t colour[4] = {};
  static_cast<const Q2DAnmColor*>(anim->mAnimation)->getColor(0, colour);
  ASSERT_NE(colour[3], 7);
  EXPECT_EQ(window->mIconFramePane->getAlpha(), colour[3]);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ZukanBookTest, MovesPastTheListEndsAreRefusedQuietlySidewaysAndEveryFifteenFramesUpAndDown) {
  for (int e : {3, 5, 9, 12, 20}) meet(e);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(book->mEntryCount, 5);
  EXPECT_FALSE(book->mListWraps);
  EXPECT_EQ(book->currentEntry(), 3);
  EXPECT_EQ(sounds(frame(0, kLeft)), "") << "column 0";
  EXPECT_EQ(TZukanBase::sCursorColumn, 0);
  std::vector<int> refusals;
  for (int f = 0; f < 40; ++f) {
    for (std::uint32_t id : frame(kUp, 0)) {
      if (id == TZukanBase::kSoundRefuse) refusals.push_back(f);
    }
  }
  EXPECT_EQ(refusals, (std::vector<int>{0, 15, 30}));
  EXPECT_EQ(book->currentEntry(), 3) << "the list stays";
  for (int f = 0; f < 20; ++f) frame();
  for (int f = 0; f < 30 && book->currentEntry() != 12; ++f) frame(kDown, 0);
  for (int f = 0; f < 30; ++f) frame();
  EXPECT_EQ(book->currentEntry(), 12) << "down to the second row";
  EXPECT_EQ(sounds(frame(0, kRight)), " 6146");
  EXPECT_EQ(book->currentEntry(), 20);
  for (int f = 0; f < 20; ++f) frame();
  EXPECT_EQ(sounds(frame(0, kRight)), "") << "the last entry";
  EXPECT_EQ(book->currentEntry(), 20);
  refusals.clear();
  for (int f = 0; f < 20; ++f) {
    for (std::uint32_t id : frame(kDown, 0)) {
      if (id == TZukanBase::kSoundRefuse) refusals.push_back(f);
    }
  }
  EXPECT_EQ(refusals, (std::vector<int>{0, 15}));
  EXPECT_EQ(panics_.only(), "");
}

// Three creatures known: the list neither wraps nor scrolls, up and down
// are refused, and the rows that shifted in are empty.
TEST_F(ZukanBookTest, ThreeKnownCreaturesNeitherWrapNorScroll) {
  for (int e : {0, 1, 2}) meet(e);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(book->mCellsUsed, 3);
  EXPECT_FALSE(book->mListWraps);
  EXPECT_EQ(book->currentEntry(), 0);
  int filled = 0;
  for (int i = 0; i < book->mRowCount; ++i) filled += book->mRows[i]->mFirstIndex >= 0 ? 1 : 0;
  EXPECT_EQ(filled, 1) << "only the first row shows creatures";
  for (std::uint32_t held : {kUp, kDown}) {
    EXPECT_EQ(sounds(frame(held, 0)), " 6151") << held;
    for (int f = 0; f < 20; ++f) frame();
    EXPECT_EQ(book->mMotion->mState, Delvane::TScrollMotion::kIdle);
    EXPECT_EQ(book->currentEntry(), 0);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The openings: a new creature at list position 7 with nothing
// remembered puts the cursor on it (third row, column 1); a remembered
// entry wins; one beyond the list or not listed opens on the first entry.
TEST_F(ZukanBookTest, OpensOnTheRememberedOrTheFirstNewCreature) {
  const int known[] = {0, 2, 4, 6, 8, 10, 12, 14, 16};
  for (int e : known) meet(e);
  meet(14, true);  // list position 7
  struct Case {
    int remembered;
    int entry;
    int column;
  };
  for (const Case& c : {Case{-1, 14, 1}, Case{10, 10, 2}, Case{200, 0, 0}, Case{1, 0, 0}}) {
    TEnemyZukan* book = open(c.remembered);
    ASSERT_NE(book, nullptr);
    frame();
    EXPECT_EQ(book->currentEntry(), c.entry) << c.remembered;
    EXPECT_EQ(TZukanBase::sCursorColumn, c.column) << c.remembered;
    EXPECT_EQ(remembered_, c.entry) << "written back every frame";
    EXPECT_EQ(book->mWindowTextPane->getUserInfo(), book->getFirstPageMsgId(c.entry));
    fresh();
  }
  EXPECT_EQ(panics_.only(), "");
}

// A big entry (the bosses 69 to 80) spans two rows: opening on one moves
// the rows up half a pitch, takes column 1, and left and right do
// nothing there.
TEST_F(ZukanBookTest, ABigEntrySitsHalfAPitchUpInColumnOneAndIgnoresSideways) {
  for (int e : {0, 1, 2, 3, 70, 72}) meet(e);
  TEnemyZukan* book = open(70);
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(book->mFirstBigPos, 4);
  EXPECT_EQ(book->mCellsUsed, 4 + 12);
  EXPECT_EQ(book->currentEntry(), 70);
  EXPECT_EQ(TZukanBase::sCursorColumn, 1);
  const Delvane::TScrollRow* cursor = book->mRows[book->mCursorRow];
  EXPECT_EQ(cursor->mKind, Delvane::TScrollRow::kUpperHalf);
  EXPECT_FLOAT_EQ(cursor->mY, 40.0f + 40.0f * 6 - 20.0f) << "the cursor band less half a pitch";
  for (std::uint32_t pressed : {kLeft, kRight}) {
    EXPECT_EQ(sounds(frame(0, pressed)), "") << pressed;
    EXPECT_EQ(book->currentEntry(), 70);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Opening on a remembered creature turns the rows until its place comes
// within the cursor row's reach, however many rows a turn of the list has,
// and no further. Three creatures and the twelve bosses known, the last
// boss remembered: each boss takes two rows, so its reach (place 14 within
// three of place 12) comes after 19 rows, more than the list has entries,
// and the book opens on the boss at place 12 in column 1. Only the bosses
// known: the rows after the first are empty (a first row never starts a
// big entry, and the next place after it is its own), so no row ever
// reaches the remembered place; the search ends and the book opens.
TEST_F(ZukanBookTest, TheOpeningTurnsTheRowsAsFarAsTheListGoesAndNoFurther) {
  for (int e : {0, 1, 2}) meet(e);
  for (int e = 69; e <= 80; ++e) meet(e);
  TEnemyZukan* book = open(80);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->mEntryCount, 15);
  EXPECT_EQ(book->mFirstBigPos, 3);
  EXPECT_EQ(book->currentEntry(), 78);
  EXPECT_EQ(TZukanBase::sCursorColumn, 1);
  EXPECT_EQ(book->mRows[book->mCursorRow]->mKind, Delvane::TScrollRow::kUpperHalf);
  fresh();

  for (int e : {0, 1, 2}) Game::playData->mTekiStat.getTekiInfo(TEnemyZukan::kEnemyIds[e])->mFlags = 0;
  book = open(80);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->mEntryCount, 12);
  EXPECT_EQ(book->mRows[book->mCursorRow]->mFirstIndex, -1) << "an empty row";
  EXPECT_EQ(book->currentEntry(), -1);
  frame();
  EXPECT_EQ(panics_.only(), "");
}

// Counters by entry: the carcass value, plant creatures killed and
// defeats; plants show three blanks, entry 8 only a blank value, and
// an unknown entry blanks all three.
TEST_F(ZukanBookTest, CountersAreBlankWhereTheCreatureHasNone) {
  sys->getCommonSaveData()->mCompletionFlags = 1;
  meet(7, false, 12, 3);
  meet(8, false, 5, 6);
  meet(45, false, 7, 1);
  TEnemyZukan* book = open(7);
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(panics_.only(), "");
  auto shown = [&]() {
    std::string out;
    Delvane::TScaleUpCounter* const counters[3] = {book->mPriceCounter, book->mKilledCounter,
                                                    book->mDefeatedCounter};
    for (int k = 0; k < 3; ++k) {
      out += counters[k]->mBlank ? "- " : std::to_string(book->mCounterValues[k]) + " ";
    }
    return out;
  };
  struct Case {
    int entry;
    const char* counters;
  };
  for (const Case& c : {Case{7, "0 3 12 "}, Case{8, "- 6 5 "}, Case{45, "- - - "}, Case{6, "- - - "}}) {
    book->mRows[book->mCursorRow]->mCells[0]->mIndexPlusOne = c.entry + 1;
    TZukanBase::sCursorColumn = 0;
    book->refreshSelection();
    frame();
    EXPECT_EQ(shown(), c.counters) << c.entry;
    EXPECT_EQ(book->mEntryKnown, c.entry != 6) << c.entry;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The detail window: X opens page 1, Y then closes it and reopens on page
// 2 with no further press, X again switches back, X once more closes.
// Page 2 needs the common flag 4. The darkening rises by 20 a frame to
// 200 and falls back to 0 while the window closes.
TEST_F(ZukanBookTest, PagesSwitchWithoutASecondPressAndTheDarkeningFollowsTheWindow) {
  meet(0);
  meet(1);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(book->hasSecondPage());
  frame(0, kY);
  EXPECT_FALSE(book->isWindowOpen()) << "no second page without the common flag 4";
  fresh();
  sys->getCommonSaveData()->mCompletionFlags = 4;
  book = open();
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->hasSecondPage());
  auto page = [&]() { return book->mWindowTextPane->getUserInfo(); };
  EXPECT_EQ(sounds(frame(0, kX)), " 6198");
  EXPECT_EQ(page(), Q2DTag("1801_00"));
  std::vector<int> darkness = {book->mOverlayAlpha};
  for (int f = 0; f < 10; ++f) {
    frame();
    darkness.push_back(book->mOverlayAlpha);
  }
  EXPECT_EQ(darkness, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 200}));
  settleWindow(book);
  EXPECT_EQ(book->mWindow->mState, TZukanWindow::kOpen);
  EXPECT_EQ(sounds(frame(0, kY)), " 6161") << "page 1 closes first";
  std::string heard;
  for (int f = 0; f < 40 && !(book->mWindow->mState == TZukanWindow::kOpen && page() == Q2DTag("1701_00")); ++f) {
    heard += sounds(frame());
  }
  EXPECT_EQ(page(), Q2DTag("1701_00")) << "reopened on page 2 by itself";
  EXPECT_EQ(heard, " 6199");
  frame(0, kX);
  for (int f = 0; f < 40 && !(book->mWindow->mState == TZukanWindow::kOpen && page() == Q2DTag("1801_00")); ++f) {
    frame();
  }
  EXPECT_EQ(page(), Q2DTag("1801_00")) << "X on page 2: back to page 1";
  EXPECT_EQ(sounds(frame(0, kX)), " 6161");
  darkness.clear();
  for (int f = 0; f < 30 && book->isWindowOpen(); ++f) {
    frame();
    darkness.push_back(book->mOverlayAlpha);
  }
  EXPECT_FALSE(book->isWindowOpen()) << "the same button again closes";
  ASSERT_GE(darkness.size(), 10u);
  // It falls by 20 a frame, through 20, to 0.
  EXPECT_EQ(std::vector<int>(darkness.begin(), darkness.begin() + 10),
            (std::vector<int>{160, 140, 120, 100, 80, 60, 40, 20, 0, 0}));
  EXPECT_EQ(panics_.only(), "");
}

// A text that fits: the stick neither scrolls nor makes the scroll sound,
// the arrow speed stays at 0 and the more-text marks are hidden. A with
// the list still showing asks for the model without zooming; once the
// model shows, A zooms and B zooms out.
TEST_F(ZukanBookTest, AFittingTextDoesNotScrollAndAZoomsOnlyOverTheModel) {
  meet(0);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  frame(0, kX);
  settleWindow(book);
  ASSERT_EQ(book->mWindow->mState, TZukanWindow::kOpen);
  for (float y : {1.0f, -1.0f}) {
    pad_->mMainStick.mY = y;
    EXPECT_EQ(sounds(frame()), "") << y;
    EXPECT_FLOAT_EQ(book->mWindow->mScrollVelocity, 0.0f);
  }
  pad_->mMainStick.mY = 0.0f;
  EXPECT_EQ(book->mWindowCupPane->getAlpha(), 0) << "no more text";
  EXPECT_EQ(book->mWindowArrowPane->getAlpha(), 0);
  frame(0, kX);
  settleWindow(book);
  ASSERT_FALSE(book->isWindowOpen());
  ASSERT_GE(book->mListAlpha, 0.5f);
  frame(0, kA);
  EXPECT_EQ(book->mRequest, 1);
  EXPECT_FALSE(book->mZoomed) << "the list still shows";
  book->setModelReady();
  for (int f = 0; f < 10; ++f) frame();
  EXPECT_LT(book->mListAlpha, 0.5f);
  EXPECT_EQ(sounds(frame(0, kA)), " 6159");
  EXPECT_TRUE(book->mZoomed);
  EXPECT_TRUE(screens_->isZukanBusy());
  for (int f = 0; f < 10; ++f) frame();
  EXPECT_FLOAT_EQ(book->mZoom, 2.0f);
  EXPECT_TRUE(book->mBigWindowPane->isVisible());
  EXPECT_EQ(sounds(frame(0, kB)), " 6159");
  EXPECT_FALSE(book->mZoomed);
  EXPECT_EQ(panics_.only(), "");
}

// A text longer than its window scrolls with the stick, sounding every
// frame it moves and falling silent at either end; the more-text marks
// show until the last fifth and are gone at the bottom.
TEST_F(ZukanBookTest, ALongTextScrollsWithItsSoundStoppingAtEitherEnd) {
  meet(0);
  meet(1);
  TEnemyZukan* book = open(1);
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->currentEntry(), 1);
  frame(0, kX);
  settleWindow(book);
  ASSERT_EQ(book->mWindow->mState, TZukanWindow::kOpen);
  ASSERT_EQ(book->mWindowTextPane->getUserInfo(), Q2DTag("1802_00")) << "the long text";
  frame();
  EXPECT_FLOAT_EQ(book->mWindow->scrollRemainder(), 1.0f) << "at the top";
  EXPECT_EQ(book->mWindowArrowPane->getAlpha(), 255) << "more text below";
  const std::string scrolled = " " + std::to_string(TZukanBase::kSoundTextScroll);
  // Up at the top, then down to the bottom and up again: the frames that
  // moved (each with the sound) until the end, then silence.
  struct Leg {
    float stick;
    bool moves;
    float remainder;
    std::uint8_t arrowAlpha;
  };
  for (const Leg& leg : {Leg{1.0f, false, 1.0f, 255}, Leg{-1.0f, true, 0.0f, 0}, Leg{1.0f, true, 1.0f, 255}}) {
    pad_->mMainStick.mY = leg.stick;
    int sounding = 0;
    for (int f = 0; f < 400; ++f) {
      const std::string heard = sounds(frame());
      if (heard.empty()) break;
      EXPECT_EQ(heard, scrolled) << leg.stick << " frame " << f;
      ++sounding;
    }
    if (leg.moves) {
      EXPECT_GT(sounding, 20) << leg.stick;
    } else {
      EXPECT_EQ(sounding, 0) << "nothing above the top";
    }
    EXPECT_FLOAT_EQ(book->mWindow->scrollRemainder(), leg.remainder) << leg.stick;
    for (int f = 0; f < 5; ++f) EXPECT_EQ(sounds(frame()), "") << leg.stick << " past the end";
    EXPECT_EQ(book->mWindowArrowPane->getAlpha(), leg.arrowAlpha) << leg.stick;
  }
  pad_->mMainStick.mY = 0.0f;
  EXPECT_EQ(panics_.only(), "");
}

// B with nothing open asks through the end window; its yes leaves: the
// request becomes 2, then 3 once the book has faded out.
TEST_F(ZukanBookTest, BAsksThroughTheEndWindowAndYesLeaves) {
  meet(0);
  TEnemyZukan* book = open();
  ASSERT_NE(book, nullptr);
  frame(0, kB);
  EXPECT_TRUE(screens_->isZukanWindowOpen());
  auto* scene = static_cast<Delvane::TZukanScene*>(mgr()->getCurrentScene());
  ASSERT_NE(book->mRecord->mEndWindowMember, nullptr);
  frame(0, kA);
  EXPECT_EQ(book->mRequest, 0) << "no input while the end window is open";
  book->mRecord->mEndWindowMember->mAnswer = 1;
  frame();
  int id = 0;
  EXPECT_EQ(screens_->getZukanEnemyRequest(&id), 2);
  for (int f = 0; f < 60 && book->mRequest != 3; ++f) frame();
  EXPECT_EQ(book->mRequest, 3);
  (void)scene;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
