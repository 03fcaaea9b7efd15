// Fuzz target: generator files of every version, read as text and as
// binary into a generator manager (counts past the data, cut records,
// unknown or half-known kinds, bodies without their managers), and each
// byte string read as one compact record; every generator read is written
// again, full and compact, into a bounded buffer and read back. Readers
// never read past the data and never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Generator.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

void writeBack(Game::Generator& g) {
  for (bool compact : {false, true}) {
    static std::uint8_t block[8192];
    Game::Generator::sCompactMode = compact;
    RamStream out(block, sizeof block);
    g.write(out);
    if (out.mPosition > static_cast<int>(sizeof block)) std::abort();
    RamStream in(block, out.mPosition);
    auto* copy = new Game::Generator();
    copy->read(in);
    if (in.mPosition > out.mPosition) std::abort();
    delete copy;
    Game::Generator::sCompactMode = false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Game::GenObjectFactory::deleteInstance();
  Game::GenObjectFactory::createInstance();
  Game::GenObjectFactory::registerStandardKinds();
  {
    std::vector<uint8_t> bytes(data, data + size);
    for (int form = 0; form < 2; ++form) {
      auto* mgr = new Game::GeneratorMgr();
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      if (form == 0) stream.setTextMode();
      mgr->read(stream);
      if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
      if (mgr->getGeneratorCount() > static_cast<int>(size) + 1) std::abort();
      int listed = 0;
      for (Game::Generator* g = mgr->mFirstGenerator; g != nullptr && listed < 64; g = g->mNextGen, ++listed) {
        writeBack(*g);
      }
      delete mgr;
    }
    Game::Generator::sCompactMode = true;
    RamStream compact(bytes.data(), static_cast<int>(bytes.size()));
    auto* one = new Game::Generator();
    one->read(compact);
    Game::Generator::sCompactMode = false;
    if (compact.mPosition > static_cast<int>(bytes.size())) std::abort();
    writeBack(*one);
    delete one;
  }
  Game::GenObjectFactory::deleteInstance();
  return 0;
}
