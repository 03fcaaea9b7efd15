// Paper-bag floors and seesaws, and bridges: weight counted per contact and
// taken only while waiting, a floor sinking at its count, a seesaw tipping
// to the heavier side, the first sink's scene; a bridge's stages, its
// pause, its save, its complete state, enemies' blows and its model stops.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <set>

#include "Game/ParticleMgr.h"
#include "Game/Platform.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "plugProjectBostrinU/EffectFixture.h"

namespace {

using item_test::ItemWorldTest;
using item_test::key;
namespace DF = Game::ItemDownFloor;
namespace BR = Game::ItemBridge;

// The world of the floor tests: a manager with a stub model and a platform for each kind, and
// twelve creatures to stand on the floors. Contacts are handed to a floor directly through touch,
// without the platform manager finding them.
class FloorTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    floors_ = new DF::Mgr();
    for (int kind = 0; kind < DF::Mgr::kKinds; ++kind) {
      floors_->mModelData[kind] = item_test::stubModel({"root", "move"});
      floors_->mShapes[kind] = new Platform();
    }
    // Creatures of type 0 weigh 1 each here, so in these tests a floor's weight is the number of
    // contacts it counted.
    for (world_test::TestCreature& c : crowd_) c.mObjectTypeID = 0;
  }
  void TearDown() override {
    delete floors_;
    ItemWorldTest::TearDown();
  }
  // Makes a floor in the order the item needs: setup gives it its kind, count and id, init starts
  // it, and placing it comes last. Two seesaws find each other by their ids; a plain floor uses
  // "none".
  DF::Item* floor(const Vector3f& at, int sinkCount, std::uint8_t seesaw = 0, const char* id = "none") {
    DF::Item* f = floors_->birth();
    f->setup(0, sinkCount, seesaw, 1, item_test::code(id));
    f->init(nullptr);
    f->setPosition(at, false);
    return f;
  }
  static void touch(DF::Item& floor, Game::Creature& creature) {
    Game::PlatEvent event;
    // A floor that has sunk has no platform any more, and stand goes on touching it, so the
    // instance can be null here.
    event.mInstance = floor.mPlatform;
    event.mCreature = &creature;
    floor.platCallback(event);
  }
  // Frames of the first `count` creatures standing on the floor; every
  // reaction's animation ends at once (its key event in the same frame).
  void stand(DF::Item& floor, int count, int frames) {
    // The touches come before doAI because doAI sets the counted weight back to zero. The key
    // event then ends a reaction in the frame it began, which lets the kept weight rise by one
    // step per wait.
    for (int frame = 0; frame < frames; ++frame) {
      for (int i = 0; i < count; ++i) touch(floor, crowd_[i]);
      floor.doAI();
      if (floor.getStateID() != DF::FSM::kWait) floor.onKeyEvent(key());
    }
  }

  DF::Mgr* floors_ = nullptr;
  world_test::TestCreature crowd_[12];
};

TEST_F(FloorTest, TenPlantCreaturesOfWeightOneSinkAFloorOfTenAndNineDoNot) {
  struct Case {
    int standing;
    bool sinks;
  };
  for (const Case c : {Case{9, false}, Case{10, true}}) {
    // Sinking sets flag 48 and asks for a scene that depends on flag 39, so both flags and the
    // request list are cleared to keep the cases apart.
    play_->mDemoFlags.resetFlag(39);
    play_->mDemoFlags.resetFlag(48);
    Game::cutSceneRequests().clear();
    DF::Item* f = floor(Vector3f(0.0f, 0.0f, 0.0f), 10);
    // The floor at the origin takes the route's first way point, which is 5 away at (3, 0, 4), and
    // keeps it closed until the floor is down.
    Game::WayPoint* wp = f->mWayPoint;
    ASSERT_NE(wp, nullptr);
    EXPECT_TRUE(wp->isFlag(Game::WayPoint::kClosed));
    // The kept weight needs one reaction for each step, so ten creatures need about ten reactions.
    // 80 frames leave ample room, and nine creatures stop at 9 for good.
    stand(*f, c.standing, 80);
    EXPECT_EQ(f->mDown != 0, c.sinks) << c.standing;
    EXPECT_EQ(f->mPlatform == nullptr, c.sinks) << c.standing;
    EXPECT_EQ(wp->isFlag(Game::WayPoint::kClosed), !c.sinks) << c.standing;
    EXPECT_EQ(f->mKeptWeight, c.sinks ? 10 : 9) << "raised one step per wait";
    EXPECT_EQ(play_->isDemoFlag(48), c.sinks);
    EXPECT_EQ(Game::cutSceneRequests(), c.sinks ? std::vector<std::string>{"x06_join"} : std::vector<std::string>{});
    // The next case's floor takes the same way point, so it is opened and put back at its place in
    // the route first.
    wp->setOpen(true);
    route_->getWayPoint(0)->mPosition = Vector3f(3.0f, 0.0f, 4.0f);
  }
}

