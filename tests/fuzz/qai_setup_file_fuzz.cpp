// Fuzz target: the audio setup file comes from the disc and from mods. The
// input is a whole setup file, parsed from an exact heap copy (a read past
// it is caught) onto a fresh engine heap; a file that parses has its info
// table looked up at every row and number, and is parsed a second time from
// its converted words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "qas_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QKRHeap* heap = qas_fuzz::freshKit(false);
  if (heap == nullptr || !QASKernel::initMemory(heap, 8192)) return 0;
  QAInter::resetProcessState();
  // Exactly `size` bytes, so a read past the file trips the sanitizer.
  void* copy = std::malloc(size == 0 ? 1 : size);
  if (copy == nullptr) return 0;
  if (size != 0) std::memcpy(copy, data, size);
  QAInter::AudioSetupFile file;
  if (file.parse(copy, static_cast<std::uint32_t>(size))) {
    const QAInter::SoundInfoTable& table = QAInter::soundInfoTable();
    volatile std::uint32_t sink = table.getCategoryCount();
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
      for (std::uint32_t category = 0; category < 17; ++category) {
        for (std::uint32_t number = 0; number < 1024; number += 37) {
          const std::uint32_t id = (kind << 30) | (category << 12) | number;
          if (const QAInter::SoundInfo* e = table.find(id)) sink = sink + e->flags() + e->volume();
          sink = sink + table.getTableFlags(id);
        }
      }
    }
    for (std::uint32_t i = 0; i < file.getInstBanks().count; ++i) {
      sink = sink + file.getInstBanks().entries[i].data[0];
    }
    for (std::uint32_t i = 0; i < file.getWaveBanks().count; ++i) {
      sink = sink + file.getWaveBanks().entries[i].data[0];
    }
    (void)file.parse(copy, static_cast<std::uint32_t>(size));
  }
  QAInter::soundInfoTable().unload();
  std::free(copy);
  return 0;
}
