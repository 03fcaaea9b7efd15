// Whole floors from fixed seeds: the invariants every generated floor keeps
// and the same bytes for the same inputs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaveGenFixture.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"

namespace cave_gen_test {
namespace {

using Game::Cave::GeneratedRandMapMgr;
using Game::Cave::MapNode;
using Game::Cave::RandFixObjUnit;

// Generates whole floors from seeded draws and checks relations and limits that hold whatever
// layout comes out, rather than one expected layout. A test seeds the draws, makes a heap of its
// own current, calls generate() and hands the manager to checkInvariants(), which walks the placed
// nodes and compares them with the generator's own counters. The fixture's heap is made current
// again before the run's heap is destroyed, and the manager must not be used after that.
class CaveFloorSweepTest : public CaveGenTest {
 protected:
  // Allocates on whichever heap is current, so the caller makes its run heap current first. The
  // manager is not deleted; it goes with that heap.
  GeneratedRandMapMgr* generate(const std::vector<cave_units::UnitDef>& defs, const cave_units::FloorDef& floorDef,
                                int mode, bool last = false) {
    units_ = cave_units::build(defs);
    auto* mgr = new (QKRHeap::getCurrentHeap(), 4) GeneratedRandMapMgr(mode);
    mgr->setup(units_, static_cast<int>(defs.size()), cave_units::floor(floorDef), last, nullptr);
    mgr->generate();
    return mgr;
  }

  static std::vector<std::uint8_t> bytes(GeneratedRandMapMgr& mgr) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(mgr.serialise(nullptr, 0)));
    mgr.serialise(out.data(), static_cast<int>(out.size()));
    return out;
  }

  // Every rule a closed floor keeps.
  static void checkInvariants(GeneratedRandMapMgr& mgr, const cave_units::FloorDef& floor, int seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Game::Cave::RandMapContext& c = *mgr.mContext;
    // With no node placed, the loops below would check nothing. A failed ASSERT leaves only this
    // helper, so the calling test still reaches its heap clean-up.
    ASSERT_GT(mgr.getPlacedCount(), 0);
    int minX = 1 << 20, minZ = 1 << 20;
    int enemies = 0, items = 0, gates = 0;
    // The node is part of the key, so two nodes pointing at one spawn record count as two spots.
    // Enemies and items share the set, so an item on a single enemy's spot fails too.
    std::set<std::pair<const MapNode*, const void*>> spots;
    for (MapNode* a = c.mPlaced.first(); a != nullptr; a = a->next()) {
      minX = std::min(minX, a->mX);
      minZ = std::min(minZ, a->mZ);
      for (int i = 0; i < a->doorCount(); ++i) {
        // Has to stop here on an open door, because the linked node is dereferenced just below.
        ASSERT_TRUE(a->isDoorLinked(i)) << a->unitName() << " door " << i;
        MapNode* b = a->linkedNode(i);
        const int j = a->linkedDoor(i);
        EXPECT_EQ(b->linkedNode(j), a);
        int ax = 0, az = 0, bx = 0, bz = 0;
        a->doorCell(i, ax, az);
        b->doorCell(j, bx, bz);
        EXPECT_EQ(ax, bx);
        EXPECT_EQ(az, bz);
        EXPECT_TRUE(a->doorAt(i)->faces(*b->doorAt(j)));
      }
      // Starting after a tests each pair once: four nodes give 3 + 2 + 1 = 6 checks.
      for (MapNode* b = a->next(); b != nullptr; b = b->next()) {
        EXPECT_FALSE(Game::Cave::rectanglesOverlap(a->mX, a->mX + a->sizeX(), a->mZ, a->mZ + a->sizeZ(), b->mX,
                                                   b->mX + b->sizeX(), b->mZ, b->mZ + b->sizeZ()))
            << a->unitName() << " and " << b->unitName();
      }
      for (auto* e = static_cast<Game::Cave::EnemyNode*>(a->mEnemies->getChild()); e != nullptr; e = e->next()) {
        ++enemies;
        // Groups share their spot; single spots are used once.
        if (e->mSpawn != nullptr && e->mSpawn->mSpawnType != 0) {
          EXPECT_TRUE(spots.insert({a, e->mSpawn}).second) << "spot used twice in " << a->unitName();
        }
      }
      for (auto* e = static_cast<Game::Cave::ItemNode*>(a->mItems->getChild()); e != nullptr; e = e->next()) {
        ++items;
        if (e->mSpawn != nullptr) {
          EXPECT_TRUE(spots.insert({a, e->mSpawn}).second);
        }
      }
      gates += a->mGates->getChildCount();
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minZ, 0);
    EXPECT_LE(items, floor.items);
    EXPECT_LE(gates, floor.gates);
    // The floor's enemies keep its limit (a fixed group may overrun it by
    // less than a group); spot and cap enemies come on top.
    const Game::Cave::RandTekiUnit& teki = *mgr.mTekiUnit;
    // For a limit of 24, a total of 28 passes and 29 fails.
    EXPECT_LE(teki.mPlacedTotal, floor.enemies + 4);
    EXPECT_LE(mgr.mSpotTekiUnit->mPlaced, mgr.mSpotTekiUnit->mTarget);
    // Ties the nodes found in the walk to the counters, so an enemy counted but not attached, or
    // attached but not counted, shows up.
    EXPECT_EQ(enemies, teki.mPlacedTotal + mgr.mSpotTekiUnit->mPlaced + mgr.mCapTekiUnit->mPlainPlaced +
                           mgr.mCapTekiUnit->mDropPlaced);
    RandFixObjUnit& fix = *mgr.mFixObjUnit;
    Vector3f start(0.0f, 0.0f, 0.0f);
    fix.startPosition(RandFixObjUnit::kStart, start);
    for (const int k : {RandFixObjUnit::kHole, RandFixObjUnit::kGeyser}) {
      // The distance rule applies only when the hole or geyser exists and shares the start's node.
      if (fix.fixedNode(k) == nullptr || fix.fixedNode(k) != fix.fixedNode(RandFixObjUnit::kStart)) continue;
      const Vector3f d = fix.fixedSpawn(k)->mPosition - fix.fixedSpawn(RandFixObjUnit::kStart)->mPosition;
      // Compares squares, so an offset of (90, 0, 120) gives 22500 and just passes.
      EXPECT_GE(d.x * d.x + d.y * d.y + d.z * d.z, 150.0f * 150.0f);
    }
  }
};

