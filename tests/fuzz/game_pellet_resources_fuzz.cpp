// Fuzz target: a treasure list and the archive its files come from, both
// from the input (the list text up to the first zero byte, the archive
// image after it). The archive is mounted in memory as the configs'
// archive and the kind's texts archive; every config is marked used, its
// model, animation list and collision file loaded and a pellet of it
// born. Any count, name, key or archive ends in loaded files or a
// refusal with a message, never a read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/PelletMgr.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t textSize = cut != nullptr ? static_cast<size_t>(cut - data) : size;
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Game::PelletList::clear();
  Game::PelletList::Mgr::createEmpty();
  {
    std::vector<uint8_t> text(data, data + textSize);
    text.push_back('\n');
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    Game::PelletList::Mgr::sInstance->mLists[3].read(stream);
  }
  QKRArchive* archive = nullptr;
  if (cut != nullptr && size - textSize > 1) {
    const auto imageSize = static_cast<std::uint32_t>(size - textSize - 1);
    void* image = QKRHeap::alloc(imageSize, 32, nullptr);
    if (image != nullptr) {
      std::memcpy(image, cut + 1, imageSize);
      archive = QKRArchive::mountMemory(image, imageSize, nullptr, 1);
    }
  }
  {
    auto* pellets = new Game::PelletMgr();
    Game::pelletMgr = pellets;
    Game::PelletOtakara::Mgr* treasures = Game::PelletOtakara::mgr;
    treasures->alloc(treasures->mObjectCount);
    const int count = treasures->getConfigList()->mCount;
    for (int i = 0; i < count; ++i) {
      treasures->setUse(i);
      treasures->loadUsedConfig(i, archive, archive);
    }
    for (int i = 0; i < count && i < 8; ++i) {
      Game::PelletInitArg arg;
      arg.mListKind = 3;
      arg.mConfigIndex = i;
      Game::Pellet* pellet = pellets->birth(arg);
      if (pellet == nullptr) continue;
      // A model exists only for a config whose model loaded.
      if (pellet->mModel != nullptr && treasures->getModelData(i) == nullptr) std::abort();
      pellet->kill(nullptr);
    }
    Game::pelletMgr = nullptr;
    delete pellets;
  }
  if (archive != nullptr) archive->dismount();
  Game::PelletList::clear();
  return 0;
}
