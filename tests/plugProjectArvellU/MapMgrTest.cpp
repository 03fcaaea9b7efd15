// The map manager base: the course's start position and angle, and the
// free-direction search that turns cut scenes towards open ground.
#include "Game/MapMgr.h"

#include <gtest/gtest.h>

#include "Game/StageList.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Triangle.h"

namespace {

using world_test::WorldTest;

// A map of flat ground at y = 4 with, optionally, a wall at x = 50 facing
// -x (every sphere crossing it is stopped), or walls all round.
struct WallMap : public Game::MapMgr {
  enum Walls { kNone, kEast, kAll };
  explicit WallMap(Walls walls) : mWalls(walls) {}
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = -500.0f, rect[2] = rect[3] = 500.0f; }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-500.0f, 0.0f, -500.0f);
    box.mMax = Vector3f(500.0f, 100.0f, 500.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float time) override {
    ++mTraces;
    Vector3f next = info.mMoveSphere->mPosition + *info.mVelocity * time;
    const bool blocked = mWalls == kAll || (mWalls == kEast && next.x + info.mMoveSphere->mRadius > 50.0f);
    if (blocked) {
      info.mWallTriangle = &mWall;
      return;
    }
    info.mMoveSphere->mPosition = next;
  }
  float getHeight(const Vector3f&) override { return 4.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Walls mWalls;
  Sys::Triangle mWall;
  int mTraces = 0;
};

class MapMgrTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    kit().insertDisc(test_support::water_files());
  }
};

TEST_F(MapMgrTest, TheStartIsTheCoursesAboveItsGroundAndNothingInACave) {
  WallMap map(WallMap::kNone);
  Vector3f start(9.0f, 9.0f, 9.0f);
  map.getStartPosition(start, 0);
  EXPECT_EQ(start, Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(map.getStartAngle(), 0.0f);
  EXPECT_EQ(map.getDemoMatrix(), nullptr);

  Game::CourseInfo course;
  course.mStartPosition = Vector3f(120.0f, -30.0f, -75.0f);
  course.mStartAngle = 90.0f;
  map.mCourseInfo = &course;
  map.getStartPosition(start, 0);
  EXPECT_EQ(start, Vector3f(120.0f, 12.5f, -75.0f));
  EXPECT_FLOAT_EQ(map.getStartAngle(), 90.0f * 0.0055555557f * 3.1415927f);
  EXPECT_EQ(map.getDemoMatrix(), &course.mStartTransform);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MapMgrTest, TheFreeDirectionIsTheOpenSideLowestFirstAndZeroWhenAllIsBlocked) {
  const float slope = 0.43633235f;
  WallMap open(WallMap::kNone);
  EXPECT_EQ(open.findFreeDirection(Vector3f(0.0f, 0.0f, 0.0f), 250.0f, slope), 0.0f) << "all open: i = 0";
  EXPECT_EQ(open.mTraces, 16 * 30) << "30 steps a probe";

  // A wall at x = 50 blocks the directions with sin > 0.16: directions
  // 1..7; 9 is the first whose neighbours are open too.
  WallMap east(WallMap::kEast);
  EXPECT_FLOAT_EQ(east.findFreeDirection(Vector3f(0.0f, 0.0f, 0.0f), 250.0f, slope), 9.0f * 0.3926991f);

  WallMap closed(WallMap::kAll);
  EXPECT_EQ(closed.findFreeDirection(Vector3f(0.0f, 0.0f, 0.0f), 250.0f, slope), 0.0f);
  EXPECT_EQ(closed.mTraces, 16) << "each probe stops at its first step";
  EXPECT_EQ(panics_.only(), "");

  for (const float bad : {0.0f, -0.2f}) {
    panics_.messages().clear();
    EXPECT_EQ(open.findFreeDirection(Vector3f(0.0f, 0.0f, 0.0f), 250.0f, bad), 0.0f);
    EXPECT_EQ(panics_.only(), "T2Assert") << bad;
  }
  // A probe of no length answers 1e11, which only direction 0 caps.
  EXPECT_EQ(open.probeRemaining(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 2.0f, 3.0f), 10.0f), 1e11f);
}

}  // namespace
