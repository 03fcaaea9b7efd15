// The audio system's banks and loads: the banks the setup file lists,
// registered when it ends and loaded at start-up or later, the bank-load
// markers, and the heap copies and disc loads the game asks for.
#include "Quarto/QAI/QAIBasic.h"

#include <cstring>

#include "QAI/QAIBasicShared.h"
#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"

using QAInter::AudioSettings;
using QAInter::basic::gRegisterBanksHook;

namespace {

// Registers the banks the setup file lists and loads their wave data. When the setup file ends,
// onSetupEnd lends its lists to the register hook, and registerBanks fills one group, state and
// load time per wave bank. loadBanksAtStart and loadBanksLater then each make one pass and hand
// the matching banks to loadWaveBank, whose disc notice ends in onBankLoaded. A bank's state goes
// from 0, registered, to 1, requested, and 2, loaded. The copy and file helpers stand apart from
// this path.
constexpr std::uint32_t kBankTableSize = 256;

}  // namespace

void* QAIBasic::copyToAudioHeap(const void* data, std::uint32_t size) {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr || data == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(size, 32, heap);
  if (block != nullptr) std::memcpy(block, data, size);
  return block;
}

void QAIBasic::loadFileToHeapTail(const char* path, void** out, std::uint32_t* sizeOut) {
  *out = nullptr;
  if (sizeOut != nullptr) *sizeOut = 0;
  QKRHeap* engine = QASKernel::getEngineHeap();
  if (engine == nullptr || path == nullptr) return;
  QKRDvdFile file;
  if (!file.open(path)) return;
  const auto length = static_cast<std::uint32_t>(file.fileSize());
  file.close();
  if (length == 0) return;
  // Disc reads come in 32-byte units: the block holds the rounded length.
  const std::uint32_t rounded = (length + 31u) & ~31u;
  void* block = QKRHeap::allocFrom(rounded, -32, engine);
  if (block == nullptr) return;
  if (QKRDvdRipper::loadToMainRam(path, block, 0, rounded, engine, 2, 0, nullptr, nullptr) ==
      nullptr) {
    QKRHeap::free(block, engine);
    return;
  }
  *out = block;
  if (sizeOut != nullptr) *sizeOut = length;
}

void QAIBasic::freeHeapTail(void* block) {
  QKRHeap* engine = QASKernel::getEngineHeap();
  // The block is only checked for null: freeTail gets no address, so the release is not limited to
  // this one block.
  if (block != nullptr && engine != nullptr) engine->freeTail();
}

void QAIBasic::onSetupEnd(QAInter::AudioSetupFile& file) {
  QAIBasic* system = sCurrent;
  if (system == nullptr) return;
  system->mInstBanks = file.getInstBanks();
  system->mWaveBanks = file.getWaveBanks();
  if (gRegisterBanksHook != nullptr) gRegisterBanksHook(system);
  // The entries point into the file, which is released after this.
  system->mInstBanks = QAInter::BankList{};
  system->mWaveBanks = QAInter::BankList{};
}

