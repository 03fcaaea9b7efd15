// Fuzz target: wave-bank files come from the disc and from mods. The input
// is a whole wave-bank file, parsed from an exact heap copy into a simple
// or basic bank; every wave of a bank that parses is looked up and set up
// in a voice block, and every archive is loaded and erased (no disc: the
// loads are refused).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "qas_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QKRHeap* heap = qas_fuzz::freshKit(false);
  if (heap == nullptr) return 0;
  const std::vector<uint8_t> file(data, data + size);
  const void* bytes = file.empty() ? nullptr : file.data();
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  const std::int32_t groups = QASWaveBankParser::getGroupCount(bytes, n);
  QASWaveBank* bank = groups == 1 ? QASWaveBankParser::createSimpleWaveBank(bytes, n, heap)
                                  : QASWaveBankParser::createBasicWaveBank(bytes, n, heap);
  if (bank == nullptr) return 0;
  for (std::uint32_t id = 0; id < 4096; ++id) {
    QASWaveHandle* handle = bank->getWaveHandle(id);
    if (handle == nullptr) continue;
    QASVoiceBlock block{};
    block.setWave(handle->getWaveInfo(), 0x4000, id & 3);
    handle->getWavePtr();
  }
  for (std::uint32_t i = 0; i < 64; ++i) {
    QASWaveArc* arc = bank->getWaveArc(i);
    if (arc == nullptr) continue;
    arc->load(nullptr);
    arc->erase();
  }
  return 0;
}
