// Dynamic creatures: the particle pool and lists, the dynamics defaults,
// the particle sweeps through the map with their contacts and bounce, the
// position check, and both friction models.
#include "Game/DynCreature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "plugProjectArvellU/MeshMapFixture.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"

namespace {

using world_test::WorldTest;

// Flat ground at y = 0: every swept sphere reaching below it reports one
// contact under its centre; the swept radii are recorded.
struct FloorMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float) override {
    // Record before the early return, so a sweep that meets nothing still counts; the far-sweep
    // test reads its radius from a particle 500 up.
    radii.push_back(info.mMoveSphere->mRadius);
    mapFlags.push_back(info.mMapFlag);
    const Vector3f& c = info.mMoveSphere->mPosition;
    // The test is on the swept sphere's lowest point, and touching is not enough: radius 2 at
    // height 2 gives 0 and no contact, at height 1 it gives -1 and one contact.
    if (c.y - info.mMoveSphere->mRadius >= 0.0f) return;
    Vector3f point(c.x, 0.0f, c.z);
    Vector3f normal(0.0f, 1.0f, 0.0f);
    info.mCallback->invoke(point, normal);
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  std::vector<float> radii;
  std::vector<int> mapFlags;
};

// A body of fixed bounding radius that counts its bounce callbacks. It expects a null triangle in
// each of them, whichever map the contact came from.
struct Pellet : public Game::DynCreature {
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = getPosition();
    sphere.mRadius = 10.0f;
  }
  float getFaceDir() override { return 0.0f; }
  void bounceCallback(Sys::Triangle* triangle) override {
    ++bounces;
    EXPECT_EQ(triangle, nullptr);
  }
  int bounces = 0;
};

class DynCreatureTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The tests use DynamicsParms::sInstance and Game::dynParticleMgr without creating them, so
    // both must exist once this set-up is done.
    kit().insertDisc(test_support::water_files());
    makeGameSystem();
  }
};

TEST_F(DynCreatureTest, TheDynamicsBlockHasItsTwelveDefaults) {
  ASSERT_NE(DynamicsParms::sInstance, nullptr);
  DynamicsParms& p = *DynamicsParms::sInstance;
  EXPECT_STREQ(p.mName, "Dynamics");
  // For a bool row, value only means on or off and max is not compared; the bool branch just asks
  // that mMax is true. isBool also picks the cast below, so it has to match the parameter's real
  // type.
  const struct {
    const char* key;
    const char* label;
    bool isBool;
    float value;
    float max;
  } table[] = {{"d009", "新フリクション", true, 1, 1},      {"d011", "Sta-Parm", false, 140, 5000},
               {"d010", "Static", false, 10, 5000},            {"d000", "micro collision", false, 0.015f, 10},
               {"d001", "Resolve時の摩擦", true, 0, 1},        {"d002", "elasticity", false, 0.3f, 1},
               {"d003", "摩擦", true, 1, 1},                   {"d004", "摩擦:tanvel", true, 1, 1},
               {"d005", "固定摩擦", true, 1, 1},               {"d006", "固定摩擦値", false, 100, 10000},
               {"d007", "回転影響なしにする", true, 1, 1},     {"d008", "回転モーメント Damp", false, 0.05f, 1}};
  for (const auto& row : table) {
    std::uint32_t id = 0;
    // Packs the four characters with the first one highest: "d009" becomes 0x64303039.
    for (int i = 0; i < 4; ++i) id = (id << 8) | static_cast<std::uint8_t>(row.key[i]);
    BaseParm* parm = p.findParm(id);
    ASSERT_NE(parm, nullptr) << row.key;
    EXPECT_STREQ(parm->mComment, row.label) << row.key;
    if (row.isBool) {
      auto* b = static_cast<Parm<bool>*>(parm);
      EXPECT_EQ((*b)(), row.value != 0) << row.key;
      EXPECT_TRUE(b->mMax) << row.key;
    } else {
      auto* f = static_cast<Parm<float>*>(parm);
      EXPECT_FLOAT_EQ((*f)(), row.value) << row.key;
      EXPECT_FLOAT_EQ(f->mMin, 0.0f) << row.key;
      EXPECT_FLOAT_EQ(f->mMax, row.max) << row.key;
    }
  }
}

