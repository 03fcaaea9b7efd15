// The objects rooms place through the managers, the sinking walls, the
// room lookup and the rooms' drawing by game mode.
#include "Game/RoomMapMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/BlackMan.h"
#include "Game/EnemyMgr.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "plugProjectArvellU/CaveFloorFixture.h"
#include "plugProjectArvellU/ItemModels.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using cave_test::CaveFloorTest;

// The enemies the rooms ask for: each birth is kept with its type and
// argument and gives a probe (a BlackMan object for type 99).
struct RecordingEnemies : Game::GeneralEnemyMgr {
  // The argument is kept as a copy, so a test can check what was asked for after the caller's own
  // argument is gone. The enemy pointer belongs to the recorder.
  struct Birth {
    int type;
    Game::EnemyBirthArg arg;
    Game::EnemyBase* enemy;
  };
  // The recorder owns the enemies it handed out. A pointer the map keeps to one of them, such as
  // mBlackMan, is good only as long as the recorder lives.
  ~RecordingEnemies() override {
    for (Birth& b : born) delete b.enemy;
  }
  // The enemy is born at the asked position and angle before it is recorded, and the caller gets a
  // live pointer, so placement runs on past its null check. The base class's birth is not called:
  // a test that reads enemy counts sees what was reserved, not what was born here.
  Game::EnemyBase* birth(int type, Game::EnemyBirthArg& arg) override {
    Game::EnemyBase* enemy = nullptr;
    if (type == Game::BlackMan::kEnemyType) {
      enemy = new Game::BlackMan::Obj();
    } else {
      enemy = new Probe::Obj();
    }
    enemy->birth(arg.mPosition, arg.mFaceDir);
    born.push_back({type, arg, enemy});
    return enemy;
  }
  std::vector<Birth> born;
};

// The managers of every kind the rooms place, published for the test.
struct Managers {
  // Publishes the members through the global pointers that placement reads, so at most one set is
  // in force and a later one takes over from an earlier. The models and the animation manager are
  // set before the pointers. The pellet list is emptied and filled before setupResources, which
  // comes last.
  Managers() {
    gates.mModelData = item_test::stubModel({"root", "move", "fix"});
    for (Q3DModelData*& model : walls.mModelData) model = item_test::stubModel({"root", "move"});
    geysers.mAnimMgr = item_test::stubAnimMgr(2);
    Game::itemGateMgr = &gates;
    Game::ItemHole::mgr = &holes;
    Game::ItemBigFountain::mgr = &geysers;
    Game::ItemBarrel::mgr = &barrels;
    Game::ItemDownFloor::mgr = &walls;
    Game::ItemOnyon::mgr = &onyons;
    Game::pelletMgr = &pellets;
    Game::generalEnemyMgr = &enemies;
    Game::playData = &play;
    Game::PelletList::clear();
    // The order of adding matters, because the tests name pellets by kind and index: apple is
    // entry 0 of kind 1, flower_red entry 1 of kind 1 and crown entry 0 of kind 3.
    Game::PelletList::add(1, "apple");
    Game::PelletList::add(1, "flower_red");
    Game::PelletList::add(3, "crown");
    int kind = 0;
    // Half of this height is added to the floor height when the apple is placed: 5 + 10 / 2 gives
    // the y of 10 that the placement test expects.
    Game::PelletList::find("apple", kind)->mParms.mHeight.mData = 10.0f;
    Game::PelletBirthBuffer::clear();
    pellets.setupResources();
  }
  // The globals are cleared before the members are destroyed, so none is left pointing at a dead
  // manager. This holds even if another set was published first: after a nested set ends the
  // globals are null, not back at the outer set.
  ~Managers() {
    Game::itemGateMgr = nullptr;
    Game::ItemHole::mgr = nullptr;
    Game::ItemBigFountain::mgr = nullptr;
    Game::ItemBarrel::mgr = nullptr;
    Game::ItemDownFloor::mgr = nullptr;
    Game::ItemOnyon::mgr = nullptr;
    Game::pelletMgr = nullptr;
    Game::generalEnemyMgr = nullptr;
    Game::playData = nullptr;
    Game::PelletList::clear();
    Game::PelletBirthBuffer::clear();
  }
  // Collects borrowed pointers in the order the manager walks its items. The tests index the
  // result, so they rely on that order matching the order of the layout nodes.
  template <typename T>
  static std::vector<T*> all(Game::NodeItemMgr<T>& mgr) {
    std::vector<T*> items;
    mgr.forEach([&](T& item) { items.push_back(&item); });
    return items;
  }
  static std::vector<Game::Pellet*> all(Game::PelletMgr& mgr) {
    std::vector<Game::Pellet*> pellets;
    mgr.forEach([&](Game::Pellet& pellet) { pellets.push_back(&pellet); });
    return pellets;
  }
  Game::ItemGateMgr gates;
  Game::ItemHole::Mgr holes;
  Game::ItemBigFountain::Mgr geysers;
  Game::ItemBarrel::Mgr barrels;
  Game::ItemDownFloor::Mgr walls;
  Game::ItemOnyon::Mgr onyons;
  Game::PelletMgr pellets;
  RecordingEnemies enemies;
  Game::PlayData play;
};

