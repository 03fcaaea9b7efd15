// Fuzz target: a cave-information text as the map set-up reads it (the
// cave block, the floor-block count, each floor block with its enemy, item,
// gate and cap lists), from text of any shape. Reading never loops, and a
// file it accepts holds only values in range: counts, weights, floor
// ranges and caps within their limits, every list entry reachable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Cave/CaveInfo.h"
#include "Game/Pellet.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(1u << 20);
  Game::PelletList::clear();
  for (const char* name : {"t0", "t1"}) Game::PelletList::add(3, name);
  Game::PelletList::add(4, "spray");
  std::vector<uint8_t> bytes(data, data + size);
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  auto* info = new Game::Cave::CaveInfo();
  if (info->read(stream)) {
    for (CNode* n = info->mFloors.getChild(); n != nullptr; n = n->getNext()) {
      auto* floor = static_cast<Game::Cave::FloorInfo*>(n);
      const int first = floor->mParms.mFloorMin();
      const int last = floor->mParms.mFloorMax();
      if (first < 0 || last < first || last > 127) std::abort();
      if (floor->getTekiMax() < 0 || floor->getTekiMax() > 128 || floor->getGateMax() > 32) std::abort();
      if (floor->getRoomNum() < 1 || floor->getRoomNum() > 15) std::abort();
      if (floor->getTekiWeightSum() < 0 || floor->getItemWeightSum() < 0 || floor->getGateWeightSum() < 0) std::abort();
      for (int i = 0; i < floor->getCapInfoNum(); ++i) {
        if (Game::Cave::TekiInfo* teki = floor->getCapInfo(i)->getTekiInfo()) {
          if (teki->mWeight < 0) std::abort();
        }
      }
      (void)floor->hasEscapeFountain(last);
      (void)info->getFloorInfo(first);
    }
    info->zeroPelletPlantWeights();
  }
  delete info;
  Game::PelletList::clear();
  return 0;
}