TEST_F(DynCreatureTest, AskingForMoreParticlesThanAreFreeTakesNoneAndTheListIsWalkedInOrder) {
  Game::DynParticleMgr& pool = *Game::dynParticleMgr;
  // The pool holds 512, so this leaves three. These particles belong to no creature, which is why
  // releaseParticles() further down brings the count back to 509 and not to 0.
  for (int i = 0; i < 509; ++i) ASSERT_NE(pool.birth(), nullptr);
  Pellet a;
  // Allocation is all or nothing: a request that runs out part way gives back what it took.
  EXPECT_FALSE(a.allocParticles(5)) << "three free";
  EXPECT_EQ(a.getParticleCount(), 0);
  EXPECT_EQ(pool.getChildCount(), 509) << "the three went back";
  EXPECT_TRUE(a.allocParticles(3));
  EXPECT_EQ(pool.getChildCount(), 512);
  EXPECT_EQ(pool.birth(), nullptr);
  // Each new particle goes to the head: the last one taken is first.
  EXPECT_EQ(a.getParticleAt(0), &pool.mArray[511]);
  // Slots 509, 510 and 511 were taken in that order and each was put in front, so the list reads
  // 511, 510, 509.
  EXPECT_EQ(a.getParticleAt(2), &pool.mArray[509]);
  EXPECT_EQ(a.getParticleAt(3), nullptr) << "the list's length";
  EXPECT_EQ(panics_.only(), "");
  // Index 3 is the end of the three-entry list and quietly gives null; index 5 lies past the end,
  // gives null and reports a fault as well.
  EXPECT_EQ(a.getParticleAt(5), nullptr);
  EXPECT_EQ(panics_.only(), "p is null n is 5\n");
  a.releaseParticles();
  EXPECT_EQ(pool.getChildCount(), 509);
  EXPECT_EQ(pool.birth(), &pool.mArray[509]) << "the lowest free slot";
}

TEST_F(DynCreatureTest, ContactsResolveIntoTheBodyAndBounceOnlyOnTheFirstContactAfterAContactFreeStep) {
  auto* map = new FloorMap();
  Game::mapMgr = map;
  Pellet pellet;
  ASSERT_TRUE(pellet.allocParticles(2));
  // Both particles hang 2 below the body, 3 to either side. With the body at height 3 their
  // centres are at 1 and, with radius 2, reach down to -1; with the body at 50 they stay well
  // clear.
  pellet.getParticleAt(0)->mLocalPosition = Vector3f(3.0f, -2.0f, 0.0f);
  pellet.getParticleAt(1)->mLocalPosition = Vector3f(-3.0f, -2.0f, 0.0f);
  pellet.getParticleAt(0)->mRadius = 2.0f;
  pellet.getParticleAt(1)->mRadius = 2.0f;
  pellet.setPosition(Vector3f(10.0f, 3.0f, -7.0f), false);
  const float dt = 1.0f / 30.0f;
  // Each row: start height, vertical speed, bounces so far, touching.
  const struct {
    float y;
    float vy;
    int bounces;
    bool touched;
  } steps[] = {{3.0f, -60.0f, 1, true},    // the first contact (both particles, one bounce)
               {3.0f, -60.0f, 1, true},    // continued contact
               {50.0f, -60.0f, 1, false},  // up in the air
               {3.0f, -60.0f, 2, true},    // the next first contact
               {3.0f, 60.0f, 2, false}};   // touching but moving away: nothing resolved
  for (const auto& step : steps) {
    // Each simulate() changes the state, so height, velocity and spin are set again for every row.
    // What carries over between rows is the memory of the last contact, which is what decides
    // whether the next one bounces.
    pellet.mRigid.mStates[0].mPosition.y = step.y;
    pellet.mRigid.mStates[0].mVelocity = Vector3f(0.0f, step.vy, 0.0f);
    pellet.mRigid.mStates[0].mAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    pellet.mRigid.mStates[0].mAngularMomentum = Vector3f(0.0f, 0.0f, 0.0f);
    pellet.simulate(dt);
    EXPECT_EQ(pellet.bounces, step.bounces) << step.y << " " << step.vy;
    EXPECT_EQ(pellet.mTouched != 0, step.touched) << step.y << " " << step.vy;
    // Both particles touch at once and both are counted, though the body bounces just once for the
    // pair.
    EXPECT_EQ(pellet.getContactCount(), step.touched ? 2 : 0);
    if (step.touched) {
      EXPECT_GT(pellet.mRigid.mStates[0].mVelocity.y, -60.0f) << "the impulses slowed the fall";
      EXPECT_FLOAT_EQ(pellet.getParticleAt(0)->mContactNormal.y, 1.0f);
      // The share of touching particles: 2 of 2.
      EXPECT_FLOAT_EQ(pellet.getContactRatio(), 1.0f);
    }
  }
  ASSERT_FALSE(map->mapFlags.empty());
  EXPECT_EQ(map->mapFlags[0], 1) << "map sweeps carry the map flag";
  EXPECT_EQ(panics_.only(), "");
  delete map;
}

