// The ground map: loading a synthetic course (map archive, farms, texture
// animations, collision, water, map codes, route), the stops for missing
// files, the queries over its collision and its per-frame steps.
#include "Game/ShapeMapMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Farm.h"
#include "Game/GameLightMgr.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Game/StageList.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/ground_course_files.h"
#include "support/world_writers.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/vx/query.h"
#include "vesper/vx/vertex_format.h"

namespace {

using world_test::WorldTest;

// Expected results are built from this height, so moving the floor moves them too: the start
// position is checked at 10 + 8.5 = 18.5.
constexpr float kFloorY = 10.0f;
constexpr float kWallX = 50.0f;
// Floor triangles 0 and 1, wall triangles 2 and 3.
const std::vector<std::uint8_t> kCodes = {0x11, 0x12, 0x23, 0x24};

// Floor y 10 over [-300, 300]^2 and a wall at x 50 from y 0 to 400,
// facing -x.
std::vector<std::uint8_t> courseGrid() {
  // The order of the two calls numbers the triangles: the floor's pair becomes 0 and 1, the wall's
  // pair 2 and 3. kCodes is laid out by the same numbers, so swapping the calls would give the
  // floor the wall's codes.
  std::vector<test_support::GridTriangle> triangles;
  test_support::add_floor(triangles, -300.0f, -300.0f, 300.0f, 300.0f, kFloorY);
  test_support::add_wall_facing_minus_x(triangles, kWallX, -300.0f, 300.0f, 0.0f, 400.0f);
  return test_support::grid_bin(triangles);
}

// A course with each optional part present; the tests take a copy and remove or change what they
// are about. The numbering gaps are deliberate: farm 2 and texture animation 6 are absent while a
// later number exists, which shows whether the load stops at a gap or skips it. The two route
// points link to each other.
test_support::GroundCourseSpec fullCourse() {
  test_support::GroundCourseSpec spec;
  spec.farms = {1, 3};
  spec.texanims = {1, 2, 3, 4, 5, 7};
  spec.grid = courseGrid();
  spec.mapcodes = kCodes;
  spec.waterbox = test_support::waterbox_text({{{-200, 0, -200}, {-100, 8, -100}}});
  spec.route_name = "route.txt";
  spec.route = test_support::route_text({{{-100, 10, 0}, 20, {1}}, {{0, 10, -100}, 25, {0}}});
  return spec;
}

// Owns the map under test and the course record it was loaded from. The map keeps a pointer to
// mCourse, and mCourse points into the three strings, so all of them are members and outlive the
// load.
class ShapeMapTest : public WorldTest {
 protected:
  // The map goes before the farm manager it published, and both before the world is torn down. A
  // test that deletes either one itself must also null the pointer, or it would be deleted twice
  // here.
  void TearDown() override {
    delete mMap;
    delete Game::Farm::farmMgr;
    Game::Farm::farmMgr = nullptr;
    WorldTest::TearDown();
  }

  // The course record of the fixture's folders, its route file and, without
  // "texts.szs", the course's own collision, water and map-code files.
  void setCourse(const test_support::GroundCourseSpec& spec) {
    // The course record holds bare pointers into these strings, so they are assigned first and the
    // pointers taken afterwards. Changing a string later can leave its pointer dangling; call
    // setCourse again instead.
    mFolder = spec.folder;
    mTresh = spec.tresh_folder;
    mRoute = spec.route_name;
    mCourse.mFolder = mFolder.data();
    mCourse.mTreshFolder = mTresh.data();
    // An empty route name becomes a null pointer, which the load takes as a course without a
    // route.
    mCourse.mRoute = mRoute.empty() ? nullptr : mRoute.data();
    // The height 999 is far from the floor on purpose: a start position that still carries it was
    // not put on the ground.
    mCourse.mStartPosition = Vector3f(20.0f, 999.0f, -40.0f);
    mCourse.mStartAngle = 90.0f;
  }

