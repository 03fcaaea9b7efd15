// Fuzz target: a weed patch's generator record, read in both local
// versions in text and binary form, then the patch born from it, placed,
// run for a frame and every member struck twice. A count from the file,
// negative, zero or large, gives a patch of that many members at most; no
// member is indexed beyond the patch's array.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Game/ItemWeed.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    auto* mgr = new Game::ItemWeed::Mgr();
    Game::ItemWeed::mgr = mgr;
    for (const bool text : {true, false}) {
      for (const char* version : {"0000", "0001"}) {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
        if (text) {
          stream.setTextMode();
        } else {
          stream.setBinaryMode();
        }
        Game::ItemWeed::GenWeedParm parm;
        char code[5] = {version[0], version[1], version[2], version[3], 0};
        mgr->generatorRead(stream, &parm, makeFourCharId(code));
        if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
        Game::BaseItem* born = mgr->generatorBirth(Vector3f(3.0f, 1.0f, -2.0f), Vector3f(0.0f, 0.0f, 0.0f), &parm);
        if (born == nullptr) continue;
        auto* item = static_cast<Game::ItemWeed::Item*>(born);
        item->doAnimation();
        Game::BaseFlockMgr* flock = item->getFlockMgr();
        const int capacity = flock != nullptr ? flock->getMaxObjects() : 0;
        if (capacity > (parm.mCount > 0 ? parm.mCount : 0)) std::abort();
        for (int pass = 0; pass < 2; ++pass) {
          for (int i = 0; i < capacity; ++i) {
            Game::InteractFlockAttack hit(nullptr, i, 1.0f);
            item->stimulate(hit);
          }
        }
        if (flock != nullptr && flock->getNumObjects() != 0) std::abort();
        item->doAnimation();
        if (capacity > 0 && item->isAlive()) std::abort();
      }
    }
    delete mgr;
    Game::ItemWeed::mgr = nullptr;
  }
  return 0;
}
