// The game-over pictures through their scenes, their mask alpha over the
// fade, the versus reason's half-screen picture and the missing panes.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Delvane/gameOver2D.h"
#include "Game/AIConstants.h"
#include "Game/CellPyramid.h"
#include "Game/DynCreature.h"
#include "Game/GameSystem.h"
#include "hd/DispMembers.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/rarc_writer.h"

namespace {

using Delvane::TGameOverBase;

// These tests open the pictures through the screen manager, so they cover the choice of scene and
// the values the scene gives its picture, not the picture alone.
class GameOverScenes : public screen_test::Game2DTest {
 protected:
  // The root's last five children's tags.
  static std::string rootTail(T2DScreen::Mgr* layout) {
    std::vector<std::string> tags;
    for (Q2DPane* p = layout->getFirstChild(); p != nullptr; p = p->getNextSibling()) {
      char text[9] = {};
      // A tag packs up to eight characters into 64 bits, first character in the highest byte. Zero
      // bytes are skipped, so a short tag such as back comes out as four letters, and nine chars
      // leave room for a full tag and its terminator.
      std::uint64_t t = p->getTag();
      int n = 0;
      for (int i = 7; i >= 0; --i) {
        const char c = static_cast<char>(t >> (i * 8) & 0xFF);
        if (c != 0) text[n++] = c;
      }
      tags.emplace_back(text);
    }
    std::string out;
    // With seven children the loop starts at index 2; with fewer than five it starts at 0, because
    // the unsigned subtraction would wrap. Each tag is followed by a space, the last one too,
    // which the expected text has to match.
    for (std::size_t i = tags.size() >= 5 ? tags.size() - 5 : 0; i < tags.size(); ++i) out += tags[i] + " ";
    return out;
  }
};

TEST_F(GameOverScenes, EachSceneAddsItsPictureUnderItsName) {
  struct Row {
    int kind;
    std::uint32_t type;
    const char* name;
    // Held by reference because type_info cannot be copied.
    const std::type_info& cls;
    int anims;
  };
  const Row rows[] = {
      {0, 10031, "GameOver", typeid(Delvane::TGameOver2D), 3},
      {1, 10032, "VeskDown", typeid(Delvane::TVeskDown2D), 2},
      {2, 10033, "VornDown", typeid(Delvane::TVornDown2D), 2},
      {3, 10034, "PresidentDown", typeid(Delvane::TPresidentDown2D), 2},
      {4, 10035, "TuffletDown", typeid(Delvane::TTuffletDown2D), 2},
  };
  for (const Row& r : rows) {
    // The screen manager is shared by all rows, so each one begins with a reset before it opens
    // its own scene.
    ASSERT_TRUE(mgr()->reset());
    screens_->openGameOver(r.kind);
    settle();
    ASSERT_EQ(scene()->getEntry().mType, r.type);
    auto* picture = static_cast<TGameOverBase*>(scene()->searchObj(r.name));
    ASSERT_NE(picture, nullptr) << r.name;
    // The cast above only reaches the base class; typeid on the dereferenced pointer gives the
    // class really created, so a wrong picture under the right name still fails.
    EXPECT_EQ(typeid(*picture), r.cls) << r.name;
    ASSERT_NE(picture->mLayoutSet, nullptr);
    EXPECT_EQ(picture->mLayoutSet->mAnimCount, r.anims) << r.name;
    // The graphics-state pane, then the four named panes, drawn last.
    EXPECT_EQ(rootTail(picture->mLayoutSet->mLayout), "test back efect_00 efect_01 capusel ") << r.name;
    EXPECT_EQ(picture->getDispMemberRecord(), nullptr);
    EXPECT_EQ(picture->getState(), Screen::ObjBase::kFadeIn);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(GameOverScenes, TheVersusReasonShowsItsHalfPictureForReasonsOneAndTwo) {
  struct Row {
    int reason;
    const char* name;
  };
  // A null name marks a reason without a picture: for reason 3 both names the other rows use are
  // searched for, and neither may be found.
  const Row rows[] = {{1, "VeskDown"}, {2, "TuffletDown"}, {3, nullptr}};
  for (const Row& r : rows) {
    ASSERT_TRUE(mgr()->reset());
    hd::Screen::DispWinLoseReason reason;
    reason.mReason[0] = r.reason;
    screens_->openWinLoseReason(reason);
    settle();
    auto* picture = static_cast<TGameOverBase*>(
        scene()->searchObj(r.name != nullptr ? r.name : "VeskDown"));
    if (r.name == nullptr) {
      EXPECT_EQ(picture, nullptr);
      EXPECT_EQ(scene()->searchObj("TuffletDown"), nullptr);
      continue;
    }
    ASSERT_NE(picture, nullptr) << r.reason;
    EXPECT_FLOAT_EQ(picture->mLayoutSet->mLayout->mTuneOffsetY, -135.2f);
    EXPECT_FLOAT_EQ(picture->mLayoutSet->mLayout->mTuneOffsetX, -15.2f);
    EXPECT_EQ(picture->mLetterbox, TGameOverBase::kUpperHalf);
    // Two fade frames per update, the same step the mask test below sets by hand, so the mask is
    // full after 75 updates.
    EXPECT_EQ(picture->mFadeStep, 2);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Builds the pictures straight from the mounted archive without a scene, so a test can set the
// step, count single updates and swap the archive.
class GameOver : public delvane_test::DelvaneTest {};

TEST_F(GameOver, TheMaskAlphaClimbsWithTheFadeAndHolds) {
  // update → fade frame after it, mask alpha, the effect panes' alpha.
  struct Row {
    int update, fadeFrame, overAlpha;
  };
  // Step 2: 150 after 75 updates; the fade-in's ratio scales the first 30.
  const Row rows[] = {{1, 2, 0}, {2, 4, 0}, {15, 30, 23}, {30, 60, 98}, {75, 150, 251}, {76, 150, 255}, {90, 150, 255}};
  Delvane::TVeskDown2D picture("VeskDown");
  picture.create(archive_);
  picture.mFadeStep = 2;
  ASSERT_TRUE(picture.start(nullptr));
  int update = 0;
  Q2DPane* effect = picture.mLayoutSet->mLayout->findByTag(Q2DTag("efect_01"));
  Q2DPane* back = picture.mLayoutSet->mLayout->findByTag(Q2DTag("back"));
  for (const Row& r : rows) {
    // The count carries over from row to row, so the rows must stay in rising order of update.
    while (update < r.update) {
      picture.update();
      ++update;
    }
    EXPECT_EQ(picture.mFadeFrame, r.fadeFrame) << "update " << r.update;
    // The alpha comes from the fade frame before this update's step. At update 15 that is 28: 28 /
    // 150 × 255 × 0.5 = 23.8, cut to 23. At update 30 it is 58, with the ratio at 1: 98.6, cut to
    // 98. So update 75 still shows 251 although the frame already reads 150, and 255 follows one
    // update later.
    EXPECT_EQ(picture.mOverAlpha, r.overAlpha) << "update " << r.update;
    EXPECT_EQ(effect->getAlpha(), r.overAlpha);
    EXPECT_EQ(back->getAlpha(), 255) << "the back keeps its alpha";
  }
  // A full mask during the fade-in is 255 × the fade ratio.
  Delvane::TGameOver2D early("GameOver");
  early.create(archive_);
  // Set after create and kept by start, so the mask is full from the first update and only the
  // fade ratio lowers it: 255 × 0.5 = 127.5, cut to 127.
  early.mFadeFrame = 150;
  ASSERT_TRUE(early.start(nullptr));
  for (int i = 0; i < 15; ++i) early.update();
  EXPECT_FLOAT_EQ(early.mFadeRatio, 0.5f);
  EXPECT_EQ(early.mOverAlpha, 127);
  // Ended, it vanishes on the next frame.
  ASSERT_EQ(picture.getState(), Screen::ObjBase::kMain);
  ASSERT_TRUE(picture.end(nullptr));
  picture.update();
  EXPECT_EQ(picture.getState(), Screen::ObjBase::kIdle);
}

// Ended, a picture goes on the next frame in every mode, the versus
// battle included: it has no fade-out of its own.
TEST_F(GameOver, AnEndedPictureGoesOnTheNextFrameInEveryMode) {
  sys->mDeltaTime = 1.0f / 60.0f;
  // The game system's constructor makes these when none exist: put back
  // what was there.
  Game::CellMgrParms* const cells = Game::CellMgrParms::sInstance;
  DynamicsParms* const dynamics = DynamicsParms::sInstance;
  auto* const optimise = Game::optimiseController;
  for (const std::uint32_t mode : {Game::kModeVersus, Game::kModeStory, Game::kModeChallenge2P}) {
    SCOPED_TRACE(mode);
    auto* game = new Game::GameSystem(nullptr);
    game->mMode = mode;
    // The picture runs with this game system as the global one, so the mode has to be set before
    // the first update.
    Game::gameSystem = game;
    Delvane::TVeskDown2D picture("VeskDown");
    picture.create(archive_);
    picture.mFadeStep = 2;
    ASSERT_TRUE(picture.start(nullptr));
    for (int i = 0; i < 90; ++i) picture.update();
    ASSERT_EQ(picture.getState(), Screen::ObjBase::kMain);
    ASSERT_TRUE(picture.end(nullptr));
    int frames = 0;
    // Counts the updates until the picture is idle; the limit of 100 makes one that never goes
    // fail the check for 1 instead of looping on.
    while (picture.getState() != Screen::ObjBase::kIdle && frames < 100) {
      picture.update();
      ++frames;
    }
    EXPECT_EQ(frames, 1);
    // Cleared before the delete, so the global never points at a destroyed game system between two
    // modes.
    Game::gameSystem = nullptr;
    delete game;
  }
  Game::CellMgrParms::sInstance = cells;
  DynamicsParms::sInstance = dynamics;
  Game::optimiseController = optimise;
}

TEST_F(GameOver, ALayoutWithoutANamedPaneStops) {
  for (const char* missing : {"back", "efect_00", "efect_01", "capusel"}) {
    std::vector<test_support::HudNode> nodes;
    for (const test_support::HudNode& n : test_support::delvane_nodes("gameover_tufflet.blo")) {
      if (n.tag != missing) nodes.push_back(n);
    }
    test_support::RarcWriter w("arc");
    w.add("gameover_tufflet.blo", test_support::hud_layout(nodes));
    // Mounting comes before create, so that the picture reads the layout that lacks the pane.
    mount(w.build());
    Delvane::TTuffletDown2D picture("TuffletDown");
    picture.create(archive_);
    // All four panes stop at the same place and exactly once, so the text cannot tell them apart
    // and the missing tag is added to the failure message.
    EXPECT_EQ(takeStops(), "gameOver2D:298 T2Assert\n") << missing;
    // The broken picture still runs and draws nothing.
    ASSERT_TRUE(picture.start(nullptr));
    picture.update();
  }
  // Here the layout itself cannot be loaded, which stops at 290, ahead of the pane check at 298;
  // the picture still starts and updates.
  mount(test_support::delvane_archive("gameover_president.blo"));
  Delvane::TPresidentDown2D none("PresidentDown");
  none.create(archive_);
  EXPECT_EQ(takeStops(), "gameOver2D:290 T2Assert\n");
  ASSERT_TRUE(none.start(nullptr));
  none.update();
  EXPECT_EQ(none.mOverAlpha, 0);
}

}  // namespace
