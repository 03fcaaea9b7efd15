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
#include "sysVTU/AramMgr.h"
#include "vesper/os/memory.h"

namespace {

constexpr std::uint32_t kArenaSize = 8u << 20;

// One kit root heap over a host arena for the whole run; each input gets a
// heap of its own, destroyed with everything in it.
QKRHeap* rootHeap() {
  static QKRHeap* root = [] {
    static std::vector<std::uint64_t> arena(kArenaSize / 8);
    auto* start = reinterpret_cast<char*>(arena.data());
    vesper::os::set_arena_lo(start);
    vesper::os::set_arena_hi(start + kArenaSize);
    return static_cast<QKRHeap*>(QKRExpHeap::createRoot(1, false));
  }();
  return root;
}

void ignore(const char*, int, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRHeap* root = rootHeap();
  if (root == nullptr) std::abort();
  QKRExpHeap* heap = QKRExpHeap::create(6u << 20, root, false);
  if (heap == nullptr) std::abort();
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&ignore);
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
