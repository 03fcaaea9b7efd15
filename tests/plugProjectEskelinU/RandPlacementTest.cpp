// Route scores, start, exits and nests, and the enemy, item and gate steps
// on small hand-joined floors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaveGenFixture.h"
#include "Game/Cave/CaveInfo.h"

namespace cave_gen_test {
namespace {

using namespace Game::Cave;
using cave_units::UnitDef;

// Rooms "A" (an exit spot 150 from its start spot), "B" (an exit spot and
// two item spots) and "N" (a start spot and a group spot 250 away, door
// links 50 and 60), corridor "W" with doors 35 apart, and two caps.
// Floors are joined by hand: their cells do not matter to the scores.
std::vector<UnitDef> graphUnits() {
  return {
      {"A", 2, 2, 1, {{1, 0, {}}, {3, 0, {}}},
       {{7, 0, 0, 0, 0, 0, 1, 1}, {4, 150.0f, 0, 0, 0, 0, 1, 1}, {0, -60.0f, 0, 0, 0, 40.0f, 3, 5}}},
      {"B", 1, 1, 1, {{3, 0, {}}, {1, 0, {}}},
       {{4, 0, 0, 0, 0, 0, 1, 1}, {2, 10.0f, 0, 0, 0, 0, 1, 1}, {2, -10.0f, 0, 0, 0, 0, 1, 1}, {7, 0, 0, -50.0f, 0, 0, 1, 1}}},
      {"N", 1, 1, 1, {cave_units::door(3, 0, 2, 0, 50.0f), cave_units::door(1, 0, 2, 1, 50.0f)},
       {{7, 0, 0, 0, 0, 0, 1, 1}, {0, 250.0f, 0, 0, 0, 0, 1, 5}, {2, 0, 0, 30.0f, 0, 0, 1, 1}}},
      {"W", 1, 1, 2, {{3, 0, {{35.0f, 1, 0}}}, {1, 0, {{35.0f, 0, 0}}}}, {}},
      {"item_x", 1, 1, 0, {{3, 0, {}}}, {}},
      {"cap_y", 1, 1, 0, {{3, 0, {}}}, {}},
  };
}

class RandPlacementTest : public CaveGenTest {
 protected:
  void make(const cave_units::FloorDef& def, int mode = 0, bool last = false) {
    seed(21);
    ctx = context(graphUnits(), cave_units::floor(def), mode, last);
    layout = new RandMapUnit(ctx);
    fix = new RandFixObjUnit(ctx);
  }
  MapNode* put(const char* name, int x, int z = 0) { return layout->place(unit(*ctx, name, 0), x, z, false); }
  // A chain of nodes joined door 1 to door 0.
  void chain(std::initializer_list<MapNode*> nodes) {
    MapNode* previous = nullptr;
    for (MapNode* n : nodes) {
      if (previous != nullptr) previous->linkDoors(previous->doorCount() - 1, n, 0);
      previous = n;
    }
  }
  static BaseGen* spawnOf(MapNode* n, int type) {
    for (CNode* s = n->spawns()->getChild(); s != nullptr; s = s->getNext()) {
      if (static_cast<BaseGen*>(s)->mSpawnType == type) return static_cast<BaseGen*>(s);
    }
    return nullptr;
  }

