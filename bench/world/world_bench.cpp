// The world's hottest paths over a three-room cave floor and its
// platforms: every tick 128 dynamic creatures of 4 particles (512
// particles) fall and roll, each particle's sweep traced through the map
// and then the platform instances (six raised tables found through the
// platform cells), and the play camera runs its 15 ground samples; beside
// it, in the same run, every floor and platform triangle is tested against
// the same swept spheres and under the same sample points.
// Prints microseconds a tick of each and the heap bytes the traced loop
// kept.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Game/CameraMgr.h"
#include "Game/DynCreature.h"
#include "Game/Navi.h"
#include "Game/PlatMgr.h"
#include "Game/Platform.h"
#include "Game/RoomMapMgr.h"
#include "Quarto/math/QMath.h"
#include "cave_floor.h"
#include "plugProjectArvellU/PlatformFixtures.h"
#include "sysCommonU/SysPanic.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void ignorePanic(const char*, int, const char*) {}

// The sphere is centred on the position read at each call, so it follows the body as it falls. The
// facing stays zero for the whole run.
struct Body : public Game::DynCreature {
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = getPosition();
    sphere.mRadius = 10.0f;
  }
  float getFaceDir() override { return 0.0f; }
};

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  constexpr int kBodies = 128;
  constexpr int kParticles = 4;
  QMath::buildTables();
  // Without a disc the water model is missing; the floor needs none.
  Sys::setPanicHook(&ignorePanic);
  new DynamicsParms();
  // Sized from the same two constants the bodies are built with, 128 x 4 = 512, so the pool grows
  // with either of them.
  new Game::DynParticleMgr(kBodies * kParticles);
  auto* map = new Game::RoomMapMgr(nullptr);
  Game::mapMgr = map;
  Game::MapUnit* units[3] = {cave_floor::makeUnit(0), cave_floor::makeUnit(3), cave_floor::makeUnit(5)};
  map->allocateRooms(3);
  cave_floor::placeRoom(*map, units[0], 0, 0, 0, 0);
  cave_floor::placeRoom(*map, units[1], 1, 4, 0, 1);
  cave_floor::placeRoom(*map, units[2], 2, 2, 4, 2);
  map->createGlobalCollision();
  // The box comes from the vertices of the joined floor, so this can only follow
  // createGlobalCollision, and it is set before getBoundBox2d is asked for the rectangle of the
  // platform cells.
  map->mBoundBox = {map->mCollision->mDivider->mVertexTable->mMin, map->mCollision->mDivider->mVertexTable->mMax};
  Sys::TriangleTable& all = *map->mCollision->mDivider->mTriangleTable;
  Sys::VertexTable& allVertices = *map->mCollision->mDivider->mVertexTable;

  // Six raised tables (40 x 40 at height 12 of their own), placed through
  // the platform cells as the section places them.
  const std::vector<std::uint8_t> tableFile =
      world_test::platAttacherFile({world_test::PlatSpec{0, world_test::floorSquare(-20, -20, 20, 20, 12)}});
  RamStream tableStream(const_cast<std::uint8_t*>(tableFile.data()), static_cast<int>(tableFile.size()));
  auto* tables = new PlatAttacher();
  if (!tables->read(tableStream)) return 1;
  Game::platMgr = new Game::PlatMgr();
  Game::platCellMgr = new Game::CellPyramid();
  {
    float rect[4];
    map->getBoundBox2d(rect);
    Game::platCellMgr->create(rect, 128.0f);
  }
  constexpr int kTables = 6;
  const Vector3f tablePlaces[kTables] = {{120, 0, 120}, {260, 0, 80}, {500, 0, 140},
                                        {600, 0, 300}, {300, 0, 500}, {140, 0, 600}};
  // Each instance is handed a pointer into this array, so the array sits outside the loop and
  // lives to the end of main.
  Matrix34 tableMatrices[kTables];
  for (int i = 0; i < kTables; ++i) {
    tableMatrices[i].makeT(tablePlaces[i]);
    Game::PlatAddInstanceArg arg;
    arg.mPlatform = tables->getPlatform(0);
    arg.mMatrix = &tableMatrices[i];
    Game::PlatInstance* instance = Game::platMgr->addInstance(arg);
    if (instance == nullptr) return 1;
    instance->setStatic(true);
  }
  // All six instances use platform 0, so this one triangle table serves every table in the
  // brute-force pass.
  Sys::TriangleTable& tableTriangles = *tables->getPlatform(0)->getTree()->mTriangleTable;
  Sys::VertexTable& tableVertices = *tables->getPlatform(0)->getTree()->mVertexTable;

  std::uint32_t state = 43;
  // A linear congruential step with unsigned wrap-around; the top 24 bits divided by 2^24 give a
  // value from 0 up to, but not including, span. The seed is fixed, so the sequence repeats from
  // run to run: the first state is 1085478798, about 0.2527 of the span, or 70.8 for a span of
  // 280.
  auto next = [&state](float span) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f * span;
  };
  std::vector<Body> bodies(kBodies);
  const Vector3f corners[3] = {{20, 0, 20}, {360, 0, 20}, {20, 0, 360}};
  std::vector<Vector3f> starts;
  for (int i = 0; i < kBodies; ++i) {
    Body& b = bodies[i];
    if (!b.allocParticles(kParticles)) return 1;
    for (int k = 0; k < kParticles; ++k) {
      Game::DynParticle* p = b.getParticleAt(k);
      // The four particles form a square below the body's centre: k = 0 to 3 give x, z of (5, 5),
      // (-5, 5), (5, -5) and (-5, -5).
      p->mLocalPosition = Vector3f(k % 2 == 0 ? 5.0f : -5.0f, -4.0f, k < 2 ? 5.0f : -5.0f);
      p->mRadius = 4.0f;
    }
    const Vector3f& corner = corners[i % 3];
    // Bodies take the three corners in turn. Body 4 uses corner 1, so it starts with x in 360 to
    // 640, z in 20 to 300 and height 30 to 90. The start is kept for the reset in the timed loop.
    starts.emplace_back(corner.x + next(280.0f), 30.0f + next(60.0f), corner.z + next(280.0f));
    b.mRigid.initPosition(starts.back());
    b.mRigid.mStates[0].mVelocity = Vector3f(next(200.0f) - 100.0f, 0.0f, next(200.0f) - 100.0f);
  }

  Game::Navi captain(0);
  captain.mPosition = Vector3f(170.0f, 10.0f, 170.0f);
  Game::CameraParms parms;
  Game::VibrationParms vibration;
  Game::PlayCamera camera(&captain);
  camera.setParms(&parms);
  camera.setVibrationParms(&vibration);
  camera.init();

  const float dt = 1.0f / 60.0f;
  float elevations = 0.0f;
  std::vector<Sys::Sphere> swept;
  swept.reserve(kBodies * kParticles);
  // Read after the setup and after the reserve above, so neither counts towards the traced loop.
  // The difference is net: a block both allocated and freed inside the loop does not show.
  const std::size_t heapBefore = mallinfo2().uordblks;
  const Clock::time_point traceStart = Clock::now();
  for (int tick = 0; tick < ticks; ++tick) {
    for (int i = 0; i < kBodies; ++i) {
      Body& b = bodies[i];
      b.mRigid.mStates[0].mForce = Vector3f(0.0f, -600.0f, 0.0f);
      b.simulate(dt);
      b.applyFriction(0.4f);
      // A body that has dropped off the floor goes back to its start at rest, so it keeps giving
      // the trace work instead of falling for the remaining ticks.
      if (b.mRigid.mStates[0].mPosition.y < -200.0f) {
        b.mRigid.initPosition(starts[i]);
        b.mRigid.mStates[0].mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      }
    }
    camera.mTargetYaw = static_cast<float>(tick) * 0.01f;
    elevations += camera.getCollisionAngle(21.0f, 300.0f);
  }
  const double traceSeconds = secondsSince(traceStart);
  const std::size_t heapAfter = mallinfo2().uordblks;
  // The spheres are taken once, from where the particles ended, after both the clock and the heap
  // have been read. The brute-force pass therefore tests the same resting spheres every tick, each
  // of radius 4 + 2 = 6.
  for (Body& b : bodies) {
    for (int k = 0; k < kParticles; ++k) {
      Game::DynParticle* p = b.getParticleAt(k);
      swept.emplace_back(p->mPosition, p->mRadius + 2.0f);
    }
  }

  long touches = 0;
  long under = 0;
  const Clock::time_point bruteStart = Clock::now();
  for (int tick = 0; tick < ticks; ++tick) {
    for (const Sys::Sphere& s : swept) {
      for (int t = 0; t < all.mCount; ++t) {
        Sys::SphereTriangleHit hit{};
        hit.mOldPosition = s.mPosition;
        hit.mNewPosition = s.mPosition;
        hit.mRadius = s.mRadius;
        touches += all.mObjects[t].collideSphere(allVertices, hit);
      }
      // The tables in their own space (a translation each).
      for (const Vector3f& place : tablePlaces) {
        for (int t = 0; t < tableTriangles.mCount; ++t) {
          Sys::SphereTriangleHit hit{};
          // Subtracting the place moves the sphere instead of the triangles: x = 130 against the
          // table at 120 becomes 10. Old and new positions are equal, so nothing is swept here.
          hit.mOldPosition = s.mPosition - place;
          hit.mNewPosition = hit.mOldPosition;
          hit.mRadius = s.mRadius;
          touches += tableTriangles.mObjects[t].collideSphere(tableVertices, hit);
        }
      }
    }
    for (int i = 1; i <= Game::PlayCamera::kCollisionSteps; ++i) {
      // Samples run outwards from the captain's x and z in steps of 20, turning with the same yaw
      // as the camera; step 15 lies 300 away, the distance given to getCollisionAngle.
      const float v = 20.0f * static_cast<float>(i);
      const float yaw = static_cast<float>(tick) * 0.01f;
      Vector3f point(170.0f + sinByTable(yaw) * v, 40.0f, 170.0f + cosByTable(yaw) * v);
      for (int t = 0; t < all.mCount; ++t) {
        // A fresh copy for each triangle keeps the sample point unchanged whatever getHeightAt
        // does to its argument.
        Vector3f p = point;
        under += all.mObjects[t].getHeightAt(p) ? 1 : 0;
      }
    }
  }
  const double bruteSeconds = secondsSince(bruteStart);

  std::printf("cave floor: 3 rooms, %d triangles; %d platform instances of %d triangles\n", all.mCount, kTables,
              tableTriangles.mCount);
  std::printf("traced:      %d particles + %d camera samples x %d ticks, %.1f us per tick (elevations %.2f)\n",
              kBodies * kParticles, Game::PlayCamera::kCollisionSteps, ticks, traceSeconds * 1e6 / ticks,
              static_cast<double>(elevations));
  // Printing the two counts also keeps the brute-force results in use, so the compiler cannot drop
  // the tests as dead work.
  std::printf("brute force: the same spheres and samples against every triangle, %.1f us per tick (%ld touches, %ld "
              "under)\n",
              bruteSeconds * 1e6 / ticks, touches, under);
  // Both readings are made signed before the subtraction, so a heap that shrank prints as a
  // negative number instead of wrapping.
  std::printf("heap bytes kept by the traced loop: %zd\n",
              static_cast<std::ptrdiff_t>(heapAfter) - static_cast<std::ptrdiff_t>(heapBefore));
  return 0;
}
