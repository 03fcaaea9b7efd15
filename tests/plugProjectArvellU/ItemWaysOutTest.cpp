// The exit hole: hidden in the challenge modes until the key's scene, the
// scene's command lifting the pellets around it, a skipped or played appear
// scene, and a hole blocked by a barrel until the barrel breaks.
#include <gtest/gtest.h>

#include <functional>

#include "Game/MoviePlayer.h"
#include "Game/Pellet.h"
#include "Game/Platform.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "sysVTU/System.h"

namespace {

using item_test::ItemWorldTest;
namespace HO = Game::ItemHole;

class WaysOutTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    holes_ = new HO::Mgr();
    holes_->mModelData = item_test::stubModel({"root", "flag"});
    barrels_ = new Game::ItemBarrel::Mgr();
    Game::ItemBarrel::mgr = barrels_;
    movies_ = new Game::MoviePlayer();
    Game::moviePlayer = movies_;
    sys->mDeltaTime = 2.0f / 60.0f;
  }
  void TearDown() override {
    Game::moviePlayer = nullptr;
    delete movies_;
    Game::ItemBarrel::mgr = nullptr;
    delete barrels_;
    delete holes_;
    ItemWorldTest::TearDown();
  }

 public:
  HO::Item* hole(int state = -1, const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    HO::Item* h = holes_->birth();
    HO::InitArg arg(state);
    h->init(state >= 0 ? &arg : nullptr);
    h->setPosition(at, false);
    return h;
  }
  // Frames until the state changes (at most `limit`).
  template <typename T>
  static int framesInState(T& item, int limit = 200) {
    const int state = item.getStateID();
    int frames = 0;
    while (item.getStateID() == state && frames < limit) {
      item.doAI();
      ++frames;
    }
    return frames;
  }

  HO::Mgr* holes_ = nullptr;
  Game::ItemBarrel::Mgr* barrels_ = nullptr;
  Game::MoviePlayer* movies_ = nullptr;
};

TEST_F(WaysOutTest, TheKeyReachesOnlyAClosedHoleWhilePlayIsLive) {
  struct Case {
    const char* what;
    std::function<Game::BaseItem*(WaysOutTest&)> make;
    bool live;
    bool taken;
    const char* scene;
  };
  const Case cases[] = {
      {"closed hole, live", [](WaysOutTest& t) { return t.hole(HO::FSM::kClose); }, true, true, "g2F_appear_hole"},
      {"closed hole, not live", [](WaysOutTest& t) { return t.hole(HO::FSM::kClose); }, false, false, nullptr},
      {"open hole, live", [](WaysOutTest& t) { return t.hole(HO::FSM::kNormal); }, true, false, nullptr},
  };
  for (const Case& c : cases) {
    Game::cutSceneRequests().clear();
    if (c.live) {
      Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    } else {
      Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
    }
    Game::BaseItem* item = c.make(*this);
    Game::InteractGotKey key(nullptr);
    EXPECT_EQ(item->stimulate(key), c.taken) << c.what;
    EXPECT_EQ(Game::cutSceneRequests(), c.scene != nullptr ? std::vector<std::string>{c.scene} : std::vector<std::string>{})
        << c.what;
  }
}

TEST_F(WaysOutTest, TheKeysCommandLiftsThePelletsNearTheHole) {
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  pellets.setupResources();
  auto lying = [&](float x) {
    Game::Pellet* p = pellets.getMgrByKind(0)->birth();
    p->setAlive(true);
    p->setPosition(Vector3f(x, 0.0f, 0.0f), false);
    p->mBoundingRadius = 20.0f;
    return p;
  };
  Game::Pellet* near = lying(50.0f);
  Game::Pellet* far = lying(90.0f);
  HO::Item* h = hole(HO::FSM::kClose);
  h->onMovieCommand(99);
  EXPECT_FLOAT_EQ(near->mPosition.y, 0.0f) << "only command 100";
  h->onMovieCommand(100);
  EXPECT_FLOAT_EQ(near->mPosition.y, 120.0f) << "50 - 20 is within 60";
  EXPECT_FLOAT_EQ(far->mPosition.y, 0.0f) << "90 - 20 is not";
  Game::pelletMgr = nullptr;
}

TEST_F(WaysOutTest, AChallengeHoleIsHiddenUntilTheKeyAndOpensAtOnceOrAfterItsRise) {
  HO::Item* closed = hole(HO::FSM::kClose);
  EXPECT_FALSE(closed->isAlive());
  EXPECT_FALSE(closed->isOpen());
  closed->mLod |= 0x34;
  closed->doAI();
  EXPECT_EQ(closed->mLod & 0x34, 0) << "hidden every frame";
  holes_->resolveDependencies();
  EXPECT_TRUE(Game::itemEffectLog().empty()) << "no warp zone while closed";

  movies_->mFlags |= Game::MoviePlayer::kSkipping;
  closed->onMovieCommand(100);
  EXPECT_TRUE(closed->isOpen());
  EXPECT_TRUE(closed->isAlive());
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{0x181c});
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"WarpZone"});

  movies_->mFlags &= ~Game::MoviePlayer::kSkipping;
  HO::Item* rising = hole(HO::FSM::kClose, Vector3f(300.0f, 0.0f, 0.0f));
  rising->onMovieCommand(100);
  EXPECT_EQ(rising->getStateID(), HO::FSM::kAppear);
  const int frames = framesInState(*rising);
  EXPECT_GE(frames, 36);
  EXPECT_LE(frames, 37);
  EXPECT_TRUE(rising->isOpen());
  EXPECT_EQ(Game::itemEffectLog().size(), 2u) << "its warp zone once risen";
  EXPECT_EQ(Game::itemSystemSeLog().size(), 1u);
}

TEST_F(WaysOutTest, AHoleUnderABarrelIsBlockedUntilTheBarrelBreaks) {
  Game::ItemBarrel::Item* barrel = barrels_->birth();
  barrel->init(nullptr);
  barrel->setPosition(Vector3f(39.0f, 0.0f, 0.0f), false);
  HO::Item* under = hole();
  HO::Item* free = hole(-1, Vector3f(300.0f, 0.0f, 0.0f));
  holes_->resolveDependencies();
  EXPECT_EQ(under->mBlockingBarrel, barrel);
  EXPECT_EQ(free->mBlockingBarrel, nullptr) << "beyond 40";
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"WarpZone"}) << "only the free hole's";
  under->doAI();
  EXPECT_EQ(under->mBlockingBarrel, barrel);
  Game::InteractAttack blow(nullptr, 500.0f, nullptr);
  barrel->interactAttack(blow);
  under->doAI();
  EXPECT_EQ(under->mBlockingBarrel, nullptr) << "forgotten in the frame the barrel broke";
  EXPECT_EQ(Game::itemEffectLog(), (std::vector<std::string>{"WarpZone", "TBarrelDead", "WarpZone"}))
      << "its own warp zone";
}

}  // namespace
