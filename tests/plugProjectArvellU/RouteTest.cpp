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

void readRoute(Game::EditorRouteMgr& route, std::string text) {
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  route.read(stream);
}

TEST_F(WorldTest, TheRouteFileIsRenumberedInFileOrderAndOneWayLinksGiveIncomingEntries) {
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
  EXPECT_EQ(route.getWayPoint(7), nullptr) << "the file's index is replaced";
  EXPECT_EQ(w0->mPosition, Vector3f(10.5f, -2.0f, 30.0f));
  EXPECT_FLOAT_EQ(w0->mRadius, 15.0f);
  EXPECT_EQ(w0->mNumLinks, 2);
  EXPECT_EQ(w2->mNumLinks, 0);
  // 0 -> 1 is two-way (1 links back), 0 -> 2 is one-way.
  EXPECT_EQ(w1->mNumFromLinks, 0);
  ASSERT_EQ(w2->mNumFromLinks, 1);
  EXPECT_EQ(w2->mFromLinks[0], 0);
  EXPECT_EQ(panics_.only(), "");

  // Written and read back the same.
  std::vector<char> buffer(4096, 0);
  RamStream out(buffer.data(), static_cast<int>(buffer.size()));
  out.setTextMode();
  route.write(out);
  Game::EditorRouteMgr again;
  readRoute(again, std::string(buffer.data()));
  ASSERT_EQ(again.getCount(), 3);
  EXPECT_EQ(again.getWayPoint(0)->mPosition, w0->mPosition);
  EXPECT_EQ(again.getWayPoint(2)->mFromLinks[0], 0);
}

TEST_F(WorldTest, MalformedRouteFilesAreRefused) {
  struct Case {
    const char* name;
    const char* text;
    int kept;
    const char* message;
  };
  const Case cases[] = {
      {"nine links", "1 0 9 1 1 1 1 1 1 1 1 1 0 0 0 1", 0, "way point 0 has 9 links (at most 8)\n"},
      {"negative links", "2 0 0 0 0 0 1 1 -1 0 0 0 1", 1, "way point 1 has -1 links (at most 8)\n"},
      {"count past the text", "3000 0 0 0 0 0 1", 0, "route of 3000 way points does not fit the 11 bytes left\n"},
      {"cut short", "2 0 0 0 0 0 1 1 0 5", 1, "Reached EOF\n"},
  };
  for (const Case& c : cases) {
    common_test::PanicCapture::messages().clear();
    Game::EditorRouteMgr route;
    readRoute(route, c.text);
    EXPECT_EQ(route.getCount(), c.kept) << c.name;
    EXPECT_EQ(common_test::PanicCapture::only(), c.message) << c.name;
  }
}

TEST_F(WorldTest, TheLinkWalkSkipsEmptySlotsStopsAtTheCountAndMayIncludeIncomingLinks) {
  Game::WayPoint w;
  w.mNumLinks = 4;
  const std::int16_t links[8] = {3, -1, 5, 6, 9, 9, 9, 9};  // slots past the count are not links
  for (int i = 0; i < 8; ++i) w.mLinks[i] = links[i];
  w.mNumFromLinks = 2;
  w.mFromLinks[0] = -1;
  w.mFromLinks[1] = 8;
  w.mFromLinks[2] = 4;
  for (const bool incoming : {false, true}) {
    std::vector<int> seen;
    Game::WayPointLinks walk(&w, incoming);
    for (walk.first(); !walk.isDone(); walk.next()) seen.push_back(*walk);
    EXPECT_EQ(seen, incoming ? (std::vector<int>{3, 5, 6, 8}) : (std::vector<int>{3, 5, 6})) << incoming;
  }
  Game::WayPoint full;
  for (int i = 0; i < 8; ++i) full.addIncoming(static_cast<std::int16_t>(i));
  full.addIncoming(3);
  EXPECT_EQ(panics_.only(), "") << "an index already listed is not added again";
  full.mIndex = 12;
  full.addIncoming(20);
  EXPECT_EQ(panics_.only(), "too many to-links (wpB=12) (wpA=20)\n");
}

}  // namespace

namespace {

using world_test::WorldTest;

// Ground that rises in one step of 30 at x 50 (or smoothly, 3 per 10).
struct SteppedMap : public Game::MapMgr {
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
  kit().insertDisc(test_support::water_files());
  for (const bool smooth : {false, true}) {
    auto* map = new SteppedMap();
    map->smooth = smooth;
    Game::mapMgr = map;
    Game::EditorRouteMgr route;
    readRoute(route, test_support::route_text({{{0, 0, 0}, 10, {1}}, {{100, 30, 0}, 10, {}}}));
    EXPECT_EQ(route.getWayPoint(1)->mNumFromLinks, smooth ? 1 : 0) << (smooth ? "smooth" : "step");
    delete map;
    Game::mapMgr = nullptr;
  }
}

}  // namespace