  RandMapContext* ctx = nullptr;
  RandMapUnit* layout = nullptr;
  RandFixObjUnit* fix = nullptr;
};

TEST_F(RandPlacementTest, RouteScoresAddCorridorLengthsAndGates) {
  struct Row {
    const char* what;
    int gateDoor;  // on W: -1 none
    bool gateInfo;
    int corridor, far;
  };
  const Row rows[] = {
      {"no gate: the corridor's 35 costs 3", -1, false, 1, 4},
      {"a gate of life 10 on one side", 1, true, 1, 14},
      {"a gate without GateInfo", 1, false, 1, 1004},
      {"a gate of life 10 on the first door", 0, true, 11, 14},
  };
  GateInfo life10;
  life10.mLife = 10.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    make({});
    MapNode* a = put("N", 0);
    MapNode* w = put("W", 1);
    MapNode* b = put("B", 2);
    a->linkDoors(1, w, 0);
    w->linkDoors(1, b, 0);
    if (row.gateDoor >= 0) w->mGates->add(new GateNode(row.gateInfo ? &life10 : nullptr, row.gateDoor, 1));
    fix->mFixedNodes[RandFixObjUnit::kStart] = a;
    fix->updateScores();
    EXPECT_EQ(a->mScore, 0);
    EXPECT_EQ(w->mScore, row.corridor);
    EXPECT_EQ(b->mScore, row.far);
    EXPECT_EQ(b->doorScore(0), row.far);
    // The root scores every door of its own, joined or not.
    EXPECT_EQ(a->doorScore(0), 1);
  }
}

TEST_F(RandPlacementTest, ExitsByFloorKindAndTheDeepestSpot) {
  struct Row {
    bool last;
    int fountain;
    bool hole, geyser;
  };
  for (const Row row : {Row{false, 0, true, false}, Row{false, 1, true, true}, Row{true, 0, false, true},
                        Row{true, 1, false, true}}) {
    SCOPED_TRACE(testing::Message() << "last " << row.last << " fountain " << row.fountain);
    cave_units::FloorDef def;
    def.fountain = row.fountain;
    make(def, 0, row.last);
    MapNode* a = put("A", 0);
    MapNode* w = put("W", 2);
    MapNode* b = put("B", 3);
    chain({a, w, b});
    // The start's spot, then one index per exit placed.
    script({0});
    fix->placeStart();
    EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kStart), a);
    fix->updateScores();
    script({0});
    if (row.hole && row.geyser) script({0});
    fix->placeExits();
    EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kHole), row.hole ? b : nullptr);
    // The deepest spot goes to the first exit; the geyser then takes the
    // start room's far exit spot.
    EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kGeyser), row.geyser ? (row.hole ? a : b) : nullptr);
  }
}

TEST_F(RandPlacementTest, TiedExitSpotsTakeOneDrawAndSpotsNearTheStartAreRefused) {
  make({});
  MapNode* a = put("A", 1);
  MapNode* c1 = put("item_x", 0);
  MapNode* c2 = put("item_x", 3);
  // Both caps one door from the start room.
  c1->linkDoors(0, a, 1);
  a->linkDoors(0, c2, 0);
  script({0});
  fix->placeStart();
  fix->updateScores();
  EXPECT_EQ(c1->mScore, c2->mScore);
  // The start room's exit spot (150 from the start spot) scores 0, the
  // caps 1 each: one draw between the two.
  script({frac(0.5f)});
  fix->placeExits();
  EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kHole), c2);

  BaseGen* start = fix->fixedSpawn(RandFixObjUnit::kStart);
  ASSERT_NE(start, nullptr);
  BaseGen probe;
  struct Row {
    float x;
    bool usable;
  };
  for (const Row row : {Row{149.9f, false}, Row{150.0f, true}, Row{0.0f, false}, Row{-400.0f, true}}) {
    probe.mPosition = Vector3f(row.x, 0.0f, 0.0f);
    EXPECT_EQ(fix->isUsableExit(a, &probe), row.usable) << row.x;
  }
  EXPECT_TRUE(fix->isUsableExit(c1, nullptr));
  EXPECT_FALSE(fix->isUsableExit(c2, nullptr));
}

TEST_F(RandPlacementTest, VersusSideValuesRunFromNestAToNestB) {
  make({}, 1);
  MapNode* r1 = put("N", 0);
  MapNode* w1 = put("W", 1);
  MapNode* r2 = put("N", 2);
  MapNode* w2 = put("W", 3);
  MapNode* r3 = put("N", 4);
  chain({r1, w1, r2, w2, r3});
  // The first room, then no ties: nest A is the far end, nest B the other.
  script({0});
  fix->placeStart();
  EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kNestA), r3);
  EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kNestB), r1);
  // From nest A: 12 9 4 1 0 along the chain; from nest B: 0 1 4 10 13.
  const int sides[5] = {12, 8, 0, -9, -13};
  MapNode* order[5] = {r1, w1, r2, w2, r3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i]->mScoreMemory, sides[i]) << i;
  EXPECT_EQ(fix->mNestAValue, -13);
  EXPECT_EQ(fix->mNestBValue, 12);
  Vector3f start(0.0f, -1.0f, 0.0f);
  fix->startPosition(RandFixObjUnit::kStart, start);
  EXPECT_EQ(start, Vector3f(0.0f, -1.0f, 0.0f));

  make({}, 1);
  put("N", 0);
  script({0});
  fix->placeStart();
  EXPECT_EQ(panics_.only(), "versus floor has 1 room(s): no room for the second nest\n");
  EXPECT_EQ(fix->fixedNode(RandFixObjUnit::kNestA), nullptr);
}

