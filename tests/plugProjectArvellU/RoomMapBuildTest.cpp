// The room map builder over a scripted three-room floor: rotation, the
// joined route, the merged collision and grid, the box, the draw spheres,
// the light file and the sky box, and the build's fatal reports.
#include "Game/RoomMapMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectArvellU/CaveFloorFixture.h"

namespace {

using cave_test::CaveFloorTest;

// A set, so neither the order of the list nor a room entered twice shows in the comparison. The
// cast requires that the list holds nothing but RoomList nodes.
std::set<int> roomsOf(Game::WayPoint* w) {
  std::set<int> rooms;
  for (CNode* n = w->mRoomList.getChild(); n != nullptr; n = n->getNext()) {
    rooms.insert(static_cast<Game::WayPoint::RoomList*>(n)->mIndex);
  }
  return rooms;
}

// Copies only the slots in use and keeps their order, so the tests also check in which order links
// were added.
std::vector<int> linksOf(Game::WayPoint* w) { return std::vector<int>(w->mLinks, w->mLinks + w->mNumLinks); }

// Room 0 is the square with two doors, rooms 1 and 2 are caps with one door each. Each door of the
// square is shared with one cap, and the joined route has to hold a single way point for such a
// pair.
TEST_F(CaveFloorTest, ATurnedRoomsDoorAndWayPointsAndTheSharedDoorWayPoints) {
  kit().insertDisc(cave_test::standardDisc());
  standardRooms();
  build();
  ASSERT_EQ(panics_.only(), "");
  ASSERT_EQ(map->mRooms.getChildCount(), 3);
  Game::MapRoom* turned = map->findRoom(1);
  ASSERT_NE(turned, nullptr);
  ASSERT_EQ(turned->mDoorCount, 1);
  EXPECT_NEAR(turned->mDoors[0].mDirection.x, 1.0f, 1e-3f) << "(0, 0, 1) turned by -90 degrees";
  EXPECT_NEAR(turned->mDoors[0].mDirection.z, 0.0f, 1e-3f);
  EXPECT_EQ(turned->mKind, 0);
  Game::MapRoom* square = map->findRoom(0);
  EXPECT_EQ(square->mExtra, 0x0709) << "the entry's two bytes";
  EXPECT_EQ(square->mDoors[1].mDirection, Vector3f(0.0f, 0.0f, -1.0f));

  Game::RouteMgr& route = *map->mRouteMgr;
  // The two shared door way points come first as 0 and 1, then the rooms' own in room order: 2 and
  // 3 from the square, 4 from room 1 and 5 from room 2.
  ASSERT_EQ(route.getCount(), 6);
  // Room 1's way point (10, 0, 0) lands at (T.x, height, T.z + 10), T = (510, 0, 0).
  Game::WayPoint* landed = route.getWayPoint(4);
  EXPECT_NEAR(landed->mPosition.x, 510.0f, 0.01f);
  EXPECT_NEAR(landed->mPosition.z, 10.0f, 0.01f);
  // A room's own way point is set down on the map's surface, so its height depends on the
  // collision and not on the unit's route file.
  EXPECT_FLOAT_EQ(landed->mPosition.y, map->getHeight(landed->mPosition));
  EXPECT_FLOAT_EQ(route.getWayPoint(2)->mPosition.y, 5.0f) << "the square's floor";
  EXPECT_FLOAT_EQ(route.getWayPoint(3)->mPosition.y, 5.0f);
  // Door way points keep y = 0 and hold the first room's links, then the second's.
  Game::WayPoint* shared = route.getWayPoint(0);
  EXPECT_EQ(shared->mPosition, Vector3f(170.0f, 0.0f, 340.0f));
  EXPECT_EQ(shared->mIsDoor, 0) << "global way points are not marked";
  // 3 is the square's way point and 4 is room 1's: unit-local link numbers have become indices
  // into the joined route.
  EXPECT_EQ(linksOf(shared), (std::vector<int>{3, 4}));
  EXPECT_EQ(roomsOf(shared), (std::set<int>{0, 1}));
  Game::WayPoint* other = route.getWayPoint(1);
  EXPECT_EQ(other->mPosition.y, 0.0f);
  EXPECT_EQ(linksOf(other), (std::vector<int>{3, 5}));
  EXPECT_EQ(roomsOf(other), (std::set<int>{0, 2}));
  // The reverse side of the links above: 3 leads back to both doors and to the square's other way
  // point.
  EXPECT_EQ(linksOf(route.getWayPoint(3)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(linksOf(route.getWayPoint(5)), std::vector<int>{1});
  EXPECT_EQ(roomsOf(route.getWayPoint(5)), std::set<int>{2});
  EXPECT_EQ(route.getWayPoint(3)->mNumFromLinks, 0) << "every link here is two-way";

  Vector3f start;
  map->getStartPosition(start, 1);
  EXPECT_EQ(start, Vector3f(85.0f, 0.0f, 595.0f));
  // mRoomList takes in rooms of one kind only; room 1, of kind 0 as checked above, is left out.
  EXPECT_EQ(map->mRoomCount, 1) << "one room of kind 1";
  EXPECT_EQ(map->mRoomList[0], square);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(map->findRoom(i)->mWayPointIndices, nullptr) << "tables freed";
}

TEST_F(CaveFloorTest, TheMergedCollisionGridBoxAndDrawSpheres) {
  kit().insertDisc(cave_test::standardDisc());
  standardRooms();
  build();
  ASSERT_NE(map->mCollision, nullptr);
  Sys::TriDivider& merged = *map->mCollision->mDivider;
  // The rooms' tables are appended in room order, three vertices for each triangle, so room 1's
  // vertices begin at 12 and room 2's at 18.
  EXPECT_EQ(merged.mVertexTable->mCount, 12 + 6 + 6);
  ASSERT_EQ(merged.mTriangleTable->mCount, 4 + 2 + 2);
  ASSERT_EQ(map->mTriangleCount, 8);
  // Runs parallel to the merged triangle table: the entry at a triangle's index is its room. This
  // is how a contact in the merged grid can be traced back to a room.
  EXPECT_EQ(std::vector<int>(map->mTriangleRooms, map->mTriangleRooms + 8),
            (std::vector<int>{0, 0, 0, 0, 1, 1, 2, 2}));
  // Room 1's triangles: the unit's vertices through its matrix.
  const Sys::Triangle& t = merged.mTriangleTable->mObjects[4];
  // Vertex indices are shifted by the vertices already merged: the cap's own vertex 0 becomes 12
  // after the square's twelve.
  EXPECT_EQ(t.mVertices[0], 12);
  EXPECT_NEAR(merged.mVertexTable->mObjects[13].x, 510.0f, 0.01f) << "(170, 0, 0) -> (510, 0, 170)";
  EXPECT_NEAR(merged.mVertexTable->mObjects[13].z, 170.0f, 0.01f);
  // The plane has to fit the turned vertices; a turn about y leaves a floor's normal pointing up.
  EXPECT_NEAR(t.mTrianglePlane.mNormal.y, 1.0f, 1e-5f);
  // Vertices span 510 x 680: trunc(trunc(530) / 64) = 8, trunc(700 / 64) = 10.
  auto& grid = static_cast<Sys::GridDivider&>(merged);
  EXPECT_EQ(grid.mCountX, 8);
  EXPECT_EQ(grid.mCountZ, 10);
  // The grid's box is the vertices' box with 10 added on each side, which gives the spans used
  // above: 510 + 20 = 530 and 680 + 20 = 700. The far z edge is 680 + 10 = 690.
  EXPECT_NEAR(grid.mBox.mMin.x, -10.0f, 0.01f);
  EXPECT_NEAR(grid.mBox.mMax.z, 690.0f, 0.01f);

  BoundBox box;
  // This box is wider than the grid's, by 320 on each side in x and z: 0 - 320 = -320, 510 + 320 =
  // 830 and 680 + 320 = 1000.
  map->getBoundBox(box);
  EXPECT_NEAR(box.mMin.x, -320.0f, 0.01f);
  EXPECT_NEAR(box.mMin.z, -320.0f, 0.01f);
  EXPECT_NEAR(box.mMax.x, 830.0f, 0.01f);
  EXPECT_NEAR(box.mMax.z, 1000.0f, 0.01f);
  EXPECT_FLOAT_EQ(box.mMin.y, 0.0f) << "y is not widened";
  // The top of the square's slope: 60 units across at 60 degrees rise by about 103.9, from the
  // floor at 5.
  EXPECT_NEAR(box.mMax.y, 5.0f + 60.0f * 1.7320508f, 0.01f);

  EXPECT_FLOAT_EQ(map->findRoom(0)->mDrawSphere.mRadius, 2.0f) << "the largest joint radius";
  EXPECT_FLOAT_EQ(map->findRoom(1)->mDrawSphere.mRadius, 32.0f) << "cap_conc: 30 more";
  // Room 2 spans z from 510 to 680, so its centre is at 595.
  EXPECT_NEAR(map->findRoom(2)->mFlatSphere.mPosition.z, 595.0f, 0.01f);
  EXPECT_FLOAT_EQ(map->findRoom(2)->mFlatSphere.mPosition.y, 0.0f);
}

// The disc is put together by hand instead of by standardDisc, because the square needs its
// texture size set before addUnit takes its files. Only the square gets a picture; both caps stay
// without.
TEST_F(CaveFloorTest, UnitTexturesAreMadeFromTheirImagesAndHandedToTheGeneratorPerRoom) {
  test_support::DiscFiles disc = test_support::water_files();
  cave_test::UnitFiles square = cave_test::squareUnit();
  square.textureSize = 8;
  cave_test::addUnit(disc, square);
  cave_test::addUnit(disc, cave_test::capUnit());
  disc.push_back({"/user/Jossi/mapunits/units/units.txt", test_support::bytes_of(cave_test::standardUnitList())});
  kit().insertDisc(disc);
  standardRooms();
  build();
  // A step of its own, called once the rooms exist, since its textures are matched to them by
  // unit.
  map->createUnitTextures();
  EXPECT_EQ(panics_.only(), "");
  QUTTexture* texture = map->getUnitTexture("square");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getWidth(), 8);
  EXPECT_EQ(texture->getFlags() & ~2, 0) << "only bit 1 kept";
  EXPECT_EQ(map->getUnitTexture("cap_conc"), nullptr) << "no texture.bti";
  // The same object that getUnitTexture returns, not a second texture made for the room.
  EXPECT_EQ(generator->mRooms[0].mTexture, texture);
  EXPECT_EQ(generator->mRooms[1].mTexture, nullptr);
  EXPECT_EQ(generator->mRooms[2].mTexture, nullptr);
}

// The count is the span's size plus 20, divided by 64 and truncated, with 48 as the upper limit.
// The 20 is the margin of 10 on each side.
TEST_F(CaveFloorTest, GridCellsAcrossFollowTheFloorsSpanUpTo48) {
  struct Case {
    float span;
    int cells;
  };
  // 43.9 + 20 = 63.9 still gives 0 and 44 + 20 = 64 gives 1; 3052 + 20 = 3072 is exactly 48 x 64.
  // A negative span counts by its size, and 0 is a possible result that the grid's maker has to
  // deal with.
  const Case cases[] = {{40.0f, 0}, {43.9f, 0}, {44.0f, 1}, {-44.0f, 1}, {128.0f, 2}, {3052.0f, 48},
                        {10000.0f, 48}};
  for (const Case& c : cases) EXPECT_EQ(Game::RoomMapMgr::gridCellsAcross(c.span), c.cells) << c.span;
}

// gridCellsAcross gives 0 for this floor. Dividing the box by 0 cells would leave no usable cell
// size, so the grid has to fall back to one cell.
TEST_F(CaveFloorTest, AFloorUnder44UnitsAcrossKeepsOneCellAndItsCollision) {
  test_support::DiscFiles disc = test_support::water_files();
  cave_test::UnitFiles tiny = cave_test::capUnit();
  tiny.name = "tiny";
  tiny.triangles.clear();
  // A square of 40 x 40 at height 0; with the margins its box is 60 across, less than one cell of
  // 64.
  cave_test::addFloor(tiny.triangles, 0, 0, 40, 40, 0);
  tiny.route = test_support::route_text({{{20, 0, 40}, 5, {}}});
  cave_test::addUnit(disc, tiny);
  disc.push_back({"/user/Jossi/mapunits/units/units.txt", test_support::bytes_of("1 0 tiny 1 1 1 0\n")});
  kit().insertDisc(disc);
  generator->addRoom("tiny", 0, 0, 0, nullptr);
  build();
  ASSERT_EQ(panics_.only(), "");
  auto& grid = static_cast<Sys::GridDivider&>(*map->mCollision->mDivider);
  EXPECT_EQ(grid.mCountX, 1);
  EXPECT_EQ(grid.mCountZ, 1);
  EXPECT_FLOAT_EQ(grid.mCellSizeX, 60.0f) << "a finite cell";
  EXPECT_FLOAT_EQ(map->getHeight(Vector3f(10.0f, 50.0f, 10.0f)), 0.0f);
  // The centre is at 4 with radius 5, so the ball already overlaps the floor by 1 and a contact is
  // certain if the cell holds the triangles.
  Sys::Sphere ball(Vector3f(10.0f, 4.0f, 10.0f), 5.0f);
  Vector3f velocity(0.0f, -10.0f, 0.0f);
  MoveInfo move(&ball, &velocity, 0.0f);
  move.mFloorThreshold = 0.5f;
  map->traceMove(move, 1.0f / 60.0f);
  EXPECT_NE(move.mFloorTriangle, nullptr) << "the merged grid still answers";
}

TEST_F(CaveFloorTest, TheLightFileAndTheSkyBoxAreReadWhenTheDiscHasThem) {
  test_support::DiscFiles disc = cave_test::standardDisc();
  std::string light = "0001\r\n1\r\n";
  // Twenty blocks, each closed by its own end mark. Only the first carries a value, the 1500 that
  // is read back below as the flashlight's distance.
  for (int i = 0; i < 20; ++i) light += i == 0 ? "{f000} 4 1500\r\n{_eof}\r\n" : "{_eof}\r\n";
  disc.push_back({"/user/Tresh/cave/light.ini", test_support::bytes_of(light)});
  test_support::RarcWriter sky("vrbox");
  // The builder asks for the model by this name; the same archive with other.bmd in it is one of
  // the fatal cases below.
  sky.add("model.bmd", test_support::Q3DModelWriter{}.build());
  disc.push_back({"/user/Arvell/map/vrbox/test.szs", sky.build()});
  kit().insertDisc(disc);
  standardRooms();
  build();
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(section->mLightMgr->mReadCount, 1);
  EXPECT_EQ(section->mLightMgr->mIsFlashlightArea, 1);
  EXPECT_FLOAT_EQ(section->mLightMgr->mFlashlightOn.mMove.mDistance(), 1500.0f);
  ASSERT_NE(map->mSkyBox, nullptr);
  ASSERT_NE(map->mSkyBox->mModel, nullptr);
  // Centred on the floor's box before it was widened: (0 + 510) / 2, (0 + 680) / 2.
  EXPECT_FLOAT_EQ(map->mSkyBox->mModel->mBaseMtx[0][3], 255.0f);
  EXPECT_FLOAT_EQ(map->mSkyBox->mModel->mBaseMtx[2][3], 340.0f);
}

// Both files are optional, so their absence must not be reported. A sky box archive that is there
// but lacks its model is a fault, as the next test shows.
TEST_F(CaveFloorTest, WithoutLightFileOrSkyBoxTheFloorBuildsSilently) {
  kit().insertDisc(cave_test::standardDisc());
  standardRooms();
  build();
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(section->mLightMgr->mReadCount, 0);
  EXPECT_EQ(map->mSkyBox, nullptr);
}

// Each case spoils one thing in an otherwise working set-up and names the first report that build
// must give.
TEST_F(CaveFloorTest, BuildFaultsAreFatalWithTheirMessages) {
  struct Case {
    const char* name;
    // Runs before the disc is inserted, so it may change the files, the scripted rooms or the
    // floor's parameters.
    void (*arrange)(test_support::DiscFiles&, Game::Cave::ScriptedRandMapMgr&, Game::Cave::FloorInfo&);
    const char* message;
  };
  const Case cases[] = {
      {"no unit list",
       [](test_support::DiscFiles&, Game::Cave::ScriptedRandMapMgr&, Game::Cave::FloorInfo& f) {
         // Turns "units.txt" into "xnits.txt", which the disc does not have. The floor is shared
         // by all cases, so the loop writes the name back afterwards.
         f.mParms.mUnitFile.mValue[0] = 'x';
       },
       "user/Jossi/mapunits/units/xnits.txt not found !\n"},
      {"sky box without its model",
       [](test_support::DiscFiles& d, Game::Cave::ScriptedRandMapMgr& g, Game::Cave::FloorInfo&) {
         test_support::RarcWriter sky("vrbox");
         sky.add("other.bmd", test_support::Q3DModelWriter{}.build());
         d.push_back({"/user/Arvell/map/vrbox/test.szs", sky.build()});
         g.addRoom("square", 0, 0, 0, nullptr);
         // Both doors of the square are linked, which keeps the missing-link fault tested further
         // down out of this case.
         g.addLink(0, 0, 0, 1);
         g.addLink(0, 1, 0, 2);
       },
       "no model.bmd in user/Arvell/map/vrbox/test.szs\n"},
      {"a unit without its text archive",
       [](test_support::DiscFiles& d, Game::Cave::ScriptedRandMapMgr&, Game::Cave::FloorInfo&) {
         // Replaces the contents of the disc's last file, which therefore has to be the unit list.
         // The new list names ghost, for which the disc holds no archives.
         d.back().second = test_support::bytes_of("3 0 square 2 2 1 0 0 cap_conc 1 1 0 0 0 ghost 1 1 1 0\n");
       },
       "no textARc !\n"},
      {"a door without its room link",
       [](test_support::DiscFiles&, Game::Cave::ScriptedRandMapMgr& g, Game::Cave::FloorInfo&) {
         // The square has two doors and only door 0 gets a link.
         g.addRoom("square", 0, 0, 0, nullptr);
         g.addLink(0, 0, 0, 1);
       },
       "T2Assert"},
      {"a unit the list does not have",
       [](test_support::DiscFiles&, Game::Cave::ScriptedRandMapMgr& g, Game::Cave::FloorInfo&) {
         // Differs from the listed unit only in its capital letter, so names are compared with
         // regard to case.
         g.addRoom("Square", 0, 0, 0, nullptr);
       },
       "no such unit Square\n"},
  };
  for (const Case& c : cases) {
    // The list of messages is shared, so a report left from the case before would be taken for
    // this one's first.
    common_test::PanicCapture::messages().clear();
    test_support::DiscFiles disc = cave_test::standardDisc();
    delete generator;
    generator = new Game::Cave::ScriptedRandMapMgr();
    // The global pointer still refers to the generator just deleted and has to be moved to the new
    // one before build.
    Game::Cave::randMapMgr = generator;
    c.arrange(disc, *generator, *floor);
    kit().insertDisc(disc);
    delete map;
    map = nullptr;
    // The cell manager belongs to the previous floor as well. Both pointers are cleared, so
    // nothing stale is left if this build stops early.
    delete Game::mapRoomCellMgr;
    Game::mapRoomCellMgr = nullptr;
    build();
    const auto& messages = common_test::PanicCapture::messages();
    ASSERT_FALSE(messages.empty()) << c.name;
    // Only the first report is compared: the capture lets the build run on, and one fault may lead
    // to more reports.
    EXPECT_EQ(messages[0], c.message) << c.name;
    std::snprintf(floor->mParms.mUnitFile.mValue, 64, "units.txt");
  }
}

// Two hubs share one door way point, and each brings five links to it. That makes 10 for a way
// point with eight slots.
TEST_F(CaveFloorTest, MoreThanEightLinksOnASharedDoorIsFatal) {
  test_support::DiscFiles disc = test_support::water_files();
  cave_test::UnitFiles hub = cave_test::capUnit();
  hub.name = "hub";
  // The first way point is the door, with links to the other five; each of those links back to it.
  hub.route = test_support::route_text({{{85, 0, 170}, 5, {1, 2, 3, 4, 5}},
                                        {{10, 0, 10}, 5, {0}},
                                        {{20, 0, 10}, 5, {0}},
                                        {{30, 0, 10}, 5, {0}},
                                        {{40, 0, 10}, 5, {0}},
                                        {{50, 0, 10}, 5, {0}}});
  cave_test::addUnit(disc, hub);
  disc.push_back({"/user/Jossi/mapunits/units/units.txt", test_support::bytes_of("1 0 hub 1 1 1 1 0 0 0 0 0\n")});
  kit().insertDisc(disc);
  generator->addRoom("hub", 0, 0, 0, nullptr);
  generator->addRoom("hub", 0, 2, 2, nullptr);
  // The link is entered from both sides, so the two doors are joined into way point 0.
  generator->addLink(0, 0, 0, 1);
  generator->addLink(1, 0, 0, 0);
  build();
  EXPECT_EQ(panics_.only(), "T2Assert");
  // The first hub's five links and three of the second's fill the slots; the ninth is reported and
  // not written.
  EXPECT_EQ(map->mRouteMgr->getWayPoint(0)->mNumLinks, 8) << "kept within its eight slots";
}

}  // namespace