TEST_F(FloorTest, ARepeatedTouchCountsOnceAndAlternatingTouchesCountAgain) {
  struct Case {
    const char* touches;
    int weight;
  };
  // A touch is compared with the last creature counted and with no earlier one. In "aba" the
  // second a follows b and counts again, giving 3, while in "aa" it is dropped, giving 1.
  for (const Case c : {Case{"aa", 1}, Case{"aab", 2}, Case{"aba", 3}, Case{"abab", 4}}) {
    DF::Item* f = floor(Vector3f(0.0f, 0.0f, 0.0f), 10);
    for (const char* t = c.touches; *t != '\0'; ++t) touch(*f, crowd_[*t - 'a']);
    EXPECT_EQ(f->mWeight, c.weight) << c.touches;
    f->doAI();
    EXPECT_EQ(f->mWeight, 0);
    EXPECT_EQ(f->mLastCounted, nullptr) << "each frame counts anew";
  }
}

TEST_F(FloorTest, WeightArrivingDuringTheReactionCountsOnlyOnceTheFloorWaitsAgain) {
  DF::Item* f = floor(Vector3f(0.0f, 0.0f, 0.0f), 10);
  touch(*f, crowd_[0]);
  EXPECT_EQ(f->getStateID(), DF::FSM::kDamaged);
  EXPECT_EQ(f->mKeptWeight, 1);
  // Four more creatures step on while the reaction plays. Their weight is above the kept 1, but
  // the floor takes nothing outside its wait state.
  for (int i = 1; i < 5; ++i) touch(*f, crowd_[i]);
  EXPECT_EQ(f->mKeptWeight, 1) << "the reaction plays: not taken";
  f->doAI();
  f->onKeyEvent(key());
  f->doAI();
  EXPECT_EQ(f->getStateID(), DF::FSM::kWait);
  // The first touch brings the weight to 1, which is not above the kept 1. The second brings it to
  // 2, which is taken and starts a reaction, so the other three change nothing.
  for (int i = 0; i < 5; ++i) touch(*f, crowd_[i]);
  EXPECT_EQ(f->mKeptWeight, 2) << "the first rise in wait is taken";
}

