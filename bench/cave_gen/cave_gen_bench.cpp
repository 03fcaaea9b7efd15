// Fixed-seed floors of the random cave generator: the synthetic unit set
// and a 40-unit set with 8 rooms, each floor generated whole (layout,
// start, exits, enemies, items, gates, radar image) and, for the same
// seeds in the same run, the layout step alone (its draws start right
// after the context's, so its floors differ from the whole floors').
// Prints milliseconds and draws per floor for both, and how many layouts
// stayed open.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/Cave/RandMapUnits.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "host_arena.h"
#include "qstl/os/rng.h"
#include "support/cave_units.h"
#include "sysCommonU/SysPanic.h"

namespace {

struct Result {
  double ms = 0.0;
  double draws = 0.0;
  // Floors whose layout stayed open (made again by the whole floor).
  int open = 0;
};

Result run(const std::vector<cave_units::UnitDef>& defs, const cave_units::FloorDef& floorDef, int mode, int floors,
           bool layoutOnly) {
  Result result;
  QKRHeap* root = QKRHeap::getCurrentHeap();
  for (int f = 0; f < floors; ++f) {
    QKRExpHeap* heap = QKRExpHeap::create(4u << 20, root, false);
    QKRHeap::makeCurrent(heap);
    qstl::rng::srand(static_cast<std::uint32_t>(1000 + f));
    Game::MapUnitInterface* units = cave_units::build(defs);
    Game::Cave::FloorInfo* floor = cave_units::floor(floorDef);
    Game::Cave::resetDrawCount();
    const auto start = std::chrono::steady_clock::now();
    if (layoutOnly) {
      auto* context = new Game::Cave::RandMapContext(units, static_cast<int>(defs.size()), floor, false, nullptr, mode);
      auto* layout = new Game::Cave::RandMapUnit(context);
      layout->create();
      result.open += layout->openDoorCount() > 0 ? 1 : 0;
    } else {
      auto* mgr = new Game::Cave::GeneratedRandMapMgr(mode);
      mgr->setup(units, static_cast<int>(defs.size()), floor, false, nullptr);
      mgr->generate();
      result.open += mgr->mLayoutAttempts > 1 ? 1 : 0;
    }
    result.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.draws += static_cast<double>(Game::Cave::drawCount());
    QKRHeap::makeCurrent(root);
    heap->destroy();
  }
  result.ms /= floors;
  result.draws /= floors;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int floors = argc > 1 ? std::atoi(argv[1]) : 200;
  if (floors <= 0) return 1;
  bench::give_kit_arena(64u << 20);
  QKRExpHeap::createRoot(1, false);
  QMath::buildTables();
  cave_units::FloorDef large = cave_units::syntheticFloor();
  large.rooms = 8;
  large.enemies = 24;
  large.items = 6;
  large.gates = 4;
  struct Set {
    const char* name;
    std::vector<cave_units::UnitDef> units;
    cave_units::FloorDef floor;
  };
  const Set sets[] = {{"synthetic (8 units)", cave_units::synthetic(), cave_units::syntheticFloor()},
                      {"large (40 units, 8 rooms)", cave_units::large(), large}};
  std::printf("%d fixed-seed floors a row, story mode\n", floors);
  for (const Set& set : sets) {
    const Result whole = run(set.units, set.floor, 0, floors, false);
    const Result layout = run(set.units, set.floor, 0, floors, true);
    std::printf("%-28s floor %8.3f ms %8.0f draws (%d remade)   layout alone %8.3f ms %8.0f draws (%d open)\n",
                set.name, whole.ms, whole.draws, whole.open, layout.ms, layout.draws, layout.open);
  }
  return 0;
}