// The node is added to the layout before it is returned, and the layout holds this same object.
// The caller can therefore still set further fields through the result, such as the door index,
// the drop mode or the extra code.
Game::Cave::ObjectLayoutNode* node(Game::Cave::ObjectLayout& layout, int type, int id, float x, float z,
                                   float direction = 0.0f, int count = 1) {
  auto* n = new Game::Cave::ObjectLayoutNode();
  n->mId = id;
  n->mX = x;
  n->mZ = z;
  n->mDirection = direction;
  n->mBirthCount = count;
  layout.add(type, n);
  return n;
}

// Room layouts are handed over as plain pointers, so a test keeps its ObjectLayout objects alive
// until placeObjects has run. A null layout gives a room without objects.
class PlacementTest : public CaveFloorTest {
 protected:
  // The standard floor with the layouts given to rooms 0 and 1.
  void buildWith(Game::Cave::ObjectLayout* square, Game::Cave::ObjectLayout* cap) {
    kit().insertDisc(cave_test::standardDisc());
    standardRooms();
    // The layouts go in between standardRooms and build. Rooms already prepare their objects while
    // they are made, so a layout set after build would miss the queued treasure and the reserved
    // enemy count.
    generator->mRooms[0].mLayout = square;
    generator->mRooms[1].mLayout = cap;
    build();
  }
  void SetUp() override {
    CaveFloorTest::SetUp();
    // The managers are published before a test builds its floor, because making the rooms already
    // uses the pellet and enemy managers.
    owned = new Managers();
  }
  void TearDown() override {
    delete owned;
    CaveFloorTest::TearDown();
  }
  // Made on the test's kit heaps' watch, so they go before the heaps.
  Managers* owned = nullptr;
};