TEST_F(FloorTest, ASeesawTipsToTheHeavierSideAndEqualWeightsMoveNothing) {
  struct Case {
    int onUp;
    int onDown;
    bool tips;
  };
  for (const Case c : {Case{2, 1, true}, Case{1, 1, false}, Case{0, 0, false}}) {
    std::vector<DF::Item*> old;
    // The floors are gathered first and killed afterwards, so the list is not changed while
    // forEach walks it. The last case's pair has to go, or its ids would match the new pair's.
    floors_->forEach([&](DF::Item& f) { old.push_back(&f); });
    for (DF::Item* f : old) floors_->kill(f);
    DF::Item* a = floor(Vector3f(0.0f, 0.0f, 0.0f), 10, 1, "ss01");
    // The ids differ in their third character, '*' against '0', and the two floors still become
    // partners.
    DF::Item* b = floor(Vector3f(300.0f, 0.0f, 0.0f), 10, 1, "ss*1");
    floors_->resolveDependencies();
    ASSERT_EQ(a->mPartner, b);
    ASSERT_EQ(b->mPartner, a);
    EXPECT_EQ(a->mRole, 2) << "the first in the list starts up";
    EXPECT_EQ(b->mRole, 1);
    EXPECT_EQ(a->mDown, 0);
    EXPECT_EQ(b->mDown, 1);
    for (int frame = 0; frame < 30; ++frame) {
      for (int i = 0; i < c.onUp; ++i) touch(*a, crowd_[i]);
      // The lower side uses creatures from index 6 on, so no creature stands on both floors at
      // once.
      for (int i = 0; i < c.onDown; ++i) touch(*b, crowd_[6 + i]);
      a->doAI();
      b->doAI();
      for (DF::Item* f : {a, b}) {
        if (f->getStateID() != DF::FSM::kWait) f->onKeyEvent(key());
      }
    }
    // With 2 against 1 the raised floor goes down and its partner comes up. With 1 against 1, or
    // nobody at all, both stay as they were set up.
    EXPECT_EQ(a->mDown, c.tips ? 1 : 0) << c.onUp << " against " << c.onDown;
    EXPECT_EQ(b->mDown, c.tips ? 0 : 1) << c.onUp << " against " << c.onDown;
    EXPECT_NE(a->mPlatform, nullptr) << "a seesaw keeps its platform";
  }
  EXPECT_TRUE(Game::cutSceneRequests().empty());
}

TEST_F(FloorTest, TheJoinSceneNeedsItsFlagClearAndASeesawWithoutPartnerStops) {
  // With flag 39 already set the first sink still sets flag 48 but asks for no scene. The sink
  // count of 1 lets a single creature bring the floor down.
  play_->setDemoFlag(39);
  DF::Item* f = floor(Vector3f(0.0f, 0.0f, 0.0f), 1);
  stand(*f, 1, 10);
  EXPECT_EQ(f->mDown, 1);
  EXPECT_TRUE(play_->isDemoFlag(48)) << "set by the first sink";
  EXPECT_TRUE(Game::cutSceneRequests().empty());
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{6172});

  // No other floor has a matching id, so the search ends in one panic message that names the id,
  // and the partner stays null.
  DF::Item* lone = floor(Vector3f(300.0f, 0.0f, 0.0f), 10, 1, "sx09");
  lone->resolveDependency();
  EXPECT_EQ(panics_.only(), "No Friend Found for seesaw: searching for same id (sx09)\n");
  EXPECT_EQ(lone->mPartner, nullptr);
}

