// The first-time event scenes a captain's surroundings start, row by row:
// the nests by distance and captain, the treasure before the geyser, the
// items by index and hold timer, the rows that need the world live, and
// the nest rows that wait for a tuff of their colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/NaviDemoCheck.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/StoryFixture.h"

namespace {

using Game::DemoFlag::kBlueNest;
using Game::DemoFlag::kExitHole;
using Game::DemoFlag::kGeyser;
using Game::DemoFlag::kRedNest;
using Game::DemoFlag::kTreasure;
using Game::DemoFlag::kYellowNest;

class FirstTimeEvents : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    makeStory();
    loadDay();
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    // Captain 0 steered at the origin, captain 1 idle far away.
    for (int i = 0; i < 2; ++i) {
      navi(i)->mController = nullptr;
      navi(i)->setPosition(i == 0 ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(1900.0f, 0.0f, 1900.0f), false);
    }
    navi(0)->mController = section_->mControllers[0];
    if (Game::tuffMgr != nullptr) Game::tuffMgr->killAll();
    makeManagers();
  }
  void TearDown() override {
    deleteManagers();
    StoryTest::TearDown();
  }
  void makeManagers() {
    if (Game::ItemOnyon::mgr == nullptr) Game::ItemOnyon::mgr = ownedOnyons_ = new Game::ItemOnyon::Mgr();
    if (Game::ItemBigFountain::mgr == nullptr) {
      Game::ItemBigFountain::mgr = ownedGeysers_ = new Game::ItemBigFountain::Mgr();
    }
    if (Game::ItemHole::mgr == nullptr) Game::ItemHole::mgr = ownedHoles_ = new Game::ItemHole::Mgr();
    if (Game::ItemHoney::mgr == nullptr) {
      Game::ItemHoney::mgr = ownedHoney_ = new Game::ItemHoney::Mgr();
      ownedHoney_->alloc(Game::ItemHoney::Mgr::kItemCount);
    }
  }
  void deleteManagers() {
    if (ownedOnyons_ != nullptr) Game::ItemOnyon::mgr = nullptr;
    if (ownedGeysers_ != nullptr) Game::ItemBigFountain::mgr = nullptr;
    if (ownedHoles_ != nullptr) Game::ItemHole::mgr = nullptr;
    if (ownedHoney_ != nullptr) Game::ItemHoney::mgr = nullptr;
    delete ownedOnyons_;
    delete ownedGeysers_;
    delete ownedHoles_;
    delete ownedHoney_;
  }
  Game::Navi* navi(int i) { return Game::naviMgr->getAt(i); }
  template <typename T>
  T* place(T* item, const Vector3f& at, float radius) {
    item->init(nullptr);
    item->setAlive(true);
    item->setPosition(at, false);
    item->mBoundingRadius = radius;
    return item;
  }
  Game::Onyon* nest(int colour, const Vector3f& at) {
    Game::Onyon* onyon = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, colour);
    onyon->init(nullptr);
    onyon->setPosition(at, false);
    return onyon;
  }
  Game::Pellet* pellet(int kind, int index, const Vector3f& at) {
    Game::Pellet* p = Game::pelletMgr->getMgrByKind(kind)->birth();
    place(p, at, 10.0f);
    p->mListKind = kind;
    p->mConfigIndex = index;
    return p;
  }
  Game::Tuff* tuff(int colour, const Vector3f& at) {
    Game::Tuff* t = Game::tuffMgr->birth();
    Game::TuffInitArg arg;
    t->init(&arg);
    t->changeShape(colour);
    t->setPosition(at, false);
    return t;
  }
  // One frame's check for a captain: the scenes it asked for.
  std::vector<std::string> check(int captain = 0) {
    section_->movies.clear();
    Game::checkNaviDemo(*navi(captain));
    std::vector<std::string> names;
    for (const auto& movie : section_->movies) names.push_back(movie.name);
    return names;
  }
  using Names = std::vector<std::string>;

  Game::ItemOnyon::Mgr* ownedOnyons_ = nullptr;
  Game::ItemBigFountain::Mgr* ownedGeysers_ = nullptr;
  Game::ItemHole::Mgr* ownedHoles_ = nullptr;
  Game::ItemHoney::Mgr* ownedHoney_ = nullptr;
};

