// Fuzz target: a pellet configuration list read from arbitrary text (counts
// negative, larger than the text or the bound, cut blocks, unknown keys,
// long names, every key of a block). Every input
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
    if (list.mCount < 0 || list.mCount > Game::PelletConfigList::kMaxConfigs) std::abort();
    if (static_cast<size_t>(list.mCount) > size) std::abort();
    if ((list.mCount == 0) != (list.mConfigs == nullptr)) std::abort();
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (int i = 0; i < list.mCount; ++i) {
      Game::PelletConfig* config = list.getConfig(i);
      if (config->mIndex != i || config->mIndirectMode > 2) std::abort();
      if (list.getPelletConfigByDictionaryNo(config->mParms.mDictionary() - 1) == nullptr) std::abort();
      if (config->mParms.mName.mData != nullptr && list.getPelletConfig(config->mParms.mName.mData) == nullptr) {
        std::abort();
      }
    }
    list.getPelletConfig("a");
    // Outside the list: null, and a refused assertion.
    if (list.getConfig(list.mCount) != nullptr || list.getPelletConfigAt(list.mCount) != nullptr) std::abort();
  }
  return 0;
}
