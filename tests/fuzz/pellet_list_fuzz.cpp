// Fuzz target: a pellet configuration list read from arbitrary text (counts
// larger than the text, cut blocks, unknown keys, long names). Every input
// ends in a refusal or a list; the reader never reads past the text and
// never loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/PelletList.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  std::vector<uint8_t> bytes(data, data + size);
  {
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    Game::PelletConfigList list;
    list.read(stream);
    if (list.mCount < 0 || static_cast<size_t>(list.mCount) > size) std::abort();
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (int i = 0; i < list.mCount; ++i) {
      if (list.getConfig(i)->mIndex != i) std::abort();
    }
    list.getPelletConfig("a");
  }
  return 0;
}
