// Fuzz target: the picture book's "setting.ini" over its defaults (cut
// files, enemy counts far beyond the table or negative, names longer than
// their field, blocks without "_eof"), then the colour blend at every
// period. Refused data never indexes past a table and the reader never
// loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/IllustratedBookParms.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {
const char* treasureName(int) { return "treasure"; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  {
    auto* parms = new Game::IllustratedBook::Parms(4, &treasureName);
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    parms->read(stream);
    for (int period = -1; period <= 4; ++period) parms->mColors.blend(period, 0.4f);
    for (int j = 0; j < parms->mItems->mCount; ++j) {
      if (parms->mItems->mItems[j].getPositionIndex() >= Game::IllustratedBook::PositionParmsList::kCount) std::abort();
    }
    delete parms;
  }
  return 0;
}
