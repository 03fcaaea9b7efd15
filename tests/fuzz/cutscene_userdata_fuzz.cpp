// Fuzz target: a cut scene's data items as the studio hands them to its
// scene objects (game actor, particle actor, plain actor), with the
// commands the animation track sends in between. The input is a run of
// records: a selector byte, a length byte, then that many bytes of data.
// Selector bits 0-1 pick the object, bit 2 sends a command first, bit 3
// runs the frame. Every record ends in its effect or a fatal report (which
// returns here); reads stay inside the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Navi.h"
#include "Game/QSTObject.h"
#include "Quarto/QStudio/QStudioDataItem.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/SysPanic.h"

namespace {
void quiet(const char*, int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Sys::PanicHook previous = Sys::setPanicHook(&quiet);
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    auto* creature = new Game::Navi(0);
    auto* game = new Game::T2QST::ObjectGameActor("*fuzz", nullptr, creature);
    auto* particle = new Game::T2QST::ObjectParticleActor("@fuzz@forest", nullptr, nullptr);
    auto* plain = new Game::T2QST::ObjectActor("fuzz", nullptr);
    Game::T2QST::ObjectActor* objects[3] = {game, particle, plain};
    size_t at = 0;
    while (at + 2 <= size) {
      const uint8_t selector = data[at];
      const size_t length = data[at + 1];
      at += 2;
      const size_t take = length < size - at ? length : size - at;
      // A copy of exactly the record's bytes, so a read past it is caught.
      std::vector<uint8_t> record(data + at, data + at + take);
      at += take;
      Game::T2QST::ObjectActor* object = objects[(selector & 3) % 3];
      if ((selector & 4) != 0) object->setAnimation(selector >> 4);
      object->setData(selector, record.data(), static_cast<uint32_t>(record.size()));
      QStudio::TDataItem item;
      if (QStudio::readDataItem(record.data(), static_cast<uint32_t>(record.size()), &item)) {
        if (item.mElements < record.data() || item.mElements + item.mLength > record.data() + record.size()) {
          std::abort();
        }
      }
      if ((selector & 8) != 0) object->update();
      if (game->mCommandCount > Game::T2QST::ObjectGameActor::kMaxCommands) std::abort();
    }
    game->end();
    delete plain;
    delete particle;
    delete game;
    delete creature;
  }
  Sys::setPanicHook(previous);
  return 0;
}