  // Both halves in one call. A test that needs a section or game system in place during the load
  // calls insert, makes them, and then calls loadInserted.
  Game::ShapeMapMgr* load(const test_support::GroundCourseSpec& spec, test_support::DiscFiles extra = {}) {
    insert(spec, extra);
    return loadInserted();
  }
  // (A new disc restarts the kit: the game system and sections come after.)
  void insert(const test_support::GroundCourseSpec& spec, const test_support::DiscFiles& extra = {}) {
    test_support::DiscFiles disc = test_support::water_files();
    for (auto& file : test_support::ground_course_files(spec)) disc.push_back(file);
    for (auto& file : extra) disc.push_back(file);
    kit().insertDisc(disc);
    setCourse(spec);
  }
  Game::ShapeMapMgr* loadInserted() {
    // Lets one test load several times. The pointer returned by an earlier load is invalid from
    // here on, and the global farm manager is cleared so that the one found afterwards comes from
    // the new load.
    delete mMap;
    delete Game::Farm::farmMgr;
    Game::Farm::farmMgr = nullptr;
    mMap = new Game::ShapeMapMgr();
    mMap->load(&mCourse);
    return mMap;
  }

  Game::ShapeMapMgr* mMap = nullptr;
  Game::CourseInfo mCourse;
  std::string mFolder, mTresh, mRoute;
};

// A stopped load still returns to the test, because the panic is recorded as a message. The map
// then has no model but already knows its course.
TEST_F(ShapeMapTest, TheMapArchiveIsArcSzsElseArcArcAndWithNeitherTheLoadStops) {
  struct Case {
    const char* name;
    bool packed, archive;
    const char* message;
  };
  const Case cases[] = {
      {"arc.szs", true, true, ""},
      {"arc.arc", false, true, ""},
      {"none", true, false, "no map archive user/Arvell/map/test/arc.szs or arc.arc\n"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that only() sees just the messages of this load.
    panics_.messages().clear();
    test_support::GroundCourseSpec spec = fullCourse();
    spec.packed = c.packed;
    spec.with_archive = c.archive;
    Game::ShapeMapMgr* map = load(spec);
    EXPECT_EQ(panics_.only(), c.message) << c.name;
    EXPECT_EQ(map->mModel != nullptr, c.archive) << c.name;
    EXPECT_EQ(map->mCourseInfo, &mCourse) << c.name;
  }
}

// Files are numbered from 1 and reading ends at the first missing number. Farms 1 and 3 therefore
// give one farm, and animations 1 to 5 and 7 give five.
TEST_F(ShapeMapTest, FarmsAndTextureAnimationsAreReadUpToTheirFirstGap) {
  Game::ShapeMapMgr* map = load(fullCourse());
  EXPECT_EQ(panics_.only(), "");
  ASSERT_NE(map->mModel, nullptr);
  ASSERT_NE(Game::Farm::farmMgr, nullptr) << "the map publishes its farm manager";
  EXPECT_EQ(Game::Farm::farmMgr->getFarmCount(), 1) << "farm 1 and 3 without 2";
  EXPECT_EQ(Game::Farm::farmMgr->mModelFlags, 2u);
  ASSERT_EQ(map->mTexAnimCount, 5) << "texanm 1 to 5 and 7";
  Q3DModelData* data = map->mModel->mModel->getModelData();
  for (int i = 0; i < map->mTexAnimCount; ++i) {
    EXPECT_EQ(map->mTexAnims[i].mModelData, data) << i;
    EXPECT_EQ(map->mTexAnimators[i].mAnimation, &map->mTexAnims[i]) << i;
  }
  EXPECT_EQ(map->mModel->mMaterialAnimEnabled, 1);
}

TEST_F(ShapeMapTest, CollisionWaterCodesAndRouteComeFromTextsOrElseFromTheCoursesOwnFiles) {
  struct Case {
    const char* name;
    bool texts;
    bool waterAndCodes;
  };
  const Case cases[] = {{"texts.szs", true, true}, {"course files", false, true}, {"course collision only", false, false}};
  for (const Case& c : cases) {
    panics_.messages().clear();
    test_support::GroundCourseSpec spec = fullCourse();
    spec.with_texts = c.texts;
    test_support::DiscFiles own;
    if (!c.texts) {
      // The disc's paths start with a slash while the course's folder does not, so it is added
      // here.
      own.push_back({"/" + spec.folder + "/grid.bin", spec.grid});
      own.push_back({"/" + spec.folder + "/water.txt", test_support::bytes_of(spec.waterbox)});
      own.push_back({"/" + spec.folder + "/codes.bin", test_support::mapcode_bin(kCodes)});
    }
    setCourse(spec);
    // These names are local to one pass of the loop and the course only points at them, so they
    // are set anew before each load. The load calls setCourse again, which leaves these three
    // fields alone.
    std::string grid = "grid.bin", water = "water.txt", codes = "codes.bin";
    mCourse.mCollision = grid.data();
    mCourse.mWaterbox = c.waterAndCodes ? water.data() : nullptr;
    mCourse.mMapcode = c.waterAndCodes ? codes.data() : nullptr;
    Game::ShapeMapMgr* map = load(spec, own);
    EXPECT_EQ(panics_.only(), "") << c.name;
    ASSERT_NE(map->mCollision, nullptr) << c.name;
    Sys::TriangleTable& triangles = *map->mCollision->mDivider->mTriangleTable;
    ASSERT_EQ(triangles.mCount, 4) << c.name;
    for (int i = 0; i < 4; ++i) {
      // With codes, triangle i carries kCodes[i], so triangle 2 has 0x23; without a code file all
      // four stay 0.
      EXPECT_EQ(triangles.mObjects[i].mCode.mContents, c.waterAndCodes ? kCodes[i] : 0) << c.name << " " << i;
    }
    EXPECT_EQ(map->mSeaMgr->getChildCount(), c.waterAndCodes ? 1 : 0) << c.name;
    ASSERT_NE(map->mRouteMgr, nullptr) << c.name;
    EXPECT_EQ(map->mRouteMgr->getCount(), 2) << c.name;
    EXPECT_EQ(map->mRouteMgr->getWayPoint(1)->mPosition, Vector3f(0.0f, 10.0f, -100.0f)) << c.name;
  }
}

// In each case the load ends before the map has any collision, whichever file is lacking. The last
// case names no collision file of its own, so its message ends at the folder's slash.
TEST_F(ShapeMapTest, NoModelNoGridInTheTextsAndNoCollisionAtAllStopTheLoad) {
  struct Case {
    const char* name;
    bool model, grid, texts;
    const char* message;
  };
  const Case cases[] = {
      {"model", false, true, true, "no map model.bmd in user/Arvell/map/test\n"},
      {"grid.bin", true, false, true, "no grid.bin in user/Arvell/map/test/texts.szs\n"},
      {"collision", true, true, false,
       "no map collision: neither user/Arvell/map/test/texts.szs nor user/Arvell/map/test/\n"},
  };
  for (const Case& c : cases) {
    panics_.messages().clear();
    test_support::GroundCourseSpec spec = fullCourse();
    spec.model = c.model;
    if (!c.grid) spec.grid.clear();
    spec.with_texts = c.texts;
    Game::ShapeMapMgr* map = load(spec);
    EXPECT_EQ(panics_.only(), c.message) << c.name;
    EXPECT_EQ(map->mCollision, nullptr) << c.name;
  }
  // A route the course names but the disc lacks is skipped.
  panics_.messages().clear();
  test_support::GroundCourseSpec spec = fullCourse();
  spec.route.clear();
  // With the name emptied too, setCourse stores a null route: no route manager is made and nothing
  // is reported.
  spec.route_name.clear();
  setCourse(spec);
  Game::ShapeMapMgr* map = load(spec);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(map->mRouteMgr, nullptr);
}

// The free direction is counted in steps of 22.5 degrees, a sixteenth of a turn. Step 8 is passed
// over because its neighbour 7 is blocked, so the answer is 9 steps, or 202.5 degrees, in radians.
TEST_F(ShapeMapTest, TheCoursesStartHeightBoxRayAndFreeDirectionComeFromItsCollision) {
  Game::ShapeMapMgr* map = load(fullCourse());
  ASSERT_EQ(panics_.only(), "");
  Vector3f start;
  map->getStartPosition(start, 0);
  EXPECT_EQ(start, Vector3f(20.0f, kFloorY + 8.5f, -40.0f));
  // Degrees to radians in the factors the expected value needs: 90 / 180 * pi, about 1.5708.
  EXPECT_FLOAT_EQ(map->getStartAngle(), 90.0f * 0.0055555557f * 3.1415927f);
  EXPECT_EQ(map->getDemoMatrix(), &mCourse.mStartTransform);

  EXPECT_EQ(map->getHeight(Vector3f(-120.0f, 500.0f, 250.0f)), kFloorY);
  EXPECT_EQ(map->getHeight(Vector3f(900.0f, 0.0f, 900.0f)), -128000.0f) << "no floor there";

  // Each side keeps the further of the two values: x starts at the box's own -400, while its upper
  // x of -350 grows to the floor's 300.
  BoundBox box = {Vector3f(-400.0f, 5.0f, 1.0f), Vector3f(-350.0f, 6.0f, 2.0f)};
  map->getBoundBox(box);
  EXPECT_EQ(box.mMin, Vector3f(-400.0f, 0.0f, -300.0f)) << "widened, not replaced";
  EXPECT_EQ(box.mMax, Vector3f(300.0f, 400.0f, 300.0f));

  // The wall (hit 56 away) is nearer than the floor (89 away).
  RayProbe ray;
  // The ray meets the wall halfway, at (50, 25, 0), and would reach the floor only at four fifths,
  // at (80, 10, 0).
  ray.mStart = Vector3f(0.0f, 50.0f, 0.0f);
  ray.mEnd = Vector3f(100.0f, 0.0f, 0.0f);
  ray.mRadius = 1.0f;
  ASSERT_TRUE(map->findRayIntersection(ray));
  EXPECT_NEAR(ray.mHitPosition.x, kWallX, 1.0f);
  EXPECT_NEAR(ray.mHitPosition.y, 25.0f, 1.0f);
  ASSERT_NE(ray.mHitTriangle, nullptr);
  // Both wall codes, 0x23 and 0x24, have 2 in the high digit and both floor codes have 1, so the
  // check holds whichever wall triangle was hit.
  EXPECT_EQ(ray.mHitTriangle->mCode.mContents & 0xF0, 0x20) << "a wall's map code";
  RayProbe miss;
  // This ray climbs away from the floor and ends 100 short of the wall. The hit position is preset
  // to 7s to show that a miss resets it to zero.
  miss.mStart = Vector3f(-100.0f, 50.0f, 0.0f);
  miss.mEnd = Vector3f(-50.0f, 60.0f, 0.0f);
  miss.mRadius = 1.0f;
  miss.mHitPosition = Vector3f(7.0f, 7.0f, 7.0f);
  EXPECT_FALSE(map->findRayIntersection(miss));
  EXPECT_EQ(miss.mHitPosition, Vector3f(0.0f, 0.0f, 0.0f));

  // The wall blocks directions 1 to 7 (towards +x); 9 is the first whose
  // neighbours are open too.
  EXPECT_FLOAT_EQ(map->findFreeDirection(Vector3f(0.0f, 0.0f, 0.0f), 250.0f, 0.43633235f), 9.0f * 0.3926991f);
  EXPECT_EQ(panics_.only(), "");
}

// The overlay only prepares its lines: colour, width and the triangles of
// the grid cells at the point (the course's one cell holds all four).
TEST_F(ShapeMapTest, TheCollisionOverlayTakesItsColourAndWidthAndFindsTheTrianglesAtThePoint) {
  Game::ShapeMapMgr* map = load(fullCourse());
  ASSERT_EQ(panics_.only(), "");
  // (After the disc: every map's sea manager reads its water archive.)
  Game::ShapeMapMgr unloaded;
  const struct {
    const char* name;
    Game::MapMgr* map;
    int triangles;
  } cases[] = {{"course", map, 4}, {"no collision", &unloaded, 0}};
  for (const auto& c : cases) {
    Graphics graphics;
    // Reset for each case, so the 32 read below cannot be left over from the case before. The map
    // without collision must set up the lines as well, though it finds no triangles.
    vesper::vx::set_line_width(6, 0);
    EXPECT_EQ(c.map->drawCollisionDebug(graphics, Vector3f(-120.0f, 10.0f, 250.0f)), c.triangles) << c.name;
    std::uint8_t width = 0;
    std::uint32_t offset = 1;
    vesper::vx::get_line_width(&width, &offset);
    EXPECT_EQ(width, 32) << c.name;
    EXPECT_EQ(offset, 0u) << c.name;
    const Graphics::Color colour = graphics.mPrimColor;
    EXPECT_EQ((std::vector<int>{colour.r, colour.g, colour.b, colour.a}), (std::vector<int>{255, 10, 255, 50})) << c.name;
  }
  EXPECT_EQ(panics_.only(), "");
}

// A section without a display that records the draw buffers selected.
struct BufferSection : public Game::BaseGameSection {
  explicit BufferSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  void setDrawBuffer(int index) override { buffers.push_back(index); }
  std::vector<int> buffers;
};

TEST_F(ShapeMapTest, TheMapAnimatesUnlessSoftPausedAndEntersIntoTheMapBuffer) {
  Game::ShapeMapMgr* map = load(fullCourse());
  ASSERT_EQ(panics_.only(), "");
  ASSERT_EQ(map->mTexAnimCount, 5);
  QKRExpHeap* parent = QKRExpHeap::create(1u << 16, QKRHeap::getCurrentHeap(), false);
  // Remembered because the heap is made current again once the section exists; the game system
  // made next should not depend on which heap the section's constructor left current.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  auto* section = new BufferSection(parent);
  QKRHeap::makeCurrent(previous);
  Game::GameSystem* gs = makeGameSystem(section);

  sys->mDeltaTime = 1.0f / 30.0f;
  map->updateAnimation();
  // A thirtieth of a second moves each animation on by exactly one frame.
  for (int i = 0; i < map->mTexAnimCount; ++i) EXPECT_FLOAT_EQ(map->mTexAnimators[i].mFrame, 1.0f) << i;
  gs->mIsPaused = 1;
  gs->mPauseDelay = 0;
  map->updateAnimation();
  EXPECT_FLOAT_EQ(map->mTexAnimators[0].mFrame, 1.0f) << "soft-paused";
  gs->mIsPaused = 0;

  // The map enters the farms while the game system does not run them.
  map->doEntry();
  // Buffer 9 takes the farms and buffer 2 the map, each followed by a return to 0. Once the farm
  // manager is a node of the game system, the first pair disappears.
  EXPECT_EQ(section->buffers, (std::vector<int>{9, 0, 2, 0}));
  section->buffers.clear();
  // (The section has taken the heap's free memory: the node is the test's.)
  TObjectNode<GenericObjectMgr> farms(Game::Farm::farmMgr);
  gs->addObjectMgrNode(&farms);
  map->doEntry();
  EXPECT_EQ(section->buffers, (std::vector<int>{2, 0}));
  // The node is a local and the fixture deletes the manager, so the game system lets go of both
  // before it is deleted.
  gs->removeObjectMgr(Game::Farm::farmMgr);
  EXPECT_EQ(panics_.only(), "");

  // The order matters: the map first, then the game system, the section it was made with, and last
  // the heap the section was built in. Nulling mMap keeps TearDown from deleting it again.
  delete mMap;
  mMap = nullptr;
  delete gs;
  Game::gameSystem = nullptr;
  delete section;
  QKRHeap::makeCurrent(previous);
  parent->destroy();
}

TEST_F(ShapeMapTest, TheSecondFoldersLightFileIsReadIntoTheSectionsLights) {
  test_support::GroundCourseSpec spec = fullCourse();
  // The sun's move and five time settings, every block at its defaults.
  spec.light = "0001\n0\n";
  // One block for the sun's move and seven for each of five time settings, 36 in all.
  for (int i = 0; i < 1 + 5 * 7; ++i) spec.light += "{_eof}\n";
  insert(spec);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* parent = QKRExpHeap::create(4u << 20, previous, false);
  auto* section = new BufferSection(parent);
  Game::GameLightMgr lights;
  // Set before the load, which finds the lights through the game system's section.
  section->mLightMgr = &lights;
  Game::GameSystem* gs = makeGameSystem(section);
  loadInserted();
  EXPECT_EQ(panics_.only(), "");
  // The file is read exactly once, and its first line becomes the version.
  EXPECT_EQ(lights.mReadCount, 1);
  EXPECT_EQ(lights.mVersion, makeFourCharId("0001"));

  // Here the earlier heap was not made current again before the load, so the map and its farm
  // manager may lie in the section's memory. Both are deleted before the section and its parent
  // heap go, rather than left to TearDown.
  delete mMap;
  mMap = nullptr;
  delete Game::Farm::farmMgr;
  Game::Farm::farmMgr = nullptr;
  // The lights are a local of this test, so the section is detached from them before it is
  // deleted.
  section->mLightMgr = nullptr;
  delete gs;
  Game::gameSystem = nullptr;
  delete section;
  QKRHeap::makeCurrent(previous);
  parent->destroy();
}

}  // namespace
