// Fuzz target: an insect swarm kind's "parms.txt" read into its weight
// sets, then a swarm generator record read from the same bytes in text and
// binary form, the swarm born from it, flown for a few frames with the
// blend drifting over the sets read, and every insect swatted. A count
// beyond what the bytes can hold is refused without building sets; a file
// without a set is refused by name; no set or insect is indexed beyond
// its list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Game/ItemUjamushi.h"
#include "Game/ItemWeed.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

int panics = 0;
void countPanic(const char*, int, const char*) { ++panics; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  const Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  {
    auto* mgr = new Game::ItemUjamushi::Mgr();
    Game::ItemUjamushi::mgr = mgr;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    panics = 0;
    mgr->readParmSets(bytes.data(), static_cast<int>(bytes.size()));
    const int sets = mgr->mParmSets.getChildCount();
    if (sets > static_cast<int>(size)) std::abort();
    if (sets == 0 && panics == 0) std::abort();
    if (sets == 0) {
      // The game stops there; the fuzzer goes on with one set.
      mgr->mParmSets.add(new Game::ItemUjamushi::BoidParameter::TNode());
    }
    for (const bool text : {true, false}) {
      std::string record(reinterpret_cast<const char*>(data), size);
      RamStream stream(record.data(), static_cast<int>(record.size()));
      if (text) {
        stream.setTextMode();
      } else {
        stream.setBinaryMode();
      }
      Game::ItemUjamushi::GenUjamushiParm parm;
      mgr->generatorRead(stream, &parm, makeFourCharId("0000"));
      // Keep the flock small enough for the fuzzer's pace.
      if (parm.mCount > 64) parm.mCount = 64;
      Game::BaseItem* born = mgr->generatorBirth(Vector3f(3.0f, 1.0f, -2.0f), Vector3f(0.0f, 0.0f, 0.0f), &parm);
      if (born == nullptr) continue;
      auto* item = static_cast<Game::ItemUjamushi::Item*>(born);
      for (int frame = 0; frame < 90; ++frame) {
        item->doAnimation();
        if (item->mBlendA < 0 || item->mBlendA >= mgr->mParmSets.getChildCount()) std::abort();
        if (item->mBlendB < 0 || item->mBlendB >= mgr->mParmSets.getChildCount()) std::abort();
      }
      Game::BaseFlockMgr* flock = item->getFlockMgr();
      const int capacity = flock != nullptr ? flock->getMaxObjects() : 0;
      for (int i = 0; i < capacity; ++i) {
        Game::InteractFlockAttack hit(nullptr, i, 1000.0f);
        item->stimulate(hit);
      }
      if (flock != nullptr && flock->getNumObjects() != 0) std::abort();
    }
    delete mgr;
    Game::ItemUjamushi::mgr = nullptr;
  }
  Sys::setPanicHook(previous);
  return 0;
}
