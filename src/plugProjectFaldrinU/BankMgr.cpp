// The bank manager and the wave loading of sound scenes.
#include "TSSystem/BankMgr.h"

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTask.h"
#include "TSSystem/Seq.h"
#include "TSSystem/TSCommon.h"

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSBnkMgr";
constexpr std::uint32_t kInstSlots = 256;

void noBankStep(QAIBasic*) {}
void loadBanksHook(QAIBasic*) {
  // The instance is looked up when the hook runs, so a manager destroyed since initCallback is
  // simply passed over.
  if (BankMgr::sInstance != nullptr) BankMgr::sInstance->loadBanks();
}

struct LoadRequest {
  std::uint16_t bank;
  std::uint16_t group;
  WaveScene::WaveArea* area;
};

}  // namespace

BankMgr* BankMgr::sInstance = nullptr;

BankMgr* BankMgr::createInstance() {
  TS_ASSERT(kFile, sInstance == nullptr);
  // A second call trips the assert, then hands back the existing manager.
  if (sInstance != nullptr) return sInstance;
  sInstance = new BankMgr();
  return sInstance;
}

BankMgr::~BankMgr() {
  if (sInstance == this) sInstance = nullptr;
}

void BankMgr::initCallback() {
  TS_ASSERT(kFile, mCallbacksInstalled == 0);
  mCallbacksInstalled = 1;
  // The two list hooks fill the tables from the setup file, and the register hook then runs
  // loadBanks on them. The start and frame steps are given a function that does nothing.
  QAInter::AudioSettings::setInstBankListHook(&BankMgr::setInstBankTable);
  QAInter::AudioSettings::setWaveBankListHook(&BankMgr::setWaveBankTable);
  QAIBasic::setRegisterBanksHook(&loadBanksHook);
  QAIBasic::setStartBanksHook(&noBankStep);
  QAIBasic::setFrameBanksHook(&noBankStep);
}

bool BankMgr::takeTable(QAInter::AudioSetupFile& file, const std::uint32_t* words, std::uint32_t count,
                        Entry** table, std::uint8_t* tableCount) {
  const std::uint8_t* image = file.getFileData();
  const std::uint32_t imageSize = file.getFileSize();
  TS_ASSERT(kFile, image != nullptr && sInstance != nullptr);
  TS_ASSERT(kFile, *table == nullptr);
  // A table already taken is not replaced.
  if (image == nullptr || sInstance == nullptr || *table != nullptr) return false;
  // The parser hands over the triples and the ending word; a list of more
  // than 255 banks keeps the first 255.
  std::uint32_t n = 0;
  while (n < count && n < 255 && words[3 * n] != 0) ++n;
  // One entry more than the banks, for the empty one that ends the table.
  auto* entries = static_cast<Entry*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Entry)) * (n + 1), 32, QAInter::AudioSettings::getAudioHeap()));
  TS_ASSERT(kFile, entries != nullptr);
  if (entries == nullptr) return false;
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t offset = words[3 * k];
    const std::uint32_t size = words[3 * k + 1];
    // A bank must lie inside the image; its size word may be 0 (the rest
    // of the image counts).
    if (offset >= imageSize) {
      // The bad bank keeps an empty slot, because a bank's place in the table is its number;
      // dropping it would renumber those after it.
      entries[k] = Entry{nullptr, 0, words[3 * k + 2]};
      continue;
    }
    const std::uint32_t available = imageSize - offset;
    // A size of 0, or one reaching past the image, becomes the rest of the image: at offset 100 of
    // 1000 bytes, both 0 and 950 give 900.
    entries[k] = Entry{image + offset, size != 0 && size <= available ? size : available, words[3 * k + 2]};
  }
  // The loop in loadBanks that assigns wave banks has no count and stops at an entry without data.
  entries[n] = Entry{nullptr, 0, 0};
  *table = entries;
  *tableCount = static_cast<std::uint8_t>(n);
  return true;
}

bool BankMgr::setInstBankTable(QAInter::AudioSetupFile& file, const std::uint32_t* words, std::uint32_t count) {
  return sInstance != nullptr && takeTable(file, words, count, &sInstance->mInstTable, &sInstance->mInstCount);
}

bool BankMgr::setWaveBankTable(QAInter::AudioSetupFile& file, const std::uint32_t* words, std::uint32_t count) {
  return sInstance != nullptr && takeTable(file, words, count, &sInstance->mWaveTable, &sInstance->mWaveCount);
}

