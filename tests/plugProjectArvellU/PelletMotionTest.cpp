// The pellet's physical side on a flat floor: the dynamic particles each
// particle type lays out, a rigid pellet falling and coming to rest on its
// particles with one landing sound, a simple-sphere pellet resting at half
// its height, a carcass landing silently, and a pellet that fell out of the
// world coming back above the nearest open way point, and the saved
// dug-out flag with a loaded pellet moved off a nest's way point.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/MapMgr.h"
#include "Game/ParticleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Pathfinder.h"
#include "Game/PelletState.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/Route.h"
#include "TSM/ObjBase.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "efx/efxTuff.h"
#include "plugProjectArvellU/MeshMapFixture.h"
#include "plugProjectArvellU/WideView.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;

// Ground at y = 0: a swept sphere below it reports its contact under the
// centre, is put back on the ground and loses its downward speed.
struct GroundMap : public MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    c += *info.mVelocity * dt;
    const float r = info.mMoveSphere->mRadius;
    if (c.y - r >= 0.0f || c.y < -200.0f) return;
    if (info.mCallback != nullptr) {
      Vector3f point(c.x, 0.0f, c.z);
      Vector3f normal(0.0f, 1.0f, 0.0f);
      info.mCallback->invoke(point, normal);
    }
    c.y = r;
    if (info.mVelocity->y < 0.0f) info.mVelocity->y = 0.0f;
    info.mFloorTriangle = &mFloor;
    info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mFloor;
};

class PelletMotionTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    kit().insertDisc(test_support::water_files());
    makeGameSystem();
    map_ = new GroundMap();
    mapMgr = map_;
    sounds_ = new TSM::ObjMgr();
    PelletList::clear();
  }
  void TearDown() override {
    PelletList::clear();
    delete sounds_;
    delete map_;
    mapMgr = nullptr;
    WorldTest::TearDown();
  }
  // A config of the kind: radius, p_radius, height, particles, type and
  // dynamics.
  static PelletConfig& config(int kind, const char* name, float radius, float pRadius, float height, int particles,
                              const char* type = nullptr, const char* dynamics = nullptr) {
    PelletList::add(kind, name);
    PelletConfigList& list = PelletList::Mgr::sInstance->mLists[kind];
    PelletConfig& c = list.mConfigs[list.mCount - 1];
    c.mParms.mRadius.mData = radius;
    c.mParms.mPRadius.mData = pRadius;
    c.mParms.mHeight.mData = height;
    c.mParms.mNumParticles.mData = particles;
    c.mParms.mInertiaScaling.mData = 1.0f;
    c.mParms.mMin.mData = 1;
    c.mParms.mMax.mData = 4;
    if (type != nullptr) setString(c.mParms.mParticleType, type);
    if (dynamics != nullptr) setString(c.mParms.mDynamics, dynamics);
    return c;
  }
  static void setString(StringTagParm& parm, const char* value) {
    std::string text = std::string(value) + " ";
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    parm.read(stream);
  }
  static void start(Pellet& pellet, int kind, int index, const Vector3f& at) {
    pellet.postConstruct();
    PelletInitArg arg;
    arg.mListKind = kind;
    arg.mConfigIndex = index;
    pellet.init(&arg);
    pellet.setPosition(at, false);
  }
  static void run(Pellet& pellet, int frames) {
    for (int i = 0; i < frames; ++i) {
      pellet.doAnimation();
      pellet.doSimulation(sys->mDeltaTime);
    }
  }

  GroundMap* map_ = nullptr;
  TSM::ObjMgr* sounds_ = nullptr;
};

