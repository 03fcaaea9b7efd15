// The pellet's state machine as the pellet's frame runs it: the first
// state and scale by appear kind with its draws, the state queries, the
// growth out of the ground after its delay, and the suction into a nest
// that is not ready at first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Game/PelletList.h"
#include <cstdio>
#include "Game/ItemHoney.h"
#include "Game/Onyon.h"
#include "TSM/ObjBase.h"
#include "Game/Pellet.h"
#include "Game/PelletState.h"
#include "Game/WorkItem.h"
#include "plugProjectArvellU/PelletSectionFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;

std::uint32_t afterDraws(std::uint32_t state, int n) {
  for (int i = 0; i < n; ++i) state = state * 1103515245u + 12345u;
  return state;
}

class PelletStateTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    itemEffectLog().clear();
  }
  void TearDown() override {
    delete ItemOnyon::mgr;
    ItemOnyon::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  static void start(Pellet& pellet, int appear) {
    PelletInitArg arg;
    arg.mState = static_cast<std::int16_t>(appear);
    pellet.init(&arg);
    pellet.setPosition(Vector3f(100.0f, 5.0f, 0.0f), false);
  }
};

TEST_F(PelletStateTest, TheAppearKindChoosesTheFirstStateItsScaleAndItsDraws) {
  struct Case {
    int appear;
    int state;
    float scale;
    int draws;
  };
  const Case cases[] = {{-1, PELSTATE_ScaleAppear, 0.01f, 3}, {0, PELSTATE_Normal, 1.0f, 0},
                        {1, PELSTATE_Appear, 0.01f, 4},       {2, PELSTATE_ScaleAppear, 0.01f, 3},
                        {3, PELSTATE_Zukan, 1.0f, 0},         {7, PELSTATE_ScaleAppear, 0.01f, 3}};
  for (const Case& c : cases) {
    Pellet pellet;
    const std::uint32_t before = qstl::rng::get_sim_state();
    start(pellet, c.appear);
    EXPECT_EQ(pellet.getStateID(), c.state) << c.appear;
    EXPECT_FLOAT_EQ(pellet.mScale.x, c.scale) << c.appear;
    EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(before, c.draws)) << c.appear;
  }
  // What each state answers: pickable only lying, buried in Bury and Up,
  // not yet appeared while growing.
  struct Query {
    int state;
    bool pickable, buried, appeared;
  };
  const Query queries[] = {{PELSTATE_Normal, true, false, true},  {PELSTATE_Bury, false, true, true},
                           {PELSTATE_Up, false, true, true},      {PELSTATE_Appear, false, false, false},
                           {PELSTATE_ScaleAppear, false, false, false}, {PELSTATE_Zukan, false, false, true}};
  for (const Query& q : queries) {
    Pellet pellet;
    start(pellet, 0);
    pellet.mFsm->transit(&pellet, q.state, nullptr);
    EXPECT_EQ(pellet.isPickable(), q.pickable) << q.state;
    EXPECT_EQ(pellet.isBuried(), q.buried) << q.state;
    EXPECT_EQ(pellet.isAppeared(), q.appeared) << q.state;
  }
  // Unknown ids stop the game; GoalWait needs its nest.
  Pellet pellet;
  start(pellet, 0);
  pellet.mFsm->transit(&pellet, PELSTATE_Count, nullptr);
  pellet.mFsm->transit(&pellet, PELSTATE_GoalWait, nullptr);
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"T2Assert", "T2Assert"}));
  panics_.messages().clear();
}

TEST_F(PelletStateTest, APelletGrowingOutOfTheGroundWaitsItsDelayThenGrowsWobblesAndLies) {
  Pellet pellet;
  start(pellet, 1);
  auto* appear = static_cast<PelletAppearState*>(pellet.mCurrentState);
  ASSERT_EQ(pellet.getStateID(), PELSTATE_Appear);
  const float dt = sys->mDeltaTime;
  float time = 0.0f;
  std::vector<float> scales;
  int frames = 0;
  while (pellet.getStateID() == PELSTATE_Appear && frames < 1000) {
    const float before = time;
    pellet.doAI();
    time += dt;
    ++frames;
    if (before < appear->mDelay) {
      EXPECT_FLOAT_EQ(pellet.mScale.x, 0.01f) << "frame " << frames;
    }
    scales.push_back(pellet.mScale.x);
  }
  ASSERT_EQ(pellet.getStateID(), PELSTATE_Normal);
  EXPECT_GE(time, appear->mDelay + appear->mGrowTime + appear->mWobbleTime);
  EXPECT_FLOAT_EQ(pellet.mScale.x, 1.0f) << "full size at the end";
  float largest = 0.0f;
  for (float s : scales) largest = s > largest ? s : largest;
  EXPECT_GT(largest, 1.0f) << "it wobbled past full size";
  EXPECT_EQ(itemEffectLog(), std::vector<std::string>{"TTsuyuGrowon"}) << "the dew once";
}