void BankMgr::loadBanks() {
  TS_ASSERT(kFile, mLoaded == 0);
  if (mLoaded != 0) return;
  // Marked before the work starts, so the banks are registered once at most.
  mLoaded = 1;
  TS_ASSERT(kFile, mInstCount != 0 && mWaveCount != 0);
  QASBankRegistry::setWaveDir("/AudioRes/Banks");
  QASBankRegistry::initWaveBankTable(mWaveCount);
  QASBankRegistry::setDefaultAramHeap(QASKernel::getAramRoot());
  // Wave banks are registered first, then instrument banks, and the links between them last, when
  // both sides are in the registry. Slots without data are skipped but keep their number.
  for (std::uint32_t i = 0; i < mWaveCount; ++i) {
    if (mWaveTable[i].data != nullptr) QASBankRegistry::registerWaveBank(i, mWaveTable[i].data, mWaveTable[i].size);
  }
  QASBankRegistry::initBankTable(kInstSlots);
  for (std::uint32_t i = 0; i < mInstCount; ++i) {
    if (mInstTable[i].data != nullptr) QASBankRegistry::registerBank(i, mInstTable[i].data, mInstTable[i].size);
  }
  for (std::uint32_t i = 0; mInstTable != nullptr && mInstTable[i].data != nullptr; ++i) {
    // The link is the third word of the bank's triple and names its wave bank.
    QASBankRegistry::assignWaveBank(i, mInstTable[i].link);
  }
}

WaveScene::WaveArea::~WaveArea() { erase(); }

bool WaveScene::WaveArea::load(std::uint16_t bank, std::uint16_t group, LoadStatus* status) {
  // An area holds one group, so a loaded one is given back before the next is asked for.
  erase();
  // Raised before anything is requested. Either onLoaded or the failure path below lowers it, so
  // each load leaves the count balanced.
  if (status != nullptr) status->add(1);
  mState = kLoading;
  if (QASBankRegistry::loadWaveArc(bank, group, nullptr)) {
    auto* request = static_cast<LoadRequest*>(QKRHeap::alloc(sizeof(LoadRequest), -4, QKRHeap::getSystemHeap()));
    if (request != nullptr) {
      *request = LoadRequest{bank, group, this};
      mStatus = status;
      QASTaskThread* thread = QASDiscTask::getThread();
      // Once posted, the request belongs to onLoaded, which frees it; if posting fails it is freed
      // here. The status is stored before posting because onLoaded may run at once on the other
      // thread.
      if (thread != nullptr && thread->postPointer(&WaveArea::onLoaded, request)) return true;
      QKRHeap::freeFromAnyHeap(request);
    }
    // The group is on its way but nobody would hear of it: give it up.
    QASBankRegistry::eraseWaveArc(bank, group);
  }
  mState = kEmpty;
  mStatus = nullptr;
  if (status != nullptr) status->add(-1);
  return false;
}

// Turns a posted request into a loaded area. Bank and group are written before the state, since
// erase relies on them as soon as it sees kLoaded.
void WaveScene::WaveArea::onLoaded(void* user) {
  auto* request = static_cast<LoadRequest*>(user);
  WaveArea* area = request->area;
  area->mBank = request->bank;
  area->mGroup = request->group;
  area->mState = kLoaded;
  if (area->mStatus != nullptr) area->mStatus->add(-1);
  QKRHeap::freeFromAnyHeap(request);
}

void WaveScene::WaveArea::erase() {
  const std::int32_t state = mState;
  TS_ASSERT(kFile, state >= kEmpty && state <= kLoaded);
  // Only a loaded group is given back; an empty or still loading area is left as it is.
  if (state != kLoaded) return;
  const bool erased = QASBankRegistry::eraseWaveArc(mBank, mGroup);
  TS_ASSERT(kFile, erased);
  mState = kEmpty;
}

WaveScene::~WaveScene() {
  // The areas' own destructors call erase again afterwards, find kEmpty and do nothing.
  mAreas[1].erase();
  mAreas[0].erase();
}

bool WaveScene::loadArea(std::uint16_t bank, std::uint16_t group, std::uint32_t area, LoadStatus* status) {
  TS_ASSERT(kFile, area <= 1);
  // A scene has two areas, 0 and 1; any other number is refused before the array is touched.
  if (area > 1) return false;
  return mAreas[area].load(bank, group, status);
}

WaveLoader::~WaveLoader() = default;

void WaveLoader::loadWave(LoadStatus* status, std::uint32_t area) {
  // The number 255 means the area has no wave group to load. The status is then left alone, so
  // nobody waits for it.
  if (area > 1 || mNumbers[area] == 255) return;
  // The loader's number is the group; the bank is 0 for both areas.
  mScene.loadArea(0, mNumbers[area], area, status);
}

}  // namespace TSSystem