// Checks two stages in one run: what the rooms reserve while they are built, and what placeObjects
// then gives birth to. The nodes of room 0 keep their x and z, so an enemy at (100, 120) in the
// layout stands at (100, 5, 120) on the map.
TEST_F(PlacementTest, EveryObjectTypeIsPlacedAsTheRoomSays) {
  Game::Cave::ObjectLayout square, cap;
  Game::Cave::ObjectLayoutNode* carrier = node(square, Game::Cave::kEnemy, 7, 100.0f, 120.0f, 1.25f, 2);
  carrier->mDropMode = 3;
  // The upper byte is the pellet kind and the lower byte the entry within it: 0x0300 is kind 3,
  // entry 0. The apple's id 0x0100 below reads the same way, as kind 1, entry 0.
  carrier->mExtraCode = 0x0300;  // the crown
  node(square, Game::Cave::kPellet, 0x0100, 200.0f, 60.0f, 0.5f);  // the apple
  node(square, Game::Cave::kGate, 0, 0.0f, 0.0f)->mDoorIndex = 1;
  // Index 0 is the gate node added just above, the one at door 1, so gates[0] must carry this life
  // as both its current and its maximum life.
  square.getNode(Game::Cave::kGate, 0)->mGateLife = 350.0f;
  // A door index of -1 means no door, so the three gate nodes of both rooms together give two
  // gates.
  node(square, Game::Cave::kGate, 0, 0.0f, 0.0f)->mDoorIndex = -1;
  node(square, Game::Cave::kHole, 0, 250.0f, 250.0f, 2.0f);
  node(square, Game::Cave::kPod, 0, 60.0f, 60.0f, 0.75f);
  node(square, Game::Cave::kGeyser, 0, 300.0f, 30.0f, 1.0f);
  node(square, Game::Cave::kOnyonBlue, 0, 30.0f, 300.0f, 0.1f);
  node(square, Game::Cave::kOnyonRed, 0, 40.0f, 310.0f, 0.2f);
  node(cap, Game::Cave::kGate, 0, 0.0f, 0.0f)->mDoorIndex = 0;
  buildWith(&square, &cap);
  map->placeObjects();
  ASSERT_EQ(panics_.only(), "");

  // Prepared while the room was made: the crown is used and queued, the
  // expected enemy count reserved.
  EXPECT_TRUE(owned->pellets.getMgrByKind(3)->isUse(0));
  EXPECT_TRUE(owned->pellets.getMgrByKind(1)->isUse(0));
  EXPECT_FALSE(owned->pellets.getMgrByKind(1)->isUse(1)) << "flower_red only in versus";
  // The one queued entry is the crown the enemy carries. The apple lies in the room by itself and
  // is marked as used without being queued.
  ASSERT_EQ(Game::PelletBirthBuffer::sCount, 1);
  EXPECT_EQ(Game::PelletBirthBuffer::sArgs[0].mConfigIndex, 0);
  // RecordingEnemies::birth counts nothing in the base class, so this 2 can only come from the
  // reservation made for the node's birth count of 2.
  EXPECT_EQ(owned->enemies.getEnemyNum(7, false), 2);

  const auto& enemies = owned->enemies.born;
  ASSERT_EQ(enemies.size(), 2u) << "the birth count";
  EXPECT_EQ(enemies[0].type, 7);
  EXPECT_EQ(enemies[0].arg.mPosition, Vector3f(100.0f, 5.0f, 120.0f)) << "at the floor height";
  EXPECT_FLOAT_EQ(enemies[0].arg.mFaceDir, 1.25f);
  EXPECT_EQ(enemies[0].arg.mBirthType, 3) << "the layout's drop value";
  EXPECT_EQ(enemies[0].arg.mTreasureCode, 0x0300u);
  EXPECT_TRUE(enemies[0].enemy->isAlive()) << "initialised";

  const auto pellets = Managers::all(owned->pellets);
  ASSERT_EQ(pellets.size(), 1u);
  EXPECT_EQ(pellets[0]->mPosition, Vector3f(200.0f, 10.0f, 60.0f)) << "y + height / 2";
  // In a turn about the y axis, row 0, column 2 of the matrix holds the sine of the angle, so the
  // node's direction of 0.5 shows up there.
  EXPECT_NEAR(pellets[0]->mBaseTrMatrix.mMatrix[0][2], sinByTable(0.5f), 1e-6f);
  EXPECT_EQ(pellets[0]->mHasTextureCaster, 0) << "fruit";

  const auto gates = Managers::all(owned->gates);
  ASSERT_EQ(gates.size(), 2u) << "the node without a door is skipped";
  // The gate's place comes from the door's way point, not from the node's own x and z of 0. Its y
  // is the way point's 0 too, not the floor height of 5 that the other objects get.
  EXPECT_EQ(gates[0]->mPosition, Vector3f(170.0f, 0.0f, 0.0f)) << "door 1's way point";
  // The arguments are the x and z parts of the facing: x = 0 and z = -1 give half a turn.
  EXPECT_NEAR(gates[0]->mFaceDir, atan2ByTable(0.0f, -1.0f), 1e-6f);
  EXPECT_FLOAT_EQ(gates[0]->mLife, 350.0f);
  EXPECT_FLOAT_EQ(gates[0]->mMaxLife, 350.0f);
  EXPECT_NEAR(gates[1]->mFaceDir, atan2ByTable(1.0f, 0.0f), 1e-6f) << "the turned room's door";
  // Compares with the exact quarter turn as well. The tolerance is wider here because the angle
  // comes from a table.
  EXPECT_NEAR(gates[1]->mFaceDir, kHalfPi, 1e-3f);

  const auto holes = Managers::all(owned->holes);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0]->mPosition, Vector3f(250.0f, 5.0f, 250.0f)) << "the highest surface";
  EXPECT_EQ(holes[0]->getStateID(), 0) << "story mode";
  EXPECT_FLOAT_EQ(holes[0]->mFaceDir, 2.0f);
  EXPECT_TRUE(Managers::all(owned->barrels).empty());

  const auto onyons = Managers::all(owned->onyons);
  ASSERT_EQ(onyons.size(), 3u);
  EXPECT_EQ(onyons[0]->mKind, 1) << "the pod";
  EXPECT_EQ(onyons[0]->mPosition, Vector3f(60.0f, 5.0f, 60.0f)) << "nests stand on the room's floor";
  EXPECT_EQ(onyons[1]->mKind, 0);
  EXPECT_EQ(onyons[1]->mColour, 0);
  EXPECT_FLOAT_EQ(onyons[1]->mFaceDir, 0.1f);
  EXPECT_EQ(onyons[2]->mColour, 1);
  const auto geysers = Managers::all(owned->geysers);
  ASSERT_EQ(geysers.size(), 1u);
  EXPECT_EQ(geysers[0]->mPosition, Vector3f(300.0f, 5.0f, 30.0f)) << "a geyser stands on the map's floor";
  EXPECT_EQ(geysers[0]->getStateID(), Game::ItemBigFountain::FSM::kWait) << "story mode";
}

