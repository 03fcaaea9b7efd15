// The path finder on hand-made route graphs: states, paths, the order of
// equal keys, the way-point flags, handles and the fatal reports.
#include "Game/Pathfinder.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Route.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

// One way point of a hand-made graph. `links` holds indices into the list given to `build`, and
// each link runs one way, so a two-way edge has to be listed at both ends.
struct Point {
  float x, z;
  std::vector<int> links;
  std::uint8_t flags = 0;
};

class PathfinderTest : public WorldTest {
 protected:
  // Both pointers are still null if a test never called `build`, and deleting null does nothing.
  void TearDown() override {
    delete finder;
    delete route;
    WorldTest::TearDown();
  }
  // Overwrites `route` and `finder` without freeing them, so a test that builds more than once
  // deletes both first. Way points are added in list order, which makes a point's position in the
  // list its index in requests and paths.
  void build(const std::vector<Point>& points, int contexts = 4) {
    route = new Game::EditorRouteMgr();
    for (const Point& p : points) {
      auto* w = new Game::WayPoint();
      w->mPosition = Vector3f(p.x, 0.0f, p.z);
      w->mNumLinks = static_cast<std::int16_t>(p.links.size());
      for (std::size_t i = 0; i < p.links.size(); ++i) w->mLinks[i] = static_cast<std::int16_t>(p.links[i]);
      w->mFlags = p.flags;
      route->addWayPoint(w);
    }
    // Needs every way point in place, since a link may name a point added later.
    route->computeIncoming();
    finder = new Game::Pathfinder();
    finder->setup(contexts, route);
  }
  // Frames until the search is no longer searching (at most `limit`).
  int run(std::uint32_t handle, int limit = 50) {
    // Counts from 1 and updates before checking, so a search that has already ended also gives 1.
    // A positive result means only that the search ended, with or without a path; -1 means it was
    // still searching at the limit.
    for (int frame = 1; frame <= limit; ++frame) {
      finder->update();
      if (finder->check(handle) != Game::PathfindContext::kSearching) return frame;
    }
    return -1;
  }
  std::vector<int> path(std::uint32_t handle) {
    // Starts as null so the loop below ends at once if `makepath` stores no node.
    Game::PathNode* node = nullptr;
    const int count = finder->makepath(handle, &node);
    std::vector<int> indices;
    for (; node != nullptr; node = node->mNext) indices.push_back(node->mWpIndex);
    EXPECT_EQ(static_cast<int>(indices.size()), count);
    return indices;
  }
  Game::EditorRouteMgr* route = nullptr;
  Game::Pathfinder* finder = nullptr;
};

TEST_F(PathfinderTest, StartAtTheGoalIsFoundInTheFirstStepAndAPathTakesAFramePerExpansion) {
  // 0 - 1 - 2 - 3 in a line, and 4 apart.
  build({{0, 0, {1}}, {100, 0, {0, 2}}, {200, 0, {1, 3}}, {300, 0, {2}}, {0, 500, {}}});
  const std::uint32_t same = finder->start(Game::PathfindRequest(2, 2, 0));
  EXPECT_EQ(finder->check(same), Game::PathfindContext::kSearching);
  EXPECT_EQ(run(same), 1);
  EXPECT_EQ(finder->check(same), Game::PathfindContext::kFound);
  EXPECT_EQ(path(same), std::vector<int>{2});

  // No handle is released in this test, so the three searches hold three of the four contexts.
  const std::uint32_t line = finder->start(Game::PathfindRequest(0, 3, 0));
  EXPECT_EQ(run(line), 4) << "three expansions, the goal picked in the fourth";
  EXPECT_EQ(path(line), (std::vector<int>{0, 1, 2, 3}));

  const std::uint32_t cut = finder->start(Game::PathfindRequest(0, 4, 0));
  EXPECT_EQ(run(cut), 4) << "the open list runs dry after 0, 1, 2, 3";
  EXPECT_EQ(finder->check(cut), Game::PathfindContext::kNoPath);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PathfinderTest, OfEqualKeysTheNodeAppendedFirstIsExpandedFirst) {
  // From 0 to 3 over 1 or 2, both the same length: the link order decides.
  for (const std::vector<int>& links : {std::vector<int>{1, 2}, std::vector<int>{2, 1}}) {
    // The first pass deletes null pointers, later ones the previous graph. Both detours measure
    // about 70.7 + 70.7 = 141.4, so only the link order can separate them.
    delete finder;
    delete route;
    build({{0, 0, links}, {50, 50, {3}}, {50, -50, {3}}, {100, 0, {}}});
    const std::uint32_t h = finder->start(Game::PathfindRequest(0, 3, 0));
    ASSERT_GT(run(h), 0);
    EXPECT_EQ(path(h), (std::vector<int>{0, links[0], 3}));
  }
}

