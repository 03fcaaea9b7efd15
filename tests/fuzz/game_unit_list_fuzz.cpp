// Fuzz target: a floor's unit list (entry, door and link counts past the
// text, door directions out of range, cut files) and a spawn-point list
// ("layout.txt") from the same bytes. The readers never read past the
// text, never loop, and every door they keep faces 0 to 3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Cave/ObjectLayout.h"
#include "Game/MapUnits.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    int count = 0;
    Game::MapUnitInterface* units = Game::readUnitList(stream, count);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (int i = 0; i < count; ++i) {
      Game::MapUnitInterface& unit = units[i];
      if (unit.mMapUnit == nullptr || unit.mMapUnit->mName != unit.mUnitName) std::abort();
      if (unit.mDoorCount != unit.mDoors.getChildCount()) std::abort();
      for (CNode* n = unit.mDoors.getChild(); n != nullptr; n = n->getNext()) {
        auto* door = static_cast<Game::Door*>(n);
        if (door->mDirection < 0 || door->mDirection > 3) std::abort();
        if (door->getChildCount() != door->mLinkCount) std::abort();
      }
    }
    delete[] units;

    RamStream layout(bytes.data(), static_cast<int>(bytes.size()));
    layout.setTextMode();
    Game::Cave::BaseGen spawns;
    spawns.read(layout);
    if (layout.mPosition > static_cast<int>(bytes.size())) std::abort();
    if (spawns.getChildCount() > static_cast<int>(size)) std::abort();
  }
  return 0;
}
