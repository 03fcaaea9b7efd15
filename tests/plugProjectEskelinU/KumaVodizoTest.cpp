// The KumaVodizo and its LeafVodizo kind as the game runs them: managers
// made by the factory on the flat floor, a small way-point net, captains
// and tuffs as prey and test motions (the walk and the turn loop; the bite
// bites at frame 10 and swallows at 15, the missed bite lands at 5, the
// death thuds at 10, the rebirth shakes off at 5).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/KumaKovodizo.h"
#include "Game/KumaVodizo.h"
#include "Game/LeafVodizo.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/TuffAI.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace KV = Game::KumaVodizo;
namespace LV = Game::LeafVodizo;
namespace ID = Game::KumaVodizo::StateID;

constexpr float kPi = 3.1415927f;

// The row order has to match the frame counts in motions_. The loops of the walk and the turn end
// at 19 and 11, the last of their 20 and 12 frames.
constexpr const char* kMotions =
    "9\nbite vb.bck 10 2 15 3 -1\ndead vd.bck 10 2 -1\nflick vf.bck 8 2 -1\nwalk vw.bck 0 0 19 1 -1\n"
    "carcass vc.bck -1\nlost vl.bck -1\nturn vt.bck 0 0 11 1 -1\nmiss vm.bck 5 2 -1\n"
    "rebirth vr.bck 5 2 8 3 12 4 -1\n";

const std::vector<std::string> kJoints = {"root", "ago", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"};

// The fixture makes no enemies of its own. A test calls makeKinds() first and then bears what it
// needs; way points are added before the birth if the bear is to start from them, or after it if
// it is to be born without a net.
class KumaVodizoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // Six thousand across, which takes in the farthest places used: the birth at 2500, 2500 and
    // the captains and tuffs set aside at 2000, 2000.
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    insertModels({{"KumaVodizo", kJoints},
                  {"LeafVodizo", {"root", "ago", "kamu1", "kamu2", "kamu3", "asiL", "asiR"}},
                  {"KumaKovodizo", {"root", "ago", "kamu", "asiL", "asiR"}}});
  }
  void TearDown() override {
    // The map manager lets go of the net before the net is deleted, so it does not keep a pointer
    // to freed memory.
    if (Game::mapMgr != nullptr) Game::mapMgr->mRouteMgr = nullptr;
    // The net lives on the heap the fixture lets go.
    delete routes_;
    routes_ = nullptr;
    // Tests that make a gauge manager may leave it behind, on purpose or by stopping at a failed
    // assertion. Where there is none, deleting null does nothing.
    delete Game::lifeGaugeMgr;
    Game::lifeGaugeMgr = nullptr;
    FamilyTest::TearDown();
  }
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    // All kinds are counted before the one allocation, and the managers are fetched for their
    // motions after it. The count is narrowed to eight bits, so it has to stay below 256.
    for (const auto& [type, n] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(n), nullptr);
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) animate(general()->getEnemyMgr(kind.first), motions_);
  }
  // Serves both kinds, as LV::Obj derives from KV::Obj. A test that needs the leaf's own members
  // casts the result down again.
  KV::Obj* bear(const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f), float faceDir = 0.0f, int type = KV::kType) {
    return static_cast<KV::Obj*>(bearAt(type, at, faceDir));
  }
  static Game::EnemyParmsBase::Parms& g(KV::Obj* v) { return v->parms()->mGeneral; }
  // A way point of the net (radius 10), open unless said.
  Game::WayPoint* wayPoint(const Vector3f& at, bool open = true) {
    // The net is made with its first way point, so a test that adds none runs without a net at
    // all.
    if (routes_ == nullptr) {
      routes_ = new Game::EditorRouteMgr();
      Game::mapMgr->mRouteMgr = routes_;
    }
    auto* wp = new Game::WayPoint();
    wp->mPosition = at;
    wp->mRadius = 10.0f;
    // The index is the count before the point is added, so it equals the point's position in the
    // net. link() stores these indices, and -1 stands for an empty link.
    wp->mIndex = routes_->getCount();
    for (std::int16_t& l : wp->mLinks) l = -1;
    for (std::int16_t& l : wp->mFromLinks) l = -1;
    wp->setOpen(open);
    routes_->addWayPoint(wp);
    return wp;
  }
  // Both ways.
  static void link(Game::WayPoint* a, Game::WayPoint* b) {
    // Fills the next free link on both sides, so the order of the calls is the order of a point's
    // links. The test of the draws depends on it.
    a->mLinks[a->mNumLinks++] = b->mIndex;
    b->mLinks[b->mNumLinks++] = a->mIndex;
  }
  static float flat(const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  MotionSet motions_{kMotions, {30, 20, 20, 20, 10, 20, 12, 20, 20}};
  Game::EditorRouteMgr* routes_ = nullptr;
};

