// The route file, incoming links and the link walk.
#include "Game/Route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/MapMgr.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"

namespace {

using world_test::WorldTest;

// The text is taken by value so that the stream runs over a buffer of its own, which lives until
// the read is done. Text mode has to be set before read, because the route is spelled out as words
// and numbers.
void readRoute(Game::EditorRouteMgr& route, std::string text) {
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  route.read(stream);
}

TEST_F(WorldTest, TheRouteFileIsRenumberedInFileOrderAndOneWayLinksGiveIncomingEntries) {
  // Links name places in the file, not the written indexes. The way points written as 7, 9 and 4
  // become 0, 1 and 2, so the first one's links 1 and 2 mean those written as 9 and 4.
  Game::EditorRouteMgr route;
  readRoute(route,
            "3\t# numWayPoints\r\n"
            "# waypoint 0\r\n{\r\n\t7\t# index\r\n\t2\t# numLinks\r\n\t1\t# link 0\r\n\t2\t# link 1\r\n"
            "\t10.5 -2 30 15\r\n}\r\n"
            "{ 9 1 0 100 0 0 20 }\r\n"
            "{ 4 0 -5 0 5 1 }\r\n");
  ASSERT_EQ(route.getCount(), 3);
  Game::WayPoint* w0 = route.getWayPoint(0);
  Game::WayPoint* w1 = route.getWayPoint(1);
  Game::WayPoint* w2 = route.getWayPoint(2);
  ASSERT_TRUE(w0 && w1 && w2);
  // The editor route answers an unknown index with null and no panic message, which the empty
  // panic check further down relies on.
  EXPECT_EQ(route.getWayPoint(7), nullptr) << "the file's index is replaced";
  EXPECT_EQ(w0->mPosition, Vector3f(10.5f, -2.0f, 30.0f));
  EXPECT_FLOAT_EQ(w0->mRadius, 15.0f);
  EXPECT_EQ(w0->mNumLinks, 2);
  // Way point 2 has no links of its own, so the link from 0 cannot be followed back. That is what
  // makes it one-way and earns an incoming entry below.
  EXPECT_EQ(w2->mNumLinks, 0);
  // 0 -> 1 is two-way (1 links back), 0 -> 2 is one-way.
  EXPECT_EQ(w1->mNumFromLinks, 0);
  ASSERT_EQ(w2->mNumFromLinks, 1);
  EXPECT_EQ(w2->mFromLinks[0], 0);
  EXPECT_EQ(panics_.only(), "");

  // Written and read back the same.
  std::vector<char> buffer(4096, 0);
  // The buffer starts as zeros and is larger than the written text, so the first byte after the
  // text ends the string when it is read back from buffer.data().
  RamStream out(buffer.data(), static_cast<int>(buffer.size()));
  out.setTextMode();
  route.write(out);
  Game::EditorRouteMgr again;
  readRoute(again, std::string(buffer.data()));
  ASSERT_EQ(again.getCount(), 3);
  EXPECT_EQ(again.getWayPoint(0)->mPosition, w0->mPosition);
  // Incoming entries are not among the fields of the file. This one is worked out again from the
  // links on the second read.
  EXPECT_EQ(again.getWayPoint(2)->mFromLinks[0], 0);
}

// A refused file keeps the way points completed before the bad one, and each case gives exactly
// one message.
TEST_F(WorldTest, MalformedRouteFilesAreRefused) {
  struct Case {
    const char* name;
    const char* text;
    // Way points still in the route after the refusal: 1 where the first was whole and the second
    // broken, 0 where nothing was completed.
    int kept;
    const char* message;
  };
  // Without braces or comments the numbers run: count, then for each way point its index, link
  // count, links, x, y, z and radius. In "cut short" the second way point has index 1, no links
  // and x 5, and then the text ends. In "count past the text" the 11 bytes are what follows "3000
  // ", so the count is checked before a way point is made.
  const Case cases[] = {
      {"nine links", "1 0 9 1 1 1 1 1 1 1 1 1 0 0 0 1", 0, "way point 0 has 9 links (at most 8)\n"},
      {"negative links", "2 0 0 0 0 0 1 1 -1 0 0 0 1", 1, "way point 1 has -1 links (at most 8)\n"},
      {"count past the text", "3000 0 0 0 0 0 1", 0, "route of 3000 way points does not fit the 11 bytes left\n"},
      {"cut short", "2 0 0 0 0 0 1 1 0 5", 1, "Reached EOF\n"},
  };
  for (const Case& c : cases) {
    // The messages outlive a case, so they are cleared for only() to see this case's message
    // alone.
    common_test::PanicCapture::messages().clear();
    Game::EditorRouteMgr route;
    readRoute(route, c.text);
    EXPECT_EQ(route.getCount(), c.kept) << c.name;
    EXPECT_EQ(common_test::PanicCapture::only(), c.message) << c.name;
  }
}

TEST_F(WorldTest, TheLinkWalkSkipsEmptySlotsStopsAtTheCountAndMayIncludeIncomingLinks) {
  Game::WayPoint w;
  // With a count of 4 the walk covers 3, -1, 5 and 6. It drops the -1 but goes on past it, so an
  // empty slot does not end the list. The 9s behind the count would show up in the result if the
  // walk ran on to the end of the array.
  w.mNumLinks = 4;
  const std::int16_t links[8] = {3, -1, 5, 6, 9, 9, 9, 9};  // slots past the count are not links
  for (int i = 0; i < 8; ++i) w.mLinks[i] = links[i];
  // The same two rules for the incoming list: of -1, 8 and 4 only the first two are counted and
  // the -1 is empty, which leaves 8.
  w.mNumFromLinks = 2;
  w.mFromLinks[0] = -1;
  w.mFromLinks[1] = 8;
  w.mFromLinks[2] = 4;
  for (const bool incoming : {false, true}) {
    std::vector<int> seen;
    Game::WayPointLinks walk(&w, incoming);
    for (walk.first(); !walk.isDone(); walk.next()) seen.push_back(*walk);
    // Outgoing links come first and incoming ones are appended after them, so the order of the
    // result is checked as well as its members.
    EXPECT_EQ(seen, incoming ? (std::vector<int>{3, 5, 6, 8}) : (std::vector<int>{3, 5, 6})) << incoming;
  }
  Game::WayPoint full;
  // Fills all eight incoming slots with 0 to 7. Adding 3 again must find the existing entry before
  // the full table is noticed, or it would be reported as one too many.
  for (int i = 0; i < 8; ++i) full.addIncoming(static_cast<std::int16_t>(i));
  full.addIncoming(3);
  EXPECT_EQ(panics_.only(), "") << "an index already listed is not added again";
  // The index is set only for the message, where wpB is the way point holding the list and wpA the
  // one being added.
  full.mIndex = 12;
  full.addIncoming(20);
  EXPECT_EQ(panics_.only(), "too many to-links (wpB=12) (wpA=20)\n");
}

}  // namespace