// Each reaction plays its look's effect at the floor, its wet one where a
// water box holds the floor lowered by 20 (the box's floor stands in it).
TEST_F(FloorTest, EachReactionPlaysItsLooksEffectDryOrWet) {
  // The effects expected for one reaction of one kind. They are multisets, so an effect started
  // twice fails as surely as a missing one.
  struct Case {
    int reaction;
    int kind;
    std::multiset<std::uint16_t> dry;
    std::multiset<std::uint16_t> wet;
  };
  const Case cases[] = {
      {0, 0, {55}, {57}},      {0, 1, {59}, {61}},      {0, 2, {652, 653}, {65}},
      {1, 0, {56}, {58}},      {1, 1, {60}, {62}},      {1, 2, {649, 650, 651}, {66}},
      {2, 0, {56}, {58}},      {2, 1, {60}, {62}},      {2, 2, {64}, {66}},
  };
  const std::vector<std::uint16_t> ids = {55, 56, 57, 58, 59, 60, 61, 62, 64, 65, 66, 649, 650, 651, 652, 653};
  std::vector<efx_test::Res> resources;
  for (std::uint16_t id : ids) resources.push_back({id});
  ParticleMgr* particles = efx_test::startParticles(kit(), resources);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  // Collects the ids of the running emitters over all groups. An emitter is told by its resource
  // pointer, which is compared with the resource the manager gives for each id.
  auto live = [&]() {
    std::multiset<std::uint16_t> found;
    for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* link = particles->mEmitterManager->mGroups[g].getFirst(); link != nullptr;
           link = link->getNext()) {
        const auto* emitter = static_cast<const QPAEmitter*>(link->getObject());
        for (std::uint16_t id : ids) {
          if (emitter->mResource == particles->mResourceManager->getResource(id)) found.insert(id);
        }
      }
    }
    return found;
  };
  for (const Case& c : cases) {
    for (const bool wet : {false, true}) {
      DF::Item* f = floors_->birth();
      f->setup(c.kind, 10, 0, 1, item_test::code("none"));
      f->init(nullptr);
      // The wet place is inside the fixture's water box, which reaches from y 0 to 50: the floor
      // at 30, lowered by 20, is tested at 10. The dry place is far outside the box.
      f->setPosition(wet ? Vector3f(1000.0f, 30.0f, 1000.0f) : Vector3f(0.0f, 0.0f, 0.0f), false);
      // Cleared after the floor is placed and just before it reacts, so the effects found are
      // those of this one reaction.
      particles->mEmitterManager->deleteAllEmitters();
      f->react(c.reaction);
      EXPECT_EQ(live(), wet ? c.wet : c.dry) << "reaction " << c.reaction << ", kind " << c.kind << ", wet " << wet;
    }
  }
  particles->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
}

TEST_F(FloorTest, TheModelIsCalculatedAndItsMaterialListsMadeAndLockedAtInit) {
  // The stub of kind 1 gives way to a model with a mesh before the floor is born, since init makes
  // the floor's model from this data.
  floors_->mModelData[1] = item_test::meshModel({"root", "move"});
  DF::Item* f = floors_->birth();
  f->setup(1, 10, 0, 1, item_test::code("none"));
  f->init(nullptr);
  ASSERT_NE(f->mModel, nullptr);
  item_test::expectDrawnAsItStands(*f->mModel);
}

// The world of the bridge tests. All types get the same joints, two rooms for each of two stages
// and the final one, and the stage info is read from the joints once the model data is in place.
class BridgeTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    bridges_ = new BR::Mgr();
    for (int type = 0; type < BR::Item::kTypes; ++type) {
      bridges_->mModelData[type] = item_test::stubModel({"root", "room00", "room01", "room02", "room03", "final"});
      ASSERT_TRUE(bridges_->makeStageInfo(type));
    }
  }
  void TearDown() override {
    delete bridges_;
    ItemWorldTest::TearDown();
  }
  BR::Item* bridge(std::uint16_t type, const Vector3f& at = Vector3f(0.0f, 5.0f, 0.0f), float angle = 0.0f) {
    BR::Item* b = bridges_->birth();
    BR::BridgeInitArg arg(type);
    b->init(&arg);
    // The angle is set before the bridge is placed, because placing it already runs a frame that
    // should see the right direction.
    b->mAngle = angle;
    b->setPosition(at, false);
    return b;
  }
  // Strikes until the current stage is used up, then the pause.
  static void buildStage(BR::Item& b) {
    while (b.mStagePauseTimer == 0 && !b.isComplete()) hit(b, 30.0f);
    // The pause lasts 40 frames and the stage moves on in the last of them; after 39 the bridge
    // would still be at its old stage.
    for (int frame = 0; frame < 40; ++frame) b.doAI();
  }

  BR::Mgr* bridges_ = nullptr;
};