TEST_F(PathfinderTest, NodesWithKeysOf1280000OrMoreAreNeverPicked) {
  build({{0, 0, {1}}, {1300000, 0, {}}});
  const std::uint32_t h = finder->start(Game::PathfindRequest(0, 1, 0));
  // The goal lies 1300000 away, past the bound. It still counts as open, so the search does not
  // end with `kNoPath` as it does when the list runs dry.
  EXPECT_EQ(run(h, 20), -1) << "the far goal stays open and the search goes on";
}

TEST_F(PathfinderTest, RequestFlagsSkipNeighboursByTheirWayPointBits) {
  // The only way from 0 to 2 leads through 1, so `found` tells whether the request may enter the
  // middle point. Request bits 0, 2, 4 and 5 forbid when set, while bits 1 and 6 permit when set.
  // The start's own water bit never stops a search, even with bit 1 clear.
  struct Case {
    const char* name;
    std::uint8_t middleFlags;
    std::uint8_t requestFlags;
    bool found;
  };
  const Case cases[] = {
      {"closed, bit 0 asked", 0x01, 0x01, false},
      {"closed, bit 0 not asked", 0x01, 0x00, true},
      {"water, bit 1 clear", 0x02, 0x00, false},
      {"water, bit 1 set", 0x02, 0x02, true},
      {"bridge from water, bit 2", 0x04, 0x04 | 0x02, false},
      {"bridge, bit 2 clear", 0x04, 0x00, true},
      {"bit 4", 0x10, 0x10, false},
      {"bit 4 not asked", 0x10, 0x00, true},
      {"bit 5", 0x20, 0x20, false},
      {"bit 7, bit 6 clear", 0x80, 0x00, false},
      {"bit 7, bit 6 set", 0x80, 0x40, true},
  };
  for (const Case& c : cases) {
    delete finder;
    delete route;
    // The start is in water, so a bridge next to it counts as reached from water.
    build({{0, 0, {1}, 0x02}, {100, 0, {2}, c.middleFlags}, {200, 0, {}}});
    const std::uint32_t h = finder->start(Game::PathfindRequest(0, 2, c.requestFlags));
    ASSERT_GT(run(h), 0) << c.name;
    EXPECT_EQ(finder->check(h) == Game::PathfindContext::kFound, c.found) << c.name;
  }
  // Bit 7 also follows incoming links: 1 links to 0, not 0 to 1.
  for (const bool incoming : {false, true}) {
    delete finder;
    delete route;
    build({{0, 0, {}}, {100, 0, {0}}});
    // Bit 7 here belongs to the request; in the table above 0x80 is a way-point flag, which
    // request bit 6 lets through.
    const std::uint32_t h = finder->start(Game::PathfindRequest(0, 1, incoming ? 0x80 : 0));
    run(h);
    EXPECT_EQ(finder->check(h) == Game::PathfindContext::kFound, incoming);
  }
}

