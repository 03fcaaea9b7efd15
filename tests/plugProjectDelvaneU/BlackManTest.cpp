// The BlackMan as a cave floor places it: its appearance timer against
// the captain, the coupling with its tyre, the hits it takes, and its
// walking over a small route graph with the game's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/Interaction.h"
#include "Game/MoviePlayer.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectDelvaneU/BlackManFixture.h"

namespace {

using blackman_test::BlackManTest;
namespace BM = Game::BlackMan;
namespace TY = Game::Tyre;

// Length of one frame in seconds at 30 frames a second. The bounds below allow one such step,
// because a timer read after a tick may already lie up to that far past its threshold.
constexpr float kTick = 1.0f / 30.0f;

// The timer values at which the tyre's shadows appear, the tyre drops and
// the BlackMan drops (-99 when it did not happen in the ticks run).
struct Appearance {
  // -99 serves as the "not yet" mark, so it must stay outside the values the timer reaches in
  // these tests. The lowest value starts high instead, so the first sample replaces it.
  float shadows = -99.0f;
  float tyreDrop = -99.0f;
  float manDrop = -99.0f;
  float lowest = 99.0f;
};

// Ticks first and samples afterwards, so each recorded value is the timer just after the tick that
// made the change. The tyre pointer is read once at the start and used in the loop, so the man
// must already have a tyre.
Appearance watch(BM::Obj* m, const std::function<void()>& tick, int ticks) {
  Appearance a;
  TY::Obj* t = m->mTyre;
  for (int i = 0; i < ticks; ++i) {
    tick();
    // Stored only while the field still holds -99, so the first tick with a shadow wins. For a
    // threshold of 1.0 the stored value lies between about 0.967 and 1.0.
    if (a.shadows == -99.0f && t->mShadowShown != 0) a.shadows = m->mTimer;
    // A drop is seen as the static flag going away, for the tyre here and for the man on the next
    // line. An object that was never static would be recorded on the first tick.
    if (a.tyreDrop == -99.0f && !t->isEvent(Game::EnemyFlagA::kStatic)) a.tyreDrop = m->mTimer;
    if (a.manDrop == -99.0f && !m->isEvent(Game::EnemyFlagA::kStatic)) a.manDrop = m->mTimer;
    if (m->mTimer < a.lowest) a.lowest = m->mTimer;
  }
  return a;
}

TEST_F(BlackManTest, TheTimerShowsTheShadowsOnlyWithTheCaptainBeyond100ThenDropsTheTyreAndTheMan) {
  makeMen(4);
  const struct {
    const char* name;
    float captainDistance;
    bool released;
  } cases[] = {{"captain 150 away", 150.0f, true},
               {"captain 90 away", 90.0f, false},
               {"captain 101 away", 101.0f, true},
               {"captain 99 away", 99.0f, false}};
  float x = -1000.0f;
  for (const auto& c : cases) {
    // Each case gets its own man 2000 further along x, so the distance to its captain is the only
    // thing that varies.
    BM::Obj* m = man(Vector3f(x, 20.0f, 0.0f));
    ASSERT_NE(m->mTyre, nullptr) << c.name;
    EXPECT_EQ(m->getCurrStateID(), BM::StateID::kFall);
    EXPECT_FLOAT_EQ(m->mPosition.y, 1120.0f) << "1100 above its placement";
    EXPECT_FLOAT_EQ(m->mTyre->mPosition.y, 1120.0f);
    // The 240 ticks below are eight seconds, so a timer of 5.0 left to run would reach about -3.0,
    // past all three thresholds.
    m->setTimer(5.0f);
    Game::Navi* navi = activeCaptain(Vector3f(x + c.captainDistance, 20.0f, 0.0f));
    const Appearance a = watch(m, [&] { tick(); }, 240);
    if (c.released) {
      EXPECT_LT(a.shadows, 1.0f) << c.name;
      // The lower bound is one tick below the threshold plus a little room for rounding. It also
      // rules out the -99 mark.
      EXPECT_GT(a.shadows, 1.0f - kTick - 1e-4f) << c.name;
      EXPECT_LT(a.tyreDrop, 0.0f) << "one second later";
      EXPECT_GT(a.tyreDrop, -kTick - 1e-4f);
      EXPECT_LT(a.manDrop, -1.25f) << "1.25 s after the tyre";
      EXPECT_GT(a.manDrop, -1.25f - kTick - 1e-4f);
      EXPECT_GT(m->mTyre->mShadowAlpha, 0.01f) << "faded in from -1.0 on";
    } else {
      EXPECT_EQ(a.shadows, -99.0f) << c.name;
      EXPECT_EQ(a.tyreDrop, -99.0f);
      // The hold may begin one tick late, so the lowest value can be a single step under 1.0 but
      // no further.
      EXPECT_GE(a.lowest, 1.0f - kTick - 1e-4f) << "held at 1.0";
    }
    // Takes this case's captain out before the next case places one beside another man.
    navi->setAlive(false);
    x += 2000.0f;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BlackManTest, ItsCurrentAndSecondColoursGoIntoRegisters0And3OfTheShadeMaterial) {
  makeMen(1);
  BM::Obj* m = man(Vector3f(0.0f, 20.0f, 0.0f));
  ASSERT_NE(m->mKageMaterial, nullptr);
  Q3DTevBlock* tev = m->mKageMaterial->mTevBlock;
  ASSERT_NE(tev->getTevColor(0), nullptr);
  const struct {
    const char* name;
    BM::Colour current, second;
  } cases[] = {{"at birth", {181, 192, 174, 255}, {48, 63, 87, 0}}, {"faded", {11, 22, 33, 44}, {55, 66, 77, 88}}};
  for (const auto& c : cases) {
    // The first case writes nothing, so it checks the colours the man was born with. It has to
    // stay first, since the second case overwrites both fields.
    if (std::string(c.name) != "at birth") {
      m->mCurrentColour = c.current;
      m->mSecondColour = c.second;
    }
    // The registers are read only after this call, which is what carries the two colour fields
    // into the material.
    m->changeMaterial();
    const Q3DColorS10 r0 = *tev->getTevColor(0);
    const Q3DColorS10 r3 = *tev->getTevColor(3);
    // Comparing whole vectors of int makes a failure print all four channels at once.
    EXPECT_EQ((std::vector<int>{r0.r, r0.g, r0.b, r0.a}),
              (std::vector<int>{c.current.r, c.current.g, c.current.b, c.current.a}))
        << c.name;
    EXPECT_EQ((std::vector<int>{r3.r, r3.g, r3.b, r3.a}),
              (std::vector<int>{c.second.r, c.second.g, c.second.b, c.second.a}))
        << c.name;
  }
}

TEST_F(BlackManTest, OnTheLastFloorOfY04ItWaitsForACaptainWithin300AndAsksForNoCutScene) {
  makeMen(1);
  cave("y_04", 2, 3);
  BM::Obj* m = man();
  EXPECT_TRUE(m->isFinalFloor());
  // The cast is unchecked and relies on the man's sound object being of this class. A null pointer
  // stays null through it, so the assertion below still catches a missing object.
  auto* boss = static_cast<TSM::EnemyMidBoss*>(m->getJAIObject());
  ASSERT_NE(boss, nullptr);
  EXPECT_FALSE(boss->isActive()) << "the final floor's BlackMan starts quiet";
  EXPECT_EQ(boss->mActivateOnApproach, 1);
  // Ninety ticks are three seconds. A free timer would go from 2.0 to -1.0, so staying near 1.0
  // shows that it is held.
  m->setTimer(2.0f);
  Game::Navi* navi = activeCaptain(Vector3f(0.0f, 20.0f, 320.0f));
  Appearance a = watch(m, [&] { tick(); }, 90);
  EXPECT_EQ(a.shadows, -99.0f) << "320 away: held";
  EXPECT_GE(a.lowest, 1.0f - kTick - 1e-4f);
  // The same man goes on with its timer held near 1.0, and only the captain moves, from 320 to
  // 280, across the limit of 300.
  navi->setPosition(Vector3f(0.0f, 20.0f, 280.0f), false);
  a = watch(m, [&] { tick(); }, 90);
  EXPECT_LT(a.shadows, 1.0f) << "280 away: released";
  EXPECT_LT(a.tyreDrop, 0.0f);
  EXPECT_EQ(m->mMovieRequested, 0);
  EXPECT_FALSE(Game::playData->isDemoFlag(50));

  const struct {
    char cave[5];
    int floor;
    bool final;
  } floors[] = {{"y_04", 1, false}, {"y_03", 2, false}, {"y_04", 2, true}};
  for (const auto& f : floors) {
    // The man is not born again between the rows, so the changing answers show that the floor is
    // looked up at each call. Floors count from zero: floor 2 of 3 is the last.
    cave(f.cave, f.floor, 3);
    EXPECT_EQ(m->isFinalFloor(), f.final) << f.cave << " " << f.floor;
  }
}

TEST_F(BlackManTest, OnAnEarlierFloorOfY04ItsSceneIsAskedOnceAndAMissingSceneLetsTheTyreGo) {
  makeMen(1);
  cave("y_04", 1, 3);
  Game::MoviePlayer movies;
  // The global points at a local object, so it has to be cleared before the test returns, or it
  // would be left dangling.
  Game::moviePlayer = &movies;
  BM::Obj* m = man();
  m->setTimer(2.0f);
  Game::Navi* navi = activeCaptain(Vector3f(0.0f, 20.0f, 150.0f));
  const Appearance a = watch(m, [&] { tick(); }, 90);
  Game::moviePlayer = nullptr;
  EXPECT_LT(a.tyreDrop, 0.0f);
  EXPECT_EQ(m->mMovieRequested, 1);
  EXPECT_TRUE(Game::playData->isDemoFlag(50));
  EXPECT_FALSE(m->mTyre->isInMovie()) << "the disc lacks \"x20_blackman\": its end let the tyre go";
  EXPECT_FALSE(m->mTyre->isMovieExtra());
  navi->setAlive(false);
}

TEST_F(BlackManTest, OnY01ItHasNoTyreAndWithoutATyreManagerItDropsAtOnce) {
  makeMen(2);
  cave("y_01", 0, 2);
  BM::Obj* m = man();
  EXPECT_EQ(m->mTyre, nullptr);
  EXPECT_EQ(m->mWalkMode, BM::kFootWalkMode);
  // It starts out walking at its placement height, with no fall and no 1100 of lift.
  EXPECT_EQ(m->getCurrStateID(), BM::StateID::kWalk);
  EXPECT_FLOAT_EQ(m->mPosition.y, 20.0f);
}

TEST_F(BlackManTest, WithoutATyreManagerItFallsAtOnceAndKeepsRidingMode) {
  makeMen(1, false);
  BM::Obj* m = man();
  EXPECT_EQ(m->mTyre, nullptr);
  EXPECT_EQ(m->getCurrStateID(), BM::StateID::kFall);
  // A missing tyre alone does not mean foot mode: on "y_01" the man walks on foot from birth,
  // while here it keeps riding mode and starts in the fall state.
  EXPECT_EQ(m->mWalkMode, BM::kRidingWalkMode);
  m->setTimer(5.0f);
  tick();
  EXPECT_FALSE(m->isEvent(Game::EnemyFlagA::kStatic)) << "dropped on its first frame";
  // One tick takes 5.0 to about 4.967, so the drop did not wait for the timer to run down.
  EXPECT_GT(m->mTimer, 4.9f);
}

// A BlackMan born with an item to drop hides its radar point while it
// hangs above its tyre; without a tyre, or on the last floor of "y_04",
// the point stays.
TEST_F(BlackManTest, HangingOnItsTyreItKeepsWhatItCarriesOffTheRadar) {
  Game::PelletList::clear();
  Game::PelletList::add(4, "spray");
  // A pellet manager and radar of this test's own; the fixture's come back
  // at the end.
  Game::PelletMgr* fixturePellets = Game::pelletMgr;
  Game::Radar::Mgr* fixtureRadar = Game::Radar::mgr;
  Game::pelletMgr = new Game::PelletMgr();
  Game::pelletMgr->setupResources();
  Game::Radar::mgr = new Game::Radar::Mgr();
  // Walks the radar's list of used points and compares by object address, so it answers for one
  // particular enemy and not for its kind.
  auto shown = [](const void* object) {
    for (auto* p = Game::Radar::mgr->getUsedPoints(); p != nullptr; p = static_cast<Game::Radar::Point*>(p->getNext())) {
      if (p->shows(object)) return true;
    }
    return false;
  };
  auto carrying = [&](const Vector3f& at) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mTreasureCode = 0x400;
    Game::EnemyBase* enemy = general()->birth(Game::BlackMan::kEnemyType, arg);
    // The radar is looked at between birth and init, because birth adds the point and init is
    // where a hanging man takes it off. EXPECT is used since ASSERT cannot return from a lambda
    // that yields a value.
    EXPECT_TRUE(shown(enemy)) << "the drop code puts it on the radar";
    enemy->init(nullptr);
    return static_cast<BM::Obj*>(enemy);
  };
  makeMen(3);
  BM::Obj* riding = carrying(Vector3f(0.0f, 20.0f, 0.0f));
  ASSERT_NE(riding->mTyre, nullptr);
  EXPECT_FALSE(shown(riding));
  // The cave changes between births, so each man decides about its point by the floor that is
  // current at its own init.
  cave("y_04", 2, 3);
  BM::Obj* last = carrying(Vector3f(500.0f, 20.0f, 0.0f));
  ASSERT_NE(last->mTyre, nullptr);
  EXPECT_TRUE(shown(last)) << "the last floor of y_04 keeps it";
  cave("y_01", 0, 2);
  BM::Obj* onFoot = carrying(Vector3f(-500.0f, 20.0f, 0.0f));
  EXPECT_EQ(onFoot->mTyre, nullptr);
  EXPECT_TRUE(shown(onFoot)) << "without a tyre it keeps it";
  // The enemies go while this test's radar and pellet manager still exist; both are deleted just
  // below.
  general()->killAllEnemies();
  delete Game::Radar::mgr;
  Game::Radar::mgr = fixtureRadar;
  delete Game::pelletMgr;
  Game::pelletMgr = fixturePellets;
  Game::PelletList::clear();
}

TEST_F(BlackManTest, HitsReachItOnlyOffItsTyreAndAPurpleTuffKnocksTheTyreOver) {
  makeMen(3);
  // Riding: a tuff's damage never reaches it.
  BM::Obj* rider = man(Vector3f(-1000.0f, 20.0f, 0.0f));
  ride(rider);
  Game::Tuff* red = tuff(Vector3f(-1000.0f, 20.0f, 40.0f), 0);
  Game::Tuff* purple = tuff(Vector3f(-1000.0f, 20.0f, 40.0f), 3);
  // Cleared so that the checks that follow see only the damage of this step. The same is done
  // before the later steps.
  rider->mDamageThisFrame = 0.0f;
  EXPECT_FALSE(rider->damageCallback(red, 30.0f, nullptr));
  EXPECT_FALSE(rider->damageCallback(purple, 30.0f, nullptr));
  EXPECT_FLOAT_EQ(rider->mDamageThisFrame, 0.0f);

  // A purple tuff walking into it lays the rolling tyre down; a red one is
  // only flicked.
  Game::CollEvent event;
  event.mCollidingCreature = red;
  rider->collisionCallback(event);
  EXPECT_EQ(rider->mTyre->getCurrStateID(), TY::StateID::kMove);
  EXPECT_EQ(rider->getJAIObject()->lastSound(), 22903u);
  event.mCollidingCreature = purple;
  rider->collisionCallback(event);
  EXPECT_EQ(rider->mTyre->getCurrStateID(), TY::StateID::kFreeze) << "knocked over";
  EXPECT_FLOAT_EQ(rider->mDamageThisFrame, 0.0f) << "hurts nothing";
  // The collision changes the tyre's state at once, but the man reacts only in its own state step,
  // so one tick is needed before Bend can be seen.
  tick();
  EXPECT_EQ(rider->getCurrStateID(), BM::StateID::kBend) << "the walk step answers a fallen tyre";

  // Bent over its tyre: the hit goes to the tyre (the tyre was ridden).
  rider->mDamageThisFrame = 0.0f;
  rider->mTyre->mDamageThisFrame = 0.0f;
  // The return value is true although the man's own damage stays at zero: the hit counts as taken
  // and all 30 land on the tyre.
  EXPECT_TRUE(rider->damageCallback(red, 30.0f, nullptr));
  EXPECT_FLOAT_EQ(rider->mDamageThisFrame, 0.0f);
  EXPECT_FLOAT_EQ(rider->mTyre->mDamageThisFrame, 30.0f);

  // Hip drops in Bend go to the tyre, 0.1 a drop while petrified.
  const struct {
    bool stone;
    float tyreTakes;
  } drops[] = {{false, 40.0f}, {true, 0.1f}};
  for (const auto& d : drops) {
    // The flag is never cleared again, so the petrified row has to come last.
    if (d.stone) rider->mFlagsA |= Game::EnemyFlagA::kPetrified;
    rider->mTyre->mDamageThisFrame = 0.0f;
    // Unlike the hit above, a hip drop returns false even though the tyre takes the damage.
    EXPECT_FALSE(rider->hipdropCallback(red, 40.0f, nullptr));
    EXPECT_FLOAT_EQ(rider->mTyre->mDamageThisFrame, d.tyreTakes) << d.stone;
    EXPECT_TRUE(rider->isEvent(Game::EnemyFlagA::kSquash));
  }

  // Tired on foot: a thrown purple tuff freezes and hurts it; a purple one
  // on the floor does not.
  BM::Obj* tired = man(Vector3f(1000.0f, 20.0f, 0.0f));
  // The man is born with a tyre and turned into a walker by hand: the tyre pointer and the walk
  // mode have to change together, as riding mode would not fit a man without a tyre.
  tired->mTyre = nullptr;
  tired->mWalkMode = BM::kFootWalkMode;
  tired->restoreMass();
  tired->mFsm->transit(tired, BM::StateID::kTired, nullptr);
  Game::Tuff* walking = tuff(Vector3f(1000.0f, 20.0f, 40.0f), 3);
  // The floor triangle marks this tuff as standing on the ground. The thrown one below gets none
  // and starts 40 higher.
  walking->mBounceTriangle = &map_->mFloorTriangle;
  tired->mDamageThisFrame = 0.0f;
  EXPECT_FALSE(tired->damageCallback(walking, 30.0f, nullptr));
  EXPECT_EQ(tired->getCurrStateID(), BM::StateID::kTired);
  Game::Tuff* thrown = tuff(Vector3f(1000.0f, 60.0f, 40.0f), 3);
  EXPECT_TRUE(tired->damageCallback(thrown, 30.0f, nullptr));
  EXPECT_EQ(tired->getCurrStateID(), BM::StateID::kFreeze);
  EXPECT_FLOAT_EQ(tired->mDamageThisFrame, 30.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Walking.

class BlackManWalkTest : public BlackManTest {
 protected:
  // A man on the route at way point `at` coming from `from`.
  BM::Obj* placed(int at, int from, bool riding) {
    // The man is born on the way point itself, so its position agrees with the current index set
    // below.
    BM::Obj* m = man(routes_->getWayPoint(static_cast<std::int16_t>(at))->mPosition);
    if (!riding) {
      m->mTyre = nullptr;
      m->mWalkMode = BM::kFootWalkMode;
    }
    // Set after birth, so these two replace whatever route indices the man had picked by then.
    m->mCurrWayPoint = static_cast<std::uint16_t>(at);
    m->mPrevWayPoint = static_cast<std::uint16_t>(from);
    return m;
  }
  // The way points chosen from the same start over many draws.
  std::vector<int> choices(BM::Obj* m, int at, int from, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      // Both indices are put back before every draw, because a choice moves the current one into
      // the previous one. Without this the man would wander through the graph instead of choosing
      // from one place.
      m->mCurrWayPoint = static_cast<std::uint16_t>(at);
      m->mPrevWayPoint = static_cast<std::uint16_t>(from);
      m->chooseNextWayPoint();
      out.push_back(m->mCurrWayPoint);
    }
    return out;
  }
};

TEST_F(BlackManWalkTest, ASingleLinkTurnsItBackAndAnUnknownWayPointIsAFatalReport) {
  // 0 - 1 - 2 in a line; 2's only link leads back to 1.
  route({{Vector3f(0, 20, 0), {1}}, {Vector3f(300, 20, 0), {0, 2}}, {Vector3f(600, 20, 0), {1}}});
  makeMen(1);
  BM::Obj* m = placed(2, 1, true);
  m->chooseNextWayPoint();
  EXPECT_EQ(m->mCurrWayPoint, 1) << "back the way it came";
  EXPECT_EQ(m->mPrevWayPoint, 2);
  // A choice also moves the target point, here to way point 1 at x 300.
  EXPECT_FLOAT_EQ(m->mTargetPoint.x, 300.0f);

  // The route has only the points 0 to 2, so 77 cannot be found. The fixture collects the fatal
  // report as text, which lets the test read it.
  m->mCurrWayPoint = 77;
  m->chooseNextWayPoint();
  EXPECT_NE(panics_.only().find("no way point 77"), std::string::npos);
}

TEST_F(BlackManWalkTest, OnFootTheCandidateNearestTheCaptainIsAvoidedRidingThePreviousOne) {
  // A hub (0) with four spokes; each spoke has a further link so it counts.
  route({{Vector3f(0, 20, 0), {1, 2, 3, 4}},
         {Vector3f(400, 20, 0), {0, 5}},
         {Vector3f(-400, 20, 0), {0, 5}},
         {Vector3f(0, 20, 400), {0, 5}},
         {Vector3f(0, 20, -400), {0, 5}},
         {Vector3f(5000, 20, 5000), {1, 2, 3, 4}}});
  makeMen(2);
  // The captain stands 50 from way point 1, about 602 from points 3 and 4, and 850 from point 2,
  // so the nearest candidate is clear.
  activeCaptain(Vector3f(450.0f, 20.0f, 0.0f));

  BM::Obj* walker = placed(0, 4, false);
  // Starts the count of random draws. It is read right after the 200 choices, before anything else
  // can draw.
  markDraws();
  const std::vector<int> onFoot = choices(walker, 0, 4, 200);
  const int footDraws = draws();
  int nearest = 0;
  for (int c : onFoot) nearest += c == 1 ? 1 : 0;
  EXPECT_EQ(nearest, 0) << "way point 1 is nearest the captain";
  EXPECT_GE(footDraws, 200) << "at least one draw a choice";
  EXPECT_LT(footDraws, 2000) << "at most ten a choice";

  // Riding with nothing within fp14 of any candidate: the previous way
  // point is never taken again.
  Game::naviMgr->getAt(0)->setAlive(false);
  BM::Obj* rider = placed(0, 4, true);
  for (int c : choices(rider, 0, 4, 200)) EXPECT_NE(c, 4);
  // A captain by way point 2 within fp14 makes it the choice.
  Game::naviMgr->getAt(0)->setAlive(true);
  // This is 20 from way point 2 and far from the others. Five choices are enough, as the captain
  // now settles the result in place of the random draw.
  Game::naviMgr->getAt(0)->setPosition(Vector3f(-420.0f, 20.0f, 0.0f), false);
  for (int c : choices(rider, 0, 4, 5)) EXPECT_EQ(c, 2);
}

TEST_F(BlackManWalkTest, StandingStillSixtyWalkFramesStartsTheStuckHandlingAndAfter300FramesItRidesFaster) {
  route({{Vector3f(0, 20, 0), {1}}, {Vector3f(3000, 20, 0), {0}}});
  makeMen(1);
  BM::Obj* m = placed(0, 0, true);
  ride(m);
  // Standing still: fp06 is 0 for the first stage.
  m->parms()->mGeneral.mSpeed.mValue = 0.0f;
  // The man is placed with 0 as both current and previous point, so the target is set by hand to
  // the far end of the link.
  m->mTargetPoint = Vector3f(3000.0f, 20.0f, 0.0f);
  // A quarter turn faces along +x, straight at the target. Man and tyre get the same angle, so no
  // turning is mixed into the frames counted.
  m->mFaceDir = m->mTyre->mFaceDir = 1.5707964f;
  const float fp06 = m->parms()->mGeneral.mSpeed();
  const float fp05 = m->proper().mStage2Speed();
  // The two stages can be told apart by speed only if their values differ, so this is checked
  // before the run.
  ASSERT_NE(fp06, fp05);
  int stuckAt = -1;
  int checksDuringCooldown = 0;
  std::vector<float> speeds;
  for (int frame = 1; frame <= 305; ++frame) {
    tick();
    // Horizontal speed asked for, leaving out y. Frames count from 1 and the vector from 0, so
    // speeds[300] belongs to frame 301.
    speeds.push_back(std::sqrt(m->mTargetVelocity.x * m->mTargetVelocity.x + m->mTargetVelocity.z * m->mTargetVelocity.z));
    if (stuckAt < 0 && m->mStuckCooldown > 0) stuckAt = frame;
    // The frame that starts the cooldown is left out; from the next one on, the check counter must
    // stay at zero while the cooldown lasts.
    if (stuckAt > 0 && frame > stuckAt && m->mStuckCooldown > 0 && m->mStuckCheckFrames != 0) ++checksDuringCooldown;
  }
  EXPECT_EQ(stuckAt, 61) << "the 61st walk frame finds it moved less than 10";
  EXPECT_EQ(checksDuringCooldown, 0) << "no checks while the cooldown runs";
  EXPECT_NEAR(speeds[300], fp06, 1e-3f) << "frame 301 still the first stage";
  EXPECT_NEAR(speeds[301], fp05, 1e-3f) << "frame 302 rides at fp05";
  EXPECT_EQ(m->mSecondStage, 1);
}

}  // namespace

namespace {

// The BlackMan's life on a floor: hanging, dropping with its tyre,
// lifting and mounting it and riding the route, as a trace of its state
// names (the golden) with the draws it made.
TEST_F(BlackManWalkTest, ItsStateTraceFromTheTimerToTheRideIsTheGameOne) {
  route({{Vector3f(0, 20, 0), {1, 2}},
         {Vector3f(600, 20, 0), {0, 2}},
         {Vector3f(0, 20, 600), {0, 1}}});
  makeMen(1);
  BM::Obj* m = man(Vector3f(0.0f, 20.0f, 0.0f));
  m->setTimer(2.0f);
  // About 566 from the man, beyond the 100 that would hold the timer at 1.0.
  activeCaptain(Vector3f(-400.0f, 20.0f, -400.0f));
  std::vector<std::string> trace;
  std::string last;
  for (int tick = 0; tick < 900; ++tick) {
    // The loop variable hides the fixture's method of the same name, so the call needs "this".
    this->tick();
    const std::string name = m->mFsm->getCurrName(m);
    // Only changes are kept, sampled once a tick, so a state entered and left within one tick does
    // not show in the trace.
    if (name != last) {
      trace.push_back(name);
      last = name;
    }
  }
  const std::vector<std::string> golden = {"fall", "recover", "walk"};
  EXPECT_EQ(trace, golden);
  EXPECT_EQ(m->mTyre->getCurrStateID(), TY::StateID::kMove) << "riding";
  EXPECT_EQ(m->mPrevWayPoint, 1) << "it rode to way point 1 and turns on along the route";
  // More than half of the 600 from the start to way point 1, so the man has really travelled and
  // not just switched its indices.
  EXPECT_GT(m->mPosition.x, 300.0f);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
