// The captain at a nest: A in reach of an onyon or the ship opens the
// nest's screen with the captain's record, the menu freeze and movie pause
// hold while it is open and the captains' manager still runs under them,
// and the screen's answer moves tufflets (a move out has the nest call
// them out) before the captain walks again; a ship whose two containers
// are both missing opens nothing.
#include <gtest/gtest.h>

#include "Game/AIConstants.h"
#include "Game/CellPyramid.h"
#include "Game/DynCreature.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/NaviState.h"
#include "Game/NaviStatePlant.h"
#include "Game/Onyon.h"
#include "Game/TimeMgr.h"
#include "cw/Contena.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"

namespace {

constexpr std::uint32_t kDown = 0x04, kA = 0x100, kB = 0x200;

class NestVisit : public title_test::TitleScreenTest {
 protected:
  void SetUp() override {
    TitleScreenTest::SetUp();
    Game::gameSystem = new Game::GameSystem(nullptr);
    Game::gameSystem->init();
    Game::gameSystem->mTimeMgr->mDayCount = 2;
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    Game::gameSystem->addObjectMgr(Game::naviMgr);
    Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
    Game::GameStat::clear();
    captain()->init(nullptr);
    captain()->mController = pad_;
    cw::Screen::DispMemberGround hud;
    screens_->openGround(hud);
    settle();
  }
  void TearDown() override {
    delete Game::ItemOnyon::mgr;
    Game::ItemOnyon::mgr = nullptr;
    Game::GameStat::clear();
    Game::gameSystem->removeObjectMgr(Game::naviMgr);
    delete Game::gameSystem;
    Game::gameSystem = nullptr;
    Game::timeMgr = nullptr;
    delete Game::CellMgrParms::sInstance;
    Game::CellMgrParms::sInstance = nullptr;
    delete DynamicsParms::sInstance;
    DynamicsParms::sInstance = nullptr;
    delete Game::optimiseController;
    Game::optimiseController = nullptr;
    TitleScreenTest::TearDown();
  }
  Game::Navi* captain() { return Game::naviMgr->getAt(0); }
  Game::Onyon* nest(int kind, int index) {
    Game::Onyon* onyon = Game::ItemOnyon::mgr->birth(kind, index);
    onyon->setPosition(Vector3f(12.0f, 0.0f, 0.0f), false);
    return onyon;
  }
  // One tick as the section runs it: the screens first, then the world.
  void tick(std::uint32_t pressed = 0) {
    if (Screen::SceneBase* current = mgr()->getCurrentScene()) {
      if (current->getState() == Screen::SceneBase::kLoading && current->mArchivePath[0] != '\0') {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
    }
    pad_->mButton.mButton = pressed;
    pad_->mButton.mTrigger = pressed;
    screens_->update();
    Game::gameSystem->doAnimation();
    pad_->mButton.mButton = 0;
    pad_->mButton.mTrigger = 0;
    screens_->draw(graphics_);
  }
  // Ticks until the screen of `type` takes input.
  cw::newScreen::ObjContena* running(std::uint32_t type) {
    for (int f = 0; f < 60; ++f) {
      if (screens_->getSceneType() == type) {
        auto* c = object<cw::newScreen::ObjContena>("contena screen");
        if (c != nullptr && c->mRecord != nullptr && c->mRecord->mState == 1) return c;
      }
      tick();
    }
    ADD_FAILURE() << "no running container " << type << ", scene " << screens_->getSceneType();
    return nullptr;
  }
  bool frozen() const { return Game::gameSystem->mIsMenuFreeze != 0 && Game::gameSystem->mIsMoviePause != 0; }
};

// Each onyon opens the container (one scene, 10004, for the three colours)
// with the captain's counts of its colour;
// two moves out confirmed with A have the nest call two out; B leaves
// with nothing called.
TEST_F(NestVisit, AtAnOnyonTheContainerOpensFrozenAndItsAnswerCallsTuffletsOut) {
  const struct {
    int colour;
    std::uint32_t close;
    int called;
  } table[] = {{0, kA, 2}, {1, kA, 2}, {2, kA, 2}, {1, kB, 0}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.colour);
    Game::playData->mContainer.getCount(row.colour, 0) = 3;
    Game::playData->mContainer.getCount(row.colour, 2) = 4;
    Game::GameStat::clear();
    Game::GameStat::aliveTuffs.mCounts[row.colour] = 9;
    Game::GameStat::wildTuffs.mCounts[4] = 5;
    Game::Onyon* onyon = nest(Game::Onyon::kOnyon, row.colour);
    captain()->transit(Game::NSID_Walk, nullptr);
    tick(kA);
    ASSERT_EQ(captain()->getStateID(), Game::NSID_Container);
    EXPECT_TRUE(frozen());
    EXPECT_EQ(static_cast<Game::NaviContainerState*>(captain()->mCurrentState)->mColour, row.colour);
    cw::newScreen::ObjContena* c = running(10004);
    ASSERT_NE(c, nullptr);
    const cw::Screen::DispMemberContena& r = *c->mRecord;
    EXPECT_EQ(r.mColour, row.colour);
    EXPECT_EQ(r.mNestCount, 7) << "the three flower stages summed";
    EXPECT_EQ(r.mNestCapacity, 128000);
    EXPECT_EQ(r.mPartyCount, 0);
    EXPECT_EQ(r.mPartyLimit, 100);
    EXPECT_EQ(r.mFieldCount, 4) << "on the field less the wild ones";
    EXPECT_EQ(r.mFieldLimit, 95);
    tick(kDown);
    tick();
    tick(kDown);
    tick();
    EXPECT_EQ(r.mMoved, -2);
    tick(row.close);
    for (int f = 0; f < 40 && captain()->getStateID() == Game::NSID_Container; ++f) {
      EXPECT_TRUE(frozen()) << "the captains run on under the freeze";
      tick();
    }
    EXPECT_EQ(captain()->getStateID(), Game::NSID_Walk) << "the answer was read";
    EXPECT_FALSE(Game::gameSystem->mIsMenuFreeze);
    EXPECT_FALSE(Game::gameSystem->mIsMoviePause);
    EXPECT_EQ(onyon->mCallOutCount, row.called);
    for (int f = 0; f < 60 && screens_->getSceneType() != 10000; ++f) tick();
    EXPECT_EQ(screens_->getSceneType(), 10000u) << "back to the field";
    settle();
    // Out of reach of the next row's.
    onyon->setPosition(Vector3f(900.0f, 0.0f, 0.0f), false);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The ship with both containers opens its menu; row 1 is the purple
// container, whose moves out are the ship's purple call-outs. With
// neither container nothing opens and the captain walks on the next tick.
TEST_F(NestVisit, AtTheShipTheMenuLeadsToAContainerAndWithoutContainersNothingOpens) {
  Game::Onyon* ship = nest(Game::Onyon::kShip, 0);
  Game::playData->mContainer.getCount(3, 1) = 6;
  Game::playData->mContainer.getCount(4, 0) = 8;
  Game::playData->setContainer(3);
  Game::playData->setContainer(4);
  tick(kA);
  ASSERT_EQ(captain()->getStateID(), Game::NSID_Container);
  for (int f = 0; f < 60 && screens_->getSceneType() != 10009; ++f) tick();
  ASSERT_EQ(screens_->getSceneType(), 10009u) << "both containers: the ship's menu";
  for (int f = 0; f < 30; ++f) tick();
  tick(kDown);
  tick();
  tick(kA);
  cw::newScreen::ObjContena* c = running(10008);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mRecord->mColour, 3);
  EXPECT_EQ(c->mRecord->mNestCount, 6);
  tick(kDown);
  tick();
  tick(kA);
  for (int f = 0; f < 40 && captain()->getStateID() == Game::NSID_Container; ++f) tick();
  EXPECT_EQ(captain()->getStateID(), Game::NSID_Walk);
  EXPECT_EQ(ship->mBlackCount, 1) << "one purple called out";
  EXPECT_EQ(ship->mWhiteCount, 0);
  EXPECT_FALSE(frozen());

  // Neither container: no screen, Walk on the next tick, no freeze.
  for (int f = 0; f < 60 && screens_->getSceneType() != 10000; ++f) tick();
  Game::playData->mHasContainerFlags = 0;
  Game::NaviCreatureArg arg(ship);
  captain()->transit(Game::NSID_Container, &arg);
  EXPECT_FALSE(Game::gameSystem->mIsMenuFreeze);
  tick();
  EXPECT_EQ(captain()->getStateID(), Game::NSID_Walk);
  EXPECT_EQ(screens_->getSceneType(), 10000u);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