TEST_F(PathfinderTest, HandlesWrapAfter19999AndUnknownHandlesAndMisuseAreFatal) {
  build({{0, 0, {1}}, {100, 0, {}}}, 2);
  // Set directly to reach the wrap in two starts: the first takes 19999, the next 1, so 0 is not
  // handed out.
  finder->mNextHandle = 19999;
  const std::uint32_t a = finder->start(Game::PathfindRequest(0, 1, 0));
  const std::uint32_t b = finder->start(Game::PathfindRequest(0, 1, 0));
  EXPECT_EQ(a, 19999u);
  EXPECT_EQ(b, 1u);

  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the finder and handle as
    // arguments.
    void (*call)(Game::Pathfinder&, std::uint32_t);
    const char* message;
  };
  const Case cases[] = {
      {"makepath while searching", [](Game::Pathfinder& f, std::uint32_t h) { f.makepath(h, nullptr); },
       "context state is 2\n"},
      {"makepath of no handle", [](Game::Pathfinder& f, std::uint32_t) { f.makepath(77, nullptr); },
       "no such handle 77\n"},
      {"check of no handle", [](Game::Pathfinder& f, std::uint32_t) { f.check(78); }, " no handle ! 78\n"},
      {"more clients than contexts",
       [](Game::Pathfinder& f, std::uint32_t) { f.start(Game::PathfindRequest(0, 1, 0)); }, "Oh! no!\n"},
      {"every context taken",
       [](Game::Pathfinder& f, std::uint32_t) {
         // Lowering the count gets past the client check while `a` and `b` still hold both
         // contexts, so the second report is reached. The count goes back to 2 afterwards because
         // the release checks below rely on it.
         f.mClients = 1;
         f.start(Game::PathfindRequest(0, 1, 0));
         f.mClients = 2;
       },
       "no context is available (clients=1)!\n"},
  };
  for (const Case& c : cases) {
    // Cleared per case so that each comparison sees only its own report.
    common_test::PanicCapture::messages().clear();
    c.call(*finder, a);
    EXPECT_EQ(common_test::PanicCapture::only(), c.message) << c.name;
  }
  finder->release(a);
  finder->release(a);
  finder->release(12345);
  EXPECT_EQ(finder->mClients, 1) << "a second release and an unknown handle are ignored";
  const std::uint32_t c = finder->start(Game::PathfindRequest(1, 1, 0));
  EXPECT_EQ(&finder->mContexts[0], finder->mCurrent) << "the freed context is taken again";
  // `b` is still searching in the other context, yet `c` ends in one frame.
  EXPECT_EQ(run(c), 1);
}

TEST_F(PathfinderTest, ARouteWithoutWayPointsHasNoPathAndNoNodeIsWritten) {
  build({});
  EXPECT_EQ(finder->mContexts[0].mCapacity, 0);
  // Start and goal are equal, which normally is found in the first step; with no node to open, the
  // same step ends in `kNoPath`.
  const std::uint32_t h = finder->start(Game::PathfindRequest(0, 0, 0));
  EXPECT_EQ(finder->mContexts[0].mNodeCount, 0);
  EXPECT_EQ(run(h), 1);
  EXPECT_EQ(finder->check(h), Game::PathfindContext::kNoPath);
}

TEST_F(PathfinderTest, EveryContextBindsTheOneRoute) {
  build({{0, 0, {}}});
  Game::EditorRouteMgr unitRoute;
  Game::PathfindContext own;
  own.init(&unitRoute, 128);
  EXPECT_EQ(Game::PathfindContext::routeMgr, &unitRoute) << "a unit entry's context rebinds it";
  // `routeMgr` is static, so the init above changed it for the finder's contexts too. Setting up
  // again points it back at `route` before the local `unitRoute` goes out of scope.
  finder->setup(1, route);
  EXPECT_EQ(Game::PathfindContext::routeMgr, route);
  QKRHeap::freeFromAnyHeap(own.mNodes);
}

}  // namespace
