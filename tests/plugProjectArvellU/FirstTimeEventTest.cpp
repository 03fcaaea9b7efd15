// The first-time event scenes a captain's surroundings start, row by row:
// the nests by distance and captain, the treasure before the geyser, the
// items by index and hold timer, the rows that need the world live, and
// the nest rows that wait for a tuff of their colour, and the cave
// entrances found once each.
#include <gtest/gtest.h>

#include <type_traits>

#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/GameSystem.h"
#include "Game/ItemCave.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/NaviDemoCheck.h"
#include "Game/NaviState.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/StageList.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "support/course_list.h"
#include "sysVTU/Controller.h"

namespace {

using Game::DemoFlag::kBlueNest;
using Game::DemoFlag::kExitHole;
using Game::DemoFlag::kGeyser;
using Game::DemoFlag::kRedNest;
using Game::DemoFlag::kTreasure;
using Game::DemoFlag::kYellowNest;

class FirstTimeEvents : public story_test::StoryTest {
 protected:
  static std::uint32_t item_id(const char* text) {
    FourCharId id;
    id.setText(text);
    return id.mId;
  }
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
    if constexpr (std::is_base_of_v<Game::Pellet, T>) {
      Game::PelletInitArg arg;
      item->init(&arg);
    } else {
      item->init(nullptr);
    }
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

// The captain's tick runs the checks before the nearby objects: A pressed
// at a hole asks for the hole and still finds the hole's first scene.
TEST_F(FirstTimeEvents, TheCaptainsTickChecksBeforeAHoleTakesIt) {
  Game::ItemHole::Item* hole = place(Game::ItemHole::mgr->birth(), Vector3f(-30.0f, 0.0f, 0.0f), 10.0f);
  ASSERT_TRUE(hole->isOpen());
  Game::Navi* captain = navi(0);
  captain->transit(Game::NSID_Walk, nullptr);
  int holeRequests = 0;
  Game::NaviRequests& requests = Game::NaviRequests::get();
  auto saved = requests.hole;
  static int* counter = nullptr;
  counter = &holeRequests;
  requests.hole = [](Game::BaseItem*, Controller*) { ++*counter; };
  captain->mController->mButton.mTrigger = Game::Navi::kButtonA;
  section_->movies.clear();
  captain->update();
  requests.hole = saved;
  EXPECT_EQ(holeRequests, 1);
  ASSERT_EQ(section_->movies.size(), 1u);
  EXPECT_EQ(section_->movies[0].name, "g0A_cv_find_hole");
  EXPECT_TRUE(play_.isDemoFlag(kExitHole));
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

// A course's cave entrances: each new one reached (its sphere + 60) asks
// for its own scene, turns its radar point from a new cave to a known one
// and is not asked again; an entered cave is no news, and without a
// current course or a live world nothing fires. The marks are the play's
// only: a reset or a load forgets them and the card does not grow.
TEST_F(FirstTimeEvents, ACaveEntranceIsFoundOnceWithinItsReachAndItsRadarPointBecomesAKnownCave) {
  test_support::CourseList courses{{"course0", {{"f_01", 2}, {"f_02", 3}, {"f_03", 1}}, 0, 0, 6}};
  Game::PlayData play;
  Game::playData = &play;
  ASSERT_NE(Game::Radar::mgr, nullptr);
  Game::ItemCave::Mgr caves;
  Game::ItemCave::mgr = &caves;
  const auto entrance = [&](const char* id, const Vector3f& at) {
    Game::ItemCave::GenCaveParm record;
    record.mCaveId.setText(id);
    return static_cast<Game::ItemCave::Item*>(caves.generatorBirth(at, Vector3f(0.0f, 0.0f, 0.0f), &record));
  };
  const auto radarKind = [](Game::Creature* item) {
    for (Game::Radar::Point* p = Game::Radar::mgr->getUsedPoints(); p != nullptr;
         p = static_cast<Game::Radar::Point*>(p->mNext)) {
      if (p->shows(item)) return p->mKind;
    }
    return -1;
  };
  Game::CourseInfo* courseInfo = section_->mCourseInfo;
  section_->mCourseInfo = Game::stageList->getCourseInfo(0);
  play.markCaveFinished(0, item_id("f_03"));
  // f_03 entered before, first in order and beside the captain; f_01 just
  // beyond its reach (radius 50 + 60), f_02 just within.
  Game::ItemCave::Item* entered = entrance("f_03", Vector3f(-20.0f, 0.0f, 0.0f));
  Game::ItemCave::Item* first = entrance("f_01", Vector3f(110.5f, 0.0f, 0.0f));
  Game::ItemCave::Item* second = entrance("f_02", Vector3f(0.0f, 0.0f, -109.5f));
  ASSERT_TRUE(first != nullptr && second != nullptr && entered != nullptr);
  EXPECT_EQ(radarKind(first), Game::Radar::kCaveNew);
  EXPECT_EQ(radarKind(second), Game::Radar::kCaveNew);
  // No current course, then no live world: nothing.
  section_->mCourseInfo = nullptr;
  EXPECT_EQ(check(), Names{});
  section_->mCourseInfo = Game::stageList->getCourseInfo(0);
  Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
  EXPECT_EQ(check(), Names{});
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);

  const int cardSize = play.measure();
  ASSERT_EQ(check(), Names{"g05_find_cave_f_02"});
  EXPECT_EQ(section_->movies[0].actor, second);
  EXPECT_EQ(section_->movies[0].position, second->getPosition());
  EXPECT_EQ(radarKind(second), Game::Radar::kCaveEntered);
  EXPECT_EQ(radarKind(first), Game::Radar::kCaveNew) << "another cave's point stays";
  EXPECT_FALSE(play.isCaveFindDue(0, item_id("f_02")));
  EXPECT_EQ(check(), Names{}) << "found once";
  EXPECT_EQ(play.measure(), cardSize) << "the mark is not written";
  // A tuff in reach of the first: its scene.
  tuff(1, Vector3f(110.5f, 0.0f, 50.0f));
  EXPECT_EQ(check(), Names{"g05_find_cave_f_01"});
  EXPECT_EQ(radarKind(first), Game::Radar::kCaveEntered);
  EXPECT_EQ(check(), Names{});
  play.reset();
  EXPECT_TRUE(play.isCaveFindDue(0, item_id("f_01")));
  EXPECT_TRUE(play.isCaveFindDue(0, item_id("f_02")));
  EXPECT_FALSE(play.isCaveFindDue(0, item_id("zz99"))) << "a cave the course does not list";
  EXPECT_EQ(panics_.only(), "");

  Game::ItemCave::mgr = nullptr;
  section_->mCourseInfo = courseInfo;
  Game::playData = &play_;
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