TEST_F(BridgeTest, StagesAreBuiltAfterTheirPauseAndTheLastOpensTheRoute) {
  BR::Item* b = bridge(0);
  ASSERT_EQ(b->mStageCount, 2);
  Sys::Sphere bounds;
  b->getBoundingSphere(bounds);
  EXPECT_FLOAT_EQ(bounds.mRadius, 100.0f) << "placed, it has run a frame";
  // A stage owns two joints: joint 2n shows while stage n is being built and joint 2n + 1 once it
  // is finished. A complete bridge shows the final joint in place of them all.
  EXPECT_TRUE(b->isJointOn(0)) << "the first stage under construction";
  EXPECT_FALSE(b->isJointOn(1));
  EXPECT_FALSE(b->isJointOn(2));
  ASSERT_NE(b->mStartWayPoint, nullptr);
  ASSERT_NE(b->mEndWayPoint, nullptr);
  EXPECT_TRUE(b->mStartWayPoint->isFlag(Game::WayPoint::kClosed));
  EXPECT_TRUE(b->mStartWayPoint->isFlag(Game::WayPoint::kBridge));

  // A stage has a life of 100. Three blows of 30 leave 10, and the fourth uses that up and starts
  // the pause.
  for (int i = 0; i < 3; ++i) hit(*b, 30.0f);
  EXPECT_FLOAT_EQ(b->mStageLife[0], 10.0f);
  hit(*b, 30.0f);
  EXPECT_EQ(b->mStagePauseTimer, 40);
  EXPECT_EQ(Game::itemEffectLog(), (std::vector<std::string>{"TBridgeSet", "TBridgeSet"}));
  for (int frame = 0; frame < 39; ++frame) b->doAI();
  EXPECT_EQ(b->mStage, 0) << "the front waits 40 frames";
  // A blow in the pause is accepted, so the attacker gets true, but it takes no life from the next
  // stage, however strong it is.
  EXPECT_TRUE(hit(*b, 500.0f)) << "taken in the pause";
  EXPECT_FLOAT_EQ(b->mStageLife[1], 100.0f) << "but the pause changes nothing";
  b->doAI();
  EXPECT_EQ(b->mStage, 1);
  EXPECT_TRUE(b->isJointOn(1)) << "a finished stage shows its odd joint";
  EXPECT_TRUE(b->isJointOn(2));
  EXPECT_FALSE(b->isJointOn(0));

  buildStage(*b);
  EXPECT_TRUE(b->isComplete());
  EXPECT_FALSE(b->isAlive());
  EXPECT_TRUE(b->isJointOn(BR::StageInfo::kMaxJoints)) << "the final joint";
  EXPECT_FALSE(b->isJointOn(1));
  EXPECT_FALSE(b->mStartWayPoint->isFlag(Game::WayPoint::kClosed));
  EXPECT_FALSE(b->mEndWayPoint->isFlag(Game::WayPoint::kClosed));
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{6172});
  // A complete bridge offers no work.
  const Sys::Sphere near = sphere(b->getStartPosition(), 5.0f);
  // 128000 is the distance given when there is no work to offer. The unfinished bridge gives the
  // same value outside its work area.
  EXPECT_FLOAT_EQ(b->getWorkDistance(near), 128000.0f);
  Vector3f out;
  EXPECT_FALSE(b->getVectorField(near, out));
  EXPECT_FALSE(hit(*b, 10.0f));
}

// One way point nearest both ends (the one far along x) is the start's
// and the end's: the finished bridge opens it.
TEST_F(BridgeTest, AWayPointNearestBothEndsIsOpenedWhenTheBridgeIsComplete) {
  // At x 400 the bridge stands by the route's second way point, with the other two about 400 away,
  // so both ends pick the same one.
  BR::Item* b = bridge(0, Vector3f(400.0f, 5.0f, 0.0f));
  Game::WayPoint* far = route_->getWayPoint(1);
  ASSERT_EQ(b->mStartWayPoint, far);
  EXPECT_EQ(b->mEndWayPoint, far);
  EXPECT_TRUE(far->isFlag(Game::WayPoint::kClosed));
  buildStage(*b);
  buildStage(*b);
  ASSERT_TRUE(b->isComplete());
  EXPECT_FALSE(far->isFlag(Game::WayPoint::kClosed));
}