TEST_F(DynCreatureTest, AParticleSweptIntoASteepFaceMeetsAWallAndLandsOnlyOnAFloor) {
  const struct {
    float ny;
    bool floor;
  } cases[] = {{0.19f, false}, {0.59f, false}, {0.61f, true}, {1.0f, true}};  // floors from 0.6
  for (const auto& c : cases) {
    // One face through p of normal (s, ny, 0), one far below for the grid.
    const float s = std::sqrt(1.0f - c.ny * c.ny);
    // n, u and w are unit vectors at right angles: n.u = -s x ny + ny x s = 0. So u and w span the
    // face that n stands on.
    const Vector3f n(s, c.ny, 0.0f), u(-c.ny, s, 0.0f), w(0.0f, 0.0f, 1.0f);
    const Vector3f p(100.0f, 100.0f, 100.0f);
    // Puts p inside the triangle: from corner a it lies 30 along each of two legs of 100, and 0.3
    // + 0.3 is less than 1.
    const Vector3f a = p - u * 30.0f - w * 30.0f;
    auto* map = new world_test::MeshMap();
    // The vertex order sets the side the face looks to: third edge cross second edge, u x w, is
    // +n. The ground triangle below is wound the same way, with z x x = +y.
    const int face = map->add(a, a + w * 100.0f, a + u * 100.0f);
    map->add({0, 0, 0}, {200, 0, 0}, {0, 0, 200});
    map->build();
    Game::mapMgr = map;
    Pellet pellet;
    ASSERT_TRUE(pellet.allocParticles(1));
    pellet.getParticleAt(0)->mRadius = 2.0f;
    // The gap of 4 is the radius 2 plus one step's travel, 60 / 30 = 2, so a single step is enough
    // to reach the face.
    pellet.setPosition(p + n * 4.0f, false);
    pellet.mRigid.mStates[0].mVelocity = n * -60.0f;
    pellet.simulate(1.0f / 30.0f);
    EXPECT_NE(pellet.mTouched, 0) << c.ny << ": the contact resolves either way";
    // Exactly one trace is expected, for the one particle; this also has to hold before the
    // entries at index 0 are read.
    ASSERT_EQ(map->floors.size(), 1u);
    // A contact is reported as a floor or as a wall, never both: ny 0.59 fills the wall entry and
    // leaves the floor null, 0.61 does the reverse.
    EXPECT_EQ(map->floors[0], c.floor ? map->triangle(face) : nullptr) << c.ny;
    EXPECT_EQ(map->walls[0], c.floor ? nullptr : map->triangle(face)) << c.ny;
    EXPECT_EQ(panics_.only(), "");
    // The pellet outlives the map in each pass, as it is destroyed at the closing brace; the
    // global is cleared first so that it never points to a deleted map.
    Game::mapMgr = nullptr;
    delete map;
  }
}