TEST_F(FirstTimeEvents, TheRedNestWantsTheSecondCaptainCloserThanItsReach) {
  Game::Onyon* red = nest(1, Vector3f(500.0f, 0.0f, 0.0f));
  const struct {
    int captain;
    float distance;
    bool fires;
  } cases[] = {{1, 125.0f, false}, {0, 50.0f, false}, {1, 124.9f, true}};
  for (const auto& c : cases) {
    navi(c.captain)->mController = section_->mControllers[c.captain];
    navi(c.captain)->setPosition(red->getPosition() + Vector3f(c.distance, 0.0f, 0.0f), false);
    const Names asked = check(c.captain);
    EXPECT_EQ(asked, c.fires ? Names{"x03_find_red_onyon"} : Names{}) << c.captain << " " << c.distance;
    EXPECT_EQ(play_.isDemoFlag(kRedNest), c.fires);
  }
  EXPECT_TRUE(section_->movies[0].startDelegate) << "the red nest's scene calls the section back at its start";
  EXPECT_EQ(check(1), Names{}) << "once per save";
}

TEST_F(FirstTimeEvents, TheGeyserWaitsForTheTreasureSceneOfAnEarlierFrame) {
  place(Game::ItemBigFountain::mgr->birth(), Vector3f(60.0f, 0.0f, 0.0f), 20.0f);
  pellet(3, 2, Vector3f(-80.0f, 0.0f, 0.0f));
  EXPECT_EQ(check(), Names{"g04_find_treasure"});
  EXPECT_TRUE(play_.isDemoFlag(kTreasure));
  EXPECT_EQ(check(), Names{"g0B_cv_find_fountain"});
  EXPECT_TRUE(play_.isDemoFlag(kGeyser));
  EXPECT_EQ(check(), Names{});
}

