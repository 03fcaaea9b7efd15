// The sequence data cache: auto slots chosen least recently claimed, and
// the stay area carved at 32-byte steps.
#include "Quarto/QAI/QAISeqDataCache.h"

#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace QAInter {

SeqDataCache::~SeqDataCache() { clear(); }

// Frees everything and returns to the empty state, so it can be called repeatedly. Stay entries
// point into the one stay area and are not freed singly. Any buffer handed out before is invalid
// afterwards.
void SeqDataCache::clear() {
  for (std::uint32_t i = 0; i < mAutoCount; ++i) {
    if (mAuto[i].buffer != nullptr) QKRHeap::free(mAuto[i].buffer, nullptr);
  }
  if (mAuto != nullptr) QKRHeap::free(mAuto, nullptr);
  if (mStay != nullptr) QKRHeap::free(mStay, nullptr);
  if (mStayArea != nullptr) QKRHeap::free(mStayArea, nullptr);
  mAuto = mStay = nullptr;
  mStayArea = nullptr;
  mAutoCount = mAutoSize = mStayCount = mStaySize = 0;
  mStayUsed = mStayNext = mCounter = 0;
}

namespace {
// 33 becomes 64 and 32 stays 32. Sizes above 0xFFFFFFE0 are returned unchanged, because adding 31
// would wrap round to a small number.
std::uint32_t roundUp32(std::uint32_t n) { return n <= 0xFFFFFFE0u ? (n + 31u) & ~31u : n; }
}  // namespace

// Drops the old cache first, even if the new set-up then fails. On failure the cache is left
// empty.
bool SeqDataCache::init(std::uint32_t autoSlots, std::uint32_t autoSlotSize,
                        std::uint32_t staySlots, std::uint32_t stayDataSize) {
  clear();
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr || autoSlots == 0 || autoSlots > kMaxSlots ||
      staySlots > kMaxSlots - autoSlots) {
    return false;
  }
  const auto table = [heap](std::uint32_t n) -> Slot* {
    if (n == 0) return nullptr;
    void* block = QKRHeap::allocFrom(static_cast<std::uint32_t>(n * sizeof(Slot)), 4, heap);
    if (block == nullptr) return nullptr;
    Slot* slots = static_cast<Slot*>(block);
    for (std::uint32_t i = 0; i < n; ++i) new (&slots[i]) Slot();
    return slots;
  };
  mAuto = table(autoSlots);
  bool ok = mAuto != nullptr;
  // The count is set before the buffers are allocated so that clear() can free those already
  // obtained if a later one fails.
  if (ok) mAutoCount = autoSlots;
  for (std::uint32_t i = 0; ok && i < autoSlots; ++i) {
    // Disc reads come in whole 32-byte units: every buffer holds the last
    // unit of the largest sequence it takes.
    mAuto[i].buffer =
        static_cast<std::uint8_t*>(QKRHeap::allocFrom(roundUp32(autoSlotSize), 32, heap));
    ok = mAuto[i].buffer != nullptr;
  }
  if (ok && staySlots != 0) {
    mStay = table(staySlots);
    mStayArea = stayDataSize != 0
                    ? static_cast<std::uint8_t*>(
                          QKRHeap::allocFrom(roundUp32(stayDataSize), 32, heap))
                    : nullptr;
    ok = mStay != nullptr && (stayDataSize == 0 || mStayArea != nullptr);
  }
  if (!ok) {
    clear();
    return false;
  }
  mAutoSize = autoSlotSize;
  mStayCount = staySlots;
  mStaySize = stayDataSize;
  return true;
}

std::int32_t SeqDataCache::findAuto(std::int32_t number) const {
  for (std::uint32_t i = 0; i < mAutoCount; ++i) {
    if (mAuto[i].number == number) return static_cast<std::int32_t>(i);
  }
  return kNone;
}

std::int32_t SeqDataCache::findStay(std::int32_t number) const {
  for (std::uint32_t i = 0; i < mStayUsed; ++i) {
    if (mStay[i].number == number) return static_cast<std::int32_t>(i);
  }
  return kNone;
}

// Stamps grow with each claim, so the lowest stamp marks the slot claimed longest ago.
std::uint8_t* SeqDataCache::claim(Slot& slot, std::int32_t number) {
  slot.number = number;
  slot.inUse = static_cast<std::int32_t>(mCounter);
  slot.stamp = mCounter;
  ++mCounter;
  return slot.buffer;
}

// Takes an empty slot first, then the oldest one neither in use, loading nor playing: stamps 7, 3
// and 5 give the second slot. Returns kNone if every slot is loading or playing. Without a test
// function no sequence counts as playing.
std::int32_t SeqDataCache::chooseAuto(PlayingTest playing, void* user) {
  for (std::uint32_t i = 0; i < mAutoCount; ++i) {
    if (mAuto[i].number == kNone && mAuto[i].loading == 0) return static_cast<std::int32_t>(i);
  }
  std::int32_t best = kNone;
  for (std::uint32_t i = 0; i < mAutoCount; ++i) {
    const Slot& s = mAuto[i];
    if (s.inUse != kNone || s.loading != 0) continue;
    if (playing != nullptr && playing(s.number, user)) continue;
    if (best == kNone || s.stamp < mAuto[best].stamp) best = static_cast<std::int32_t>(i);
  }
  if (best != kNone) return best;
  // Slots still marked in use by a sequence that no player plays any more.
  for (std::uint32_t i = 0; i < mAutoCount; ++i) {
    Slot& s = mAuto[i];
    if (s.loading != 0 || (playing != nullptr && playing(s.number, user))) continue;
    // Each slot that passes loses its in-use mark and the last of them is returned; the others are
    // ordinary candidates for the next call.
    s.inUse = kNone;
    best = static_cast<std::int32_t>(i);
  }
  return best;
}

// Entries are handed out front to back and stay until clear().
std::int32_t SeqDataCache::carveStay(std::uint32_t size, std::int32_t number) {
  if (mStayUsed >= mStayCount || mStayArea == nullptr) return kNone;
  // The entry must end before the end of the area.
  if (mStayNext >= mStaySize || size >= mStaySize - mStayNext) return kNone;
  Slot& entry = mStay[mStayUsed];
  entry.buffer = mStayArea + mStayNext;
  entry.number = number;
  entry.loading = 0;
  entry.inUse = kNone;
  entry.size = size;
  // An entry of 40 bytes at offset 32 ends at 72, so the next begins at 96. The offset may pass
  // the end of the area, which the first test above catches before it subtracts.
  mStayNext = (mStayNext + size + 31u) & ~31u;
  return static_cast<std::int32_t>(mStayUsed++);
}

}  // namespace QAInter
