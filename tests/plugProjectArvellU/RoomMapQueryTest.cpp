// The cave map's queries over the standard floor: sub-steps, contacts and
// their rooms, the hidden floor, heights, rays, gathered triangles,
// keeping a sphere inside, the ground map's trace order, and spheres
// dropped over many frames.
#include "Game/RoomMapMgr.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/MapTrace.h"
#include "Game/ShapeMapMgr.h"
#include "plugProjectArvellU/CaveFloorFixture.h"
#include "support/fnv1a.h"
#include "sysCommonU/OBBTree.h"

namespace {

using cave_test::CaveFloorTest;

// Copies what it is given at the moment of each hit, so a test can look at the state in the middle
// of a trace. The velocity and the sphere are recorded only when their pointers are set, and these
// must point to the very objects that MoveInfo works on.
struct RecordingCallback : public MoveInfo::HitCallback {
  void invoke(Vector3f& point, Vector3f& normal) override {
    points.push_back(point);
    normals.push_back(normal);
    if (velocity != nullptr) velocities.push_back(*velocity);
    if (sphere != nullptr) centres.push_back(sphere->mPosition);
  }
  std::vector<Vector3f> points, normals, velocities, centres;
  Vector3f* velocity = nullptr;
  Sys::Sphere* sphere = nullptr;
};

// Every test starts from a newly built standard floor. Room 0 has its floor at y 5 with a slope
// and a wall on it; rooms 1 and 2 are flat at y 0.
class QueryTest : public CaveFloorTest {
 protected:
  void SetUp() override {
    CaveFloorTest::SetUp();
    kit().insertDisc(cave_test::standardDisc());
    standardRooms();
    build();
  }
};

// The count doubles from 1 until one step is no longer than the radius, or until the limit is
// reached.
TEST_F(QueryTest, FastMovesAreSplitIntoUpTo8SubStepsInCavesAnd16OnGroundMaps) {
  struct Case {
    float radii;
    int cave, ground;
  };
  // 3 radii need 4 steps, because 2 would still be 1.5 radii each. 10 radii need 16, which the
  // cave's limit cuts to 8.
  const Case cases[] = {{0.5f, 1, 1}, {1.0f, 1, 1}, {1.5f, 2, 2}, {3.0f, 4, 4}, {7.9f, 8, 8},
                        {10.0f, 8, 16}, {100.0f, 8, 16}};
  const float dt = 1.0f / 60.0f, r = 5.0f;
  for (const Case& c : cases) {
    // Chosen so that one frame covers the given number of radii: 1.5 x 5 x 60 = 450 units a second
    // for 7.5 units a frame.
    const float speed = c.radii * r / dt;
    EXPECT_EQ(Game::RoomMapMgr::subStepCount(speed, dt, r, 8), c.cave) << c.radii;
    EXPECT_EQ(Game::RoomMapMgr::subStepCount(speed, dt, r, 16), c.ground) << c.radii;
  }
  // Ten radii in one frame through the cave, high above the floor.
  Sys::Sphere ball(Vector3f(20.0f, 500.0f, 20.0f), r);
  Vector3f velocity(10.0f * r / dt, 0.0f, 0.0f);
  MoveInfo move(&ball, &velocity, 0.5f);
  // Cleared so that only the steps of this one call are counted.
  map->mTraceMoveSteps = 0;
  map->traceMove(move, dt);
  EXPECT_EQ(map->mTraceMoveSteps, 8);
  // The limit does not shorten the move: 8 steps of 6.25 still add up to 50, though each is longer
  // than the radius of 5.
  EXPECT_NEAR(ball.mPosition.x, 20.0f + 10.0f * r, 1e-3f);

  Game::ShapeMapMgr ground;
  Sys::Sphere groundBall(Vector3f(0.0f, 0.0f, 0.0f), r);
  Vector3f groundVelocity(10.0f * r / dt, 0.0f, 0.0f);
  MoveInfo groundMove(&groundBall, &groundVelocity, 0.5f);
  // The ground map has no collision here, so the call only shows its step count, 16 steps of
  // 3.125.
  ground.traceMove(groundMove, dt);
  EXPECT_EQ(ground.mTraceMoveSteps, 16);
}

TEST_F(QueryTest, ARestingSphereWithNoBounceKeepsVelocityY0AndEachHitNamesItsRoom) {
  struct Case {
    Vector3f centre;
    float floor;
    int room;
  };
  // Each centre is 9.9 above its floor with a radius of 10, so the sphere overlaps the floor by
  // 0.1 from the start and has to be pushed out.
  const Case cases[] = {{{170.0f, 5.0f + 9.9f, 170.0f}, 5.0f, 0},
                        {{430.0f, 9.9f, 85.0f}, 0.0f, 1},
                        {{85.0f, 9.9f, 600.0f}, 0.0f, 2}};
  for (const Case& c : cases) {
    Sys::Sphere ball(c.centre, 10.0f);
    Vector3f velocity(0.0f, -2.0f, 0.0f);
    MoveInfo move(&ball, &velocity, 0.0f);
    move.mFloorThreshold = 0.5f;
    move.mWallThreshold = 0.5f;
    RecordingCallback callback;
    move.mCallback = &callback;
    map->traceMove(move, 1.0f / 60.0f);
    // Compared exactly: with no bounce the contact takes away the whole speed into the floor, -2 +
    // 2 = 0, and no trace of it may stay behind.
    EXPECT_EQ(velocity.y, 0.0f) << c.room;
    EXPECT_NE(move.mFloorTriangle, nullptr) << c.room;
    EXPECT_EQ(move.mFloorNormal, Vector3f(0.0f, 1.0f, 0.0f)) << c.room;
    EXPECT_EQ(move.mWallTriangle, nullptr) << c.room;
    EXPECT_EQ(move.mRoomIndex, c.room);
    EXPECT_GE(ball.mPosition.y, c.floor + 10.0f - 1e-3f) << c.room;
    ASSERT_FALSE(callback.points.empty()) << c.room;
    EXPECT_NEAR(callback.points[0].y, c.floor, 0.2f) << c.room;
  }
  // Against the wall of room 0: a wall contact, the velocity into it gone.
  Sys::Sphere ball(Vector3f(322.0f, 50.0f, 170.0f), 10.0f);
  // The centre at 322 lies behind the wall's face at 330 but within the radius. The sphere is
  // pushed out to the side the normal points to, 330 + 10 = 340, not to the nearer side.
  Vector3f velocity(-30.0f, 0.0f, 0.0f);
  MoveInfo move(&ball, &velocity, 0.0f);
  move.mFloorThreshold = 0.5f;
  move.mWallThreshold = 0.5f;
  map->traceMove(move, 1.0f / 60.0f);
  EXPECT_NE(move.mWallTriangle, nullptr);
  EXPECT_EQ(move.mWallNormal, Vector3f(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(ball.mPosition.x, 340.0f, 1e-3f) << "pushed out to its radius";
  EXPECT_EQ(move.mRoomIndex, 0);
}

// The hidden floor is a plane at y 0 that is switched on by a floor parameter. The spot (700, 600)
// lies outside the rooms, so no other triangle can take part.
TEST_F(QueryTest, TheHiddenFloorLiftsASphereBelowItAndKeepsItsVelocityWithoutBounce) {
  floor->mParms.mHiddenFloor.mValue = 1;
  Sys::Sphere ball(Vector3f(700.0f, 3.0f, 600.0f), 10.0f);
  Vector3f velocity(0.0f, -4.0f, 0.0f);
  MoveInfo move(&ball, &velocity, 0.0f);
  RecordingCallback callback;
  move.mCallback = &callback;
  map->traceMove(move, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(ball.mPosition.y, 10.0f);
  // An ordinary floor contact with e = 0 would leave 0 here. The hidden floor corrects the
  // position, and the downward speed stays.
  EXPECT_FLOAT_EQ(velocity.y, -4.0f) << "(e - 1) x -vy with e = 0";
  EXPECT_EQ(move.mFloorTriangle, &map->mHiddenTriangle);
  EXPECT_EQ(move.mFloorNormal, Vector3f(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(move.mHiddenFloorNormal, Vector3f(0.0f, 1.0f, 0.0f));
  // The point on the plane straight below the centre.
  EXPECT_EQ(move.mHiddenFloorContact, Vector3f(700.0f, 0.0f, 600.0f));
  ASSERT_EQ(callback.points.size(), 1u);
  EXPECT_EQ(callback.normals[0], Vector3f(0.0f, 1.0f, 0.0f));

  Vector3f bounce(0.0f, -4.0f, 0.0f);
  Sys::Sphere second(Vector3f(700.0f, 3.0f, 600.0f), 10.0f);
  MoveInfo bouncing(&second, &bounce, 0.5f);
  map->traceMove(bouncing, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(bounce.y, -2.0f) << "(0.5 - 1) x 4: the hidden floor does not bounce";

  TriangleProbe probe;
  probe.mPosition = Vector3f(700.0f, 0.0f, 600.0f);
  // Starts far below the map, so that the first surface found is higher and takes its place.
  probe.mMaxHeight = -128000.0f;
  map->getGroundInfo(probe);
  EXPECT_EQ(probe.mTriangle, &map->mHiddenTriangle);
  EXPECT_EQ(probe.mMaxHeight, 0.0f);

  // The same sphere at the same spot with only the switch changed, so the lift above can come from
  // nothing else.
  floor->mParms.mHiddenFloor.mValue = 0;
  Sys::Sphere third(Vector3f(700.0f, 3.0f, 600.0f), 10.0f);
  Vector3f fall(0.0f, -4.0f, 0.0f);
  MoveInfo plain(&third, &fall, 0.0f);
  map->traceMove(plain, 1.0f / 60.0f);
  EXPECT_LT(third.mPosition.y, 3.0f) << "no hidden floor: it falls";
}

TEST_F(QueryTest, HeightsGroundTrianglesAndTheHighestSurface) {
  struct Case {
    Vector3f at;
    float height;
    bool found;
  };
  // A height of 0 has two meanings: a floor at 0, as in rooms 1 and 2, or no floor at all, as at
  // (700, 600). Only the probe's triangle tells them apart. The last point lies under the slope,
  // 30 units along it, where the higher surface is returned.
  const Case cases[] = {{{170, 0, 170}, 5.0f, true},   {{430, 0, 85}, 0.0f, true},
                        {{85, 0, 600}, 0.0f, true},    {{700, 0, 600}, 0.0f, false},
                        {{-50, 0, -50}, 0.0f, false},  {{50, 0, 260}, 5.0f + 30.0f * 1.7320508f, true}};
  for (const Case& c : cases) {
    EXPECT_NEAR(map->getHeight(c.at), c.height, 1e-3f) << c.at.x << " " << c.at.z;
    TriangleProbe probe;
    probe.mPosition = c.at;
    probe.mMaxHeight = -128000.0f;
    map->getGroundInfo(probe);
    EXPECT_EQ(probe.mTriangle != nullptr, c.found) << c.at.x << " " << c.at.z;
  }
  // Over the slope the lowest surface is the floor under it.
  TriangleProbe probe;
  probe.mPosition = Vector3f(50.0f, 0.0f, 260.0f);
  // Both heights are still filled in; the flag decides which surface gives the normal. The slope's
  // would have y 0.5.
  probe.mWantLowest = 1;
  probe.mMaxHeight = -128000.0f;
  map->getGroundInfo(probe);
  EXPECT_FLOAT_EQ(probe.mMinHeight, 5.0f);
  EXPECT_NEAR(probe.mMaxHeight, 5.0f + 30.0f * 1.7320508f, 1e-3f);
  EXPECT_EQ(probe.mNormal, Vector3f(0.0f, 1.0f, 0.0f)) << "the lowest triangle's normal";
}

TEST_F(QueryTest, AWallsOnlyRayIgnoresFloorsAndSlopesOfNormalY05) {
  struct Case {
    const char* name;
    Vector3f start, end;
    bool hitAny, hitWalls;
    float normalY;
  };
  // The slope, with normal y 0.5, does not count as a wall, so a walls-only ray passes through it
  // as it does through the floor.
  const Case cases[] = {
      {"down onto the floor", {170, 50, 170}, {170, -50, 170}, true, false, 1.0f},
      {"into the slope", {0, 40, 275}, {100, 40, 275}, true, false, 0.5f},
      {"into the wall", {300, 50, 170}, {400, 50, 170}, true, true, 0.0f},
      {"over everything", {0, 500, 0}, {500, 500, 600}, false, false, 0.0f},
  };
  for (const Case& c : cases) {
    // Every ray is traced both ways, so a case fails if the flag hides too much or too little.
    for (const bool wallsOnly : {false, true}) {
      RayProbe ray;
      ray.mStart = c.start;
      ray.mEnd = c.end;
      ray.mRadius = 1.0f;
      ray.mWallsOnly = wallsOnly ? 1 : 0;
      const bool hit = map->findRayIntersection(ray);
      EXPECT_EQ(hit, wallsOnly ? c.hitWalls : c.hitAny) << c.name << " " << wallsOnly;
      if (hit) {
        EXPECT_NEAR(ray.mHitNormalY, c.normalY, 1e-4f) << c.name;
      } else {
        // A miss must leave the hit position at zero.
        EXPECT_EQ(ray.mHitPosition, Vector3f(0.0f, 0.0f, 0.0f)) << c.name;
      }
    }
  }
  RayProbe wall;
  // The wall faces +x and this ray travels in +x, so it arrives from behind and still counts as a
  // hit.
  wall.mStart = Vector3f(300, 50, 170);
  wall.mEnd = Vector3f(400, 50, 170);
  wall.mRadius = 1.0f;
  wall.mWallsOnly = 1;
  map->findRayIntersection(wall);
  EXPECT_NEAR(wall.mHitPosition.x, 330.0f, 1.5f);
}

TEST_F(QueryTest, GatheredTrianglesAreLiftedAlongTheirNormalsAndConstrainKeepsSpheresInside) {
  TriangleGather gather;
  // On the diagonal where the two floor triangles meet, so both lie within the radius.
  gather.mPosition = Vector3f(170.0f, 5.0f, 170.0f);
  gather.mRadius = 20.0f;
  gather.mLift = 2.0f;
  // Lies above the slope's 0.5, so only the floor would pass even with a wider radius.
  gather.mMinNormalY = 0.6f;
  map->gatherTriangles(gather);
  ASSERT_EQ(gather.mTriangleCount, 2) << "the two floor halves, once each";
  // Three vertices for each of the two triangles, each moved by the lift along its normal: 5 + 2 =
  // 7.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gather.mVertices[i].y, 7.0f);
  // The buffer passes to the caller and has to be freed before the next gather overwrites the
  // pointer.
  QKRHeap::freeFromAnyHeap(gather.mVertices);
  gather.mPosition = Vector3f(700.0f, 0.0f, 600.0f);
  map->gatherTriangles(gather);
  EXPECT_EQ(gather.mTriangleCount, 0);
  // With no triangles no buffer is handed over, so there is nothing to free.
  EXPECT_EQ(gather.mVertices, nullptr);

  struct Case {
    Vector3f in, out;
  };
  // The limits are the widened box drawn in by the radius: -320 + 10 = -310, 830 - 10 = 820 and
  // 1000 - 10 = 990. The height is left as it is, and so is a sphere already inside.
  const Case cases[] = {{{-400, 7, 100}, {-310, 7, 100}}, {{900, 7, 100}, {820, 7, 100}},
                        {{100, 7, -320}, {100, 7, -310}}, {{100, 7, 995}, {100, 7, 990}},
                        {{100, 7, 100}, {100, 7, 100}}};
  for (const Case& c : cases) {
    Sys::Sphere s(c.in, 10.0f);
    map->constrain(s);
    EXPECT_EQ(s.mPosition, c.out) << c.in.x << " " << c.in.z;
  }
}

TEST_F(QueryTest, TheGroundTraceTellsTheRecorderThenTheCallbackThenReflectsThenPushesOut) {
  auto* ground = new Game::ShapeMapMgr();
  // Only borrows the cave's grid. The pointer is taken out again before the delete at the end, so
  // that the grid stays with the cave map.
  ground->mCollision = new MapCollision();
  // The merged grid of the cave serves as the ground's collision here.
  ground->mCollision->mDivider = map->mCollision->mDivider;
  Sys::Sphere ball(Vector3f(100.0f, 5.0f + 9.5f, 100.0f), 10.0f);
  // Sinks by 0.1 in the frame, less than the radius, so the trace takes a single step and the
  // callback's values belong to that step.
  Vector3f velocity(3.0f, -6.0f, 0.0f);
  MoveInfo move(&ball, &velocity, 0.5f);
  move.mFloorThreshold = 0.5f;
  RecordingCallback callback;
  callback.velocity = &velocity;
  callback.sphere = &ball;
  move.mCallback = &callback;
  TriangleHitRecorder recorder;
  TriangleHitRecorder::Entry entries[4];
  // The recorder writes into this local array, which has to outlive the trace.
  recorder.mCapacity = 4;
  recorder.mEntries = entries;
  move.mHitRecorder = &recorder;
  const float dt = 1.0f / 60.0f;
  ground->traceMove(move, dt);
  // (The triangle may sit in two cells of the grid: it is tested again.)
  ASSERT_GE(callback.points.size(), 1u);
  EXPECT_EQ(recorder.mCount, static_cast<int>(callback.points.size())) << "every hit recorded";
  EXPECT_EQ(recorder.mEntries[0].mTriangle, move.mFloorTriangle);
  // At the callback: moved by the velocity, not yet reflected or pushed.
  EXPECT_EQ(callback.velocities[0], Vector3f(3.0f, -6.0f, 0.0f));
  // 14.5 - 0.1 = 14.4: the step has been made, but the sphere is not yet back at 15.
  EXPECT_NEAR(callback.centres[0].y, 14.5f - 6.0f * dt, 1e-5f);
  EXPECT_FLOAT_EQ(velocity.y, 3.0f) << "-6 - 1 x (-6) x 1.5";
  // The reflection acts along the normal only, so the speed along the floor is kept.
  EXPECT_FLOAT_EQ(velocity.x, 3.0f);
  EXPECT_NEAR(ball.mPosition.y, 15.0f, 1e-4f) << "pushed out to rest on the floor";
  ground->mCollision->mDivider = nullptr;
  delete ground;
}

// Every creature's move query shares the thresholds: a sphere pressed into
// one face of each normal y is told it met a floor, a wall or neither.
TEST_F(QueryTest, CreatureMovesMeetFloorsWallsAndNeitherByTheNormalsY) {
  enum Met { kNeither, kWall, kFloor };
  struct Case {
    float ny;
    Met met;
  };
  // The values show three bands: up to 0.19 on either side of upright, and at -0.2, a face is a
  // wall; from 0.6 up it is a floor; a ceiling at -1 is neither.
  const Case cases[] = {{-1.0f, kNeither}, {-0.2f, kWall}, {0.0f, kWall},
                        {0.19f, kWall},    {0.6f, kFloor}, {1.0f, kFloor}};
  const char* names[] = {"neither", "wall", "floor"};
  for (const Case& c : cases) {
    // A face through p of normal n = (s, ny, 0): its edges run along the
    // tangent u = (-ny, s, 0) and z, and u x z = n.
    const float s = std::sqrt(1.0f - c.ny * c.ny);
    // n, u and w are at right angles and of length 1, so the offsets below are true distances.
    const Vector3f n(s, c.ny, 0.0f), u(-c.ny, s, 0.0f), w(0.0f, 0.0f, 1.0f);
    const Vector3f p(200.0f, 200.0f, 200.0f);
    // The corner lies 30 back along both edges of 100, so p is at 0.3 and 0.3 of them. Their sum
    // of 0.6 is below 1, which puts p well inside the triangle.
    const Vector3f a = p - u * 30.0f - w * 30.0f;
    common_test::TestMesh mesh(2);
    mesh.add(a, a + w * 100.0f, a + u * 100.0f);
    mesh.add({0, 0, 0}, {400, 0, 0}, {0, 0, 400});  // far below: the grid's extent
    BoundBox box{mesh.vertices.mMin, mesh.vertices.mMax};
    Sys::GridDivider grid;
    grid.create(box, 4, 4, &mesh.vertices, &mesh.triangles);
    // 9 from the face with a radius of 10: overlapping by 1 before the step begins.
    Sys::Sphere ball(p + n * 9.0f, 10.0f);
    Vector3f velocity = n * -30.0f;
    MoveInfo move(&ball, &velocity, 0.0f);
    move.mWallThreshold = Game::kMoveWallThreshold;
    move.mFloorThreshold = Game::kMoveFloorThreshold;
    // Called directly on the grid, without a map, so one step is tested without sub-steps.
    Game::traceSphereStep(grid, nullptr, 0, move, 1.0f / 60.0f);
    const Met met = move.mFloorTriangle != nullptr ? kFloor : (move.mWallTriangle != nullptr ? kWall : kNeither);
    EXPECT_STREQ(names[met], names[c.met]) << "normal y " << c.ny;
    EXPECT_FALSE(move.mFloorTriangle != nullptr && move.mWallTriangle != nullptr) << c.ny;
    // Holds for the ceiling too: a face that counts as neither floor nor wall still stops the
    // sphere.
    EXPECT_NEAR(velocity.dot(n), 0.0f, 1e-3f) << c.ny << ": the face was met";
  }
}

// A sphere dropped (or thrown into the corner of the floor and the wall)
// with gravity for some frames: the hash of its positions and velocities,
// its lowest centre and x, and whether its energy ever rose.
struct Drop {
  std::uint64_t hash = test_support::kFnv1a64Basis;
  // Starts above any real position, so the first frame replaces it.
  float lowest = 1e9f;
  float lowestX = 1e9f;
  bool energyRose = false;
};

// Advances the sphere one frame at a time and gathers what the test needs from the whole flight,
// not just from its end.
Drop dropSphere(Game::RoomMapMgr& map, Vector3f start, Vector3f velocity, float e, float floorY, int frames) {
  const float dt = 1.0f / 60.0f, g = 600.0f;
  Sys::Sphere ball(start, 8.0f);
  Drop drop;
  // Energy for a unit mass: the motion's half v squared plus g times the height above the floor.
  float energy = 0.5f * velocity.sqrMagnitude() + g * (start.y - floorY);
  for (int frame = 0; frame < frames; ++frame) {
    velocity.y -= g * dt;
    // Made anew each frame, so contacts of the last frame do not linger.
    MoveInfo move(&ball, &velocity, e);
    move.mFloorThreshold = 0.5f;
    move.mWallThreshold = 0.5f;
    map.traceMove(move, dt);
    // Raw bytes in a fixed order, position then velocity, chained over all frames. A difference in
    // the last bit of any frame changes the result.
    drop.hash = test_support::fnv1a64(drop.hash, &ball.mPosition, sizeof ball.mPosition);
    drop.hash = test_support::fnv1a64(drop.hash, &velocity, sizeof velocity);
    drop.lowest = std::fmin(drop.lowest, ball.mPosition.y);
    drop.lowestX = std::fmin(drop.lowestX, ball.mPosition.x);
    const float now = 0.5f * velocity.sqrMagnitude() + g * (ball.mPosition.y - floorY);
    // Pushing out of the floor may lift by the step's depth: g x |v| x dt.
    if (now > energy + g * length(velocity) * dt + 1.0f) drop.energyRose = true;
    // Keeps the lowest energy so far and not the last one, so small gains spread over many frames
    // add up and are noticed.
    energy = std::fmin(energy, now);
  }
  return drop;
}

TEST_F(QueryTest, DroppedSpheresStayAboveTheFloorLoseEnergyAndRepeatTheirTrajectories) {
  struct Case {
    const char* name;
    Vector3f start, velocity;
    float e;
    float floor;   // the floor it comes to rest on
    float wallX;   // the wall it may not pass (its face)
    int frames;
    // The hash as 16 hexadecimal digits. It pins the exact arithmetic of the trace, so a reordered
    // sum can change it while the bounds below still hold.
    const char* golden;
  };
  // A wall at -1e9 switches the wall check off for the two spheres that only drop.
  const Case cases[] = {
      {"dropped, no bounce", {170, 120, 170}, {0, 0, 0}, 0.0f, 5.0f, -1e9f, 240, "b64af80f82687dac"},
      {"dropped, half bounce", {150, 200, 120}, {0, -50, 0}, 0.5f, 5.0f, -1e9f, 240, "4977c823abd17942"},
      // Thrown at the wall's face (x 330, facing +x); it bounces back, off
      // the edge of the floor and rolls on over room 1's floor (0 from x
      // 340).
      {"into the corner", {345, 40, 150}, {-60, 0, 0}, 0.3f, 0.0f, 330.0f, 120, "a7ee6534fb7732c3"},
  };
  for (const Case& c : cases) {
    const Drop drop = dropSphere(*map, c.start, c.velocity, c.e, c.floor, c.frames);
    EXPECT_GE(drop.lowest, c.floor - 8.0f) << c.name << ": never below the floor less its radius";
    // The closer of the two bounds: for a floor at 5 the centre may go down to 12, while the check
    // before allows -3.
    EXPECT_GE(drop.lowest, c.floor + 8.0f - 1.0f) << c.name << ": resting on it";
    // The wall's face is at 330, so the centre has to stay at or beyond 337.5.
    EXPECT_GE(drop.lowestX, c.wallX + 8.0f - 0.5f) << c.name << ": never through the wall";
    EXPECT_FALSE(drop.energyRose) << c.name;
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, drop.hash);
    EXPECT_EQ(std::string(hash), c.golden) << c.name;
  }
}

}  // namespace