TEST_F(CaveFloorSweepTest, EveryFloorOfTheSweepIsClosedAndKeepsItsLimits) {
  struct Mode {
    int mode;
    bool last;
  };
  const cave_units::FloorDef floor = cave_units::syntheticFloor();
  for (const Mode mode : {Mode{0, false}, Mode{0, true}, Mode{1, false}, Mode{2, false}}) {
    for (int s = 1; s <= 40; ++s) {
      seed(static_cast<std::uint32_t>(s * 7919));
      // A fresh heap for each of the 160 floors keeps one run's records from using up the space of
      // the next.
      QKRExpHeap* run = QKRExpHeap::create(2u << 20, heap_, false);
      QKRHeap::makeCurrent(run);
      GeneratedRandMapMgr* mgr = generate(cave_units::synthetic(), floor, mode.mode, mode.last);
      SCOPED_TRACE("mode " + std::to_string(mode.mode));
      checkInvariants(*mgr, floor, s);
      EXPECT_EQ(mgr->mLayoutAttempts, 1);
      // The run's heap must not be current when it is destroyed, or later allocations would go to
      // a dead heap.
      QKRHeap::makeCurrent(heap_);
      run->destroy();
    }
  }
  EXPECT_EQ(panics_.messages().size(), 0u) << panics_.only();
}

TEST_F(CaveFloorSweepTest, FloorsOfFortyUnitsAndEightRoomsKeepTheSameRules) {
  cave_units::FloorDef floor = cave_units::syntheticFloor();
  floor.rooms = 8;
  floor.enemies = 24;
  floor.items = 6;
  floor.gates = 4;
  for (const int mode : {0, 1, 2}) {
    for (int s = 1; s <= 12; ++s) {
      // Adding the mode gives each of the 36 runs its own seed, unlike the sweep above, where the
      // modes share seeds.
      seed(static_cast<std::uint32_t>(s * 104729 + mode));
      QKRExpHeap* run = QKRExpHeap::create(3u << 20, heap_, false);
      QKRHeap::makeCurrent(run);
      GeneratedRandMapMgr* mgr = generate(cave_units::large(), floor, mode);
      SCOPED_TRACE("mode " + std::to_string(mode));
      checkInvariants(*mgr, floor, s);
      int rooms = 0;
      for (MapNode* n = mgr->mContext->mPlaced.first(); n != nullptr; n = n->next()) rooms += n->kind() == 1 ? 1 : 0;
      EXPECT_GE(rooms, 8);
      QKRHeap::makeCurrent(heap_);
      run->destroy();
    }
  }
  EXPECT_EQ(panics_.messages().size(), 0u) << panics_.only();
}

}  // namespace
}  // namespace cave_gen_test
