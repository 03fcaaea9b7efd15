// The random layout: its settings, the corridor order, the placement rule,
// corridor turns, the two repairs, the span switch, and a floor that never
// closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaveGenFixture.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"

namespace cave_gen_test {
namespace {

using namespace Game::Cave;
using cave_units::door;
using cave_units::UnitDef;

// Drives the random layout one step at a time on units made for each case. A test seeds the
// generator, builds a context with a layout over it, places pieces by hand, queues the random
// draws, runs the step and reads the context's placed or candidate lists. The queue has to match
// the draws in number and order, since one draw more or less shifts those after it. Candidate
// lists are indexed by kind: 0 for caps, 1 for rooms, 2 for corridors.
class RandMapUnitTest : public CaveGenTest {
 protected:
  std::vector<int> corridorDoorCounts(RandMapContext& c) {
    std::vector<int> out;
    for (MapNode* n = c.mCandidates[2].first(); n != nullptr; n = n->next()) out.push_back(n->doorCount());
    return out;
  }
  // Each piece is a candidate in four rotations, so a door count stands four times in a row: {4,
  // 2, 1} becomes 4 4 4 4 2 2 2 2 1 1 1 1.
  static std::vector<int> grouped(std::initializer_list<int> counts) {
    std::vector<int> out;
    for (const int c : counts) out.insert(out.end(), 4, c);
    return out;
  }
};

TEST_F(RandMapUnitTest, SettingsComeFromTheFloorWithDefaultsWithoutOne) {
  seed(2);
  RandMapContext* bare = context(cave_units::synthetic(), nullptr);
  RandMapUnit defaults(bare);
  EXPECT_EQ(defaults.mRoomTarget, 2);
  EXPECT_EQ(defaults.mRouteRatio, 0.0f);
  EXPECT_EQ(defaults.mCapChance, 0.0f);
  EXPECT_EQ(defaults.mMaxDoors, 4);
  EXPECT_EQ(defaults.mCandidateCounts[0], 8);
  EXPECT_EQ(defaults.mCandidateCounts[1], 8);
  EXPECT_EQ(defaults.mCandidateCounts[2], 16);
  struct Row {
    int caps;
    float chance;
  };
  // The floor gives caps as a percentage, and the chance is held between 0 and 1: 150 ends at 1
  // and -5 at 0.
  for (const Row row : {Row{50, 0.5f}, Row{150, 1.0f}, Row{-5, 0.0f}}) {
    cave_units::FloorDef def;
    def.rooms = 4;
    def.routeRatio = 0.25f;
    def.caps = row.caps;
    RandMapContext* c = context(cave_units::synthetic(), cave_units::floor(def));
    RandMapUnit unit(c);
    EXPECT_EQ(unit.mRoomTarget, 4);
    EXPECT_EQ(unit.mRouteRatio, 0.25f);
    EXPECT_EQ(unit.mCapChance, row.chance) << row.caps;
  }
}

TEST_F(RandMapUnitTest, CorridorsAreGroupedByDoorCountInTheOrderTheOpenDoorsAsk) {
  const std::vector<UnitDef> defs = {
      {"R", 2, 2, 1, {door(0, 0, 4, 0), door(1, 0, 4, 1), door(2, 0, 4, 2), door(3, 0, 4, 3)}, {}},
      {"c1", 1, 1, 2, {{0, 0, {}}}, {}},
      {"c2", 1, 1, 2, {door(0, 0, 2, 0), door(2, 0, 2, 1)}, {}},
      {"c4", 1, 1, 2, {door(0, 0, 4, 0), door(1, 0, 4, 1), door(2, 0, 4, 2), door(3, 0, 4, 3)}, {}},
  };
  struct Row {
    const char* what;
    std::vector<const char*> pieces;
    std::vector<int> draws;
    std::vector<int> order;
  };
  const int three = frac(0.75f);
  // The rows sit on the limits: 3 open doors and 10 give the two sorted orders, 4 and 9 still
  // shuffle. No piece here has 3 doors, so the shuffled order 1 4 2 3 shows up as 1 4 2.
  const Row rows[] = {
      {"3 open doors: most doors first", {"c1", "c2"}, {}, grouped({4, 2, 1})},
      {"4 open doors: shuffled", {"c4"}, {0, 0, 0, 0}, grouped({4, 1, 2})},
      // 1 2 3 4 shuffled by exchanges with entries 3, 0, 0, 0: 1 4 2 3.
      {"5 open doors: shuffled", {"c4", "c1"}, {three, 0, 0, 0}, grouped({1, 4, 2})},
      // 1 2 3 4 by exchanges with entry 0 each time: 4 1 2 3.
      {"9 open doors: shuffled", {"c4", "c4", "c1"}, {0, 0, 0, 0}, grouped({4, 1, 2})},
      {"10 open doors: fewest doors first", {"c4", "c4", "c2"}, {}, grouped({1, 2, 4})},
      {"12 open doors: fewest doors first", {"c4", "c4", "c4"}, {}, grouped({1, 2, 4})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    seed(11);
    RandMapContext* c = context(defs, nullptr);
    RandMapUnit layout(c);
    int x = 0;
    // Steps of 3 keep the one-cell pieces from touching, so all their doors stay open and simply
    // add up: c4 and c1 make 4 + 1 = 5.
    for (const char* piece : row.pieces) layout.place(unit(*c, piece, 0), x += 3, 0, false);
    for (const int d : row.draws) script({d});
    layout.reorderCorridors();
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(corridorDoorCounts(*c), row.order);
  }
}

TEST_F(RandMapUnitTest, ACandidateFitsOnlyWhereNoDoorOpensOntoAWall) {
  // A 2x2 room at (0, 0) whose only door opens at grid point (2, 1).
  const std::vector<UnitDef> defs = {
      {"R", 2, 2, 1, {door(1, 1, 1, 0)}, {}},
      {"c1", 1, 1, 2, {{0, 0, {}}}, {}},
      {"block", 1, 1, 2, {}, {}},
  };
  seed(4);
  RandMapContext* c = context(defs, nullptr);
  RandMapUnit layout(c);
  layout.place(unit(*c, "R", 0), 0, 0, false);
  struct Row {
    const char* what;
    const char* name;
    int rotation, x, z;
    bool fits;
  };
  // Rotation 3 points c1's door to low x. At (2, 0) it then opens onto the room's wall, at (2, 1)
  // it meets the room's door. The block has no door and fails at (2, 1) because it would shut the
  // room's, while c1 turned away may stand wall to wall at (2, 0).
  const Row rows[] = {
      {"door towards the room's wall", "c1", 3, 2, 0, false},
      {"door meeting the room's door", "c1", 3, 2, 1, true},
      {"wall in front of the room's door", "block", 0, 2, 1, false},
      {"door facing away, clear of the room", "c1", 1, 2, 0, true},
      {"overlapping the room", "c1", 3, 1, 1, false},
      {"clear of everything", "block", 0, 5, 5, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The candidate is tested without being placed, so each row is judged against the room alone.
    MapNode candidate(unit(*c, row.name, row.rotation));
    candidate.setPosition(row.x, row.z);
    EXPECT_EQ(layout.fits(candidate), row.fits);
  }
}

TEST_F(RandMapUnitTest, CorridorTurnsFollowTheTable) {
  struct Row {
    int e, f, dx, dz, t;
  };
  // The same e, dx and dz can give different results by f: for 0, -1, -3 it is 0 when f is 0 or 1,
  // and 3 when f is 2 or 3. In each row t differs from (e + 2) % 4.
  const Row rows[] = {
      {0, 0, -2, 0, 3}, {0, 0, 3, -1, 1},  {0, 0, -2, -2, 3}, {0, 2, -1, -3, 3}, {0, 1, -1, -3, 0}, {0, 3, 0, -2, 3},
      {0, 2, 0, -2, 0}, {0, 1, 1, -2, 1},  {0, 3, 1, -2, 0},  {0, 0, 2, -5, 1},  {1, 0, 0, 3, 2},   {1, 0, 0, -3, 0},
      {1, 2, 3, -2, 0}, {1, 2, 2, -1, 1},  {1, 0, 2, -1, 0},  {1, 3, 2, 0, 1},   {1, 1, 2, 0, 0},   {1, 2, 4, 1, 2},
      {1, 0, 4, 1, 1},  {1, 0, 1, 2, 2},   {2, 0, 0, 0, 3},   {2, 0, 1, 0, 1},   {2, 1, -2, 3, 3},  {2, 0, -1, 2, 3},
      {2, 1, -1, 2, 2}, {2, 3, 0, 4, 3},   {2, 0, 0, 4, 2},   {2, 1, 1, 2, 1},   {2, 2, 1, 2, 2},   {2, 3, 5, 1, 1},
      {3, 0, -1, 1, 2}, {3, 0, 0, 0, 0},   {3, 1, -2, -2, 0}, {3, 2, -3, -1, 3}, {3, 1, -3, -1, 0}, {3, 1, -3, 0, 3},
      {3, 0, -3, 0, 0}, {3, 2, -4, 1, 2},  {3, 3, -4, 1, 3},  {3, 0, -2, 5, 2},
      // The other two targets of each choice by f.
      {0, 0, -1, -3, 0}, {0, 3, -1, -3, 3}, {0, 0, 0, -2, 3}, {0, 1, 0, -2, 0}, {0, 0, 1, -2, 0}, {0, 2, 1, -2, 1},
      {1, 1, 2, -1, 1},  {1, 3, 2, -1, 0},  {1, 0, 2, 0, 0},  {1, 2, 2, 0, 1},  {1, 1, 4, 1, 1},  {1, 3, 4, 1, 2},
      {2, 2, -1, 2, 2},  {2, 3, -1, 2, 3},  {2, 1, 0, 4, 2},  {2, 2, 0, 4, 3},  {2, 0, 1, 2, 1},  {2, 3, 1, 2, 2},
      {3, 0, -3, -1, 0}, {3, 3, -3, -1, 3}, {3, 2, -3, 0, 3}, {3, 3, -3, 0, 0}, {3, 0, -4, 1, 3}, {3, 1, -4, 1, 2},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RandMapUnit::turnDirection(r.e, r.f, r.dx, r.dz), r.t)
        << "e " << r.e << " f " << r.f << " dx " << r.dx << " dz " << r.dz;
  }
}

TEST_F(RandMapUnitTest, BackToBackCapAndCorridorBecomeOneStraight) {
  const std::vector<UnitDef> defs = {
      {"K", 1, 1, 0, {{0, 0, {}}}, {}},
      {"S", 1, 1, 2, {door(0, 0, 2, 0, 35.0f), door(2, 0, 2, 1, 35.0f)}, {}},
  };
  seed(6);
  RandMapContext* c = context(defs, nullptr);
  RandMapUnit layout(c);
  // The cap opens to high z; the corridor stands right behind its back.
  layout.place(unit(*c, "K", 2), 0, 1, false);
  // Unturned, the corridor's second door has direction 2 and opens onto the cap's back, because
  // the cap's only door is on its far side.
  layout.place(unit(*c, "S", 0), 0, 0, false);
  // The straight drawn from the one candidate, then the corridor reorder.
  scriptRepeat(1 + 4, 0);
  layout.repairBackToBack();
  ASSERT_EQ(c->mPlaced.getChildCount(), 1);
  MapNode* straight = c->mPlaced.first();
  EXPECT_EQ(std::string(straight->unitName()), "S");
  // Two turns bring the straight's first door to direction 2, the way the removed cap opened.
  EXPECT_EQ(straight->rotation(), 2);
  EXPECT_EQ(straight->mX, 0);
  EXPECT_EQ(straight->mZ, 0);
}

TEST_F(RandMapUnitTest, TwoJoinedStraightsMergeIntoTheLongPieceAtTheSmallerCell) {
  const std::vector<UnitDef> defs = {
      {"S", 1, 1, 2, {door(0, 0, 2, 0, 35.0f), door(2, 0, 2, 1, 35.0f)}, {}},
      {"L", 1, 2, 2, {door(0, 0, 2, 0, 340.0f), door(2, 0, 2, 1, 340.0f)}, {}},
  };
  // The straights in each of their four rotations: joined along z (as
  // listed or half turned) they become the long piece as listed, joined
  // along x (a quarter turned either way) the long piece turned once. The
  // near one sits at the smaller cell, the far one one cell on.
  struct Row {
    int rotation, farX, farZ, nearX, nearZ, nearDoor, merged;
  };
  // ASSERT macros leave the function they stand in, so with the body in a lambda a failed row ends
  // alone and the loop goes on.
  auto mergeRow = [&](const Row& r) {
    seed(8);
    RandMapContext* c = context(defs, nullptr);
    RandMapUnit layout(c);
    // The far straight goes in unjoined. The near one, placed with true, is joined to it and the
    // floor is moved until its smallest cell is (0, 0). The eight zeros queued for that equal the
    // corridor candidates, two pieces in four rotations.
    MapNode* far = layout.place(unit(*c, "S", r.rotation), r.farX, r.farZ, false);
    scriptRepeat(8, 0);
    MapNode* near = layout.place(unit(*c, "S", r.rotation), r.nearX, r.nearZ, true);
    ASSERT_EQ(near->linkedNode(r.nearDoor), far);
    EXPECT_EQ(near->mX, 0);
    EXPECT_EQ(near->mZ, 0);
    scriptRepeat(1 + 8, 0);
    layout.mergeStraightCorridors();
    ASSERT_EQ(c->mPlaced.getChildCount(), 1);
    MapNode* merged = c->mPlaced.first();
    EXPECT_EQ(std::string(merged->unitName()), "L");
    EXPECT_EQ(merged->rotation(), r.merged);
    EXPECT_EQ(merged->mX, 0);
    EXPECT_EQ(merged->mZ, 0);
  };
  // The joining door depends on the turn. With rotation 1, door 0 points to direction 1, towards
  // the far piece; with rotation 3 it points away, and door 1 faces the far piece because (2 + 3)
  // % 4 = 1.
  for (const Row& r : {Row{0, 4, 7, 4, 6, 1, 0}, Row{1, 7, 4, 6, 4, 0, 1}, Row{2, 4, 7, 4, 6, 0, 0},
                       Row{3, 7, 4, 6, 4, 1, 1}}) {
    SCOPED_TRACE(r.rotation);
    mergeRow(r);
    EXPECT_EQ(queued(), 0u) << "every scripted draw is taken";
  }
}

TEST_F(RandMapUnitTest, RoomsComeBeforeCorridorsOnceTheFloorSpans36Cells) {
  const std::vector<UnitDef> defs = {
      {"R", 1, 1, 1, {door(0, 0, 2, 0), door(2, 0, 2, 1)}, {{7, 0, 0, 0, 0, 0, 1, 1}}},
      {"C", 1, 1, 2, {door(0, 0, 2, 0), door(2, 0, 2, 1)}, {}},
      {"K", 1, 1, 0, {{0, 0, {}}}, {}},
  };
  cave_units::FloorDef def;
  def.routeRatio = 0.5f;
  // The room at cell 0 and the cap at span - 1 set the span, so 35 and 36 lie just below and on
  // the limit.
  for (const int span : {35, 36}) {
    SCOPED_TRACE(span);
    seed(10);
    RandMapContext* c = context(defs, cave_units::floor(def));
    RandMapUnit layout(c);
    MapNode* room = layout.place(unit(*c, "R", 0), 0, 0, false);
    MapNode* far = layout.place(unit(*c, "K", 0), span - 1, 0, true);
    EXPECT_EQ(layout.mTooLarge, span == 36);
    // The two pieces are too far apart to touch, so the link is made by hand. It uses the cap's
    // only door and leaves the room's door 0 as the one place to expand from.
    room->linkDoors(1, far, 0);
    // The door drawn, then the kind order: a room doubles the ratio to 1.
    scriptThenFree({0, frac(0.99f)}, 12);
    MapNode* next = layout.expand();
    ASSERT_NE(next, nullptr);
    // At 35 the draw of 0.99 is below the doubled ratio of 1, so a corridor comes first; against
    // the plain 0.5 it would not be. At 36 the same draw gives a room, which shows that the span
    // overrides the ratio.
    EXPECT_EQ(next->kind(), span == 36 ? 1 : 2);
  }
}

// Adding a room uses one open door and brings another: n rooms in a chain have 2n doors with 2(n -
// 1) joined, so 2 stay open at any length. This is the count in the message, and it is why only
// the attempt limit can end the search.
TEST_F(RandMapUnitTest, AFloorThatNeverClosesIsMadeAgainThenGivenUpWithAMessage) {
  // A room open on two sides and nothing to close it with.
  const std::vector<UnitDef> defs = {
      {"R", 1, 1, 1, {door(0, 0, 2, 0), door(2, 0, 2, 1)}, {{7, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 30, 1, 2}}},
  };
  cave_units::FloorDef def = cave_units::syntheticFloor();
  def.rooms = 2;
  seed(14);
  units_ = cave_units::build(defs);
  GeneratedRandMapMgr mgr(0);
  mgr.setup(units_, 1, cave_units::floor(def), false, nullptr);
  mgr.generate();
  EXPECT_EQ(mgr.mLayoutAttempts, GeneratedRandMapMgr::kMaxLayoutAttempts);
  EXPECT_EQ(panics_.only(), "cave floor still has 2 open doors after 4 layouts\n");
  // The later steps took the open doors as walls.
  EXPECT_GT(mgr.getPlacedCount(), 2);
  EXPECT_NE(mgr.mFixObjUnit->fixedNode(RandFixObjUnit::kStart), nullptr);
}

}  // namespace
}  // namespace cave_gen_test