// Each case builds a whole floor in its own mode. The hole and the geyser start in states 2 and 3
// in both challenge modes and in state 0 otherwise. The barrel appears in the case that hides the
// stairs, the pod is left out in versus, and the type 99 enemy follows the save data's flag: story
// with 0 has none, versus with 1 has one.
TEST_F(PlacementTest, ChallengeValuesTheBarrelVersusRulesAndTheType99Enemy) {
  struct Case {
    const char* name;
    std::uint32_t mode;
    int hideStairs;
    std::uint8_t blackManAllowed;
    int holeValue, geyserValue, barrels, pods, blackMen;
    bool flowerUsed;
  };
  const Case cases[] = {
      {"story", Game::kModeStory, 0, 0, 0, 0, 0, 1, 0, false},
      {"challenge, stairs hidden", Game::kModeChallenge1P, 1, 0, 2, 3, 1, 1, 0, false},
      {"two-player challenge", Game::kModeChallenge2P, 0, 1, 2, 3, 0, 1, 1, false},
      {"versus", Game::kModeVersus, 0, 1, 0, 0, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    // A new set per case, so the counts below start from zero. It takes the globals over from the
    // fixture's set and clears them when the pass ends.
    Managers fresh;
    // The mode, the floor values and the save flag are set before buildWith, since part of the
    // outcome, such as the use of flower_red, is settled while the rooms are made.
    Game::gameSystem->mMode = c.mode;
    floor->mParms.mHideStairs.mValue = c.hideStairs;
    floor->mParms.mBlackManTimer.mValue = 42.5f;
    fresh.play.mCaveSaveData.mBlackmanAlive = c.blackManAllowed;
    Game::Cave::ObjectLayout square;
    node(square, Game::Cave::kHole, 0, 250.0f, 250.0f);
    node(square, Game::Cave::kGeyser, 0, 300.0f, 30.0f);
    node(square, Game::Cave::kPod, 0, 60.0f, 60.0f);
    node(square, Game::Cave::kEnemy, Game::BlackMan::kEnemyType, 120.0f, 120.0f);
    // The floor of the pass before is taken down first, the map ahead of the cell manager and the
    // generator. The pointers are nulled or replaced so that buildWith starts without the old
    // objects.
    delete map;
    map = nullptr;
    delete Game::mapRoomCellMgr;
    Game::mapRoomCellMgr = nullptr;
    delete generator;
    // buildWith writes the layouts into this generator's rooms, so the fixture's pointer and the
    // global one must both name the new object.
    generator = new Game::Cave::ScriptedRandMapMgr();
    Game::Cave::randMapMgr = generator;
    buildWith(&square, nullptr);
    map->placeObjects();
    EXPECT_EQ(Managers::all(fresh.holes).at(0)->getStateID(), c.holeValue) << c.name;
    EXPECT_EQ(Managers::all(fresh.geysers).at(0)->getStateID(), c.geyserValue) << c.name;
    EXPECT_EQ(Managers::all(fresh.barrels).size(), static_cast<std::size_t>(c.barrels)) << c.name;
    if (c.barrels > 0) {
      EXPECT_EQ(Managers::all(fresh.barrels)[0]->mPosition, Vector3f(250.0f, 5.0f, 250.0f));
    }
    EXPECT_EQ(Managers::all(fresh.onyons).size(), static_cast<std::size_t>(c.pods)) << c.name;
    const auto& enemies = fresh.enemies.born;
    ASSERT_EQ(enemies.size(), static_cast<std::size_t>(c.blackMen)) << c.name;
    if (c.blackMen > 0) {
      // The cast is valid because the recorder makes a BlackMan object for exactly this type. The
      // timer shows that the floor's 42.5 reached the enemy, and the next check that the map kept
      // the same object.
      EXPECT_FLOAT_EQ(static_cast<Game::BlackMan::Obj*>(enemies[0].enemy)->mTimer, 42.5f) << c.name;
      EXPECT_EQ(map->mBlackMan, enemies[0].enemy) << c.name;
    } else {
      EXPECT_EQ(map->mBlackMan, nullptr) << c.name;
    }
    EXPECT_EQ(fresh.pellets.getMgrByKind(1)->isUse(1), c.flowerUsed) << c.name;
  }
}

// Managers that have nothing to give.
struct EmptyGates : Game::ItemGateMgr {
  // A null birth is how a manager says it has nothing to give; placement has to drop the node and
  // go on with the next one.
  Game::ItemGate* birth() override { return nullptr; }
};
struct EmptyOnyons : Game::ItemOnyon::Mgr {
  Game::Onyon* birth(int, int) override { return nullptr; }
};
struct EmptyEnemies : Game::GeneralEnemyMgr {
  Game::EnemyBase* birth(int, Game::EnemyBirthArg&) override { return nullptr; }
};

// Covers both ways of getting no object: gates, onyons and enemies have managers that return null,
// while holes, geysers and pellets have no manager at all. Building the rooms must cope with the
// missing pellet manager too.
TEST_F(PlacementTest, AManagerWithNothingToGiveIsSkippedAndAMissingOneToo) {
  EmptyGates gates;
  EmptyOnyons onyons;
  EmptyEnemies enemies;
  Game::itemGateMgr = &gates;
  Game::ItemOnyon::mgr = &onyons;
  Game::generalEnemyMgr = &enemies;
  Game::ItemHole::mgr = nullptr;
  Game::ItemBigFountain::mgr = nullptr;
  Game::pelletMgr = nullptr;
  Game::Cave::ObjectLayout square;
  node(square, Game::Cave::kEnemy, Game::BlackMan::kEnemyType, 100.0f, 100.0f);
  // Allows the type 99 enemy, so its birth is really asked for and refused. With the flag at 0 the
  // null mBlackMan below would prove nothing.
  owned->play.mCaveSaveData.mBlackmanAlive = 1;
  node(square, Game::Cave::kPellet, 0x0100, 200.0f, 60.0f);
  node(square, Game::Cave::kGate, 0, 0.0f, 0.0f)->mDoorIndex = 0;
  node(square, Game::Cave::kHole, 0, 250.0f, 250.0f);
  node(square, Game::Cave::kGeyser, 0, 300.0f, 30.0f);
  node(square, Game::Cave::kPod, 0, 60.0f, 60.0f);
  node(square, Game::Cave::kOnyonRed, 0, 40.0f, 310.0f);
  buildWith(&square, nullptr);
  map->placeObjects();
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(map->mBlackMan, nullptr) << "an enemy not born is not kept";
  // These managers are locals and end with this function, before TearDown runs, so the globals
  // must let go of them here.
  Game::itemGateMgr = nullptr;
  Game::ItemOnyon::mgr = nullptr;
  Game::generalEnemyMgr = nullptr;
}

// One sinking wall on the floor is a pair of objects on two way points. With fewer than two points
// no second, different one can be found, so nothing may be placed.
TEST_F(PlacementTest, SinkingWallsTakeTwoDifferentWayPointsAndNeedTwo) {
  floor->mParms.mSinkingWalls.mValue = 1;
  buildWith(nullptr, nullptr);
  for (const int count : {2, 1, 0}) {
    auto* route = new Game::EditorRouteMgr();
    for (int i = 0; i < count; ++i) {
      auto* w = new Game::WayPoint();
      // The points lie at x = 10 and x = 20, so unequal wall positions prove that two different
      // points were taken.
      w->mPosition = Vector3f(10.0f * (i + 1), 0.0f, 3.0f);
      route->addWayPoint(w);
    }
    // The former route is deleted by hand before the pointer is replaced. The route of the last
    // pass stays with the map.
    delete map->mRouteMgr;
    map->mRouteMgr = route;
    // A local manager per pass keeps the walls of an earlier pass out of the count. The global is
    // pointed back at the fixture's manager before this one ends.
    Game::ItemDownFloor::Mgr walls;
    for (Q3DModelData*& model : walls.mModelData) model = item_test::stubModel({"root", "move"});
    Game::ItemDownFloor::mgr = &walls;
    map->placeObjects();
    const auto placed = Managers::all(walls);
    if (count == 2) {
      ASSERT_EQ(placed.size(), 2u);
      EXPECT_NE(placed[0]->mPosition, placed[1]->mPosition) << "two different way points";
      for (auto* wall : placed) {
        EXPECT_EQ(wall->mKind, 1);
        EXPECT_EQ(wall->mSinkCount, 20);
        EXPECT_EQ(wall->mRole, 1) << "a seesaw";
        EXPECT_EQ(wall->mId.mId, makeFourCharId("0000"));
        EXPECT_FLOAT_EQ(wall->mFaceDir, 0.0f);
        EXPECT_TRUE(wall->isAlive());
      }
    } else {
      EXPECT_TRUE(placed.empty()) << count << " way points: none, and no endless draw";
    }
    Game::ItemDownFloor::mgr = &owned->walls;
  }
}

// The answer is a room index, or 0xFFFF when no room is reached. The last case has its centre at x
// = 180 with a radius of 15, so the sphere reaches back to x = 165 and touches room 2.
TEST_F(PlacementTest, TheRoomOfAPointIsTheFirstTheCellIteratorReaches) {
  buildWith(nullptr, nullptr);
  struct Case {
    Vector3f centre;
    float radius;
    int room;
  };
  const Case cases[] = {
      {{170.0f, 0.0f, 170.0f}, 1.0f, 0},
      {{400.0f, 0.0f, 100.0f}, 1.0f, 1},
      // The border of rooms 0 and 1: the smaller room 1 sits in a finer
      // layer of the room pyramid, which the iterator walks first.
      {{340.0f, 0.0f, 100.0f}, 0.0f, 1},
      {{85.0f, 0.0f, 600.0f}, 1.0f, 2},
      {{700.0f, 0.0f, 600.0f}, 1.0f, 0xFFFF},
      {{180.0f, 0.0f, 600.0f}, 15.0f, 2},  // reached by its radius only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map->findRoomIndex(Sys::Sphere(c.centre, c.radius)), c.room) << c.centre.x << " " << c.centre.z;
  }
}

}  // namespace

