// Water boxes from the water file, the in-water tests, draining and the
// water archive every map needs.
#include "Game/SeaMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {

using world_test::WorldTest;

// A map with flat ground at y = 0 everywhere.
struct FlatMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

class SeaMgrTest : public WorldTest {
 protected:
  // The disc goes in before any test body runs, because a sea manager loads its model data from
  // the water archive as soon as it is built.
  void SetUp() override {
    WorldTest::SetUp();
    kit().insertDisc(test_support::water_files());
  }
  // The cast is unchecked and the first child is assumed to exist, so a box must have been added
  // before this is called.
  static Game::AABBWaterBox* firstBox(Game::SeaMgr& sea) {
    return static_cast<Game::AABBWaterBox*>(sea.get(sea.getStart()));
  }
  // The stream runs over a local copy, so the caller's text stays as it was and can be used again.
  static void readWater(Game::SeaMgr& sea, const std::string& text) {
    std::string copy = text;
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    sea.read(stream);
  }
};

TEST_F(SeaMgrTest, AWaterFileBoxGetsItsBottomSurfaceAndModelScale) {
  Game::SeaMgr sea;
  ASSERT_NE(sea.mModelData, nullptr);
  readWater(sea, test_support::waterbox_text({{{0, 0, 0}, {200, 50, 100}}, {{-40, 5, 10}, {60, 25, 310}}}));
  EXPECT_EQ(panics_.only(), "");
  ASSERT_EQ(sea.getChildCount(), 2);
  Game::AABBWaterBox* box = firstBox(sea);
  // The bottom is lowered by 1000 from the y of 0 in the file, while the top stays and becomes the
  // surface. Anything far below the surface therefore still counts as inside the box.
  EXPECT_EQ(box->mMin, Vector3f(0.0f, -1000.0f, 0.0f));
  EXPECT_EQ(box->mMax, Vector3f(200.0f, 50.0f, 100.0f));
  EXPECT_FLOAT_EQ(box->getSeaLevel(), 50.0f);
  // The scale is the side length divided by 100: 200 along x gives 2 and 100 along z gives 1. The
  // second box runs from z 10 to 310, which gives 3.
  EXPECT_FLOAT_EQ(box->mScaleX, 2.0f);
  EXPECT_FLOAT_EQ(box->mScaleZ, 1.0f);
  // The centre is the middle of the box in x and z but lies at the surface in y, because that is
  // where the water model is placed.
  EXPECT_EQ(box->mCentre, Vector3f(100.0f, 50.0f, 50.0f));
  ASSERT_NE(box->mModel, nullptr);
  // The model's matrix carries the x scale on its diagonal and the surface height as its y
  // translation.
  EXPECT_FLOAT_EQ(box->mModel->mModel->mBaseMtx[0][0], 2.0f);
  EXPECT_FLOAT_EQ(box->mModel->mModel->mBaseMtx[1][3], 50.0f);
  EXPECT_EQ(box->mFbMaterialIndex, -1) << "no \"fbtex_dummy\" material";
  auto* second = static_cast<Game::AABBWaterBox*>(sea.get(sea.getNext(sea.getStart())));
  EXPECT_FLOAT_EQ(second->mScaleZ, 3.0f);
  EXPECT_FLOAT_EQ(second->getSeaLevel(), 25.0f);
}

// A refusal covers the whole file: even when the first box was read without trouble, as in the
// first two cases, no box is kept.
TEST_F(SeaMgrTest, ABrokenWaterFileIsRefusedWithOneMessageAndKeepsNoBox) {
  // A valid file of two boxes that the first two cases damage. One puts a count of 3 before the
  // same data, skipping the word "boxes" and its line end (5 + 2 characters). The other cuts the
  // text just before the second box's upper corner.
  const std::string two = test_support::waterbox_text({{{0, 0, 0}, {200, 50, 100}}, {{-40, 5, 10}, {60, 25, 310}}});
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"three boxes, the data of two", "0 3\r\n" + two.substr(two.find("boxes") + 7),
       "water file refused: box 3 of 3 is cut short\n"},
      {"the second box cut after three numbers", two.substr(0, two.rfind("60 ")),
       "water file refused: box 2 of 2 is cut short\n"},
      {"a word where a number belongs", "0 2 0 0 0 200 fifty 100 1 1 1 2 2 2 ",
       "water file refused: box 1 of 2 is not six numbers\n"},
      {"a count far past the data", "0 900 0 0 0 1 1 1 ", "water file of 900 boxes does not fit the 12 bytes left\n"},
  };
  for (const auto& c : cases) {
    panics_.messages().clear();
    Game::SeaMgr sea;
    readWater(sea, c.text);
    EXPECT_EQ(panics_.only(), c.message) << c.name;
    EXPECT_EQ(sea.getChildCount(), 0) << c.name;
  }
}

