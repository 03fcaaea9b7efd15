// Fuzz target: the buried sprouts' course-cache records (a head byte and a
// position each; cut records, colours and heads out of range, positions
// of any value) loaded into the pool of 100, then the plant creatures'
// parameter block read from the same bytes and the restored sprouts run
// through their growth for a few seconds. Whatever the bytes: no more
// sprouts than the pool holds, every sprout's colour 0 to 6 and head 0 to
// 2, and the statistics count exactly the sprouts in use; the records
// saved again read back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/GameStat.h"
#include "Game/ItemTuffhead.h"
#include "Game/TuffMgr.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Game::GameStat::clear();
  {
    auto* tuffs = new Game::TuffMgr();
    Game::tuffMgr = tuffs;
    {
      std::string bytes(reinterpret_cast<const char*>(data), size);
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      stream.setTextMode();
      if (tuffs->mParms != nullptr) tuffs->mParms->read(stream);
    }
    auto* mgr = new Game::ItemTuffhead::Mgr();
    Game::ItemTuffhead::mgr = mgr;
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setBinaryMode();
    for (int i = 0; i < 200 && !stream.atEnd(); ++i) {
      const int before = stream.mPosition;
      Game::ItemTuffhead::Item* sprout = mgr->birth();
      if (sprout == nullptr) break;
      Game::ItemTuffhead::InitArg arg;
      arg.mStartSprouted = 1;
      sprout->init(&arg);
      sprout->loadFromCache(stream);
      if (stream.mPosition <= before) std::abort();
    }
    auto check = [&] {
      int live = 0;
      mgr->forEach([&](Game::ItemTuffhead::Item& sprout) {
        ++live;
        if (sprout.mColour < 0 || sprout.mColour > 6 || sprout.mHead < 0 || sprout.mHead > 2) std::abort();
      });
      if (live > Game::ItemTuffhead::Mgr::kCapacity) std::abort();
      if (Game::GameStat::sproutTuffs.total() != live) std::abort();
    };
    check();
    std::vector<uint8_t> saved(13u * Game::ItemTuffhead::Mgr::kCapacity);
    RamStream out(saved.data(), static_cast<int>(saved.size()));
    out.setBinaryMode();
    int count = 0;
    mgr->forEach([&](Game::ItemTuffhead::Item& sprout) {
      sprout.saveToCache(out);
      ++count;
    });
    for (int frame = 0; frame < 180; ++frame) {
      mgr->forEach([](Game::ItemTuffhead::Item& sprout) { sprout.doAI(); });
      check();
    }
    mgr->killAll();
    if (mgr->getChildCount() != 0) std::abort();
    Game::GameStat::clear();
    RamStream back(saved.data(), out.mPosition);
    back.setBinaryMode();
    for (int i = 0; i < count; ++i) {
      Game::ItemTuffhead::Item* sprout = mgr->birth();
      if (sprout == nullptr) std::abort();
      Game::ItemTuffhead::InitArg arg;
      arg.mStartSprouted = 1;
      sprout->init(&arg);
      if (!sprout->loadFromCache(back)) std::abort();
    }
    check();
    Game::ItemTuffhead::mgr = nullptr;
    delete mgr;
    Game::tuffMgr = nullptr;
    delete tuffs;
  }
  Game::GameStat::clear();
  return 0;
}