TEST_F(RandPlacementTest, EnemyTargetsAndChoicesByWeight) {
  cave_units::FloorDef def;
  def.enemies = 10;
  def.teki = {{2, 32, 0, 0, 0}};
  seed(3);
  ctx = context(graphUnits(), cave_units::floor(def));
  fix = new RandFixObjUnit(ctx);
  // Three fixed, seven drawn over the random weight of 2 alone.
  script({0, 1000, 16000, 20000, 30000, 32767, 5});
  RandTekiUnit groups(ctx, fix);
  EXPECT_EQ(groups.mTargetGroup, 10);
  EXPECT_EQ(groups.mTargetSingle + groups.mTargetDoor + groups.mTargetSpecial, 0);

  def.teki = {{14, 40, 1, 0, 0}, {15, 7, 1, 0, 0}, {16, 10, 5, 0, 0}};
  def.enemies = 5;
  seed(4);
  ctx = context(graphUnits(), cave_units::floor(def));
  RandTekiUnit singles(ctx, fix);
  EXPECT_EQ(singles.mTargetSingle, 4);
  EXPECT_EQ(singles.mTargetDoor, 1);
  script({});
  for (int placed = 0; placed < 4; ++placed) EXPECT_EQ(singles.chooseTeki(1, placed)->mTypeId, 14) << placed;
  // Past the fixed counts: the weight 7 entry by one draw.
  script({frac(0.5f)});
  EXPECT_EQ(singles.chooseTeki(1, 4)->mTypeId, 15);
  // No random weight left for doors: nothing and no draw.
  EXPECT_EQ(singles.chooseTeki(5, 1), nullptr);
}

TEST_F(RandPlacementTest, GroupsTakeWhatIsLeftAndSpreadTo35Apart) {
  cave_units::FloorDef def;
  def.enemies = 2;
  def.teki = {{2, 7, 0, 0, 0}};
  make(def);
  MapNode* a = put("A", 0);
  // Both targets drawn for the group.
  script({0, 0});
  RandTekiUnit teki(ctx, fix);
  ASSERT_EQ(teki.mTargetGroup, 2);
  // The spot, the entry, then two draws a point: the spot's minimum is 3
  // but only 2 are left, so the size takes no draw.
  script({0, 0, 0, 0, 4096 * 2, 0});
  teki.placeGroups();
  EXPECT_EQ(teki.mPlacedGroup, 2);
  EXPECT_EQ(teki.mPlacedTotal, 2);
  ASSERT_EQ(a->mEnemies->getChildCount(), 2);

  // Radius 80: a draw of 4096 is 10 units out; straight along z.
  BaseGen spot;
  spot.mRadius = 80.0f;
  MapNode* b = put("B", 5);
  script({0, 0, 4096, 0});
  teki.placeGroup(*b, spot, nullptr, 2);
  auto* first = static_cast<EnemyNode*>(b->mEnemies->getChild());
  auto* second = first->next();
  const Vector3f centre = b->spawnPosition(&spot);
  EXPECT_EQ(first->mPosZ, centre.z - 12.5f);
  EXPECT_EQ(second->mPosZ, centre.z + 22.5f);
  EXPECT_EQ(first->mPosX, centre.x);
  script({0, 0, 0, 0});
  MapNode* c = put("B", 7);
  teki.placeGroup(*c, spot, nullptr, 2);
  auto* same = static_cast<EnemyNode*>(c->mEnemies->getChild());
  EXPECT_EQ(same->mPosZ, same->next()->mPosZ);
}

