// Fuzz target: the pellet configuration list and the cut-scene list read
// from arbitrary text (counts larger than the text, cut blocks, unknown
// versions, long names). Every input ends in a refusal or a list; the
// readers never read past the text and never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/MovieList.h"
#include "Game/PelletList.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/kit_arena.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRHeap* root = fuzz_kit::rootHeap();
  if (root == nullptr) std::abort();
  QKRExpHeap* heap = QKRExpHeap::create(6u << 20, root, false);
  if (heap == nullptr) std::abort();
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&fuzz_kit::ignorePanic);
  std::vector<uint8_t> bytes(data, data + size);
  {
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    Game::PelletConfigList list;
    list.read(stream);
    if (list.mCount < 0 || static_cast<size_t>(list.mCount) > size) std::abort();
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (int i = 0; i < list.mCount; ++i) {
      if (list.getConfig(i)->mIndex != i) std::abort();
    }
    list.getPelletConfig("a");
  }
  {
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    Game::MovieList movies{Game::MovieList::kFromText};
    movies.read(stream);
    if (movies.mRoot.getChildCount() != movies.mCount) std::abort();
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (CNode* node = movies.mRoot.getChild(); node != nullptr; node = node->getNext()) {
      const auto* entry = static_cast<const Game::MovieConfig*>(node);
      if (std::memchr(entry->mFolder, 0, sizeof entry->mFolder) == nullptr) std::abort();
      if (std::memchr(entry->mDemoName, 0, sizeof entry->mDemoName) == nullptr) std::abort();
    }
    movies.findConfig("s", nullptr);
  }
  Sys::setPanicHook(previous);
  QKRHeap::makeCurrent(root);
  heap->destroy();
  return 0;
}
