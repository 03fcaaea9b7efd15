// Fuzz target: a nest's generator settings (in both settings versions), its
// animation list and its collision text, each a part of the input split at
// '@': the settings decide which nest a generator makes, the list and the
// text go to the nests' manager, and the three kinds are born, their legs
// and feet asked for, their animations started and their key events sent.
// Bad settings fall back to the blue onyon, malformed lists and texts are
// refused or kept to what was read, and no part is indexed beyond what the
// text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/Onyon.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

std::vector<std::string> splitInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(3);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '@' && part < 2) {
      ++part;
      continue;
    }
    parts[part].push_back(static_cast<char>(data[i]));
  }
  return parts;
}

void keyEvent(Game::Onyon* onyon, int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  onyon->onKeyEvent(event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<std::string> parts = splitInput(data, size);
    auto* mgr = new Game::ItemOnyon::Mgr();
    Game::ItemOnyon::mgr = mgr;
    for (const char* version : {"0000", "0001"}) {
      std::string text = parts[0];
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      Game::GenOnyonParm parm;
      char code[5] = {version[0], version[1], version[2], version[3], 0};
      mgr->generatorRead(stream, &parm, makeFourCharId(code));
      if (stream.mPosition > static_cast<int>(text.size())) std::abort();
      mgr->generatorBirth(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.5f, 0.0f), &parm);
    }
    {
      std::string text = parts[1];
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      mgr->mAnimMgr[0] = new SysShape::AnimMgr();
      mgr->mAnimMgr[0]->read(stream);
      if (stream.mPosition > static_cast<int>(text.size())) std::abort();
    }
    {
      std::string text = parts[2];
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      mgr->mCollFactory[0] = new Game::CollPartFactory();
      if (!mgr->mCollFactory[0]->readText(stream)) {
        delete mgr->mCollFactory[0];
        mgr->mCollFactory[0] = nullptr;
      }
      if (stream.mPosition > static_cast<int>(text.size())) std::abort();
    }
    for (int kind = 0; kind < 3; ++kind) {
      Game::Onyon* onyon = mgr->birth(kind, kind);
      if (onyon == nullptr) continue;
      onyon->setPosition(Vector3f(10.0f, 0.0f, -4.0f), false);
      for (int i = 0; i < 3; ++i) {
        onyon->getLegPart(i);
        onyon->getFootPart(i);
      }
      for (int id = 0; id < 5; ++id) {
        onyon->startAnimation(id, true);
        onyon->mSeedsPending = static_cast<std::uint16_t>(id);
        for (const int type : {0, 1, 100, 1000}) keyEvent(onyon, type);
        onyon->doItemUpdate(0.5f);
      }
    }
    for (int colour = 0; colour < 3; ++colour) mgr->getOnyon(colour);
    delete mgr;
    Game::ItemOnyon::mgr = nullptr;
  }
  return 0;
}
