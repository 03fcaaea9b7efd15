// Fuzz target: the body of a pellet generator record (manager id, rotation,
// local version, then the kind's part) read as text (first byte odd) or
// binary through the five kind managers, its config marked used and its
// pellet born. A number record's colour outside the table, a config past
// its list and the records of carcasses and fruit are refused; a born
// pellet is of the record's kind with its colour inside its table; the
// kind part writes back and reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/GenObjects.h"
#include "Game/PelletMgr.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

void ignorePanic(const char*, int, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Sys::PanicHook previous = Sys::setPanicHook(&ignorePanic);
  Game::PelletList::clear();
  for (const char* name : {"number1", "number5", "number10", "number20"}) Game::PelletList::add(0, name);
  Game::PelletList::add(1, "carcass");
  Game::PelletList::add(2, "fruit");
  for (const char* name : {"t0", "t1", "t2"}) Game::PelletList::add(3, name);
  for (const char* name : {"key", "spray"}) Game::PelletList::add(4, name);
  {
    auto* pellets = new Game::PelletMgr();
    Game::pelletMgr = pellets;
    pellets->setupResources();
    const bool text = (data[0] & 1) != 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    bytes.push_back(0);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size() - 1));
    if (text) stream.setTextMode();
    auto* gen = new Game::GenPellet();
    gen->readBody(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    if (!stream.hasFailed() && gen->mMgr != nullptr && gen->mParm != nullptr) {
      gen->registerUse(nullptr, false);
      Game::GenArg arg;
      arg.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
      if (Game::Creature* made = gen->birth(arg)) {
        auto* pellet = static_cast<Game::Pellet*>(made);
        const int kind = pellet->getKind();
        if (kind != gen->mMgr->getMgrID() || kind == 1 || kind == 2) std::abort();
        if (kind == 0 && (pellet->mColour < 0 || pellet->mColour > 2)) std::abort();
        if (pellet->getConfig() == nullptr) std::abort();
      }
      std::uint8_t block[64];
      RamStream out(block, sizeof block);
      gen->mMgr->generatorWrite(out, gen->mParm);
      Game::PelletGenParm* again = gen->mMgr->createGenParm();
      RamStream in(block, out.mPosition);
      gen->mMgr->generatorRead(in, again, 0);
      if (again->mConfigIndex != gen->mParm->mConfigIndex) std::abort();
      delete again;
    }
    delete gen;
    Game::pelletMgr = nullptr;
    delete pellets;
  }
  Game::PelletList::clear();
  Sys::setPanicHook(previous);
  return 0;
}
