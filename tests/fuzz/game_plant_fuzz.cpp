// Fuzz target: a fruit plant kind's parameter file read into its block,
// then a plant generator record read from the same bytes in both local
// versions, text and binary, the plant born from it and run for a few
// seconds of play with hits, a wither and a revive. Whatever the values,
// the plant keeps at most five fruit and its stage within 0 to 3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Game/ItemPlant.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    auto* mgr = new Game::ItemPlant::Mgr();
    Game::ItemPlant::mgr = mgr;
    {
      std::string bytes(reinterpret_cast<const char*>(data), size);
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      stream.setTextMode();
      if (mgr->mParms != nullptr) mgr->mParms->mPlantParms.read(stream);
    }
    for (const bool text : {true, false}) {
      for (const char* version : {"0000", "0001"}) {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
        if (text) {
          stream.setTextMode();
        } else {
          stream.setBinaryMode();
        }
        Game::ItemPlant::GenPlantParm parm;
        char code[5] = {version[0], version[1], version[2], version[3], 0};
        mgr->generatorRead(stream, &parm, makeFourCharId(code));
        Game::BaseItem* born = mgr->generatorBirth(Vector3f(3.0f, 1.0f, -2.0f), Vector3f(0.0f, 7.0f, 0.0f), &parm);
        if (born == nullptr) continue;
        auto* plant = static_cast<Game::ItemPlant::Item*>(born);
        if (plant->mFaceDir < 0.0f || plant->mFaceDir >= 6.2831855f) std::abort();
        for (int frame = 0; frame < 240; ++frame) {
          plant->doAnimation();
          if (frame % 40 == 0) {
            Game::InteractAttack attack(nullptr, 120.0f, nullptr);
            plant->stimulate(attack);
          }
          if (frame == 120) {
            Game::InteractFarmKarero wither(nullptr, 1.0f);
            plant->stimulate(wither);
          }
          if (frame == 150) {
            Game::InteractFarmHaero grow(nullptr, 1.0f);
            plant->stimulate(grow);
          }
          if (plant->getFruitCount() > 5 || plant->mStage < 0 || plant->mStage > 3) std::abort();
        }
      }
    }
    delete mgr;
    Game::ItemPlant::mgr = nullptr;
  }
  return 0;
}
