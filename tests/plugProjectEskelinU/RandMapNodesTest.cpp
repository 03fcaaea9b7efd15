// Placement nodes and layouts, turned units, and the geometry and door
// bookkeeping of placed map nodes.
#include <gtest/gtest.h>

#include "CaveGenFixture.h"
#include "Game/Cave/CaveInfo.h"

namespace cave_gen_test {
namespace {

using namespace Game::Cave;

// Checks placed map nodes and their object lists against worked values for cells, world positions,
// angles and links. The helpers build on each other: a spec gets its doors, a node turns and
// places it, and a spawn joins a list that the test hangs on the spec. One cell is 170 world
// units. Directions run from 0 to 3, and each step turns the angle by minus a quarter circle.
class RandMapNodesTest : public CaveGenTest {
 protected:
  // A spec of the size with the doors (direction, offset).
  static UnitSpec* spec(int sx, int sz, std::initializer_list<std::pair<int, int>> doors, int kind = 1) {
    auto* s = new UnitSpec();
    s->mName = "unit";
    s->mKind = kind;
    s->mSizeX = sx;
    s->mSizeZ = sz;
    for (const auto& d : doors) s->addDoor(d.first, d.second);
    return s;
  }
  // The turn is applied before the MapNode is built, because the node answers with the turned
  // sizes and doors. The spec keeps its unturned values, so one spec can serve several rotations.
  static MapNode* node(UnitSpec* s, int rotation, int x, int z) {
    auto* turned = new RotatedUnit(s);
    turned->setRotation(rotation);
    turned->applyRotation();
    auto* n = new MapNode(turned);
    n->setPosition(x, z);
    return n;
  }
  static BaseGen* spawn(BaseGen& list, int type, Vector3f at, float angle) {
    auto* g = new BaseGen();
    g->mSpawnType = type;
    g->mPosition = at;
    g->mDirection = angle;
    list.add(g);
    return g;
  }
};

TEST_F(RandMapNodesTest, NodeAccessorsAnswerForTheirKindAndWithoutTheirRecord) {
  TekiInfo teki;
  teki.mTypeId = 14;
  teki.mDropMode = 2;
  teki.mPelletCode = 0x301;
  ItemInfo item;
  item.mPelletCode = 0x302;
  GateInfo gate;
  gate.mKind = 1;
  gate.mLife = 2.5f;
  EnemyNode enemy(&teki, nullptr, 1);
  enemy.setPlacement(Vector3f(11.0f, 2.0f, 13.0f), 0.5f);
  enemy.setDoor(2);
  EnemyNode bareEnemy(nullptr, nullptr, 1);
  ItemNode pellet(&item, nullptr, 1);
  ItemNode barePellet(nullptr, nullptr, 1);
  GateNode gateNode(&gate, 1, 3);
  GateNode bareGate(nullptr, 0, 1);
  FixObjNode fixed(5, 1.25f, Vector3f(7.0f, 0.0f, 9.0f));
  EnemyNode head;
  struct Row {
    const char* what;
    ObjectLayoutNode* node;
    int code, attribute, birthNum;
    float angle;
    int door;
    std::uint32_t carried;
    float x, z;
  };
  // Without its record a node answers -1 as object id and 0 as extra code. An enemy's pellet code
  // is something it carries and shows as the extra code, while an item's pellet code is its object
  // id.
  const Row rows[] = {
      {"enemy", &enemy, 14, 2, 1, 0.5f, 2, 0x301, 11.0f, 13.0f},
      {"enemy without TekiInfo", &bareEnemy, -1, 0, 1, 0.0f, -1, 0, 0.0f, 0.0f},
      {"enemy list head", &head, -1, 0, 0, 0.0f, -1, 0, 0.0f, 0.0f},
      {"item", &pellet, 0x302, 1, 1, 0.0f, -1, 0, 0.0f, 0.0f},
      {"item without ItemInfo", &barePellet, -1, 1, 1, 0.0f, -1, 0, 0.0f, 0.0f},
      {"gate on a door of direction 3", &gateNode, 1, 2, 1, -4.712389f, 1, 0, -3.0f, -3.0f},
      {"gate without GateInfo", &bareGate, -1, 2, 1, -1.5707964f, 0, 0, -3.0f, -3.0f},
      {"fixed object", &fixed, 1, 5, 1, 1.25f, -1, 0, 7.0f, 9.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.node->getObjectId(), row.code);
    EXPECT_EQ(row.node->getObjectType(), row.attribute);
    EXPECT_EQ(row.node->getBirthCount(), row.birthNum);
    EXPECT_EQ(row.node->getDirection(), row.angle);
    EXPECT_EQ(row.node->getDoorIndex(), row.door);
    EXPECT_EQ(row.node->getExtraCode(), row.carried);
    // A gate has no position of its own: the arguments stay as given.
    float x = -3.0f, z = -3.0f;
    row.node->getBirthPosition(x, z);
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(z, row.z);
  }
  EXPECT_EQ(gateNode.getGateLife(), 2.5f);
}

TEST_F(RandMapNodesTest, LayoutShowsTheUnitsListsAndOnlyTheFixedObjectsGivenToIt) {
  UnitSpec* s = spec(1, 1, {{0, 0}});
  MapNode* n = node(s, 0, 0, 0);
  ObjectLayout empty(n);
  EXPECT_EQ(empty.getCount(kEnemy), 0);
  EXPECT_EQ(empty.getNode(kEnemy, 0), nullptr);
  TekiInfo teki;
  n->mEnemies->add(new EnemyNode(&teki, nullptr, 1));
  n->mEnemies->add(new EnemyNode(&teki, nullptr, 1));
  auto* hole = new FixObjNode(3, 0.0f, Vector3f(0.0f, 0.0f, 0.0f));
  // The first FixObjNode is the list head and this one its only entry. Their angles differ, so
  // reading 0.75 from entry 0 below proves that the head is skipped.
  hole->add(new FixObjNode(3, 0.75f, Vector3f(85.0f, 0.0f, 95.0f)));
  ObjectLayout layout(n);
  layout.setList(kHole, hole);
  const int counts[kObjectTypeCount] = {2, 0, 0, 1, 0, 0, 0, 0};
  for (int kind = 0; kind < kObjectTypeCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(layout.getCount(kind), counts[kind]);
    EXPECT_EQ(layout.getNode(kind, counts[kind]), nullptr);
  }
  EXPECT_EQ(layout.getNode(kHole, 0)->getDirection(), 0.75f);
  EXPECT_EQ(layout.getNode(kEnemy, 1), n->mEnemies->getChild()->getNext());
}

// A turn adds the rotation to the direction modulo 4. The offset is either kept or mirrored as
// length - 1 - offset, where edges 0 and 2 are X long and edges 1 and 3 are Z long. On the 2x3
// unit, door 1/2 turned once gets 3 - 1 - 2 = 0, while door 0/1 turned once keeps its 1. A half
// turn mirrors the offset on either kind of edge.
TEST_F(RandMapNodesTest, TurningSwapsSizesTurnsDirectionsAndMirrorsOffsets) {
  struct Row {
    int sx, sz, direction, offset, rotation;
    int wantDirection, wantOffset, wantSx, wantSz;
  };
  const Row rows[] = {
      {2, 3, 0, 1, 0, 0, 1, 2, 3},  {2, 3, 0, 1, 1, 1, 1, 3, 2},  {2, 3, 0, 1, 2, 2, 0, 2, 3},
      {2, 3, 0, 1, 3, 3, 0, 3, 2},  {2, 3, 1, 2, 1, 2, 0, 3, 2},  {2, 3, 2, 0, 1, 3, 0, 3, 2},
      {2, 3, 3, 0, 1, 0, 2, 3, 2},  {2, 3, 3, 2, 2, 1, 0, 2, 3},  {2, 3, 1, 0, 3, 0, 0, 3, 2},
      {2, 3, 2, 0, 2, 0, 1, 2, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "door " << row.direction << "/" << row.offset << " turn " << row.rotation);
    MapNode* n = node(spec(row.sx, row.sz, {{row.direction, row.offset}}), row.rotation, 0, 0);
    EXPECT_EQ(n->doorDirection(0), row.wantDirection);
    EXPECT_EQ(n->doorAt(0)->mOffset, row.wantOffset);
    EXPECT_EQ(n->sizeX(), row.wantSx);
    EXPECT_EQ(n->sizeZ(), row.wantSz);
  }
}

TEST_F(RandMapNodesTest, DoorCellsAndPlacementByADoorAreInverse) {
  // A 2x3 unit at (1, 2) with a door on every edge.
  MapNode* n = node(spec(2, 3, {{0, 1}, {1, 2}, {2, 0}, {3, 1}}), 0, 1, 2);
  struct Row {
    int cx, cz;
    Vector3f position;
    float angle;
  };
  // A door's cell is a grid point on its edge, so directions 1 and 2 lie just past the unit:
  // direction 1 with offset 2 gives (1 + 2, 2 + 2) = (3, 4). The position is centred along the
  // edge only: x is 3 x 170 = 510, z is 4.5 x 170 = 765.
  const Row rows[4] = {{2, 2, {425.0f, 0.0f, 340.0f}, 0.0f},
                       {3, 4, {510.0f, 0.0f, 765.0f}, -1.5707964f + 6.2831855f},
                       {1, 5, {255.0f, 0.0f, 850.0f}, -3.1415927f + 6.2831855f},
                       {1, 3, {170.0f, 0.0f, 595.0f}, -4.712389f + 6.2831855f}};
  const DoorNode facing[4] = {DoorNode(2, 0), DoorNode(3, 0), DoorNode(0, 0), DoorNode(1, 0)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    int cx = -9, cz = -9;
    n->doorCell(i, cx, cz);
    EXPECT_EQ(cx, rows[i].cx);
    EXPECT_EQ(cz, rows[i].cz);
    EXPECT_EQ(n->doorPosition(i), rows[i].position);
    EXPECT_EQ(n->doorAngle(i), rows[i].angle);
    MapNode* moved = node(n->mUnit->mSpec, 0, 40, 40);
    // Doors join only face to face, directions i and (i + 2) % 4. The next entry is not opposite,
    // so the call must fail and leave the node at 40.
    EXPECT_FALSE(moved->placeByDoor(facing[(i + 1) % 4], cx, cz, i));
    EXPECT_EQ(moved->mX, 40);
    ASSERT_TRUE(moved->placeByDoor(facing[i], cx, cz, i));
    EXPECT_EQ(moved->mX, 1);
    EXPECT_EQ(moved->mZ, 2);
  }
  // A door of direction 1 and offset 1 on a unit 2 wide, at (5, 7).
  MapNode* side = node(spec(2, 2, {{1, 1}}), 0, 0, 0);
  // The unit's corner is found by going back from the door's point: x is 5 - 2, the width, and z
  // is 7 - 1, the offset.
  ASSERT_TRUE(side->placeByDoor(DoorNode(3, 0), 5, 7, 0));
  EXPECT_EQ(side->mX, 3);
  EXPECT_EQ(side->mZ, 6);
  int cx = -9, cz = -9;
  side->doorCell(5, cx, cz);
  EXPECT_EQ(cx, -9);
}

TEST_F(RandMapNodesTest, SpawnPositionsAndAnglesFollowTheTurn) {
  UnitSpec* s = spec(2, 3, {});
  BaseGen list;
  s->mSpawns = &list;
  BaseGen* g = spawn(list, 1, Vector3f(10.0f, 5.0f, 20.0f), 90.0f);
  BaseGen foreign;
  struct Row {
    int rotation;
    Vector3f centre, at;
    float angle;
  };
  // At (1, 2): centre (2, 3.5) cells unturned, (2.5, 3) turned once. The
  // turn's angle is wrapped once before the spawn's is added.
  const Row rows[4] = {
      {0, {340.0f, 0.0f, 595.0f}, {350.0f, 5.0f, 615.0f}, 1.5707964f},
      {1, {425.0f, 0.0f, 510.0f}, {405.0f, 5.0f, 520.0f}, 6.2831855f},
      {2, {340.0f, 0.0f, 595.0f}, {330.0f, 5.0f, 575.0f}, (-3.1415927f + 6.2831855f) + 1.5707964f},
      {3, {425.0f, 0.0f, 510.0f}, {445.0f, 5.0f, 500.0f}, (-4.712389f + 6.2831855f) + 1.5707964f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rotation);
    MapNode* n = node(s, row.rotation, 1, 2);
    // The spawn's offset from the centre turns with the unit, (x, z) becoming (-z, x) each time.
    // Turned once, (10, 20) is (-20, 10), which gives 425 - 20 = 405 and 510 + 10 = 520.
    EXPECT_EQ(n->spawnPosition(g), row.at);
    EXPECT_EQ(n->spawnPosition(nullptr), row.centre);
    EXPECT_EQ(n->spawnPosition(&foreign), row.centre);
    // The sum is not wrapped again: one turn gives 3/2 pi plus the spawn's 90 degrees, which stays
    // 2 pi instead of becoming 0.
    EXPECT_EQ(n->spawnAngle(g), row.angle);
  }
  float cx = 0.0f, cz = 0.0f;
  node(spec(3, 1, {}), 0, 0, 0)->centre(cx, cz);
  EXPECT_EQ(cx, 1.5f);
  EXPECT_EQ(cz, 0.5f);
}

TEST_F(RandMapNodesTest, DoorCostsEnemyScoresAndJoins) {
  UnitSpec* s = spec(1, 1, {{1, 0}, {3, 0}});
  BaseGen list;
  s->mSpawns = &list;
  BaseGen* group = spawn(list, 0, Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
  BaseGen* single = spawn(list, 1, Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
  MapNode* a = node(s, 0, 0, 0);
  MapNode* b = node(s, 0, 1, 0);
  a->linkDoors(0, b, 1);
  EXPECT_EQ(b->linkedNode(1), a);
  EXPECT_EQ(b->linkedDoor(1), 0);
  GateInfo weak;
  weak.mLife = 2.9f;
  a->mGates->add(new GateNode(&weak, 0, 1));
  b->mGates->add(new GateNode(nullptr, 1, 3));
  TekiInfo teki;
  auto* doorEnemy = new EnemyNode(&teki, nullptr, 1);
  doorEnemy->setDoor(0);
  a->mEnemies->add(doorEnemy);
  // The cost adds what stands on both sides of the link, so either node gives the same sum: life
  // 2.9 cut to 2, 1000 for the gate without GateInfo, 5 for the enemy at the door.
  EXPECT_EQ(a->doorCost(0), 2 + 1000 + 5);
  EXPECT_EQ(b->doorCost(1), 2 + 1000 + 5);
  EXPECT_EQ(a->doorCost(1), 0);
  EXPECT_TRUE(b->isDoorOccupied(1));
  EXPECT_FALSE(a->isDoorOccupied(1));

  a->mEnemies->add(new EnemyNode(&teki, group, 1));
  a->mEnemies->add(new EnemyNode(&teki, group, 1));
  a->updateEnemyScore();
  EXPECT_EQ(a->mEnemyScore, 4);
  a->mEnemies->add(new EnemyNode(&teki, single, 2));
  a->updateEnemyScore();
  // Each update rebuilds the score from the list: 4 for the two group enemies and 20 for the new
  // node. Adding to the old score would give 28.
  EXPECT_EQ(a->mEnemyScore, 24);

  a->setDoorScore(0, 17);
  EXPECT_EQ(b->doorScore(1), 17);
  a->unlinkAll();
  EXPECT_FALSE(a->isDoorLinked(0));
  EXPECT_FALSE(b->isDoorLinked(1));
  EXPECT_EQ(b->linkedDoor(1), -1);
  // Unlinking leaves the scores on both sides, so a door can be scored without being linked until
  // resetDoorScores runs.
  EXPECT_EQ(a->doorScore(0), 17);
  EXPECT_EQ(b->doorScore(1), 17);
  a->resetDoorScores();
  EXPECT_FALSE(a->isDoorScored(0));
}

TEST_F(RandMapNodesTest, RectanglesOverlapOnlyWhenTheyShareACell) {
  struct Row {
    int a1, a2, b1, b2, c1, c2, d1, d2;
    bool overlap;
  };
  // The bounds are x from, x to, z from, z to for each rectangle, with the upper one excluded, so
  // 0..2 and 2..3 only touch. The sixth row crosses like a plus sign and overlaps although neither
  // rectangle has a corner inside the other.
  const Row rows[] = {
      {0, 2, 0, 2, 1, 3, 1, 3, true},   {1, 3, 1, 3, 0, 2, 0, 2, true},  {0, 2, 0, 2, 2, 3, 0, 2, false},
      {2, 3, 0, 2, 0, 2, 0, 2, false},  {0, 2, 0, 2, 0, 2, 2, 4, false}, {0, 4, 0, 1, 1, 2, -3, 3, true},
      {0, 2, 2, 4, 0, 2, 0, 2, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(rectanglesOverlap(r.a1, r.a2, r.b1, r.b2, r.c1, r.c2, r.d1, r.d2), r.overlap)
        << r.a1 << "," << r.a2 << " x " << r.b1 << "," << r.b2 << " / " << r.c1 << "," << r.c2 << " x " << r.d1 << ","
        << r.d2;
  }
}

}  // namespace
}  // namespace cave_gen_test