TEST_F(DynCreatureTest, SweepsReachAtMost50PastTheRadiusAndFarPositionsAreAFault) {
  // The radius plus speed x time, with the second part capped at 50: 2 + 30 x 0.5 = 17, while 100
  // x 0.5 just reaches the cap and gives 52.
  EXPECT_FLOAT_EQ(Game::DynCreature::sweepRadius(2.0f, 30.0f, 0.5f), 17.0f);
  EXPECT_FLOAT_EQ(Game::DynCreature::sweepRadius(2.0f, 100.0f, 0.5f), 52.0f);
  EXPECT_FLOAT_EQ(Game::DynCreature::sweepRadius(2.0f, 1e9f, 0.5f), 52.0f);
  auto* map = new FloorMap();
  Game::mapMgr = map;
  Pellet pellet;
  ASSERT_TRUE(pellet.allocParticles(1));
  pellet.getParticleAt(0)->mRadius = 2.0f;
  pellet.setPosition(Vector3f(0.0f, 500.0f, 0.0f), false);
  // 9000 / 30 = 300 units in one step, far over the cap, so the recorded sweep must be 2 + 50.
  pellet.mRigid.mStates[0].mVelocity = Vector3f(9000.0f, 0.0f, 0.0f);
  pellet.simulate(1.0f / 30.0f);
  ASSERT_EQ(map->radii.size(), 1u);
  EXPECT_FLOAT_EQ(map->radii[0], 52.0f);
  EXPECT_EQ(panics_.only(), "");
  // 128,000 on an axis is allowed; past it the step stops with the fault.
  pellet.setPosition(Vector3f(0.0f, 500.0f, 0.0f), false);
  // The body is at z = 0, so the particle lies at z = -127500, inside the bound. The steps of zero
  // length keep motion out of it, leaving the position to decide.
  pellet.getParticleAt(0)->mLocalPosition = Vector3f(0.0f, 0.0f, -128000.0f + 500.0f);
  pellet.simulate(0.0f);
  EXPECT_EQ(panics_.only(), "");
  pellet.getParticleAt(0)->mLocalPosition = Vector3f(0.0f, 0.0f, 128001.0f);
  pellet.simulate(0.0f);
  EXPECT_EQ(panics_.only(), "simulate error\n");
  // A step cut short by the fault must not leave its particle behind as the current one.
  EXPECT_EQ(pellet.mCurrentParticle, nullptr);
  delete map;
}

TEST_F(DynCreatureTest, TheNewFrictionBrakesStickingBy140AndSlidingBy100AlongTheTangent) {
  Pellet pellet;
  ASSERT_TRUE(pellet.allocParticles(1));
  Game::DynParticle* p = pellet.getParticleAt(0);
  // The contact is written by hand, with no simulate() and no map, so applyFriction() is tested
  // alone.
  p->mIsTouching = 1;
  p->mContactNormal = Vector3f(0.0f, 1.0f, 0.0f);
  p->mPosition = Vector3f(4.0f, -1.0f, 6.0f);
  pellet.mCentre = Vector3f(4.0f, 0.0f, 6.0f);
  // Sideways speed along (0.6, 0, 0.8); the force's normal part is doubled.
  const struct {
    float speed;
    float brake;
  } table[] = {{5.0f, 140.0f}, {9.99f, 140.0f}, {10.0f, 100.0f}, {20.0f, 100.0f}};
  for (const auto& row : table) {
    // (0.6, 0, 0.8) has length 1, so row.speed is the speed along the ground. The -3 along the
    // normal must not count: with it, 9.99 would become about 10.4 and wrongly take the sliding
    // brake.
    pellet.mRigid.mStates[0].mVelocity = Vector3f(0.6f * row.speed, -3.0f, 0.8f * row.speed);
    pellet.mRigid.mStates[0].mForce = Vector3f(7.0f, -50.0f, 0.0f);
    pellet.mRigid.mStates[0].mTorque = Vector3f(0.0f, 0.0f, 0.0f);
    pellet.applyFriction(25.0f);
    // The brake is added to the force already there: at speed 5, x is 7 - 0.6 x 140 = -77 and z is
    // -0.8 x 140 = -112. The 25 passed in does not show up in any result here.
    EXPECT_NEAR(pellet.mRigid.mStates[0].mForce.x, 7.0f - 0.6f * row.brake, 1e-3f) << row.speed;
    EXPECT_FLOAT_EQ(pellet.mRigid.mStates[0].mForce.y, -100.0f) << row.speed;
    EXPECT_NEAR(pellet.mRigid.mStates[0].mForce.z, -0.8f * row.brake, 1e-3f) << row.speed;
    // The contact is 1 below mCentre, so a sideways brake would have a lever on the body; under
    // the default parameters no torque is expected all the same.
    EXPECT_EQ(pellet.mRigid.mStates[0].mTorque.sqrMagnitude(), 0.0f);
  }
  // A particle without contact adds nothing.
  p->mIsTouching = 0;
  pellet.mRigid.mStates[0].mForce = Vector3f(7.0f, -50.0f, 0.0f);
  pellet.applyFriction(25.0f);
  EXPECT_FLOAT_EQ(pellet.mRigid.mStates[0].mForce.y, -50.0f);
}