// The unfinished bridge's work area, a quarter turn round (along +x, its
// side -z): across the built part within 75 of its middle, around the
// front and behind the start within 105 and no more than 100 back.
TEST_F(BridgeTest, TheUnfinishedBridgeOffersWorkAroundItsFrontAndBehindItsStart) {
  struct Case {
    int stage;
    Vector3f at;
    bool inArea;
    float distance;
  };
  // The distances fit a front at 22.5 for stage 1: 30 is 7.5 past it and -50 is 72.5 before it,
  // with the offset to the side left out. Beside the built part the distance is that to its edge,
  // 80 - 75 = 5, although the point is not in the area.
  const Case cases[] = {
      {0, Vector3f(-20.0f, 0.0f, 0.0f), false, 128000.0f},   // past the first front
      {0, Vector3f(-45.0f, 0.0f, 0.0f), true, 5.0f},         // before it
      {1, Vector3f(0.0f, 0.0f, -50.0f), true, 0.0f},         // on the built part
      {1, Vector3f(0.0f, 0.0f, -80.0f), false, 5.0f},        // beside it
      {1, Vector3f(30.0f, 0.0f, 0.0f), true, 7.5f},          // just past the front
      {1, Vector3f(40.0f, 0.0f, 0.0f), false, 128000.0f},    // too far past it
      {1, Vector3f(-50.0f, 0.0f, 100.0f), true, 72.5f},      // behind the start, to one side
      {1, Vector3f(-50.0f, 0.0f, -110.0f), false, 128000.0f},  // too far to the side
      {1, Vector3f(-120.0f, 0.0f, 0.0f), false, 128000.0f},  // too far back
  };
  for (const Case& c : cases) {
    // A new bridge for each case, because the stage reached by the case before would otherwise
    // carry over.
    BR::Item* b = bridge(0, Vector3f(0.0f, 5.0f, 0.0f), 1.5707964f);
    if (c.stage > 0) buildStage(*b);
    ASSERT_EQ(b->mStage, c.stage);
    EXPECT_EQ(b->isInWorkArea(c.at), c.inArea) << c.stage << ": " << c.at.x << ", " << c.at.z;
    EXPECT_NEAR(b->getWorkDistance(sphere(c.at, 5.0f)), c.distance, 1e-2f) << c.stage << ": " << c.at.x << ", " << c.at.z;
  }
  // The way to the work: toward the start from afar, along the bridge up to
  // its front, back off the front from beside it, in from either side.
  struct Field {
    Vector3f at;
    bool given;
    Vector3f out;
  };
  // The first point lies 300 straight below the start, so the way there is a unit vector pointing
  // up. The third is just past the front and in reach of the work, and gets no direction at all.
  const Field fields[] = {
      {Vector3f(-20.0f, -295.0f, 0.0f), true, Vector3f(0.0f, 1.0f, 0.0f)},
      {Vector3f(0.0f, 5.0f, -10.0f), true, Vector3f(1.0f, 0.0f, 0.0f)},
      {Vector3f(30.0f, 5.0f, -10.0f), false, Vector3f(0.0f, 0.0f, 0.0f)},
      {Vector3f(30.0f, 5.0f, -80.0f), true, Vector3f(-1.0f, 0.0f, 0.0f)},
      {Vector3f(0.0f, 5.0f, -80.0f), true, Vector3f(0.0f, 0.0f, 1.0f)},
      {Vector3f(0.0f, 5.0f, 80.0f), true, Vector3f(0.0f, 0.0f, -1.0f)},
  };
  BR::Item* b = bridge(0, Vector3f(0.0f, 5.0f, 0.0f), 1.5707964f);
  buildStage(*b);
  ASSERT_EQ(b->mStage, 1);
  for (const Field& f : fields) {
    // The vector starts at zero, so for the point that gets no direction the checks also show that
    // it was left alone.
    Vector3f out(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(b->getVectorField(sphere(f.at, 5.0f), out), f.given) << f.at.x << ", " << f.at.y << ", " << f.at.z;
    EXPECT_NEAR(out.x, f.out.x, 1e-3f) << f.at.x << ", " << f.at.y << ", " << f.at.z;
    EXPECT_NEAR(out.y, f.out.y, 1e-3f) << f.at.x << ", " << f.at.y << ", " << f.at.z;
    EXPECT_NEAR(out.z, f.out.z, 1e-3f) << f.at.x << ", " << f.at.y << ", " << f.at.z;
  }
}

// The bridge's model is drawn as it stands: calculated at once, its
// material display lists recorded and locked.
TEST_F(BridgeTest, TheModelIsCalculatedAndItsMaterialListsMadeAndLockedAtInit) {
  bridges_->mModelData[0] = item_test::meshModel({"root", "room00", "room01", "final"});
  // The stage info has to be made again for the new model, since it was read from the stub's
  // joints and this model has rooms for one stage only.
  ASSERT_TRUE(bridges_->makeStageInfo(0));
  BR::Item* b = bridges_->birth();
  BR::BridgeInitArg arg(0);
  b->init(&arg);
  ASSERT_NE(b->mModel, nullptr);
  item_test::expectDrawnAsItStands(*b->mModel);
}

TEST_F(BridgeTest, EnemiesPushTheFrontBackButNotAtStageZeroOrInThePause) {
  BR::Item* b = bridge(0);
  Game::InteractBreakBridge blow(nullptr, 1000.0f);
  // At stage 0 there is no finished stage to take back, so even a blow of 1000 is refused.
  EXPECT_FALSE(b->stimulate(blow));
  EXPECT_EQ(b->mStage, 0) << "nothing to break at stage 0";
  buildStage(*b);
  ASSERT_EQ(b->mStage, 1);
  // One blow of 100 uses up the whole second stage, which brings the pause in which the enemy's
  // blow must do nothing.
  hit(*b, 100.0f);
  ASSERT_EQ(b->mStagePauseTimer, 40);
  b->interactBreakBridge(blow);
  EXPECT_EQ(b->mStage, 1) << "nothing in the pause";
  for (int frame = 0; frame < 40; ++frame) b->doAI();
  ASSERT_TRUE(b->isComplete());
  Game::InteractBreakBridge small(nullptr, 60.0f);
  // The blow gives life back to the last finished stage. The first 60 is not enough and the stage
  // count stays at 2; the second reaches the full 100, where it stops, and the bridge falls back
  // to stage 1, alive and closed again.
  b->interactBreakBridge(small);
  EXPECT_EQ(b->mStage, 2) << "60 of 100 restored";
  b->interactBreakBridge(small);
  EXPECT_EQ(b->mStage, 1);
  EXPECT_FLOAT_EQ(b->mStageLife[1], 100.0f);
  EXPECT_TRUE(b->isAlive());
  EXPECT_TRUE(b->mStartWayPoint->isFlag(Game::WayPoint::kClosed));
}

TEST_F(BridgeTest, TheSlopeRisesEightAStageAndALoadKeepsOnlyTheCurrentStagesLife) {
  BR::Item* slope = bridge(1);
  const float base = slope->mPosition.y;
  for (int stage = 1; stage <= 3; ++stage) {
    // The first stage is level with the bridge, so the rise starts with the second: 0, 8 and 16
    // above the base.
    EXPECT_FLOAT_EQ(slope->getStagePosition(stage).y, base + 8.0f * static_cast<float>(stage - 1)) << stage;
  }
  EXPECT_FLOAT_EQ(slope->getStageZ(0), -30.0f);
  EXPECT_FLOAT_EQ(slope->getStageZ(2), 20.0f + 12.5f - 10.0f);
  EXPECT_FLOAT_EQ(bridge(2)->getStageZ(1), 32.5f);

  BR::Item* b = bridge(0, Vector3f(0.0f, 0.0f, 500.0f));
  std::uint8_t block[16] = {};
  RamStream out(block, sizeof block);
  out.writeInt(1);
  out.writeFloat(37.5f);
  // The input ends where the writing ended, after the stage number and one life, 8 bytes in all. A
  // load that expected a life for each stage would run past it.
  RamStream in(block, out.mPosition);
  b->doLoad(in);
  EXPECT_EQ(b->mStage, 1);
  EXPECT_FLOAT_EQ(b->mStageLife[1], 37.5f);
  EXPECT_FLOAT_EQ(b->mStageLife[0], 0.0f) << "the finished stage keeps no life";
  std::uint8_t saved[16] = {};
  RamStream again(saved, sizeof saved);
  b->doSave(again);
  // Saving after the load has to give the same 8 bytes in the same order, or a saved bridge would
  // come back changed.
  EXPECT_EQ(std::memcmp(saved, block, 8), 0);
}

// The bridge is seen by a cylinder of radius 90 from 100 behind its
// position to its far end, which each type has its own (turned with the
// bridge: here a quarter turn, along +x).
TEST_F(BridgeTest, EachTypeIsSeenByTheCylinderFromBehindItToItsFarEnd) {
  struct Case {
    std::uint16_t type;
    Vector3f centre;
    float length;
    Vector3f axis;
  };
  const float slope = std::sqrt(180.0f * 180.0f + 40.0f * 40.0f);
  // For type 0 at x 10 the cylinder runs from -90 to 180, so its length is 270 and its centre 45.
  // Type 1 covers 180 along and 40 up, about 184.4, which puts its centre 20 above the bridge's
  // position.
  const Case cases[] = {
      {0, Vector3f(45.0f, 5.0f, -20.0f), 270.0f, Vector3f(1.0f, 0.0f, 0.0f)},
      {1, Vector3f(0.0f, 25.0f, -20.0f), slope, Vector3f(180.0f / slope, 40.0f / slope, 0.0f)},
      {2, Vector3f(140.0f, 5.0f, -20.0f), 460.0f, Vector3f(1.0f, 0.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BR::Item* b = bridge(c.type, Vector3f(10.0f, 5.0f, -20.0f));
    // The angle changes after the bridge has been placed, so the cylinder has to be worked out
    // from the present angle at each call.
    b->mAngle = 1.5707964f;
    Sys::Cylinder cylinder;
    b->getLODCylinder(cylinder);
    EXPECT_NEAR(cylinder.mCentre.x, c.centre.x, 0.5f);
    EXPECT_NEAR(cylinder.mCentre.y, c.centre.y, 0.5f);
    EXPECT_NEAR(cylinder.mCentre.z, c.centre.z, 0.5f);
    EXPECT_NEAR(cylinder.mLength, c.length, 0.5f);
    EXPECT_NEAR(cylinder.mAxis.x, c.axis.x, 1e-2f);
    EXPECT_NEAR(cylinder.mAxis.y, c.axis.y, 1e-2f);
    EXPECT_NEAR(cylinder.mAxis.z, c.axis.z, 1e-2f);
    EXPECT_FLOAT_EQ(cylinder.mRadius, 90.0f);
  }
}

TEST_F(BridgeTest, AModelWithoutItsStageJointsStops) {
  struct Case {
    std::vector<std::string> joints;
    const char* message;
  };
  // The rooms must come in pairs, be numbered without a gap and be followed by the final joint.
  // The cases break one rule each: three rooms, room01 left out, and no final joint.
  const Case cases[] = {
      {{"root", "room00", "room01", "room02", "final"}, "T2Assert"},
      {{"root", "room00", "room02", "final"}, "hame-dokkuri vs velmorotasch\n"},
      {{"root", "room00", "room01"}, "hame-dokkuri\n"},
  };
  for (const Case& c : cases) {
    // The messages are cleared for each case, since the check below expects a single one and the
    // last case's would still be there.
    common_test::PanicCapture::messages().clear();
    bridges_->mModelData[0] = item_test::stubModel(c.joints);
    EXPECT_FALSE(bridges_->makeStageInfo(0));
    EXPECT_EQ(panics_.only(), c.message);
  }
}

}  // namespace