TEST_F(RandPlacementTest, VersusPelplantsSplitBetweenTheNests) {
  struct Row {
    int weight;
    std::vector<int> draws;
    int atA, atB;
    int type = 0;  // the pellet plant of either kind
  };
  const Row rows[] = {
      {30, {frac(0.25f)}, 2, 1},
      {30, {frac(0.75f)}, 1, 2},
      {40, {}, 2, 2},
      {30, {frac(0.25f)}, 2, 1, 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.weight << " draws " << row.draws.size() << " type " << row.type);
    cave_units::FloorDef def;
    def.enemies = 10;
    def.teki = {{2, 1, 1, 0, 0}, {row.type, row.weight, 0, 0, 0}};
    make(def, 1);
    MapNode* na = put("N", 0);
    MapNode* nb = put("N", 3);
    fix->mFixedNodes[RandFixObjUnit::kNestA] = na;
    fix->mFixedSpawns[RandFixObjUnit::kNestA] = spawnOf(na, 7);
    fix->mFixedNodes[RandFixObjUnit::kNestB] = nb;
    fix->mFixedSpawns[RandFixObjUnit::kNestB] = spawnOf(nb, 7);
    seed(2);
    RandTekiUnit teki(ctx, fix);
    for (const int d : row.draws) script({d});
    scriptRepeat(2 * (row.atA + row.atB), 0);
    teki.splitPelplants();
    EXPECT_EQ(na->mEnemies->getChildCount(), row.atA);
    EXPECT_EQ(nb->mEnemies->getChildCount(), row.atB);
    EXPECT_EQ(teki.mPlacedGroup, row.atA + row.atB);
    // The pellet plants now lead the enemy list.
    EXPECT_EQ(static_cast<EnemyNode*>(ctx->mTekiKinds.getChild())->getObjectId(), row.type);
  }
}

TEST_F(RandPlacementTest, CapEnemiesDrawEvenOverZeroWeightsAndTreasureCapsTakeOnlyDropEnemies) {
  cave_units::FloorDef def;
  def.capList = {{false, {20, 0, 1, 0, 0}}};
  make(def);
  MapNode* cap = put("item_x", 0);
  RandItemUnit items(ctx);
  items.setFixObj(fix);
  RandCapTekiUnit caps(ctx);
  caps.setItemUnit(&items);
  caps.setFixObj(fix);
  // One draw for each list, the empty drop list too.
  script({0, 0});
  caps.create();
  EXPECT_EQ(cap->mEnemies->getChildCount(), 0);

  def.capList = {{false, {20, 10, 1, 0, 0}}, {false, {34, 10, 0, 2, 0}}};
  make(def);
  MapNode* treasure = put("item_x", 0);
  MapNode* empty = put("item_x", 2);
  put("cap_y", 4);
  ItemInfo info;
  treasure->mItems->add(new ItemNode(&info, nullptr, 1));
  RandItemUnit items2(ctx);
  items2.setFixObj(fix);
  RandCapTekiUnit caps2(ctx);
  caps2.setItemUnit(&items2);
  caps2.setFixObj(fix);
  script({frac(0.5f)});
  caps2.create();
  // The plain list fills the empty cap only. The drop list's one fixed
  // enemy goes to the treasure cap; the empty cap's draw then finds no
  // random weight.
  ASSERT_EQ(treasure->mEnemies->getChildCount(), 1);
  EXPECT_EQ(static_cast<EnemyNode*>(treasure->mEnemies->getChild())->getObjectId(), 34);
  EXPECT_EQ(empty->mEnemies->getChildCount(), 1);
  EXPECT_EQ(static_cast<EnemyNode*>(empty->mEnemies->getChild())->getObjectId(), 20);
}

