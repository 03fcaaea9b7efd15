// Fuzz target: the bodies inside a save file's blocks, read on their own:
// the option body (the common save data's option bytes and the play common
// data's stream, 7,168-byte bound), the player body (the play data's card
// reader, 49,024-byte bound, for a story of two courses with three caves
// and pellet lists of three treasures, two items and one corpse, ending
// with the generator cache of the two courses) and a player summary from
// a slot header. The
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
#include "support/course_list.h"
#include "Game/Pellet.h"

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
      Game::PelletList::clear();
      for (const char* name : {"t0", "t1", "t2"}) Game::PelletList::add(3, name);
      for (const char* name : {"i0", "i1"}) Game::PelletList::add(4, name);
      Game::PelletList::add(1, "c0");
      {
        const test_support::CourseList courses{{"course0", {{"c0a0", 5}, {"c0a1", 3}}, 3, 9, 30},
                                               {"course1", {{"c1a0", 4}}, 3, 9, 40}};
        Game::GeneratorCache cache(2);
        Game::generatorCache = &cache;
        Game::PlayData play;
        if (play.read(stream)) {
          // What was read answers every query in range and writes back.
          (void)play.getCurrentCourseInfo();
          (void)play.getRepayLevel();
          (void)play.countCollected();
          std::vector<std::uint8_t> out(49'024);
          RamStream again(out.data(), static_cast<int>(out.size()));
          if (!play.write(again)) std::abort();
        }
        if (cache.mFreeOffset < 0 || cache.mFreeOffset + cache.mFreeSize != cache.mHeapSize) std::abort();
        Game::generatorCache = nullptr;
      }
      Game::PelletList::clear();
      break;
    }
    default: {
      std::uint8_t header[52] = {};
      if (!block.empty()) std::memcpy(header, block.data(), block.size() < 52 ? block.size() : 52);
      Game::MemoryCard::PlayerHeader summary;
      summary.decode(header);
      (void)summary.isEmpty();
      break;
    }
  }
  Sys::setPanicHook(previous);
  return 0;
}