namespace {

using world_test::WorldTest;

// Ground that rises in one step of 30 at x 50 (or smoothly, 3 per 10).
struct SteppedMap : public Game::MapMgr {
  // With the step, samples 10 apart on the way from x 0 to 100 read 0 up to x 40 and 30 from about
  // x 50, a jump of 30 that is over the limit of 25. The smooth slope also climbs 30 over the
  // link, but only 3 between neighbouring samples. The limit therefore applies to each step and
  // not to the whole climb.
  float getHeight(const Vector3f& p) override { return smooth ? p.x * 0.3f : (p.x >= 50.0f ? 30.0f : 0.0f); }
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  bool smooth = false;
};

TEST_F(WorldTest, AOneWayLinkOverAStepOfMoreThan25IsNotWalkableAndGivesNoIncomingEntry) {
  // Building a map also builds its sea manager, which loads the water archive, so the disc has to
  // be in before the map is made.
  kit().insertDisc(test_support::water_files());
  for (const bool smooth : {false, true}) {
    auto* map = new SteppedMap();
    map->smooth = smooth;
    // The map must be in place before the route is read, because incoming entries are made during
    // the read and the walkable test takes its heights from this global.
    Game::mapMgr = map;
    Game::EditorRouteMgr route;
    readRoute(route, test_support::route_text({{{0, 0, 0}, 10, {1}}, {{100, 30, 0}, 10, {}}}));
    EXPECT_EQ(route.getWayPoint(1)->mNumFromLinks, smooth ? 1 : 0) << (smooth ? "smooth" : "step");
    delete map;
    // Cleared after the delete so that the global does not point at a freed map when the next
    // round or test begins.
    Game::mapMgr = nullptr;
  }
}

}  // namespace

