// The cave generator's determinism scene.
#include "plugProjectEskelinU/determinism/CaveGenScene.h"

#include <cinttypes>
#include <cstdio>

#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapContext.h"
#include "Game/Cave/RandMapMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/os/rng.h"
#include "support/cave_units.h"
#include "support/fnv1a.h"
#include "sysCommonU/Stream.h"

namespace cave_gen_scene {

namespace {

// Two rooms joined by a straight, every other door closed by a cap; the
// second layout leaves doors open for the growth to close.
constexpr const char* kFixedLayouts =
    "1.0 2\n"
    "7 room_a 0 0 0  way_i 0 1 2  room_b 0 0 3  cap_end 0 0 6  cap_end 2 0 -1  cap_end 3 2 1  cap_end 1 -1 0\n"
    "2 room_a 0 0 0  way_i 0 1 2\n";

// Builds one floor in a 2 MiB heap of its own and hashes its serialised bytes. It returns 0 when
// the manager's own hash disagrees, so a mismatch prints as sixteen zeros.
std::uint64_t floorHash(const Floor& floor) {
  QKRHeap* parent = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(2u << 20, parent, false);
  QKRHeap::makeCurrent(heap);
  // Seeded anew for each floor, so a hash does not depend on the floors generated before it.
  qstl::rng::srand(floor.seed);
  Game::Cave::setDrawSource(nullptr, nullptr);
  const std::vector<cave_units::UnitDef> defs = cave_units::synthetic();
  Game::MapUnitInterface* units = cave_units::build(defs);
  Game::Cave::EditMapSet* edit = nullptr;
  // A layout of -1 leaves `edit` null; 0 or 1 picks an entry of kFixedLayouts once the whole text
  // is read.
  if (floor.layout >= 0) {
    std::string text(kFixedLayouts);
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    edit = new Game::Cave::EditMapSet();
    edit->read(stream);
    edit->select(floor.layout);
  }
  auto* mgr = new (heap, 4) Game::Cave::GeneratedRandMapMgr(floor.mode);
  mgr->setup(units, static_cast<int>(defs.size()), cave_units::floor(cave_units::syntheticFloor()), false, edit);
  mgr->generate();
  // The first call, with no buffer, only gives the size; the second fills the bytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(mgr->serialise(nullptr, 0)));
  mgr->serialise(bytes.data(), static_cast<int>(bytes.size()));
  const std::uint64_t hash = test_support::fnv1a64(test_support::kFnv1a64Basis, bytes.data(), bytes.size());
  // The digest's hash is the same fold of the same bytes.
  const std::uint64_t digest = mgr->floorHash();
  // Placement new needs the destructor called by hand, while the heap still holds the object. The
  // parent is made current again before the heap goes.
  mgr->~GeneratedRandMapMgr();
  QKRHeap::makeCurrent(parent);
  heap->destroy();
  return digest == hash ? hash : 0;
}

}  // namespace

const std::vector<Floor>& floors() {
  // Each row is name, mode, seed, layout. versus-7 and versus-fixed-7 differ only in the layout.
  // text() pairs names with hashes by index, so the order counts.
  static const std::vector<Floor> list = {
      {"story-1", 0, 1, -1},         {"story-77", 0, 77, -1},      {"story-4096", 0, 4096, -1},
      {"versus-7", 1, 7, -1},        {"versus-8", 1, 8, -1},       {"versus-fixed-7", 1, 7, 0},
      {"versus-fixed-open-3", 1, 3, 1}, {"challenge-5", 2, 5, -1}, {"challenge2p-9", 3, 9, -1},
  };
  return list;
}

std::vector<std::uint64_t> run(bool shuffleHeap) {
  std::vector<void*> held;
  if (shuffleHeap) {
    // Sizes run from 24 to 264 in steps of 40: i = 8 gives 64. Freeing the even entries leaves
    // holes between the odd ones, which stay held until all floors are hashed.
    for (int i = 0; i < 64; ++i) held.push_back(QKRHeap::alloc(static_cast<std::uint32_t>(24 + 40 * (i % 7)), 4, nullptr));
    for (std::size_t i = 0; i < held.size(); i += 2) QKRHeap::freeFromAnyHeap(held[i]);
  }
  std::vector<std::uint64_t> out;
  for (const Floor& floor : floors()) out.push_back(floorHash(floor));
  for (std::size_t i = 1; i < held.size(); i += 2) QKRHeap::freeFromAnyHeap(held[i]);
  return out;
}

std::string text(const std::vector<std::uint64_t>& hashes) {
  std::string out;
  char line[96];
  // Stops at the shorter of the two lists, so surplus hashes are dropped.
  for (std::size_t i = 0; i < hashes.size() && i < floors().size(); ++i) {
    std::snprintf(line, sizeof line, "%s %016" PRIx64 "\n", floors()[i].name, hashes[i]);
    out += line;
  }
  return out;
}

}  // namespace cave_gen_scene