namespace {

// Builds the floor from its own disc, because the square unit needs a texture animation here, and
// sets up one viewport with a camera so that the rooms can be tested for visibility.
class RoomDrawTest : public cave_test::CaveFloorTest {
 protected:
  void SetUp() override {
    CaveFloorTest::SetUp();
    test_support::DiscFiles disc = test_support::water_files();
    cave_test::UnitFiles square = cave_test::squareUnit();
    // This one animation file gives room 0 the single animator that the last test follows.
    square.btks = {1};
    cave_test::addUnit(disc, square);
    cave_test::addUnit(disc, cave_test::capUnit());
    disc.push_back({"/user/Jossi/mapunits/units/units.txt", test_support::bytes_of(cave_test::standardUnitList())});
    kit().insertDisc(disc);
    standardRooms();
    build();
    graphics = sys->mCurrentGraphics;
    graphics->allocViewports(1);
    viewport.setCamera(&camera);
    graphics->addViewport(&viewport);
  }
  Graphics* graphics = nullptr;
  Viewport viewport;
  LookAtCamera camera;
};

TEST_F(RoomDrawTest, ARoomOutsideEveryViewportIsEnteredHiddenOnlyInTheTwoViewportModes) {
  Game::MapRoom* room = map->findRoom(0);
  ASSERT_TRUE(room->isVisible(0));
  struct Case {
    std::uint32_t mode;
    bool seen;
    int entered;
  };
  const Case cases[] = {{Game::kModeStory, true, 1},   {Game::kModeStory, false, 0},
                        {Game::kModeVersus, false, 1}, {Game::kModeChallenge2P, false, 1},
                        {Game::kModeChallenge1P, false, 0}};
  for (const Case& c : cases) {
    Game::gameSystem->mMode = c.mode;
    // Changes just the disabled bit and keeps the other flags. A disabled viewport sees nothing,
    // which puts the room out of view without moving the camera.
    viewport.mFlags = c.seen ? (viewport.mFlags & ~Viewport::kDisabled) : (viewport.mFlags | Viewport::kDisabled);
    map->doEntry();
    EXPECT_EQ(room->mEntered, c.entered) << c.mode << " " << c.seen;
  }
  EXPECT_EQ(section->mDrawBufferIndex, 0) << "rooms in buffer 2, then back to 0";
}

// The water is drawn after the frame copy it shows (buffer 4), the rooms
// before it (buffer 2): a floor whose map holds water still enters its
// rooms into buffer 2, so that the copy holds the floor below the water.
TEST_F(RoomDrawTest, RoomsOfAFloorWithWaterGoIntoTheRoomsBufferNotTheWaters) {
  // The buffers must exist before doEntry, as the packets are counted in them afterwards.
  section->initDrawBuffers();
  ASSERT_NE(section->mOpaBuffers, nullptr);
  ASSERT_NE(map->mSeaMgr, nullptr);
  std::string text = test_support::waterbox_text({{{0.0f, -50.0f, 0.0f}, {170.0f, 10.0f, 170.0f}}});
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  map->mSeaMgr->read(stream);
  ASSERT_EQ(map->mSeaMgr->getChildCount(), 1);
  // Counts the packets of one buffer index over the opaque and the translucent set. Each slot of a
  // buffer heads a linked list, so the lists are walked to their ends; a set without a buffer at
  // that index adds 0.
  auto packets = [&](int index) {
    int n = 0;
    for (Sys::DrawBuffers* set : {section->mOpaBuffers, section->mXluBuffers}) {
      const Q3DDrawBuffer* buffer = set->get(index)->mBuffer;
      for (std::uint32_t i = 0; buffer != nullptr && i < buffer->mBufSize; ++i) {
        for (const Q3DPacket* p = buffer->mBuffer[i]; p != nullptr; p = p->mNext) ++n;
      }
    }
    return n;
  };
  map->doEntry();
  ASSERT_EQ(map->findRoom(0)->mEntered, 1);
  EXPECT_GT(packets(2), 0) << "the rooms";
  EXPECT_GT(packets(4), 0) << "the water";
  EXPECT_EQ(section->mDrawBufferIndex, 0);
}

// The frame goes 1 step, 2 steps, 2 steps over three entries. The pause asked for after the first
// entry has a delay, so the second still advances; with the delay set to 0 the third does not, yet
// the room is entered all the same.
TEST_F(RoomDrawTest, MaterialAnimatorsRunAt30OnlyWhileTheGameIsNotSoftPaused) {
  Game::MapRoom* room = map->findRoom(0);
  ASSERT_EQ(room->mAnimatorCount, 1);
  map->doEntry();
  const float step = 30.0f * sys->mDeltaTime;
  EXPECT_FLOAT_EQ(room->mAnimators[0].mFrame, step);
  Game::gameSystem->setPause(true, "test", 3);
  map->doEntry();
  EXPECT_FLOAT_EQ(room->mAnimators[0].mFrame, 2.0f * step) << "the pause still arms";
  Game::gameSystem->mPauseDelay = 0;
  map->doEntry();
  EXPECT_FLOAT_EQ(room->mAnimators[0].mFrame, 2.0f * step) << "soft-paused";
  EXPECT_EQ(room->mEntered, 1) << "still drawn";
}

}  // namespace