TEST_F(DynCreatureTest, TheOlderFrictionScalesByTheContactShareAndTurnsTheBodyWhenAllowed) {
  DynamicsParms& parms = *DynamicsParms::sInstance;
  parms.mNewFriction.mValue = false;
  Pellet pellet;
  // Two particles with only the first touching make the contact share 1/2, the factor in every row
  // below.
  ASSERT_TRUE(pellet.allocParticles(2));
  Game::DynParticle* p = pellet.getParticleAt(0);
  p->mIsTouching = 1;
  p->mContactNormal = Vector3f(0.0f, 1.0f, 0.0f);
  p->mPosition = Vector3f(0.0f, -2.0f, 0.0f);
  // The tangent part is (8, 0, 0). Left unnormalised it multiplies the force by 8, which is the
  // -100 of the third row.
  pellet.mRigid.mStates[0].mVelocity = Vector3f(8.0f, -1.0f, 0.0f);
  // Rows: fixed friction on/off, tangent normalised or not, rotation kept.
  const struct {
    bool fixed;
    bool tanVel;
    bool noRotation;
    float forceX;
    float torqueZ;
  } table[] = {{true, true, true, -50.0f, 0.0f},      // 1/2 x -100 x unit tangent
               {false, true, true, -12.5f, 0.0f},     // 1/2 x -25 (the given friction)
               {false, false, true, -100.0f, 0.0f},   // 1/2 x -25 x 8
               {true, true, false, -50.0f, -100.0f}};  // r x t = (0,-2,0) x (-50,0,0)
  for (const auto& row : table) {
    parms.mFixedFriction.mValue = row.fixed;
    parms.mFrictionTanVel.mValue = row.tanVel;
    parms.mNoRotation.mValue = row.noRotation;
    // applyFriction() adds to force and torque, so both start from zero in each row.
    pellet.mRigid.mStates[0].mForce = Vector3f(0.0f, 0.0f, 0.0f);
    pellet.mRigid.mStates[0].mTorque = Vector3f(0.0f, 0.0f, 0.0f);
    pellet.applyFriction(25.0f);
    EXPECT_FLOAT_EQ(pellet.mRigid.mStates[0].mForce.x, row.forceX);
    EXPECT_FLOAT_EQ(pellet.mRigid.mStates[0].mForce.y, 0.0f);
    EXPECT_FLOAT_EQ(pellet.mRigid.mStates[0].mTorque.z, row.torqueZ);
  }
  // Off, or nothing touching: no force.
  parms.mFriction.mValue = false;
  // The particle still touches and the last row's switches still stand, which gave -50; only
  // mFriction makes the difference now.
  pellet.mRigid.mStates[0].mForce = Vector3f(0.0f, 0.0f, 0.0f);
  pellet.applyFriction(25.0f);
  EXPECT_FLOAT_EQ(pellet.mRigid.mStates[0].mForce.x, 0.0f);
}

}  // namespace