TEST_F(FirstTimeEvents, AnItemOfTheFarIndicesWantsCompanyAndTheOthersOnlyTheirHoldTimer) {
  // Found flags for sixteen items, for the test's life.
  const BitFlags saved = play_.mFoundItemFlags;
  std::uint8_t bytes[2] = {};
  play_.mFoundItemFlags.create(16, bytes);
  Game::Pellet* far = pellet(4, 10, Vector3f(1200.0f, 0.0f, -1200.0f));
  EXPECT_EQ(check(), Names{}) << "index 10 far from every creature";
  Game::Pellet* near = pellet(4, 3, Vector3f(-1200.0f, 0.0f, -1200.0f));
  near->mCarryWait = 5;
  EXPECT_EQ(check(), Names{}) << "in its hold timer";
  near->mCarryWait = 0;
  EXPECT_EQ(check(), Names{"s16_find_item_03"});
  EXPECT_TRUE(play_.isFoundItemFlag(3));
  far->setPosition(Vector3f(30.0f, 0.0f, 0.0f), false);
  EXPECT_EQ(check(), Names{"s16_find_item_10"});
  // An index beyond the found flags is no item.
  pellet(4, 900, Vector3f(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(check(), Names{});
  EXPECT_EQ(panics_.only(), "");
  play_.mFoundItemFlags = saved;
}

TEST_F(FirstTimeEvents, WhileTheWorldIsNotLiveOnlyTheNestHoleAndHoneyRowsFire) {
  Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
  pellet(3, 1, Vector3f(20.0f, 0.0f, 0.0f));
  place(Game::ItemBigFountain::mgr->birth(), Vector3f(0.0f, 0.0f, 30.0f), 20.0f);
  place(Game::ItemHole::mgr->birth(), Vector3f(-30.0f, 0.0f, 0.0f), 10.0f);
  for (int kind : {1, 2}) {
    Game::ItemHoney::Item* honey = place(Game::ItemHoney::mgr->birth(), Vector3f(0.0f, 0.0f, -25.0f), 5.0f);
    honey->mHoneyKind = static_cast<std::uint8_t>(kind);
    // Landed: resting drops are the ones the cut scene looks for.
    honey->mFsm->transit(honey, Game::ItemHoney::kWait, nullptr);
  }
  nest(2, Vector3f(900.0f, 0.0f, 0.0f));
  tuff(2, Vector3f(880.0f, 0.0f, 40.0f));
  std::vector<Names> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(check());
  EXPECT_EQ(frames, (std::vector<Names>{{"x10_find_yellow_onyon", "g0A_cv_find_hole"},
                                        {"g2D_red_extract"},
                                        {"g2E_black_extract"},
                                        {},
                                        {}}));
  EXPECT_TRUE(play_.isDemoFlag(kYellowNest));
  EXPECT_TRUE(play_.isDemoFlag(kExitHole));
  EXPECT_FALSE(play_.isDemoFlag(kTreasure)) << "the treasure waits for the world";
}

// Both nest rows: without a tuff of the colour the scene waits; then the
// yellow nest's first yellow tuff is its actor, the blue nest's last blue
// tuff its actor and the point it tracks.
TEST_F(FirstTimeEvents, ANestRowWithoutATuffOfItsColourWaitsForOne) {
  const struct {
    int colour;
    float distance;
    const char* scene;
    int flag;
    bool lastActor;
  } rows[] = {{2, 1500.0f, "x10_find_yellow_onyon", kYellowNest, false},
              {0, 700.0f, "x11_find_blue_onyon", kBlueNest, true}};
  for (const auto& row : rows) {
    Game::tuffMgr->killAll();
    nest(row.colour, Vector3f(row.distance, 0.0f, 0.0f));
    EXPECT_EQ(check(), Names{}) << row.scene;
    EXPECT_FALSE(play_.isDemoFlag(row.flag)) << row.scene << ": no request without an actor, and the scene is kept";
    Game::Tuff* first = tuff(row.colour, Vector3f(1500.0f, 0.0f, 1500.0f));
    tuff(row.colour == 0 ? 2 : 0, Vector3f(-100.0f, 0.0f, 1500.0f));
    Game::Tuff* last = tuff(row.colour, Vector3f(-1500.0f, 0.0f, 1500.0f));
    ASSERT_EQ(check(), Names{row.scene});
    const story_test::PlayedMovie& asked = section_->movies[0];
    Game::Tuff* actor = row.lastActor ? last : first;
    EXPECT_EQ(asked.actor, actor) << row.scene;
    EXPECT_EQ(asked.position, actor->getPosition()) << row.scene;
    EXPECT_EQ(asked.tracked, row.lastActor ? actor->getTrackedPoint() : nullptr) << row.scene;
    EXPECT_TRUE(play_.isDemoFlag(row.flag));
  }
  ASSERT_NE(section_->movies[0].tracked, nullptr);
  EXPECT_EQ(*section_->movies[0].tracked, Vector3f(-1500.0f, 0.0f, 1500.0f)) << "the blue actor's own point";
}

// The nests' scenes on a disc without them, in the story section and
// outside it: the blue nest's extras leave its scene at once, and the red
// nest's scene, which calls the story section back, waits for the
// section's next update.
TEST_F(FirstTimeEvents, NestScenesTheDiscLacksLetTheBlueExtrasGoAndTheStorySectionAnswersTheRed) {
  ASSERT_NE(Game::moviePlayer, nullptr);
  nest(1, Vector3f(1950.0f, 0.0f, 1900.0f));
  nest(0, Vector3f(1900.0f, 0.0f, 2300.0f));
  navi(1)->mController = section_->mControllers[1];
  section_->missingMovies = true;
  for (const bool inSection : {true, false}) {
    SCOPED_TRACE(inSection ? "in the story section" : "outside it");
    Game::tuffMgr->killAll();
    play_.mDemoFlags.resetFlag(kRedNest);
    play_.mDemoFlags.resetFlag(kBlueNest);
    section_->mMissingSceneCount = 0;
    Game::Tuff* blues[2] = {tuff(0, Vector3f(1700.0f, 0.0f, 2100.0f)), tuff(0, Vector3f(1750.0f, 0.0f, 2150.0f))};
    Game::Tuff* yellow = tuff(2, Vector3f(1800.0f, 0.0f, 2000.0f));
    Game::BaseGameSection* section = Game::gameSystem->mSection;
    if (!inSection) Game::gameSystem->mSection = nullptr;
    Game::checkNaviDemo(*navi(1));
    Game::gameSystem->mSection = section;
    EXPECT_TRUE(play_.isDemoFlag(kRedNest) && play_.isDemoFlag(kBlueNest));
    for (Game::Tuff* t : blues) EXPECT_FALSE(t->isInMovie() || t->isMovieExtra()) << "the blue nest's extra is let go";
    EXPECT_FALSE(yellow->isInMovie());
    EXPECT_EQ(section_->mMissingSceneCount, inSection ? 1 : 0)
        << "only the story section's own callback waits for its next update";
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
