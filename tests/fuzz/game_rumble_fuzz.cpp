// Fuzz target: the rumble manager's texts. The input is read as the
// rumble parameters and as the rumble data table (counts past the text,
// negative counts, cut curves, times out of order or not numbers); every
// entry is then played on a channel. Readers never read past the text and
// never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/RumbleMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "fuzz/kit_arena.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {
void ignoreMotor(std::int32_t, std::uint32_t) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRHeap* root = fuzz_kit::rootHeap();
  if (root == nullptr) std::abort();
  QKRExpHeap* heap = QKRExpHeap::create(4u << 20, root, false);
  if (heap == nullptr) std::abort();
  QKRHeap::makeCurrent(heap);
  const Sys::PanicHook previous = Sys::setPanicHook(&fuzz_kit::ignorePanic);
  const QUTGamePad::MotorSink sink = QUTGamePad::sMotorSink;
  QUTGamePad::sMotorSink = &ignoreMotor;
  {
    std::vector<uint8_t> bytes(data, data + size);
    Game::RumbleParms parms;
    RamStream parmStream(bytes.data(), static_cast<int>(bytes.size()));
    parmStream.setTextMode();
    parms.read(parmStream);
    if (parmStream.mPosition > static_cast<int>(bytes.size())) std::abort();

    auto* table = new Game::RumbleDataMgr();
    RamStream dataStream(bytes.data(), static_cast<int>(bytes.size()));
    dataStream.setTextMode();
    table->read(dataStream);
    if (dataStream.mPosition > static_cast<int>(bytes.size())) std::abort();
    if (table->mCount > static_cast<int>(size)) std::abort();
    auto* channel = new Game::RumbleChannel(0);
    channel->reset(table);
    const int entries = table->mCount < 32 ? table->mCount : 32;
    for (int number = -1; number <= entries + 17; ++number) {
      channel->start(number, 1.0f);
      channel->update(0.25f);
      if (channel->getRunningCount() > Game::RumbleChannel::kNodeCount) std::abort();
    }
    for (int frame = 0; frame < 8; ++frame) channel->update(1.0f);
    channel->stopAll();
    delete channel;
    delete table;
  }
  QUTGamePad::sMotorSink = sink;
  Sys::setPanicHook(previous);
  QKRHeap::makeCurrent(root);
  heap->destroy();
  return 0;
}