TEST_F(PelletStateTest, ASuckedPelletWaitsForANestThatIsNotReadyThenFliesInFromWhereItIs) {
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* ship = ItemOnyon::mgr->birth(Onyon::kShip, 0);
  ASSERT_NE(ship, nullptr);
  ship->init(nullptr);
  ship->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  ship->mShipState = Onyon::kOpening;
  Pellet pellet;
  start(pellet, 0);
  pellet.setVelocity(Vector3f(3.0f, 0.0f, 4.0f));
  InteractSuck suck(ship);
  ASSERT_TRUE(pellet.stimulate(suck));
  EXPECT_EQ(pellet.getStateID(), PELSTATE_GoalWait);
  EXPECT_TRUE(pellet.isAlive());
  pellet.doAI();
  ASSERT_EQ(pellet.getStateID(), PELSTATE_Goal);
  EXPECT_FALSE(pellet.isAlive()) << "no longer on the field";
  // Two seconds: past the wait, yet the ship is still opening.
  for (int i = 0; i < 120; ++i) pellet.doAI();
  EXPECT_EQ(pellet.getPosition(), Vector3f(100.0f, 5.0f, 0.0f));
  EXPECT_EQ(pellet.getVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
  // Open now; the pellet was moved meanwhile: it starts from there.
  ship->mShipState = Onyon::kOpen;
  pellet.mPosition = Vector3f(60.0f, 5.0f, 30.0f);
  pellet.doAI();
  EXPECT_EQ(pellet.getPosition(), Vector3f(60.0f, 5.0f, 30.0f));
  const Vector3f intake = ship->getIntakePos();
  float last = length(pellet.getPosition() - intake);
  int frames = 0;
  while (pellet.getStateID() == PELSTATE_Goal && frames < 600) {
    pellet.doAI();
    ++frames;
    if (pellet.getStateID() != PELSTATE_Goal) break;
    const float d = length(pellet.getPosition() - intake);
    EXPECT_LE(d, last) << "frame " << frames;
    last = d;
  }
  EXPECT_EQ(pellet.getStateID(), PELSTATE_Normal) << "taken in after " << frames;
  EXPECT_FALSE(pellet.isAlive());
  EXPECT_LT(last, 60.0f);
  EXPECT_EQ(panics_.only(), "");
}

// The story's deliveries to the ship under a movie player that is busy, so
// each scene asked of it waits in its queue (the recorder of what was
// asked): the first treasure of a config plays its scene and stays for it,
// the second plays none and is killed; a fruit gives the ship its juice
// with no scene once its first scene was seen.
TEST_F(PelletStateTest, TheShipPlaysAFirstTreasuresSceneOnceAndAFruitGivesJuiceWithoutOne) {
  gameSystem->mMode = kModeStory;
  pellet_test::SectionHolder section;
  PelletList::clear();
  PelletList::add(PelletList::kOtakara, "gold");
  PelletList::add(PelletList::kFruit, "berry");
  PlayData data;
  playData = &data;
  movieList = new MovieList();
  // The treasure's scene names the config it shows.
  for (const char* scene : {"s10_suck_treasure", "s11_dope_first_b"}) {
    auto* config = new MovieConfig();
    std::snprintf(config->mFolder, sizeof config->mFolder, "%s", scene);
    if (scene[2] == '0') std::snprintf(config->mDemoName, sizeof config->mDemoName, "%s", "gold");
    movieList->mRoot.add(config);
  }
  MoviePlayer movie;
  movie.mFlags = MoviePlayer::kActive;
  moviePlayer = &movie;
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* ship = ItemOnyon::mgr->birth(Onyon::kShip, 0);
  ASSERT_NE(ship, nullptr);
  ship->init(nullptr);
  ship->mShipState = Onyon::kOpen;
  auto deliver = [&](Pellet& pellet, int kind, int colour) {
    PelletInitArg arg;
    arg.mListKind = kind;
    arg.mConfigIndex = 0;
    arg.mColour = static_cast<std::int16_t>(colour);
    pellet.init(&arg);
    pellet.setPosition(Vector3f(40.0f, 5.0f, 0.0f), false);
    PelletGoalStateArg goal(ship);
    pellet.mFsm->transit(&pellet, PELSTATE_Goal, &goal);
    return static_cast<PelletGoalState*>(pellet.mCurrentState)->mCutScene;
  };
  auto suckIn = [](Pellet& pellet) {
    for (int i = 0; i < 600 && pellet.getStateID() == PELSTATE_Goal; ++i) pellet.doAI();
  };
  Pellet first;
  EXPECT_EQ(deliver(first, PelletList::kOtakara, 0), 1);
  EXPECT_EQ(movie.getQueuedCount(), 1) << "s10_suck_treasure asked";
  EXPECT_TRUE(first.isInMovie());
  EXPECT_TRUE(ship->isInMovie());
  suckIn(first);
  EXPECT_EQ(first.getObjType(), 1025);
  EXPECT_TRUE(first.mCurrentState != nullptr && first.getStateID() == PELSTATE_Normal);
  Pellet second;
  EXPECT_EQ(deliver(second, PelletList::kOtakara, 0), 0) << "not the first";
  EXPECT_EQ(movie.getQueuedCount(), 1);
  suckIn(second);
  EXPECT_FALSE(second.isAlive());
  // A blue fruit (colour 1): its first scene, then juice alone.
  Pellet fruit;
  EXPECT_EQ(deliver(fruit, PelletList::kFruit, 1), 1);
  EXPECT_EQ(movie.getQueuedCount(), 2) << "s11_dope_first_b asked";
  EXPECT_TRUE(data.isDemoFlag(28));
  const int juice[2] = {data.getDope(1), data.getDopeBerries(1)};
  Pellet more;
  EXPECT_EQ(deliver(more, PelletList::kFruit, 1), 0);
  EXPECT_EQ(movie.getQueuedCount(), 2);
  EXPECT_TRUE(data.getDope(1) != juice[0] || data.getDopeBerries(1) == juice[1] + 1) << "one more juice";
  // A section without the ship's view: no scene and no juice.
  section->mShipView = false;
  const int had[2] = {data.getDope(1), data.getDopeBerries(1)};
  Pellet unseen;
  EXPECT_EQ(deliver(unseen, PelletList::kFruit, 1), 0);
  EXPECT_EQ(movie.getQueuedCount(), 2);
  EXPECT_EQ(data.getDope(1), had[0]);
  EXPECT_EQ(data.getDopeBerries(1), had[1]);
  movie.clearQueue();
  moviePlayer = nullptr;
  delete movieList;
  movieList = nullptr;
  playData = nullptr;
  PelletList::clear();
  EXPECT_EQ(panics_.only(), "");
}

// An item's scene at the ship carries its display flags (one more for the
// first eight items); the juice that completes a spray brings that spray's
// scene once a save, with the spray waiting in its own scene state as one
// of the scene's actors.
TEST_F(PelletStateTest, AnItemsSceneCarriesItsDisplayFlagsAndACompletedSprayBringsItsDrop) {
  gameSystem->mMode = kModeStory;
  pellet_test::SectionHolder section;
  new TSM::ObjMgr();
  ItemHoney::mgr = new ItemHoney::Mgr();
  ItemHoney::mgr->loadResources();
  PelletList::clear();
  for (int i = 0; i < 9; ++i) PelletList::add(PelletList::kItem, ("tool" + std::to_string(i)).c_str());
  PelletList::add(PelletList::kFruit, "berry");
  PlayData data;
  playData = &data;
  movieList = new MovieList();
  // The item scenes name the item they show.
  const char* const scenes[][2] = {{"s17_suck_equipment", "tool7"},
                                   {"s17_suck_equipment", "tool8"},
                                   {"s11_dope_first_r", ""},
                                   {"s11_dopebin_first_r", ""}};
  for (const auto& scene : scenes) {
    auto* config = new MovieConfig();
    std::snprintf(config->mFolder, sizeof config->mFolder, "%s", scene[0]);
    std::snprintf(config->mDemoName, sizeof config->mDemoName, "%s", scene[1]);
    movieList->mRoot.add(config);
  }
  MoviePlayer movie;
  movie.mFlags = MoviePlayer::kActive;
  moviePlayer = &movie;
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* ship = ItemOnyon::mgr->birth(Onyon::kShip, 0);
  ASSERT_NE(ship, nullptr);
  ship->init(nullptr);
  ship->setPosition(Vector3f(-30.0f, 0.0f, 70.0f), false);
  auto deliver = [&](Pellet& pellet, int kind, int index, int colour) {
    PelletInitArg arg;
    arg.mListKind = kind;
    arg.mConfigIndex = index;
    arg.mColour = static_cast<std::int16_t>(colour);
    pellet.init(&arg);
    pellet.setPosition(Vector3f(40.0f, 5.0f, 0.0f), false);
    PelletGoalStateArg goal(ship);
    pellet.mFsm->transit(&pellet, PELSTATE_Goal, &goal);
    return static_cast<PelletGoalState*>(pellet.mCurrentState)->mCutScene;
  };
  auto lastQueued = [&]() -> MoviePlayArg* {
    CNode* node = movie.mQueue.getChild();
    while (node != nullptr && node->getNext() != nullptr) node = node->getNext();
    return node != nullptr ? &static_cast<MovieContext*>(node)->mArg : nullptr;
  };
  const struct {
    int index;
    std::uint32_t flags;
  } items[] = {{7, 0xC001100Bu}, {8, 0xC001100Au}};
  Pellet tools[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(deliver(tools[i], PelletList::kItem, items[i].index, 0), 1) << items[i].index;
    ASSERT_NE(lastQueued(), nullptr);
    EXPECT_STREQ(lastQueued()->mFolder, "s17_suck_equipment");
    EXPECT_EQ(lastQueued()->mCallbackParam, items[i].flags) << items[i].index;
  }
  // Red fruit: the first scene, then juice alone until a spray is
  // complete.
  Pellet fruit[16];
  EXPECT_EQ(deliver(fruit[0], PelletList::kFruit, 0, 0), 1) << "s11_dope_first_r";
  const int sprays = data.getDope(0);
  int n = 1;
  for (; n < 15 && data.getDope(0) == sprays; ++n) {
    const int scene = deliver(fruit[n], PelletList::kFruit, 0, 0);
    if (data.getDope(0) == sprays) {
      EXPECT_EQ(scene, 0) << "juice " << n;
      EXPECT_EQ(ItemHoney::mgr->mActiveCount, 0);
    } else {
      EXPECT_EQ(scene, 1) << "the spray is complete";
    }
  }
  ASSERT_EQ(data.getDope(0), sprays + 1);
  EXPECT_STREQ(lastQueued()->mFolder, "s11_dopebin_first_r");
  EXPECT_TRUE(data.isDemoFlag(29));
  ASSERT_EQ(ItemHoney::mgr->mActiveCount, 1);
  ItemHoney::Item* spray = ItemHoney::mgr->getAt(0);
  EXPECT_EQ(spray->mHoneyKind, 1) << "the red spray";
  EXPECT_EQ(spray->getStateID(), ItemHoney::kDemo);
  EXPECT_TRUE(spray->isInMovie()) << "an actor of the spray's scene";
  EXPECT_FALSE(spray->isMovieExtra());
  EXPECT_EQ(spray->getPosition().x, -30.0f);
  EXPECT_EQ(spray->getPosition().z, 70.0f);
  movie.clearQueue();
  moviePlayer = nullptr;
  delete movieList;
  movieList = nullptr;
  playData = nullptr;
  PelletList::clear();
  for (int i = 0; i < ItemHoney::mgr->mMax; ++i) delete static_cast<TSM::Creature*>(ItemHoney::mgr->getAt(i)->mSoundObj);
  delete ItemHoney::mgr;
  ItemHoney::mgr = nullptr;
  delete TSM::ObjMgr::sInstance;
  EXPECT_EQ(panics_.only(), "");
}

// The versus yellow marble goes to an onyon only; GoalWait needs its nest.
TEST_F(PelletStateTest, AYellowMarbleForTheShipAndAGoalWaitWithoutANestAreFatal) {
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* ship = ItemOnyon::mgr->birth(Onyon::kShip, 0);
  ship->init(nullptr);
  Pellet waiting;
  start(waiting, 0);
  waiting.mFsm->transit(&waiting, PELSTATE_GoalWait, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  gameSystem->mMode = kModeVersus;
  Pellet marble;
  start(marble, 0);
  marble.mVsKind = Pellet::kVsYellowMarble;
  PelletGoalStateArg goal(ship);
  marble.mFsm->transit(&marble, PELSTATE_Goal, &goal);
  EXPECT_EQ(panics_.only(), "not onyon 1027\n");
  gameSystem->mMode = kModeStory;
}

}  // namespace
