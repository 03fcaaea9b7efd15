// Fuzz target: the bodies inside a save file's blocks, read on their own:
// the option body (the common save data's option bytes and the play common
// data's stream, 7,168-byte bound), the player body (the play data's card
// reader, 49,024-byte bound, ending with the generator cache of three
// courses) and a player summary from a slot header. The
// first byte picks which; the rest is the block's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/GeneratorCache.h"
#include "Game/PlayData.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace {

void countPanic(const char*, int, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  const int kind = data[0] % 3;
  std::vector<std::uint8_t> block(data + 1, data + size);
  switch (kind) {
    case 0: {
      // Bound by the block as the card holds it, or less when shorter.
      const int bound = block.size() < 7168 ? static_cast<int>(block.size()) : 7168;
      RamStream stream(block.data(), bound);
      CommonSaveData common;
      common.readOptionBody(stream);
      break;
    }
    case 1: {
      const int bound = block.size() < 49'024 ? static_cast<int>(block.size()) : 49'024;
      RamStream stream(block.data(), bound);
      const fuzz_kit::InputHeap input_heap(1u << 20);
      Game::GeneratorCache cache(3);
      Game::generatorCache = &cache;
      Game::PlayData play;
      play.read(stream);
      if (cache.mFreeOffset < 0 || cache.mFreeOffset + cache.mFreeSize != cache.mHeapSize) std::abort();
      Game::generatorCache = nullptr;
      (void)play.getTuffCount(play.mCaveSaveData.mFloor);
      (void)play.getCurrentCourseInfo();
      break;
    }
    default: {
      std::uint8_t header[52] = {};
      std::memcpy(header, block.data(), block.size() < 52 ? block.size() : 52);
      Game::MemoryCard::PlayerHeader summary;
      summary.decode(header);
      (void)summary.isEmpty();
      break;
    }
  }
  Sys::setPanicHook(previous);
  return 0;
}
