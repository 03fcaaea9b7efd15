// Fuzz target: the bank sections of the audio description as the sound
// layer's bank manager takes them. The input is parsed as an audio setup
// file with the bank manager's section hooks (offsets past the image,
// sizes past it, lists without their ending word, more than 255 banks);
// then every bank it took is registered and linked. Nothing is read
// outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASKernel.h"
#include "TSSystem/BankMgr.h"
#include "fuzz/game_input_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  QAInter::AudioSettings::setAudioHeap(input.heap());
  QASBankRegistry::setBankHeap(input.heap());
  QASBankRegistry::setWaveBankHeap(input.heap());
  {
    TSSystem::BankMgr* banks = TSSystem::BankMgr::createInstance();
    banks->initCallback();
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(length == 0 ? 4 : (length + 3) & ~3u, 32, input.heap()));
    if (length != 0) std::memcpy(image, data, length);
    QAInter::AudioSetupFile file;
    if (file.parse(image, length)) {
      for (std::uint32_t i = 0; i < banks->mInstCount; ++i) {
        const TSSystem::BankMgr::Entry& e = banks->mInstTable[i];
        if (e.data != nullptr && (e.data < image || e.data + e.size > image + length)) std::abort();
      }
      for (std::uint32_t i = 0; i < banks->mWaveCount; ++i) {
        const TSSystem::BankMgr::Entry& e = banks->mWaveTable[i];
        if (e.data != nullptr && (e.data < image || e.data + e.size > image + length)) std::abort();
      }
      if (banks->mInstCount != 0 && banks->mWaveCount != 0) banks->loadBanks();
    }
    delete banks;
  }
  // The registry and the hooks forget the input's heap.
  QASKernel::resetProcessState();
  QAIBasic::resetProcessState();
  QAInter::resetProcessState();
  return 0;
}
