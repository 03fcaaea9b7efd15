// Fuzz target: sequence blocks come from the disc's sequence archive and
// from mods. The input is one block, played by a root track for 2,000
// sub-frames with a pool of child tracks, notes on the built-in waveforms
// and ports written from outside. The block is an exact heap copy: any read
// past it, any write past a table of the track, and any loop that never
// waits (the run must come back every sub-frame) is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASVoice.h"
#include "qas_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (64u << 10)) return 0;
  if (qas_fuzz::freshKit(true) == nullptr) return 0;
  if (!QASTrack::initPool(32)) return 0;
  const std::vector<uint8_t> block(data, data + size);
  QASTrack root;
  root.startRoot(block.empty() ? nullptr : block.data(), static_cast<std::uint32_t>(size));
  root.startPlaying();
  for (int i = 0; i < 2000; ++i) {
    if ((i & 63) == 0) {
      root.writePortExt(static_cast<std::uint32_t>(i >> 6) & 15, static_cast<std::uint16_t>(i));
      root.raiseInterrupt(5);
    }
    QASDriver::updateSubFrame();
    // The mixer's part: a released voice ends.
    QASVoiceBlock* blocks = QASVoiceSlot::getBlocks();
    for (int v = 0; v < QASVoice::kSlots; ++v) {
      if (blocks[v].mActive != 0 && blocks[v].mReleaseRequest != 0) blocks[v].mEnded = 1;
    }
  }
  QASDriver::rejectCallback(&QASTrack::onSubFrame, &root);
  root.close();
  return 0;
}