// The depth is measured from the sphere's centre and the radius widens only the sides. At y 48
// with radius 1 the lowest point is 3 below the surface of 50, yet the sphere is not in water.
TEST_F(SeaMgrTest, ASphereIsInWaterAtLeast3BelowTheSurfaceInsideTheFootprintRadiusIncluded) {
  Game::SeaMgr sea;
  readWater(sea, test_support::waterbox_text({{{0, 0, 0}, {200, 50, 100}}}));
  Game::WaterBox* box = firstBox(sea);
  struct Case {
    const char* name;
    Vector3f centre;
    float radius;
    bool inWater;
    bool inFootprint;
  };
  // At the sides, 205 - 5 = 200 just touches and counts, while 205.5 - 5 = 200.5 does not. The
  // footprint ignores the depth, so the first case is inside it without being in water.
  const Case cases[] = {
      {"2 below the surface", {100, 48, 50}, 1, false, true},
      {"3 below the surface", {100, 47, 50}, 1, true, true},
      {"deep", {100, -900, 50}, 1, true, true},
      {"touching the x side by its radius", {205, 0, 50}, 5, true, true},
      {"past the x side", {205.5f, 0, 50}, 5, false, false},
      {"touching the far z side", {100, 0, -4}, 4, true, true},
      {"past the z side", {100, 0, 105}, 4, false, false},
  };
  for (const Case& c : cases) {
    const Sys::Sphere sphere(c.centre, c.radius);
    EXPECT_EQ(box->inWater(sphere), c.inWater) << c.name;
    EXPECT_EQ(box->inWaterFootprint(sphere), c.inFootprint) << c.name;
    // The manager's two searches must agree with the box's own two tests, findWater with the depth
    // and findWater2 with the footprint alone.
    EXPECT_EQ(sea.findWater(sphere) == box, c.inWater) << c.name;
    EXPECT_EQ(sea.findWater2(sphere) == box, c.inFootprint) << c.name;
  }
}

TEST_F(SeaMgrTest, ADrainingBoxSinksFasterEachSecondThenLeavesAndTheRouteDriesUp) {
  auto* map = new FlatMap();
  // The map, its route and its sea manager are tied together here because draining is driven by
  // map->update(), and the finished drain has to reach the route's water bits.
  Game::mapMgr = map;
  auto* route = new Game::EditorRouteMgr();
  auto* wet = new Game::WayPoint();
  wet->mPosition = Vector3f(100.0f, 0.0f, 50.0f);
  route->addWayPoint(wet);
  map->mRouteMgr = route;
  readWater(*map->mSeaMgr, test_support::waterbox_text({{{0, 0, 0}, {200, 50, 100}}}));
  route->refreshWater();
  EXPECT_TRUE(wet->isFlag(Game::WayPoint::kWater));

  Game::AABBWaterBox* box = firstBox(*map->mSeaMgr);
  // The target is an offset from the starting surface, not a height: 50 - 60 puts the final
  // surface at -10, below the way point at y 0.
  box->startDown(-60.0f);
  EXPECT_EQ(box->mState, Game::AABBWaterBox::kDraining);
  box->startDown(-5.0f);
  EXPECT_FLOAT_EQ(box->mTargetOffset, -60.0f) << "ignored while draining";
  const float dt = sys->mDeltaTime;
  float offset = 0.0f, speed = 0.0f;
  int frames = 0;
  // The frame limit ends the loop if the box does not reach its target, so that a failure shows up
  // in the checks below and not as a hang.
  while (box->mState == Game::AABBWaterBox::kDraining && frames < 10000) {
    map->update();
    ++frames;
    // The offset moves with the old speed before the speed grows, so the first frame does not sink
    // at all. Swapping these two steps would put the expected offsets one frame ahead of the box.
    offset -= dt * speed;
    speed += 5.0f * dt;
    // The last step is held at -60 exactly where this sum runs past it, so the comparison stops
    // there and the final offset is checked after the loop.
    if (offset > -60.0f) {
      EXPECT_FLOAT_EQ(box->mHeightOffset, offset) << frames;
      EXPECT_FLOAT_EQ(box->getSeaLevel(), 50.0f + offset) << frames;
    }
  }
  // 60 = 5/2 t^2 at 60 frames a second: about 4.9 seconds.
  EXPECT_NEAR(frames, 295, 2);
  EXPECT_EQ(box->mState, Game::AABBWaterBox::kDrained);
  EXPECT_FLOAT_EQ(box->mHeightOffset, -60.0f);
  // Leaving the manager does not free the box. It is still read below, and the test deletes it
  // itself.
  EXPECT_EQ(map->mSeaMgr->getChildCount(), 0) << "removed from its sea manager";
  EXPECT_EQ(map->findWater(Sys::Sphere(Vector3f(100, -900, 50), 1)), nullptr);
  EXPECT_FALSE(wet->isFlag(Game::WayPoint::kWater)) << "the route was refreshed";
  EXPECT_EQ(panics_.only(), "");
  box->startUp(0.0f);
  EXPECT_EQ(panics_.only(), "まんだ! startUp\n");
  delete box;
  delete map;
}