void QAIBasic::registerBanks(QAIBasic* system) {
  if (system == nullptr) return;
  QKRHeap* audio = AudioSettings::getAudioHeap();
  const QAInter::BankList& waves = system->mWaveBanks;
  const QAInter::BankList& insts = system->mInstBanks;
  const std::uint32_t count = waves.count < kBankTableSize ? waves.count : kBankTableSize;
  if (count != 0) {
    system->mBankGroups = static_cast<std::int32_t*>(QKRHeap::allocFrom(4 * count, 4, audio));
    system->mBankStates =
        static_cast<volatile std::uint8_t*>(QKRHeap::allocFrom(count, 4, audio));
    system->mWaveLoadTimes = static_cast<std::uint32_t*>(QKRHeap::allocFrom(4 * count, 4, audio));
    if (system->mBankGroups == nullptr || system->mBankStates == nullptr ||
        system->mWaveLoadTimes == nullptr) {
      return;
    }
  }
  // Set only after the three arrays exist. If one cannot be allocated the count keeps its earlier
  // value, and the getters and loaders check against it before they index.
  system->mWaveBankCount = count;
  QASBankRegistry::setWaveDir(system->mBankPath != nullptr ? system->mBankPath : "");
  QASBankRegistry::initWaveBankTable(kBankTableSize);
  QASBankRegistry::setDefaultAramHeap(QASKernel::getAramRoot());
  for (std::uint32_t i = 0; i < count; ++i) {
    const QAInter::BankListEntry& e = waves.entries[i];
    QASBankRegistry::registerWaveBank(i, e.data, e.available);
    system->mBankGroups[i] = -1;
    system->mBankStates[i] = 0;
    // With 0 loadBanksAtStart loads the bank and with 1 loadBanksLater does; with another value
    // neither of them does.
    system->mWaveLoadTimes[i] = e.word2;
  }
  QASBankRegistry::initBankTable(kBankTableSize);
  const std::uint32_t banks = insts.count < kBankTableSize ? insts.count : kBankTableSize;
  for (std::uint32_t j = 0; j < banks; ++j) {
    QASBankRegistry::registerBank(j, insts.entries[j].data, insts.entries[j].available);
  }
  // A second pass, so every instrument bank is registered before the first is tied to its wave
  // bank.
  for (std::uint32_t j = 0; j < banks; ++j) {
    QASBankRegistry::assignWaveBank(j, insts.entries[j].word2);
  }
}

void QAIBasic::loadBanksAtStart(QAIBasic* system) {
  if (system == nullptr || system->mStartBanksDone) return;
  system->mStartBanksDone = true;
  for (std::uint32_t i = 0; i < system->mWaveBankCount; ++i) {
    if (system->mWaveLoadTimes[i] == 0) system->loadWaveBank(i, 0);
  }
}

void QAIBasic::loadBanksLater(QAIBasic* system) {
  // As the default frame hook this is called on every running frame. The flag lets only the first
  // call do work, and a refused load is not tried again here.
  if (system == nullptr || system->mLaterBanksDone) return;
  system->mLaterBanksDone = true;
  for (std::uint32_t i = 0; i < system->mWaveBankCount; ++i) {
    if (system->mWaveLoadTimes[i] == 1) system->loadWaveBank(i, 0);
  }
}

void QAIBasic::loadWaveBank(std::uint32_t bank, std::uint32_t group) {
  if (!isAudioEnabled() || bank >= mWaveBankCount) return;
  if (!QASBankRegistry::loadWaveArc(bank, group, nullptr)) return;
  mLastBankLoad = -1;
  // State 1 is stored before the notice is posted: the callback stores 2, and in the reverse order
  // this line could overwrite it and leave the bank looking unfinished.
  mBankStates[bank] = 1;
  mBankGroups[bank] = static_cast<std::int32_t>(group);
  // Bank and group share one number: bank 3, group 2 gives 0x30002, and the callback gets 3 back
  // by shifting right by 16. The group must stay below 65536 or it would spill into the bank.
  QASDiscTask::postNotify(static_cast<std::int32_t>((bank << 16) + group),
                          const_cast<std::int32_t*>(&mLastBankLoad), &QAIBasic::onBankLoaded);
}

void QAIBasic::onBankLoaded(std::int32_t value) {
  QAIBasic* system = sCurrent;
  if (system == nullptr || value < 0) return;
  const auto bank = static_cast<std::uint32_t>(value) >> 16;
  if (bank < system->mWaveBankCount) system->mBankStates[bank] = 2;
}

std::int32_t QAIBasic::getWaveBankGroup(std::uint32_t bank) const {
  return bank < mWaveBankCount ? mBankGroups[bank] : -1;
}

std::uint8_t QAIBasic::getWaveBankState(std::uint32_t bank) const {
  return bank < mWaveBankCount ? mBankStates[bank] : 0;
}
