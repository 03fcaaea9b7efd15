// Fuzz target: the stage list read from arbitrary text (counts larger than
// the text, keys out of order, cut values), and the enemy resource list of
// the ARAM preload. Every input ends in the stream's refusal or a list;
// the readers never read past the text and never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/StageList.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "fuzz/kit_arena.h"
#include "sysVTU/AramMgr.h"

namespace {

using fuzz_kit::rootHeap;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRHeap* root = rootHeap();
  if (root == nullptr) std::abort();
  QKRExpHeap* heap = QKRExpHeap::create(6u << 20, root, false);
  if (heap == nullptr) std::abort();
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&fuzz_kit::ignorePanic);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    Game::StageList list;
    list.read(stream);
    if (list.getChildCount() > list.getCourseCount()) std::abort();
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
  }
  {
    ARAM::Mgr aram;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tufflet2ARAM::Mgr::listEnemyResources(text.data(), static_cast<int>(text.size()), true);
  }
  Sys::setPanicHook(previous);
  QKRHeap::makeCurrent(root);
  heap->destroy();
  return 0;
}