namespace {

using world_test::WorldTest;

// Flat ground that counts its height samples and can block every ray.
struct CountingMap : public Game::MapMgr {
  float getHeight(const Vector3f&) override {
    ++samples;
    return 0.0f;
  }
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  // A true answer means that the ray hit something, so blocks set to true hides every way point
  // that gets a sight test. The count shows whether a test was made at all, and the radius shows
  // what the search passed on.
  bool findRayIntersection(RayProbe& ray) override {
    ++rays;
    lastRayRadius = ray.mRadius;
    return blocks;
  }
  void traceMove(MoveInfo&, float) override {}
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  int samples = 0;
  int rays = 0;
  float lastRayRadius = 0.0f;
  bool blocks = false;
};

// A template, so that read is called on the route manager's own type, for the game route as well
// as the editor route.
template <typename Route>
void readInto(Route& route, std::string text) {
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  route.read(stream);
}

// Returns the text up to the first zero byte. The buffer is zero-filled for that reason, and the
// written route has to stay shorter than its 8192 bytes.
std::string writeOut(Game::RouteMgr& route) {
  std::vector<char> buffer(8192, 0);
  RamStream out(buffer.data(), static_cast<int>(buffer.size()));
  out.setTextMode();
  route.write(out);
  return std::string(buffer.data());
}

TEST_F(WorldTest, TheGameRouteWritesItsCommentLinesAndReadsThemBackTheSame) {
  Game::GameRouteMgr route;
  // The second way point has a -1 among its two links. An empty slot is counted in numLinks and
  // written as -1, so the slots keep their places through a write and a read.
  readInto(route, test_support::route_text({{{10.5f, -2, 30}, 15, {1}}, {{-40, 3, 7.25f}, 20, {0, -1}}}));
  ASSERT_EQ(route.getCount(), 2);
  const std::string text = writeOut(route);
  EXPECT_EQ(text,
            "2 \t# numWayPoints\r\n"
            "# waypoint 0\r\n{\r\n"
            "0 \t# index\r\n1 \t# numLinks\r\n1 \t# link 0\r\n"
            "10.500000 -2.000000 30.000000 15.000000 \r\n}\r\n"
            "# waypoint 1\r\n{\r\n"
            "1 \t# index\r\n2 \t# numLinks\r\n0 \t# link 0\r\n-1 \t# link 1\r\n"
            "-40.000000 3.000000 7.250000 20.000000 \r\n}\r\n");
  Game::GameRouteMgr again;
  readInto(again, text);
  EXPECT_EQ(writeOut(again), text);
  // A -1 is an accepted empty slot and gives no message, unlike a link to a way point that does
  // not exist.
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(WorldTest, LinksNamingNoWayPointBecomeEmptySlotsAndTheArrayRefusesIndexesOutOfRange) {
  // With two way points only links 0 and 1 name something. Link 5 is past the end and -7 is below
  // zero, and it is not taken for an empty slot as -1 is.
  const std::string text = test_support::route_text({{{0, 0, 0}, 10, {1, 5}}, {{50, 0, 0}, 10, {-7}}});
  Game::GameRouteMgr game;
  readInto(game, text);
  Game::EditorRouteMgr editor;
  readInto(editor, text);
  // Both managers must treat bad links alike. Each one reports its two, so four messages are
  // expected, the game route's first because it was read first.
  for (Game::RouteMgr* route : {static_cast<Game::RouteMgr*>(&game), static_cast<Game::RouteMgr*>(&editor)}) {
    ASSERT_EQ(route->getCount(), 2);
    EXPECT_EQ(route->getWayPoint(0)->mLinks[0], 1);
    EXPECT_EQ(route->getWayPoint(0)->mLinks[1], -1);
    EXPECT_EQ(route->getWayPoint(1)->mLinks[0], -1);
    // Only the one real link gives an incoming entry.
    EXPECT_EQ(route->getWayPoint(1)->mNumFromLinks, 1);
  }
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"way point 0 links to 5 (of 2)\n",
                                                          "way point 1 links to -7 (of 2)\n",
                                                          "way point 0 links to 5 (of 2)\n",
                                                          "way point 1 links to -7 (of 2)\n"}));
  panics_.messages().clear();
  // Three lookups but two messages: the game route reports an index out of range and gives null,
  // while the editor route gives null silently.
  EXPECT_EQ(game.getWayPoint(2), nullptr);
  EXPECT_EQ(game.getWayPoint(-1), nullptr);
  EXPECT_EQ(editor.getWayPoint(2), nullptr);
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"getWayPoint(2) out of range (2)\n",
                                                          "getWayPoint(-1) out of range (2)\n"}));
  panics_.messages().clear();
  // An index that is not the way point's place in the file is mended.
  Game::GameRouteMgr misnumbered;
  // The written 4 is replaced by 0, the place in the file. The editor route renumbers without a
  // word, but the game route reports the mismatch.
  readInto(misnumbered, "1 { 4 0 0 0 0 1 }");
  EXPECT_EQ(misnumbered.getWayPoint(0)->mIndex, 0);
  EXPECT_EQ(panics_.only(), "way point 4 stands at 0\n");
}

