// Fuzz target: the cut-scene list read from arbitrary text (entry counts
// larger than the text, unknown version tags, names blocks cut short or
// with long names, map names of any length). Every input ends in a list or
// the stream's refusal; names stay zero-terminated inside their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/MovieConfig.h"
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
    Game::MovieList list;
    list.read(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (CNode* node = list.mRoot.getChild(); node != nullptr; node = node->getNext()) {
      const auto* entry = static_cast<Game::MovieConfig*>(node);
      if (std::memchr(entry->mDemoName, 0, sizeof entry->mDemoName) == nullptr) std::abort();
      if (std::memchr(entry->mFolder, 0, sizeof entry->mFolder) == nullptr) std::abort();
      if (std::memchr(entry->mMapName, 0, sizeof entry->mMapName) == nullptr) std::abort();
    }
    list.findConfig("x01", "d");
  }
  return 0;
}
