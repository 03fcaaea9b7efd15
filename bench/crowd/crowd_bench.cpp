// The creature pyramid under load. The crowd scene (100 plant-creature
// stand-ins behind two captain stand-ins, 30 enemy stand-ins, and again
// with 500 creatures) runs its ticks; each tick's collision pass is timed and its pair tests counted,
// and beside it, over the same positions, a brute-force test of every
// pair's bounding spheres. A pair the brute force finds overlapping for 3
// ticks in a row must have been resolved by the pass: checked with every
// creature updatable each tick, and counted (the game's own order) with the
// creatures spread over the update manager's three slots, where a pair
// whose list order turns with the slots can wait longer: a creature on its
// update tick tests only the legs after its own in a cell (and the cells
// above), and its buffer keeps only the partners it found itself, so when
// each of two creatures sits behind the other on its own tick neither
// finds the other. That is the game's order and is kept; the count is
// reported, not failed. Then 150 bodies move every tick through their leg
// entries beside the same entries without movement, and the steady state
// is checked to allocate nothing (kit heap and host heap).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/Creature.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/game_kit.h"
#include "plugProjectArvellU/determinism/CrowdScene.h"
#include "sysCommonU/SysPanic.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Body : public Game::CellObject {
  Vector3f getPosition() override { return sphere.mPosition; }
  void getBoundingSphere(Sys::Sphere& out) override { out = sphere; }
  bool collisionUpdatable() override { return true; }
  const char* getTypeName() override { return "body"; }
  std::uint16_t getObjType() override { return 0; }
  Sys::Sphere sphere{Vector3f(0.0f, 0.0f, 0.0f), 6.0f};
  int layer = 0;
  Game::CellRect rect;
};

std::size_t hostBytes() { return mallinfo2().uordblks; }