TEST_F(WorldTest, TheWalkableTestSamplesTheGroundTenTimesAndRefreshPutsWayPointsOnTheGround) {
  kit().insertDisc(test_support::water_files());
  auto* map = new CountingMap();
  Game::mapMgr = map;
  Game::GameRouteMgr route;
  // Way point 1 stands at 12 over ground at 0. The read leaves that height alone, and the
  // difference matters below, where the refresh would pull it down if it were not a bridge.
  readInto(route, test_support::route_text({{{0, 0, 0}, 10, {1}}, {{100, 12, 0}, 10, {}}}));
  // t = 0, 0.1, ... 0.9: ten f32 additions pass 1.0 before the end sample.
  EXPECT_EQ(map->samples, 10);
  EXPECT_EQ(route.getWayPoint(1)->mNumFromLinks, 1);
  // Sets up one way point for each rule: 0 is lifted off the ground and given a water bit that no
  // water box backs up, and 1 is made a bridge. The refresh must undo both changes to 0 and leave
  // the height of 1.
  route.getWayPoint(0)->mPosition.y = 40.0f;
  route.getWayPoint(1)->setBridge(true);
  route.getWayPoint(0)->setWater(true);
  route.refreshFlags();
  EXPECT_FLOAT_EQ(route.getWayPoint(0)->mPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(route.getWayPoint(1)->mPosition.y, 12.0f) << "a bridge keeps its height";
  EXPECT_FALSE(route.getWayPoint(0)->isFlag(Game::WayPoint::kWater));

  route.getWayPoint(0)->addRoom(3);
  route.getWayPoint(1)->addRoom(4);
  // The order matters: first every way point with a room is marked unoccupied, then the bit is
  // taken off those in room 4. The other way round, the first call would set the bit on way point
  // 1 again.
  route.markAllRoomsUnoccupied();
  route.markRoomOccupied(4);
  EXPECT_TRUE(route.getWayPoint(0)->isFlag(Game::WayPoint::kUnoccupied));
  EXPECT_FALSE(route.getWayPoint(1)->isFlag(Game::WayPoint::kUnoccupied));
  delete map;
  Game::mapMgr = nullptr;
}

// Passes only way points of an index.
struct OnlyIndex : public Condition<Game::WayPoint> {
  explicit OnlyIndex(int index) : mIndex(index) {}
  bool satisfy(Game::WayPoint* w) override { return w->mIndex == mIndex; }
  int mIndex;
};

TEST_F(WorldTest, TheNearestWayPointTestsTheLineOfSightOnlyUnder300) {
  // The way points have no links, so no walkable test is needed and the map can be made after the
  // read.
  Game::GameRouteMgr route;
  // Way point 0 at 250 from the origin, 1 at 400, 2 at 2,000,000.
  readInto(route,
           test_support::route_text({{{250, 0, 0}, 10, {}}, {{0, 0, 400}, 10, {}}, {{2000000, 0, 0}, 10, {}}}));
  auto* map = new CountingMap();
  Game::mapMgr = map;
  struct Case {
    const char* name;
    Vector3f from;
    bool lineOfSight;
    bool blocks;
    Condition<Game::WayPoint>* condition;
    // Index of the way point that should be found, or -1 when the search should give null.
    int expected;
    // Number of sight tests expected. This tells a way point accepted because it was seen from one
    // accepted without being tested.
    int rays;
  };
  OnlyIndex onlyTwo(2);
  OnlyIndex onlyOne(1);
  // In the blocked case way point 0, 250 away, costs one ray and is rejected. Way point 1 at 400
  // is then taken without a ray even though the map blocks everything. The last case asks for way
  // point 2, whose 2,000,000 lies beyond the search limit, so nothing is found although the
  // condition accepts it.
  const Case cases[] = {
      {"nearest, seen", {0, 0, 0}, true, false, nullptr, 0, 1},
      {"nearest blocked: the next one, 400 away, untested", {0, 0, 0}, true, true, nullptr, 1, 1},
      {"no sight test asked", {0, 0, 0}, false, true, nullptr, 0, 0},
      {"condition: only the one 400 away", {0, 0, 0}, true, true, &onlyOne, 1, 0},
      {"beyond 1,280,000", {0, 0, 0}, false, false, &onlyTwo, -1, 0},
  };
  for (const Case& c : cases) {
    // The map is shared by all cases, so the count starts again for each one.
    map->rays = 0;
    map->blocks = c.blocks;
    Game::WPSearchArg arg(c.from, c.condition, c.lineOfSight, 7.5f);
    Game::WayPoint* found = route.getNearestWayPoint(arg);
    EXPECT_EQ(found != nullptr ? found->mIndex : -1, c.expected) << c.name;
    EXPECT_EQ(map->rays, c.rays) << c.name;
  }
  EXPECT_FLOAT_EQ(map->lastRayRadius, 7.5f);
  OnlyIndex onlyZero(0);
  map->rays = 0;
  // Straight out from way point 0, exactly 300 from its centre. Its radius of 10 is not taken off
  // the distance, since 290 would have called for a ray.
  Game::WPSearchArg at300(Vector3f(250, 0, 300), &onlyZero, true, 1.0f);
  EXPECT_EQ(route.getNearestWayPoint(at300), route.getWayPoint(0));
  EXPECT_EQ(map->rays, 0) << "300 away is not under 300";
  delete map;
  Game::mapMgr = nullptr;
}

// The end nearer to the asked position is given as A, whichever way the link points: at x 75 the
// one-way edge 2 to 3 comes back as 3, 2.
TEST_F(WorldTest, TheNearestEdgeKeepsItsRulesForClosedEndsExclusionsRoomsAndBridges) {
  // 0 (0,0,0) r 10 <-> 1 (100,0,0) r 30, a two-way edge; 2 (0,0,200) r 5 -> 3 (100,0,200) r 5, one way;
  // 4 (500,0,0) with no links.
  const std::string text = test_support::route_text({{{0, 0, 0}, 10, {1}},
                                                     {{100, 0, 0}, 30, {0}},
                                                     {{0, 0, 200}, 5, {3}},
                                                     {{100, 0, 200}, 5, {}},
                                                     {{500, 0, 0}, 50, {}}});
  struct Case {
    const char* name;
    Vector3f at;
    int closed;    // way point closed, or -1
    int closed2;   // a second one, or -1
    int bridge;    // way point with the bridge bit, or -1
    bool skipBridges;
    int exclude;   // excluded way point, or -1
    int room;      // room asked; way points 2 and 3 are in room 9
    int a;
    int b;
  };
  // The asked position (75, 0, 40) is 40 from edge 0-1 and 160 from edge 2-3, so 3, 2 is the
  // answer only when a rule removes the first edge. A closed far end leaves the edge usable, but a
  // closed near end removes it. One excluded end is enough to remove it, and so is one bridge end
  // when bridges are skipped, even if it is the farther one.
  const Case cases[] = {
      {"middle of 0-1, nearer 1", {75, 0, 40}, -1, -1, -1, false, -1, -1, 1, 0},
      {"past end 0", {-50, 0, 0}, -1, -1, -1, false, -1, -1, 0, 1},
      {"near 2-3", {20, 0, 180}, -1, -1, -1, false, -1, -1, 2, 3},
      {"next to 4, which has no edge", {500, 0, 10}, -1, -1, -1, false, -1, -1, 1, 0},
      {"both ends closed", {75, 0, 40}, 0, 1, -1, false, -1, -1, 3, 2},
      {"1 closed, asked from 0's side", {20, 0, 40}, 1, -1, -1, false, -1, -1, 0, 1},
      {"1 closed, asked from past 1", {150, 0, 0}, 1, -1, -1, false, -1, -1, 3, 2},
      {"1 excluded", {75, 0, 40}, -1, -1, -1, false, 1, -1, 3, 2},
      {"room 9 only", {75, 0, 40}, -1, -1, -1, false, -1, 9, 3, 2},
      {"bridge skipped", {75, 0, 40}, -1, -1, 0, true, -1, -1, 3, 2},
      {"bridge kept", {75, 0, 40}, -1, -1, 0, false, -1, -1, 1, 0},
  };
  for (const Case& c : cases) {
    // A new route for each case, because the open, bridge and room marks would otherwise carry
    // over into the next one.
    Game::GameRouteMgr route;
    readInto(route, text);
    route.getWayPoint(2)->addRoom(9);
    route.getWayPoint(3)->addRoom(9);
    if (c.closed >= 0) route.getWayPoint(static_cast<std::int16_t>(c.closed))->setOpen(false);
    if (c.closed2 >= 0) route.getWayPoint(static_cast<std::int16_t>(c.closed2))->setOpen(false);
    if (c.bridge >= 0) route.getWayPoint(static_cast<std::int16_t>(c.bridge))->setBridge(true);
    Game::WPExcludeList exclude;
    exclude.mIndices[0] = static_cast<std::int16_t>(c.exclude);
    // A count of 0 makes the list empty, so the -1 stored in its first entry excludes nothing.
    exclude.mCount = c.exclude >= 0 ? 1 : 0;
    Game::WPEdgeSearchArg arg(c.at);
    arg.mFlags = c.skipBridges ? Game::WPEdgeSearchArg::kSkipBridges : 0;
    // The argument holds a pointer to the list, so the list has to live until the search is done.
    arg.mExclude = &exclude;
    arg.mRoomIndex = static_cast<std::int16_t>(c.room);
    // Stops the test on a failed search, since A and B are read through their pointers right after
    // it.
    ASSERT_TRUE(route.getNearestEdge(arg)) << c.name;
    EXPECT_EQ(arg.mWayPointA->mIndex, c.a) << c.name;
    EXPECT_EQ(arg.mWayPointB->mIndex, c.b) << c.name;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(WorldTest, TheNearestEdgeGivesUpBeyond128000AndMeasuresADegenerateEdgeAtItsNearerEnd) {
  Game::GameRouteMgr route;
  readInto(route, test_support::route_text({{{0, 0, 0}, 10, {1}}, {{0.05f, 0, 0}, 4, {0}}}));
  // The only edge is about 200000 away, past the limit of 128000, so the search fails and leaves
  // both ends null.
  Game::WPEdgeSearchArg far(Vector3f(200000, 0, 0));
  EXPECT_FALSE(route.getNearestEdge(far));
  EXPECT_EQ(far.mWayPointA, nullptr);
  EXPECT_EQ(far.mWayPointB, nullptr);
  // Both ends 0.05 apart: reported once for the two-way link, with the
  // nearer end (1) as A.
  panics_.messages().clear();
  // Way point 1 is 59.95 away and way point 0 is 60, so 1 becomes A. The larger radius of 0, 10
  // against 4, does not make it count as nearer.
  Game::WPEdgeSearchArg near(Vector3f(60, 0, 0));
  ASSERT_TRUE(route.getNearestEdge(near));
  EXPECT_EQ(near.mWayPointA, route.getWayPoint(1));
  EXPECT_EQ(near.mWayPointB, route.getWayPoint(0));
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"wpA(0) and wpB(1) cause singularity !\n"}));
  panics_.messages().clear();
}

}  // namespace
