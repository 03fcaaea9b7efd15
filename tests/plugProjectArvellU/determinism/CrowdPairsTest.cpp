// The crowd scene's collision pass against a test of every pair: with
// every creature updated each tick, the pairs the pass resolves in a tick
// are exactly the pairs whose bounding spheres overlap after it, tick by
// tick over the whole recorded crowd.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "Game/Creature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectArvellU/determinism/CrowdScene.h"

namespace {

using world_test::WorldTest;
using PairSet = std::set<std::pair<int, int>>;

class CrowdPairsTest : public WorldTest {};

PairSet overlappingPairs(crowd_scene::Crowd& crowd) {
  PairSet found;
  const int n = static_cast<int>(crowd.mCreatures.size());
  for (int i = 0; i < n; ++i) {
    Sys::Sphere a;
    crowd.mCreatures[i]->getBoundingSphere(a);
    for (int j = i + 1; j < n; ++j) {
      Sys::Sphere b;
      crowd.mCreatures[j]->getBoundingSphere(b);
      const Vector3f d = a.mPosition - b.mPosition;
      const float reach = a.mRadius + b.mRadius;
      if (d.dot(d) <= reach * reach) found.emplace(i, j);
    }
  }
  return found;
}

TEST_F(CrowdPairsTest, ThePassResolvesEveryTickExactlyThePairsThatOverlapOverSixHundredTicks) {
  crowd_scene::Crowd crowd;
  for (Game::Creature* c : crowd.mCreatures) {
    c->mUpdateContext.exit();
    c->mUpdateContext.mAlwaysUpdate = true;
  }
  long overlapping = 0;
  long resolvedTwice = 0;
  for (int t = 1; t <= 600; ++t) {
    crowd.tick();
    const PairSet resolved(crowd.resolvedPairs().begin(), crowd.resolvedPairs().end());
    resolvedTwice += static_cast<long>(crowd.resolvedPairs().size() - resolved.size());
    const PairSet want = overlappingPairs(crowd);
    overlapping += static_cast<long>(want.size());
    ASSERT_EQ(resolved, want) << "tick " << t;
  }
  // The crowd presses together: most ticks have many pairs to part, and
  // pairs sharing two cells are met twice.
  EXPECT_GT(overlapping, 600L * 100);
  EXPECT_GT(resolvedTwice, 0L);
}

}  // namespace
