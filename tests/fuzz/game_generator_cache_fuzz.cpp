// Fuzz target: the generator cache's save form, read as text and as
// binary (state bytes, course records, the arena's bookkeeping and bytes:
// sizes past the arena, records out of order or overlapping, cut data),
// then every course restored with its generators, creatures and tuff
// heads, counted, and saved again. The 40,960-byte arena is never read or
// written past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/GeneratorCache.h"
#include "Game/Generator.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Game::GenObjectFactory::deleteInstance();
  Game::GenObjectFactory::createInstance();
  Game::GenObjectFactory::registerStandardKinds();
  {
    std::vector<uint8_t> bytes(data, data + size);
    auto* heads = new Game::ItemTuffhead::Mgr();
    Game::ItemTuffhead::mgr = heads;
    auto* enemies = new Game::GeneralEnemyMgr();
    Game::generalEnemyMgr = enemies;
    for (int form = 0; form < 2; ++form) {
      auto* cache = new Game::GeneratorCache(3);
      Game::generatorCache = cache;
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      if (form == 0) stream.setTextMode();
      cache->read(stream);
      if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
      if (cache->mFreeOffset < 0 || cache->mFreeOffset > Game::GeneratorCache::kHeapSize) std::abort();
      cache->countTuffheads();
      cache->countTuffheads(2);
      for (int course = 0; course < 3; ++course) {
        cache->beginDay(course, nullptr, nullptr);
        if (cache->restoredCount() > Game::GeneratorCache::kMaxRestored) std::abort();
        cache->saveCourse(course);
        if (cache->mFreeOffset + cache->mFreeSize != cache->mHeapSize) std::abort();
      }
      static std::uint8_t out[50'000];
      RamStream back(out, sizeof out);
      cache->write(back);
      cache->clearAll();
      Game::generatorCache = nullptr;
      delete cache;
    }
    Game::ItemTuffhead::mgr = nullptr;
    Game::generalEnemyMgr = nullptr;
    delete enemies;
    delete heads;
  }
  Game::GenObjectFactory::deleteInstance();
  return 0;
}