TEST_F(PelletMotionTest, EachParticleTypeLaysOutItsParticlesAndTheirCentreOfMass) {
  // radius 15, height 20 ("simple" r < h), radius 30, height 20 (r >= h).
  struct Case {
    const char* type;
    float radius;
    int count;
    Vector3f first;  // particle 0 (angle 0)
    float size;
    Vector3f centre;
  };
  const Case cases[] = {
      // Ring of 4 at r - h/2 and one at the origin, each h/2.
      {"ring", 15.0f, 5, Vector3f(0.0f, 0.0f, 5.0f), 10.0f, Vector3f(0.0f, 0.0f, 0.0f)},
      // r < h: l = min(10, h/2) = 10, ring at r - l, dropped by h/2 - l = 0.
      {"simple", 15.0f, 4, Vector3f(0.0f, 0.0f, 5.0f), 10.0f, Vector3f(0.0f, 0.0f, 0.0f)},
      // r >= h: ring of 4 at r - h/2 = 20, each h/2.
      {"simple", 30.0f, 4, Vector3f(0.0f, 0.0f, 20.0f), 10.0f, Vector3f(0.0f, 0.0f, 0.0f)},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.radius));
    config(PelletList::kNumber, c.type, c.radius, 12.0f, 20.0f, 4, c.type);
    Pellet pellet;
    start(pellet, PelletList::kNumber, index++, Vector3f(0.0f, 40.0f, 0.0f));
    ASSERT_EQ(pellet.getParticleCount(), c.count);
    DynParticle* first = pellet.getParticleAt(0);
    EXPECT_NEAR(first->mLocalPosition.x, c.first.x, 1e-4f);
    EXPECT_NEAR(first->mLocalPosition.y, c.first.y, 1e-4f);
    EXPECT_NEAR(first->mLocalPosition.z, c.first.z, 1e-4f);
    EXPECT_FLOAT_EQ(first->mRadius, c.size);
    EXPECT_NEAR(pellet.mCentreOffset.x, c.centre.x, 1e-4f);
    EXPECT_NEAR(pellet.mCentreOffset.y, c.centre.y, 1e-4f);
    pellet.kill(nullptr);
    EXPECT_EQ(pellet.getParticleCount(), 0) << "the particles go back to the pool";
  }
  // A tall simple body drops its ring: l = 10 of height 40 lies 10 lower.
  config(PelletList::kNumber, "tall", 15.0f, 12.0f, 40.0f, 4, "simple");
  Pellet tall;
  start(tall, PelletList::kNumber, index, Vector3f(0.0f, 40.0f, 0.0f));
  ASSERT_EQ(tall.getParticleCount(), 4);
  EXPECT_NEAR(tall.getParticleAt(0)->mLocalPosition.y, -10.0f, 1e-4f);
  EXPECT_NEAR(tall.mCentreOffset.y, -10.0f, 1e-4f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletMotionTest, ARigidPelletFallsAndRestsOnItsParticlesWithOneLandingSound) {
  // p_radius 12 is the middle size class: sound 14344 + 1.
  config(PelletList::kOtakara, "marble", 15.0f, 12.0f, 20.0f, 6);
  Pellet pellet;
  start(pellet, PelletList::kOtakara, 0, Vector3f(40.0f, 60.0f, -30.0f));
  ASSERT_EQ(pellet.mDynamicsMode, Pellet::kDynamicsAlways);
  ASSERT_NE(pellet.mSoundObj, nullptr);
  run(pellet, 180);
  const Vector3f at = pellet.getPosition();
  // On its particles of size h/2, after a bounce or two.
  EXPECT_NEAR(at.y, 10.0f, 1.0f);
  EXPECT_NEAR(at.x, 40.0f, 2.0f);
  EXPECT_NEAR(at.z, -30.0f, 2.0f);
  EXPECT_LT(length(pellet.getVelocity()), 10.0f);
  EXPECT_EQ(pellet.mBouncedOnce, 1);
  EXPECT_EQ(pellet.mSoundStarts, 1);
  EXPECT_EQ(pellet.mLastSoundId, 14345u);
  // At rest it stays (the base matrix follows the body).
  run(pellet, 30);
  EXPECT_NEAR(pellet.getPosition().y, at.y, 0.1f);
  EXPECT_NEAR(pellet.mBaseTrMatrix.mMatrix[1][3], pellet.getPosition().y, 0.1f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletMotionTest, ALiftedPelletRisesByItsLiftAndStaysUprightWhileCarriedOverTheFloor) {
  // Ring particles 4 out (radius 12, height 16): it rests at 8; lifted,
  // the body is 4 higher with its particles left where they were.
  PelletConfig& c = config(PelletList::kNumber, "number1", 12.0f, 10.0f, 16.0f, 6);
  c.mParms.mInertiaScaling.mData = 0.2f;
  Pellet pellet;
  start(pellet, PelletList::kNumber, 0, Vector3f(0.0f, 8.0f, 25.0f));
  run(pellet, 60);
  EXPECT_NEAR(pellet.getPosition().y, 8.0f, 0.1f);
  const float ground = pellet.getParticleAt(0)->mPosition.y;
  pellet.mCarriersByColour[1] = 1;
  pellet.startCarryMotion();
  EXPECT_NEAR(pellet.getPosition().y, 12.0f, 0.1f);
  EXPECT_NEAR(pellet.getParticleAt(0)->mPosition.y, ground, 1e-3f);
  for (int i = 0; i < 90; ++i) {
    pellet.setVelocity(Vector3f(70.0f, pellet.getVelocity().y, 0.0f));
    run(pellet, 1);
    ASSERT_GT(pellet.getPosition().y, 11.0f) << i;
    ASSERT_LT(pellet.getPosition().y, 14.0f) << i;
    ASSERT_GT(pellet.mBaseTrMatrix.mMatrix[1][1], 0.95f) << i << ": upright";
  }
  EXPECT_NEAR(pellet.getPosition().x, 105.0f, 1.0f);
  EXPECT_NEAR(pellet.getPosition().z, 25.0f, 0.5f);
  // Put down, it keeps its way (friction stops it), the particles come
  // back under the body and it settles.
  const Vector3f moving = pellet.getVelocity();
  ASSERT_GT(moving.x, 1.0f);
  pellet.endCarryMotion(false);
  EXPECT_EQ(pellet.getVelocity(), moving);
  run(pellet, 120);
  EXPECT_NEAR(pellet.getPosition().y, 8.0f, 1.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletMotionTest, ACarriedPelletPushedIntoAWallCountsIt) {
  // Ground at y 0 and a wall at x 60 facing -x, traced as a cave is.
  auto* map = new world_test::MeshMap();
  map->add({-200, 0, -200}, {200, 0, -200}, {-200, 0, 200});
  map->add({200, 0, -200}, {200, 0, 200}, {-200, 0, 200});
  map->add({60, -10, -150}, {60, 290, -150}, {60, -10, 150});
  map->build();
  delete map_;
  map_ = nullptr;
  mapMgr = map;
  PelletConfig& c = config(PelletList::kNumber, "number1", 12.0f, 10.0f, 16.0f, 6);
  c.mParms.mInertiaScaling.mData = 0.2f;
  Pellet pellet;
  start(pellet, PelletList::kNumber, 0, Vector3f(0.0f, 8.0f, 25.0f));
  run(pellet, 60);
  pellet.mCarriersByColour[1] = 1;
  pellet.startCarryMotion();
  int most = 0;
  for (int i = 0; i < 90; ++i) {
    pellet.setVelocity(Vector3f(70.0f, pellet.getVelocity().y, 0.0f));
    run(pellet, 1);
    most = std::max(most, static_cast<int>(pellet.mWallCounter));
  }
  EXPECT_LT(pellet.getPosition().x, 60.0f) << "held by the wall";
  EXPECT_GT(most, 10) << "2 a frame while it meets the wall";
  // Carried away from it, the count falls again.
  for (int i = 0; i < 10; ++i) {
    pellet.setVelocity(Vector3f(-70.0f, pellet.getVelocity().y, 0.0f));
    run(pellet, 1);
  }
  EXPECT_LT(pellet.mWallCounter, most);
  EXPECT_EQ(panics_.only(), "");
  mapMgr = nullptr;
  delete map;
}

TEST_F(PelletMotionTest, ASimplePelletRestsAtHalfItsHeightAndACarcassLandsSilently) {
  // "never": no ring particles for any pellet of the config; p_radius 40 is the
  // large class (14346), a carcass makes no sound on land.
  PelletConfig& fruit = config(PelletList::kFruit, "berry", 15.0f, 40.0f, 24.0f, 6, nullptr, "never");
  config(PelletList::kCarcass, "body", 15.0f, 5.0f, 16.0f, 0, nullptr, "never");
  struct Case {
    int kind;
    float height;
    int sounds;
    std::uint32_t sound;
  };
  const Case cases[] = {{PelletList::kFruit, 24.0f, 1, 14346u}, {PelletList::kCarcass, 16.0f, 0, 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Pellet pellet;
    start(pellet, c.kind, 0, Vector3f(-20.0f, 50.0f, 10.0f));
    EXPECT_EQ(pellet.mDynamicsMode, Pellet::kDynamicsNever);
    EXPECT_EQ(pellet.mSimulate, 0);
    run(pellet, 120);
    EXPECT_NEAR(pellet.getPosition().y, c.height / 2.0f, 1e-3f);
    EXPECT_NEAR(pellet.getPosition().x, -20.0f, 1e-3f);
    EXPECT_EQ(pellet.mBouncedOnce, 1);
    EXPECT_EQ(pellet.mSoundStarts, c.sounds);
    EXPECT_EQ(pellet.mLastSoundId, c.sound);
  }
  EXPECT_EQ(fruit.mParms.mNumParticles(), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletMotionTest, APelletThatFellOutComesBackAboveTheNearestOpenWayPoint) {
  // Way point 0 is nearest but closed; 1 is the nearest open one.
  GameRouteMgr route;
  const std::string text = test_support::route_text(
      {{{100, 0, 0}, 30, {1}}, {{300, 0, 40}, 30, {0, 2}}, {{900, 0, 0}, 30, {1}}});
  RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  stream.setTextMode();
  route.read(stream);
  route.getWayPoint(0)->setOpen(false);
  map_->mRouteMgr = &route;
  config(PelletList::kNumber, "one", 10.0f, 8.0f, 10.0f, 0, nullptr, "never");
  Pellet pellet;
  start(pellet, PelletList::kNumber, 0, Vector3f(120.0f, -600.0f, 0.0f));
  pellet.doSimulation(sys->mDeltaTime);
  EXPECT_TRUE(pellet.isAlive()) << "not killed";
  EXPECT_EQ(pellet.getPosition(), Vector3f(300.0f, 100.0f, 40.0f));
  EXPECT_EQ(pellet.getVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
  map_->mRouteMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// The dug-out flag is the pellet's saved byte: loaded set, the pellet is
// never buried again. A pellet loaded onto the way point of a nest or of
// the ship moves to the nearest way point of neither, half its height up.
TEST_F(PelletMotionTest, TheDugOutFlagIsSavedAndALoadedPelletLeavesTheNestsWayPoints) {
  // 0 is the ship's spot, 1 the red nest's, 2 and 3 nobody's (2 nearer).
  GameRouteMgr route;
  const std::string text = test_support::route_text({{{100, 0, 0}, 30, {1}},
                                                      {{160, 0, 0}, 30, {0, 2}},
                                                      {{260, 5, 30}, 30, {1, 3}},
                                                      {{700, 0, 0}, 30, {2}}});
  RamStream routeStream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  routeStream.setTextMode();
  route.read(routeStream);
  map_->mRouteMgr = &route;
  ItemOnyon::Mgr nests;
  ItemOnyon::mgr = &nests;
  Onyon ship;
  Onyon red;
  ship.mNearestWayPoint = route.getWayPoint(0);
  red.mNearestWayPoint = route.getWayPoint(1);
  nests.mSlots[4] = &ship;
  nests.mSlots[1] = &red;
  PelletConfig& buried = config(PelletList::kOtakara, "crown", 10.0f, 8.0f, 12.0f, 0, nullptr, "never");
  buried.mParms.mDepth.mData = 5.0f;
  buried.mParms.mDepthMax.mData = 10.0f;

  const struct {
    std::uint8_t dugOut;
    Vector3f at;
    Vector3f after;
  } cases[] = {
      {1, {98.0f, 0.0f, 0.0f}, {260.0f, 11.0f, 30.0f}},   // on the ship's spot
      {0, {165.0f, 0.0f, 0.0f}, {260.0f, 11.0f, 30.0f}},  // on the red nest's
      {1, {690.0f, 6.0f, 0.0f}, {690.0f, 6.0f, 0.0f}},    // nearest is nobody's: stays
  };
  for (const auto& c : cases) {
    Pellet pellet;
    start(pellet, PelletList::kOtakara, 0, c.at);
    pellet.mDugOut = c.dugOut;
    std::uint8_t bytes[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    RamStream out(bytes, sizeof bytes);
    pellet.doSave(out);
    EXPECT_EQ(bytes[0], c.dugOut);
    EXPECT_EQ(bytes[1], 0xEE) << "one byte";
    pellet.mDugOut = static_cast<std::uint8_t>(1 - c.dugOut);
    RamStream in(bytes, sizeof bytes);
    pellet.doLoad(in);
    EXPECT_EQ(pellet.mDugOut, c.dugOut);
    EXPECT_EQ(pellet.needsMound(), c.dugOut == 0) << "a buried treasure dug out once stays out";
    EXPECT_EQ(pellet.getPosition(), c.after) << "from " << c.at.x;
  }
  nests.mSlots[4] = nullptr;
  nests.mSlots[1] = nullptr;
  ItemOnyon::mgr = nullptr;
  map_->mRouteMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// A pellet of "lod" dynamics is a rigid body while seen at the middle
// level, by the console frame's view: one a 16:9 window shows only through
// its widened side falls as a simple pellet, as it does unseen.
TEST_F(PelletMotionTest, ALodPelletIsRigidOnlyWhereTheConsoleFrameSeesItAtTheMiddleLevel) {
  config(PelletList::kFruit, "berry", 15.0f, 40.0f, 24.0f, 6, nullptr, "lod");
  wide_view::WideView view;
  const struct {
    float scale;
    wide_view::Place place;
    bool drawn, rigid;
  } cases[] = {{1.0f, wide_view::kAhead, true, true},
               {wide_view::kWide, wide_view::kAhead, true, true},
               {wide_view::kWide, wide_view::kWideEdge, true, false},
               {1.0f, wide_view::kWideEdge, false, false}};
  for (const auto& c : cases) {
    Pellet pellet;
    start(pellet, PelletList::kFruit, 0, Vector3f(-20.0f, 50.0f, 10.0f));
    ASSERT_EQ(pellet.mDynamicsMode, Pellet::kDynamicsLOD);
    view.widen(c.scale);
    Sys::Sphere sphere;
    pellet.getLODSphere(sphere);
    // Far enough for a projected size of 0.04: between the far and the near
    // thresholds.
    view.look(sphere, c.place, view.depthFor(sphere, 0.04f));
    pellet.updateMotion();
    EXPECT_EQ((pellet.mLod & 0x04) != 0, c.drawn) << c.scale << " " << c.place;
    EXPECT_EQ(pellet.mSimulate, c.rigid ? 1 : 0) << c.scale << " " << c.place;
  }
  EXPECT_EQ(panics_.only(), "");
}

// Outside cut scenes every pellet casts its shadow; within one only the
// scene's actors that are on screen.
TEST_F(PelletMotionTest, WithinACutSceneOnlyActorsOnScreenCastShadows) {
  config(PelletList::kNumber, "one", 10.0f, 8.0f, 10.0f, 0, nullptr, "never");
  Pellet pellet;
  start(pellet, PelletList::kNumber, 0, Vector3f(0.0f, 5.0f, 0.0f));
  MoviePlayer movie;
  moviePlayer = &movie;
  const struct {
    bool cutScene, actor, onScreen, shadow;
  } cases[] = {{false, false, false, true}, {false, true, false, true}, {true, false, true, false},
               {true, true, false, false},  {true, true, true, true}};
  for (const auto& c : cases) {
    movie.mFlags = c.cutScene ? MoviePlayer::kActive : 0;
    if (c.actor) {
      pellet.movie_begin(true);
    } else {
      pellet.movie_end(true);
    }
    pellet.mLod = c.onScreen ? 0x04 : 0x00;
    EXPECT_EQ(pellet.needShadow(), c.shadow) << c.cutScene << c.actor << c.onScreen;
  }
  moviePlayer = nullptr;
}

// Sent home, a pellet hops along the route from the edge nearest it to the
// way point nearest the destination: each hop squashes it to 0.7, lifts it
// 50 with the take-off sound and lands with the landing sound; after the
// last way point it lies again at its full scale. Without a destination it
// lies at once.
TEST_F(PelletMotionTest, APelletSentHomeHopsAlongThePathAndLiesAtTheLastWayPoint) {
  GameRouteMgr route;
  const std::string text =
      test_support::route_text({{{0, 0, 0}, 30, {1}}, {{200, 0, 0}, 30, {0, 2}}, {{400, 0, 60}, 30, {1}}});
  RamStream routeStream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  routeStream.setTextMode();
  route.read(routeStream);
  map_->mRouteMgr = &route;
  Pathfinder finder;
  finder.setup(8, &route);
  pathfinder = &finder;
  config(PelletList::kNumber, "one", 10.0f, 8.0f, 10.0f, 0, nullptr, "never");
  Pellet pellet;
  start(pellet, PelletList::kNumber, 0, Vector3f(10.0f, 5.0f, 0.0f));
  run(pellet, 5);  // landed (its landing sound)

  pellet.mFsm->transit(&pellet, PELSTATE_Return, nullptr);
  EXPECT_EQ(pellet.getStateID(), PELSTATE_Normal) << "no destination";

  const Vector3f home(430.0f, 0.0f, 70.0f);
  PelletReturnStateArg arg(&home);
  pellet.mFsm->transit(&pellet, PELSTATE_Return, &arg);
  ASSERT_EQ(pellet.getStateID(), PELSTATE_Return);
  float highest = 0.0f;
  float flattest = 1.0f;
  std::vector<std::uint32_t> sounds;
  int frames = 0;
  for (; frames < 900 && pellet.getStateID() == PELSTATE_Return; ++frames) {
    const int before = pellet.mSoundStarts;
    finder.update();
    pellet.doAnimation();
    pellet.doSimulation(sys->mDeltaTime);
    if (pellet.mSoundStarts != before) sounds.push_back(pellet.mLastSoundId);
    highest = std::max(highest, pellet.getPosition().y);
    flattest = std::min(flattest, pellet.mScale.y);
  }
  EXPECT_EQ(pellet.getStateID(), PELSTATE_Normal) << "after " << frames << " frames";
  EXPECT_NEAR(pellet.getPosition().x, 400.0f, PelletReturnState::kReach);
  EXPECT_NEAR(pellet.getPosition().z, 60.0f, PelletReturnState::kReach);
  EXPECT_NEAR(highest, 5.0f + 50.0f, 2.0f) << "half its height and the hop";
  EXPECT_NEAR(flattest, 0.7f, 0.02f);
  EXPECT_EQ(pellet.mScale, Vector3f(1.0f, 1.0f, 1.0f));
  ASSERT_GE(sounds.size(), 2u);
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    EXPECT_EQ(sounds[i], i % 2 == 0 ? PelletReturnState::kHopSound : PelletReturnState::kLandSound) << i;
  }
  pathfinder = nullptr;
  map_->mRouteMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// The particle manager over a test file holding `ids`, put into the drive
// with the water files by `insert`.
template <typename Insert>
void startParticles(Insert insert, const std::vector<std::uint16_t>& ids) {
  std::vector<efx_test::Res> resources;
  for (std::uint16_t id : ids) resources.push_back({id});
  auto files = test_support::water_files();
  files.emplace_back("/user/Bostrin/effect/game.qpc", efx_test::particleFile(resources));
  insert(files);
  ParticleMgr::createInstance();
  ParticleMgr::sInstance->createHeap(0x80000);
  ParticleMgr::sInstance->createMgr("user/Bostrin/effect/game.qpc", 400, 32);
}

std::multiset<const QPAResource*> liveEmitters() {
  std::multiset<const QPAResource*> made;
  QPAEmitterManager* emitters = ParticleMgr::sInstance->mEmitterManager;
  for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) {
    for (QSUPtrLink* link = emitters->mGroups[g].getFirst(); link != nullptr; link = link->getNext()) {
      made.insert(static_cast<const QPAEmitter*>(link->getObject())->mResource);
    }
  }
  return made;
}

std::multiset<const QPAResource*> resourcesOf(const std::vector<std::uint16_t>& ids) {
  std::multiset<const QPAResource*> want;
  for (std::uint16_t id : ids) want.insert(ParticleMgr::sInstance->mResourceManager->getResource(id));
  return want;
}

// The first contact in water: the dive's three emitters at the surface
// above the pellet, as wide as its "p_radius", and the splash of its size
// class; on land the landing sound alone; later contacts nothing.
TEST_F(PelletMotionTest, AFirstContactInWaterDivesAtTheSurfaceAsWideAsThePelletsRing) {
  startParticles([this](const auto& files) { kit().insertDisc(files); }, {633, 634, 635});
  ASSERT_NE(ParticleMgr::sInstance->mEmitterManager, nullptr);
  AABBWaterBox water;
  water.create(Vector3f(-100.0f, -50.0f, -100.0f), Vector3f(100.0f, 12.5f, 100.0f));
  const struct {
    float pRadius;
    bool inWater;
    std::uint32_t sound;
  } cases[] = {{8.0f, true, 14347}, {20.0f, true, 14348}, {40.0f, true, 14349}, {30.0f, true, 14348},
               {8.0f, false, 14344}, {40.0f, false, 14346}};
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pRadius) + (c.inWater ? " in water" : " on land"));
    ParticleMgr::sInstance->mEmitterManager->deleteAllEmitters();
    config(PelletList::kOtakara, ("t" + std::to_string(index)).c_str(), 10.0f, c.pRadius, 10.0f, 0);
    Pellet pellet;
    start(pellet, PelletList::kOtakara, index++, Vector3f(30.0f, -4.0f, -20.0f));
    pellet.mInWater = c.inWater ? 1 : 0;
    pellet.mWaterBox = c.inWater ? &water : nullptr;
    pellet.mSoundStarts = 0;
    pellet.bounceCallback(nullptr);
    EXPECT_EQ(pellet.mSoundStarts, 1);
    EXPECT_EQ(pellet.mLastSoundId, c.sound);
    EXPECT_EQ(liveEmitters(), c.inWater ? resourcesOf({633, 634, 635}) : resourcesOf({}));
    QPAEmitterManager* emitters = ParticleMgr::sInstance->mEmitterManager;
    for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* link = emitters->mGroups[g].getFirst(); link != nullptr; link = link->getNext()) {
        const auto* e = static_cast<const QPAEmitter*>(link->getObject());
        EXPECT_EQ(e->mGlobalTranslate[0], 30.0f);
        EXPECT_EQ(e->mGlobalTranslate[1], 12.5f) << "at the surface";
        EXPECT_EQ(e->mGlobalTranslate[2], -20.0f);
        EXPECT_EQ(e->mGlobalScale[0], c.pRadius);
        EXPECT_EQ(e->mGlobalScale[1], c.pRadius);
        EXPECT_EQ(e->mGlobalScale[2], c.pRadius);
      }
    }
    pellet.bounceCallback(nullptr);
    EXPECT_EQ(pellet.mSoundStarts, 1) << "once";
    EXPECT_EQ(liveEmitters().size(), c.inWater ? 3u : 0u);
  }
  ParticleMgr::sInstance->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
  EXPECT_EQ(panics_.only(), "");
}

// In the versus mode a pellet sent home carries two lights that follow
// its matrix from the start of the walk and fade at its end; outside the
// versus mode, and when no walk starts, none.
TEST_F(PelletMotionTest, AVersusPelletSentHomeCarriesItsLightsUntilItLies) {
  startParticles([this](const auto& files) { kit().insertDisc(files); }, {291, 292, 293, 294});
  ASSERT_NE(ParticleMgr::sInstance->mEmitterManager, nullptr);
  GameRouteMgr route;
  const std::string text = test_support::route_text({{{0, 0, 0}, 30, {1}}, {{200, 0, 0}, 30, {0}}});
  RamStream routeStream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  routeStream.setTextMode();
  route.read(routeStream);
  map_->mRouteMgr = &route;
  Pathfinder finder;
  finder.setup(8, &route);
  pathfinder = &finder;
  config(PelletList::kNumber, "one", 10.0f, 8.0f, 10.0f, 0, nullptr, "never");
  const Vector3f home(210.0f, 0.0f, 10.0f);
  for (const std::uint32_t mode : {kModeVersus, kModeStory}) {
    SCOPED_TRACE(mode == kModeVersus ? "versus" : "story");
    ParticleMgr::sInstance->mEmitterManager->deleteAllEmitters();
    gameSystem->mMode = mode;
    Pellet pellet;  // its states are made in the mode
    start(pellet, PelletList::kNumber, 0, Vector3f(10.0f, 5.0f, 0.0f));
    run(pellet, 5);
    auto* going = static_cast<PelletReturnState*>(pellet.mFsm->getState(PELSTATE_Return));
    ASSERT_EQ(going->mLight != nullptr, mode == kModeVersus);
    pellet.mFsm->transit(&pellet, PELSTATE_Return, nullptr);
    EXPECT_TRUE(liveEmitters().empty()) << "no walk, no lights";
    PelletReturnStateArg arg(&home);
    pellet.mFsm->transit(&pellet, PELSTATE_Return, &arg);
    ASSERT_EQ(pellet.getStateID(), PELSTATE_Return);
    if (mode != kModeVersus) {
      EXPECT_TRUE(liveEmitters().empty());
      continue;
    }
    // The captain's lights of type 0: 291 and 294, then 292 and 293.
    EXPECT_EQ(liveEmitters(), resourcesOf({291, 294, 292, 293}));
    efx::TChaseMtx* lights[4] = {&going->mLight->mItems[0], &going->mLight->mItems[1], &going->mLightAct->mItems[0],
                                 &going->mLightAct->mItems[1]};
    for (efx::TChaseMtx* light : lights) {
      EXPECT_EQ(light->mMtx, &pellet.mBaseTrMatrix);
      EXPECT_NE(light->mEmitter, nullptr);
    }
    for (int frames = 0; frames < 900 && pellet.getStateID() == PELSTATE_Return; ++frames) {
      finder.update();
      pellet.doAnimation();
      pellet.doSimulation(sys->mDeltaTime);
    }
    EXPECT_EQ(pellet.getStateID(), PELSTATE_Normal);
    for (efx::TChaseMtx* light : lights) EXPECT_EQ(light->mEmitter, nullptr) << "faded";
  }
  pathfinder = nullptr;
  map_->mRouteMgr = nullptr;
  ParticleMgr::sInstance->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelletMotionTest, TheStatesFrameSeesTheCollisionPartsWhereTheirJointsAreNow) {
  // A model whose one joint the test moves (as a view's model moves with
  // its creature between the pellet's frames).
  struct JointModel : SysShape::Model {
    JointModel() : SysShape::Model(nullptr, 0, 0) { mJoint.makeT(Vector3f(0.0f, 0.0f, 0.0f)); }
    Matrix34* getMatrix(int index) override { return index == 0 ? &mJoint : nullptr; }
    Matrix34 mJoint;
  };
  // A state that reads the collision sphere in its frame.
  struct Reader : PelletState {
    Reader() : PelletState(PELSTATE_Normal, "reader") {}
    void exec(Pellet* pellet) override { mSeen = pellet->mCollTree->mPart->mCentre; }
    Vector3f mSeen{0.0f, 0.0f, 0.0f};
  };
  config(PelletList::kNumber, "number1", 12.0f, 10.0f, 16.0f, 6);
  Pellet pellet;
  start(pellet, PelletList::kNumber, 0, Vector3f(0.0f, 8.0f, 0.0f));
  auto* model = new JointModel();
  if (pellet.mCollTree == nullptr) pellet.mCollTree = new Game::CollTree();
  pellet.mCollTree->release();
  Sys::Sphere sphere(Vector3f(0.0f, 0.0f, 0.0f), 12.0f);
  pellet.mCollTree->createSingleSphere(model, 0, sphere, nullptr);
  ASSERT_NE(pellet.mCollTree->mPart, nullptr);
  Reader reader;
  FSMState<Pellet>* own = pellet.getCurrState();
  pellet.setCurrState(&reader);
  const Vector3f joints[] = {Vector3f(30.0f, 8.0f, -20.0f), Vector3f(55.0f, 8.0f, -45.0f)};
  for (const Vector3f& at : joints) {
    model->mJoint.makeT(at);
    pellet.doAnimation();
    EXPECT_EQ(reader.mSeen, at) << "this frame's joint, not the last frame's";
  }
  pellet.setCurrState(own);
  pellet.mCollTree->release();
  delete model;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