TEST_F(KumaVodizoTest, ThePatrolTakesAnOpenLinkGoesBackAtADeadEndAndHeadsHomeWithoutAWayPoint) {
  makeKinds({{KV::kType, 2}});
  EXPECT_STREQ(general()->getEnemyMgr(KV::kType)->getName(), "クマチャッピーマネージャ");
  // No net: the home point is the target.
  KV::Obj* v = bear(Vector3f(2500.0f, 0.0f, 2500.0f));
  EXPECT_EQ(v->mCurrentWayPoint, nullptr);
  EXPECT_EQ(v->mTargetPoint, v->mHomePosition);
  EXPECT_EQ(v->getCurrStateID(), ID::kTurnPath);
  // The five-way-point net: 0 - 1 - 2 - 4 (closed), 1 - 3.
  Game::WayPoint* w[5] = {wayPoint(Vector3f(0.0f, 0.0f, 0.0f)), wayPoint(Vector3f(300.0f, 0.0f, 0.0f)),
                          wayPoint(Vector3f(600.0f, 0.0f, 0.0f)), wayPoint(Vector3f(300.0f, 0.0f, 300.0f)),
                          wayPoint(Vector3f(900.0f, 0.0f, 0.0f), false)};
  // The links of way point 1 come out as 0, 2, 3. With 0 left out as the way back, 2 is the first
  // way on and 3 the second.
  link(w[0], w[1]);
  link(w[1], w[2]);
  link(w[1], w[3]);
  link(w[2], w[4]);

  // From 0 to 1: the way on is 2 or 3, never back to 0.
  v->mPreviousWayPoint = w[0];
  v->mCurrentWayPoint = w[1];
  v->chooseNextWayPoint();
  EXPECT_TRUE(v->mCurrentWayPoint == w[2] || v->mCurrentWayPoint == w[3]);
  EXPECT_EQ(v->mPreviousWayPoint, w[1]);
  EXPECT_EQ(v->mTargetPoint, v->mCurrentWayPoint->mPosition);
  // A draw of 1/4 takes the first way on, one of 3/4 the second.
  const std::pair<int, Game::WayPoint*> picks[] = {{8192, w[2]}, {24576, w[3]}};
  for (const auto& [draw, want] : picks) {
    v->mPreviousWayPoint = w[0];
    v->mCurrentWayPoint = w[1];
    enemy_test::scriptNextDraw(draw);
    v->chooseNextWayPoint();
    EXPECT_EQ(v->mCurrentWayPoint, want) << draw;
  }
  // From 1 to 2, whose only other way is closed: back to 1.
  v->mPreviousWayPoint = w[1];
  v->mCurrentWayPoint = w[2];
  v->chooseNextWayPoint();
  EXPECT_EQ(v->mCurrentWayPoint, w[1]);
  EXPECT_EQ(v->mPreviousWayPoint, w[2]);
  // The way back closed too: the nearest way point.
  w[1]->setOpen(false);
  // Ten from way point 2 and 290 from way point 1. The search may return the point the bear is
  // already at, so the current and the previous one end up the same.
  v->mPosition = Vector3f(590.0f, 0.0f, 0.0f);
  v->mPreviousWayPoint = w[1];
  v->mCurrentWayPoint = w[2];
  v->chooseNextWayPoint();
  EXPECT_EQ(v->mCurrentWayPoint, w[2]);
  EXPECT_EQ(v->mPreviousWayPoint, w[2]);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, BetweenTwoClosedWayPointsItKeepsTakingTheNearestOne) {
  makeKinds({{KV::kType, 1}});
  Game::WayPoint* a = wayPoint(Vector3f(0.0f, 0.0f, 0.0f), false);
  Game::WayPoint* b = wayPoint(Vector3f(0.0f, 0.0f, 200.0f), false);
  link(a, b);
  // Born on top of a, which it takes at once although a is closed: the search for the nearest does
  // not ask for an open point.
  KV::Obj* v = bear(Vector3f(0.0f, 0.0f, 0.0f), kPi / 2.0f);
  ASSERT_EQ(v->mCurrentWayPoint, a);
  // No open way on and the way back closed: the nearest way point, a,
  // every time, however long it stands there.
  for (int i = 0; i < 600; ++i) {
    tick();
    ASSERT_EQ(v->mCurrentWayPoint, a) << "tick " << i;
    ASSERT_EQ(v->mTargetPoint, a->mPosition) << "tick " << i;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, OverTenSecondsOfWalkpathTimeTheNearestWayPointIsSoughtAgain) {
  makeKinds({{KV::kType, 1}});
  Game::WayPoint* side = wayPoint(Vector3f(-200.0f, 0.0f, 0.0f));
  Game::WayPoint* far = wayPoint(Vector3f(0.0f, 0.0f, 1000.0f));
  KV::Obj* v = bear();
  ASSERT_EQ(v->mCurrentWayPoint, side);
  // Slow enough that ten seconds bring it at most 100 nearer to the far point. It is then still
  // 900 from that one and about 224 from the side one, so it has not arrived and the side one is
  // the nearest.
  g(v).mSpeed.mValue = 10.0f;
  // The point and the target go together, as chooseNextWayPoint() leaves them; with just one
  // changed the bear would walk to the wrong place.
  v->mCurrentWayPoint = far;
  v->mTargetPoint = far->mPosition;
  int walked = 0;
  while (v->mCurrentWayPoint == far && walked < 900) {
    tick();
    // Counts ticks in kWalkPath alone. The time spent turning is no part of the ten seconds.
    if (v->getCurrStateID() == ID::kWalkPath) ++walked;
  }
  EXPECT_EQ(v->mCurrentWayPoint, side);
  EXPECT_EQ(v->mPreviousWayPoint, far);
  // Ten seconds at 30 ticks a second, with 2 to spare for the ticks at the change of state.
  EXPECT_NEAR(walked, 300, 2);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, ABiteThatHitsNothingPlaysTheMissedBiteAndAHitWithoutAPartDoesATenth) {
  // Five objects: one for each of the three bites and the two hits below.
  makeKinds({{KV::kType, 5}});
  const struct {
    const char* what;
    bool captainInFront;
    int motion;  // in the attack, after the bite's key
    bool tuffInJaws = false;
  } cases[] = {
      {"a tuff in reach, nothing in the jaws", false, KV::Motion::kMissedBite},
      {"the captain in the jaws", true, KV::Motion::kBite},
      {"a tuff in the jaws", false, KV::Motion::kBite, true},
  };
  for (const auto& c : cases) {
    KV::Obj* v = bear();
    g(v).mAttackRange.mValue = 60.0f;
    g(v).mAttackHitRange.mValue = 60.0f;
    Game::Navi* n = nullptr;
    Game::Tuff* t = nullptr;
    if (c.captainInFront) {
      n = captain(0, Vector3f(0.0f, 0.0f, 30.0f));
      n->updateCell();
    } else {
      Vector3f at(0.0f, 0.0f, 30.0f);
      // Overwrites the place in front with that of the first mouth slot, so the jaws close on the
      // tuff. At 30 ahead, as in the first case, a tuff draws the attack but is not caught.
      if (c.tuffInJaws) v->getMouthSlots()->getSlot(0)->getPosition(at);
      t = tuff(at);
      t->updateCell();
    }
    ASSERT_GT(tickUntil(v, ID::kAttack, 120), 0) << c.what;
    // Eleven ticks pass the bite's key at frame 10 and stop before the swallow at 15, so the
    // motion seen is the one the bite itself led to.
    for (int i = 0; i < 11; ++i) tick();
    EXPECT_EQ(v->getCurrStateID(), ID::kAttack) << c.what;
    EXPECT_EQ(v->getCurrAnimIndex(), c.motion) << c.what;
    v->kill(nullptr);
    if (t != nullptr) t->kill(nullptr);
    // The captain is moved out of reach instead of killed, and his cell is updated with him, so
    // the next bear does not find him.
    if (n != nullptr) n->setPosition(Vector3f(2000.0f, 0.0f, 2000.0f), false);
    if (n != nullptr) n->updateCell();
  }
  const struct {
    bool part;
    float loss;
  } hits[] = {{true, 50.0f}, {false, 5.0f}};
  for (const auto& h : hits) {
    KV::Obj* v = bear(Vector3f(500.0f, 0.0f, 500.0f));
    Game::CollPart part;
    EXPECT_TRUE(v->damageCallback(nullptr, 50.0f, h.part ? &part : nullptr));
    // 50 x 0.1 = 5 without a part. The sum is read before any tick, while it still holds just this
    // one hit.
    EXPECT_FLOAT_EQ(v->mDamageThisFrame, h.loss) << (h.part ? "with a part" : "no part");
    v->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, AfterAMotionItChoosesByItsLifeItsPreyAndWhereItsPointLies) {
  makeKinds({{KV::kType, 1}});
  KV::Obj* v = bear();
  g(v).mAttackRange.mValue = 60.0f;  // fp20
  g(v).mAttackAngle.mValue = 30.0f;  // fp21
  // Kept because the first case sets the life to zero and the later ones need it back.
  const float life = v->mLife;
  // Degrees are counted from +z, with positive ones towards +x, which the cases call right: at(29,
  // 50) is about (24.2, 0, 43.7).
  auto at = [](float degrees, float distance) {
    const float a = degrees * kPi / 180.0f;
    return Vector3f(std::sin(a) * distance, 0.0f, std::cos(a) * distance);
  };
  // Facing +z from the origin; without prey the point is home unless kept.
  const struct {
    // The cases follow the order of the choice. No life left wins even over prey within reach.
    // Then prey decides: attack within 60 and 30 degrees, walk if it is too far, turn if it is too
    // far round. Without prey the point decides, with the line between walking and turning at 45
    // degrees.
    const char* what;
    bool dead;
    bool prey;
    Vector3f point;  // the prey's, or the home's (the kept point's if kept)
    bool kept;
    int state;
  } cases[] = {
      {"no life left", true, true, at(0.0f, 50.0f), false, ID::kDead},
      {"prey ahead at 59", false, true, at(0.0f, 59.0f), false, ID::kAttack},
      {"prey 29 degrees right", false, true, at(29.0f, 50.0f), false, ID::kAttack},
      {"prey 29 degrees left", false, true, at(-29.0f, 50.0f), false, ID::kAttack},
      {"prey ahead at 61", false, true, at(0.0f, 61.0f), false, ID::kWalk},
      {"prey 29 degrees right at 61", false, true, at(29.0f, 61.0f), false, ID::kWalk},
      {"prey 31 degrees right", false, true, at(31.0f, 50.0f), false, ID::kTurn},
      {"prey 31 degrees left", false, true, at(-31.0f, 50.0f), false, ID::kTurn},
      {"home 44 degrees right", false, false, at(44.0f, 300.0f), false, ID::kWalkPath},
      {"home 44 degrees left", false, false, at(-44.0f, 300.0f), false, ID::kWalkPath},
      {"home 46 degrees right", false, false, at(46.0f, 300.0f), false, ID::kTurnPath},
      {"home 46 degrees left", false, false, at(-46.0f, 300.0f), false, ID::kTurnPath},
      {"kept point 46 degrees right, home ahead", false, false, at(46.0f, 300.0f), true, ID::kTurnPath},
      {"kept point 44 degrees left, home aside", false, false, at(-44.0f, 300.0f), true, ID::kWalkPath},
  };
  for (const auto& c : cases) {
    v->mLife = c.dead ? 0.0f : life;
    // One bear serves all the cases, so facing and timer start alike in each; a sighting sets the
    // timer back.
    v->mFaceDir = 0.0f;
    v->mSearchTimer = 0.0f;
    // The other point lies where it would choose otherwise.
    const Vector3f other = c.kept ? at(c.point.x > 0.0f ? 0.0f : 90.0f, 300.0f) : at(0.0f, 300.0f);
    v->mHomePosition = c.kept ? other : c.point;
    v->mTargetPoint = c.kept ? c.point : other;
    Game::Tuff* t = nullptr;
    if (c.prey) {
      t = tuff(c.point);
      t->updateCell();
    }
    EXPECT_EQ(v->decideAfterMotion(false, c.kept), c.state) << c.what;
    if (t != nullptr) t->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, ForFp29SecondsAfterASightingItSeesBehindItself) {
  makeKinds({{KV::kType, 1}});
  KV::Obj* v = bear();
  g(v).mSightAngle.mValue = 60.0f;
  g(v).mAlertTime.mValue = 4.0f;
  // Straight behind, 180 degrees round, so with a sight angle of 60 it can be found in the alert
  // time alone.
  Game::Tuff* t = tuff(Vector3f(0.0f, 0.0f, -100.0f));
  t->updateCell();
  v->mSearchTimer = 3.9f;
  EXPECT_EQ(v->findTarget(), t) << "still looking all round";
  EXPECT_FLOAT_EQ(v->mSearchTimer, 0.0f) << "the sighting starts it again";
  // The sighting above set the timer to zero, so it has to be set again. Exactly 4.0 already
  // counts as over: the alert holds while the timer is below fp29.
  v->mSearchTimer = 4.0f;
  EXPECT_EQ(v->findTarget(), nullptr) << "back to its 60 degrees";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, ItLosesPreyBeyondItsSightAndPrivateDistanceBelowItsSightHeightOrOutsideItsSearchAngle) {
  makeKinds({{KV::kType, 1}});
  KV::Obj* v = bear();
  g(v).mSightDistance.mValue = 200.0f;  // fp12
  g(v).mSightHeight.mValue = 50.0f;     // fp25
  g(v).mSightAngle.mValue = 60.0f;      // fp13
  g(v).mAlertTime.mValue = 4.0f;        // fp29
  // Facing +z from the origin.
  const struct {
    // Distance loses the prey when it is beyond both fp12 and fp11 and less than 50 above or
    // below: 201 ahead is lost at 49 up and kept at 51 up or down, and a private distance of 250
    // keeps it as well. The angle loses it beyond 60 degrees on either side, unless the timer is
    // below fp29.
    const char* what;
    float degrees, distance, up;
    float privateDistance;  // fp11
    float searchTimer;
    bool lost;
  } cases[] = {
      {"199 ahead", 0.0f, 199.0f, 0.0f, 100.0f, 10.0f, false},
      {"201 ahead", 0.0f, 201.0f, 0.0f, 100.0f, 10.0f, true},
      {"201 ahead, 49 up", 0.0f, 201.0f, 49.0f, 100.0f, 10.0f, true},
      {"201 ahead, 51 up", 0.0f, 201.0f, 51.0f, 100.0f, 10.0f, false},
      {"201 ahead, 51 down", 0.0f, 201.0f, -51.0f, 100.0f, 10.0f, false},
      {"201 ahead within a private distance of 250", 0.0f, 201.0f, 0.0f, 250.0f, 10.0f, false},
      {"251 ahead past a private distance of 250", 0.0f, 251.0f, 0.0f, 250.0f, 10.0f, true},
      {"59 degrees right", 59.0f, 100.0f, 0.0f, 100.0f, 10.0f, false},
      {"61 degrees right", 61.0f, 100.0f, 0.0f, 100.0f, 10.0f, true},
      {"61 degrees left", -61.0f, 100.0f, 0.0f, 100.0f, 10.0f, true},
      {"61 degrees right while alert", 61.0f, 100.0f, 0.0f, 100.0f, 1.0f, false},
  };
  for (const auto& c : cases) {
    // The parameters belong to the manager and outlast a case, so this one is written anew each
    // time.
    g(v).mPrivateDistance.mValue = c.privateDistance;
    v->mSearchTimer = c.searchTimer;
    const float a = c.degrees * kPi / 180.0f;
    // The tuff is handed to isTargetLost() directly and not searched for, so its cell needs no
    // update here.
    Game::Tuff* t = tuff(Vector3f(std::sin(a) * c.distance, c.up, std::cos(a) * c.distance));
    EXPECT_EQ(v->isTargetLost(t, v->angleTo(t->getPosition())), c.lost) << c.what;
    t->kill(nullptr);
  }
}

TEST_F(KumaVodizoTest, ACarcassRegrowsOnTheSpotUnlessCarriedOffAndARebirthWithNoFreeObjectTouchesNothing) {
  const struct {
    const char* what;
    bool gauges;      // the section has a life gauge manager
    float carriedAt;  // seconds into the carcass; < 0: never
    // With a single object the carcass holds it itself, so there is nothing left for the rebirth
    // to use.
    int objects;
    int reborn;
    bool gaugeShown;  // just after family fp11
  } cases[] = {
      {"left alone, no gauge manager", false, -1.0f, 2, 1, false},
      {"carried off before the gauge", true, 5.0f, 2, 0, false},
      {"carried off after the gauge showed", true, 32.0f, 2, 0, true},
      {"left alone, no free object", true, -1.0f, 1, 0, true},
  };
  for (const auto& c : cases) {
    // The number of objects and the gauge manager differ from case to case, so the managers are
    // built afresh.
    dropEnemies();
    if (c.gauges) Game::lifeGaugeMgr = new Game::LifeGaugeMgr();
    makeKinds({{KV::kType, c.objects}});
    KV::Obj* v = bear(Vector3f(40.0f, 0.0f, 70.0f), 1.0f);
    // Switched off first, so that a gauge seen later was put up by the carcass and not by the
    // birth.
    if (Game::lifeGaugeMgr != nullptr) Game::lifeGaugeMgr->inactiveLifeGauge(v);
    const KV::Parms::ProperParms& p = v->vodizoParms()->mProperParms;
    Game::Tuff* carcass = tuff(Vector3f(40.0f, 0.0f, 70.0f));
    // A tuff stands in for the carried body. What matters here is whether it is still alive and
    // whether it has been carried off.
    v->mPellet = carcass;
    v->mLife = 300.0f;
    v->onBecomeCarcass();
    EXPECT_FLOAT_EQ(v->mLife, 0.0f) << c.what;
    // Taken after the change to a carcass, so any difference later comes from the rebirth alone.
    const int stateBefore = v->getCurrStateID();
    const bool shown = enemy_test::runCarcass(v, carcass, c.carriedAt, p.mGaugeDelay(), p.mReviveTime());
    EXPECT_EQ(shown, c.gaugeShown) << c.what;
    if (Game::lifeGaugeMgr != nullptr && c.carriedAt >= 0.0f) {
      EXPECT_FALSE(Game::lifeGaugeMgr->isActive(Game::lifeGaugeMgr->findGauge(v))) << c.what << ": gone with it";
    }
    int reborn = 0;
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(KV::kType);
    for (int i = 0; i < mgr->getMaxObjects(); ++i) {
      auto* e = static_cast<KV::Obj*>(mgr->getEnemy(i));
      // Counts the objects in use apart from the carcass. The reborn one is another object of the
      // same manager, placed where the old one lay.
      if (e == v || !e->isEvent(Game::EnemyFlagA::kInUse)) continue;
      ++reborn;
      EXPECT_EQ(e->getCurrStateID(), ID::kRebirth) << c.what;
      EXPECT_EQ(e->mPosition, v->mPosition) << c.what;
      EXPECT_EQ(e->mFlagsA & Game::EnemyFlagA::kCulling, 0u) << c.what << ": updated out of view";
    }
    EXPECT_EQ(reborn, c.reborn) << c.what;
    // The life grows from zero to the full value while the carcass lies there, even if no object
    // is free in the end. Carried off after 5 seconds or after 32, it reads zero.
    EXPECT_NEAR(v->mLife, c.carriedAt >= 0.0f ? 0.0f : v->mMaxLife, 0.01f) << c.what;
    if (c.objects == 1) {
      EXPECT_EQ(v->getCurrStateID(), stateBefore) << c.what << ": its machine untouched";
    }
    // Gone in all four cases, also where it was left alone and no object was free.
    EXPECT_FALSE(carcass->isAlive()) << c.what;
    // Cleared before the next case drops the enemies, so that the bear does not go with a pointer
    // to a dead tuff.
    v->mPellet = nullptr;
    delete Game::lifeGaugeMgr;
    Game::lifeGaugeMgr = nullptr;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, OnlyTheKumaVodizosDeathLeavesOutTheCommonBurst) {
  makeKinds({{KV::kType, 1}, {LV::kType, 1}});
  const struct {
    int type;
    int bursts;
  } cases[] = {{KV::kType, 0}, {LV::kType, 1}};
  for (const auto& c : cases) {
    KV::Obj* v = bear(Vector3f(0.0f, 0.0f, 0.0f), 0.0f, c.type);
    v->mLife = 0.0f;
    // The difference is checked and not the total, so bursts counted earlier do not matter.
    const int before = v->mDeathEffects;
    // The bear is not killed directly: with no life left it has to reach kDead by its own choice
    // after the motion it is in.
    ASSERT_GT(tickUntil(v, ID::kDead, 60), 0) << c.type;
    // The death motion (20 frames) plays out to the kill.
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(v->mDeathEffects - before, c.bursts) << c.type;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, ALeafVodizoLeadsTenTuffletsFewerWhenTheyRunOutAndNoCubFollowsIt) {
  makeKinds({{LV::kType, 2}, {Game::KumaKovodizo::kType, 2}});
  EXPECT_STREQ(general()->getEnemyMgr(LV::kType)->getName(), "葉っぱチャッピーマネージャ");
  const struct {
    const char* what;
    // Sixteen less the 12 taken leaves 4, so the column is cut short and the leaf is still born.
    int taken;  // tuffs in play before the birth (of 16)
    int column;
  } cases[] = {{"room for all", 0, 10}, {"four left", 12, 4}};
  for (const auto& c : cases) {
    std::vector<Game::Tuff*> others;
    for (int i = 0; i < c.taken; ++i) others.push_back(tuff(Vector3f(2000.0f, 0.0f, 2000.0f)));
    const float face = 0.5f;
    auto* leaf = static_cast<LV::Obj*>(bear(Vector3f(100.0f, 0.0f, -50.0f), face, LV::kType));
    ASSERT_NE(leaf, nullptr) << c.what;
    // It offers no relation, so there is no line for a cub to join. The search by a cub further
    // down depends on this.
    EXPECT_EQ(leaf->getVodizoRelation(), nullptr);
    int column = 0;
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& t = Game::tuffMgr->mArray[i];
      // Passes over the tuffs set aside at 2000, 2000, so column numbers the followers alone, in
      // the order of the array.
      if (!t.isFollowingEnemy()) continue;
      // In a line behind it, 17.5 on, 2.5 apart.
      const float f = 17.5f + 2.5f * static_cast<float>(column);
      const Vector3f want(100.0f + sinByTable(face + kPi) * f, Game::mapMgr->getHeight(t.getPosition()),
                          -50.0f + cosByTable(face + kPi) * f);
      EXPECT_NEAR(t.getPosition().x, want.x, 1e-3f) << c.what << " " << column;
      EXPECT_NEAR(t.getPosition().z, want.z, 1e-3f) << c.what << " " << column;
      EXPECT_FLOAT_EQ(t.getPosition().y, want.y) << c.what << " " << column;
      ++column;
    }
    EXPECT_EQ(column, c.column) << c.what;
    // A cub right behind it looking at it finds no parent.
    auto* cub = static_cast<Game::KumaKovodizo::Obj*>(bearAt(Game::KumaKovodizo::kType, Vector3f(100.0f, 0.0f, -100.0f)));
    cub->findParent();
    EXPECT_EQ(cub->mRelation->getParent(), nullptr) << c.what;
    cub->kill(nullptr);
    leaf->kill(nullptr);
    // Clears the column and the tuffs set aside, so that the next case counts its free ones from
    // 16 again.
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (Game::tuffMgr->isLive(i)) Game::tuffMgr->mArray[i].kill(nullptr);
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, ALeafVodizoDoesNotSeeItsOwnColumnButATuffletThatLeftItIsPrey) {
  makeKinds({{LV::kType, 1}});
  auto* leaf = static_cast<LV::Obj*>(bear(Vector3f(100.0f, 0.0f, -50.0f), 0.5f, LV::kType));
  ASSERT_NE(leaf, nullptr);
  std::vector<Game::Tuff*> column;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    Game::Tuff& t = Game::tuffMgr->mArray[i];
    if (Game::tuffMgr->isLive(i) && t.isFollowing(leaf)) column.push_back(&t);
  }
  ASSERT_EQ(column.size(), 10u);
  // Alert: it looks all round, and its column stands 17.5 to 40 behind it.
  g(leaf).mSightDistance.mValue = 200.0f;
  g(leaf).mSightAngle.mValue = 60.0f;
  g(leaf).mAlertTime.mValue = 4.0f;
  // The timer is set back before each look. Otherwise a column behind the leaf could go unseen
  // because of the angle, which would hide whether following is what protects it.
  leaf->mSearchTimer = 0.0f;
  EXPECT_EQ(leaf->findTarget(), nullptr) << "its followers are no prey";
  for (Game::Tuff* t : column) EXPECT_TRUE(t->isFollowing(leaf));
  // The last of the line stops following: while it keeps the mark of a
  // tufflet born following an enemy it is still no prey; a whistle takes
  // the mark off, and then it is seen (the nearer ones still follow).
  Game::Tuff* left = column.back();
  left->clearCurrAction();
  leaf->mSearchTimer = 0.0f;
  EXPECT_EQ(leaf->findTarget(), nullptr) << "a tufflet that left the column with its mark";
  // Does by hand what a whistle does to the mark. The action was cleared above, so now neither of
  // the two keeps the tufflet from being seen.
  left->mMoveFlags &= ~Game::FakeTuff::kFollowsEnemy;
  leaf->mSearchTimer = 0.0f;
  EXPECT_EQ(leaf->findTarget(), left) << "a tufflet that left the column";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, ALeafVodizoWalkingThreeHundredAlongItsPathKeepsItsColumnOnItsTrail) {
  makeKinds({{LV::kType, 1}});
  Game::WayPoint* a = wayPoint(Vector3f(0.0f, 0.0f, 0.0f));
  Game::WayPoint* b = wayPoint(Vector3f(0.0f, 0.0f, 800.0f));
  link(a, b);
  auto* leaf = static_cast<LV::Obj*>(bear(Vector3f(0.0f, 0.0f, 0.0f), 0.0f, LV::kType));
  ASSERT_NE(leaf, nullptr);
  std::vector<Game::Tuff*> column;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    Game::Tuff& t = Game::tuffMgr->mArray[i];
    if (Game::tuffMgr->isLive(i) && t.isFollowing(leaf)) column.push_back(&t);
  }
  ASSERT_EQ(column.size(), 10u);
  // It sees no prey: it only walks.
  g(leaf).mSightDistance.mValue = 0.0f;
  // Both distances have to be zero, since prey within the private distance would be noticed
  // whatever the sight distance.
  g(leaf).mPrivateDistance.mValue = 0.0f;
  const Vector3f start = leaf->getPosition();
  int ticks = 0;
  // Ends at 300 walked or after 3000 ticks, so a leaf that stands still fails the check below and
  // does not hang the test.
  while (flat(leaf->getPosition(), start) < 300.0f && ticks++ < 3000) {
    // The leaf adds to its trail by the frame counter, which is advanced by hand here. If it stood
    // still, the trail would not grow and the column would have nothing to follow.
    ++Game::gameSystem->mFrameCounter;
    tick();
    // The tuffs' own steering stands in: each runs its brain and moves at
    // the velocity it asks for.
    for (Game::Tuff* t : column) {
      t->mBrain->exec();
      t->setPosition(t->getPosition() + t->mTargetVelocity * sys->mDeltaTime, false);
      t->updateCell();
    }
  }
  ASSERT_GE(flat(leaf->getPosition(), start), 300.0f) << "it walks its path";
  ASSERT_GE(leaf->mPositionHistory.getCount(), 2);
  for (std::size_t i = 0; i < column.size(); ++i) {
    Game::Tuff* t = column[i];
    // It stood 17.5 to 40 behind the start.
    EXPECT_GT(t->getPosition().z, 50.0f) << "follower " << i << " walked after it";
    EXPECT_TRUE(t->isFollowing(leaf)) << i;
    // The distance to the closest point of the trail. The start value is sure to be replaced, as
    // the trail was checked to hold at least two points.
    float nearest = 1e9f;
    for (int k = 0; k < leaf->mPositionHistory.getCount(); ++k) {
      nearest = std::fmin(nearest, flat(t->getPosition(), leaf->mPositionHistory.get(k)->mPosition));
    }
    EXPECT_LT(nearest, 100.0f) << "follower " << i << " at " << t->getPosition().x << " " << t->getPosition().z;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KumaVodizoTest, TheLeafVodizosTrailKeepsPointsTwentyApartAndItsCarcassNeverRegrows) {
  makeKinds({{LV::kType, 2}});
  auto* leaf = static_cast<LV::Obj*>(bear(Vector3f(0.0f, 0.0f, 0.0f), 0.0f, LV::kType));
  const struct {
    float x;
    int kept;
  } steps[] = {{0.0f, 1}, {5.0f, 2}, {15.0f, 2}, {24.0f, 2}, {25.0f, 3}, {44.0f, 3}, {46.0f, 4}};
  for (const auto& s : steps) {
    leaf->mPosition = Vector3f(s.x, 0.0f, 0.0f);
    // Three frames on: it may offer its place.
    Game::gameSystem->mFrameCounter += 3;
    leaf->doUpdate();
    EXPECT_EQ(leaf->mPositionHistory.getCount(), s.kept) << s.x;
  }
  // Under three frames: nothing offered.
  leaf->mPosition = Vector3f(200.0f, 0.0f, 0.0f);
  Game::gameSystem->mFrameCounter += 2;
  leaf->doUpdate();
  EXPECT_EQ(leaf->mPositionHistory.getCount(), 4);
  // The counter set back by over two frames: offered again.
  Game::gameSystem->mFrameCounter -= 6;
  leaf->doUpdate();
  EXPECT_EQ(leaf->mPositionHistory.getCount(), 5);

  // A gauge manager is there, so a missing gauge at the end is the leaf's doing and not for want
  // of a manager.
  Game::lifeGaugeMgr = new Game::LifeGaugeMgr();
  Game::Tuff* carcass = tuff(Vector3f(0.0f, 0.0f, 0.0f));
  leaf->mPellet = carcass;
  leaf->mLife = 120.0f;
  EXPECT_TRUE(leaf->onBecomeCarcass());
  // The KumaVodizo sets its life to zero at this point so as to regrow it; the leaf leaves it
  // alone, as it has no regrowth to start.
  EXPECT_FLOAT_EQ(leaf->mLife, 120.0f) << "its life is left as it was";
  // About 66 seconds at 30 ticks a second, well past the 32 at which a KumaVodizo's carcass
  // already shows its gauge.
  for (int i = 0; i < 2000; ++i) leaf->doUpdateCarcass();
  EXPECT_TRUE(carcass->isAlive());
  EXPECT_FALSE(Game::lifeGaugeMgr->isActive(Game::lifeGaugeMgr->findGauge(leaf)));
  leaf->mPellet = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