// The crowd's passes beside brute force; false when an overlapping pair
// waited more than 3 ticks (checked with every creature updatable) or the
// steady state kept memory.
bool runCrowd(QKRHeap* root, int ticks, bool always, int tuffs, int captains, int enemies) {
  crowd_scene::Crowd crowd(tuffs, captains, enemies);
  const int n = static_cast<int>(crowd.mCreatures.size());
  double passMicros = 0.0;
  // The tick's parts: steering and movement, leg entries, the pass.
  double steerMicros = 0.0;
  double cellMicros = 0.0;
  double collideMicros = 0.0;
  double bruteMicros = 0.0;
  long passChecks = 0;
  long bruteTests = 0;
  long overlapping = 0;
  long unresolved = 0;
  // Overlapping pairs still waiting, with the tick they were found.
  std::map<std::pair<int, int>, int> waiting;
  if (always) {
    for (Game::Creature* c : crowd.mCreatures) {
      c->mUpdateContext.exit();
      c->mUpdateContext.mAlwaysUpdate = true;
    }
  }
  // What the ticks of the second half allocate and keep.
  std::int64_t heapKept = 0;
  std::int64_t hostKept = 0;
  for (int t = 1; t <= ticks; ++t) {
    const long checksBefore = crowd.checkCollisionCalls();
    const std::uint32_t heapBefore = root->getTotalFreeSize();
    const std::size_t hostBefore = hostBytes();
    const Clock::time_point start = Clock::now();
    crowd.steer();
    const Clock::time_point steered = Clock::now();
    crowd.enterCells();
    const Clock::time_point entered = Clock::now();
    crowd.pass();
    const Clock::time_point passed = Clock::now();
    passMicros += std::chrono::duration<double, std::micro>(passed - start).count();
    steerMicros += std::chrono::duration<double, std::micro>(steered - start).count();
    cellMicros += std::chrono::duration<double, std::micro>(entered - steered).count();
    collideMicros += std::chrono::duration<double, std::micro>(passed - entered).count();
    if (t > ticks / 2) {
      heapKept += static_cast<std::int64_t>(heapBefore) - root->getTotalFreeSize();
      hostKept += static_cast<std::int64_t>(hostBytes()) - static_cast<std::int64_t>(hostBefore);
    }
    passChecks += crowd.checkCollisionCalls() - checksBefore;
    for (const auto& pair : crowd.resolvedPairs()) waiting.erase(pair);
    // Pairs that waited three passes were missed.
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (t - it->second >= 3) {
        if (std::getenv("WORLD_BENCH_DEBUG") != nullptr && unresolved < 8) {
          Game::Creature* a = crowd.mCreatures[it->first.first];
          Game::Creature* b = crowd.mCreatures[it->first.second];
          int la = 0, lb = 0;
          for (auto& leg : a->mLegs) la += leg.mCell != nullptr;
          for (auto& leg : b->mLegs) lb += leg.mCell != nullptr;
          std::printf("missed %d (type %d, slot %d, legs %d) %d (type %d, slot %d, legs %d) at %d\n", it->first.first,
                      a->mObjectTypeID, a->mUpdateContext.mSlot, la, it->first.second, b->mObjectTypeID,
                      b->mUpdateContext.mSlot, lb, t);
        }
        ++unresolved;
        it = waiting.erase(it);
      } else {
        ++it;
      }
    }
    const Clock::time_point bruteStart = Clock::now();
    std::vector<std::pair<int, int>> found;
    for (int i = 0; i < n; ++i) {
      Sys::Sphere a;
      crowd.mCreatures[i]->getBoundingSphere(a);
      for (int j = i + 1; j < n; ++j) {
        Sys::Sphere b;
        crowd.mCreatures[j]->getBoundingSphere(b);
        ++bruteTests;
        const Vector3f d = a.mPosition - b.mPosition;
        const float reach = a.mRadius + b.mRadius;
        if (d.dot(d) <= reach * reach) found.emplace_back(i, j);
      }
    }
    bruteMicros += microsSince(bruteStart);
    std::set<std::pair<int, int>> resolved(crowd.resolvedPairs().begin(), crowd.resolvedPairs().end());
    const std::set<std::pair<int, int>> now(found.begin(), found.end());
    // A pair that came apart no longer waits.
    for (auto it = waiting.begin(); it != waiting.end();) {
      it = now.count(it->first) == 0 ? waiting.erase(it) : std::next(it);
    }
    for (const auto& pair : found) {
      ++overlapping;
      if (resolved.count(pair) == 0 && waiting.count(pair) == 0) waiting.emplace(pair, t);
    }
  }
  std::printf("crowd of %d, %d ticks, %s\n", n, ticks,
              always ? "every creature updated every tick" : "creatures spread over the 3 update slots");
  std::printf("  cell pass (move, cells, pass): %8.2f us/tick, %7.1f pair tests/tick\n", passMicros / ticks,
              static_cast<double>(passChecks) / ticks);
  std::printf("    of which steering %.2f, leg entries %.2f, collision pass %.2f us/tick\n", steerMicros / ticks,
              cellMicros / ticks, collideMicros / ticks);
  std::printf("  brute force all pairs:         %8.2f us/tick, %7.1f sphere tests/tick\n", bruteMicros / ticks,
              static_cast<double>(bruteTests) / ticks);
  std::printf("  overlapping pairs: %ld, not resolved within 3 ticks: %ld%s\n", overlapping, unresolved,
              always ? "" : " (cell order turning with the slots; reported only)");
  std::printf("  steady state kept: %lld kit heap bytes, %lld host heap bytes\n", static_cast<long long>(heapKept),
              static_cast<long long>(hostKept));

  return (!always || unresolved == 0) && heapKept == 0 && hostKept == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  QKRHeap* root = bench::start_game_kit(64u << 20, &bench::ignorePanic);

  bool spread = true;
  bool always = true;
  // The scene as the game fills it, then a crowd of 500 (380 tuffs behind
  // 4 captains, 116 enemies).
  const int sizes[2][3] = {{crowd_scene::Crowd::kTuffs, crowd_scene::Crowd::kCaptains, crowd_scene::Crowd::kEnemies},
                           {380, 4, 116}};
  for (const auto& size : sizes) {
    spread = runCrowd(root, ticks, false, size[0], size[1], size[2]) && spread;
    always = runCrowd(root, ticks, true, size[0], size[1], size[2]) && always;
  }

  // Leg entries: 150 bodies moving each tick beside the same entries
  // standing still.
  Game::CellPyramid* pyramid = new Game::CellPyramid();
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  pyramid->create(rect, 108.0f);
  std::deque<Body> bodies(150);
  for (int i = 0; i < 150; ++i) {
    bodies[i].sphere.mPosition = Vector3f(-900.0f + 12.0f * i, 0.0f, -700.0f + 9.0f * (i % 40));
    pyramid->enterLegs(&bodies[i], bodies[i].sphere, bodies[i].layer, bodies[i].rect);
  }
  double moveMicros = 0.0;
  double stillMicros = 0.0;
  for (int t = 0; t < ticks; ++t) {
    for (Body& b : bodies) b.sphere.mPosition.x += (t % 100 < 50 ? 3.5f : -3.5f);
    Clock::time_point start = Clock::now();
    for (Body& b : bodies) pyramid->enterLegs(&b, b.sphere, b.layer, b.rect);
    moveMicros += microsSince(start);
    start = Clock::now();
    for (Body& b : bodies) pyramid->enterLegs(&b, b.sphere, b.layer, b.rect);
    stillMicros += microsSince(start);
  }
  std::printf("150 bodies' leg entries: moving %8.2f us/tick, standing %8.2f us/tick\n", moveMicros / ticks,
              stillMicros / ticks);
  bodies.clear();
  delete pyramid;
  return spread && always ? 0 : 1;
}