TEST_F(SeaMgrTest, UnitBoxesArePlacedByTheRoomMatrixAndTwoPlayerModesUseTheirOwnArchive) {
  Game::SeaMgr unit;
  readWater(unit, test_support::waterbox_text({{{0, 0, 0}, {20, 10, 40}}}));
  // A quarter turn (direction 1) and a move to (340, 0, 170).
  const Matrix34 m = {{{0, 0, -1, 340}, {0, 1, 0, 0}, {1, 0, 0, 170}}};
  Game::SeaMgr floor;
  // The matrix gives x = 340 - z and z = 170 + x. The box's z from 0 to 40 becomes x from 340 down
  // to 300, and its x from 0 to 20 becomes z from 170 to 190. The turn swaps the ends along x, so
  // the smaller and larger values must be sorted out again.
  floor.addWaterBoxes(unit, m);
  ASSERT_EQ(floor.getChildCount(), 1);
  Game::AABBWaterBox* box = firstBox(floor);
  // The unit's own read already lowered the bottom from 0 to -1000, and adding the box to the
  // floor takes off another 1000.
  EXPECT_EQ(box->mMin, Vector3f(300.0f, -2000.0f, 170.0f)) << "lowered again";
  EXPECT_EQ(box->mMax, Vector3f(340.0f, 10.0f, 190.0f));
  EXPECT_FLOAT_EQ(box->getSeaLevel(), 10.0f);

  Game::GameSystem* gs = makeGameSystem();
  // The mode has to be set before the manager is built, because the archive is chosen during
  // construction.
  gs->mMode = Game::kModeChallenge2P;
  Game::SeaMgr twoPlayer;
  EXPECT_NE(twoPlayer.mModelData, nullptr);
  EXPECT_NE(twoPlayer.mModelData, floor.mModelData);
  EXPECT_EQ(panics_.only(), "");
}

// Uses the plain fixture, which inserts no water files, so the archive is missing in both modes.
TEST_F(WorldTest, EveryMapNeedsTheWaterArchive) {
  for (const bool twoPlayer : {false, true}) {
    common_test::PanicCapture::messages().clear();
    // The game system of the round before is removed, then a new one gets its mode before the map
    // is built and looks for its archive.
    delete Game::gameSystem;
    makeGameSystem()->mMode = twoPlayer ? Game::kModeVersus : Game::kModeStory;
    FlatMap map;
    EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert") << twoPlayer;
    // A missing archive is reported once, but the map is still built with a sea manager, which is
    // left without model data.
    ASSERT_NE(map.mSeaMgr, nullptr);
    EXPECT_EQ(map.mSeaMgr->mModelData, nullptr);
  }
}

}  // namespace
