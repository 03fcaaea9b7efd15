// Fuzz target: "waterbox.txt" read into a sea manager (counts past the
// text, cut files, boxes inside out or not-a-number), then every box's
// water tests and a placement through a turned room matrix. The reader
// never reads past the text and never loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/SeaMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    // Without a disc the water model is missing (its report is ignored).
    auto* sea = new Game::SeaMgr();
    sea->read(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    if (sea->getChildCount() > static_cast<int>(size)) std::abort();
    const Matrix34 turn = {{{0, 0, -1, 340}, {0, 1, 0, 0}, {1, 0, 0, 170}}};
    auto* floor = new Game::SeaMgr();
    floor->addWaterBoxes(*sea, turn);
    if (floor->getChildCount() != sea->getChildCount()) std::abort();
    const Sys::Sphere probes[] = {{Vector3f(0, 0, 0), 1.0f}, {Vector3f(100, -5, 50), 20.0f},
                                  {Vector3f(-1e30f, 1e30f, 0), 1e30f}};
    for (const Sys::Sphere& probe : probes) {
      sea->findWater(probe);
      sea->findWater2(probe);
    }
    delete floor;
    delete sea;
  }
  return 0;
}