TEST_F(RandPlacementTest, ItemsGoDeepestAndGatesGuardTreasureCapsFirst) {
  cave_units::FloorDef def;
  def.items = 1;
  def.itemList = {{0x300, 10}};
  make(def);
  MapNode* room = put("B", 0);
  MapNode* cap = put("item_x", 2);
  room->mScore = 40;
  cap->mScore = 20;
  ItemInfo held;
  room->mItems->add(new ItemNode(&held, spawnOf(room, 2), 1));
  RandItemUnit items(ctx);
  items.setFixObj(fix);
  MapNode* node = nullptr;
  BaseGen* spawn = nullptr;
  script({0});
  ASSERT_TRUE(items.pickDeepest(node, spawn));
  EXPECT_EQ(node, cap);
  EXPECT_EQ(spawn, nullptr);
  MapNode* twin = put("item_x", 4);
  twin->mScore = 20;
  script({frac(0.5f)});
  ASSERT_TRUE(items.pickDeepest(node, spawn));
  EXPECT_EQ(node, twin);
  script({0});
  items.create();
  EXPECT_EQ(cap->itemCount(), 1);
  EXPECT_FALSE(items.isCapFree(cap));

  // Gates: a cap that holds something gets the first gate on its door.
  def.gates = 1;
  def.gateList = {{0, 10.0f, 5}};
  make(def);
  MapNode* start = put("B", 0);
  MapNode* treasureCap = put("item_x", 1);
  start->linkDoors(1, treasureCap, 0);
  treasureCap->mItems->add(new ItemNode(&held, nullptr, 1));
  fix->mFixedNodes[RandFixObjUnit::kStart] = start;
  RandItemUnit items2(ctx);
  items2.setFixObj(fix);
  RandDoorGateUnit gates(ctx);
  gates.setUnits(fix, &items2);
  script({0, 0});
  gates.create();
  ASSERT_EQ(treasureCap->mGates->getChildCount(), 1);
  EXPECT_EQ(static_cast<GateNode*>(treasureCap->mGates->getChild())->getDoorIndex(), 0);
  EXPECT_EQ(gates.mPlaced, 1);

  // Gate weights that sum to 0: the kind draw, the door draws, no gate.
  def.gateList = {{0, 10.0f, 0}};
  make(def);
  MapNode* only = put("B", 0);
  MapNode* way = put("W", 1);
  only->linkDoors(1, way, 0);
  fix->mFixedNodes[RandFixObjUnit::kStart] = only;
  RandItemUnit items3(ctx);
  items3.setFixObj(fix);
  RandDoorGateUnit none(ctx);
  none.setUnits(fix, &items3);
  script({0, 0, 0});
  none.create();
  EXPECT_EQ(none.mPlaced, 0);
  EXPECT_EQ(only->mGates->getChildCount() + way->mGates->getChildCount(), 0);
}

TEST_F(RandPlacementTest, VersusDropPositionsAvoidGivenSlotsAndRefuseShortFloors) {
  make({}, 1);
  MapNode* rooms[3] = {put("B", 0), put("B", 2), put("B", 4)};
  const int memories[3] = {-30, 3, 41};
  for (int i = 0; i < 3; ++i) rooms[i]->mScoreMemory = memories[i];
  // One item spot per room: drop the second of B's two.
  for (MapNode* r : rooms) {
    BaseGen* second = static_cast<BaseGen*>(spawnOf(r, 2)->getNext());
    second->mSpawnType = 9;
  }
  fix->mNestAValue = -30;
  fix->mNestBValue = 40;
  RandItemUnit items(ctx);
  items.setFixObj(fix);
  Vector3f out[4];
  // The side, then one draw for each of the two outer marbles.
  script({frac(0.75f), frac(0.5f), 32767});
  items.dropPositions(out, 3, 0.4f, 0.6f);
  EXPECT_EQ(items.mRatios[0], 0.5f);
  EXPECT_GT(items.mRatios[1], 0.5f);
  EXPECT_LE(items.mRatios[1], 0.6f);
  EXPECT_LT(items.mRatios[2], 0.5f);
  EXPECT_GE(items.mRatios[2], 0.4f);
  EXPECT_EQ(out[0], rooms[1]->spawnPosition(spawnOf(rooms[1], 2)));
  EXPECT_EQ(out[1], rooms[0]->spawnPosition(spawnOf(rooms[0], 2)));
  EXPECT_EQ(out[2], rooms[2]->spawnPosition(spawnOf(rooms[2], 2)));
  EXPECT_EQ(panics_.only(), "");

  items.dropPosition(out[3], 0.5f, 2);
  EXPECT_EQ(panics_.only(), "not search item slot\n");
  panics_.messages().clear();
  scriptRepeat(5, 0);
  items.dropPositions(out, 4, 0.4f, 0.6f);
  EXPECT_EQ(panics_.only(), "item slot not enough\n");
  panics_.messages().clear();
  items.dropPositions(out, 17, 0.4f, 0.6f);
  EXPECT_EQ(panics_.only(), "drop request of 17 positions (at most 16)\n");

  make({}, 1);
  put("cap_y", 0);
  items.mContext = ctx;
  panics_.messages().clear();
  items.dropPosition(out[0], 0.5f, -1);
  EXPECT_EQ(panics_.only(), "item slot none\n");
}

}  // namespace
}  // namespace cave_gen_test
